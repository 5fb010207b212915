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
form "smiles": Chem.MolFragmentToSmiles, to be read as SMARTS;
form "mdl": the explicit-bond fragment as a query file would state it, "[#6]" atoms (with
their charges) and ring bonds that are single or aromatic written "-,:" (single or
aromatic, a query bond type of MDL query files).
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


ORDERS = {
    Chem.BondType.SINGLE: "-",
    Chem.BondType.DOUBLE: "=",
    Chem.BondType.TRIPLE: "#",
    Chem.BondType.AROMATIC: ":",
}


def mdl_atom(atom):
    charge = atom.GetFormalCharge()
    text = "" if charge == 0 else ("+" if charge > 0 else "-") + (str(abs(charge)) if abs(charge) > 1 else "")
    return f"[#{atom.GetAtomicNum()}{text}]"


def mdl_bond(bond):
    if bond.IsInRing() and bond.GetBondType() in (Chem.BondType.SINGLE, Chem.BondType.AROMATIC):
        return "-,:"
    return ORDERS.get(bond.GetBondType(), "~")


def mdl_fragment(mol, atoms):
    return Chem.MolFragmentToSmiles(mol, atomsToUse=atoms, atomSymbols=[mdl_atom(a) for a in mol.GetAtoms()],
                                    bondSymbols=[mdl_bond(b) for b in mol.GetBonds()], canonical=False,
                                    allBondsExplicit=True)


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
            print(f"mdl\t{size}\t{mdl_fragment(mol, atoms)}")


if __name__ == "__main__":
    main()
