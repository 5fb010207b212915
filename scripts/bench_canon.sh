#!/bin/sh
# Ranks the same real molecules with this toolkit (QZCanonRankAtoms, then
# QZCanonBreakTies) and with RDKit (Chem.CanonicalRankAtoms), one after the other, and
# prints molecules per second for both and their ratio. Uses an optimised, unsanitised
# build.
#
#   scripts/bench_canon.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$("$root/scripts/bench_binary.sh" canon_bench "${1:-}")
"$root/scripts/bench_ratio.sh" "$bench" . "$root/scripts/bench_canon_rdkit.py"
