@rem SPDX-License-Identifier: LGPL-2.1-or-later
@echo off
rem The demo on Windows, after a CMake build into build\ (for instance with MinGW-w64 or MSVC):
rem writes the sample file, decodes it through the plug-in with the sample codec libraries and
rem leaves the pictures and the sound in out\, then shows the catalogue and the codec search.
rem RMVB_BUILD_DIR names another build folder, RMVB_DEMO_OUT another output folder.
rem Each step is checked with "if errorlevel 1" on a line of its own: cmd.exe and Wine's cmd
rem agree on that, not on "||" (which Wine's cmd takes even after a copy that worked).
setlocal
set ROOT=%~dp0..
set BIN=%ROOT%\build\bin
if not "%RMVB_BUILD_DIR%"=="" set BIN=%RMVB_BUILD_DIR%\bin
set OUT=%ROOT%\out
if not "%RMVB_DEMO_OUT%"=="" set OUT=%RMVB_DEMO_OUT%
rem mkdir leaves the error level alone when it works: look for the folder instead.
if not exist "%OUT%\codecs\" mkdir "%OUT%\codecs"
if not exist "%OUT%\codecs\" goto :fail
copy /y "%BIN%\sample_rv40.dll" "%OUT%\codecs\drvc.dll" >nul
if errorlevel 1 goto :fail
copy /y "%BIN%\sample_cook.dll" "%OUT%\codecs\COOK.dll" >nul
if errorlevel 1 goto :fail
"%BIN%\rmwrite.exe" "%OUT%\sample.rm"
if errorlevel 1 goto :fail
"%BIN%\rmhost.exe" decode "%OUT%\sample.rm" --video "%OUT%\sample.y4m" --audio "%OUT%\sample.wav" --png "%OUT%\frame12.png" --frame 12 --codecs "%OUT%\codecs"
if errorlevel 1 goto :fail
echo outputs: %OUT%\sample.y4m, %OUT%\sample.wav, %OUT%\frame12.png
"%BIN%\rmhost.exe" list "%BIN%\rmvbdec.dll"
if errorlevel 1 goto :fail
"%BIN%\rmhost.exe" probe --codecs "%OUT%\codecs" RV40 COOK
if errorlevel 1 goto :fail
exit /b 0
:fail
echo demo.cmd: a step failed (error level %ERRORLEVEL%) 1>&2
exit /b 1
