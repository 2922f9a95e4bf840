@rem SPDX-License-Identifier: LGPL-2.1-or-later
@echo off
rem Installs rmvbdec from the folder this script lies in: install.cmd [/user] [/force] [PLUGIN_FOLDER]
rem   - the codec libraries go to a folder of their own: "Program Files\rmvbdec\codecs" (every
rem     user: needs an administrator), or with /user "%LOCALAPPDATA%\rmvbdec\codecs";
rem   - rmhost.exe and a copy of rmvbdec.dll go beside them, and rmvbdec.dll to PLUGIN_FOLDER
rem     (the host's plug-in folder) when given;
rem   - both DT_Codecs values name the codecs folder (HKLM or, with /user, HKCU
rem     "Software\Classes", in the registry view a 32-bit program sees);
rem   - what it changes is saved first in "rmvbdec\saved", which uninstall.cmd puts back.
rem A DT_Codecs value that names another folder which exists is kept unless /force is given.
rem Paths are only ever used inside double quotes (no Windows path holds one); text read from the
rem registry has its double quotes taken out first.
rem Files are written as >"FILE" echo TEXT, the one form Wine's cmd also takes.
rem Each step is checked with "if errorlevel 1" on a line of its own, never with "&&" or "||",
rem which Wine's cmd does not take as cmd.exe does.
setlocal EnableExtensions DisableDelayedExpansion
set "self=install.cmd"
set "here=%~dp0"
set "scope=machine"
set "force=0"
set "plugin_dir="

:arguments
if "%~1"=="" goto arguments_done
if "%~1"=="/?" goto usage
if /i "%~1"=="/help" goto usage
if /i "%~1"=="/user" (set "scope=user" & shift & goto arguments)
if /i "%~1"=="/force" (set "force=1" & shift & goto arguments)
set "argument=%~1"
if "%argument:~0,1%"=="/" (echo %self%: unknown option "%~1" ^(install.cmd /? shows the usage^) 1>&2 & exit /b 1)
if defined plugin_dir (echo %self%: one plug-in folder only ^(install.cmd /? shows the usage^) 1>&2 & exit /b 1)
set "plugin_dir=%~f1"
set "plugin_dir=%plugin_dir:"=%"
shift
goto arguments
:arguments_done

call "%here%uninstall.cmd" /paths-only %scope%
if errorlevel 1 exit /b 1
call :check_package
if errorlevel 1 exit /b 1
if "%scope%"=="user" goto rights_checked
call "%here%uninstall.cmd" /is-administrator
if errorlevel 1 (
    echo %self%: installing for every user needs an administrator: run it from a command prompt 1>&2
    echo   opened with "Run as administrator", or give /user to install for yourself only. 1>&2
    exit /b 1
)
:rights_checked
if exist "%saved%\" (
    echo %self%: rmvbdec is installed already in "%dest%": run uninstall.cmd first. 1>&2
    exit /b 1
)
if "%force%"=="1" goto folder_checked
if exist "%dest%\" (
    echo %self%: the folder "%dest%" exists already; remove it, or give /force to install into it. 1>&2
    exit /b 1
)
:folder_checked
if not defined plugin_dir goto plugin_checked
if not exist "%plugin_dir%\" (
    echo %self%: the plug-in folder "%plugin_dir%" does not exist. 1>&2
    exit /b 1
)
:plugin_checked

rem Nothing is changed before both values are known to be ours to replace.
set "refused=0"
call :check_value "%helix_key%"
if errorlevel 1 set "refused=1"
call :check_value "%real_key%"
if errorlevel 1 set "refused=1"
if "%refused%"=="1" (
    echo %self%: nothing was changed. Give /force to point the values at rmvbdec's codecs 1>&2
    echo   ^(uninstall.cmd puts the old values back^). 1>&2
    exit /b 1
)

call :install
if errorlevel 1 goto undo
echo %self%: installed in "%dest%" (codecs in "%codecs%")
if defined plugin_dir echo %self%: the plug-in copied to "%plugin_dir%"
echo %self%: checking with rmhost probe from the installed place:
"%dest%\rmhost.exe" probe
set "probe_status=%errorlevel%"
echo %self%: rmhost probe exit status %probe_status%
if "%probe_status%"=="0" exit /b 0
echo %self%: installed, but rmhost probe reports a codec library it cannot use (above). 1>&2
exit /b 2

:undo
echo %self%: the installation failed; putting back what was there. 1>&2
call "%here%uninstall.cmd" /undo %scope%
exit /b 1

