#!/usr/bin/python3
"""Writes tests/data/layout_stereo_rdkit.txt: real SMILES with stereo, RDKit's canonical
isomeric SMILES of each, and whether RDKit's own drawing keeps that stereo through an SD
file, for tests/chem/depict/layout_stereo_real_test.cpp.

Test-only: RDKit serves as a judge and a peer; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_layout_stereo_fixture.py > tests/data/layout_stereo_rdkit.txt

Sources (Debian's rdkit-data), read as tests/data/make_smiles_writer_fixture.py reads
them: the PubChem example structures of the NIBR substructure filters, the isomeric
SMILES RDKit writes from the 3D SD files egfr.sdf, cdk2.sdf and bzr.sdf, and the NCI
sample. Only molecules whose canonical SMILES has tetrahedral or cis/trans stereo ("@",
"/" or "\\") are kept.

One line per molecule, tab-separated:
  source:item  smiles  rdkit  peer
rdkit is Chem.MolToSmiles of RDKit's reading (canonical, isomeric). peer is "kept" when
RDKit's own drawing (Compute2DCoords, WedgeMolBonds, MolToMolBlock, read back with
MolFromMolBlock) gives the same canonical SMILES again, else "lost".
"""
import os
import sys

from rdkit import Chem, RDLogger, rdBase
from rdkit.Chem import rdDepictor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from crosscheck_smiles import smiles_lines  # noqa: E402  (the same reading of the files)
from make_smiles_writer_fixture import PUBCHEM, SD_SOURCES, fixture_mol, pubchem_examples, sd_smiles  # noqa: E402

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"


def peer_keeps(mol, canonical):
    drawn = Chem.Mol(mol)
    rdDepictor.Compute2DCoords(drawn)
    Chem.WedgeMolBonds(drawn, drawn.GetConformer())
    back = Chem.MolFromMolBlock(Chem.MolToMolBlock(drawn))
    return back is not None and Chem.MolToSmiles(back) == canonical


def row(name, text):
    mol = fixture_mol(text)
    if mol is None:
        return None
    canonical = Chem.MolToSmiles(mol)
    if not any(c in canonical for c in "@/\\"):
        return None
    return "\t".join([name, text, canonical, "kept" if peer_keeps(mol, canonical) else "lost"])


def main():
    RDLogger.DisableLog("rdApp.*")
    items = [(f"pubchem:{item}", text) for item, text in pubchem_examples()]
    for name, path in SD_SOURCES:
        items += [(f"{name}:{number}", text) for number, text in sd_smiles(path)]
    items += [(f"nci:{number}", text) for number, text in smiles_lines(NCI, 0, None)]
    sys.stdout.write(f"# real SMILES with stereo, RDKit {rdBase.rdkitVersion}'s canonical SMILES and whether its "
                     "own SD drawing keeps them; written by tests/data/make_layout_stereo_fixture.py\n")
    for name, text in items:
        line = row(name, text)
        if line is not None:
            sys.stdout.write(line + "\n")


if __name__ == "__main__":
    for path in [PUBCHEM, NCI] + [p for _, p in SD_SOURCES]:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install rdkit-data")
    main()
