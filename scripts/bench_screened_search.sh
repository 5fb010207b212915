#!/bin/sh
# The screened substructure search of this toolkit (bench/screened_search_bench.cpp) and
# RDKit's SubstructLibrary with a PatternHolder on the same first_5K molecules and
# rdkit-data queries, one after the other. Prints queries per second of both and their
# ratio (the rows say "molecules", which for BM_BuildScreens they are). Uses an
# optimised, unsanitised build.
#
#   scripts/bench_screened_search.sh [build-dir]      (default: build/release of the checkout)
set -eu
exec "$(dirname "$0")/bench_ratio.sh" screened_search_bench bench_screened_search_rdkit.py "${1:-}"
