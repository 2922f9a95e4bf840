#!/bin/sh
# Checks the built plug-in's PE header and tables: dynamic base and NX set, one export
# (GetDecoderInfoArray at ordinal 1), imports from system DLLs only.
set -eu
dll="$1"
objdump="$2"
dump=$("$objdump" -p "$dll")
fail=0

characteristics=$(printf '%s\n' "$dump" | sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\).*/\1/p')
value=$((0x$characteristics))
[ $((value & 0x40)) -ne 0 ] || { echo "not marked DYNAMIC_BASE"; fail=1; }
[ $((value & 0x100)) -ne 0 ] || { echo "not marked NX_COMPAT"; fail=1; }

exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[ \t]*\[/{print} on && /^$/{exit}')
expected='[   0] GetDecoderInfoArray'
if [ "$(printf '%s\n' "$exports" | sed 's/^[[:space:]]*//')" != "$expected" ]; then
    echo "unexpected export table:"; printf '%s\n' "$exports"; fail=1
fi
ordinal=$(printf '%s\n' "$dump" | sed -n 's/^Ordinal Base[[:space:]]*//p')
[ "$ordinal" = "1" ] || { echo "ordinal base is $ordinal, not 1"; fail=1; }

allowed='^(KERNEL32|msvcrt|ADVAPI32|USER32|ntdll)\.dll$'
for name in $(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    printf '%s\n' "$name" | grep -Eiq "$allowed" || { echo "imports non-system DLL $name"; fail=1; }
done

[ $fail -eq 0 ] && echo "rmvbdec.dll: header, exports and imports as expected"
exit $fail
