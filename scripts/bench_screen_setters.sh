#!/bin/sh
# Prepares the first_5K molecules, read with explicit hydrogens, for screening with this
# toolkit (QZScreenSuppressHydrogens, QZScreenPerceiveMolecule) and with RDKit (RemoveHs,
# SanitizeMol, AssignStereochemistry), one after the other, and prints molecules per second
# for both and their ratio; then the rate of each screen setter over the prepared
# molecules. Uses an optimised, unsanitised build.
#
#   scripts/bench_screen_setters.sh [build-dir]      (default: build/release of the checkout)
set -eu
scripts=$(dirname "$0")
"$scripts/bench_ratio.sh" screen_setter_bench bench_screen_setters_rdkit.py "${1:-}" 'BM_ScreenPrepare'
echo
echo "== screen setters over the prepared molecules"
"$("$scripts/bench_binary.sh" screen_setter_bench "${1:-}")" --benchmark_filter=BM_ScreenSetter
