#!/bin/sh
# Database molecules (kind 2) of the NCI sample compressed and uncompressed, beside RDKit's
# Chem.Mol.ToBinary() and Chem.Mol(bytes) on the same pre-read molecules, in one run;
# prints molecules per second and the ratio, then the heap kept per molecule by graph
# molecules and by compressed database molecules and their ratio. Uses an optimised,
# unsanitised build.
#
#   scripts/bench_db_mol.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" db_mol_bench bench_db_mol_rdkit.py "${1:-}" 'DBMolecules'
echo
echo "== heap bytes per molecule"
"$("$root/scripts/bench_binary.sh" db_mol_bench "${1:-}")" --benchmark_filter=HeapBytes 2>/dev/null |
  awk '/^BM_HeapBytes/ { for (i = 1; i <= NF; i++) if ($i ~ /^bytes\/mol=/) { v = substr($i, 11)
         m = 1; if (v ~ /k$/) m = 1e3; sub(/k$/, "", v); b[$NF] = v * m } }
       END { printf "graph %.0f, compressed %.0f, compressed/graph %.3f\n", b["graph"], b["compressed"],
             b["compressed"] / b["graph"] }'
