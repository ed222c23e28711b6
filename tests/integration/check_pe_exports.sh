#!/usr/bin/env bash
# Fails unless the DLL is PE32 for i386, exports load_yev_leagues alone, under its plain name, and
# imports system DLLs only.
set -euo pipefail
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
dump=$("$objdump" -p "$dll")
grep -q "file format pei-i386" <<<"$dump" || { echo "not a PE32 i386 image: $dll" >&2; exit 1; }
exported=$(awk '/\[Ordinal\/Name Pointer\] Table/ {table = 1; next} table && /^[ \t]*\[/ {print $NF; next} table {table = 0}' <<<"$dump")
if [ "$exported" != "load_yev_leagues" ]; then
  echo "expected exactly load_yev_leagues to be exported, found:" >&2
  echo "$exported" >&2
  exit 1
fi
# The DLLs of the system the plugin may import from; the C++ runtime, libgcc and winpthread are
# linked in.
allowed='^(KERNEL32|msvcrt|ADVAPI32|USER32)\.dll$'
imported=$(awk '/DLL Name:/ {print $3}' <<<"$dump")
unexpected=$(grep -viE "$allowed" <<<"$imported" || true)
if [ -n "$unexpected" ]; then
  echo "imports other than system DLLs:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "exports: $exported; imports: $(tr '\n' ' ' <<<"$imported")"
