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

import json

from bench_qzb import run

# Our benchmark, the peer's work, and what the peer is.
PAIRS = [
    ("JSONWriteContainers", "dumps", "json.dumps"),
    ("JSONReadContainers", "loads", "json.loads"),
]


def json_work(dicts):
    texts = [json.dumps(d) for d in dicts]
    return {
        "dumps": lambda: [json.dumps(d) for d in dicts],
        "loads": lambda: [json.loads(t) for t in texts],
    }


def main():
    run(__doc__.splitlines()[0], "QZ_JSON_BENCH_ITEMS", PAIRS, json_work)


if __name__ == "__main__":
    main()
