#!/usr/bin/python3
"""Writes tests/data/smiles_writer_rdkit.txt: real SMILES with RDKit's canonical SMILES of
the same molecule, for tests/chem/smiles/write_smiles_rdkit_test.cpp.

Test-only: RDKit serves as a judge; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_smiles_writer_fixture.py > tests/data/smiles_writer_rdkit.txt

Sources (Debian's rdkit-data): the NCI sample and the WEHI set (no stereo), the PubChem
example structures of the NIBR substructure filters (columns EX1 to EX5, each distinct
SMILES once; many with tetrahedral and cis/trans stereo), and isomeric SMILES that RDKit
writes from the 3D SD files egfr.sdf, cdk2.sdf and bzr.sdf (stereo perceived from the
coordinates).

One line per SMILES that RDKit reads, tab-separated:
  source:item  smiles  rdkit  renumbered  changed
rdkit is Chem.MolToSmiles of RDKit's reading (canonical, isomeric); renumbered is RDKit's
non-canonical isomeric SMILES of the same molecule with its atoms in a random order (fixed
seed). changed is "c" when RDKit's sanitisation changed formal charges of the written
structure (nitro groups and perchlorates made charge-separated and the like), "-"
otherwise.
"""
import csv
import os
import random
import sys

from rdkit import Chem, RDLogger, rdBase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from crosscheck_smiles import smiles_lines  # noqa: E402  (the same reading of the files)

DATA = "/usr/share/RDKit"
SMILES_SOURCES = [
    ("nci", f"{DATA}/Data/NCI/first_5K.smi", 0),
    ("wehi", f"{DATA}/Data/Pains/test_data/wehi_mols.csv", 0),
]
PUBCHEM = f"{DATA}/Contrib/NIBRSubstructureFilters/SubstructureFilter_HitTriaging_wPubChemExamples.csv"
SD_SOURCES = [
    ("egfr", f"{DATA}/Contrib/PBF/testData/egfr.sdf"),
    ("cdk2", f"{DATA}/Contrib/Fastcluster/testdata/cdk2.sdf"),
    ("bzr", f"{DATA}/Projects/DbCLI/testData/bzr.sdf"),
]


def charges_changed(text, mol):
    raw = Chem.MolFromSmiles(text, sanitize=False)
    if raw is None or raw.GetNumAtoms() != mol.GetNumAtoms():
        return True
    return any(a.GetFormalCharge() != b.GetFormalCharge() for a, b in zip(raw.GetAtoms(), mol.GetAtoms()))


SHUFFLE = random.Random(20)


def renumbered(mol):
    order = list(range(mol.GetNumAtoms()))
    SHUFFLE.shuffle(order)
    return Chem.MolToSmiles(Chem.RenumberAtoms(mol, order), canonical=False)


def fixture_mol(text):
    """RDKit's reading of a SMILES that fits in one field of a fixture line, or None."""
    if "\t" in text or " " in text:
        return None
    return Chem.MolFromSmiles(text)


def row(name, text):
    mol = fixture_mol(text)
    if mol is None:
        return None
    return "\t".join([name, text, Chem.MolToSmiles(mol), renumbered(mol), "c" if charges_changed(text, mol) else "-"])


def pubchem_examples():
    seen = set()
    with open(PUBCHEM, encoding="utf-8", newline="") as handle:
        reader = csv.DictReader(handle)
        for number, record in enumerate(reader, 2):
            for column in ("EX1", "EX2", "EX3", "EX4", "EX5"):
                text = (record.get(column) or "").strip()
                if text and text not in seen:
                    seen.add(text)
                    yield f"{number}.{column}", text


def sd_smiles(path):
    supplier = Chem.SDMolSupplier(path, removeHs=True)
    for number, mol in enumerate(supplier, 1):
        if mol is None:
            continue
        Chem.AssignStereochemistryFrom3D(mol)
        yield number, Chem.MolToSmiles(mol)


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    out.write(f"# real SMILES with RDKit {rdBase.rdkitVersion}'s canonical SMILES; "
              "written by tests/data/make_smiles_writer_fixture.py\n")
    lines = []
    for name, path, column in SMILES_SOURCES:
        for number, text in smiles_lines(path, column, None):
            lines.append(row(f"{name}:{number}", text))
    for item, text in pubchem_examples():
        lines.append(row(f"pubchem:{item}", text))
    for name, path in SD_SOURCES:
        for number, text in sd_smiles(path):
            lines.append(row(f"{name}:{number}", text))
    for line in lines:
        if line is not None:
            out.write(line + "\n")


if __name__ == "__main__":
    for path in [p for _, p, _ in SMILES_SOURCES] + [PUBCHEM] + [p for _, p in SD_SOURCES]:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
    main()
