#!/usr/bin/python3
"""Writes the fixtures of the chirality and stereo-from-coordinates tests
(tests/chem/perceive/stereo_rdkit_test.cpp) with RDKit's answers.

stereo_3d_rdkit.txt: for the molecules of geometry_sd.txt (the three 3D SD files of
rdkit-data, whose atoms, coordinates, Kekule bonds and charges that fixture holds), RDKit's
Chem.AssignStereochemistryFrom3D answers, one tab-separated line per molecule:
  name  atoms  implicit  centres  bonds
implicit: "atom:count" for every atom with hydrogens that are not atoms of the file
(RDKit's implicit and explicit counts), joined by ","; centres: each R/S centre as
"atom=R/n1,n2,n3[,n4]" with its neighbours in descending _CIPRank, joined by ";"; bonds:
each E/Z double bond as "begin-end=Z/s1,s2" with its two stereo atoms (the neighbours of
highest _CIPRank at each end), joined by ";". "-" for none.

stereo_rdkit.txt: real SMILES of rdkit-data (the NCI sample, the WEHI set and the PubChem
examples of the NIBR substructure-filter file) with what Chem.FindPotentialStereo
(flagPossible) finds, one tab-separated line per SMILES that RDKit reads:
  source:line  smiles  heavy  tetrahedral  other  bonds  aromatic  hydrogens  charges
The heavy atoms (atomic number above 1) are numbered from 0 in the order the SMILES writes
them. tetrahedral: the positions of potential tetrahedral centres; other: those of other
atom stereo (square planar and the like); bonds: potential stereo double bonds as
"a-b" position pairs; the last three describe the reading (scripts/crosscheck_smiles.py).
Lists are joined by ","; "-" for none.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_stereo_fixture.py tests/data
"""
import csv
import os
import sys

from rdkit import Chem, RDLogger, rdBase

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from crosscheck_smiles import rdkit_molecules, reading_fields, smiles_lines  # noqa: E402
from make_geometry_fixture import SD_FILES  # noqa: E402  (the molecules of geometry_sd.txt)

DATA = "/usr/share/RDKit"
SMILES_SOURCES = [
    ("nci", f"{DATA}/Data/NCI/first_5K.smi", 0),
    ("wehi", f"{DATA}/Data/Pains/test_data/wehi_mols.csv", 0),
]
NIBR = f"{DATA}/Contrib/NIBRSubstructureFilters/SubstructureFilter_HitTriaging_wPubChemExamples.csv"


def joined(items):
    return ",".join(items) or "-"


def cip_rank(atom):
    return int(atom.GetProp("_CIPRank"))


def describe_3d(mol):
    Chem.AssignStereochemistryFrom3D(mol)
    implicit = [f"{a.GetIdx()}:{a.GetTotalNumHs(includeNeighbors=False)}" for a in mol.GetAtoms()
                if a.GetTotalNumHs(includeNeighbors=False)]
    centres = []
    for atom in mol.GetAtoms():
        if not atom.HasProp("_CIPCode"):
            continue
        nbrs = sorted(atom.GetNeighbors(), key=cip_rank, reverse=True)
        centres.append(f"{atom.GetIdx()}={atom.GetProp('_CIPCode')}/" + ",".join(str(n.GetIdx()) for n in nbrs))
    bonds = []
    for bond in mol.GetBonds():
        stereo = bond.GetStereo()
        if stereo not in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            continue
        begin, end = bond.GetBeginAtom(), bond.GetEndAtom()
        s1, s2 = bond.GetStereoAtoms()
        # The stereo atoms of E/Z are the neighbours of highest rank at each end.
        for at, other, chosen in ((begin, end, s1), (end, begin, s2)):
            best = max((n for n in at.GetNeighbors() if n.GetIdx() != other.GetIdx()), key=cip_rank)
            if best.GetIdx() != chosen:
                sys.exit(f"{mol.GetProp('_Name')}: stereo atom {chosen} is not the top-ranked neighbour")
        label = "Z" if stereo == Chem.BondStereo.STEREOZ else "E"
        bonds.append(f"{begin.GetIdx()}-{end.GetIdx()}={label}/{s1},{s2}")
    return [joined(implicit), ";".join(centres) or "-", ";".join(bonds) or "-"]


def write_3d(out):
    out.write(f"# RDKit {rdBase.rdkitVersion} AssignStereochemistryFrom3D on the molecules of geometry_sd.txt; "
              "written by tests/data/make_stereo_fixture.py\n")
    for tag, path in SD_FILES:
        for i, mol in enumerate(Chem.SDMolSupplier(path, removeHs=False)):
            out.write("\t".join([f"{tag}/{i}", str(mol.GetNumAtoms())] + describe_3d(mol)) + "\n")


def describe_smiles(mol):
    heavy = [a.GetIdx() for a in mol.GetAtoms() if a.GetAtomicNum() > 1]
    position = {idx: p for p, idx in enumerate(heavy)}
    tetrahedral, other, bonds = [], [], []
    for info in Chem.FindPotentialStereo(mol, cleanIt=False, flagPossible=True):
        if info.type == Chem.StereoType.Bond_Double:
            bond = mol.GetBondWithIdx(info.centeredOn)
            ends = sorted(position[i] for i in (bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()))
            bonds.append(f"{ends[0]}-{ends[1]}")
        elif info.centeredOn in position:
            target = tetrahedral if info.type == Chem.StereoType.Atom_Tetrahedral else other
            target.append(position[info.centeredOn])
    return [str(len(heavy)), joined(str(p) for p in sorted(tetrahedral)), joined(str(p) for p in sorted(other)),
            joined(sorted(bonds))] + reading_fields(mol)


def nibr_examples():
    with open(NIBR, encoding="utf-8", newline="") as handle:
        for row_number, row in enumerate(csv.DictReader(handle), 2):
            for column in ("EX1", "EX2", "EX3", "EX4", "EX5"):
                text = (row.get(column) or "").strip()
                if text:
                    yield f"{row_number}{column[-1]}", text


def write_smiles(out):
    out.write(f"# RDKit {rdBase.rdkitVersion} FindPotentialStereo on real SMILES of rdkit-data; "
              "written by tests/data/make_stereo_fixture.py\n")
    sources = [(name, ((str(n), t) for n, t in smiles_lines(path, column, None)))
               for name, path, column in SMILES_SOURCES]
    sources.append(("nibr", nibr_examples()))
    for name, lines in sources:
        for number, text, mol in rdkit_molecules(lines):
            out.write("\t".join([f"{name}:{number}", text] + describe_smiles(mol)) + "\n")


def main():
    RDLogger.DisableLog("rdApp.*")
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for _, path in SD_FILES:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
    with open(os.path.join(folder, "stereo_3d_rdkit.txt"), "w") as out:
        write_3d(out)
    with open(os.path.join(folder, "stereo_rdkit.txt"), "w") as out:
        write_smiles(out)


if __name__ == "__main__":
    main()
