#!/bin/sh
# Reads egfr.sdf repeated 20 times (plain and gzipped) and writes its records as SD text,
# with this toolkit and with RDKit in the same run, and prints records per second and the
# ratio. Uses an optimised, unsanitised build.
#
#   scripts/bench_mdl.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" mdl_bench bench_mdl_rdkit.py "${1:-}"
