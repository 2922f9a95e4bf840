# SPDX-License-Identifier: LGPL-2.1-or-later
# Sets up the Wine prefix paths and the emulator wrapper for a cross build.
set(RMVB_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(RMVB_WINE_TMP "${CMAKE_BINARY_DIR}/winetmp")
set(RMVB_WINE_ENV "${CMAKE_BINARY_DIR}/wine-env.sh")
file(MAKE_DIRECTORY "${RMVB_WINE_TMP}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-env.sh.in" "${RMVB_WINE_ENV}" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run.sh" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run.sh")
