#!/bin/sh
# Molecules stored as "Chem.Mol" values of data-flow records, beside RDKit's
# Chem.Mol.ToBinary() followed by gzip.compress on the same pre-read NCI molecules, in one
# run; prints molecules per second and the ratio. Uses an optimised, unsanitised build.
#
#   scripts/bench_dataflow_mol.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" dataflow_bench bench_dataflow_mol_rdkit.py "${1:-}" 'ChemMolValues'
