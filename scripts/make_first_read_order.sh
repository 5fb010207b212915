#!/bin/sh
# Writes cmake/first_read_order.txt: the names of the library functions that a fresh
# process runs to load the library and to read and write its first SMILES (the child run
# of bench/first_read_bench.cpp: the library's static initialisers, then the read and
# write), in the order they are first met. The library's link lays them out together
# (see CMakeLists.txt). Needs valgrind and an optimised build with the benchmarks:
#
#   scripts/make_first_read_order.sh build/release
set -eu
build=${1:?usage: make_first_read_order.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$build/bin/first_read_bench"
library="$build/python/libqzchem.so"
[ -x "$bench" ] || { echo "no $bench: build first_read_bench first" >&2; exit 1; }
[ -f "$library" ] || { echo "no $library" >&2; exit 1; }
out=$(mktemp)
symbols=$(mktemp)
trap 'rm -f "$out" "$symbols"' EXIT
QZ_FIRST_READ_CHILD=1 valgrind -q --tool=callgrind --demangle=no --callgrind-out-file="$out" "$bench" >/dev/null
# The library's own functions only (the loader's, the C library's and the benchmark's
# are not laid out by this link).
nm "$library" | awk '{print $NF}' | sort -u > "$symbols"
# Function names appear in full the first time callgrind names them (fn= or cfn=).
sed -n -E 's/^c?fn=\([0-9]+\) ((_Z|_GLOBAL__sub_I).*)$/\1/p' "$out" | grep -v "'" | awk '!seen[$0]++' |
  grep -Fxf "$symbols" > "$root/cmake/first_read_order.txt"
wc -l < "$root/cmake/first_read_order.txt" | xargs echo "functions listed:"
