#!/usr/bin/python3
"""Times RDKit's Chem.CanonicalRankAtoms on the molecules that bench/canon_bench.cpp ranks.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints molecules per second per file, best of a
few rounds, with ties broken (a full canonical order) and without.

    /usr/bin/python3 scripts/bench_canon_rdkit.py [--rounds N]
"""

import os
import sys

from rdkit import Chem, RDLogger, rdBase

from bench_common import best_rate, rounds_parser
from bench_smiles_rdkit import NCI, WEHI, read_smiles


def read_molecules(path):
    """The molecules of a file that RDKit reads, its SMILES taken as the C++ benchmark takes them."""
    mols = (Chem.MolFromSmiles(text) for text in read_smiles(path) if text.lower() != "smiles")
    return [mol for mol in mols if mol is not None]


def each(mols, work):
    """Runs work(mol) over the molecules: one round of a per-molecule timing."""
    for mol in mols:
        work(mol)


def compare(description, what, benchmarks):
    """The RDKit side of a scripts/bench_ratio.sh comparison: times each (label, work) on
    the molecules of the NCI and WEHI files and prints "label/FILE n molecules rate/s"."""
    args = rounds_parser(description).parse_args()
    RDLogger.DisableLog("rdApp.*")
    print(f"RDKit {rdBase.rdkitVersion}, {what}, best of {args.rounds}")
    for name, path in (("NCI", NCI), ("WEHI", WEHI)):
        if not os.path.exists(path):
            print(f"{name} missing: {path}", file=sys.stderr)
            continue
        mols = read_molecules(path)
        for label, work in benchmarks:
            rate = best_rate(lambda: each(mols, work), len(mols), args.rounds)
            print(f"{label}/{name} {len(mols)} molecules {rate:.0f}/s")


def main():
    compare(__doc__.splitlines()[0], "Chem.CanonicalRankAtoms",
            [("BM_CanonRank", lambda mol: Chem.CanonicalRankAtoms(mol, breakTies=True)),
             ("BM_CanonRankNoTieBreak", lambda mol: Chem.CanonicalRankAtoms(mol, breakTies=False))])


if __name__ == "__main__":
    main()
