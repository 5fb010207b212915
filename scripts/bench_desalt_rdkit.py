#!/usr/bin/python3
"""Times RDKit's SaltRemover on the molecules of bench/desalt_bench.cpp.

Benchmark-only: RDKit is a peer to compare with, never a dependency of the toolkit.
The molecules are built exactly as the C++ benchmark builds them: the parents of
rdkit-data's SMILES sets, the i-th given the (i mod n)-th line of
bench/data/desalt_counterions.smi as an extra component and every third a water too.
SMILES are parsed before timing, as in the C++ benchmark.

RDKit is timed twice: SaltRemover with its own default salt list, and SaltRemover's
loop over the desalter's 148 bundled SMARTS (salts and solvents; RDKit removes a
fragment when one pattern match covers all of its atoms), with ring information
restored between deletions since the bundled SMARTS test ring membership. With --bench PATH it also runs the C++ benchmark binary
(desalt_bench of an optimised build) and prints both rates side by side.
"""

import argparse
import json
import re
import subprocess
import sys
import time
from pathlib import Path

from rdkit import Chem, RDLogger
from rdkit.Chem.SaltRemover import SaltRemover

ROOT = Path(__file__).resolve().parent.parent
PARENT_FILES = [
    "/usr/share/RDKit/Data/NCI/first_5K.smi",
    "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi",
    "/usr/share/RDKit/Contrib/fraggle/data/ChEMBL_11265_actives.smi",
]


def smiles_lines(path):
    out = []
    for line in Path(path).read_text(encoding="utf-8", errors="replace").split("\n"):
        if not line or line.startswith("#"):
            continue
        smiles = re.split(r"[ \t,]", line, maxsplit=1)[0]
        if smiles and smiles not in ("smiles", "SMILES"):
            out.append(smiles)
    return out


def salt_form_smiles():
    ions = smiles_lines(ROOT / "bench" / "data" / "desalt_counterions.smi")
    out = []
    i = 0
    for path in PARENT_FILES:
        for parent in smiles_lines(path):
            smiles = parent + "." + ions[i % len(ions)]
            if i % 3 == 0:
                smiles += ".O"
            out.append(smiles)
            i += 1
    return out


def bundled_smarts():
    source = (ROOT / "src" / "desalt" / "bundled_patterns.cpp").read_text(encoding="utf-8")
    smarts = []
    for var in ("SaltPatternText", "SolventPatternText"):
        m = re.search(var + r'\s*=\s*R"([^(\s]*)\((.*?)\)\1"', source, re.S)
        for line in m.group(2).split("\n"):
            line = line.strip(" \t\r\n")
            if line and not line.startswith("#") and not line.startswith("//"):
                smarts.append(line.split()[0])
    return smarts


def strip_with_rings(salts, mol):
    """SaltRemover.StripMol's loop, with ring information restored after each deletion:
    DeleteSubstructs leaves none, and ring queries ("!R") need it."""
    natoms = mol.GetNumAtoms()
    modified = False
    for salt in salts:
        while mol.GetNumAtoms():
            Chem.FastFindRings(mol)
            stripped = Chem.DeleteSubstructs(mol, salt, True)
            if stripped.GetNumAtoms() == mol.GetNumAtoms():
                break
            mol = stripped
    if mol.GetNumAtoms() != natoms and mol.GetNumAtoms() > 0:
        Chem.SanitizeMol(mol)
    return mol


def time_remover(strip, mols, repeats):
    best = None
    removed = 0
    for _ in range(repeats):
        start = time.perf_counter()
        removed = 0
        for mol in mols:
            stripped = strip(mol)
            removed += mol.GetNumAtoms() - stripped.GetNumAtoms()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return len(mols) / best, removed


def run_cpp(binary):
    out = subprocess.run([binary, "--benchmark_filter=BM_Desalt/|BM_DesaltAsSpecified/",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    rates = {}
    for b in json.loads(out)["benchmarks"]:
        rates[b["name"]] = (b["items_per_second"], int(b.get("molecules", 0)))
    return rates


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", metavar="DESALT_BENCH", help="also run this desalt_bench binary")
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")

    mols = [m for m in (Chem.MolFromSmiles(s) for s in salt_form_smiles()) if m is not None]
    default = SaltRemover()
    bundled = SaltRemover(defnData="\n".join(bundled_smarts())).salts
    rows = []
    rate, removed = time_remover(default.StripMol, mols, args.repeats)
    rows.append(("RDKit SaltRemover, default salts", rate, len(mols)))
    rate, removed = time_remover(lambda m: strip_with_rings(bundled, m), mols, args.repeats)
    rows.append(("RDKit SaltRemover, the 148 bundled SMARTS", rate, len(mols)))
    if args.bench:
        for name, (rate, count) in sorted(run_cpp(args.bench).items()):
            rows.append((name, rate, count))
    for name, rate, count in rows:
        print(f"{name:48s} {rate:12,.0f} molecules/s  ({count} molecules)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
