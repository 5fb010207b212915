#!/usr/bin/python3
"""Times RDKit's preparation of a molecule with explicit hydrogens (RemoveHs, SanitizeMol,
AssignStereochemistry) on the molecules that bench/screen_setter_bench.cpp prepares for
screening.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The first_5K molecules are read and given explicit hydrogens (AddHs) before timing. RemoveHs
answers a new molecule, so RDKit's time holds a copy: compare it with
BM_ScreenPrepareWithCopy (the same rate is printed for BM_ScreenPrepare). Rates are per
processor second (as the benchmark library's), best of a few rounds.

    /usr/bin/python3 scripts/bench_screen_setters_rdkit.py [--rounds N]
"""

import time

from rdkit import Chem, RDLogger, rdBase

from bench_canon_rdkit import read_molecules
from bench_common import best_rate, rounds_parser
from bench_smiles_rdkit import NCI


def prepare(mol):
    mol = Chem.RemoveHs(mol, sanitize=False)
    Chem.SanitizeMol(mol)
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    mols = [Chem.AddHs(mol) for mol in read_molecules(NCI)]
    print(f"RDKit {rdBase.rdkitVersion}, RemoveHs + SanitizeMol + AssignStereochemistry, best of {args.rounds}")

    def run():
        for mol in mols:
            prepare(mol)

    rate = best_rate(run, len(mols), args.rounds, clock=time.process_time)
    for label in ("BM_ScreenPrepare/NCI", "BM_ScreenPrepareWithCopy/NCI"):
        print(f"{label} {len(mols)} molecules {rate:.0f}/s")


if __name__ == "__main__":
    main()
