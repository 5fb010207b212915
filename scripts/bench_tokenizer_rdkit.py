#!/usr/bin/python3
"""Times RDKit's SDMolSupplier on the file that bench/tokenizer_bench.cpp reads: the
records cut (len plus GetItemText of every record) and every molecule read by index
(supplier[i], removeHs=False) in the benchmark's shuffled order.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
Prints records per second, best of a few rounds, in the lines scripts/bench_ratio.sh
compares: processor time where the benchmark runs on one thread, wall time for the line
of its four-thread run.

    /usr/bin/python3 scripts/bench_tokenizer_rdkit.py [--rounds N]
"""

import argparse
import os
import time

from rdkit import Chem, RDLogger, rdBase

EGFR = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
FILE = "/tmp/qz_tokenizer_bench_egfr20.sdf"
REPEATS = 20
STRIDE = 7919  # the benchmark's shuffled order: step i reads record (i * STRIDE) mod n


def make_file():
    with open(EGFR, "rb") as f:
        one = f.read()
    if not os.path.exists(FILE) or os.path.getsize(FILE) != len(one) * REPEATS:
        with open(FILE, "wb") as out:
            out.write(one * REPEATS)


def item_texts():
    supplier = Chem.SDMolSupplier(FILE)
    n = len(supplier)
    size = sum(len(supplier.GetItemText(i)) for i in range(n))
    assert size > 0
    return n


def best(work, rounds, clock):
    times, count = [], 0
    for _ in range(rounds):
        start = clock()
        count = work()
        times.append(clock() - start)
    return count, min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    make_file()
    print(f"RDKit {rdBase.rdkitVersion}, SDMolSupplier, best of {args.rounds}")
    # Processor time, as the benchmark's cpu_time for its one-thread runs; wall time for
    # the four-thread run, set against RDKit's one thread.
    count, seconds = best(item_texts, args.rounds, time.process_time)
    print(f"BM_TokenizeSdf {count} molecules {count / seconds:.0f}/s")

    supplier = Chem.SDMolSupplier(FILE, removeHs=False)
    n = len(supplier)  # the index is built before timing, as the database's is
    order = [i * STRIDE % n for i in range(n)]

    def by_index():
        return sum(1 for i in order if supplier[i] is not None)

    count, seconds = best(by_index, args.rounds, time.process_time)
    print(f"BM_DatabaseShuffled/threads:1 {count} molecules {count / seconds:.0f}/s")
    count, seconds = best(by_index, args.rounds, time.perf_counter)
    print(f"BM_DatabaseShuffled/threads:4/real_time {count} molecules {count / seconds:.0f}/s")


if __name__ == "__main__":
    main()
