#!/bin/sh
# The Molecule, MDL and SMARTS screens of this toolkit (ScreenMolecule) and RDKit's
# Chem.PatternFingerprint on the same molecules, one after the other: first_5K and a family
# of structures hard on ring searches. Prints the rates of both and their ratio. Uses an
# optimised, unsanitised build.
#
#   scripts/bench_screen.sh [build-dir]      (default: build/release of the checkout)
set -eu
exec "$(dirname "$0")/bench_ratio.sh" screen_bench bench_screen_rdkit.py "${1:-}"
