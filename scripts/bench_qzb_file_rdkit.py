#!/usr/bin/python3
"""Times RDKit on the work of bench/qzb_file_bench.cpp: SDMolSupplier (removeHs=False)
over egfr.sdf repeated 20 times, Chem.Mol over pickles of the same molecules, ToBinary
of each (by default, keeping the molecules' properties, keeping every property), and
supplier[i] over every record of the SD file in the shuffled order that the benchmark's
database reads the binary file in.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
Prints molecules per second, best of a few rounds, in the lines scripts/bench_ratio.sh
compares.

    /usr/bin/python3 scripts/bench_qzb_file_rdkit.py [--rounds N]
"""

from rdkit import Chem, RDLogger, rdBase

from bench_common import best_of, rounds_parser
from bench_mdl_rdkit import PLAIN, make_files

STRIDE = 7919  # the benchmark's shuffled order: step i reads record (i * STRIDE) mod n


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    make_files()
    print(f"RDKit {rdBase.rdkitVersion}, SDMolSupplier(removeHs=False), Chem.Mol(bytes), ToBinary; best of {args.rounds}")
    mols = [m for m in Chem.SDMolSupplier(PLAIN, removeHs=False) if m is not None]
    pickles = [m.ToBinary() for m in mols]

    def read_sdf():
        return sum(1 for mol in Chem.SDMolSupplier(PLAIN, removeHs=False) if mol is not None)

    def read_pickles():
        return sum(1 for data in pickles if Chem.Mol(data) is not None)

    def write():
        return sum(1 for mol in mols if mol.ToBinary())

    # The default pickle leaves the SD data out, which the binary records carry: the
    # molecules' properties hold it; every property adds the private and computed ones.
    def write_mol_props():
        return sum(1 for mol in mols if mol.ToBinary(Chem.PropertyPickleOptions.MolProps))

    def write_all_props():
        return sum(1 for mol in mols if mol.ToBinary(Chem.PropertyPickleOptions.AllProps))

    for name, work in (("BM_ReadQzbVsSdf", read_sdf), ("BM_ReadQzbVsPickle", read_pickles), ("BM_WriteQzb", write),
                       ("BM_WriteQzbVsMolProps", write_mol_props), ("BM_WriteQzbVsAllProps", write_all_props)):
        count, seconds = best_of(work, args.rounds)
        print(f"{name} {count} molecules {count / seconds:.0f}/s")

    # Wall time, as the benchmark times its database; the index is built before timing, as
    # the database's is. Both thread counts of the benchmark are set against this one
    # thread, so their two ratios divided give four threads against one.
    supplier = Chem.SDMolSupplier(PLAIN, removeHs=False)
    n = len(supplier)
    order = [i * STRIDE % n for i in range(n)]
    count, seconds = best_of(lambda: sum(1 for i in order if supplier[i] is not None), args.rounds)
    for name in ("BM_DatabaseQzbShuffled/threads:1/real_time", "BM_DatabaseQzbShuffled/threads:4/real_time"):
        print(f"{name} {count} molecules {count / seconds:.0f}/s")


if __name__ == "__main__":
    main()
