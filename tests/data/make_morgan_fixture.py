#!/usr/bin/python3
"""Writes nci_morgan.txt: RDKit Morgan fingerprints (radius 2, 2048 bits) of the molecules of
Debian's rdkit-data NCI set, one line each: the line number in the source, the SMILES, and
the set bits in ascending order.

Test-only: RDKit serves as a peer; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_morgan_fixture.py > tests/data/nci_morgan.txt
"""
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 1000


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write("# RDKit %s Morgan fingerprints, radius 2, 2048 bits, of %s\n" % (Chem.rdBase.rdkitVersion, SOURCE))
    written = 0
    with open(SOURCE) as source:
        for number, line in enumerate(source):
            if written == COUNT:
                break
            fields = line.split()
            if not fields:
                continue
            mol = Chem.MolFromSmiles(fields[0])
            if mol is None:
                continue
            bits = AllChem.GetMorganFingerprintAsBitVect(mol, 2, nBits=2048)
            out.write("%d %s %s\n" % (number, fields[0], " ".join(str(b) for b in bits.GetOnBits())))
            written += 1


if __name__ == "__main__":
    main()
