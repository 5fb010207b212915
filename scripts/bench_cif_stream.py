#!/usr/bin/python3
"""CIF and mmCIF through the molecule streams, beside the readers called directly and
beside Open Babel's CIF reader, in one run.

Runs bench/cif_stream_bench and prints, in processor milliseconds:
- the stream reads of mmcif_6zu5.cif and mmcif_6yfy.cif with flavor 0 beside the mmCIF
  reader called directly on the same block texts (the entry's share: cutting, quoting,
  copying the block);
- 6yfy with the default flavor: the share of each read step (the steps added one at a
  time), and the read of the same entry as PDB text written by the PDB writer;
- hashizume.cif (20 crystal structures) through the stream with the default flavor beside
  Open Babel's reader of the same file (OBConversion). Open Babel's CIF reader gives one
  molecule per file (the file read with ReadFile and then Read until it answers false
  gives the first structure only), so it is given each data block of the file in turn:
  every structure of the file, as the stream reads them. The whole-file read is printed
  too.
Benchmark-only: Open Babel (python3-openbabel) is a peer here, the toolkit never links or
runs it.

Usage: /usr/bin/python3 scripts/bench_cif_stream.py [BUILD_DIR] [--rounds N]   (default build/rel)
(--rounds: the interleaved rounds of the hashizume comparison, median printed; pin the
run to one core with taskset -c N)
"""
import os
import statistics
import time

from bench_common import benchmark_run, rounds_parser, timed
from bench_crystal_openbabel import hashizume_blocks, open_babel_reads
from openbabel import openbabel as ob

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HASHIZUME = "/usr/share/doc/python3-openbabel/examples/hashizume.cif"
STEPS = [(0x10, "connectivity"), (0x18, "ring flags"), (0x1C, "bond orders"), (0x1E, "hydrogen counts"),
         (0x1F, "formal charges"), (0x3F, "secondary structure"), (0x403F, "ring flags of the flavor (0x4000)")]


def open_babel_file_reads(path):
    """The molecules with atoms Open Babel's reader gives for the file read as a file."""
    conv = ob.OBConversion()
    conv.SetInFormat("cif")
    mol, molecules = ob.OBMol(), 0
    ok = conv.ReadFile(mol, path)
    while ok:
        molecules += mol.NumAtoms() > 0
        mol = ob.OBMol()
        ok = conv.Read(mol)
    return molecules


def main():
    parser = rounds_parser(__doc__)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "rel"))
    args = parser.parse_args()
    binary = os.path.join(args.build, "bin", "cif_stream_bench")
    ob.obErrorLog.SetOutputLevel(0)

    def run(name):
        # The benchmarks count processor time, which their names carry.
        return benchmark_run(binary, name + "/process_time")

    print("%-44s %12s %12s %8s" % ("processor time", "stream ms", "direct ms", "ratio"))
    for entry in ("6zu5", "6yfy"):
        stream = run(f"BM_CIFStreamRead/{entry}")["cpu_time"]
        direct = run(f"BM_CIFDirectRead/{entry}")["cpu_time"]
        print("%-44s %12.2f %12.2f %7.2fx" % (f"mmCIF {entry}, flavor 0", stream, direct, stream / direct))

    print("6yfy read steps (default flavor 0x403F):")
    previous = run("BM_CIFStreamRead6yfySteps/0")["cpu_time"]
    total = run(f"BM_CIFStreamRead6yfySteps/{0x403F}")["cpu_time"]
    print("  %-42s %10.2f ms %5.1f%%" % ("reading (flavor 0)", previous, 100 * previous / total))
    for flavor, name in STEPS:
        now = run(f"BM_CIFStreamRead6yfySteps/{flavor}")["cpu_time"]
        print("  %-42s %10.2f ms %5.1f%%" % (name, now - previous, 100 * (now - previous) / total))
        previous = now
    pdb = run("BM_PDBStreamRead6yfy")["cpu_time"]
    print("%-44s %12.2f %12.2f %7.2fx" % ("6yfy as mmCIF / as PDB, default flavors", total, pdb, total / pdb))

    blocks = hashizume_blocks()
    # Ours and the peer in turn, --rounds times; the peer is timed as the benchmark library
    # times ours (the mean of the runs of 0.3 s of processor time after a warm-up).
    atoms, whole = open_babel_reads(blocks), open_babel_file_reads(HASHIZUME)
    ours, theirs, file_reads = [], [], []
    for _ in range(args.rounds):
        ours.append(run("BM_CIFStreamReadHashizume")["cpu_time"])
        runs, seconds = timed(lambda: open_babel_reads(blocks), clock=time.process_time)
        theirs.append(seconds / runs * 1e3)
        runs, seconds = timed(lambda: open_babel_file_reads(HASHIZUME), clock=time.process_time)
        file_reads.append(seconds / runs * 1e3)
    ratio = statistics.median(t / o for t, o in zip(theirs, ours))
    print("%-44s %12.2f %12.2f %7.2fx (median of %d rounds)" % (
        f"hashizume.cif, {len(blocks)} blocks ({atoms} atoms), peer / ours", statistics.median(ours),
        statistics.median(theirs), ratio, args.rounds))
    print("%-44s %12s %12.2f" % (f"hashizume.cif as a file ({whole} molecule)", "", statistics.median(file_reads)))

if __name__ == "__main__":
    main()
