#!/usr/bin/python3
"""Writes tests/data/secondary_structure.txt: the secondary structure that Debian's DSSP
(mkdssp) assigns to the residues of three protein files of rdkit-data, and the files'
own HELIX and SHEET records, for tests/chem/perceive/secondary_structure_real_data_test.cpp
(whose atoms come from geometry_pdb.txt, written by make_geometry_fixture.py).

Test-only: DSSP serves as a peer for cross-checks; the toolkit never runs it.
Needs the Debian package dssp. Run:
    /usr/bin/python3 tests/data/make_secondary_structure_fixture.py > tests/data/secondary_structure.txt

Lines:
  P name                                    a structure
  D chain number icode letter               DSSP's letter of a residue (H G I E B T S P, or -)
  H chain first icode chain last icode class      a HELIX record
  S chain first icode chain last icode sense      a SHEET record (one strand)
A blank chain or insertion code is written "_".
"""
import os
import subprocess
import sys
import tempfile

PDB_DIR = "/usr/share/RDKit/Contrib/CalcLigRMSD/data/"
NAMES = ["5dpv", "5dt0", "6c83"]


def blank(c):
    return "_" if c == " " else c


def dssp_letters(path):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.dssp")
        subprocess.run(["mkdssp", "--output-format", "dssp", path, out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        lines = open(out).read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("  #  RESIDUE"))
    for line in lines[start + 1:]:
        if line[13] == "!":  # chain break
            continue
        yield line[11], int(line[5:10]), line[10], line[16] if line[16] != " " else "-"


def records(path):
    for line in open(path):
        line = line.rstrip("\n").ljust(80)
        if line.startswith("HELIX "):
            yield "H %s %d %s %s %d %s %d" % (blank(line[19]), int(line[21:25]), blank(line[25]), blank(line[31]),
                                             int(line[33:37]), blank(line[37]), int(line[38:40]))
        elif line.startswith("SHEET "):
            yield "S %s %d %s %s %d %s %d" % (blank(line[21]), int(line[22:26]), blank(line[26]), blank(line[32]),
                                             int(line[33:37]), blank(line[37]), int(line[38:40]))


def main():
    version = subprocess.run(["mkdssp", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    out = sys.stdout
    out.write("# DSSP letters (%s) and HELIX/SHEET records of rdkit-data protein files\n" % version.strip())
    out.write("# P name | D chain number icode letter | H/S chain first icode chain last icode class-or-sense\n")
    for name in NAMES:
        path = PDB_DIR + name + ".pdb"
        out.write("P %s\n" % name)
        for chain, number, icode, letter in dssp_letters(path):
            out.write("D %s %d %s %s\n" % (blank(chain), number, blank(icode), letter))
        for line in records(path):
            out.write(line + "\n")


if __name__ == "__main__":
    main()
