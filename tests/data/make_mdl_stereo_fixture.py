#!/usr/bin/python3
"""Writes mdl_stereo_rdkit.txt, the fixture of the MDL stereo tests on real molecules
(tests/chem/perceive/mdl_stereo_rdkit_test.cpp).

The 365 molecules of rdkit-data's Contrib/PBF/testData/egfr.sdf, read by RDKit (hydrogens
removed, tetrahedral stereo from the file's 3D coordinates), laid out in 2D by
rdDepictor and written as a molfile with RDKit's wedges. From that molfile each molecule
keeps its atoms (element, x, y, formal charge, RDKit's hydrogen count), its Kekule bonds
(first atom, second atom, order, V2000 stereo code: 1 wedge and 6 hash from the first
atom) and, for every tetrahedral centre RDKit assigned, the MDL parity its stereo
implies: neighbours by atom number with hydrogens (the implicit one included) last,
parity 1 when, with the last pointing away, the others run clockwise, else 2.

One line per record, fields separated by blanks:
  M name atoms
  A z x y charge hydrogens  (repeated for every atom, in file order, numbered from 0)
  B first second order code (repeated for every bond)
  P atom parity             (repeated for every centre; "P" alone when there is none)

RDKit's chiral tag is stated over the atom's neighbours in bond order with an implicit
hydrogen counted last: CW means that, seen from the first, the others run clockwise,
which is the same as the others in order clockwise with the last pointing away.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_mdl_stereo_fixture.py tests/data
"""
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor

SOURCE = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
CENTRE_TAGS = {Chem.CHI_TETRAHEDRAL_CW: True, Chem.CHI_TETRAHEDRAL_CCW: False}


def odd_permutation(order, target):
    """Whether target is an odd permutation of order (both lists of the same items)."""
    positions = [order.index(item) for item in target]
    inversions = sum(1 for i in range(len(positions)) for j in range(i + 1, len(positions))
                     if positions[i] > positions[j])
    return inversions % 2 == 1


def mdl_parity(atom):
    neighbours = [n.GetIdx() for n in atom.GetNeighbors()]
    mol = atom.GetOwningMol()
    numbered = sorted(neighbours, key=lambda i: (mol.GetAtomWithIdx(i).GetAtomicNum() == 1, i))
    clockwise = CENTRE_TAGS[atom.GetChiralTag()] != odd_permutation(neighbours, numbered)
    return 1 if clockwise else 2


def molblock_fields(block):
    """The atoms' x, y and the bonds (first, second, order, code) of a V2000 molfile."""
    lines = block.splitlines()
    atoms, bonds = int(lines[3][0:3]), int(lines[3][3:6])
    xy = [(float(line[0:10]), float(line[10:20])) for line in lines[4:4 + atoms]]
    bond_lines = lines[4 + atoms:4 + atoms + bonds]
    bond_list = [(int(line[0:3]) - 1, int(line[3:6]) - 1, int(line[6:9]), int(line[9:12])) for line in bond_lines]
    return xy, bond_list


def record(mol):
    rdDepictor.Compute2DCoords(mol)
    xy, bonds = molblock_fields(Chem.MolToMolBlock(mol))
    name = mol.GetProp("_Name").split()[0] if mol.HasProp("_Name") and mol.GetProp("_Name").strip() else "-"
    atoms = " ".join(f"{a.GetAtomicNum()} {x:.4f} {y:.4f} {a.GetFormalCharge()} {a.GetTotalNumHs()}"
                     for a, (x, y) in zip(mol.GetAtoms(), xy))
    bond_text = " ".join(f"{a} {b} {order} {code}" for a, b, order, code in bonds)
    centres = " ".join(f"{a.GetIdx()} {mdl_parity(a)}" for a in mol.GetAtoms() if a.GetChiralTag() in CENTRE_TAGS)
    return f"M {name} {mol.GetNumAtoms()}\nA {atoms}\nB {bond_text}\nP {centres}".rstrip() + "\n"


def main(out_dir):
    RDLogger.DisableLog("rdApp.*")
    rdDepictor.SetPreferCoordGen(False)
    records = [record(Chem.Mol(m)) for m in Chem.SDMolSupplier(SOURCE) if m is not None]
    with open(os.path.join(out_dir, "mdl_stereo_rdkit.txt"), "w") as f:
        f.write("# written by tests/data/make_mdl_stereo_fixture.py from rdkit-data's egfr.sdf\n")
        f.writelines(records)
    centres = sum(r.split("\nP")[1].split().__len__() // 2 for r in records)
    print(f"{len(records)} molecules, {centres} tetrahedral centres")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
