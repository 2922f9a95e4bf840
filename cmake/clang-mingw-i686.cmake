# SPDX-License-Identifier: LGPL-2.1-or-later
# The second compiler: Debian's clang for 32-bit Windows, with the MinGW-w64 headers and GCC's
# runtime libraries (libstdc++, libgcc) from the posix-threads MinGW compilers' installation.
# clang's MinGW driver does not find that libstdc++ on its own (Debian's folder is named
# "<version>-posix"), so its folders are given here, and the runtime libraries follow the
# objects in an order the static archives resolve (libgcc_eh needs winpthread after it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_AR i686-w64-mingw32-ar)
set(CMAKE_RANLIB i686-w64-mingw32-ranlib)
set(CMAKE_OBJDUMP i686-w64-mingw32-objdump)
set(CMAKE_OBJCOPY i686-w64-mingw32-objcopy)
set(CMAKE_NM i686-w64-mingw32-nm)
# The MinGW-w64 tree as the sysroot keeps the host's /usr/include out of the search.
set(CMAKE_SYSROOT /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

file(GLOB rmvb_gcc_dirs LIST_DIRECTORIES true "/usr/lib/gcc/i686-w64-mingw32/*-posix")
list(GET rmvb_gcc_dirs 0 RMVB_MINGW_GCC_DIR)
if(NOT IS_DIRECTORY "${RMVB_MINGW_GCC_DIR}/include/c++")
  message(FATAL_ERROR "no MinGW-w64 posix-threads GCC runtime under /usr/lib/gcc/i686-w64-mingw32 "
                      "(Debian: g++-mingw-w64-i686-posix)")
endif()
set(rmvb_cxx "${RMVB_MINGW_GCC_DIR}/include/c++")
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc++ -isystem ${rmvb_cxx} -isystem ${rmvb_cxx}/i686-w64-mingw32 -isystem ${rmvb_cxx}/backward")
# -B: GCC's crtbegin.o and crtend.o, which register the DWARF unwind tables libgcc's unwinder
# needs (MinGW-w64's own pair does not, and every throw would end the program).
set(rmvb_link "-B${RMVB_MINGW_GCC_DIR} -L${RMVB_MINGW_GCC_DIR} -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${rmvb_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${rmvb_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${rmvb_link}")
# Appended to every link by the top CMakeLists.txt (the platform files set the standard
# libraries after this file); archive members are taken only where something needs them.
set(RMVB_RUNTIME_LIBRARIES "-lstdc++ -lgcc_eh -lpthread -lssp")