:usage
echo usage: install.cmd [/user] [/force] [PLUGIN_FOLDER]
echo   Installs the codec libraries, rmhost.exe and rmvbdec.dll into "Program Files\rmvbdec"
echo   (needs an administrator) and names the codecs folder in both DT_Codecs registry values.
echo   /user           install for yourself only, into "%%LOCALAPPDATA%%\rmvbdec" (no administrator)
echo   /force          replace DT_Codecs values that name another existing folder
echo   PLUGIN_FOLDER   also copy rmvbdec.dll into the host's plug-in folder
echo   What it changes is saved first; uninstall.cmd [/user] puts it back.
exit /b 0

rem ---- steps

:check_package
set "missing="
for %%F in (rmvbdec.dll rmhost.exe uninstall.cmd %codec_files%) do if not exist "%here%%%F" set "missing=%%F"
if not defined missing exit /b 0
echo %self%: "%here%%missing%" is missing: run install.cmd from the unpacked package. 1>&2
exit /b 1

:check_value
rem Gives 1 when the default value of key %1 names an existing folder other than ours and
rem /force was not given.
call "%here%uninstall.cmd" /read-value "%~1"
set "folder=%value%"
if not defined folder exit /b 0
if "%folder:~-1%"=="\" set "folder=%folder:~0,-1%"
if not defined folder exit /b 0
if "%folder:~-1%"=="/" set "folder=%folder:~0,-1%"
if not defined folder exit /b 0
if /i "%folder%"=="%codecs%" exit /b 0
rem The plug-in takes only a folder with its drive or server; anything else it ignores.
set "absolute=0"
if "%folder:~1,2%"==":\" set "absolute=1"
if "%folder:~0,2%"=="\\" set "absolute=1"
if "%absolute%"=="0" exit /b 0
if not exist "%folder%\" exit /b 0
if "%force%"=="1" (
    echo %self%: replacing "%folder%" in %~1 ^(/force; uninstall.cmd puts it back^)
    exit /b 0
)
echo %self%: %~1 names the codec folder "%folder%", which exists: another program may use it. 1>&2
exit /b 1

:install
set "kept=0"
if exist "%dest%\" set "kept=1"
mkdir "%saved%" 2>nul
if not exist "%saved%\" exit /b 1
rem A folder that was there before (/force) stays when uninstall.cmd has removed its files.
if not "%kept%"=="1" goto kept_noted
>"%saved%\kept-folder" echo kept
:kept_noted
call :save_key helix "%root%\Helix" "%root%\Helix\HelixSDK" "%root%\Helix\HelixSDK\10.0" "%root%\Helix\HelixSDK\10.0\Preferences" "%helix_key%"
if errorlevel 1 exit /b 1
call :save_key real "%root%\Software" "%root%\Software\RealNetworks" "%root%\Software\RealNetworks\Preferences" "%real_key%"
if errorlevel 1 exit /b 1
if not defined plugin_dir goto plugin_saved
>"%saved%\plugin-folder.txt" echo "%plugin_dir%"
if not exist "%plugin_dir%\rmvbdec.dll" goto plugin_saved
copy /y "%plugin_dir%\rmvbdec.dll" "%saved%\plugin-rmvbdec.dll" >nul
if errorlevel 1 exit /b 1
:plugin_saved
rem The marker that the saved state is whole: uninstall.cmd restores nothing without it.
>"%saved%\complete" echo saved

mkdir "%codecs%" 2>nul
if not exist "%codecs%\" exit /b 1
for %%F in (rmvbdec.dll rmhost.exe README.txt LICENSE COPYING.LGPLv2.1 build-info.txt) do (
    copy /y "%here%%%F" "%dest%\%%F" >nul
    if errorlevel 1 exit /b 1
)
for %%F in (%codec_files%) do (
    copy /y "%here%%%F" "%dest%\%%F" >nul
    if errorlevel 1 exit /b 1
)
if not defined plugin_dir goto plugin_copied
copy /y "%here%rmvbdec.dll" "%plugin_dir%\rmvbdec.dll" >nul
if errorlevel 1 exit /b 1
:plugin_copied
reg add "%helix_key%" /ve /t REG_SZ /d "%codecs%" /f %view% >nul
if errorlevel 1 exit /b 1
reg add "%real_key%" /ve /t REG_SZ /d "%codecs%" /f %view% >nul
if errorlevel 1 exit /b 1
exit /b 0

:save_key
rem save_key NAME KEY... : the keys of a value's path, top down, the value's own key last.
rem An existing key is exported whole; keys that do not exist yet are listed, so that
rem uninstall.cmd deletes them again (when nothing else has been put in them meanwhile).
set "name=%~1"
:save_key_next
shift
if "%~1"=="" exit /b 0
reg query "%~1" %view% >nul 2>&1
if errorlevel 1 (
    >>"%saved%\%name%.created" echo %~1
    goto save_key_next
)
if not "%~2"=="" goto save_key_next
reg export "%~1" "%saved%\%name%.reg" /y %view% >nul
if errorlevel 1 exit /b 1
exit /b 0
