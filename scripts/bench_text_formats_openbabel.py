#!/usr/bin/python3
"""Reading MOL2 and XYZ beside Open Babel, in one run, on the same files.

Writes egfr.sdf of rdkit-data twenty times over as MOL2 (with hydrogens) and as XYZ with
Open Babel's obabel, reads both with bench/text_formats_bench (every record into a
molecule; XYZ with the default flavor, which finds bonds and orders) and with Open
Babel's readers (which for XYZ also find bonds and orders), and prints the times and
the ratios. Benchmark-only: Open Babel (openbabel, python3-openbabel) is a peer here.

Usage: scripts/bench_text_formats_openbabel.py [BUILD_DIR]   (default build/rel)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from openbabel import openbabel as ob

SOURCE = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"
COPIES = 20


def open_babel_seconds(path, fmt):
    ob.obErrorLog.SetOutputLevel(0)
    conv = ob.OBConversion()
    conv.SetInFormat(fmt)
    start = time.process_time()
    mol = ob.OBMol()
    count = 0
    more = conv.ReadFile(mol, path)
    while more:
        count += 1
        mol = ob.OBMol()
        more = conv.Read(mol)
    return time.process_time() - start, count


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/rel"
    binary = os.path.join(build, "bin", "text_formats_bench")
    with tempfile.TemporaryDirectory() as tmp:
        files = {}
        for fmt, args in (("mol2", ["-h", "-omol2"]), ("xyz", ["-oxyz"])):
            one = subprocess.run(["obabel", SOURCE, *args], check=True, capture_output=True).stdout
            files[fmt] = os.path.join(tmp, "egfr20." + fmt)
            with open(files[fmt], "wb") as f:
                f.write(one * COPIES)
        env = dict(os.environ, QZ_BENCH_MOL2=files["mol2"], QZ_BENCH_XYZ=files["xyz"])
        out = subprocess.run([binary, "--benchmark_format=json"], check=True, capture_output=True, env=env).stdout
        ours = {b["name"].split("/")[0]: b["cpu_time"] / 1000.0 for b in json.loads(out)["benchmarks"]}
        for name, fmt in (("BM_ReadMOL2", "mol2"), ("BM_ReadXYZ", "xyz")):
            theirs, count = open_babel_seconds(files[fmt], fmt)
            size = os.path.getsize(files[fmt]) / 1e6
            print(f"{fmt}: {count} records, {size:.1f} MB: qzchem {ours[name]:.3f} s, "
                  f"Open Babel {theirs:.3f} s, ratio {theirs / ours[name]:.1f}x")


if __name__ == "__main__":
    main()
