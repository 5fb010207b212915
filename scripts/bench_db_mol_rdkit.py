#!/usr/bin/python3
"""Times RDKit's Chem.Mol.ToBinary() and Chem.Mol(bytes) on the NCI molecules that
bench/db_mol_bench.cpp compresses and uncompresses as database molecules.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints molecules per second, best of a few
rounds, in the lines scripts/bench_ratio.sh compares, and the bytes per molecule.

    /usr/bin/python3 scripts/bench_db_mol_rdkit.py [--rounds N]
"""

import argparse

from rdkit import Chem, RDLogger, rdBase

from bench_mol_qzb_rdkit import best_rate
from bench_smiles_rdkit import NCI, read_smiles


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    mols = [mol for mol in map(Chem.MolFromSmiles, read_smiles(NCI)) if mol is not None]
    blobs = [mol.ToBinary() for mol in mols]
    print(f"RDKit {rdBase.rdkitVersion}, Chem.Mol.ToBinary() and Chem.Mol(bytes), best of {args.rounds}, "
          f"{sum(map(len, blobs)) / len(blobs):.0f} bytes per molecule")

    def write():
        for mol in mols:
            mol.ToBinary()

    def read():
        for blob in blobs:
            Chem.Mol(blob)

    print(f"BM_CompressDBMolecules/NCI {len(mols)} molecules {best_rate(write, len(mols), args.rounds):.0f}/s")
    print(f"BM_UnCompressDBMolecules/NCI {len(blobs)} molecules {best_rate(read, len(blobs), args.rounds):.0f}/s")


if __name__ == "__main__":
    main()
