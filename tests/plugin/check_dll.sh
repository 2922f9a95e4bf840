#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Checks a shipped DLL's PE header and tables (the plug-in, the open codec libraries): dynamic
# base, NX and NO_SEH set, exactly the exports its .def file names (the first at ordinal 1),
# imports from system DLLs only, no symbol table (the symbols are in the debug file the DLL links
# to, or in its PDB), and nothing of the C++ runtime that would keep a TLS slot, a kernel object
# or heap from every load: no exception runtime, no thread layer (looked for in the DWARF debug
# file; a PDB build is checked for its debug directory).
# Usage: check_dll.sh DLL OBJDUMP NM DEF [pdb|dwarf [DEBUG_FILE]]
set -eu
dll="$1"
objdump="$2"
nm="$3"
def="$4"
symbols_in="${5:-dwarf}"
debug="${6:-$dll.debug}"
dump=$("$objdump" -p "$dll")
fail=0

characteristics=$(printf '%s\n' "$dump" | sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\).*/\1/p')
value=$((0x$characteristics))
[ $((value & 0x40)) -ne 0 ] || { echo "not marked DYNAMIC_BASE"; fail=1; }
[ $((value & 0x100)) -ne 0 ] || { echo "not marked NX_COMPAT"; fail=1; }
[ $((value & 0x400)) -ne 0 ] || { echo "not marked NO_SEH"; fail=1; }

exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[ \t]*\[/{print} on && /^$/{exit}')
names=$(printf '%s\n' "$exports" | sed 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//')
# The export names of the .def (left of an alias's "="), in the export table's sorted order.
expected=$(awk '/^EXPORTS/{on=1; next} on && NF {print $1}' "$def" | LC_ALL=C sort)
if [ "$names" != "$expected" ]; then
    echo "unexpected export table:"; printf '%s\n' "$exports"; fail=1
fi
# The ordinal is the table's base plus the entry's index (GNU ld starts the table at 1, lld at 0
# with an empty first entry); the address table holds that one function and nothing else.
base=$(printf '%s\n' "$dump" | sed -n 's/^Ordinal Base[[:space:]]*//p')
index=$(printf '%s\n' "$exports" | sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\].*/\1/p' | head -n 1)
[ $((base + ${index:-0})) -eq 1 ] || { echo "the first export is ordinal $((base + ${index:-0})), not 1"; fail=1; }
addresses=$(printf '%s\n' "$dump" | grep -c 'Export RVA' || true)
count=$(printf '%s\n' "$expected" | grep -c . || true)
[ "$addresses" -eq "$count" ] || { echo "$addresses exported addresses, not $count"; fail=1; }

# bcrypt: libavutil's random seed in the open codec libraries.
allowed='^(KERNEL32|msvcrt|ADVAPI32|bcrypt)\.dll$'
for name in $(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    printf '%s\n' "$name" | grep -Eiq "$allowed" || { echo "imports non-system DLL $name"; fail=1; }
done

# Imported functions (the hint/name lines of the import tables).
imported=$(printf '%s\n' "$dump" | awk '/^[[:space:]]*DLL Name:/{on=1; next} on && NF==3 && $1 ~ /^[0-9a-f]+$/ {print $3}')
for function in TlsAlloc CreateSemaphoreA CreateSemaphoreW CreateMutexA CreateMutexW CreateEventA CreateEventW _beginthreadex; do
    if printf '%s\n' "$imported" | grep -qx "$function"; then
        echo "imports $function: a runtime part that keeps per-load resources is linked in"; fail=1
    fi
done

if "$nm" "$dll" >/dev/null 2>&1 && [ -n "$("$nm" "$dll" 2>/dev/null)" ]; then
    echo "the DLL carries a symbol table"; fail=1
fi
if [ "$symbols_in" = pdb ]; then
    pdb="${dll%.dll}.pdb"
    printf '%s\n' "$dump" | grep -q "CodeView.*" || { echo "no CodeView debug directory"; fail=1; }
    printf '%s\n' "$dump" | grep -q "format RSDS.* pdb .*$(basename "$pdb")" || { echo "the DLL does not name $(basename "$pdb")"; fail=1; }
    [ -s "$pdb" ] || { echo "no PDB $pdb"; fail=1; }
elif ! "$objdump" -h "$dll" | grep -q '\.gnu_debuglink'; then
    echo "no debug link to $(basename "$debug")"; fail=1
elif [ ! -f "$debug" ]; then
    echo "no debug file $debug"; fail=1
else
    symbols=$("$nm" "$debug")
    # Defined symbols only: crtbegin refers to the frame registry weakly.
    for symbol in ___cxa_throw __Unwind_RaiseException ___register_frame_info ___cxa_guard_acquire _pthread_mutex_lock \
                  ___emutls_get_address ___stack_chk_fail; do
        present=0
        printf '%s\n' "$symbols" | awk 'NF == 3 {print $3}' | grep -qx "$symbol" && present=1
        if [ "$symbol" = "___stack_chk_fail" ]; then
            [ $present -eq 1 ] || { echo "no stack protector in the DLL"; fail=1; }
        elif [ $present -eq 1 ]; then
            echo "the DLL contains $symbol: the exception runtime or the thread layer is linked in"; fail=1
        fi
    done
fi

[ $fail -eq 0 ] && echo "$(basename "$dll"): header, exports, imports, symbols and runtime as expected"
exit $fail
