#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The package as a user meets it, from the zip alone, in a Wine prefix of its own made afresh:
#  1. unpacked into a folder whose name has spaces, parentheses and "&"; install.cmd with a
#     plug-in folder holding an older rmvbdec.dll; the demo's real file decoded by the installed
#     rmhost without --codecs, every picture as ffmpeg decodes it; a second install refused;
#     uninstall.cmd: the registry (exported before and after) and the folders as they were;
#  2. a value changed by another program after the installation: left as it is by uninstall.cmd;
#  3. a DT_Codecs value naming another existing folder: kept and refused without /force (nothing
#     changed), replaced with /force, put back by uninstall.cmd;
#  4. /user: both values written under HKCU\Software\Classes (Wine does not merge them into
#     HKEY_CLASSES_ROOT, so the decode is the machine-wide case's), taken back by uninstall.cmd;
#  5. an installation folder that exists already (empty): refused without /force; with it, the
#     folder stays after uninstall.cmd.
# Usage: package_install_test.sh ZIP BUILD_DIR WORK_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$1" ] || fail "$1 is missing: run tools/package.sh"
zip="$(realpath "$1")"
build="$(realpath "$2")"
mkdir -p "$3"
work="$(realpath "$3")"
cmp -s <(unzip -p "$zip" rmvbdec.dll) "$build/bin/rmvbdec.dll" \
    || fail "$zip does not hold the plug-in of this build: run tools/package.sh"

rm -rf "$work"
mkdir -p "$work/tmp"
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all TMPDIR="$work/tmp"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY
wineboot -i >/dev/null 2>&1 || true
wineserver -w
wineserver -p >/dev/null 2>&1 &
server=$!
trap 'wineserver -k >/dev/null 2>&1 || true; wait "$server" 2>/dev/null || true' EXIT
drive="$WINEPREFIX/drive_c"
# Windows always has the user's classes key; a fresh Wine prefix has it only once written to.
wine reg add 'HKCU\Software\Classes' /f >/dev/null

unpacked_win='C:\Unpacked rmvbdec (1) & co'
unpacked="$drive/Unpacked rmvbdec (1) & co"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
plugins_win='C:\Host Player (x86)\Plug-ins'
plugins="$drive/Host Player (x86)/Plug-ins"
mkdir -p "$plugins"
echo "an older plug-in" >"$plugins/rmvbdec.dll"
echo "another host's plug-in" >"$plugins/other.dll"

