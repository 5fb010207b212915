#!/bin/sh
# Reads the same real SMILES files with this toolkit and with RDKit, one after the other,
# and prints molecules per second for both. Uses an optimised, unsanitised build.
#
#   scripts/bench_smiles.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$("$root/scripts/bench_binary.sh" smiles_bench "${1:-}")
echo "== qzchem: items_per_second = molecules per second (median of 3)"
"$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '^Benchmark|_median'
echo
echo "== RDKit"
/usr/bin/python3 "$root/scripts/bench_smiles_rdkit.py"
