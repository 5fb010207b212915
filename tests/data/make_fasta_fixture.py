#!/usr/bin/python3
"""Writes tests/data/fasta_rdkit.txt, the fixture of the FASTA real-data test
(tests/chem/formats/fasta_real_data_test.cpp), from the protein FASTA files of
python-biopython-doc: the size of RDKit's peptide for each record, and Open Babel's InChI of
RDKit's peptide for every window of 8 residues.

Lines, tab separated:
  R  file:record  residues  heavy atoms  bonds        (Chem.MolFromFASTA of the record)
  W  file:record:start  sequence  InChI               (the 8 residues from 1-based start)
The InChI is Open Babel's of RDKit's neutral peptide (via a molfile). Windows containing a
letter without a template in RDKit (B, J, O, U, X, Z) are left out.

Test-only: RDKit and Open Babel serve as peers; the toolkit never links them.
Run: /usr/bin/python3 tests/data/make_fasta_fixture.py tests/data
"""
import os
import sys

from openbabel import openbabel as ob
from rdkit import Chem, RDLogger

DOC = "/usr/share/doc/python-biopython-doc"
FILES = [
    ("alpha", f"{DOC}/Doc/examples/alpha.faa"),
    ("beta", f"{DOC}/Doc/examples/beta.faa"),
    ("NC_005816", f"{DOC}/Tests/GenBank/NC_005816.faa"),
]
WINDOW = 8


def records(path):
    title, seq = None, []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                if title is not None:
                    yield title, "".join(seq)
                title, seq = line[1:], []
            elif line:
                seq.append(line)
    if title is not None:
        yield title, "".join(seq)


def main(out_dir):
    RDLogger.DisableLog("rdApp.*")
    ob.obErrorLog.SetOutputLevel(0)
    conv = ob.OBConversion()
    conv.SetInAndOutFormats("mol", "inchi")
    lines = []
    for name, path in FILES:
        for number, (title, seq) in enumerate(records(path), 1):
            mol = Chem.MolFromFASTA(seq)
            lines.append(f"R\t{name}:{number}\t{len(seq)}\t{mol.GetNumHeavyAtoms()}\t{mol.GetNumBonds()}\n")
            for start in range(len(seq) - WINDOW + 1):
                window = seq[start:start + WINDOW]
                if any(c in "BJOUXZ" for c in window):
                    continue
                peptide = Chem.MolFromFASTA(window)
                obmol = ob.OBMol()
                conv.ReadString(obmol, Chem.MolToMolBlock(peptide))
                inchi = conv.WriteString(obmol).strip()
                lines.append(f"W\t{name}:{number}:{start + 1}\t{window}\t{inchi}\n")
    with open(os.path.join(out_dir, "fasta_rdkit.txt"), "w") as out:
        out.writelines(lines)
    print(f"{sum(1 for l in lines if l[0] == 'R')} records, {sum(1 for l in lines if l[0] == 'W')} windows")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