# run SCRIPT ARGS...: the script from the unpacked folder, as typed at a command prompt.
run() {
    local script="$1" line
    shift
    # Without "call": Wine's call gives back 1 for any failing status.
    line="@\"$unpacked_win\\$script\""
    for argument in "$@"; do line="$line \"$argument\""; done
    printf '%s\r\n' "$line" >"$drive/step.cmd"
    status=0
    wine cmd /c 'C:\step.cmd' >"$work/out.txt" 2>&1 || status=$?
    tr -d '\r' <"$work/out.txt" >"$work/output.txt"
    head -n 12 "$work/output.txt" | sed 's/^/    | /'
}
expect_status() { [ "$status" -eq "$1" ] || { cat "$work/output.txt"; fail "$2: exit status $status, not $1"; }; }
expect_text() { grep -qF -- "$1" "$work/output.txt" || fail "$2: no \"$1\" in the output"; }
# The registry's classes (both views of what HKEY_CLASSES_ROOT shows) and the folders touched.
snapshot() {
    local name="$1"
    wine reg export 'HKLM\Software\Classes' "C:\\$name-machine.reg" /y >/dev/null
    wine reg export 'HKCU\Software\Classes' "C:\\$name-user.reg" /y >/dev/null
    (cd "$drive" && find "Program Files" "Host Player (x86)" users/*/AppData/Local -path '*/Temp' -prune -o \
         -printf '%p %s\n' | LC_ALL=C sort >"$work/$name-files.txt")
    (cd "$plugins" && sha256sum ./* >>"$work/$name-files.txt")
}
same_as() {
    local name="$1" what="$2"
    snapshot after
    for part in machine.reg user.reg; do
        cmp -s "$drive/$name-$part" "$drive/after-$part" \
            || { diff <(iconv -f UTF-16 -t UTF-8 "$drive/$name-$part") <(iconv -f UTF-16 -t UTF-8 "$drive/after-$part") | head -20;
                 fail "$what: the registry ($part) is not as it was"; }
    done
    diff "$work/$name-files.txt" "$work/after-files.txt" || fail "$what: the folders are not as they were"
}
helix='HKLM\Software\Classes\Helix\HelixSDK\10.0\Preferences\DT_Codecs'
real='HKLM\Software\Classes\Software\RealNetworks\Preferences\DT_Codecs'
value_of() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *([^)]*) *REG_[A-Z_]*SZ *//p'; }
installed_win='C:\Program Files\rmvbdec'

echo "== 1. machine-wide, with a plug-in folder"
snapshot before
run install.cmd "$plugins_win"
expect_status 0 "install.cmd"
expect_text "rmhost probe exit status 0" "install.cmd"
[ "$(value_of "$helix")" = "$installed_win\\codecs" ] || fail "the Helix value is '$(value_of "$helix")'"
[ "$(value_of "$real")" = "$installed_win\\codecs" ] || fail "the RealNetworks value is '$(value_of "$real")'"
cmp -s "$unpacked/rmvbdec.dll" "$plugins/rmvbdec.dll" || fail "the plug-in was not copied to the plug-in folder"

# The demo's real file, decoded by the installed rmhost through the registry's codecs folder.
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 -c:v rv20 -b:v 400k -c:a ac3 -ac 2 "$drive/real.rm"
ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -i "$drive/real.rm" -f rawvideo -pix_fmt yuv420p "$work/ffmpeg.yuv"
wine "$drive/Program Files/rmvbdec/rmhost.exe" decode 'C:\real.rm' --video 'C:\real.y4m' --audio 'C:\real.wav' \
    >"$work/decode.txt" 2>&1 || { cat "$work/decode.txt"; fail "rmhost decode failed"; }
python3 - "$drive/real.y4m" "$work/rmhost.yuv" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
header, _, rest = data.partition(b"\n")
fields = dict((f[:1], f[1:]) for f in header.split()[1:])
size = int(fields[b"W"]) * int(fields[b"H"]) * 3 // 2
out = bytearray()
while rest:
    assert rest.startswith(b"FRAME"), "a Y4M frame without its FRAME line"
    rest = rest[rest.index(b"\n") + 1:]
    out += rest[:size]
    rest = rest[size:]
open(sys.argv[2], "wb").write(out)
PY
[ -s "$work/ffmpeg.yuv" ] || fail "ffmpeg decoded no picture"
cmp "$work/ffmpeg.yuv" "$work/rmhost.yuv" || fail "the installed rmhost's pictures differ from ffmpeg's"
echo "   $(($(stat -c %s "$work/rmhost.yuv") / (320 * 240 * 3 / 2))) pictures, as ffmpeg decodes them"
rm -f "$drive/real.y4m" "$drive/real.wav"

run install.cmd
expect_status 1 "a second install.cmd"
expect_text "installed already" "a second install.cmd"
run uninstall.cmd
expect_status 0 "uninstall.cmd"
same_as before "install.cmd then uninstall.cmd"
[ "$(cat "$plugins/rmvbdec.dll")" = "an older plug-in" ] || fail "the older plug-in did not come back"
run uninstall.cmd
expect_status 1 "uninstall.cmd when nothing is installed"

echo "== 2. a value another program changed after the installation"
run install.cmd
expect_status 0 "install.cmd"
wine reg add "$helix" /ve /t REG_SZ /d 'C:\Changed Since' /f >/dev/null
# Something of another program's in a key install.cmd made: that key stays.
wine reg add 'HKLM\Software\Classes\Software\RealNetworks\Preferences\Other' /v Kept /d yes /f >/dev/null
run uninstall.cmd
expect_status 0 "uninstall.cmd"
expect_text "another program changed it" "uninstall.cmd"
[ "$(value_of "$helix")" = 'C:\Changed Since' ] || fail "the value changed since was not left as it is"
if wine reg query "$real" >/dev/null 2>&1; then fail "the key install.cmd made for its value is still there"; fi
wine reg query 'HKLM\Software\Classes\Software\RealNetworks\Preferences\Other' /v Kept >/dev/null 2>&1 \
    || fail "another program's key below a key install.cmd made was deleted"
wine reg delete 'HKLM\Software\Classes\Software\RealNetworks' /f >/dev/null
[ ! -e "$drive/Program Files/rmvbdec" ] || fail "the installation folder is still there"
echo "== 3. a DT_Codecs value that names another existing folder"
# The other value names a folder that is gone: that one is no reason to refuse.
mkdir -p "$drive/Other Player/Codecs"
wine reg add "$real" /ve /t REG_SZ /d 'C:\Other Player\Codecs\' /f >/dev/null
wine reg add "$helix" /ve /t REG_EXPAND_SZ /d 'C:\Gone\Codecs' /f >/dev/null
wine reg add 'HKLM\Software\Classes\Helix\HelixSDK\10.0\Preferences' /v Other /d kept /f >/dev/null
snapshot before
run install.cmd
expect_status 1 "install.cmd without /force"
expect_text 'C:\Other Player\Codecs' "install.cmd without /force"
expect_text "nothing was changed" "install.cmd without /force"
if grep -qF 'C:\Gone' "$work/output.txt"; then fail "install.cmd refused a value naming a folder that does not exist"; fi
same_as before "install.cmd without /force"
run install.cmd /force
expect_status 0 "install.cmd /force"
[ "$(value_of "$real")" = "$installed_win\\codecs" ] || fail "/force did not replace the value"
run uninstall.cmd
expect_status 0 "uninstall.cmd after /force"
same_as before "install.cmd /force then uninstall.cmd"
[ "$(value_of "$real")" = 'C:\Other Player\Codecs\' ] || fail "the other folder's value did not come back"
grep -q 'REG_EXPAND_SZ' <<<"$(wine reg query "$helix" /ve)" || fail "the Helix value did not come back as REG_EXPAND_SZ"

echo "== 4. for the user only"
snapshot before
run install.cmd /user
# Wine shows HKEY_CLASSES_ROOT without HKCU's classes, so the probe there finds nothing: the
# installation is made, and install.cmd says that the probe failed.
expect_status 2 "install.cmd /user"
expect_text "rmhost probe exit status 1" "install.cmd /user"
local_win="$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')"
for key in 'HKCU\Software\Classes\Helix\HelixSDK\10.0\Preferences\DT_Codecs' \
           'HKCU\Software\Classes\Software\RealNetworks\Preferences\DT_Codecs'; do
    [ "$(value_of "$key")" = "$local_win\\rmvbdec\\codecs" ] || fail "$key is '$(value_of "$key")'"
done
[ -n "$(find "$drive/users" -path '*/AppData/Local/rmvbdec/codecs/COOK.dll')" ] || fail "/user copied no codecs"
run uninstall.cmd /user
expect_status 0 "uninstall.cmd /user"
same_as before "install.cmd /user then uninstall.cmd /user"
echo "== 5. an installation folder that is there already"
# Empty: rmdir would take it, so only install.cmd's note keeps it.
mkdir -p "$drive/Program Files/rmvbdec"
snapshot before
run install.cmd
expect_status 1 "install.cmd into an existing folder"
expect_text "exists already" "install.cmd into an existing folder"
run install.cmd /force
expect_status 0 "install.cmd /force into an existing folder"
run uninstall.cmd
expect_status 0 "uninstall.cmd"
same_as before "install.cmd /force into an existing folder, then uninstall.cmd"
echo "package install test: passed"
