#!/usr/bin/python3
"""Writes tests/data/cip_rdkit.txt, the fixture of the CIP ranking test
(tests/chem/perceive/cip_rdkit_test.cpp): RDKit's R/S labels (rdCIPLabeler, the new
labeler) on the molecules of four SD files of rdkit-data.

One tab-separated line per molecule with at least one labelled centre:
  source:record  smiles  centres
smiles: RDKit's isomeric SMILES of the molecule without hydrogen atoms; centres: each
labelled atom as "position=R" or "position=S", the position counting the atoms in the
order the SMILES writes them from 0, joined by ",".

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_cip_fixture.py tests/data
"""
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdCIPLabeler

DATA = "/usr/share/RDKit"
SOURCES = [
    ("egfr", f"{DATA}/Contrib/PBF/testData/egfr.sdf"),
    ("bzr", f"{DATA}/Projects/DbCLI/testData/bzr.sdf"),
    ("cdk2", f"{DATA}/Contrib/Fastcluster/testdata/cdk2.sdf"),
    ("pubchem", f"{DATA}/Projects/DbCLI/testData/pubchem.200.sdf"),
]


def main(out_dir):
    RDLogger.DisableLog("rdApp.*")
    lines = []
    centres = 0
    for name, path in SOURCES:
        for record, mol in enumerate(Chem.SDMolSupplier(path, removeHs=False)):
            if mol is None:
                continue
            if mol.GetNumConformers() and mol.GetConformer().Is3D():
                Chem.AssignStereochemistryFrom3D(mol)
            mol = Chem.RemoveHs(mol)
            rdCIPLabeler.AssignCIPLabels(mol)
            smiles = Chem.MolToSmiles(mol)
            order = list(mol.GetPropsAsDict(True, True)["_smilesAtomOutputOrder"])
            labels = []
            for pos, idx in enumerate(order):
                atom = mol.GetAtomWithIdx(idx)
                if atom.HasProp("_CIPCode") and atom.GetProp("_CIPCode") in ("R", "S"):
                    labels.append(f"{pos}={atom.GetProp('_CIPCode')}")
            if labels:
                centres += len(labels)
                lines.append(f"{name}:{record + 1}\t{smiles}\t{','.join(labels)}\n")
    with open(os.path.join(out_dir, "cip_rdkit.txt"), "w") as out:
        out.writelines(lines)
    print(f"{len(lines)} molecules, {centres} centres")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
