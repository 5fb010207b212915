#!/bin/sh
# Runs a benchmark of this toolkit and the RDKit script that times the same work on the
# same molecules, one after the other, and prints molecules per second for both and their
# ratio, per benchmark name both print. Uses an optimised, unsanitised build.
#
#   scripts/bench_ratio.sh BENCHMARK RDKIT-SCRIPT [build-dir]
#     (build-dir default: build/release of the checkout; RDKIT-SCRIPT relative to scripts/)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$("$root/scripts/bench_binary.sh" "$1" "${3:-}")
ours=$(mktemp)
theirs=$(mktemp)
trap 'rm -f "$ours" "$theirs"' EXIT
"$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/_median/ { for (i = 1; i <= NF; i++) if ($i ~ /^items_per_second=/) {
         v = substr($i, 18); m = 1
         if (v ~ /k\/s$/) m = 1e3; else if (v ~ /M\/s$/) m = 1e6
         sub(/[kM]?\/s$/, "", v); name = $1; sub(/_median$/, "", name); print name, v * m } }' >"$ours"
echo "== RDKit"
/usr/bin/python3 "$root/scripts/$2" >"$theirs"
cat "$theirs"
echo
echo "== molecules per second (qzchem: median of 3)"
printf '%-30s %14s %14s %7s\n' benchmark qzchem/s RDKit/s ratio
awk 'NR == FNR { if ($3 == "molecules") { v = $4; sub(/\/s$/, "", v); rd[$1] = v } next }
     ($1 in rd) { printf "%-30s %14.0f %14.0f %7.2f\n", $1, $2, rd[$1], $2 / rd[$1] }' "$theirs" "$ours"
