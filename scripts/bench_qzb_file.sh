#!/bin/sh
# Reads and writes egfr.sdf repeated 20 times as a binary molecule file with this toolkit,
# and times RDKit's SDMolSupplier, Chem.Mol over pickles and ToBinary on the same
# molecules in the same run, and reads every record of the binary file through the
# database in a shuffled order (one thread and four) beside SDMolSupplier[i] in the same
# order; prints molecules per second and the ratios (both database lines against RDKit's
# one thread). Uses an optimised, unsanitised build.
#
#   scripts/bench_qzb_file.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" qzb_file_bench bench_qzb_file_rdkit.py "${1:-}"
