#!/usr/bin/python3
"""Writes tests/data/smiles_rdkit.txt: real SMILES from Debian's rdkit-data with what RDKit
reads from them, for tests/chem/smiles/smiles_rdkit_test.cpp.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 scripts/crosscheck_smiles.py > tests/data/smiles_rdkit.txt

One line per SMILES, tab-separated:
  source:line  smiles  ok  heavy  hydrogens  charges  aromatic
ok is 1 when RDKit reads the SMILES (Chem.MolFromSmiles, sanitised, default aromaticity),
0 otherwise (the other fields are then "-"). heavy counts atoms of atomic number above 1,
hydrogens every hydrogen (implicit, explicit counts and hydrogen atoms). The heavy atoms
are numbered from 0 in the order the SMILES writes them: charges lists "position:charge"
for each charged heavy atom, aromatic the positions of the aromatic heavy atoms as ranges
("0-5,8"); "-" when there are none.
"""
import os
import sys

from rdkit import Chem, RDLogger, rdBase

DATA = "/usr/share/RDKit"
# (name, path, column of the SMILES, last line read or None); CSV lines give their first quoted field
SOURCES = [
    ("nci", f"{DATA}/Data/NCI/first_5K.smi", 0, None),
    ("chembl", f"{DATA}/Contrib/FreeWilson/data/CHEMBL2321810.smi", 0, None),
    ("fraggle", f"{DATA}/Contrib/fraggle/data/ChEMBL_11265_actives.smi", 0, None),
    ("cdk2", f"{DATA}/Contrib/Fastcluster/cdk2.smi", 1, None),
    ("zinc", f"{DATA}/Contrib/SA_Score/data/zim.100.txt", 0, None),
    ("wehi", f"{DATA}/Data/Pains/test_data/wehi_mols.csv", 0, 1000),
]


def smiles_lines(path, column, limit):
    with open(path, encoding="utf-8", errors="replace") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\r\n")
            if not line:
                continue
            if line.startswith('"'):
                text = line[1:line.find('"', 1)]
            else:
                fields = line.split()
                if len(fields) <= column:
                    continue
                text = fields[column]
            if text.lower() == "smiles":
                continue
            yield number, text
            if limit is not None and number >= limit:
                return


def rdkit_molecules(lines):
    """(number, text, molecule) for each (number, text) that RDKit reads; texts with a tab
    (which the fixtures' fields cannot hold) are skipped."""
    for number, text in lines:
        if "\t" in text:
            continue
        mol = Chem.MolFromSmiles(text)
        if mol is not None:
            yield number, text, mol


def ranges(positions):
    out = []
    start = prev = None
    for p in positions:
        if start is None:
            start = prev = p
        elif p == prev + 1:
            prev = p
        else:
            out.append(f"{start}" if start == prev else f"{start}-{prev}")
            start = prev = p
    if start is not None:
        out.append(f"{start}" if start == prev else f"{start}-{prev}")
    return ",".join(out) if out else "-"


def reading_fields(mol):
    """How RDKit read the heavy atoms (atomic number above 1, numbered in SMILES order):
    the aromatic ones as ranges, each one's total hydrogen count as one character ("0".."9",
    "+" above 9; "-" without heavy atoms) and "position:charge" for each charged one ("-"
    for none)."""
    heavy = [a for a in mol.GetAtoms() if a.GetAtomicNum() > 1]
    hydrogens = "".join(str(a.GetTotalNumHs()) if a.GetTotalNumHs() < 10 else "+" for a in heavy)
    charges = [f"{i}:{a.GetFormalCharge()}" for i, a in enumerate(heavy) if a.GetFormalCharge() != 0]
    return [ranges([i for i, a in enumerate(heavy) if a.GetIsAromatic()]), hydrogens or "-", ",".join(charges) or "-"]


def describe(text):
    mol = Chem.MolFromSmiles(text)
    if mol is None:
        return ["0", "-", "-", "-", "-"]
    heavy = [a for a in mol.GetAtoms() if a.GetAtomicNum() > 1]
    hydrogens = sum(a.GetTotalNumHs() for a in mol.GetAtoms())
    hydrogens += sum(1 for a in mol.GetAtoms() if a.GetAtomicNum() == 1)
    charges = [f"{i}:{a.GetFormalCharge()}" for i, a in enumerate(heavy) if a.GetFormalCharge() != 0]
    aromatic = [i for i, a in enumerate(heavy) if a.GetIsAromatic()]
    return ["1", str(len(heavy)), str(hydrogens), ",".join(charges) or "-", ranges(aromatic)]


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write(f"# real SMILES of rdkit-data read by RDKit {rdBase.rdkitVersion}; "
              "written by scripts/crosscheck_smiles.py\n")
    for name, path, column, limit in SOURCES:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
        for number, text in smiles_lines(path, column, limit):
            if "\t" in text:
                continue
            out.write("\t".join([f"{name}:{number}", text] + describe(text)) + "\n")


if __name__ == "__main__":
    main()
