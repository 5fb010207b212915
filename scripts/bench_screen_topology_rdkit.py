#!/usr/bin/python3
"""Times RDKit's HasSubstructMatch of the SMARTS equivalent to the element paths, branch
lists and element rings of bench/screen_topology_bench.cpp on the molecules of
NCI/first_5K.smi, read before timing (the paths and branch lists in the Kekulé form, as
tests/data/make_screen_topology_fixture.py writes them; the rings over ring bonds).

Benchmark-only: RDKit is a peer to compare with, never a dependency of the toolkit. With
--bench PATH it also runs the C++ benchmark binary (screen_topology_bench of an optimised
build) in the same run and prints both rates.

    /usr/bin/python3 scripts/bench_screen_topology_rdkit.py --bench build/rel/bin/screen_topology_bench
"""
import argparse
import importlib.util
import json
import os
import subprocess
import time

from rdkit import Chem, RDLogger

HERE = os.path.dirname(os.path.abspath(__file__))
RINGS5 = [[6, 6, 6, 6, 6], [7, 6, 6, 6, 6], [7, 7, 6, 6, 6], [7, 6, 7, 6, 6],
          [8, 6, 6, 6, 6], [8, 6, 8, 6, 6], [16, 6, 6, 6, 6], [16, 6, 7, 6, 6]]
RINGS6 = [[6, 6, 6, 6, 6, 6], [7, 6, 6, 6, 6, 6], [7, 7, 6, 6, 6, 6], [7, 6, 7, 6, 6, 6], [7, 6, 6, 7, 6, 6]]


def fixture_module():
    path = os.path.join(HERE, "..", "tests", "data", "make_screen_topology_fixture.py")
    spec = importlib.util.spec_from_file_location("topology_fixture", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def ring_smarts(elements):
    return f"[#{elements[0]}]1" + "".join(f"@[#{e}]" for e in elements[1:]) + "@1"


def rate(queries, mols, rounds):
    best = None
    for _ in range(rounds):
        start = time.process_time()
        found = 0
        for m in mols:
            for q in queries:
                found += m.HasSubstructMatch(q)
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    return len(queries) * len(mols) / best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", help="screen_topology_bench of an optimised build")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    fixture = fixture_module()
    # The twelve paths of the MDL creator (the fixture adds two of its own).
    paths = [Chem.MolFromSmarts(fixture.path_smarts(p)) for p in fixture.PATHS[:12]]
    branches = [Chem.MolFromSmarts(fixture.branch_smarts(*b)) for b in fixture.BRANCHES]
    rings = [Chem.MolFromSmarts(ring_smarts(r)) for r in RINGS5 + RINGS6]
    read = list(fixture.read_molecules())
    mols = [mol for _, mol, _ in read]
    kekule = [k for _, _, k in read]
    theirs = {
        "BM_ElementPaths": rate(paths, kekule, args.rounds),
        "BM_BranchPatterns": rate(branches, kekule, args.rounds),
        "BM_ElementRings": rate(rings, mols, args.rounds),
    }
    for name, r in theirs.items():
        print(f"RDKit HasSubstructMatch for {name}: {r:,.0f} pairs/s ({len(mols)} molecules)")
    if args.bench:
        out = subprocess.run([args.bench, "--benchmark_format=json"], check=True, capture_output=True, text=True)
        for b in json.loads(out.stdout)["benchmarks"]:
            ours = b["items_per_second"]
            versus = f", {ours / theirs[b['name']]:.2f} x RDKit" if b["name"] in theirs else ""
            print(f"{b['name']}: {ours:,.0f} pairs/s{versus}")


if __name__ == "__main__":
    main()
