#!/usr/bin/python3
"""SD writing beside RDKit and Open Babel, interleaved, in processor time, on the same molecules.

What is timed is what a program pays to write an SD file of molecules it has read: the
7300 records of egfr.sdf of rdkit-data repeated 20 times, written to a file in /tmp.
Ours: bench/mdl_bench's BM_WriteSdfStream, QZWriteMolecule of every molecule (read by
QZReadMolecule with the default flavor, afresh and untimed every iteration) to a
qzmolostream in SD format with the default flavor. The peers: RDKit's SDWriter on a file
(molecules read by SDMolSupplier with removeHs=False, so that the same atoms are
written) and Open Babel's OBConversion writing "sdf" to a file (molecules read by it).
Each round runs ours (at least 0.3 s after 0.2 s of warm-up) and then each peer, which
writes once the molecules it has just read (a pass takes seconds; molecules written
before are not written again, as ours are not); the figures are the medians of the rounds.
Benchmark-only: RDKit (python3-rdkit) and Open Babel (python3-openbabel) are peers here;
the toolkit never links them.

Usage: scripts/bench_sd_write.py [--rounds N] [--other BINARY] [BUILD_DIR]   (default build/rel, 7 rounds)
--other times a second mdl_bench binary (say, one built before a change) in the same
rounds, interleaved with the others.
"""
import os
import statistics
import sys
import time

from openbabel import openbabel as ob
from rdkit import Chem, RDLogger

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_common import benchmark_run, rounds_parser  # noqa: E402

EGFR = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
PLAIN = "/tmp/qz_mdl_bench_egfr20.sdf"  # made by mdl_bench as well
REPEATS = 20
WRITTEN = "/tmp/qz_sd_write_bench_peer.sdf"


def make_file():
    with open(EGFR, "rb") as f:
        one = f.read()
    if not os.path.exists(PLAIN) or os.path.getsize(PLAIN) != len(one) * REPEATS:
        with open(PLAIN, "wb") as out:
            out.write(one * REPEATS)


def rdkit_molecules():
    return [m for m in Chem.SDMolSupplier(PLAIN, removeHs=False) if m is not None]


def openbabel_molecules():
    conv = ob.OBConversion()
    conv.SetInFormat("sdf")
    mols = []
    mol = ob.OBMol()
    more = conv.ReadFile(mol, PLAIN)
    while more:
        mols.append(mol)
        mol = ob.OBMol()
        more = conv.Read(mol)
    return mols


def rdkit_write(mols):
    writer = Chem.SDWriter(WRITTEN)
    for mol in mols:
        writer.write(mol)
    writer.close()


def openbabel_write(mols):
    conv = ob.OBConversion()
    conv.SetOutFormat("sdf")
    conv.WriteFile(mols[0], WRITTEN)
    for mol in mols[1:]:
        conv.Write(mol)
    conv.CloseOutFile()


def per_record_us(read, write):
    mols = read()
    start = time.process_time()
    write(mols)
    return (time.process_time() - start) / len(mols) * 1e6


def ours_us(binary):
    run = benchmark_run(binary, "BM_WriteSdfStream/process_time")
    return 1e6 / run["items_per_second"]


def main():
    parser = rounds_parser(__doc__, rounds=7)
    parser.add_argument("--other", help="a second mdl_bench binary timed in the same rounds")
    parser.add_argument("build", nargs="?", default="build/rel")
    args = parser.parse_args()
    binary = os.path.join(args.build, "bin", "mdl_bench")
    RDLogger.DisableLog("rdApp.*")
    ob.obErrorLog.SetOutputLevel(0)
    make_file()
    times = {"ours": [], "other": [], "RDKit": [], "Open Babel": []}
    for _ in range(args.rounds):
        times["ours"].append(ours_us(binary))
        if args.other:
            times["other"].append(ours_us(args.other))
        times["RDKit"].append(per_record_us(rdkit_molecules, rdkit_write))
        times["Open Babel"].append(per_record_us(openbabel_molecules, openbabel_write))
    medians = {name: statistics.median(values) for name, values in times.items() if values}
    print("SD write of egfr.sdf x20 (7300 records), medians of %d rounds, processor time" % args.rounds)
    print("%-12s %12s %10s %14s" % ("", "us/record", "vs RDKit", "vs Open Babel"))
    for name, value in medians.items():
        print("%-12s %12.2f %9.2fx %13.2fx" % (name, value, medians["RDKit"] / value, medians["Open Babel"] / value))


if __name__ == "__main__":
    main()
