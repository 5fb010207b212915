#!/usr/bin/python3
"""Writes tests/data/canon_rdkit.txt: real SMILES from Debian's rdkit-data with RDKit's
symmetry classes of their heavy atoms, for tests/chem/perceive/canon_rdkit_test.cpp.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_canon_fixture.py > tests/data/canon_rdkit.txt

The classes are RDKit's Chem.CanonicalRankAtoms(mol, breakTies=False,
includeChirality=False): stereo does not take part, as it takes no part in the ranking
they are compared with (isotopes do, in both).

One line per SMILES that RDKit reads, tab-separated:
  source:line  smiles  heavy  classes  aromatic  hydrogens  charges
The heavy atoms (atomic number above 1) are numbered from 0 in the order the SMILES
writes them. classes lists the classes of more than one atom, each as its positions
joined by ",", classes joined by ";" ("-" when every atom is alone in its class);
aromatic the positions of RDKit's aromatic atoms as ranges ("0-5,8", "-" for none);
hydrogens one character per heavy atom, its total hydrogen count ("0".."9", "+" above 9);
charges "position:charge" for each charged heavy atom ("-" for none).
"""
import os
import sys

from rdkit import Chem, RDLogger, rdBase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from crosscheck_smiles import rdkit_molecules, reading_fields, smiles_lines  # noqa: E402  (the same reading of the files)

DATA = "/usr/share/RDKit"
# (name, path, column of the SMILES); CSV lines give their first quoted field
SOURCES = [
    ("nci", f"{DATA}/Data/NCI/first_5K.smi", 0),
    ("wehi", f"{DATA}/Data/Pains/test_data/wehi_mols.csv", 0),
    ("chembl", f"{DATA}/Contrib/FreeWilson/data/CHEMBL2321810.smi", 0),
    ("fraggle", f"{DATA}/Contrib/fraggle/data/ChEMBL_11265_actives.smi", 0),
]


def describe(mol):
    heavy = [a for a in mol.GetAtoms() if a.GetAtomicNum() > 1]
    ranks = list(Chem.CanonicalRankAtoms(mol, breakTies=False, includeChirality=False))
    by_rank = {}
    for pos, atom in enumerate(heavy):
        by_rank.setdefault(ranks[atom.GetIdx()], []).append(pos)
    classes = sorted(c for c in by_rank.values() if len(c) > 1)
    return [str(len(heavy)), ";".join(",".join(map(str, c)) for c in classes) or "-"] + reading_fields(mol)


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write(f"# symmetry classes of real SMILES of rdkit-data by RDKit {rdBase.rdkitVersion}; "
              "written by tests/data/make_canon_fixture.py\n")
    for name, path, column in SOURCES:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
        for number, text, mol in rdkit_molecules(smiles_lines(path, column, None)):
            out.write("\t".join([f"{name}:{number}", text] + describe(mol)) + "\n")


if __name__ == "__main__":
    main()
