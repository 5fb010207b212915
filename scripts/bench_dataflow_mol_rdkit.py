#!/usr/bin/python3
"""Times RDKit's Chem.Mol.ToBinary() followed by gzip.compress on the NCI molecules that
bench/dataflow_bench.cpp stores as "Chem.Mol" values (BM_WriteChemMolValues/NCI).

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints molecules per second, best of a few
rounds, in the line scripts/bench_ratio.sh compares, and the bytes per molecule.

    /usr/bin/python3 scripts/bench_dataflow_mol_rdkit.py [--rounds N]
"""

import gzip

from rdkit import Chem, RDLogger, rdBase

from bench_common import best_rate, rounds_parser
from bench_smiles_rdkit import NCI, read_smiles


def encode(mol):
    return gzip.compress(mol.ToBinary())


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    mols = [mol for mol in map(Chem.MolFromSmiles, read_smiles(NCI)) if mol is not None]
    sizes = [len(encode(mol)) for mol in mols]
    print(f"RDKit {rdBase.rdkitVersion}, Chem.Mol.ToBinary() and gzip.compress, best of {args.rounds}, "
          f"{sum(sizes) / len(sizes):.0f} bytes per molecule")

    def write():
        for mol in mols:
            encode(mol)

    print(f"BM_WriteChemMolValues/NCI {len(mols)} molecules {best_rate(write, len(mols), args.rounds):.0f}/s")


if __name__ == "__main__":
    main()
