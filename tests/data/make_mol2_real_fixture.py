#!/usr/bin/python3
"""Writes the MOL2 files of other programs that the MOL2 reader is checked on, with what
Open Babel reads from them (packages pdb2pqr-doc, pymol-data, openbabel, python3-openbabel).

mol2_real.mol2.gz: the files below, one after the other.
mol2_real.txt: per record, as Open Babel reads it: file name, title, atomic numbers,
  non-zero formal charges (atom:charge), per-atom bond-order sums.
"""
import glob
import os
import sys

from make_openbabel_text_fixture import describe, open_table, write_gzip
from openbabel import openbabel, pybel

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
    write_gzip("mol2_real.mol2.gz", data)
    with open_table("mol2_real.txt", "make_mol2_real_fixture.py") as out:
        for path in FILES:
            for mol in pybel.readfile("mol2", path):
                out.write(f"{os.path.basename(path)}\t{mol.title}\t{describe(mol.OBMol)}\n")


if __name__ == "__main__":
    main()
