#!/usr/bin/python3
"""Writes the fixtures of the tests of perception from 3D coordinates.

geometry_sd.txt: the molecules of three 3D SD files of Debian's rdkit-data (575 in all)
with their atoms, the file's bonds and whether Open Babel's ConnectTheDots plus
PerceiveBondOrders, run on the bare atoms, gives back the file's bond orders.
geometry_pdb.txt: the atoms of four protein files of rdkit-data with the residue fields
of their ATOM/HETATM columns, and the bonds Open Babel's ConnectTheDots makes on them.

Test-only: RDKit and Open Babel serve as peers for cross-checks; the toolkit never
links them. Run: /usr/bin/python3 tests/data/make_geometry_fixture.py tests/data
"""
import os
import sys

from rdkit import Chem, RDLogger

ob = None  # Open Babel, imported by main(): other fixture scripts import the file lists only

SD_FILES = [
    ("egfr", "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"),
    ("cdk2", "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"),
    ("bzr", "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"),
]
PDB_DIR = "/usr/share/RDKit/Contrib/CalcLigRMSD/data/"
PDB_FILES = ["5dpv", "5dt0", "6c83", "aurka_protein_2c6e"]


def kekule_right(bonds, orders):
    """The orders are the file's up to the choice of Kekule structure: every bond outside
    the file's aromatic rings has the file's order, every aromatic bond order 1 or 2, and
    every atom as many double bonds among the aromatic bonds as in the file.
    bonds: {(a, b): (order, aromatic)} of the file; orders: {(a, b): order}."""
    if set(bonds) != set(orders):
        return False
    count_file, count_ours = {}, {}
    for key, (order, aromatic) in bonds.items():
        ours = orders[key]
        if not aromatic:
            if ours != order:
                return False
            continue
        if ours not in (1, 2):
            return False
        for atom in key:
            count_file[atom] = count_file.get(atom, 0) + (order == 2)
            count_ours[atom] = count_ours.get(atom, 0) + (ours == 2)
    return count_file == count_ours


def open_babel_orders(atoms):
    mol = ob.OBMol()
    for z, x, y, w in atoms:
        atom = mol.NewAtom()
        atom.SetAtomicNum(z)
        atom.SetVector(x, y, w)
    mol.SetDimension(3)
    mol.ConnectTheDots()
    mol.PerceiveBondOrders()
    out = {}
    for bond in ob.OBMolBondIter(mol):
        a, b = bond.GetBeginAtomIdx() - 1, bond.GetEndAtomIdx() - 1
        out[(min(a, b), max(a, b))] = bond.GetBondOrder()
    return out


def write_sd(out):
    out.write("# molecules of three rdkit-data SD files, Open Babel %s\n" % ob.OBReleaseVersion())
    out.write("# M name atoms open-babel-right | A z x y z ... | B a b order aromatic ... | Q atom charge ...\n")
    for tag, path in SD_FILES:
        for i, mol in enumerate(Chem.SDMolSupplier(path, removeHs=False)):
            Chem.Kekulize(mol, clearAromaticFlags=False)
            pos = mol.GetConformer().GetPositions()
            atoms = [(a.GetAtomicNum(), *pos[a.GetIdx()]) for a in mol.GetAtoms()]
            bonds = {}
            for b in mol.GetBonds():
                a, c = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
                bonds[(min(a, c), max(a, c))] = (int(b.GetBondTypeAsDouble()), b.GetIsAromatic())
            right = kekule_right(bonds, open_babel_orders(atoms))
            out.write("M %s/%d %d %d\n" % (tag, i, len(atoms), int(right)))
            out.write("A " + " ".join("%d %.4f %.4f %.4f" % a for a in atoms) + "\n")
            out.write("B " + " ".join("%d %d %d %d" % (a, b, o, ar) for (a, b), (o, ar) in sorted(bonds.items())) + "\n")
            out.write("Q" + "".join(" %d %d" % (a.GetIdx(), a.GetFormalCharge()) for a in mol.GetAtoms()
                                    if a.GetFormalCharge()) + "\n")


def pdb_atoms(path):
    """ATOM/HETATM records of the first model: element, coordinates and residue fields."""
    atoms = []
    for line in open(path):
        if line.startswith("ENDMDL"):
            break
        if not line.startswith(("ATOM  ", "HETATM")):
            continue
        line = line.rstrip("\n").ljust(80)
        element = line[76:78].strip() or line[12:14].strip()
        atoms.append({
            "name": line[12:16], "alt": line[16], "res": line[17:20], "chain": line[21],
            "num": int(line[22:26]), "icode": line[26], "x": float(line[30:38]), "y": float(line[38:46]),
            "z": float(line[46:54]), "element": element.capitalize(), "het": line.startswith("HETATM"),
        })
    return atoms


def write_pdb(out):
    table = ob.OBElementTable() if hasattr(ob, "OBElementTable") else None
    out.write("# protein atoms of rdkit-data PDB files with Open Babel %s ConnectTheDots bonds\n" % ob.OBReleaseVersion())
    out.write("# P name atoms | atom lines: serial element x y z 'name' alt 'res' chain number icode het | C a b ...\n")
    for name in PDB_FILES:
        atoms = pdb_atoms(PDB_DIR + name + ".pdb")
        mol = ob.OBMol()
        for a in atoms:
            atom = mol.NewAtom()
            z = ob.GetAtomicNum(a["element"]) if table is None else table.GetAtomicNum(a["element"])
            atom.SetAtomicNum(z)
            atom.SetVector(a["x"], a["y"], a["z"])
            a["z_num"] = z
        mol.SetDimension(3)
        mol.ConnectTheDots()
        bonds = sorted((min(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) - 1, max(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) - 1)
                       for b in ob.OBMolBondIter(mol))
        out.write("P %s %d\n" % (name, len(atoms)))
        for a in atoms:
            out.write("%d %.3f %.3f %.3f '%s' %s '%s' %s %d %s %d\n" % (
                a["z_num"], a["x"], a["y"], a["z"], a["name"], a["alt"].replace(" ", "_"), a["res"],
                a["chain"].replace(" ", "_"), a["num"], a["icode"].replace(" ", "_"), int(a["het"])))
        out.write("C " + " ".join("%d %d" % b for b in bonds) + "\n")


def main():
    global ob
    from openbabel import openbabel as ob
    RDLogger.DisableLog("rdApp.*")
    ob.obErrorLog.SetOutputLevel(0)
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(folder, "geometry_sd.txt"), "w") as out:
        write_sd(out)
    with open(os.path.join(folder, "geometry_pdb.txt"), "w") as out:
        write_pdb(out)


if __name__ == "__main__":
    main()
