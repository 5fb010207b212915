#!/usr/bin/python3
"""Writes nci_rings.txt: molecule graphs from Debian's rdkit-data with RDKit's answers for
components, ring membership, smallest ring sizes and ring systems.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_ring_fixture.py > tests/data/nci_rings.txt
"""
import sys

from rdkit import Chem, RDLogger

SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 1000  # the first molecules; every salt or mixture of the file is kept too


def ring_systems(mol):
    parent = list(range(mol.GetNumAtoms()))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for bond in mol.GetBonds():
        if bond.IsInRing():
            parent[find(bond.GetBeginAtomIdx())] = find(bond.GetEndAtomIdx())
    return len({find(a.GetIdx()) for a in mol.GetAtoms() if a.IsInRing()})


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write("# graphs of %s with RDKit %s answers\n" % (SOURCE, Chem.rdBase.rdkitVersion))
    written = 0
    with open(SOURCE) as source:
        for line in source:
            fields = line.split()
            if not fields:
                continue
            mol = Chem.MolFromSmiles(fields[0])
            if mol is None or mol.GetNumAtoms() == 0:
                continue
            frags = Chem.GetMolFrags(mol, asMols=False, sanitizeFrags=False)
            if written >= COUNT and len(frags) < 2:
                continue
            part = [0] * mol.GetNumAtoms()
            for number, frag in enumerate(frags, 1):
                for idx in frag:
                    part[idx] = number
            info = mol.GetRingInfo()
            out.write("M %s %d %d %d %d\n" % (fields[1] if len(fields) > 1 else "-", mol.GetNumAtoms(),
                                               mol.GetNumBonds(), len(frags), ring_systems(mol)))
            out.write("A %s\n" % " ".join(str(a.GetAtomicNum()) for a in mol.GetAtoms()))
            out.write("B %s\n" % " ".join("%d %d" % (b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds()))
            out.write("P %s\n" % " ".join(map(str, part)))
            out.write("R %s\n" % " ".join(str(info.MinAtomRingSize(a.GetIdx())) for a in mol.GetAtoms()))
            out.write("Q %s\n" % " ".join(str(info.MinBondRingSize(b.GetIdx())) for b in mol.GetBonds()))
            written += 1


if __name__ == "__main__":
    main()
