#!/bin/sh
# Reads the same real SMILES files with this toolkit and with RDKit, one after the other,
# and prints molecules per second for both; then writes the same pre-read molecules as
# canonical SMILES with both and prints the rates and their ratio. Uses an optimised,
# unsanitised build.
#
#   scripts/bench_smiles.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$("$root/scripts/bench_binary.sh" smiles_bench "${1:-}")
echo "== qzchem reading and SLN writing: items_per_second = molecules per second (median of 3)"
"$bench" --benchmark_filter='^BM_(Parse|Read|WriteSln)' --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '^Benchmark|_median'
echo
echo "== RDKit reading"
/usr/bin/python3 "$root/scripts/bench_smiles_rdkit.py"
echo
echo "== writing canonical SMILES"
"$root/scripts/bench_ratio.sh" smiles_bench bench_smiles_write_rdkit.py "${1:-}" '^BM_WriteCanonicalSmiles'
