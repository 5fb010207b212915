#!/usr/bin/python3
"""Crystal CIF reading and writing beside Open Babel's CIF reader and writer, in one run.

Runs bench/crystal_bench and times Open Babel (OBConversion from and to strings; its
reader parses the text and bonds by distance too) on the same blocks:
- building the molecules from sites already read (bonding and joining the fragments that
  the cell cut apart), beside Open Babel's whole reader on CIF texts of the same sites:
  the 16 ordered blocks of tests/data/crystal_real.txt with every coordinate wrapped into
  the cell (P -1), and the synthetic P1 cell of 3,000 water molecules of
  BM_CrystalWaterCell;
- the whole block reader on the 20 structures of tests/data/crystal_hashizume.cif.gz,
  each block's text on its own, beside Open Babel's reader on the same texts;
- the crystal writer on the 20 molecules read, beside Open Babel's CIF writer on the
  molecules its reader made.
Prints the processor milliseconds of both (the toolkit's mean, the peer's best round)
and their ratio, and the toolkit's peak heap per site on
water cells of 1,000 to 3,000 molecules (linear memory keeps it flat).
Benchmark-only: Open Babel (python3-openbabel) is a peer here, the toolkit never links or
runs it.

Usage: /usr/bin/python3 scripts/bench_crystal_openbabel.py [BUILD_DIR] [--rounds N]   (default build/rel)
"""
import gzip
import math
import os
import time

from bench_common import benchmark_run, best_of, rounds_parser
from openbabel import openbabel as ob

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURE = os.path.join(ROOT, "tests", "data", "crystal_real.txt")


def block_text(name, cell, operations, sites):
    lines = ["data_" + name]
    for tag, value in zip(("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"), cell):
        lines.append(f"_cell_{tag} {value}")
    lines += ["loop_", "_symmetry_equiv_pos_as_xyz"] + [f"'{op}'" for op in operations]
    lines += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
              "_atom_site_fract_z"]
    lines += [f"{label} {symbol} {x!r} {y!r} {z!r}" for label, symbol, x, y, z in sites]
    return "\n".join(lines) + "\n"


def wrapped_real_blocks():
    """The blocks of the fixture as CIF text, every coordinate wrapped into [0, 1)."""
    texts, name, cell, sites = [], "", [], []
    with open(FIXTURE, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "block":
                name, sites = words[1], []
            elif words[0] == "cell":
                cell = words[1:7]
            elif words[0] == "site":
                sites.append((words[1], words[2], *(float(v) - math.floor(float(v)) for v in words[3:6])))
            elif words[0] == "end":
                texts.append(block_text(name, cell, ["x,y,z", "-x,-y,-z"], sites))
    return texts


def water_cell():
    """As BM_CrystalWaterCell builds it."""
    side, edge, sites = 15, 15 * 3.1, []
    for n in range(3000):
        x, y, z = (n % side + 0.25) / side, (n // side % side + 0.25) / side, (n // (side * side) + 0.25) / side
        sites += [("O%d" % n, "O", x, y, z), ("H%da" % n, "H", x + 0.96 / edge, y, z),
                  ("H%db" % n, "H", x - 0.24 / edge, y + 0.93 / edge, z)]
    return block_text("water", [edge, edge, edge, 90, 90, 90], ["x,y,z"], sites)


def hashizume_blocks():
    """The texts of the blocks with a cell, cut at the lines that start with data_."""
    with gzip.open(os.path.join(ROOT, "tests", "data", "crystal_hashizume.cif.gz"), "rt", encoding="latin-1") as f:
        lines = f.read().split("\n")
    starts = [i for i, line in enumerate(lines) if line.startswith("data_")]
    texts = ["\n".join(lines[s:e]) + "\n" for s, e in zip(starts, starts[1:] + [len(lines)])]
    return [t for t in texts if "_cell_length_a" in t]


def open_babel_writes(mols):
    conv = ob.OBConversion()
    conv.SetOutFormat("cif")
    return sum(len(conv.WriteString(mol)) for mol in mols)


def open_babel_reads(texts):
    conv = ob.OBConversion()
    conv.SetInFormat("cif")
    atoms = 0
    for text in texts:
        mol = ob.OBMol()
        conv.ReadString(mol, text)
        atoms += mol.NumAtoms()
    return atoms


def main():
    parser = rounds_parser(__doc__)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "rel"))
    args = parser.parse_args()
    binary = os.path.join(args.build, "bin", "crystal_bench")
    ob.obErrorLog.SetOutputLevel(0)
    real = wrapped_real_blocks()
    water = [water_cell()]
    rows = []
    hashizume = hashizume_blocks()
    for bench, texts, rounds in (("BM_CrystalRealBlocks", real, 10 * args.rounds),
                                 ("BM_CrystalWaterCell", water, args.rounds),
                                 ("BM_CrystalReadHashizume", hashizume, 10 * args.rounds)):
        ours = benchmark_run(binary, bench)["cpu_time"]
        atoms, theirs = best_of(lambda: open_babel_reads(texts), rounds, clock=time.process_time)
        rows.append((f"{bench} ({len(texts)} blocks, {atoms} atoms)", ours, theirs * 1e3))
    conv = ob.OBConversion()
    conv.SetInFormat("cif")
    mols = []
    for text in hashizume:
        mols.append(ob.OBMol())
        conv.ReadString(mols[-1], text)
    ours = benchmark_run(binary, "BM_CrystalWriteHashizume")["cpu_time"]
    _, theirs = best_of(lambda: open_babel_writes(mols), 10 * args.rounds, clock=time.process_time)
    rows.append((f"BM_CrystalWriteHashizume ({len(mols)} molecules)", ours, theirs * 1e3))
    print("%-52s %12s %12s %8s" % ("processor time", "toolkit ms", "peer ms", "ratio"))
    for name, a, b in rows:
        print("%-52s %12.2f %12.2f %7.1fx" % (name, a, b, b / a))
    print("peak heap of one water cell (toolkit):")
    for count in (1000, 2000, 3000):
        run = benchmark_run(binary, f"BM_CrystalWaterCellHeap/{count}/iterations:1")
        print(f"  {count:5d} molecules: {run['peak_bytes'] / 1e6:8.2f} MB, {run['peak_bytes_per_site']:7.0f} B/site")


if __name__ == "__main__":
    main()
