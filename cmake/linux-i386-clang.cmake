# SPDX-License-Identifier: LGPL-2.1-or-later
# Linux i386 build of the same sources with clang, for the sanitizers and the fuzzers. -m32 keeps
# the host records at their Windows layouts, so every static_assert of the Windows build holds.
#   RMVB_SANITIZE  sanitizers for every object (default address,undefined; empty for none)
#   RMVB_FUZZ      ON: coverage for libFuzzer in every object, and the fuzz targets are built
#   RMVB_FUZZ_TRACE_CMP  OFF: no comparison tracing (pixel loops run several times faster)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)

set(RMVB_SANITIZE "address,undefined" CACHE STRING "Sanitizers of the Linux i386 build")
option(RMVB_FUZZ "Build the libFuzzer targets" OFF)
option(RMVB_FUZZ_TRACE_CMP "Comparison tracing for libFuzzer (slow in pixel loops)" ON)

set(rmvb_flags "-m32 -g -fno-omit-frame-pointer")
if(RMVB_SANITIZE)
  # Any report ends the process with a failure, so a test or a fuzz run cannot pass over it.
  string(APPEND rmvb_flags " -fsanitize=${RMVB_SANITIZE} -fno-sanitize-recover=all")
endif()
if(RMVB_FUZZ)
  string(APPEND rmvb_flags " -fsanitize=fuzzer-no-link")
  if(NOT RMVB_FUZZ_TRACE_CMP)
    string(APPEND rmvb_flags " -fno-sanitize-coverage=trace-cmp")
  endif()
endif()
set(CMAKE_C_FLAGS_INIT "${rmvb_flags}")
set(CMAKE_CXX_FLAGS_INIT "${rmvb_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${rmvb_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${rmvb_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${rmvb_flags}")
