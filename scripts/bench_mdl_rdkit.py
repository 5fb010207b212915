#!/usr/bin/python3
"""Times RDKit's SDMolSupplier (removeHs=False) and SDWriter on the files that
bench/mdl_bench.cpp reads and writes.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
Prints records per second, best of a few rounds, in the lines scripts/bench_ratio.sh
compares.

    /usr/bin/python3 scripts/bench_mdl_rdkit.py [--rounds N]
"""

import gzip
import io
import os

from rdkit import Chem, RDLogger, rdBase

from bench_common import best_of, rounds_parser

EGFR = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
PLAIN = "/tmp/qz_mdl_bench_egfr20.sdf"
GZIP = "/tmp/qz_mdl_bench_egfr20.sdf.gz"
REPEATS = 20


def make_files():
    with open(EGFR, "rb") as f:
        one = f.read()
    if not os.path.exists(PLAIN) or os.path.getsize(PLAIN) != len(one) * REPEATS:
        with open(PLAIN, "wb") as out:
            out.write(one * REPEATS)
    if not os.path.exists(GZIP):
        with gzip.open(GZIP, "wb") as out:
            out.write(one * REPEATS)


def read_plain():
    return sum(1 for mol in Chem.SDMolSupplier(PLAIN, removeHs=False) if mol is not None)


def read_gzip():
    with gzip.open(GZIP) as handle:
        return sum(1 for mol in Chem.ForwardSDMolSupplier(handle, removeHs=False) if mol is not None)


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    make_files()
    print(f"RDKit {rdBase.rdkitVersion}, SDMolSupplier(removeHs=False) and SDWriter, best of {args.rounds}")
    for name, work in (("BM_ReadSdf/plain", read_plain), ("BM_ReadSdf/gzip", read_gzip)):
        count, seconds = best_of(work, args.rounds)
        print(f"{name} {count} molecules {count / seconds:.0f}/s")
    mols = [m for m in Chem.SDMolSupplier(EGFR, removeHs=False) if m is not None]

    def write():
        text = io.StringIO()
        writer = Chem.SDWriter(text)
        for mol in mols:
            writer.write(mol)
        writer.close()
        return len(mols)

    count, seconds = best_of(write, args.rounds)
    print(f"BM_WriteSdf {count} molecules {count / seconds:.0f}/s")


if __name__ == "__main__":
    main()
