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


def round_trip(rounds, what, encode, decode, write_name, read_name):
    """Times encode(mol) over the NCI molecules and decode over what it answered, best of
    rounds, and prints the lines scripts/bench_ratio.sh compares under the benchmark names
    given, after a line naming RDKit's version and what it times with the bytes per molecule."""
    mols = [mol for mol in map(Chem.MolFromSmiles, read_smiles(NCI)) if mol is not None]
    blobs = [encode(mol) for mol in mols]
    print(f"RDKit {rdBase.rdkitVersion}, {what}, best of {rounds}, "
          f"{sum(map(len, blobs)) / len(blobs):.0f} bytes per molecule")

    def write():
        for mol in mols:
            encode(mol)

    def read():
        for blob in blobs:
            decode(blob)

    print(f"{write_name} {len(mols)} molecules {best_rate(write, len(mols), rounds):.0f}/s")
    print(f"{read_name} {len(blobs)} molecules {best_rate(read, len(blobs), rounds):.0f}/s")


def main(write_name="BM_WriteQZBMolecules/NCI", read_name="BM_ReadQZBMolecules/NCI", description=__doc__):
    """Times both on the NCI molecules and prints them under the benchmark names given."""
    args = rounds_parser(description).parse_args()
    RDLogger.DisableLog("rdApp.*")
    round_trip(args.rounds, "Chem.Mol.ToBinary() and Chem.Mol(bytes)", Chem.Mol.ToBinary, Chem.Mol,
               write_name, read_name)


if __name__ == "__main__":
    main()
