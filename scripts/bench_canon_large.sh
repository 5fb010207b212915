#!/bin/sh
# Canonical SMILES of large symmetric molecules (bench/canon_large_bench.cpp) beside
# RDKit's MolToSmiles on the same molecules (scripts/bench_canon_large_rdkit.py): rounds
# of both, interleaved, then per row the median processor time per molecule of each and
# the ratio (above 1: this toolkit is faster). Uses an optimised, unsanitised build.
#
#   scripts/bench_canon_large.sh [build-dir [filter [rounds]]]
#     (build-dir default: build/release of the checkout; filter: the rows to run, a
#     regular expression, default the cyclic peptides, the 1000-atom chain and the cages;
#     rounds default 7). RDKit takes minutes to read a chain of 5000 atoms or more, so
#     the longer chains run only when the filter asks for them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$("$root/scripts/bench_binary.sh" canon_large_bench "${1:-}")
filter=${2:-'CycloAla|Chain1000$|Prism'}
rounds=${3:-7}
times=$(mktemp)
trap 'rm -f "$times"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
  "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.3 --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json, sys
for run in json.load(sys.stdin)["benchmarks"]:
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]
    print("qzchem", run["name"], run["cpu_time"] * scale)' >>"$times"
  /usr/bin/python3 "$root/scripts/bench_canon_large_rdkit.py" --filter "$filter" |
    awk '$NF == "us" { print "RDKit", $1, $(NF - 1) }' >>"$times"
  i=$((i + 1))
done
echo "== canonical SMILES, processor time per molecule (median of $rounds interleaved rounds)"
/usr/bin/python3 - "$times" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    who, name, us = line.split()
    runs.setdefault(name, {}).setdefault(who, []).append(float(us))
print(f"{'benchmark':44} {'qzchem us':>12} {'RDKit us':>12} {'ratio':>7}")
for name, by in runs.items():
    ours, theirs = statistics.median(by.get("qzchem", [0])), statistics.median(by.get("RDKit", [0]))
    ratio = theirs / ours if ours else 0
    print(f"{name:44} {ours:12.1f} {theirs:12.1f} {ratio:7.2f}")
PY
