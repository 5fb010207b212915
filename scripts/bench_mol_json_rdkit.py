#!/usr/bin/python3
"""Times RDKit's rdMolInterchange.MolToJSON and JSONToMols on the NCI molecules that
bench/mol_json_bench.cpp writes and reads, and, given our documents (one per line),
Python's json.loads on them.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints molecules per second, best of a few
rounds, in the lines scripts/bench_ratio.sh compares.

    /usr/bin/python3 scripts/bench_mol_json_rdkit.py [--rounds N] [--ours DOCUMENTS]
"""

import json

from rdkit import Chem, RDLogger, rdBase
from rdkit.Chem import rdMolInterchange

from bench_common import best_rate, rounds_parser
from bench_smiles_rdkit import NCI, read_smiles


def main():
    parser = rounds_parser(__doc__)
    parser.add_argument("--ours")
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    if args.ours:
        with open(args.ours, encoding="utf-8") as handle:
            texts = [line.rstrip("\n") for line in handle]

        def parse():
            for text in texts:
                json.loads(text)

        print(f"BM_ReadMolJSON/NCI {len(texts)} molecules {best_rate(parse, len(texts), args.rounds):.0f}/s")
        return
    mols = [mol for mol in map(Chem.MolFromSmiles, read_smiles(NCI)) if mol is not None]
    texts = [rdMolInterchange.MolToJSON(mol) for mol in mols]
    print(f"RDKit {rdBase.rdkitVersion}, MolToJSON and JSONToMols, best of {args.rounds}, "
          f"{sum(map(len, texts)) / len(texts):.0f} bytes per molecule")

    def write():
        for mol in mols:
            rdMolInterchange.MolToJSON(mol)

    def read():
        for text in texts:
            rdMolInterchange.JSONToMols(text)

    print(f"BM_WriteMolJSON/NCI {len(mols)} molecules {best_rate(write, len(mols), args.rounds):.0f}/s")
    print(f"BM_ReadMolJSON/NCI {len(texts)} molecules {best_rate(read, len(texts), args.rounds):.0f}/s")


if __name__ == "__main__":
    main()
