#!/usr/bin/python3
"""Writes nci_aromatic.txt: molecule graphs from Debian's rdkit-data in Kekule form, with
RDKit's aromatic atoms and bonds, for the cross-check of aromaticity and Kekule
assignment.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_aromatic_fixture.py > tests/data/nci_aromatic.txt

One molecule per line, fields separated by single spaces:
  name atoms bonds, then per atom "Z,charge,hydrogens" (hydrogens: RDKit's total count),
  then per bond "begin,end,order,aromatic" (order of the Kekule form, aromatic 1 when
  RDKit perceives the bond aromatic), then the aromatic flags of the atoms as a string of
  0 and 1.
"""
import sys

from rdkit import Chem, RDLogger

SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 2500  # the first molecules RDKit can read and kekulize


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write("# Kekule graphs of %s with RDKit %s aromaticity\n" % (SOURCE, Chem.rdBase.rdkitVersion))
    written = 0
    with open(SOURCE) as source:
        for line in source:
            if written == COUNT:
                break
            fields = line.split()
            if len(fields) < 2:
                continue
            mol = Chem.MolFromSmiles(fields[0])
            if mol is None:
                continue
            kekule = Chem.Mol(mol)
            try:
                Chem.Kekulize(kekule, clearAromaticFlags=True)
            except Exception:
                continue
            parts = [fields[1], str(mol.GetNumAtoms()), str(mol.GetNumBonds())]
            for atom in kekule.GetAtoms():
                parts.append("%d,%d,%d" % (atom.GetAtomicNum(), atom.GetFormalCharge(), atom.GetTotalNumHs()))
            for bond, kbond in zip(mol.GetBonds(), kekule.GetBonds()):
                parts.append("%d,%d,%d,%d" % (bond.GetBeginAtomIdx(), bond.GetEndAtomIdx(),
                                              int(kbond.GetBondTypeAsDouble()), int(bond.GetIsAromatic())))
            parts.append("".join("1" if a.GetIsAromatic() else "0" for a in mol.GetAtoms()))
            out.write(" ".join(parts) + "\n")
            written += 1


if __name__ == "__main__":
    main()
