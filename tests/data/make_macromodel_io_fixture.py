#!/usr/bin/python3
"""Writes the real-data fixtures of the MacroModel reader and writer, made by Open Babel
from the 3D SD files egfr.sdf and cdk2.sdf of Debian's rdkit-data (packages openbabel,
python3-openbabel, rdkit-data), for tests/chem/formats/macromodel_openbabel_test.cpp.

macromodel_openbabel.mmod.gz: the 412 records written by `obabel -ommod`.
macromodel_sources.txt: per record, as Open Babel reads the source SD, tab-separated:
  atomic numbers; bonds as "a b order" triples (atom positions from 0, a < b, sorted);
  x y z of every atom with four decimals, the precision of the sources (checked here), so
  that the six decimals of the MacroModel lines hold them exactly.
Run: /usr/bin/python3 tests/data/make_macromodel_io_fixture.py
"""
import gzip
import os
import subprocess
import sys

from openbabel import openbabel, pybel

HERE = os.path.dirname(os.path.abspath(__file__))
SD_FILES = [
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
]


def describe(ob):
    atoms = [ob.GetAtom(i + 1) for i in range(ob.NumAtoms())]
    numbers = " ".join(str(a.GetAtomicNum()) for a in atoms)
    bonds = []
    for i in range(ob.NumBonds()):
        b = ob.GetBond(i)
        a, c = b.GetBeginAtomIdx() - 1, b.GetEndAtomIdx() - 1
        bonds.append((min(a, c), max(a, c), b.GetBondOrder()))
    coords = []
    for a in atoms:
        for v in (a.GetX(), a.GetY(), a.GetZ()):
            if abs(v * 1e4 - round(v * 1e4)) > 1e-6:
                sys.exit(f"{ob.GetTitle()}: coordinate {v!r} has more than four decimals")
            coords.append(f"{v:.4f}")
    return "%s\t%s\t%s" % (numbers, " ".join("%d %d %d" % b for b in sorted(bonds)), " ".join(coords))


def main():
    openbabel.obErrorLog.SetOutputLevel(0)
    for path in SD_FILES:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
    mmod = b"".join(subprocess.run(["obabel", path, "-ommod"], check=True, capture_output=True).stdout
                    for path in SD_FILES)
    with gzip.GzipFile(os.path.join(HERE, "macromodel_openbabel.mmod.gz"), "wb", mtime=0) as f:
        f.write(mmod)
    with open(os.path.join(HERE, "macromodel_sources.txt"), "w") as out:
        out.write("# made by tests/data/make_macromodel_io_fixture.py with Open Babel %s\n"
                  % openbabel.OBReleaseVersion())
        for path in SD_FILES:
            for mol in pybel.readfile("sdf", path):
                out.write(describe(mol.OBMol) + "\n")


if __name__ == "__main__":
    main()
