#!/usr/bin/python3
"""Times reading one large molecule from SMILES against Open Babel, processor time.

Benchmark-only: Open Babel is a peer to compare with, never a dependency of the toolkit.
The shapes and sizes are those of bench/large_smiles_bench.cpp: a chain of n carbons, a
ring of n carbons and a row of n / 6 benzene rings. Open Babel reads each SMILES into a
new OBMol that is then destroyed; the benchmark reads it with QZReadSmiles into a new
molecule that is then destroyed. Rounds interleave the two (the machine's load changes
both alike); the table gives the median milliseconds per molecule and their ratio.

    /usr/bin/python3 scripts/bench_large_smiles_openbabel.py build/rel/bench/large_smiles_bench
"""

import statistics
import sys
import time

from openbabel import openbabel as ob

from bench_common import benchmark_run, rounds_parser, timed

SHAPES = [
    ("Chain", (1000, 10000, 40000), lambda n: "C" * n),
    ("Ring", (1000, 10000, 40000), lambda n: "C1" + "C" * (n - 2) + "C1"),
    # Open Babel takes tens of seconds for 40,000 atoms of benzenes: left out.
    ("Benzenes", (1002, 10002),
     lambda n: "".join("c1ccc(cc1)" if i + 1 < n // 6 else "c1ccccc1" for i in range(n // 6))),
]


def openbabel_ms(text, atoms):
    conv = ob.OBConversion()
    conv.SetInFormat("smi")

    def work():
        mol = ob.OBMol()
        if not conv.ReadString(mol, text) or mol.NumAtoms() != atoms:
            sys.exit("Open Babel cannot read the SMILES")
        del mol

    runs, seconds = timed(work, clock=time.process_time)
    return 1000.0 * seconds / runs


def ours_ms(binary, name):
    run = benchmark_run(binary, name)
    assert run["time_unit"] == "ms"
    return run["cpu_time"]


def main():
    parser = rounds_parser(__doc__, rounds=5)
    parser.add_argument("binary", help="large_smiles_bench of an optimised build")
    args = parser.parse_args()
    ob.obErrorLog.SetOutputLevel(0)
    print(f"{'molecule':18s} {'Open Babel ms':>14s} {'ours ms':>10s} {'ratio':>7s}")
    for shape, sizes, smiles in SHAPES:
        for n in sizes:
            text = smiles(n)
            atoms = n if shape != "Benzenes" else 6 * (n // 6)
            peer, ours = [], []
            for _ in range(args.rounds):
                peer.append(openbabel_ms(text, atoms))
                ours.append(ours_ms(args.binary, f"BM_Read{shape}/{n}/process_time"))
            p, o = statistics.median(peer), statistics.median(ours)
            print(f"{shape + ' ' + str(n):18s} {p:14.3f} {o:10.3f} {p / o:6.2f}x", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
