#!/usr/bin/env python3
"""RDKit on the molecules bench/layout_bench.cpp works on, read once:

- Compute2DCoords on the NCI sample of rdkit-data: molecules per second over the whole
  set, and the time per molecule as the best of three (mean, p99, max), as layout_bench's
  counters;
- Compute2DCoords + WedgeMolBonds + MolToMolBlock (an SD record with a drawing) on the
  stereo set of tests/data/layout_stereo_rdkit.txt and on the NCI sample, as
  BM_WriteSDStereoSet and BM_WriteSDNci.

Usage: bench_layout_rdkit.py [SMILES_FILE]   (run with the system python: /usr/bin/python3)
"""

import os
import sys
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor

from bench_common import timed

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
STEREO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "layout_stereo_rdkit.txt")


def read(smiles):
    return [m for m in (Chem.MolFromSmiles(s) for s in smiles) if m is not None]


def write_sd(name, mols):
    def work():
        for m in mols:
            drawn = Chem.Mol(m)
            rdDepictor.Compute2DCoords(drawn)
            Chem.WedgeMolBonds(drawn, drawn.GetConformer())
            Chem.MolToMolBlock(drawn)

    runs, seconds = timed(work, min_time=1.0, clock=time.process_time)
    print(f"rdkit SD with drawing, {name}: molecules {len(mols)}  items_per_second {runs * len(mols) / seconds:.0f}")


def main():
    RDLogger.DisableLog("rdApp.*")
    path = sys.argv[1] if len(sys.argv) > 1 else NCI
    mols = read(line.split()[0] for line in open(path) if line.strip())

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
    stereo = read(line.split("\t")[1] for line in open(STEREO) if line.strip() and not line.startswith("#"))
    write_sd("stereo set", stereo)
    write_sd("NCI", read(line.split()[0] for line in open(NCI) if line.strip()))


if __name__ == "__main__":
    main()
