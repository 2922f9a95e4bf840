@rem SPDX-License-Identifier: LGPL-2.1-or-later
@echo off
rem Puts back what install.cmd changed: uninstall.cmd [/user]
rem   - each DT_Codecs value gets back what it held before (or is deleted when install.cmd made
rem     it), the registry keys install.cmd made are deleted again when nothing else is in them;
rem     a value changed since the installation is left as it is;
rem   - only the files install.cmd copied are removed (an rmvbdec.dll it replaced in the plug-in
rem     folder comes back), then its folders when they are empty.
rem install.cmd calls it for the paths both share (/paths-only), to read a value (/read-value), for
rem the administrator check (/is-administrator) and to undo a failed installation (/undo).
rem Paths are only ever used inside double quotes (no Windows path holds one); text read from the
rem registry has its double quotes taken out first.
if "%~1"=="/paths-only" goto paths
if "%~1"=="/read-value" goto read_value
if "%~1"=="/is-administrator" goto is_administrator
setlocal EnableExtensions DisableDelayedExpansion
set "self=uninstall.cmd"
set "scope=machine"
if "%~1"=="/undo" (set "scope=%~2" & goto scope_known)
if "%~1"=="/?" goto usage
if /i "%~1"=="/user" (set "scope=user" & shift)
if not "%~1"=="" (echo %self%: unknown argument "%~1" ^(uninstall.cmd /? shows the usage^) 1>&2 & exit /b 1)
:scope_known
call :paths %scope%
if errorlevel 1 exit /b 1
if "%scope%"=="user" goto rights_checked
call :is_administrator
if errorlevel 1 (
    echo %self%: an installation for every user is taken back by an administrator: run it from a 1>&2
    echo   command prompt opened with "Run as administrator". 1>&2
    exit /b 1
)
:rights_checked
if "%~1"=="/undo" if not exist "%saved%\complete" (
    rem Stopped while saving: nothing was changed yet but the saved state itself.
    call :remove_saved
    exit /b 0
)
if not exist "%saved%\complete" (
    echo %self%: rmvbdec is not installed in "%dest%" ^(for yourself only: uninstall.cmd /user^). 1>&2
    exit /b 1
)
set "failed=0"
set "left=0"
call :restore_key helix "%helix_key%"
call :restore_key real "%real_key%"
call :remove_files
if "%failed%"=="1" (
    echo %self%: some of it could not be put back ^(above^); the saved state stays in "%saved%". 1>&2
    exit /b 1
)
call :remove_saved
if "%left%"=="1" (
    echo %self%: rmvbdec is uninstalled; its files are removed, the registry values it changed are
    echo   as they were but for the one changed since by another program ^(above^).
    exit /b 0
)
echo %self%: rmvbdec is uninstalled; the registry values and files are as they were.
exit /b 0

:usage
echo usage: uninstall.cmd [/user]
echo   Puts back the registry values install.cmd changed and removes the files it installed.
echo   /user   the installation made with install.cmd /user
exit /b 0

rem ---- shared with install.cmd

:paths
rem paths machine^|user: the installation's folders and registry keys.
set "view=/reg:32"
if "%~2"=="user" goto user_paths
if "%~1"=="user" goto user_paths
set "base=%ProgramFiles%"
if defined ProgramFiles(x86) set "base=%ProgramFiles(x86)%"
set "root=HKLM\Software\Classes"
set "long_root=HKEY_LOCAL_MACHINE\Software\Classes"
goto paths_known
:user_paths
if not defined LOCALAPPDATA (echo rmvbdec: LOCALAPPDATA is not set: /user needs Windows Vista or later 1>&2 & exit /b 1)
set "base=%LOCALAPPDATA%"
set "root=HKCU\Software\Classes"
set "long_root=HKEY_CURRENT_USER\Software\Classes"
:paths_known
if not defined base (echo rmvbdec: the Program Files folder is not known ^(ProgramFiles is not set^) 1>&2 & exit /b 1)
set "dest=%base%\rmvbdec"
set "codecs=%dest%\codecs"
set "saved=%dest%\saved"
set "helix_key=%root%\Helix\HelixSDK\10.0\Preferences\DT_Codecs"
set "real_key=%root%\Software\RealNetworks\Preferences\DT_Codecs"
set "codec_files=codecs\drvc.dll codecs\drv2.dll codecs\drvi.dll codecs\14_4.dll codecs\28_8.dll codecs\ATRC.dll codecs\COOK.dll codecs\DNET.dll codecs\SIPR.dll codecs\RAAC.dll"
exit /b 0

