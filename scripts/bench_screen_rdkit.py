#!/usr/bin/python3
"""Times RDKit's Chem.PatternFingerprint (2048 bits) on the molecules that
bench/screen_bench.cpp screens: each first_5K molecule, and each structure of its hard
family (honeycomb flakes, coronene, cubane) alone; each rate is printed under the names
of the Molecule, MDL and SMARTS screens.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; rates are per processor second (as the benchmark
library's), best of a few rounds for first_5K.

    /usr/bin/python3 scripts/bench_screen_rdkit.py [--rounds N]
"""

import time

from rdkit import Chem, RDLogger, rdBase

from bench_canon_rdkit import read_molecules
from bench_common import best_rate, rounds_parser, timed
from bench_smiles_rdkit import NCI


# The benchmark names of the Molecule, MDL and SMARTS screens.
HEADS = ("BM_ScreenMolecule", "BM_MDLScreenMolecule", "BM_SMARTSScreenMolecule")


def flake(rows, columns):
    """A honeycomb flake as a brick wall of rows x columns carbons, as the benchmark makes it."""
    mol = Chem.RWMol()
    for _ in range(rows * columns):
        mol.AddAtom(Chem.Atom(6))
    for r in range(rows):
        for c in range(columns):
            if c + 1 < columns:
                mol.AddBond(r * columns + c, r * columns + c + 1, Chem.BondType.SINGLE)
            if r + 1 < rows and (r + c) % 2 == 0:
                mol.AddBond(r * columns + c, (r + 1) * columns + c, Chem.BondType.SINGLE)
    out = mol.GetMol()
    Chem.SanitizeMol(out)
    return out


def structures():
    for rows, columns in ((8, 8), (10, 10), (4, 30)):
        yield f"flake{rows}x{columns}", flake(rows, columns)
    yield "coronene", Chem.MolFromSmiles("c1cc2ccc3ccc4ccc5ccc6ccc1c7c2c3c4c5c67")
    yield "cubane", Chem.MolFromSmiles("C12C3C4C1C5C2C3C45")
    # The benchmark's chain of 5000 carbons is left out: one fingerprint of it took RDKit
    # minutes.


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    print(f"RDKit {rdBase.rdkitVersion}, Chem.PatternFingerprint")

    def screen_all(mols):
        for mol in mols:
            Chem.PatternFingerprint(mol)

    mols = read_molecules(NCI)
    rate = best_rate(lambda: screen_all(mols), len(mols), args.rounds, clock=time.process_time)
    # The same fingerprint stands beside each of our screen types.
    for head in HEADS:
        print(f"{head}/NCI {len(mols)} molecules {rate:.0f}/s")
    for name, mol in structures():
        runs, seconds = timed(lambda: Chem.PatternFingerprint(mol), clock=time.process_time)
        for head in HEADS:
            print(f"{head}/{name} 1 molecules {runs / seconds:.3f}/s")


if __name__ == "__main__":
    main()
