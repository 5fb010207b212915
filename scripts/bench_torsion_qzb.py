#!/usr/bin/python3
"""Torsion-compressed conformer records of qzchem beside RDKit, on the same conformers.

Takes the rotor-only conformer sets of tests/data/nci_rotor_confs.txt (RDKit conformers
that differ from one reference conformation only by turns about rotatable bonds), builds
the same molecules in RDKit (the NCI SMILES with hydrogens, the fixture's conformers) and
compares, in one run:
  - bytes per conformer: each torsion record kind of bench/torsion_bench.cpp and the
    float Cartesian record (the coordinate record alone, and whole molecule records)
    beside Chem.Mol.ToBinary() of the molecule with its conformers;
  - conformers per second read: whole molecule records beside Chem.Mol(bytes).
Prints the ratios (median of the repetitions); both sides are timed by the CPU time of
their process, which a busy machine disturbs less than the wall clock. Uses an optimised,
unsanitised build.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.

    /usr/bin/python3 scripts/bench_torsion_qzb.py [BUILD_DIR] [--repetitions N]
"""

import argparse
import os
import statistics
import subprocess
import time

from rdkit import Chem, RDLogger, rdBase
from rdkit.Geometry import Point3D

from bench_common import benchmark_run, timed

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURE = os.path.join(ROOT, "tests", "data", "nci_rotor_confs.txt")
SOURCE = "/usr/share/RDKit/Data/NCI/first_5K.smi"

RECORD_KINDS = ["cartesian_float", "float", "float_compressed", "double", "double_compressed", "half",
                "half_compressed"]
MOLECULE_SETS = ["cartesian_float", "torsion_float", "torsion_float_compressed", "torsion_double", "torsion_half"]


def rdkit_molecules():
    """The fixture's sets as RDKit molecules with their conformers."""
    smiles = {}
    with open(SOURCE) as source:
        for line in source:
            fields = line.split()
            if len(fields) > 1:
                smiles.setdefault(fields[1], fields[0])
    mols = []
    with open(FIXTURE) as fixture:
        for line in fixture:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "M":
                mol = Chem.AddHs(Chem.MolFromSmiles(smiles[fields[1]]))
                assert mol.GetNumAtoms() == int(fields[2]), fields[1]
                rotors = int(fields[4])
                mols.append(mol)
            elif fields[0] == "C":
                xyz = [float(v) for v in fields[1 + rotors:]]
                conf = Chem.Conformer(mol.GetNumAtoms())
                for i in range(mol.GetNumAtoms()):
                    conf.SetAtomPosition(i, Point3D(*xyz[3 * i:3 * i + 3]))
                conf.Set3D(True)
                mol.AddConformer(conf, assignId=True)
    return mols


def binary_path(build):
    return subprocess.run([os.path.join(ROOT, "scripts", "bench_binary.sh"), "torsion_bench"] + ([build] if build else []),
                          check=True, stdout=subprocess.PIPE, text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="")
    parser.add_argument("--repetitions", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    binary = binary_path(args.build)

    mols = rdkit_molecules()
    conformers = sum(mol.GetNumConformers() for mol in mols)
    blobs = [mol.ToBinary() for mol in mols]
    rdkit_bytes = sum(map(len, blobs)) / conformers
    print(f"RDKit {rdBase.rdkitVersion}: {len(mols)} molecules, {conformers} conformers, "
          f"Chem.Mol.ToBinary() {rdkit_bytes:.1f} bytes per conformer")

    print(f"\n{'coordinate record':<36}{'bytes/conf':>11}{'of RDKit':>10}")
    for kind in RECORD_KINDS:
        run = benchmark_run(binary, f"BM_TorsionRecordBytes/{kind}")
        size = run["bytes_per_conformer"]
        print(f"{kind:<36}{size:>11.1f}{size / rdkit_bytes:>10.3f}")

    print(f"\n{'molecule record':<36}{'bytes/conf':>11}{'of RDKit':>10}")
    for name in MOLECULE_SETS:
        size = benchmark_run(binary, f"BM_WriteTorsionMolecules/{name}")["bytes_per_conformer"]
        print(f"{name:<36}{size:>11.1f}{size / rdkit_bytes:>10.3f}")

    def read():
        for blob in blobs:
            Chem.Mol(blob)

    print(f"\n{'read (conformers/s)':<36}{'qzchem':>11}{'RDKit':>11}{'ratio':>7}")
    for name in MOLECULE_SETS:
        mine, theirs = [], []
        for _ in range(args.repetitions):
            mine.append(benchmark_run(binary, f"BM_ReadTorsionMolecules/{name}")["items_per_second"])
            runs, seconds = timed(read, clock=time.process_time)
            theirs.append(conformers * runs / seconds)
        a, b = statistics.median(mine), statistics.median(theirs)
        print(f"{name:<36}{a:>11.0f}{b:>11.0f}{a / b:>7.2f}", flush=True)


if __name__ == "__main__":
    main()
