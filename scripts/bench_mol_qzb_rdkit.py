#!/usr/bin/python3
"""Times RDKit's Chem.Mol.ToBinary() and Chem.Mol(bytes) on the NCI molecules that
bench/mol_qzb_bench.cpp writes and reads.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints molecules per second, best of a few
rounds, in the lines scripts/bench_ratio.sh compares, and the bytes per molecule.

    /usr/bin/python3 scripts/bench_mol_qzb_rdkit.py [--rounds N]
"""

from rdkit import Chem, RDLogger, rdBase

from bench_common import best_rate, rounds_parser
from bench_smiles_rdkit import NCI, read_smiles


def main(write_name="BM_WriteQZBMolecules/NCI", read_name="BM_ReadQZBMolecules/NCI", description=__doc__):
    """Times both on the NCI molecules and prints them under the benchmark names given."""
    args = rounds_parser(description).parse_args()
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

    print(f"{write_name} {len(mols)} molecules {best_rate(write, len(mols), args.rounds):.0f}/s")
    print(f"{read_name} {len(blobs)} molecules {best_rate(read, len(blobs), args.rounds):.0f}/s")


if __name__ == "__main__":
    main()
