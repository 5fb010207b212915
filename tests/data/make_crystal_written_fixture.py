#!/usr/bin/python3
"""Gives the crystal writer's texts of the real-data molecules to python3-gemmi's
small-structure reader and Open Babel's CIF reader, for the peer check of the writer.

The texts are what CrystalCifRealDataTest.WrittenTextsReadByOtherPrograms writes: the 20
structures of hashizume.cif and the blocks of the cif2hkl and drawxtl examples that read,
one data block each. When the writer's text changes, that test leaves the new text in
crystal_written.cif of its working directory; give it to this script:

  /usr/bin/python3 tests/data/make_crystal_written_fixture.py [WRITTEN_CIF]

It copies the text to crystal_written.cif.gz (gzip, no name or time in the header) and
writes crystal_written_peers.txt: per block "block NAME", "cell a b c alpha beta gamma"
(angstrom, degrees) and one "site LABEL ELEMENT x y z" line per site as gemmi reads them,
"operations N" (the rows of _symmetry_equiv_pos_as_xyz), "openbabel ATOMS FORMULA" (the
atoms of the molecule Open Babel's reader makes of the block's text alone and their Hill
formula), then "end". Without an argument it reads the committed gzip copy again.
"""
import collections
import gzip
import os
import sys

import gemmi
from openbabel import openbabel

HERE = os.path.dirname(os.path.abspath(__file__))
GZIP = os.path.join(HERE, "crystal_written.cif.gz")


def hill(symbols):
    counts = collections.Counter(symbols)
    order = (["C", "H"] if "C" in counts else []) + sorted(s for s in counts if "C" not in counts or s not in "CH")
    return "".join(s + (str(counts[s]) if counts[s] > 1 else "") for s in order)


def block_texts(text):
    """The text of each block, cut at the lines that start with data_."""
    lines = text.split("\n")
    starts = [i for i, line in enumerate(lines) if line.startswith("data_")]
    return ["\n".join(lines[s:e]) + "\n" for s, e in zip(starts, starts[1:] + [len(lines)])]


def main():
    if len(sys.argv) > 1:
        with open(sys.argv[1], "rb") as f:
            data = f.read()
        with open(GZIP, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as out:
            out.write(data)
    with gzip.open(GZIP, "rb") as f:
        text = f.read().decode("utf-8")
    openbabel.obErrorLog.SetOutputLevel(0)
    conv = openbabel.OBConversion()
    conv.SetInFormat("cif")
    out = ["# Written by tests/data/make_crystal_written_fixture.py"]
    for block_text in block_texts(text):
        (block,) = gemmi.cif.read_string(block_text)
        st = gemmi.make_small_structure_from_block(block)
        c = st.cell
        out.append("block " + block.name)
        out.append("cell %r %r %r %r %r %r" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
        out.append("operations %d" % len(block.find_values("_symmetry_equiv_pos_as_xyz")))
        for site in st.sites:
            f = site.fract
            out.append("site %s %s %r %r %r" % (site.label, site.element.name, f.x, f.y, f.z))
        mol = openbabel.OBMol()
        if not conv.ReadString(mol, block_text):
            sys.exit("Open Babel did not read block " + block.name)
        symbols = [openbabel.GetSymbol(a.GetAtomicNum()) for a in openbabel.OBMolAtomIter(mol)]
        out.append("openbabel %d %s" % (mol.NumAtoms(), hill(symbols)))
        out.append("end")
    with open(os.path.join(HERE, "crystal_written_peers.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
