#!/bin/sh
# Ranks the same real molecules with this toolkit (QZCanonRankAtoms, then
# QZCanonBreakTies) and with RDKit (Chem.CanonicalRankAtoms), one after the other, and
# prints molecules per second for both and their ratio. Uses an optimised, unsanitised
# build.
#
#   scripts/bench_canon.sh [build-dir]      (default: build/release of the checkout)
set -eu
exec "$(dirname "$0")/bench_ratio.sh" canon_bench bench_canon_rdkit.py "${1:-}"
