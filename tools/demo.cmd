@echo off
rem The demo on Windows, after a CMake build into build\ (for instance with MinGW-w64 or MSVC):
rem writes the sample file, decodes it through the plug-in with the sample codec libraries and
rem leaves the pictures and the sound in out\, then shows the catalogue and the codec search.
setlocal
set ROOT=%~dp0..
set BIN=%ROOT%\build\bin
if not "%RMVB_BUILD_DIR%"=="" set BIN=%RMVB_BUILD_DIR%\bin
set OUT=%ROOT%\out
if not exist "%OUT%\codecs" mkdir "%OUT%\codecs"
copy /y "%BIN%\sample_rv40.dll" "%OUT%\codecs\drvc.dll" >nul || goto :fail
copy /y "%BIN%\sample_cook.dll" "%OUT%\codecs\COOK.dll" >nul || goto :fail
"%BIN%\rmwrite.exe" "%OUT%\sample.rm" || goto :fail
"%BIN%\rmhost.exe" decode "%OUT%\sample.rm" --video "%OUT%\sample.y4m" --audio "%OUT%\sample.wav" --png "%OUT%\frame12.png" --frame 12 --codecs "%OUT%\codecs" || goto :fail
echo outputs: %OUT%\sample.y4m, %OUT%\sample.wav, %OUT%\frame12.png
"%BIN%\rmhost.exe" list "%BIN%\rmvbdec.dll"
"%BIN%\rmhost.exe" probe --codecs "%OUT%\codecs" RV40 COOK
exit /b 0
:fail
exit /b 1
