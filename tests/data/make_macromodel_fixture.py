#!/usr/bin/python3
"""Writes tests/data/macromodel_openbabel.txt: molecules of rdkit-data with every hydrogen
explicit and the MacroModel atom types Open Babel's MacroModel writer gives them, for
tests/chem/perceive/macromodel_real_data_test.cpp.

Test-only: RDKit and Open Babel serve as peers for cross-checks; the toolkit never links
them. The molecules are the first 400 SMILES of the NCI set and the first 200 of the
WEHI set that RDKit reads; RDKit adds the hydrogens and writes a Kekule molfile, which
Open Babel reads and writes as MacroModel (what `obabel -imol -ommod -h` does).
Run: /usr/bin/python3 tests/data/make_macromodel_fixture.py > tests/data/macromodel_openbabel.txt

Lines:
  M source:line atoms
  A z charge aromatic type ...     per atom: atomic number, formal charge, aromatic flag,
                                   Open Babel's type
  B a b order aromatic ...         per bond: atom positions from 0, Kekule order, aromatic flag
"""
import os
import sys

from openbabel import openbabel as ob
from rdkit import Chem, RDLogger

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from crosscheck_smiles import first_rdkit_molecules  # noqa: E402  (the same reading of the files)

DATA = "/usr/share/RDKit"
SOURCES = [
    ("nci", f"{DATA}/Data/NCI/first_5K.smi", 0, 400),
    ("wehi", f"{DATA}/Data/Pains/test_data/wehi_mols.csv", 0, 200),
]


def open_babel_types(molblock):
    conv = ob.OBConversion()
    conv.SetInAndOutFormats("mol", "mmod")
    mol = ob.OBMol()
    conv.ReadString(mol, molblock)
    lines = conv.WriteString(mol).splitlines()
    count = int(lines[0].split()[0])
    return [int(line.split()[0]) for line in lines[1:1 + count]]


def main():
    RDLogger.DisableLog("rdApp.*")
    ob.obErrorLog.SetOutputLevel(0)
    out = sys.stdout
    out.write("# rdkit-data molecules with explicit hydrogens and Open Babel %s MacroModel types\n"
              % ob.OBReleaseVersion())
    out.write("# M source:line atoms | A z charge aromatic type ... | B a b order aromatic ...\n")
    for name, _, mol in first_rdkit_molecules(SOURCES):
        mol = Chem.AddHs(mol)
        Chem.Kekulize(mol, clearAromaticFlags=False)
        types = open_babel_types(Chem.MolToMolBlock(mol, kekulize=True))
        out.write("M %s %d\n" % (name, mol.GetNumAtoms()))
        out.write("A " + " ".join("%d %d %d %d" % (a.GetAtomicNum(), a.GetFormalCharge(), a.GetIsAromatic(), t)
                                  for a, t in zip(mol.GetAtoms(), types)) + "\n")
        out.write("B " + " ".join("%d %d %d %d" % (b.GetBeginAtomIdx(), b.GetEndAtomIdx(),
                                                   int(b.GetBondTypeAsDouble()), b.GetIsAromatic())
                                  for b in mol.GetBonds()) + "\n")


if __name__ == "__main__":
    main()
