#!/usr/bin/python3
"""Writes the fixtures of the MDL reader cross-check (tests/chem/formats/mdl_rdkit_test.cpp)
with RDKit's reading of five SD files of rdkit-data (975 records).

mdl_rdkit.txt: one tab-separated line per record, in file order:
  source:record  dimension  atoms  bonds  elements  charges  isotopes  hydrogens  bonds  centres  items...
dimension: 2 or 3 (RDKit's conformer); elements: atomic numbers joined by ","; charges,
isotopes, hydrogens: "atom:value" for the atoms with a non-zero value (hydrogens: the
atom's hydrogens that are not atoms of the file) joined by ","; bonds: "a-b:order" with
a < b in the file's own orders (read without sanitizing; 4 for an aromatic type), joined
by ","; centres: each R/S centre as "atom=R/n1,n2,n3[,n4]" with its neighbours in
descending _CIPRank (after stereo from wedges on 2D records and from the coordinates on
3D ones), joined by ";". "-" for an empty list. The items are the SD data items, two
fields each (name, value) with "\\" written "\\\\", line ends "\\n" and tabs "\\t".

mdl_rdkit_v3000.sdf.gz: the same records as RDKit's SDWriter writes them with
SetForceV3000, data items included.
mdl_rdkit_aromatic.sdf.gz: the same records written without Kekule form (aromatic bond
type 4), data items included.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_mdl_fixture.py tests/data
"""
import gzip
import io
import os
import sys

from rdkit import Chem, RDLogger

DATA = "/usr/share/RDKit"
SOURCES = [
    ("nci", f"{DATA}/Data/NCI/first_200.props.sdf"),
    ("pubchem", f"{DATA}/Projects/DbCLI/testData/pubchem.200.sdf"),
    ("bzr", f"{DATA}/Projects/DbCLI/testData/bzr.sdf"),
    ("egfr", f"{DATA}/Contrib/PBF/testData/egfr.sdf"),
    ("cdk2", f"{DATA}/Contrib/Fastcluster/testdata/cdk2.sdf"),
]


def joined(items, separator=","):
    return separator.join(items) or "-"


def escaped(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def centres(mol):
    if mol.GetNumConformers() and mol.GetConformer().Is3D():
        Chem.AssignStereochemistryFrom3D(mol)
    else:
        Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    out = []
    for atom in mol.GetAtoms():
        if not atom.HasProp("_CIPCode"):
            continue
        nbrs = sorted(atom.GetNeighbors(), key=lambda n: -int(n.GetProp("_CIPRank")))
        out.append(f"{atom.GetIdx()}={atom.GetProp('_CIPCode')}/" + ",".join(str(n.GetIdx()) for n in nbrs))
    return joined(out, ";")


def describe(source, index, raw, mol):
    dimension = 3 if mol.GetNumConformers() and mol.GetConformer().Is3D() else 2
    atoms = mol.GetAtoms()
    elements = [str(a.GetAtomicNum()) for a in atoms]
    charges = [f"{a.GetIdx()}:{a.GetFormalCharge()}" for a in atoms if a.GetFormalCharge()]
    isotopes = [f"{a.GetIdx()}:{a.GetIsotope()}" for a in atoms if a.GetIsotope()]
    hydrogens = [f"{a.GetIdx()}:{a.GetTotalNumHs()}" for a in atoms if a.GetTotalNumHs()]
    bonds = []
    for b in raw.GetBonds():
        order = 4 if b.GetBondType() == Chem.BondType.AROMATIC else int(b.GetBondTypeAsDouble())
        a, c = sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))
        bonds.append(f"{a}-{c}:{order}")
    fields = [f"{source}:{index}", str(dimension), str(mol.GetNumAtoms()), str(mol.GetNumBonds()), joined(elements),
              joined(charges), joined(isotopes), joined(hydrogens), joined(bonds), centres(mol)]
    for name in raw.GetPropNames():
        fields += [escaped(name), escaped(raw.GetProp(name))]
    return "\t".join(fields)


def written(mols, force_v3000, kekulize):
    text = io.StringIO()
    writer = Chem.SDWriter(text)
    writer.SetForceV3000(force_v3000)
    writer.SetKekulize(kekulize)
    for mol in mols:
        writer.write(mol)
    writer.close()
    return text.getvalue()


def main():
    RDLogger.DisableLog("rdApp.*")
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    lines, mols = [], []
    for source, path in SOURCES:
        raws = Chem.SDMolSupplier(path, sanitize=False, removeHs=False)
        sanitized = Chem.SDMolSupplier(path, removeHs=False)
        for index, (raw, mol) in enumerate(zip(raws, sanitized)):
            if raw is None or mol is None:
                lines.append(f"{source}:{index}\tunread")
                continue
            lines.append(describe(source, index, raw, Chem.Mol(mol)))
            mols.append(mol)
    with open(os.path.join(folder, "mdl_rdkit.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")
    for name, force_v3000, kekulize in [("mdl_rdkit_v3000.sdf.gz", True, True),
                                        ("mdl_rdkit_aromatic.sdf.gz", False, False)]:
        with gzip.GzipFile(os.path.join(folder, name), "wb", mtime=0) as out:
            out.write(written(mols, force_v3000, kekulize).encode())


if __name__ == "__main__":
    main()
