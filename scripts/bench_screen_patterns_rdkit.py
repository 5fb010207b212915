#!/usr/bin/python3
"""Times RDKit's GetSubstructMatches on the pattern-molecule pairs of
bench/screen_pattern_bench.cpp: the SMARTS of rdkit-data's RLewis_smarts.txt,
FunctionalGroups.txt and Pains/wehi_pains.csv over the molecules of NCI/first_5K.smi,
unique matches, at most 16384, molecules and patterns read before timing.

Benchmark-only: RDKit is a peer to compare with, never a dependency of the toolkit.
Patterns RDKit does not read are left out of its pairs. With --bench PATH it also runs the
C++ benchmark binary (screen_pattern_bench of an optimised build) in the same run and
prints both rates.

    /usr/bin/python3 scripts/bench_screen_patterns_rdkit.py --bench build/rel/bin/screen_pattern_bench
"""
import argparse
import csv
import json
import subprocess
import time

from rdkit import Chem, RDLogger

DATA = "/usr/share/RDKit/Data"
LIMIT = 16384


def pattern_texts():
    out = []
    with open(DATA + "/SmartsLib/RLewis_smarts.txt") as f:
        out += [line.split()[0] for line in f if line.strip() and not line.startswith("#")]
    with open(DATA + "/FunctionalGroups.txt") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if not line.startswith("//") and len(fields) >= 2:
                out.append(fields[1].strip())
    with open(DATA + "/Pains/wehi_pains.csv", newline="") as f:
        out += [row[0] for row in csv.reader(f) if row]
    return out


def rdkit_rate(rounds):
    RDLogger.DisableLog("rdApp.*")
    patterns = [p for p in (Chem.MolFromSmarts(t) for t in pattern_texts()) if p is not None]
    mols = []
    with open(DATA + "/NCI/first_5K.smi") as f:
        for line in f:
            mol = Chem.MolFromSmiles(line.split()[0])
            if mol is not None:
                mols.append(mol)
    best = None
    for _ in range(rounds):
        start = time.process_time()
        total = 0
        for p in patterns:
            for m in mols:
                total += len(m.GetSubstructMatches(p, uniquify=True, maxMatches=LIMIT))
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    return len(patterns) * len(mols) / best, len(patterns), len(mols)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", help="screen_pattern_bench of an optimised build")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    rate, patterns, mols = rdkit_rate(args.rounds)
    print(f"RDKit GetSubstructMatches: {rate:,.0f} pairs/s ({patterns} patterns x {mols} molecules)")
    if args.bench:
        out = subprocess.run([args.bench, "--benchmark_format=json"], check=True, capture_output=True, text=True)
        for b in json.loads(out.stdout)["benchmarks"]:
            ours = b["items_per_second"]
            print(f"{b['name']}: {ours:,.0f} pairs/s, {ours / rate:.2f} x RDKit")


if __name__ == "__main__":
    main()
