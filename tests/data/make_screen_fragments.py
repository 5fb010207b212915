#!/usr/bin/python3
"""Writes tests/data/screen_fragments.txt: connected fragments of 4 to 12 atoms of real
molecules from Debian's rdkit-data, as queries for the screen property test
(tests/chem/screen/screen_property_test.cpp).

Test-only: RDKit serves as a peer that cuts the fragments; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_screen_fragments.py > tests/data/screen_fragments.txt

Molecules: Contrib/Fastcluster/cdk2.smi and Projects/DbCLI/testData/pubchem.200.sdf. From
each, with a fixed seed, fragments grown from a random atom over random bonds to a
random size of 4 to 12 atoms. One line per fragment, tab-separated:
  form  size  text
form "smarts": Chem.MolFragmentToSmarts (explicit bonds, "[#6]" atoms);
form "smiles": Chem.MolFragmentToSmiles, to be read as SMARTS.
"""
import random

from rdkit import Chem, RDLogger

DATA = "/usr/share/RDKit"
PER_MOLECULE = 3


def molecules():
    with open(f"{DATA}/Contrib/Fastcluster/cdk2.smi") as f:
        for line in f:
            words = line.split()
            if words:
                mol = Chem.MolFromSmiles(words[0])
                if mol is not None:
                    yield mol
    for mol in Chem.SDMolSupplier(f"{DATA}/Projects/DbCLI/testData/pubchem.200.sdf"):
        if mol is not None:
            yield mol


def fragment(mol, size, rng):
    atoms = [rng.randrange(mol.GetNumAtoms())]
    chosen = set(atoms)
    for _ in range(200):
        if len(atoms) == size:
            break
        atom = mol.GetAtomWithIdx(rng.choice(atoms))
        free = [n.GetIdx() for n in atom.GetNeighbors() if n.GetIdx() not in chosen]
        if free:
            nxt = rng.choice(free)
            atoms.append(nxt)
            chosen.add(nxt)
    return atoms if len(atoms) == size else None


def main():
    RDLogger.DisableLog("rdApp.*")
    rng = random.Random(59)
    for mol in molecules():
        mol = Chem.RemoveHs(mol)
        if mol.GetNumAtoms() < 4:
            continue
        for _ in range(PER_MOLECULE):
            size = rng.randint(4, min(12, mol.GetNumAtoms()))
            atoms = fragment(mol, size, rng)
            if atoms is None:
                continue
            print(f"smarts\t{size}\t{Chem.MolFragmentToSmarts(mol, atomsToUse=atoms)}")
            print(f"smiles\t{size}\t{Chem.MolFragmentToSmiles(mol, atomsToUse=atoms, canonical=False)}")


if __name__ == "__main__":
    main()
