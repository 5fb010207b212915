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

import time

from rdkit import Chem, RDLogger, rdBase

from bench_common import timed
from bench_mdl_rdkit import PLAIN, make_files  # egfr.sdf 20 times, the bytes the benchmark reads

STRIDE = 7919  # the benchmark's shuffled order: step i reads record (i * STRIDE) mod n


def item_texts():
    supplier = Chem.SDMolSupplier(PLAIN)
    n = len(supplier)
    size = sum(len(supplier.GetItemText(i)) for i in range(n))
    assert size > 0
    return n


def main():
    RDLogger.DisableLog("rdApp.*")
    make_files()
    print(f"RDKit {rdBase.rdkitVersion}, SDMolSupplier")
    # Processor time, as the benchmark's cpu_time for its one-thread runs; wall time for
    # the four-thread run, set against RDKit's one thread.
    runs, seconds = timed(item_texts, clock=time.process_time)
    n = item_texts()
    print(f"BM_TokenizeSdf {n} molecules {runs * n / seconds:.0f}/s")

    supplier = Chem.SDMolSupplier(PLAIN, removeHs=False)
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
