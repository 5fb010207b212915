#!/usr/bin/python3
"""FASTA reading beside RDKit, in one run.

Runs bench/fasta_bench (the toolkit reads the 12 records of the three protein FASTA files
of python-biopython-doc into peptides) and times RDKit's Chem.MolFromFASTA on the same
records. Prints records per second and the ratio (toolkit over RDKit; above 1 is faster).
Benchmark-only: RDKit (python3-rdkit) is a peer here, the toolkit never links or runs it.

Usage: scripts/bench_fasta_rdkit.py [BUILD_DIR]   (default build/release)
"""
import os
import subprocess
import sys

from rdkit import Chem

from bench_common import benchmark_run, timed

DOC = "/usr/share/doc/python-biopython-doc"
FILES = [f"{DOC}/Doc/examples/alpha.faa", f"{DOC}/Doc/examples/beta.faa", f"{DOC}/Tests/GenBank/NC_005816.faa"]


def records():
    out = []
    for path in FILES:
        with open(path) as f:
            text = f.read()
        out += [">" + block for block in text.split(">") if block.strip()]
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release")
    binary = subprocess.run([os.path.join(root, "scripts", "bench_binary.sh"), "fasta_bench", build],
                            capture_output=True, text=True, check=True).stdout.strip()
    ours = benchmark_run(binary, "BM_ReadFASTA")["items_per_second"]
    recs = records()
    runs, seconds = timed(lambda: [Chem.MolFromFASTA(r) for r in recs])
    theirs = runs * len(recs) / seconds
    print(f"{'benchmark':14} {'qzchem rec/s':>14} {'RDKit rec/s':>13} {'ratio':>7}")
    print(f"{'BM_ReadFASTA':14} {ours:14.0f} {theirs:13.0f} {ours / theirs:7.2f}")


if __name__ == "__main__":
    main()
