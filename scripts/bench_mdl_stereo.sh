#!/bin/sh
# Reads tetrahedral stereo from wedges and chooses wedges for it on the same 2D layouts of
# real molecules with this toolkit (QZMDLAtomStereoFromWedges, QZMDLPerceiveBondStereo) and
# with RDKit (AssignChiralTypesFromBondDirs, WedgeMolBonds), one after the other, and prints
# molecules per second for both and their ratio. Uses an optimised, unsanitised build.
#
#   scripts/bench_mdl_stereo.sh [build-dir]      (default: build/release of the checkout)
set -eu
exec "$(dirname "$0")/bench_ratio.sh" mdl_stereo_bench bench_mdl_stereo_rdkit.py "${1:-}"
