# SPDX-License-Identifier: LGPL-2.1-or-later
# The picture rescaler's sources, relative to video/rescaler/, for the rescaler's library and for
# the native benchmark build (bench/native), which compiles them with the host compiler.
set(RMVB_RESCALER_SOURCES
  in_place_order.cpp
  picture_rescaler.cpp
  plane_streamer.cpp
  rescale_c.cpp
  rescale_dispatch.cpp
  rescale_plan.cpp
  rescale_table.cpp
  x86/cpu_features.cpp
  x86/rescale_avx2.cpp
  x86/rescale_sse2.cpp
  x86/rescale_ssse3.cpp)
# The files that may use SSSE3 and AVX2; each runs only after the run-time check.
set(RMVB_RESCALER_SSSE3_SOURCE x86/rescale_ssse3.cpp)
set(RMVB_RESCALER_AVX2_SOURCE x86/rescale_avx2.cpp)
if(MSVC)
  set(RMVB_RESCALER_SSSE3_OPTION "")  # its intrinsics need no option
  set(RMVB_RESCALER_AVX2_OPTION "/arch:AVX2")
else()
  set(RMVB_RESCALER_SSSE3_OPTION "-mssse3")
  set(RMVB_RESCALER_AVX2_OPTION "-mavx2")
endif()
# The scalar reference that judges the rescaler: tests, the fuzzer and the benchmarks link it;
# the plug-in does not.
set(RMVB_RESCALER_REFERENCE_SOURCES rescale_reference.cpp)
