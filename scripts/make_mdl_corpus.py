#!/usr/bin/python3
"""Writes the seed corpus of fuzz/mdl_fuzz.cpp into fuzz/corpus/mdl/.

Records of the SD files of rdkit-data (V2000 2D and 3D, with data items), the same
records as RDKit writes them in V3000 and with aromatic bond types (the fixtures of
tests/data/make_mdl_fixture.py), and small hand-made records: stereo collections,
property lines, RD file and query-file framing. Each seed starts with one flavor byte.
Run from anywhere.
"""

import gzip
import hashlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fuzz", "corpus", "mdl")
DATA = os.path.join(HERE, "..", "tests", "data")
SOURCES = [
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
]

HAND_MADE = [
    # Stereo collections, keywords, continuation lines.
    "v3\n  -QZChem-          2D\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
    "M  V30 COUNTS 3 2 0 0 1\nM  V30 BEGIN ATOM\nM  V30 10 C 0 0 0 0 CFG=1\nM  V30 20 N 1.5 0 0 0 CHG=1 -\n"
    "M  V30 MASS=15\nM  V30 30 R# 3 0 0 0 RGROUPS=(1 2)\nM  V30 END ATOM\nM  V30 BEGIN BOND\n"
    "M  V30 1 1 10 20 CFG=1\nM  V30 2 2 20 30 CFG=2\nM  V30 END BOND\nM  V30 BEGIN COLLECTION\n"
    "M  V30 MDLV30/STERAC1 ATOMS=(1 10)\nM  V30 MDLV30/STEABS ATOMS=(1 20)\nM  V30 END COLLECTION\n"
    "M  V30 BEGIN SGROUP\nM  V30 1 SUP 0\nM  V30 END SGROUP\nM  V30 END CTAB\nM  END\n> <a>\n1\n\n$$$$\n",
    # Property block lines.
    "p\n  -QZChem-          2D\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  4  1  3  0  0  0  0  0  0  0  0\n"
    "    1.5000    0.0000    0.0000 R#  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  6\nM  CHG  1   1  -1\nM  RAD  1   1   2\nM  ISO  1   1  13\nM  RGP  1   2   3\n"
    "A    1\nalias\nG    1\ngroup\nM  STY  1   1 SUP\nM  END\n> <x> (1)\nline\n\nnext\n\n$$$$\n",
    # RD file with data fields and a reaction.
    "$RDFILE 1\n$DATM 01/01/01\n$MFMT $MIREG 1\nm\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0\nM  END\n$DTYPE A\n$DATUM 1\n$RFMT\n$RXN\n\n\n\n  1  1\n"
    "$MOL\n$MFMT\nn\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n",
    # Query file framing.
    "$MDL  REV  1\n$MOL\n$HDR\nq\n\n\n$END HDR\n$CTAB\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0\nM  END\n$END CTAB\n$RGP\n1\n$END RGP\n$END MOL\n$$$$\n",
]


def records(text, count):
    parts = [p + "$$$$\n" for p in text.split("$$$$\n") if p.strip()]
    return parts[:count]


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = []
    for path in SOURCES:
        with open(path) as f:
            seeds += records(f.read(), 3)
    for name in ("mdl_rdkit_v3000.sdf.gz", "mdl_rdkit_aromatic.sdf.gz"):
        with gzip.open(os.path.join(DATA, name), "rt") as f:
            seeds += records(f.read(), 4)
    seeds += HAND_MADE
    for i, seed in enumerate(seeds):
        data = bytes([i % 256]) + seed.encode()
        name = hashlib.sha1(data).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
