#!/usr/bin/python3
"""Times RDKit's SetDihedralRad on the torsion scans of bench/conformer_bench.cpp.

Benchmark-only: RDKit is a peer to compare with, never a dependency of the toolkit.
The molecules, coordinates and torsions are those of tests/data/nci_torsions.txt (every
rotatable bond of 200 embedded NCI molecules with hydrogens); each torsion is set in
10-degree steps from -170 to 180 degrees and read back, as BM_TorsionScan does. With
--bench PATH it also runs the C++ benchmark binary (conformer_bench of an optimised
build) and prints both rates and the ratio.
"""

import argparse
import json
import math
import subprocess
import sys
import time
from pathlib import Path

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolTransforms as transforms
from rdkit.Geometry import Point3D

ROOT = Path(__file__).resolve().parent.parent
FIXTURE = ROOT / "tests" / "data" / "nci_torsions.txt"


def load():
    scans = []
    mol = None
    for line in FIXTURE.read_text().split("\n"):
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        key, values = fields[0], fields[1:]
        if key == "M":
            mol = Chem.RWMol()
            scans.append([mol, []])
        elif key == "A":
            for z in values:
                mol.AddAtom(Chem.Atom(int(z)))
        elif key == "B":
            for i in range(0, len(values), 2):
                mol.AddBond(int(values[i]), int(values[i + 1]), Chem.BondType.SINGLE)
        elif key == "X":
            conf = Chem.Conformer(mol.GetNumAtoms())
            for i in range(mol.GetNumAtoms()):
                conf.SetAtomPosition(i, Point3D(*(float(v) for v in values[3 * i:3 * i + 3])))
            mol.AddConformer(conf, assignId=True)
            Chem.FastFindRings(mol)
        elif key == "T":
            scans[-1][1].append(tuple(int(v) for v in values[:4]))
    return [(m.GetConformer(), torsions) for m, torsions in scans]


def time_rdkit(scans, repeats):
    angles = [step * math.pi / 18.0 for step in range(-17, 19)]
    best = None
    calls = 0
    for _ in range(repeats):
        calls = 0
        start = time.perf_counter()
        for conf, torsions in scans:
            for a, b, c, d in torsions:
                for angle in angles:
                    transforms.SetDihedralRad(conf, a, b, c, d, angle)
                    transforms.GetDihedralRad(conf, a, b, c, d)
                    calls += 1
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return calls / best, calls


def run_cpp(binary):
    out = subprocess.run([binary, "--benchmark_filter=BM_TorsionScan", "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    return {b["name"]: b["items_per_second"] for b in json.loads(out)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", metavar="CONFORMER_BENCH", help="also run this conformer_bench binary")
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    scans = load()
    atoms = sum(conf.GetNumAtoms() for conf, _ in scans) / len(scans)
    rdkit_rate, calls = time_rdkit(scans, args.repeats)
    print(f"{'RDKit SetDihedralRad + GetDihedralRad':40s} {rdkit_rate:12,.0f} calls/s  "
          f"({1e6 / rdkit_rate:.2f} us a call; {calls} calls, {atoms:.1f} atoms on average)")
    if args.bench:
        for name, rate in sorted(run_cpp(args.bench).items()):
            print(f"{name:40s} {rate:12,.0f} calls/s  ({1e6 / rate:.2f} us a call; {rate / rdkit_rate:.2f}x RDKit)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
