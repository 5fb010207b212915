#!/usr/bin/python3
"""Times RDKit's Chem.MolFromSmiles on the files that bench/smiles_bench.cpp reads.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
Prints molecules per second per file, best of a few rounds, in the benchmark's units.

    /usr/bin/python3 scripts/bench_smiles_rdkit.py [--rounds N] [extra.smi ...]
"""

import os
import sys

from rdkit import Chem, RDLogger

from bench_common import best_of, rounds_parser

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
WEHI = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"


def read_smiles(path):
    """The SMILES lines of a file, as the C++ benchmark reads them."""
    out = []
    with open(path, encoding="utf-8", errors="replace") as handle:
        for line in handle:
            line = line.rstrip("\r\n")
            if not line:
                continue
            if line.startswith('"'):
                close = line.find('"', 1)
                if close < 0:
                    continue
                out.append(line[1:close])
            else:
                out.append(line.split()[0])
    return out


def time_file(smiles, rounds, sanitize):
    """The seconds of the fastest round of parsing the SMILES, and how many failed."""
    def parse():
        failed = 0
        for text in smiles:
            if Chem.MolFromSmiles(text, sanitize=sanitize) is None:
                failed += 1
        return failed

    failed, seconds = best_of(parse, rounds)
    return seconds, failed


def main():
    parser = rounds_parser(__doc__)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")

    files = [("NCI", NCI), ("WEHI", WEHI)] + [("File", f) for f in args.files]
    own = os.environ.get("QZ_SMILES_BENCH_FILE")
    if own and not args.files:
        files.append(("File", own))
    from rdkit import rdBase

    print(f"RDKit {rdBase.rdkitVersion}, Chem.MolFromSmiles, best of {args.rounds}")
    print(f"{'file':<6} {'mode':<12} {'molecules':>9} {'failed':>6} {'ms':>9} {'molecules/s':>12}")
    for name, path in files:
        if not os.path.exists(path):
            print(f"{name:<6} missing: {path}", file=sys.stderr)
            continue
        smiles = read_smiles(path)
        for mode, sanitize in (("sanitized", True), ("unsanitized", False)):
            seconds, failed = time_file(smiles, args.rounds, sanitize)
            print(f"{name:<6} {mode:<12} {len(smiles):>9} {failed:>6} {seconds * 1000:>9.1f} "
                  f"{len(smiles) / seconds / 1000:>11.1f}k")


if __name__ == "__main__":
    main()
