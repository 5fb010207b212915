#!/usr/bin/python3
"""Gives every CIF and mmCIF file that the molecule streams wrote in the real-file round
trip to python3-gemmi, which must read each of them.

CIFStreamRealDataTest.WrittenAndReadAgainUnchanged leaves each written text in its
working directory as cif_stream_written_NAME_N.cif. Run that test, then this script on
that directory:

  /usr/bin/python3 scripts/check_cif_stream_written.py [DIR]   (default build/dev/tests)

For every file it prints the blocks gemmi finds, the models and atoms of the mmCIF
blocks (gemmi's macromolecular structure) or the sites of the crystal blocks (gemmi's
small structure), and exits non-zero when gemmi refuses a file or a block gives no atoms.
Test-only: gemmi is a peer here, the toolkit never links or runs it.
"""
import glob
import os
import sys

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def describe(path):
    doc = gemmi.cif.read(path)
    names = [block.name for block in doc]
    if len(set(names)) != len(names):
        raise ValueError("duplicate block names")
    models = atoms = 0
    for block in doc:
        if block.find_values("_atom_site.id"):
            st = gemmi.make_structure_from_block(block)
            models += len(st)
            count = sum(1 for _ in st[0].all())
        elif block.find_values("_chem_comp_atom.atom_id"):
            models += 1
            count = len(block.find_values("_chem_comp_atom.atom_id"))
        else:
            models += 1
            count = len(gemmi.make_small_structure_from_block(block).sites)
        if count == 0:
            raise ValueError("block %s gives no atoms" % block.name)
        atoms += count
    return len(names), models, atoms


def main():
    where = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev", "tests")
    paths = sorted(glob.glob(os.path.join(where, "cif_stream_written_*.cif")))
    if not paths:
        sys.exit("no cif_stream_written_*.cif in %s: run CIFStreamRealDataTest first" % where)
    failed = 0
    for path in paths:
        try:
            blocks, models, atoms = describe(path)
            print("%-44s %3d blocks %3d models %7d atoms" % (os.path.basename(path), blocks, models, atoms))
        except (RuntimeError, ValueError) as error:
            failed += 1
            print("%-44s refused: %s" % (os.path.basename(path), error))
    print("%d read, %d refused" % (len(paths) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
