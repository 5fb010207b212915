#!/bin/sh
# Writes cmake/first_read_order.txt: the mangled names of the library functions that a
# fresh process runs to read and write its first SMILES (the child run of
# bench/first_read_bench.cpp), in the order they are first met. The library's link lays
# them out together (see CMakeLists.txt). Needs valgrind and an optimised build with the
# benchmarks:
#
#   scripts/make_first_read_order.sh build/release
set -eu
build=${1:?usage: make_first_read_order.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$build/bin/first_read_bench"
[ -x "$bench" ] || { echo "no $bench: build first_read_bench first" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
QZ_FIRST_READ_CHILD=1 valgrind -q --tool=callgrind --demangle=no --callgrind-out-file="$out" \
  --collect-atstart=no --toggle-collect='_ZN6QZChem24QZReadMoleculeFromString*' \
  --toggle-collect='_ZN6QZChem23QZWriteMoleculeToString*' --toggle-collect='_ZN6QZChem10QZNewMCMol*' \
  "$bench" >/dev/null
# Function names appear in full the first time callgrind names them (fn= or cfn=).
sed -n -E 's/^c?fn=\([0-9]+\) (_Z.*)$/\1/p' "$out" | grep -v "'" | awk '!seen[$0]++' > "$root/cmake/first_read_order.txt"
wc -l < "$root/cmake/first_read_order.txt" | xargs echo "functions listed:"
