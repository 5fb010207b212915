#!/usr/bin/python3
"""Writes the real-data fixtures of the MOL2 and XYZ readers, made by Open Babel from the
SD files of Debian's rdkit-data (packages openbabel, python3-openbabel, rdkit-data).

mol2_openbabel.mol2.gz: the 975 records of five SD files written by `obabel -h -omol2`.
mol2_openbabel.txt: per record, as Open Babel reads the source SD with hydrogens added:
  title, atomic numbers, non-zero formal charges (atom:charge), per-atom bond-order sums.
xyz_openbabel.xyz.gz: the 412 3D records of egfr.sdf and cdk2.sdf written by `obabel -oxyz`.
xyz_openbabel.txt: per record: atomic numbers, bond count of the source, and the sums of
  x, y and z of the source coordinates.
"""
import gzip
import os
import subprocess
import sys

from openbabel import openbabel, pybel

HERE = os.path.dirname(os.path.abspath(__file__))
SD_FILES = [
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
]
XYZ_FILES = [SD_FILES[4], SD_FILES[0]]


def obabel(path, *args):
    out = subprocess.run(["obabel", path, *args], check=True, capture_output=True)
    return out.stdout


def main():
    openbabel.obErrorLog.SetOutputLevel(0)
    for path in SD_FILES:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
    mol2 = b"".join(obabel(path, "-h", "-omol2") for path in SD_FILES)
    with gzip.GzipFile(os.path.join(HERE, "mol2_openbabel.mol2.gz"), "wb", mtime=0) as f:
        f.write(mol2)
    with open(os.path.join(HERE, "mol2_openbabel.txt"), "w") as out:
        out.write("# made by tests/data/make_openbabel_text_fixture.py with Open Babel "
                  f"{openbabel.OBReleaseVersion()}\n")
        for path in SD_FILES:
            for mol in pybel.readfile("sdf", path):
                mol.addh()
                ob = mol.OBMol
                atoms = [ob.GetAtom(i + 1) for i in range(ob.NumAtoms())]
                numbers = " ".join(str(a.GetAtomicNum()) for a in atoms)
                charges = " ".join(f"{i}:{a.GetFormalCharge()}" for i, a in enumerate(atoms)
                                   if a.GetFormalCharge() != 0)
                sums = " ".join(str(a.GetExplicitValence()) for a in atoms)
                out.write(f"{mol.title}\t{numbers}\t{charges}\t{sums}\n")
    xyz = b"".join(obabel(path, "-oxyz") for path in XYZ_FILES)
    with gzip.GzipFile(os.path.join(HERE, "xyz_openbabel.xyz.gz"), "wb", mtime=0) as f:
        f.write(xyz)
    with open(os.path.join(HERE, "xyz_openbabel.txt"), "w") as out:
        out.write("# made by tests/data/make_openbabel_text_fixture.py with Open Babel "
                  f"{openbabel.OBReleaseVersion()}\n")
        for path in XYZ_FILES:
            for mol in pybel.readfile("sdf", path):
                ob = mol.OBMol
                atoms = [ob.GetAtom(i + 1) for i in range(ob.NumAtoms())]
                numbers = " ".join(str(a.GetAtomicNum()) for a in atoms)
                sums = [sum(getattr(a, f"Get{c}")() for a in atoms) for c in "XYZ"]
                out.write(f"{numbers}\t{ob.NumBonds()}\t{sums[0]:.4f} {sums[1]:.4f} {sums[2]:.4f}\n")


if __name__ == "__main__":
    main()
