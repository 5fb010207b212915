#!/usr/bin/python3
"""Copies python3-openbabel's examples/hashizume.cif (a data_global block, then 20 crystal
structures of two acylureas at 98-374 K, P -1, hydrogens as sites; the 4 blocks from
368 K on hold a disordered chain) into crystal_hashizume.cif.gz, and writes what gemmi's
small-structure reader and Open Babel's CIF reader make of each block to
crystal_hashizume.txt, for the checks of the crystal block reader:

  "block NAME", "cell a b c alpha beta gamma" (angstrom, degrees), "hm NAME" (the
  Hermann-Mauguin name), one "site LABEL SYMBOL x y z occupancy" line per atom site in
  file order, "formula F" (the Hill formula of the sites of occupancy above 0.55),
  "openbabel N" (the number of separate molecules Open Babel's reader makes of the block
  text), then "end".

It also packs the example files of cif2hkl and drawxtl (FILES) into crystal_cif_files.gz,
each after a line "#### FILE NAME", and writes what gemmi reads of them to
crystal_cif_files.txt: "file NAME", then "error MESSAGE" for a file gemmi refuses, else
per block with a cell "block NAME", "cell ...", one "site LABEL ELEMENT CHARGE x y z"
line per site and "end".
"""
import collections
import gzip
import os
import shutil
import sys

import gemmi
from openbabel import openbabel, pybel

PATH = "/usr/share/doc/python3-openbabel/examples/hashizume.cif"
FILES = [
    "/usr/share/doc/cif2hkl/examples/2104737.cif",
    "/usr/share/doc/cif2hkl/examples/9013104.cif",
    "/usr/share/doc/cif2hkl/examples/Al.cif",
    "/usr/share/doc/cif2hkl/examples/LaMnO3.cif",
    "/usr/share/doc/drawxtl/examples/cesi182.cif",
    "/usr/share/doc/drawxtl/examples/imma.cif",
    "/usr/share/doc/drawxtl/examples/cif_test.cif",
    "/usr/share/doc/drawxtl/examples/cszn_mod.cif",
]
HERE = os.path.dirname(os.path.abspath(__file__))


def hill(symbols):
    counts = collections.Counter(symbols)
    order = (["C", "H"] if "C" in counts else []) + sorted(s for s in counts if "C" not in counts or s not in "CH")
    return "".join(s + (str(counts[s]) if counts[s] > 1 else "") for s in order)


def structure(block, out):
    """gemmi's small structure of the block, its "block" and "cell" lines appended to out."""
    st = gemmi.make_small_structure_from_block(block)
    c = st.cell
    out.append("block " + block.name)
    out.append("cell %r %r %r %r %r %r" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
    return st


def block_texts(text):
    """The text of each block, cut at the lines that start with data_."""
    starts = [i for i, line in enumerate(text.split("\n")) if line.startswith("data_")]
    lines = text.split("\n")
    return [("\n".join(lines[s:e]) + "\n") for s, e in zip(starts, starts[1:] + [len(lines)])]


def main():
    if not os.path.exists(PATH):
        sys.exit("missing " + PATH + ": install python3-openbabel")
    with open(PATH, "rb") as src, gzip.GzipFile(os.path.join(HERE, "crystal_hashizume.cif.gz"), "wb",
                                                 mtime=0) as dst:
        shutil.copyfileobj(src, dst)
    with open(PATH, encoding="latin-1") as f:
        texts = block_texts(f.read())
    openbabel.obErrorLog.SetOutputLevel(0)
    out = ["# Written by tests/data/make_crystal_cif_fixture.py from " + PATH]
    for block, text in zip(gemmi.cif.read(PATH), texts):
        if block.find_value("_cell_length_a") is None:
            continue
        st = structure(block, out)
        out.append("hm " + st.spacegroup_hm)
        kept = []
        for site in st.sites:
            out.append("site %s %s %r %r %r %r" % (site.label, site.type_symbol, site.fract.x, site.fract.y,
                                                   site.fract.z, site.occ))
            if site.occ > 0.55:
                kept.append(site.element.name)
        out.append("formula " + hill(kept))
        mol = pybel.readstring("cif", text).OBMol
        out.append("openbabel %d" % len(mol.Separate()))
        out.append("end")
    with open(os.path.join(HERE, "crystal_hashizume.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
    write_files()


def write_files():
    missing = [p for p in FILES if not os.path.exists(p)]
    if missing:
        sys.exit("missing " + " ".join(missing) + ": install cif2hkl and drawxtl")
    packed, out = b"", ["# Written by tests/data/make_crystal_cif_fixture.py"]
    for path in FILES:
        name = os.path.basename(path)
        with open(path, "rb") as f:
            packed += b"#### FILE " + name.encode() + b"\n" + f.read()
        out.append("file " + name)
        try:
            document = gemmi.cif.read(path)
        except Exception as error:  # gemmi's parse errors
            out.append("error " + str(error).split(": ", 1)[-1])
            continue
        for block in document:
            if block.find_value("_cell_length_a") is None:
                continue
            for site in structure(block, out).sites:
                out.append("site %s %s %d %r %r %r" % (site.label, site.element.name, site.charge, site.fract.x,
                                                       site.fract.y, site.fract.z))
            out.append("end")
    with gzip.GzipFile(os.path.join(HERE, "crystal_cif_files.gz"), "wb", mtime=0) as f:
        f.write(packed)
    with open(os.path.join(HERE, "crystal_cif_files.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
