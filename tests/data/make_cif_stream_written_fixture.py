#!/usr/bin/python3
"""Gives every CIF and mmCIF file that the molecule streams write in the real-file round
trip to python3-gemmi, which must read each of them, and records what it reads.

CIFStreamRealDataTest.WrittenAndReadAgainUnchanged checks each text it writes against
cif_stream_written_gemmi.txt, and with QZ_CIF_STREAM_WRITTEN_DIR=DIR in its environment
leaves each in DIR as cif_stream_written_NAME_N.cif (hashizume.cif's 20 crystals, 1A8O,
and 6yfy's 26 conformers in one file). When a writer's text changes, that test fails; run
it with the variable set, then this script on the directory:

  QZ_CIF_STREAM_WRITTEN_DIR=DIR build/test/bin/chem_cif_tests --gtest_filter='CIFStreamRealDataTest.*'
  /usr/bin/python3 tests/data/make_cif_stream_written_fixture.py DIR

It fails when gemmi refuses a file (a grammar error, duplicate block names) or a block
gives no atoms, and otherwise writes cif_stream_written_gemmi.txt: per file "file NAME
BYTES CRC32" of the text gemmi read, then per data block "block NAME ATOMS" (the atoms of
the first model of gemmi's macromolecular structure for an `_atom_site` block, of the
component table for a chemical component, else the sites of gemmi's small structure).
"""
import glob
import os
import sys
import zlib

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))


def block_atoms(block):
    if block.find_values("_atom_site.id"):
        return sum(1 for _ in gemmi.make_structure_from_block(block)[0].all())
    if block.find_values("_chem_comp_atom.atom_id"):
        return len(block.find_values("_chem_comp_atom.atom_id"))
    return len(gemmi.make_small_structure_from_block(block).sites)


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    doc = gemmi.cif.read_string(data.decode("utf-8"))
    lines = ["file %s %d %d" % (os.path.basename(path), len(data), zlib.crc32(data))]
    for block in doc:
        atoms = block_atoms(block)
        if atoms == 0:
            raise ValueError("block %s gives no atoms" % block.name)
        lines.append("block %s %d" % (block.name, atoms))
    return lines


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_cif_stream_written_fixture.py DIR (the test's QZ_CIF_STREAM_WRITTEN_DIR)")
    where = sys.argv[1]
    paths = sorted(glob.glob(os.path.join(where, "cif_stream_written_*.cif")))
    if not paths:
        sys.exit("no cif_stream_written_*.cif in %s: run CIFStreamRealDataTest first" % where)
    out = ["# Written by tests/data/make_cif_stream_written_fixture.py"]
    for path in paths:
        try:
            out += describe(path)
        except (RuntimeError, ValueError) as error:
            sys.exit("gemmi refused %s: %s" % (os.path.basename(path), error))
    with open(os.path.join(HERE, "cif_stream_written_gemmi.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("gemmi read all %d files" % len(paths))


if __name__ == "__main__":
    main()
