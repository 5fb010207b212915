#!/bin/sh
# Proteins with their residues written as binary records and read back, beside RDKit's
# Chem.Mol.ToBinary() and Chem.Mol(bytes) on the same proteins, in one run; prints
# molecules per second and the ratio, then the record sizes. Uses an optimised,
# unsanitised build.
#
#   scripts/bench_residue_qzb.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" residue_qzb_bench bench_residue_qzb_rdkit.py "${1:-}"
echo
echo "== record bytes"
"$("$root/scripts/bench_binary.sh" residue_qzb_bench "${1:-}")" --benchmark_filter=Write 2>/dev/null |
  grep -E '^BM_' | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^bytes=/) print $1, $i }'
