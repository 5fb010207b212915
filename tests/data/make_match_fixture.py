#!/usr/bin/python3
"""Writes nci_matches.txt: molecule graphs from Debian's rdkit-data with RDKit's
substructure match counts (unique and all mappings) for a set of simple SMARTS.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it. The
queries use only what the matcher tests' hand-built queries read the same way as
SMARTS: elements, aromaticity, charges, total hydrogen counts, ring membership, bond
orders, any-atom and any-bond, recursion.
Run: /usr/bin/python3 tests/data/make_match_fixture.py > tests/data/nci_matches.txt
"""
from rdkit import Chem, RDLogger

SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 300
QUERIES = [
    "c1ccccc1",
    "c1ccncc1",
    "C(=O)[OH]",
    "[#7]",
    "[N+](=O)[O-]",
    "[Cl,Br,I]",
    "C=C",
    "[R]@[R]",
    "[$(C=O)]N",
    "S(=O)=O",
    "[#6]~[#7]",
    "C1CCCCC1",
    "c:c:c",
    "O=CC=O",
    "[!#6;!#1]",
    "C.C",
    "[CH3]",
    "*~*~*~*",
    "[$(c1ccccc1)]-[#6]",
    "[O;H1]C",
    "[#6;R]-[#8;!R]",
    "c1ccc2ccccc2c1",
    "[$(N=O)]",
    "C#N",
]


def main():
    RDLogger.DisableLog("rdApp.*")
    patterns = [Chem.MolFromSmarts(q) for q in QUERIES]
    print("# graphs of", SOURCE, "with RDKit", Chem.rdBase.rdkitVersion, "match counts")
    print("# Q query; M atoms bonds; A (Z charge hydrogens aromatic) per atom;")
    print("# B (begin end order aromatic) per bond; C (unique all) per query")
    for q in QUERIES:
        print("Q", q)
    written = 0
    with open(SOURCE) as f:
        for line in f:
            if written == COUNT:
                break
            mol = Chem.MolFromSmiles(line.split()[0])
            if mol is None:
                continue
            atoms = []
            for a in mol.GetAtoms():
                atoms += [a.GetAtomicNum(), a.GetFormalCharge(), a.GetTotalNumHs(), int(a.GetIsAromatic())]
            bonds = []
            for b in mol.GetBonds():
                order = 1 if b.GetIsAromatic() else int(b.GetBondTypeAsDouble())
                bonds += [b.GetBeginAtomIdx(), b.GetEndAtomIdx(), order, int(b.GetIsAromatic())]
            counts = []
            for p in patterns:
                counts.append(len(mol.GetSubstructMatches(p, uniquify=True, maxMatches=1000000)))
                counts.append(len(mol.GetSubstructMatches(p, uniquify=False, maxMatches=1000000)))
            print("M", mol.GetNumAtoms(), mol.GetNumBonds())
            print("A", *atoms)
            print("B", *bonds)
            print("C", *counts)
            written += 1


if __name__ == "__main__":
    main()
