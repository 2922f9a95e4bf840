# The picture rescaler's sources, relative to video/, for rmvb_core and for the native
# benchmark build (bench/native), which compiles them with the host compiler.
set(RMVB_RESCALER_SOURCES
  cpu_features.cpp
  picture_rescaler.cpp
  rescale_avx2.cpp
  rescale_c.cpp
  rescale_dispatch.cpp
  rescale_plan.cpp
  rescale_reference.cpp
  rescale_sse2.cpp
  rescale_table.cpp)
# The one file that may use AVX2; it runs only after the run-time check.
set(RMVB_RESCALER_AVX2_SOURCE rescale_avx2.cpp)
if(MSVC)
  set(RMVB_RESCALER_AVX2_OPTION "/arch:AVX2")
else()
  set(RMVB_RESCALER_AVX2_OPTION "-mavx2")
endif()
