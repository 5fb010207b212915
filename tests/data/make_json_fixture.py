#!/usr/bin/python3
"""Writes tests/data/json_rdkit.txt.gz: RDKit's molecule JSON (rdMolInterchange.MolToJSON,
the commonchem layout) of the five SD files of rdkit-data read by the MDL cross-check and of
the NCI SMILES sample, with each side's defaults expanded, for
tests/chem/formats/json_rdkit_test.cpp.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_json_fixture.py | gzip -n -9 > tests/data/json_rdkit.txt.gz

One tab-separated line per record, in file order:
  source:record  atoms  bonds  dimension  coords
atoms: "z:chg:isotope:impHs" per atom, joined by ","; bonds: "a-b:bo" per bond in RDKit's
order, with "a-b:bo:r" for a bond of an aromatic ring (both toolkits write Kekule orders,
each may pick its own Kekule structure); dimension: the conformer's "dim", 0 without one;
coords: "x,y,z" per atom with four decimals, joined by ";" ("-" without a conformer).
A record RDKit does not read is "source:record<TAB>unread".
SD files are read with hydrogens kept, the SMILES with hydrogens kept as written.
"""
import json
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolInterchange

from make_mdl_fixture import DATA, SOURCES as SD_SOURCES  # the MDL cross-check's SD files

SMILES_SOURCE = ("nci5k", f"{DATA}/Data/NCI/first_5K.smi")


def expanded(mol):
    """The molecule's commonchem document with the defaults filled into every atom and bond."""
    document = json.loads(rdMolInterchange.MolToJSON(mol))
    defaults = document["defaults"]
    (molecule,) = document["molecules"]
    atoms = [{**defaults["atom"], **atom} for atom in molecule.get("atoms", [])]
    bonds = [{**defaults["bond"], **bond} for bond in molecule.get("bonds", [])]
    aromatic = set()
    for extension in molecule.get("extensions", []):
        if extension.get("name") == "rdkitRepresentation":
            aromatic = set(extension.get("aromaticBonds", []))
    conformers = molecule.get("conformers", [])
    return atoms, bonds, aromatic, conformers[0] if conformers else None


def describe(name, mol):
    atoms, bonds, aromatic, conformer = expanded(mol)
    atom_text = ",".join(f"{a['z']}:{a['chg']}:{a['isotope']}:{a['impHs']}" for a in atoms) or "-"
    bond_text = ",".join(f"{b['atoms'][0]}-{b['atoms'][1]}:{b['bo']}" + (":r" if i in aromatic else "")
                         for i, b in enumerate(bonds)) or "-"
    if conformer is None:
        dimension, coords = 0, "-"
    else:
        dimension = conformer["dim"]
        coords = ";".join(",".join(f"{v:.4f}" for v in (list(xyz) + [0.0] * 3)[:3]) for xyz in conformer["coords"])
    return f"{name}\t{atom_text}\t{bond_text}\t{dimension}\t{coords}"


def smiles_records(path):
    params = Chem.SmilesParserParams()
    params.removeHs = False
    with open(path, encoding="utf-8", errors="replace") as handle:
        for number, line in enumerate(handle):
            fields = line.split()
            if not fields:
                continue
            yield number, Chem.MolFromSmiles(fields[0], params)


def main():
    RDLogger.DisableLog("rdApp.*")
    out = sys.stdout
    for source, path in SD_SOURCES:
        for index, mol in enumerate(Chem.SDMolSupplier(path, removeHs=False)):
            out.write((describe(f"{source}:{index}", mol) if mol is not None else f"{source}:{index}\tunread") + "\n")
    source, path = SMILES_SOURCE
    for number, mol in smiles_records(path):
        out.write((describe(f"{source}:{number}", mol) if mol is not None else f"{source}:{number}\tunread") + "\n")


if __name__ == "__main__":
    main()
