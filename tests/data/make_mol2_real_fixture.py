#!/usr/bin/python3
"""Writes the MOL2 files of other programs that the MOL2 reader is checked on, with what
Open Babel reads from them (packages pdb2pqr-doc, pymol-data, openbabel, python3-openbabel).

mol2_real.mol2.gz: the files below, one after the other.
mol2_real.txt: per record, as Open Babel reads it: file name, title, atomic numbers,
  non-zero formal charges (atom:charge), per-atom bond-order sums.
"""
import glob
import gzip
import os
import sys

from openbabel import openbabel, pybel

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = sorted(glob.glob("/usr/share/doc/pdb2pqr/examples/ligands/*.mol2")) + [
    "/usr/share/pymol/test/dat/small03.mol2",
    "/usr/share/doc/openbabel/examples/dioxin.mol2",
]


def main():
    openbabel.obErrorLog.SetOutputLevel(0)
    if len(FILES) != 7 or not all(os.path.exists(path) for path in FILES):
        sys.exit("missing files: install pdb2pqr-doc, pymol-data and openbabel")
    data = b""
    for path in FILES:
        with open(path, "rb") as f:
            text = f.read()
        data += text if text.endswith(b"\n") else text + b"\n"
    with gzip.GzipFile(os.path.join(HERE, "mol2_real.mol2.gz"), "wb", mtime=0) as f:
        f.write(data)
    with open(os.path.join(HERE, "mol2_real.txt"), "w") as out:
        out.write("# made by tests/data/make_mol2_real_fixture.py with Open Babel "
                  f"{openbabel.OBReleaseVersion()}\n")
        for path in FILES:
            for mol in pybel.readfile("mol2", path):
                ob = mol.OBMol
                atoms = [ob.GetAtom(i + 1) for i in range(ob.NumAtoms())]
                numbers = " ".join(str(a.GetAtomicNum()) for a in atoms)
                charges = " ".join(f"{i}:{a.GetFormalCharge()}" for i, a in enumerate(atoms)
                                   if a.GetFormalCharge() != 0)
                sums = " ".join(str(a.GetExplicitValence()) for a in atoms)
                out.write(f"{os.path.basename(path)}\t{mol.title}\t{numbers}\t{charges}\t{sums}\n")


if __name__ == "__main__":
    main()
