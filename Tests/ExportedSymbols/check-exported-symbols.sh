#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Compares what a shared library exports with a reviewed, sorted list.
#   check-exported-symbols.sh NM CXXFILT LIBRARY LIST [--update]
# Counted: the library's own definitions (strong symbols) and the vtables and
# type information of its exported classes; left out: weak copies of inline and
# template code (std::, Qt's inline members), which vary with compiler and build type.
set -eu
nm=$1 cxxfilt=$2 library=$3 list=$4 mode=${5:-}

actual=$("$nm" -D --defined-only --format=posix "$library" |
    awk '$2 ~ /^[TDBR]$/ || ($2 ~ /^[VW]$/ && $1 ~ /^_ZT[VIS]/) { print $1 }' |
    grep -v -x -e _edata -e _end -e __bss_start -e _init -e _fini |
    "$cxxfilt" | LC_ALL=C sort -u)

if [ "$mode" = --update ]; then
    printf '%s\n' "$actual" >"$list"
    echo "Wrote $(printf '%s\n' "$actual" | wc -l) symbols to $list"
    exit 0
fi

expected=$(LC_ALL=C sort -u "$list")
if [ "$actual" = "$expected" ]; then
    echo "$(printf '%s\n' "$actual" | wc -l) exported symbols, as listed"
    exit 0
fi
tmp=${TMPDIR:-/tmp}/exported-symbols.$$
printf '%s\n' "$expected" >"$tmp.expected"
printf '%s\n' "$actual" >"$tmp.actual"
echo "Exported but not listed (internal symbols leaking, or new members to review):"
LC_ALL=C comm -13 "$tmp.expected" "$tmp.actual" | sed 's/^/  + /'
echo "Listed but no longer exported (a host may rely on them):"
LC_ALL=C comm -23 "$tmp.expected" "$tmp.actual" | sed 's/^/  - /'
rm -f "$tmp.expected" "$tmp.actual"
echo "If the change is meant: cmake --build <build dir> --target update_exported_symbols, and review the diff of $list"
exit 1
