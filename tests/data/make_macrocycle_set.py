#!/usr/bin/python3
"""Writes tests/data/macrocycles.smi: real molecules with a ring of 9 to 64 atoms, for the
macrocycle layout's quality report (scripts/layout_quality.py --sets macro) and benchmark
(bench/layout_bench.cpp, BM_Layout2DMacrocycles).

Test-only: RDKit picks the molecules; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_macrocycle_set.py > tests/data/macrocycles.smi

Sources (Debian's rdkit-data): the NCI sample, the WEHI set, the PubChem example
structures of the NIBR substructure filters and the ChEMBL sample of those filters'
examples; then six drugs written here by name, each checked against its molecular
formula. A molecule is kept when RDKit reads it and one of its smallest rings (SSSR) has
9 to 64 atoms; each SMILES once.

One line per molecule: SMILES, a space, source:item.
"""
import csv
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from crosscheck_smiles import smiles_lines  # noqa: E402  (the same reading of the files)
from make_smiles_writer_fixture import SMILES_SOURCES, pubchem_examples  # noqa: E402

CHEMBL = "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv"

# Named drugs: (name, formula, SMILES without stereo).
DRUGS = [
    ("erythromycin", "C37H67NO13",
     "CCC1C(C(C(C(=O)C(CC(C(C(C(C(C(=O)O1)C)OC2CC(C(C(O2)C)O)(C)OC)C)OC3C(C(CC(O3)C)N(C)C)O)(C)O)C)C)O)(C)O"),
    ("clarithromycin", "C38H69NO13",
     "CCC1C(C(C(C(=O)C(CC(C(C(C(C(C(=O)O1)C)OC2CC(C(C(O2)C)O)(C)OC)C)OC3C(C(CC(O3)C)N(C)C)O)(C)OC)C)C)O)(C)O"),
    ("azithromycin", "C38H72N2O12",
     "CCC1C(C(C(N(CC(CC(C(C(C(C(C(=O)O1)C)OC2CC(C(C(O2)C)O)(C)OC)C)OC3C(C(CC(O3)C)N(C)C)O)(C)O)C)C)C)O)(C)O"),
    ("cyclosporin", "C62H111N11O12",
     "CCC1C(=O)N(CC(=O)N(C(C(=O)NC(C(=O)N(C(C(=O)NC(C(=O)NC(C(=O)N(C(C(=O)N(C(C(=O)N(C(C(=O)N(C(C(=O)N1)"
     "C(C(C)CC=CC)O)C)C(C)C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C"),
    ("tacrolimus", "C44H69NO12",
     "CC1CC(C2C(CC(C(O2)(C(=O)C(=O)N3CCCCC3C(=O)OC(C(C(CC(=O)C(C=C(C1)C)CC=C)O)C)C(=CC4CCC(C(C4)OC)O)C)O)C)OC)OC"),
    ("sirolimus", "C51H79NO13",
     "CC1CCC2CC(C(=CC=CC=CC(CC(C(=O)C(C(C(=CC(C(=O)CC(OC(=O)C3CCCCN3C(=O)C(=O)C1(O2)O)C(C)CC4CCC(C(C4)OC)O)C)C)O)"
     "OC)C)C)C)OC"),
]


def has_macrocycle(mol):
    return any(9 <= len(ring) <= 64 for ring in mol.GetRingInfo().AtomRings())


def chembl():
    with open(CHEMBL, encoding="utf-8", newline="") as handle:
        for record in csv.DictReader(handle):
            yield record["chemblid"], record["smiles"]


def main():
    RDLogger.DisableLog("rdApp.*")
    sources = [(name, ((str(n), t) for n, t in smiles_lines(path, column, None)))
               for name, path, column in SMILES_SOURCES]
    sources += [("pubchem", pubchem_examples()), ("chembl", chembl())]
    seen = set()
    print("# molecules with a ring of 9 to 64 atoms; written by tests/data/make_macrocycle_set.py")
    for source, items in sources:
        for item, text in items:
            if " " in text or "\t" in text or text in seen:
                continue
            mol = Chem.MolFromSmiles(text)
            if mol is None or not has_macrocycle(mol):
                continue
            seen.add(text)
            print(f"{text} {source}:{item}")
    for name, formula, text in DRUGS:
        mol = Chem.MolFromSmiles(text)
        if mol is None or CalcMolFormula(mol) != formula or not has_macrocycle(mol):
            sys.exit(f"{name}: not {formula} with a large ring")
        print(f"{text} drug:{name}")


if __name__ == "__main__":
    main()
