#!/usr/bin/python3
"""Generic-data blocks of qzchem beside Python's pickle, on the same SD data items.

Reads the data items of five SD files of the RDKit data, typed by their text (int,
else float, else string), one dict per record; writes them to a file for
bench/qzb_bench.cpp, runs its block writing and reading, and times pickle.dumps
(protocol 5) and pickle.loads of the dicts, one after the other for each repetition.
Prints microseconds per pass over all records (median of the repetitions) and the
ratio peer time / our time.

    scripts/bench_qzb.py BENCH_BINARY [--repetitions N]
"""

import argparse
import os
import pickle
import re
import statistics
import tempfile

from bench_common import benchmark_run, timed

SD_FILES = [
    "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
]

# Our benchmark, the peer's work, and what the peer is.
PAIRS = [
    ("QZBWriteBlocks", "dumps", "pickle.dumps(protocol=5)"),
    ("QZBReadBlocks", "loads", "pickle.loads"),
]

INT32 = range(-(2**31), 2**31)


def typed(text):
    try:
        value = int(text)
        if value in INT32 and re.fullmatch(r"[+-]?[0-9]+", text):
            return "i", value
    except ValueError:
        pass
    try:
        return "d", float(text)
    except ValueError:
        return "s", text


def records():
    """One list of (kind, name, value) per SD record, values typed by their text."""
    out = []
    for path in SD_FILES:
        with open(path, encoding="latin-1") as f:
            text = f.read()
        for chunk in text.split("$$$$"):
            items = []
            lines = chunk.replace("\r", "").split("\n")
            i = 0
            while i < len(lines):
                m = re.match(r">.*?<(.*?)>", lines[i])
                i += 1
                if not m:
                    continue
                values = []
                while i < len(lines) and lines[i] != "":
                    values.append(lines[i])
                    i += 1
                kind, value = typed("\n".join(values)) if values else ("s", "")
                items.append((kind, m.group(1), value))
            if items:
                out.append(items)
    return out


def escape(text):
    return str(text).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def write_items(path, recs):
    with open(path, "w", encoding="latin-1") as f:
        for index, items in enumerate(recs):
            for kind, name, value in items:
                shown = repr(value) if kind == "d" else str(value)
                f.write(f"{index}\t{kind}\t{escape(name)}\t{escape(shown)}\n")


def ours(binary, variable, items_file, bench):
    """Microseconds per pass."""
    return benchmark_run(binary, bench, dict(os.environ, **{variable: items_file}))["real_time"]


def peer(work):
    """Microseconds per pass."""
    runs, seconds = timed(work)
    return seconds / runs * 1e6


def compare(binary, variable, pairs, make_work, repetitions):
    """Runs each benchmark of pairs beside its peer's work on the SD records (the items
    file named to the benchmark by the environment variable) and prints the ratios.
    make_work(dicts) gives the peer's work by name."""
    recs = records()
    work = make_work([{name: value for _, name, value in items} for items in recs])
    count = sum(len(items) for items in recs)
    width = max(len(bench) for bench, _, _ in pairs) + 2
    print(f"{len(recs)} records, {count} items")
    print(f"{'operation':<{width}}{'qzchem us':>11}{'peer us':>10}  ratio  peer")
    worst = None
    with tempfile.TemporaryDirectory() as folder:
        items_file = os.path.join(folder, "items.tsv")
        write_items(items_file, recs)
        for bench, peer_name, label in pairs:
            mine, theirs = [], []
            for _ in range(repetitions):
                mine.append(ours(binary, variable, items_file, bench))
                theirs.append(peer(work[peer_name]))
            a, b = statistics.median(mine), statistics.median(theirs)
            ratio = b / a
            worst = ratio if worst is None else min(worst, ratio)
            print(f"{bench:<{width}}{a:>11.1f}{b:>10.1f}  {ratio:5.2f}  {label}", flush=True)
    print(f"lowest ratio: {worst:.2f}")


def pickle_work(dicts):
    pickles = [pickle.dumps(d, protocol=5) for d in dicts]
    return {
        "dumps": lambda: [pickle.dumps(d, protocol=5) for d in dicts],
        "loads": lambda: [pickle.loads(p) for p in pickles],
    }


def run(description, variable, pairs, make_work):
    """The command line of a comparison: BENCH_BINARY [--repetitions N]."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("binary")
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    compare(args.binary, variable, pairs, make_work, args.repetitions)


def main():
    run(__doc__.splitlines()[0], "QZ_QZB_BENCH_ITEMS", PAIRS, pickle_work)


if __name__ == "__main__":
    main()
