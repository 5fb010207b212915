#!/bin/sh
# Counts the rings of the sizes 3 to 30 with this toolkit (QZScreenCountRingsOfSize) and
# with RDKit (GetSubstructMatches of "[R]1@[R]@...@1", the same limit) on the same
# structures, one after the other: all sizes on first_5K, each size on C60, coronene,
# cubane and a steroid. Prints the rates of both and their ratio. Uses an optimised,
# unsanitised build.
#
#   scripts/bench_screen_rings.sh [build-dir]      (default: build/release of the checkout)
set -eu
exec "$(dirname "$0")/bench_ratio.sh" screen_ring_bench bench_screen_rings_rdkit.py "${1:-}"
