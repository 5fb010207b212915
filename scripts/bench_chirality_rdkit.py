#!/usr/bin/python3
"""Times RDKit's Chem.FindPotentialStereo on the molecules that bench/chirality_bench.cpp
perceives.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read (and sanitised) before timing; prints molecules per second per
file, best of a few rounds.

    /usr/bin/python3 scripts/bench_chirality_rdkit.py [--rounds N]
"""

import argparse
import os
import sys
import time

from rdkit import Chem, RDLogger, rdBase

from bench_canon_rdkit import read_molecules
from bench_smiles_rdkit import NCI, WEHI


def best_rate(mols, rounds):
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        for mol in mols:
            Chem.FindPotentialStereo(mol)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return len(mols) / best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    print(f"RDKit {rdBase.rdkitVersion}, Chem.FindPotentialStereo, best of {args.rounds}")
    for name, path in (("NCI", NCI), ("WEHI", WEHI)):
        if not os.path.exists(path):
            print(f"{name} missing: {path}", file=sys.stderr)
            continue
        mols = read_molecules(path)
        print(f"BM_PerceiveChirality/{name} {len(mols)} molecules {best_rate(mols, args.rounds):.0f}/s")


if __name__ == "__main__":
    main()
