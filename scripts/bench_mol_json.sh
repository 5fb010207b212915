#!/bin/sh
# Molecule documents written and read, beside RDKit's MolToJSON and JSONToMols on the
# same pre-read NCI molecules, in one run; then reading our documents into molecules
# beside Python's json.loads building dicts from the same texts. Uses an optimised,
# unsanitised build.
#
#   scripts/bench_mol_json.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bench_ratio.sh" mol_json_bench bench_mol_json_rdkit.py "${1:-}"
documents=$(mktemp)
trap 'rm -f "$documents"' EXIT
echo
echo "== reading our documents: into molecules (qzchem) and into dicts (json.loads)"
QZBENCH_MOL_JSON_DUMP=$documents "$("$root/scripts/bench_binary.sh" mol_json_bench "${1:-}")" \
  --benchmark_filter=BM_ReadMolJSON 2>/dev/null | grep -E '^BM_'
/usr/bin/python3 "$root/scripts/bench_mol_json_rdkit.py" --ours "$documents"
