#!/bin/sh
# Graph molecules written as binary records and read back, beside RDKit's
# Chem.Mol.ToBinary() and Chem.Mol(bytes) on the same pre-read NCI molecules, in one run;
# prints molecules per second and the ratio, then the record sizes and the reading of a
# 100,000-atom molecule with data on every atom and bond. Uses an optimised, unsanitised
# build.
#
#   scripts/bench_mol_qzb.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" mol_qzb_bench bench_mol_qzb_rdkit.py "${1:-}" 'QZBMolecules'
echo
echo "== bytes per molecule, and one large molecule"
"$("$root/scripts/bench_binary.sh" mol_qzb_bench "${1:-}")" 2>/dev/null | grep -E '^BM_'
