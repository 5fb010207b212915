#!/usr/bin/python3
"""InChI writing, InChIKey writing and InChI parsing beside Open Babel, in one run.

Runs bench/inchi_bench (the toolkit, pre-read NCI molecules) and times Open Babel (pybel)
on the same SMILES: molecules read first, then only the conversion to InChI, to
InChIKey, and from InChI timed. Prints molecules per second and the ratio (toolkit over
Open Babel; above 1 is faster). Both call the same InChI library. Benchmark-only: Open
Babel (python3-openbabel) is a peer here, the toolkit never links or runs it.

Usage: scripts/bench_inchi_openbabel.py [BUILD_DIR]   (default build/release)
"""
import json
import os
import subprocess
import sys
import time

from openbabel import pybel

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"


def best_of(runs, fn):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release")
    binary = subprocess.run([os.path.join(root, "scripts", "bench_binary.sh"), "inchi_bench", build],
                            capture_output=True, text=True, check=True).stdout.strip()
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True)
    ours = {b["run_name"]: b["items_per_second"] for b in json.loads(out.stdout)["benchmarks"]
            if b.get("aggregate_name") == "median"}

    pybel.ob.obErrorLog.SetOutputLevel(0)
    mols = [m for m in pybel.readfile("smi", NCI)]
    inchis = [m.write("inchi").split()[0] for m in mols]
    n = len(mols)
    theirs = {
        "BM_WriteInChI": n / best_of(3, lambda: [m.write("inchi") for m in mols]),
        "BM_WriteInChIKey": n / best_of(3, lambda: [m.write("inchikey") for m in mols]),
        "BM_ParseInChI": n / best_of(3, lambda: [pybel.readstring("inchi", s) for s in inchis]),
    }
    print(f"{'benchmark':20} {'qzchem mol/s':>14} {'Open Babel mol/s':>18} {'ratio':>7}")
    for name, rate in theirs.items():
        print(f"{name:20} {ours[name]:14.0f} {rate:18.0f} {ours[name] / rate:7.2f}")


if __name__ == "__main__":
    main()
