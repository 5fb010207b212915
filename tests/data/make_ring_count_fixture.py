#!/usr/bin/python3
"""Writes ring_counts_rdkit.txt.gz: for each molecule of Debian rdkit-data's first_5K.smi,
RDKit's number of unique matches of the ring SMARTS of each size n from 3 to 30
("*1" + (n - 1) x "~*" + "~1": n atoms in a closed chain), at most 4096.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it. Lines:
  M n                   the molecule on line n (from 0) of first_5K.smi (those RDKit reads)
  C n c n c ...         its non-zero counts: ring size, count
Run: /usr/bin/python3 tests/data/make_ring_count_fixture.py | gzip -9n > tests/data/ring_counts_rdkit.txt.gz
"""
from rdkit import Chem, RDLogger

MOLECULES = "/usr/share/RDKit/Data/NCI/first_5K.smi"
SIZES = range(3, 31)
LIMIT = 4096


def ring_smarts(n):
    return "*1" + "~*" * (n - 1) + "~1"


def main():
    RDLogger.DisableLog("rdApp.*")
    queries = [(n, Chem.MolFromSmarts(ring_smarts(n))) for n in SIZES]
    print("# unique ring matches by RDKit", Chem.rdBase.rdkitVersion, "limit", LIMIT)
    with open(MOLECULES) as f:
        for line_number, line in enumerate(f):
            mol = Chem.MolFromSmiles(line.split()[0])
            if mol is None:
                continue
            ring_atoms = sum(1 for atom in mol.GetAtoms() if atom.IsInRing())
            counts = []
            for n, query in queries:
                if ring_atoms < n:
                    break
                c = len(mol.GetSubstructMatches(query, uniquify=True, maxMatches=LIMIT))
                if c:
                    counts += [n, c]
            print("M", line_number)
            print("C", *counts)


if __name__ == "__main__":
    main()
