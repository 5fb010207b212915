#!/usr/bin/python3
"""Writes nci_rotor_confs.txt: rotor-only conformer sets made by RDKit from Debian's
rdkit-data. Each molecule is embedded with hydrogens (fixed seed) as the reference
conformation; every conformer of its set turns each rotatable bond of the reference by a
multiple of 10 degrees (fixed seed) with SetDihedralRad, bond by bond in bond order.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_rotor_fixture.py > tests/data/nci_rotor_confs.txt

Per molecule:
  M <name> <atoms> <bonds> <rotatable bonds> <conformers>
  A <atomic numbers>
  B <begin end> per bond
  R <bond fixed turned> per rotatable bond, in bond order: the turned atom's side moves
  X <x y z> per atom: the reference (rounded to 6 decimals; everything below starts here)
Per conformer:
  C <change of each rotatable bond's dihedral angle, radians> <x y z per atom>
A dihedral change of +t is a right-handed turn by t about the bond directed from the fixed
atom to the turned one.
"""
import math
import random
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolTransforms as transforms
from rdkit.Geometry import Point3D

SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 60
CONFORMERS = 10
MAX_HEAVY = 30
SEED = 20190
ROTATABLE = Chem.MolFromSmarts("[!D1&!$(*#*)]-&!@[!D1&!$(*#*)]")


def first_other(atom, other):
    for nbr in atom.GetNeighbors():
        if nbr.GetIdx() != other:
            return nbr.GetIdx()
    return None


def main():
    RDLogger.DisableLog("rdApp.*")
    rng = random.Random(SEED)
    out = sys.stdout
    out.write("# %s embedded with hydrogens by RDKit %s (seed %d)\n" % (SOURCE, Chem.rdBase.rdkitVersion, SEED))
    written = 0
    with open(SOURCE) as source:
        for line in source:
            if written >= COUNT:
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
            rotors = []
            for b, c in mol.GetSubstructMatches(ROTATABLE):
                a = first_other(mol.GetAtomWithIdx(b), c)
                d = first_other(mol.GetAtomWithIdx(c), b)
                if a is not None and d is not None:
                    rotors.append((mol.GetBondBetweenAtoms(b, c).GetIdx(), a, b, c, d))
            if not rotors:
                continue
            rotors.sort()
            n = mol.GetNumAtoms()
            out.write("M %s %d %d %d %d\n" % (fields[1] if len(fields) > 1 else "-", n, mol.GetNumBonds(),
                                              len(rotors), CONFORMERS))
            out.write("A %s\n" % " ".join(str(a.GetAtomicNum()) for a in mol.GetAtoms()))
            out.write("B %s\n" % " ".join("%d %d" % (b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds()))
            out.write("R %s\n" % " ".join("%d %d %d" % (bond, b, c) for bond, _, b, c, _ in rotors))
            out.write("X %s\n" % " ".join("%.6f %.6f %.6f" % p for p in start))
            for _ in range(CONFORMERS):
                for i, p in enumerate(start):
                    conf.SetAtomPosition(i, Point3D(*p))
                changes = []
                for _, a, b, c, d in rotors:
                    change = math.radians(10 * rng.randint(-17, 18))
                    transforms.SetDihedralRad(conf, a, b, c, d, transforms.GetDihedralRad(conf, a, b, c, d) + change)
                    changes.append(change)
                out.write("C %s %s\n" % (" ".join("%.12f" % t for t in changes),
                                         " ".join("%.6f %.6f %.6f" % tuple(p) for p in conf.GetPositions())))
            written += 1


if __name__ == "__main__":
    main()
