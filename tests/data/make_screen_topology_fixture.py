#!/usr/bin/python3
"""Writes screen_topology_rdkit.txt.gz: for the molecules of first_5K.smi, RDKit's
HasSubstructMatch of the SMARTS equivalent to each element path and branch list of the
MDL creator's nitrogen and nitrogen-oxygen groups, with the molecule in the Kekulé form
RDKit gives it, so that both toolkits read the same single and double bonds.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Equivalents:
  path [e0, o1, e1, ...]     [#e0]b1[#e1]...; b = "-", "=", "#" or "~" for order 0, on
                             the Kekulé form without aromatic flags; when the path lets an
                             aromatic bond stand for any order (no order 3, some order 0)
                             the ordered bonds are "-,:" and "=,:" on the aromatic form
  branch Z, (o, e)...        [#Z;!D0;!D1;!D2](b[#e])...; [#e;R] for ring-only branches,
                             on the Kekulé form
Lines:
  F <TAB> feature <TAB> SMARTS   one per feature, numbered from 0 in file order
  M n <TAB> Kekulé SMILES <TAB> features found (numbers, space-separated)
Molecules RDKit does not read or cannot write in a Kekulé form are left out.
Run: /usr/bin/python3 tests/data/make_screen_topology_fixture.py | gzip -9n > tests/data/screen_topology_rdkit.txt.gz
"""
from rdkit import Chem, RDLogger

MOLECULES = "/usr/share/RDKit/Data/NCI/first_5K.smi"

PATHS = [
    [7, 1, 6, 1, 6], [7, 1, 6, 2, 6], [7, 1, 6, 1, 7], [7, 1, 6, 2, 7], [6, 1, 7, 1, 7], [6, 1, 7, 2, 7],
    [7, 1, 6, 1, 8], [7, 1, 6, 2, 8], [7, 2, 6, 2, 8], [8, 2, 7, 1, 8], [8, 1, 7, 1, 6], [8, 2, 7, 1, 6],
    [6, 0, 6, 1, 8], [6, 1, 6, 0, 7, 0, 6],
]
BRANCHES = [
    (6, [(1, 6), (1, 6), (1, 7)], False), (6, [(2, 6), (1, 6), (1, 7)], False),
    (6, [(0, 6), (0, 6), (2, 7)], False), (7, [(1, 6), (1, 6), (1, 6)], False),
    (6, [(0, 6), (0, 6), (0, 7)], True), (6, [(0, 6), (0, 7), (0, 7)], True),
    (7, [(0, 6), (0, 6), (0, 6)], True), (6, [(1, 7), (2, 8), (1, 8)], False),
    (6, [(1, 6), (2, 8), (1, 7)], False), (7, [(1, 6), (2, 8), (1, 8)], False),
    (6, [(1, 7), (1, 7), (2, 8)], False),
]
PLAIN = {0: "~", 1: "-", 2: "=", 3: "#"}
AROMATIC = {0: "~", 1: "-,:", 2: "=,:", 3: "#"}


def allows_aromatic(path):
    orders = path[1::2]
    return 3 not in orders and 0 in orders


def path_smarts(path):
    bonds = AROMATIC if allows_aromatic(path) else PLAIN
    text = f"[#{path[0]}]"
    for i in range(1, len(path) - 1, 2):
        text += bonds[path[i]] + f"[#{path[i + 1]}]"
    return text


def branch_smarts(centre, branches, ring_only):
    ring = ";R" if ring_only else ""
    return f"[#{centre};!D0;!D1;!D2]" + "".join(f"({PLAIN[o]}[#{e}{ring}])" for o, e in branches)


def read_molecules():
    """(line number, molecule, its Kekulé form without aromatic flags) for each molecule
    RDKit reads and can write in a Kekulé form."""
    with open(MOLECULES) as f:
        for n, line in enumerate(f):
            mol = Chem.MolFromSmiles(line.split()[0])
            if mol is None:
                continue
            kekule = Chem.Mol(mol)
            try:
                Chem.Kekulize(kekule, clearAromaticFlags=True)
            except Exception:
                continue
            yield n, mol, kekule


def main():
    RDLogger.DisableLog("rdApp.*")
    features = []
    for path in PATHS:
        features.append(("path " + " ".join(map(str, path)), path_smarts(path), allows_aromatic(path)))
    for centre, branches, ring_only in BRANCHES:
        name = f"branch {centre}" + "".join(f" {o} {e}" for o, e in branches) + (" ring" if ring_only else "")
        features.append((name, branch_smarts(centre, branches, ring_only), False))
    print("# HasSubstructMatch by RDKit", Chem.rdBase.rdkitVersion)
    for name, smarts, _ in features:
        print(f"F\t{name}\t{smarts}")
    queries = [(Chem.MolFromSmarts(smarts), aromatic) for _, smarts, aromatic in features]
    for n, mol, kekule in read_molecules():
        found = [str(i) for i, (query, aromatic) in enumerate(queries)
                 if (mol if aromatic else kekule).HasSubstructMatch(query)]
        text = Chem.MolToSmiles(kekule, kekuleSmiles=True)
        print(f"M {n}\t{text}\t{' '.join(found)}")


if __name__ == "__main__":
    main()
