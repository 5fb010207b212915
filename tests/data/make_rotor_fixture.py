#!/usr/bin/python3
"""Writes nci_rotor_confs.txt: rotor-only conformer sets made by RDKit from Debian's
rdkit-data. Each molecule is embedded with hydrogens (fixed seed) as the reference
conformation; every conformer of its set turns each rotatable bond of the reference by a
multiple of 10 degrees (fixed seed) with SetDihedralRad, bond by bond in bond order.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_rotor_fixture.py > tests/data/nci_rotor_confs.txt

Per molecule:
  M <name> <atoms> <bonds> <rotatable bonds> <conformers>
  R <bond fixed turned> per rotatable bond, in bond order: the turned atom's side moves
  A <atomic numbers>
  B <begin end> per bond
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
from rdkit.Chem import rdMolTransforms as transforms
from rdkit.Geometry import Point3D

from make_torsion_fixture import SEED, SOURCE, embedded_molecules, write_graph

COUNT = 60
CONFORMERS = 10


def main():
    RDLogger.DisableLog("rdApp.*")
    rng = random.Random(SEED)
    out = sys.stdout
    out.write("# %s embedded with hydrogens by RDKit %s (seed %d)\n" % (SOURCE, Chem.rdBase.rdkitVersion, SEED))
    for name, mol, conf, start, torsions in embedded_molecules(COUNT):
        rotors = sorted((mol.GetBondBetweenAtoms(b, c).GetIdx(), a, b, c, d) for a, b, c, d in torsions)
        out.write("M %s %d %d %d %d\n" % (name, mol.GetNumAtoms(), mol.GetNumBonds(), len(rotors), CONFORMERS))
        out.write("R %s\n" % " ".join("%d %d %d" % (bond, b, c) for bond, _, b, c, _ in rotors))
        write_graph(out, mol, start)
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


if __name__ == "__main__":
    main()
