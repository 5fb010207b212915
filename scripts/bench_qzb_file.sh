#!/bin/sh
# Reads and writes egfr.sdf repeated 20 times as a binary molecule file with this toolkit,
# and times RDKit's SDMolSupplier, Chem.Mol over pickles and ToBinary on the same
# molecules in the same run; prints molecules per second and the ratios. Uses an
# optimised, unsanitised build.
#
#   scripts/bench_qzb_file.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" qzb_file_bench bench_qzb_file_rdkit.py "${1:-}"
