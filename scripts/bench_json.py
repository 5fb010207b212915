#!/usr/bin/python3
"""Generic-data JSON of qzchem beside Python's json module, on the same SD data items.

Takes the data items of the five SD files that scripts/bench_qzb.py uses, typed by their
text (int, else float, else string), one dict per record; writes them to a file for
bench/json_bench.cpp, runs its container writing and reading, and times json.dumps and
json.loads of the dicts (the texts json.dumps made), one after the other for each
repetition. Prints microseconds per pass over all records (median of the repetitions)
and the ratio peer time / our time.

    scripts/bench_json.py BENCH_BINARY [--repetitions N]
"""

import argparse
import json
import os
import statistics
import tempfile

from bench_common import benchmark_run, timed
from bench_qzb import records, write_items

# Our benchmark, the peer's work, and what the peer is.
PAIRS = [
    ("JSONWriteContainers", "dumps", "json.dumps"),
    ("JSONReadContainers", "loads", "json.loads"),
]


def ours(binary, items_file, bench):
    """Microseconds per pass."""
    return benchmark_run(binary, bench, dict(os.environ, QZ_JSON_BENCH_ITEMS=items_file))["real_time"]


def peer(work):
    """Microseconds per pass."""
    runs, seconds = timed(work)
    return seconds / runs * 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    recs = records()
    dicts = [{name: value for _, name, value in items} for items in recs]
    texts = [json.dumps(d) for d in dicts]
    work = {
        "dumps": lambda: [json.dumps(d) for d in dicts],
        "loads": lambda: [json.loads(t) for t in texts],
    }
    count = sum(len(items) for items in recs)
    print(f"{len(recs)} records, {count} items")
    print(f"{'operation':<21}{'qzchem us':>11}{'peer us':>10}  ratio  peer")
    worst = None
    with tempfile.TemporaryDirectory() as folder:
        items_file = os.path.join(folder, "items.tsv")
        write_items(items_file, recs)
        for bench, peer_name, label in PAIRS:
            mine, theirs = [], []
            for _ in range(args.repetitions):
                mine.append(ours(args.binary, items_file, bench))
                theirs.append(peer(work[peer_name]))
            a, b = statistics.median(mine), statistics.median(theirs)
            ratio = b / a
            worst = ratio if worst is None else min(worst, ratio)
            print(f"{bench:<21}{a:>11.1f}{b:>10.1f}  {ratio:5.2f}  {label}", flush=True)
    print(f"lowest ratio: {worst:.2f}")


if __name__ == "__main__":
    main()
