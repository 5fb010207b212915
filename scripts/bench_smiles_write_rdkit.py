#!/usr/bin/python3
"""Times RDKit's Chem.MolToSmiles on the molecules that bench/smiles_bench.cpp writes.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints canonical isomeric SMILES written per
second for each set, best of a few rounds, in the lines scripts/bench_smiles.sh compares.

    /usr/bin/python3 scripts/bench_smiles_write_rdkit.py [--rounds N]
"""

import os
import sys

from rdkit import Chem, RDLogger, rdBase

from bench_common import best_of, best_rate, rounds_parser
from bench_smiles_rdkit import NCI, WEHI, read_smiles


def cyclo_alanine(n):
    """Cyclo(L-Ala)n, written as the C++ benchmark writes it."""
    return "N1[C@@H](C)C(=O)" + "N[C@@H](C)C(=O)" * (n - 2) + "N[C@@H](C)C1=O"


def cyclodextrin(n):
    """n alpha-1,4 linked glucose units closed into a ring, as the C++ benchmark writes it."""
    unit = "[C@@H]1[C@H](O)[C@@H](O)[C@@H](O[C@@H]1CO)O"
    return "[C@@H]12" + unit[len("[C@@H]1"):] + unit * (n - 2) + unit + "2"


def write_rate(mols, rounds):
    """Molecules per second; a small set is repeated until a round takes a measurable time."""
    def write():
        for _ in range(repeat):
            for mol in mols:
                Chem.MolToSmiles(mol)

    repeat = 1
    while best_of(write, 1)[1] < 0.2:
        repeat *= 2
    return best_rate(write, repeat * len(mols), rounds)


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    sets = []
    for name, path in (("NCI", NCI), ("WEHI", WEHI)):
        if not os.path.exists(path):
            print(f"{name} missing: {path}", file=sys.stderr)
            continue
        sets.append((name, read_smiles(path)))
    for n in (6, 24, 96):
        sets.append((f"CycloAla{n}", [cyclo_alanine(n)]))
        sets.append((f"Cyclodextrin{n}", [cyclodextrin(n)]))
    print(f"RDKit {rdBase.rdkitVersion}, Chem.MolToSmiles, best of {args.rounds}")
    for name, smiles in sets:
        mols = [mol for mol in map(Chem.MolFromSmiles, smiles) if mol is not None]
        print(f"BM_WriteCanonicalSmiles/{name} {len(mols)} molecules {write_rate(mols, args.rounds):.0f}/s")


if __name__ == "__main__":
    main()
