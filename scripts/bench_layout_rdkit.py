#!/usr/bin/env python3
"""RDKit's Compute2DCoords on the molecules bench/layout_bench.cpp lays out (the NCI
sample of rdkit-data, read once): molecules per second over the whole set, and the time
per molecule as the best of three (mean, p99, max), as layout_bench's counters.

Usage: bench_layout_rdkit.py [SMILES_FILE]   (run with the system python: /usr/bin/python3)
"""

import sys
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor

from bench_common import timed

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"


def main():
    RDLogger.DisableLog("rdApp.*")
    path = sys.argv[1] if len(sys.argv) > 1 else NCI
    mols = [m for m in (Chem.MolFromSmiles(line.split()[0]) for line in open(path) if line.strip()) if m is not None]

    def work():
        for m in mols:
            rdDepictor.Compute2DCoords(m)

    runs, seconds = timed(work, min_time=1.0, clock=time.process_time)
    per = []
    for m in mols:
        best = 1e30
        for _ in range(3):
            start = time.perf_counter()
            rdDepictor.Compute2DCoords(m)
            best = min(best, time.perf_counter() - start)
        per.append(best * 1e3)
    per.sort()
    print(f"rdkit Compute2DCoords: molecules {len(mols)}  items_per_second {runs * len(mols) / seconds:.0f}  "
          f"mean_ms {sum(per) / len(per):.4f}  p99_ms {per[min(len(per) - 1, len(per) * 99 // 100)]:.4f}  "
          f"max_ms {per[-1]:.3f}")


if __name__ == "__main__":
    main()
