#!/usr/bin/python3
"""InChI writing, InChIKey writing and InChI parsing beside Open Babel, in one run.

Runs bench/inchi_bench (the toolkit, pre-read NCI molecules) and times Open Babel (pybel)
on the same SMILES: molecules read first, then only the conversion to InChI, to
InChIKey, and from InChI timed. Prints molecules per second and the ratio (toolkit over
Open Babel; above 1 is faster). Both call the same InChI library. Benchmark-only: Open
Babel (python3-openbabel) is a peer here, the toolkit never links or runs it.

Usage: scripts/bench_inchi_openbabel.py [BUILD_DIR]   (default build/release)
"""
import os
import subprocess
import sys

from openbabel import pybel

from bench_common import benchmark_run, timed

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
NAMES = ("BM_WriteInChI", "BM_WriteInChIKey", "BM_ParseInChI")


def rate(work, count):
    runs, seconds = timed(work)
    return runs * count / seconds


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release")
    binary = subprocess.run([os.path.join(root, "scripts", "bench_binary.sh"), "inchi_bench", build],
                            capture_output=True, text=True, check=True).stdout.strip()
    ours = {name: benchmark_run(binary, name)["items_per_second"] for name in NAMES}

    pybel.ob.obErrorLog.SetOutputLevel(0)
    mols = [m for m in pybel.readfile("smi", NCI)]
    inchis = [m.write("inchi").split()[0] for m in mols]
    n = len(mols)
    theirs = {
        "BM_WriteInChI": rate(lambda: [m.write("inchi") for m in mols], n),
        "BM_WriteInChIKey": rate(lambda: [m.write("inchikey") for m in mols], n),
        "BM_ParseInChI": rate(lambda: [pybel.readstring("inchi", s) for s in inchis], n),
    }
    print(f"{'benchmark':20} {'qzchem mol/s':>14} {'Open Babel mol/s':>18} {'ratio':>7}")
    for name, theirs_rate in theirs.items():
        print(f"{name:20} {ours[name]:14.0f} {theirs_rate:18.0f} {ours[name] / theirs_rate:7.2f}")


if __name__ == "__main__":
    main()
