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


def describe(ob):
    """Atomic numbers, non-zero formal charges (atom:charge) and per-atom bond-order sums,
    tab-separated."""
    atoms = [ob.GetAtom(i + 1) for i in range(ob.NumAtoms())]
    numbers = " ".join(str(a.GetAtomicNum()) for a in atoms)
    charges = " ".join(f"{i}:{a.GetFormalCharge()}" for i, a in enumerate(atoms) if a.GetFormalCharge() != 0)
    sums = " ".join(str(a.GetExplicitValence()) for a in atoms)
    return f"{numbers}\t{charges}\t{sums}"


def write_gzip(name, data):
    with gzip.GzipFile(os.path.join(HERE, name), "wb", mtime=0) as f:
        f.write(data)


def open_table(name, script):
    """The fixture table, its first line naming the script and the Open Babel version."""
    out = open(os.path.join(HERE, name), "w")
    out.write(f"# made by tests/data/{script} with Open Babel {openbabel.OBReleaseVersion()}\n")
    return out


def obabel(path, *args):
    out = subprocess.run(["obabel", path, *args], check=True, capture_output=True)
    return out.stdout


def main():
    openbabel.obErrorLog.SetOutputLevel(0)
    for path in SD_FILES:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
    mol2 = b"".join(obabel(path, "-h", "-omol2") for path in SD_FILES)
    write_gzip("mol2_openbabel.mol2.gz", mol2)
    with open_table("mol2_openbabel.txt", "make_openbabel_text_fixture.py") as out:
        for path in SD_FILES:
            for mol in pybel.readfile("sdf", path):
                mol.addh()
                out.write(f"{mol.title}\t{describe(mol.OBMol)}\n")
    xyz = b"".join(obabel(path, "-oxyz") for path in XYZ_FILES)
    write_gzip("xyz_openbabel.xyz.gz", xyz)
    with open_table("xyz_openbabel.txt", "make_openbabel_text_fixture.py") as out:
        for path in XYZ_FILES:
            for mol in pybel.readfile("sdf", path):
                ob = mol.OBMol
                atoms = [ob.GetAtom(i + 1) for i in range(ob.NumAtoms())]
                numbers = " ".join(str(a.GetAtomicNum()) for a in atoms)
                sums = [sum(getattr(a, f"Get{c}")() for a in atoms) for c in "XYZ"]
                out.write(f"{numbers}\t{ob.NumBonds()}\t{sums[0]:.4f} {sums[1]:.4f} {sums[2]:.4f}\n")


if __name__ == "__main__":
    main()
