#!/usr/bin/python3
"""Times RDKit's Chem.CanonicalRankAtoms on the molecules that bench/canon_bench.cpp ranks.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints molecules per second per file, best of a
few rounds, with ties broken (a full canonical order) and without.

    /usr/bin/python3 scripts/bench_canon_rdkit.py [--rounds N]
"""

import argparse
import os
import sys
import time

from rdkit import Chem, RDLogger, rdBase

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
WEHI = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"


def read_molecules(path):
    """The molecules of a file that RDKit reads, as the C++ benchmark takes the SMILES."""
    out = []
    with open(path, encoding="utf-8", errors="replace") as handle:
        for line in handle:
            line = line.rstrip("\r\n")
            if line.startswith('"'):
                close = line.find('"', 1)
                if close < 0:
                    continue
                text = line[1:close]
            else:
                text = line.split()[0] if line.split() else ""
            if not text or text.lower() == "smiles":
                continue
            mol = Chem.MolFromSmiles(text)
            if mol is not None:
                out.append(mol)
    return out


def best_rate(mols, rounds, break_ties):
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        for mol in mols:
            Chem.CanonicalRankAtoms(mol, breakTies=break_ties)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return len(mols) / best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    print(f"RDKit {rdBase.rdkitVersion}, Chem.CanonicalRankAtoms, best of {args.rounds}")
    for name, path in (("NCI", NCI), ("WEHI", WEHI)):
        if not os.path.exists(path):
            print(f"{name} missing: {path}", file=sys.stderr)
            continue
        mols = read_molecules(path)
        for label, break_ties in (("BM_CanonRank", True), ("BM_CanonRankNoTieBreak", False)):
            print(f"{label}/{name} {len(mols)} molecules {best_rate(mols, args.rounds, break_ties):.0f}/s")


if __name__ == "__main__":
    main()
