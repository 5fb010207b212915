#!/usr/bin/python3
"""Perception from coordinates beside Open Babel and DSSP, in one run, on the same atoms.

Runs bench/geometry_bench (the toolkit: QZDetermineConnectivity, ring flags and
QZAssignBondOrdersFromGeometry on the bare atoms) and times Open Babel's
ConnectTheDots and PerceiveBondOrders on the atoms of the same files, then prints the
times and the ratio. Two rows compare unlike amounts of work and say so: secondary
structure against a whole run of Debian's mkdssp on the protein file (process start,
reading the file and writing its report included), and MacroModel atom types against
Open Babel's MacroModel writer on the SD molecules (typing plus the text of the
records). Benchmark-only: Open Babel (python3-openbabel) and DSSP (dssp) are peers
here, the toolkit never links or runs them.

Usage: scripts/bench_geometry_openbabel.py [BUILD_DIR]   (default build/rel)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from openbabel import openbabel as ob

PROTEIN = "/usr/share/RDKit/Contrib/CalcLigRMSD/data/6c83.pdb"
SD_FILES = [
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
]


def bare_molecules(path, fmt):
    """The file's molecules with their atoms only (bonds dropped, nothing perceived)."""
    conv = ob.OBConversion()
    conv.SetInFormat(fmt)
    conv.AddOption("b", ob.OBConversion.INOPTIONS)  # PDB: no bonds at all
    out = []
    mol = ob.OBMol()
    more = conv.ReadFile(mol, path)
    while more:
        bare = ob.OBMol()
        for atom in ob.OBMolAtomIter(mol):
            a = bare.NewAtom()
            a.SetAtomicNum(atom.GetAtomicNum())
            a.SetVector(atom.GetVector())
        bare.SetDimension(3)
        out.append(bare)
        mol = ob.OBMol()
        more = conv.Read(mol)
    return out


def time_open_babel(sources, steps, repeats=20):
    best = {}
    for _ in range(repeats):
        mols = [ob.OBMol(m) for m in sources]
        times = []
        for step in steps:
            start = time.perf_counter()
            for m in mols:
                getattr(m, step)()
            times.append(time.perf_counter() - start)
        for step, t in zip(steps, times):
            best[step] = min(best.get(step, t), t)
    return best


def time_dssp(path, repeats=5):
    """The best wall time of a whole mkdssp run on the file."""
    best = None
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.dssp")
        for _ in range(repeats):
            start = time.perf_counter()
            subprocess.run(["mkdssp", "--output-format", "dssp", path, out], check=True, capture_output=True)
            t = time.perf_counter() - start
            best = t if best is None else min(best, t)
    return best


def time_macromodel_writer(paths, repeats=5):
    """The best time of writing every molecule of the SD files as MacroModel text."""
    mols = []
    for path in paths:
        conv = ob.OBConversion()
        conv.SetInFormat("sdf")
        mol = ob.OBMol()
        more = conv.ReadFile(mol, path)
        while more:
            mols.append(mol)
            mol = ob.OBMol()
            more = conv.Read(mol)
    conv = ob.OBConversion()
    conv.SetOutFormat("mmod")
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        for m in mols:
            conv.WriteString(m)
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/rel"
    run = subprocess.run([build + "/bin/geometry_bench", "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True)
    ours = {b["run_name"]: b["real_time"] for b in json.loads(run.stdout)["benchmarks"] if b["aggregate_name"] == "median"}
    ob.obErrorLog.SetOutputLevel(0)
    protein = bare_molecules(PROTEIN, "pdb")
    sd = [m for path in SD_FILES for m in bare_molecules(path, "sdf")]
    steps = ["ConnectTheDots", "PerceiveBondOrders"]
    p = time_open_babel(protein, steps)
    s = time_open_babel(sd, steps, repeats=5)
    rows = [
        ("6c83 connectivity", ours["BM_ConnectivityProtein6c83"], p["ConnectTheDots"] * 1e3),
        ("6c83 connectivity + bond orders", ours["BM_ConnectivityAndBondOrdersProtein6c83"],
         (p["ConnectTheDots"] + p["PerceiveBondOrders"]) * 1e3),
        ("%d SD molecules, connectivity + bond orders" % len(sd), ours["BM_ConnectivityAndBondOrdersSdFiles"],
         (s["ConnectTheDots"] + s["PerceiveBondOrders"]) * 1e3),
        ("6c83 secondary structure (DSSP: whole run)", ours["BM_SecondaryStructureProtein6c83"],
         time_dssp(PROTEIN) * 1e3),
        ("%d SD molecules, MacroModel types (OB: writer)" % len(sd), ours["BM_MacroModelTypesSdFiles"],
         time_macromodel_writer(SD_FILES) * 1e3),
    ]
    print("%-50s %12s %12s %8s" % ("", "toolkit ms", "peer ms", "ratio"))
    for name, a, b in rows:
        print("%-50s %12.2f %12.2f %7.1fx" % (name, a, b, b / a))


if __name__ == "__main__":
    main()
