#!/usr/bin/python3
"""Writes nci_torsions.txt: 3D molecules embedded by RDKit from Debian's rdkit-data, with
RDKit's dihedral angle, bond angle and bond length of every rotatable bond and the
coordinates after RDKit's SetDihedralRad turned it.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_torsion_fixture.py > tests/data/nci_torsions.txt

Per molecule:
  M <name> <atoms> <bonds> <rotatable bonds>
  A <atomic numbers>
  B <begin end> per bond
  X <x y z> per atom (rounded to 6 decimals; every answer below is computed from these)
Per rotatable bond b-c, with a the first other neighbour of b and d the first other
neighbour of c (in RDKit's neighbour order):
  T <a> <b> <c> <d> <dihedral a-b-c-d> <angle a-b-c> <length b-c> <target>
  P <index x y z> for every atom that SetDihedralRad(a, b, c, d, target) moved
"""
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolTransforms as transforms
from rdkit.Geometry import Point3D

SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 200
MAX_HEAVY = 30
SEED = 20190
ROTATABLE = Chem.MolFromSmarts("[!D1&!$(*#*)]-&!@[!D1&!$(*#*)]")


def first_other(atom, other):
    for nbr in atom.GetNeighbors():
        if nbr.GetIdx() != other:
            return nbr.GetIdx()
    return None


def embedded_molecules(count):
    """The first count usable molecules of SOURCE: (name, molecule with hydrogens, its
    embedded conformer, the rounded start coordinates, the rotatable torsions a-b-c-d)."""
    written = 0
    with open(SOURCE) as source:
        for line in source:
            if written >= count:
                break
            fields = line.split()
            if not fields:
                continue
            mol = Chem.MolFromSmiles(fields[0])
            if mol is None or "." in fields[0] or mol.GetNumHeavyAtoms() > MAX_HEAVY:
                continue
            mol = Chem.AddHs(mol)
            if AllChem.EmbedMolecule(mol, randomSeed=SEED) != 0:
                continue
            conf = mol.GetConformer()
            for i, p in enumerate(conf.GetPositions()):
                conf.SetAtomPosition(i, Point3D(*(round(v, 6) for v in p)))
            start = [tuple(p) for p in conf.GetPositions()]
            torsions = []
            for b, c in mol.GetSubstructMatches(ROTATABLE):
                a = first_other(mol.GetAtomWithIdx(b), c)
                d = first_other(mol.GetAtomWithIdx(c), b)
                if a is not None and d is not None:
                    torsions.append((a, b, c, d))
            if not torsions:
                continue
            yield fields[1] if len(fields) > 1 else "-", mol, conf, start, torsions
            written += 1


def write_graph(out, mol, start):
    """The A, B and X lines of a molecule."""
    out.write("A %s\n" % " ".join(str(a.GetAtomicNum()) for a in mol.GetAtoms()))
    out.write("B %s\n" % " ".join("%d %d" % (b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds()))
    out.write("X %s\n" % " ".join("%.6f %.6f %.6f" % p for p in start))


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write("# %s embedded with hydrogens by RDKit %s (seed %d)\n" % (SOURCE, Chem.rdBase.rdkitVersion, SEED))
    for written, (name, mol, conf, start, torsions) in enumerate(embedded_molecules(COUNT)):
        out.write("M %s %d %d %d\n" % (name, mol.GetNumAtoms(), mol.GetNumBonds(), len(torsions)))
        write_graph(out, mol, start)
        for k, (a, b, c, d) in enumerate(torsions):
            for i, p in enumerate(start):
                conf.SetAtomPosition(i, Point3D(*p))
            target = -3.0 + (1.37 * (k + written)) % 6.0
            out.write("T %d %d %d %d %.12f %.12f %.12f %.12f\n" % (
                a, b, c, d, transforms.GetDihedralRad(conf, a, b, c, d), transforms.GetAngleRad(conf, a, b, c),
                transforms.GetBondLength(conf, b, c), target))
            transforms.SetDihedralRad(conf, a, b, c, d, target)
            moved = [(i, p) for i, p in enumerate(conf.GetPositions()) if max(abs(p - start[i])) > 0.0]
            out.write("P %s\n" % " ".join("%d %.9f %.9f %.9f" % (i, p[0], p[1], p[2]) for i, p in moved))


if __name__ == "__main__":
    main()
