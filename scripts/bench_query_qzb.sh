#!/bin/sh
# The desalter's 148 bundled patterns written as query records and read back, beside
# RDKit's Chem.Mol.ToBinary() and Chem.Mol(bytes) of Chem.MolFromSmarts of the same SMARTS,
# in one run; prints patterns per second and the ratio. Uses an optimised, unsanitised
# build.
#
#   scripts/bench_query_qzb.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" query_qzb_bench bench_query_qzb_rdkit.py "${1:-}" 'QZBQueries'