:read_value
rem read_value KEY: sets "value" to the text of the key's default value (empty when it has none).
rem The line reads "    (Default)    REG_SZ    TEXT"; the name's wording depends on the language.
set "value="
for /f "delims=" %%L in ('reg query "%~2" /ve %view% 2^>nul') do (
    set "line=%%L"
    call :value_after_type
)
set "line="
exit /b 0
:value_after_type
rem No folder name holds a double quote: without them the text is safe inside quotes.
set "line=%line:"=%"
set "text=%line:*REG_SZ    =%"
if "%text%"=="%line%" set "text=%line:*REG_EXPAND_SZ    =%"
if "%text%"=="%line%" exit /b 0
set "value=%text%"
set "text="
exit /b 0

rem ---- steps

:restore_key
rem restore_key NAME KEY
setlocal
set "name=%~1"
if not exist "%saved%\%name%.created" if not exist "%saved%\%name%.reg" exit /b 0
call :read_value /read-value "%~2"
call :is_ours
if errorlevel 1 (
    echo %self%: %~2 no longer names "%codecs%": another program changed it; it is left as it is.
    endlocal & set "left=1"
    exit /b 0
)
reg delete "%~2" /ve /f %view% >nul 2>&1
if exist "%saved%\%name%.reg" goto restore_export
rem The keys install.cmd made, each deleted once it is empty (the deepest first, a pass each).
for %%P in (1 2 3 4 5) do for /f "usebackq delims=" %%K in ("%saved%\%name%.created") do call :delete_if_empty "%%K"
exit /b 0
:restore_export
reg import "%saved%\%name%.reg" %view% >nul 2>&1
if errorlevel 1 (
    echo %self%: the saved value of %~2 could not be put back ^("%saved%\%name%.reg"^). 1>&2
    endlocal & set "failed=1"
)
exit /b 0

:is_administrator
rem "net session" needs the server service, "fsutil" a drive it may query; an administrator
rem passes at least one of them, anyone else neither.
net session >nul 2>&1
if not errorlevel 1 exit /b 0
fsutil dirty query "%SystemDrive%" >nul 2>&1
if not errorlevel 1 exit /b 0
exit /b 1

:is_ours
if /i "%value%"=="%codecs%" exit /b 0
exit /b 1

:delete_if_empty
rem delete_if_empty KEY: deletes the key when it holds no value and no subkey.
reg query "%~1" %view% >nul 2>&1
if errorlevel 1 exit /b 0
set "busy=0"
for /f "delims=" %%L in ('reg query "%~1" %view% 2^>nul') do (
    set "line=%%L"
    call :line_is_other "%~1"
)
if "%busy%"=="1" exit /b 0
reg delete "%~1" /f %view% >nul 2>&1
exit /b 0
:line_is_other
rem The listing names the key itself (HKEY_...) and then its values and subkeys.
set "own=%~1"
call set "own=%%own:%root%=%long_root%%%"
set "line=%line:"=%"
if /i "%line%"=="%own%" exit /b 0
set "busy=1"
exit /b 0

:remove_files
for %%F in (rmvbdec.dll rmhost.exe README.txt LICENSE COPYING.LGPLv2.1 build-info.txt %codec_files%) do (
    if exist "%dest%\%%F" del /f /q "%dest%\%%F"
    if exist "%dest%\%%F" (echo %self%: "%dest%\%%F" could not be removed 1>&2 & set "failed=1")
)
if not exist "%saved%\plugin-folder.txt" goto plugin_done
for /f "usebackq delims=" %%D in ("%saved%\plugin-folder.txt") do set "plugin_dir=%%~D"
if exist "%saved%\plugin-rmvbdec.dll" goto plugin_restore
if exist "%plugin_dir%\rmvbdec.dll" del /f /q "%plugin_dir%\rmvbdec.dll"
if exist "%plugin_dir%\rmvbdec.dll" (echo %self%: "%plugin_dir%\rmvbdec.dll" could not be removed 1>&2 & set "failed=1")
goto plugin_done
:plugin_restore
copy /y "%saved%\plugin-rmvbdec.dll" "%plugin_dir%\rmvbdec.dll" >nul
if errorlevel 1 (echo %self%: the earlier "%plugin_dir%\rmvbdec.dll" could not be put back 1>&2 & set "failed=1")
:plugin_done
rmdir "%codecs%" 2>nul
exit /b 0

:remove_saved
set "kept=0"
if exist "%saved%\kept-folder" set "kept=1"
for %%F in (helix.reg helix.created real.reg real.created plugin-folder.txt plugin-rmvbdec.dll kept-folder complete) do (
    if exist "%saved%\%%F" del /f /q "%saved%\%%F"
)
rmdir "%saved%" 2>nul
if "%kept%"=="1" exit /b 0
rmdir "%dest%" 2>nul
exit /b 0
