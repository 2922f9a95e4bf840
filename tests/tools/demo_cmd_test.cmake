# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs tools/demo.cmd (under Wine's cmd when WINE_RUN names the build's Wine wrapper) with the
# build folder and an output folder of its own, then checks what it printed and left: the
# sample file, every picture of the Y4M at the declared size, the WAV of the tone, the PNG.
#   cmake -DDEMO=tools/demo.cmd -DBUILD=<build> -DOUT=<folder> [-DWINE_RUN=<wine-run.sh>] -P demo_cmd_test.cmake
function(windows_path out path)
  if(WINE_RUN)
    string(REPLACE "/" "\\" path "${path}")
    set(path "Z:${path}")
  else()
    file(TO_NATIVE_PATH "${path}" path)
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
windows_path(demo "${DEMO}")
windows_path(build "${BUILD}")
windows_path(out "${OUT}")
set(ENV{RMVB_BUILD_DIR} "${build}")
set(ENV{RMVB_DEMO_OUT} "${out}")
if(WINE_RUN)
  set(run "${WINE_RUN}" cmd /c "${demo}")
else()
  set(run cmd /c "${demo}")
endif()
execute_process(COMMAND ${run} RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
string(REPLACE "\r" "" printed "${printed}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "demo.cmd exited with ${status}\n${printed}\n${errors}")
endif()

foreach(expected "rmwrite: .*sample.rm: 443328 bytes" "wrote .*sample.y4m \\(30 frames\\)" "outputs: "
                 "13    Real Audio RACP Decoder +RACP +audio" "drvc.dll" "COOK.dll")
  if(NOT printed MATCHES "${expected}")
    message(FATAL_ERROR "demo.cmd did not print \"${expected}\":\n${printed}")
  endif()
endforeach()

# name, size in bytes (0: any), first bytes in hex
set(outputs
    "sample.rm:443328:2e524d46"
    "sample.y4m:3456223:595556344d5045473220573332302048323430204631303a31"
    "sample.wav:132140:52494646"
    "frame12.png:0:89504e470d0a1a0a")
foreach(line IN LISTS outputs)
  string(REPLACE ":" ";" entry "${line}")
  list(GET entry 0 name)
  list(GET entry 1 size)
  list(GET entry 2 head)
  set(file "${OUT}/${name}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "demo.cmd left no ${name}:\n${printed}")
  endif()
  file(SIZE "${file}" actual)
  if(size AND NOT actual EQUAL size)
    message(FATAL_ERROR "${name} has ${actual} bytes, not ${size}")
  endif()
  string(LENGTH "${head}" digits)
  math(EXPR bytes "${digits} / 2")
  file(READ "${file}" start LIMIT ${bytes} HEX)
  if(NOT start STREQUAL head)
    message(FATAL_ERROR "${name} starts with ${start}, not ${head}")
  endif()
endforeach()
message(STATUS "demo.cmd: every output in place")
