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

from rdkit import RDLogger
from rdkit.Chem import rdMolInterchange

from bench_common import best_rate, rounds_parser
from bench_mol_qzb_rdkit import round_trip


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
    round_trip(args.rounds, "MolToJSON and JSONToMols", rdMolInterchange.MolToJSON, rdMolInterchange.JSONToMols,
               "BM_WriteMolJSON/NCI", "BM_ReadMolJSON/NCI")


if __name__ == "__main__":
    main()
