#!/usr/bin/python3
"""Writes tests/data/cdx_openbabel.txt, the fixture of the CDX real-data test
(tests/chem/formats/cdx_real_data_test.cpp): how Open Babel reads our CDX documents of the
563 2D records of three rdkit-data SD files.

The documents come from our writer: the script runs the test binary with QZ_CDX_DOCUMENTS
set to a temporary folder, where the test writes one document per record, and reads each
with Open Babel's obabel command (without adding hydrogens). One tab-separated line per record:
  name  atoms  bonds  coordinates
atoms: "atomic number/charge/isotope" per atom joined by ","; bonds: "begin-end-order" with
0-based atom indices joined by ","; coordinates: "x/y" per atom joined by ",".

Test-only: Open Babel serves as a peer; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_cdx_fixture.py build/rel   (a built test tree)
"""
import os
import subprocess
import sys
import tempfile

from openbabel import openbabel as ob

HERE = os.path.dirname(os.path.abspath(__file__))
ORDER = ["nci", "pubchem", "bzr"]


def main(build):
    ob.obErrorLog.SetOutputLevel(0)
    binary = os.path.join(build, "bin", "chem_formats_tests")
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, QZ_CDX_DOCUMENTS=folder)
        subprocess.run([binary, "--gtest_filter=CDXRealData.OurReader*"], env=env, check=True,
                       capture_output=True)
        names = sorted(os.listdir(folder), key=lambda n: (ORDER.index(n.split("_")[0]),
                                                          int(n.split("_")[1].split(".")[0])))
        conv = ob.OBConversion()
        conv.SetInFormat("mol")
        lines = []
        for name in names:
            # Open Babel's own command reads the binary document; its molfile carries what
            # it read (atoms, charges, isotopes, bonds and coordinates) unchanged.
            molfile = subprocess.run(["obabel", "-icdx", os.path.join(folder, name), "-omol"],
                                     capture_output=True, text=True, check=True).stdout
            mol = ob.OBMol()
            conv.ReadString(mol, molfile)
            atoms = ",".join(f"{a.GetAtomicNum()}/{a.GetFormalCharge()}/{a.GetIsotope()}"
                             for a in ob.OBMolAtomIter(mol))
            bonds = ",".join(f"{b.GetBeginAtomIdx() - 1}-{b.GetEndAtomIdx() - 1}-{b.GetBondOrder()}"
                             for b in ob.OBMolBondIter(mol))
            coords = ",".join(f"{a.GetX():.4f}/{a.GetY():.4f}" for a in ob.OBMolAtomIter(mol))
            record = name[:-4].replace("_", ":", 1)
            lines.append(f"{record}\t{atoms}\t{bonds}\t{coords}\n")
    with open(os.path.join(HERE, "cdx_openbabel.txt"), "w") as out:
        out.writelines(lines)
    print(f"{len(lines)} records")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "rel"))
