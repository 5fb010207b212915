#!/bin/sh
# Perceives chirality on the same real molecules with this toolkit (QZPerceiveChirality)
# and with RDKit (Chem.FindPotentialStereo), one after the other, and prints molecules per
# second for both and their ratio. Uses an optimised, unsanitised build.
#
#   scripts/bench_chirality.sh [build-dir]      (default: build/release of the checkout)
set -eu
exec "$(dirname "$0")/bench_ratio.sh" chirality_bench bench_chirality_rdkit.py "${1:-}"
