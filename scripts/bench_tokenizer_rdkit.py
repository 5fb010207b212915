#!/usr/bin/python3
"""Times RDKit's SDMolSupplier on the file that bench/tokenizer_bench.cpp reads: the
records cut (len plus GetItemText of every record) and every molecule read by index
(supplier[i], removeHs=False) in the benchmark's shuffled order.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
Prints records per second, timed as the benchmark library times, in the lines scripts/bench_ratio.sh
compares: processor time where the benchmark runs on one thread, wall time for the line
of its four-thread run.

    /usr/bin/python3 scripts/bench_tokenizer_rdkit.py
"""

import os
import time

from rdkit import Chem, RDLogger, rdBase

from bench_common import timed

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


def main():
    RDLogger.DisableLog("rdApp.*")
    make_file()
    print(f"RDKit {rdBase.rdkitVersion}, SDMolSupplier")
    # Processor time, as the benchmark's cpu_time for its one-thread runs; wall time for
    # the four-thread run, set against RDKit's one thread.
    runs, seconds = timed(item_texts, clock=time.process_time)
    n = item_texts()
    print(f"BM_TokenizeSdf {n} molecules {runs * n / seconds:.0f}/s")

    supplier = Chem.SDMolSupplier(FILE, removeHs=False)
    n = len(supplier)  # the index is built before timing, as the database's is
    order = [i * STRIDE % n for i in range(n)]

    def by_index():
        return sum(1 for i in order if supplier[i] is not None)

    runs, seconds = timed(by_index, clock=time.process_time)
    print(f"BM_DatabaseShuffled/threads:1 {n} molecules {runs * n / seconds:.0f}/s")
    runs, seconds = timed(by_index)
    print(f"BM_DatabaseShuffled/threads:4/real_time {n} molecules {runs * n / seconds:.0f}/s")


if __name__ == "__main__":
    main()
