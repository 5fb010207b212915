#!/bin/sh
# Cuts egfr.sdf repeated 20 times into SD records and reads its records by index in a
# shuffled order (one thread and four), with this toolkit and with RDKit's SDMolSupplier
# in the same run, and prints records per second and the ratio (the four-thread line is
# set against RDKit's one thread). Uses an optimised, unsanitised build.
#
#   scripts/bench_tokenizer.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" tokenizer_bench bench_tokenizer_rdkit.py "${1:-}"
