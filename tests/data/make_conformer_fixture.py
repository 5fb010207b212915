#!/usr/bin/python3
"""Writes nci_conformers.txt.gz: molecules of Debian's rdkit-data with hydrogens and ten
conformers each, embedded by RDKit with a fixed seed, with their MMFF energies and a few
conformer titles.

Test-only: RDKit serves as a peer that makes real conformer sets; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_conformer_fixture.py | gzip -n -9 > tests/data/nci_conformers.txt.gz

Per molecule:
  M <name> <atoms> <bonds> <conformers> <active conformer>
  A <atomic number> <formal charge> per atom
  B <begin> <end> <order> per bond (Kekule form)
Per conformer:
  C <MMFF energy> <title, or - for none>
  X <x y z> per atom (rounded to 4 decimals)
"""
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 200
MAX_HEAVY = 24
CONFORMERS = 10
SEED = 20190


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write("# %s, %d conformers each, embedded with hydrogens by RDKit %s (seed %d), MMFF94 energies\n"
              % (SOURCE, CONFORMERS, Chem.rdBase.rdkitVersion, SEED))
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
            ids = list(AllChem.EmbedMultipleConfs(mol, numConfs=CONFORMERS, randomSeed=SEED))
            if len(ids) != CONFORMERS:
                continue
            props = AllChem.MMFFGetMoleculeProperties(mol)
            if props is None:
                continue
            Chem.Kekulize(mol, clearAromaticFlags=True)
            name = fields[1] if len(fields) > 1 else str(written)
            active = written % CONFORMERS
            out.write("M %s %d %d %d %d\n" % (name, mol.GetNumAtoms(), mol.GetNumBonds(), CONFORMERS, active))
            out.write("A %s\n" % " ".join("%d %d" % (a.GetAtomicNum(), a.GetFormalCharge()) for a in mol.GetAtoms()))
            out.write("B %s\n" % " ".join("%d %d %d" % (b.GetBeginAtomIdx(), b.GetEndAtomIdx(), int(b.GetBondTypeAsDouble()))
                                          for b in mol.GetBonds()))
            for k, cid in enumerate(ids):
                field = AllChem.MMFFGetMoleculeForceField(mol, props, confId=cid)
                energy = field.CalcEnergy()
                title = "%s_conf%d" % (name, k) if (written + k) % 7 == 0 else "-"
                out.write("C %.6f %s\n" % (energy, title))
                pos = mol.GetConformer(cid).GetPositions()
                out.write("X %s\n" % " ".join("%.4f" % v for p in pos for v in p))
            written += 1


if __name__ == "__main__":
    main()
