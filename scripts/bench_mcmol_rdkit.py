#!/usr/bin/python3
"""Times RDKit's ToBinary and Chem.Mol(bytes) on the conformer sets of bench/mc_mol_qzb_bench.cpp.

Benchmark-only: RDKit is a peer to compare with, never a dependency of the toolkit.
The molecules are those of tests/data/nci_conformers.txt.gz (NCI molecules with
hydrogens, ten conformers each). With --bench PATH it also runs the C++ benchmark binary
(mc_mol_qzb_bench of an optimised build) and prints both rates, the ratios and the sizes
per conformer, plain and compressed.
"""

import argparse
import gzip
import json
import subprocess
import time
from pathlib import Path

from rdkit import Chem, RDLogger
from rdkit.Geometry import Point3D

ROOT = Path(__file__).resolve().parent.parent
FIXTURE = ROOT / "tests" / "data" / "nci_conformers.txt.gz"
ORDERS = {1: Chem.BondType.SINGLE, 2: Chem.BondType.DOUBLE, 3: Chem.BondType.TRIPLE}


def load():
    mols = []
    mol = None
    for line in gzip.decompress(FIXTURE.read_bytes()).decode().split("\n"):
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        key, values = fields[0], fields[1:]
        if key == "M":
            if mol is not None:
                mols.append(mol.GetMol())
            mol = Chem.RWMol()
        elif key == "A":
            for i in range(0, len(values), 2):
                atom = Chem.Atom(int(values[i]))
                atom.SetFormalCharge(int(values[i + 1]))
                mol.AddAtom(atom)
        elif key == "B":
            for i in range(0, len(values), 3):
                mol.AddBond(int(values[i]), int(values[i + 1]), ORDERS[int(values[i + 2])])
        elif key == "X":
            conf = Chem.Conformer(mol.GetNumAtoms())
            for i in range(mol.GetNumAtoms()):
                conf.SetAtomPosition(i, Point3D(*(float(v) for v in values[3 * i:3 * i + 3])))
            mol.AddConformer(conf, assignId=True)
    if mol is not None:
        mols.append(mol.GetMol())
    for m in mols:
        Chem.SanitizeMol(m)
    return mols


def best_of(repeats, run):
    """The least CPU time of the repeats: Google Benchmark's rates are per CPU second too."""
    best = None
    for _ in range(repeats):
        start = time.process_time()
        run()
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def time_rdkit(mols, repeats):
    confs = sum(m.GetNumConformers() for m in mols)
    pickles = [m.ToBinary() for m in mols]
    write = best_of(repeats, lambda: [m.ToBinary() for m in mols])
    read = best_of(repeats, lambda: [Chem.Mol(p) for p in pickles])
    return confs / write, confs / read, sum(len(p) for p in pickles) / confs


def run_cpp(binary):
    out = subprocess.run([binary, "--benchmark_filter=BM_MCMol(Write|Read)/", "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    return {b["name"]: (b["items_per_second"], b["bytes/conf"]) for b in json.loads(out)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", help="path of the mc_mol_qzb_bench binary")
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    mols = load()
    write, read, size = time_rdkit(mols, args.repeats)
    print("RDKit %s: %d molecules, %d conformers" % (Chem.rdBase.rdkitVersion, len(mols),
                                                      sum(m.GetNumConformers() for m in mols)))
    print("  ToBinary      %12.0f conformers/s" % write)
    print("  Chem.Mol      %12.0f conformers/s" % read)
    print("  pickle        %12.1f bytes/conformer" % size)
    if not args.bench:
        return
    cpp = run_cpp(args.bench)
    names = {1: "float", 2: "double", 4: "half"}
    methods = {0: "plain", 1: "gzip", 2: "zstd"}
    print("qzchem records (conformers/s, ratio to RDKit, bytes/conformer):")
    for kind in (1, 2, 4):
        for compression in (0, 1, 2):
            suffix = "/kind:%d/compression:%d" % (kind, compression)
            w, wsize = cpp["BM_MCMolWrite" + suffix]
            r, _ = cpp["BM_MCMolRead" + suffix]
            print("  %-6s %-5s write %11.0f (%5.2fx)  read %11.0f (%5.2fx)  %7.1f bytes"
                  % (names[kind], methods[compression], w, w / write, r, r / read, wsize))


if __name__ == "__main__":
    main()
