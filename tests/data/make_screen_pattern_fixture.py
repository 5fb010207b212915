#!/usr/bin/python3
"""Writes screen_patterns_rdkit.txt.gz: RDKit's unique-match counts of the SMARTS of three
pattern collections of Debian's rdkit-data on the first molecules of first_5K.smi, with the
match limit of screen patterns (16384).

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it. Patterns
RDKit does not read are left out. Lines:
  P <TAB> source <TAB> SMARTS     one per pattern, numbered from 0 in file order
  M n                             the molecule on line n (from 0) of first_5K.smi
  C i c i c ...                   its non-zero counts: pattern number, count
Run: /usr/bin/python3 tests/data/make_screen_pattern_fixture.py | gzip -9n > tests/data/screen_patterns_rdkit.txt.gz
"""
import csv

from rdkit import Chem, RDLogger

DATA = "/usr/share/RDKit/Data"
MOLECULES = DATA + "/NCI/first_5K.smi"
COUNT = 1000
LIMIT = 16384


def rlewis():
    with open(DATA + "/SmartsLib/RLewis_smarts.txt") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                yield line.split()[0]


def functional_groups():
    with open(DATA + "/FunctionalGroups.txt") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("//") or len(fields) < 2:
                continue
            yield fields[1].strip()


def pains():
    with open(DATA + "/Pains/wehi_pains.csv", newline="") as f:
        for row in csv.reader(f):
            if row:
                yield row[0]


def main():
    RDLogger.DisableLog("rdApp.*")
    patterns = []
    for source, texts in (("RLewis", rlewis()), ("FunctionalGroups", functional_groups()), ("PAINS", pains())):
        for text in texts:
            query = Chem.MolFromSmarts(text)
            if query is not None:
                patterns.append((source, text, query))
    print("# unique-match counts by RDKit", Chem.rdBase.rdkitVersion, "limit", LIMIT)
    for source, text, _ in patterns:
        print(f"P\t{source}\t{text}")
    written = 0
    with open(MOLECULES) as f:
        for n, line in enumerate(f):
            if written == COUNT:
                break
            mol = Chem.MolFromSmiles(line.split()[0])
            if mol is None:
                continue
            counts = []
            for i, (_, _, query) in enumerate(patterns):
                c = len(mol.GetSubstructMatches(query, uniquify=True, maxMatches=LIMIT))
                if c:
                    counts += [i, c]
            print("M", n)
            print("C", *counts)
            written += 1


if __name__ == "__main__":
    main()
