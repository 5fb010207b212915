#!/usr/bin/python3
"""Times RDKit's GetSubstructMatches of the ring SMARTS "[R]1@[R]@...@1" of the sizes 3 to
30 (unique matches, at most 4096) on the structures that bench/screen_ring_bench.cpp counts
rings in: all 28 sizes on each first_5K molecule, and each size alone on C60, coronene,
cubane and a steroid.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; rates are per processor second (as the benchmark
library's), best of a few rounds for first_5K.

    /usr/bin/python3 scripts/bench_screen_rings_rdkit.py [--rounds N]
"""

import time

from rdkit import Chem, RDLogger, rdBase

from bench_canon_rdkit import read_molecules
from bench_common import best_rate, rounds_parser, timed
from bench_smiles_rdkit import NCI

SIZES = range(3, 31)
LIMIT = 4096
STRUCTURES = (
    ("C60", "C12=C3C4=C5C6=C1C7=C8C9=C1C%10=C%11C(=C29)C3=C2C3=C4C4=C5C5=C9C6=C7C6=C7C8=C1C1=C8C%10=C%10C%11"
            "=C2C2=C3C3=C4C4=C5C5=C%11C%12=C(C6=C95)C7=C1C1=C%12C5=C%11C4=C3C3=C5C(=C81)C%10=C23"),
    ("coronene", "c1cc2ccc3ccc4ccc5ccc6ccc1c7c2c3c4c5c67"),
    ("cubane", "C12C3C4C1C5C2C3C45"),
    ("steroid", "CC(C)CCCC(C)C1CCC2C1(CCC3C2CC=C4C3(CCC(C4)O)C)C"),
)


def ring_query(n):
    return Chem.MolFromSmarts("[R]1" + "@[R]" * (n - 1) + "@1")


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    queries = [(n, ring_query(n)) for n in SIZES]
    print(f"RDKit {rdBase.rdkitVersion}, GetSubstructMatches of ring SMARTS, limit {LIMIT}")

    def count_all(mols):
        for mol in mols:
            for _, query in queries:
                mol.GetSubstructMatches(query, uniquify=True, maxMatches=LIMIT)

    mols = read_molecules(NCI)
    rate = best_rate(lambda: count_all(mols), len(mols), args.rounds, clock=time.process_time)
    print(f"BM_RingCounts/NCI {len(mols)} molecules {rate:.0f}/s")
    for name, smiles in STRUCTURES:
        mol = Chem.MolFromSmiles(smiles)
        for n, query in queries:
            runs, seconds = timed(lambda: mol.GetSubstructMatches(query, uniquify=True, maxMatches=LIMIT),
                                  clock=time.process_time)
            rings = len(mol.GetSubstructMatches(query, uniquify=True, maxMatches=LIMIT))
            print(f"BM_RingCount/{name}/{n} 1 molecules {runs / seconds:.3f}/s rings {rings}")


if __name__ == "__main__":
    main()
