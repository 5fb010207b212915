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

With --pipeline DIR (repeatable) it times whole pipelines from SMILES instead, on 20,000
salt forms built the same way from the parents of those sets and of rdkit-data's WEHI
set: RDKit's Chem.MolFromSmiles + SaltRemover().StripMol against QZGraphMol(smiles) +
Desalter.WithBundledPatterns().DesaltInto(mol, mol) (in place) and DesaltInto(mol, out)
(into another molecule), and reading alone, of the build whose Python folder is DIR
(build/<dir>/python of a release build), each DIR and mode in a process of its own, in
interleaved rounds; processor time, medians of the rounds. The desalting results
(formula and removed names of every molecule) of all DIRs and both modes must be
identical; the first DIR in place is the reference.

    /usr/bin/python3 scripts/bench_desalt_rdkit.py --pipeline build/release/python
"""

import argparse
import json
import os
import re
import statistics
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
# More parents for the pipeline set: SMILES in quotes, first field of a CSV.
PIPELINE_EXTRA_FILES = ["/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"]
PIPELINE_COUNT = 20000


def smiles_lines(path):
    out = []
    for line in Path(path).read_text(encoding="utf-8", errors="replace").split("\n"):
        if not line or line.startswith("#"):
            continue
        if line.startswith('"'):
            smiles = line[1:line.find('"', 1)] if line.find('"', 1) > 0 else ""
        else:
            smiles = re.split(r"[ \t,]", line, maxsplit=1)[0]
        if smiles and smiles not in ("smiles", "SMILES"):
            out.append(smiles)
    return out


def salt_form(parent, i, ions):
    """The i-th salt form: the parent, the (i mod n)-th ion, and every third a water."""
    smiles = parent + "." + ions[i % len(ions)]
    if i % 3 == 0:
        smiles += ".O"
    return smiles


def salt_form_smiles():
    ions = smiles_lines(ROOT / "bench" / "data" / "desalt_counterions.smi")
    parents = [p for path in PARENT_FILES for p in smiles_lines(path)]
    return [salt_form(parent, i, ions) for i, parent in enumerate(parents)]


def pipeline_smiles():
    """PIPELINE_COUNT salt forms; the parents are taken in turn, so that the ones used
    again come with other ions."""
    ions = smiles_lines(ROOT / "bench" / "data" / "desalt_counterions.smi")
    parents = [p for path in PARENT_FILES + PIPELINE_EXTRA_FILES for p in smiles_lines(path)]
    return [salt_form(parents[i % len(parents)], i, ions) for i in range(PIPELINE_COUNT)]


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


def best_time(run, repeats):
    """The fastest of repeats runs, in processor time."""
    best = None
    for _ in range(repeats):
        start = time.process_time()
        run()
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


PIPELINE_MODES = ("read", "in place", "into another")


def run_our_pipeline(repeats, mode):
    """In a process whose path holds one build's Python folder: reads SMILES lines from
    standard input, prints the best time of the mode ("read": QZGraphMol(smiles) alone;
    "in place": DesaltInto(mol, mol); "into another": DesaltInto(mol, out), out made once
    and reused) and the result of every molecule as JSON."""
    from korvane.qzchem import QZGraphMol
    from qzdesalt import Desalter

    smiles = sys.stdin.read().split("\n")
    desalter = Desalter.WithBundledPatterns()
    out = QZGraphMol()

    def desalt(mol):
        if mode == "in place":
            return mol, desalter.DesaltInto(mol, mol)
        return out, desalter.DesaltInto(mol, out)

    def pipeline():
        for text in smiles:
            try:
                mol = QZGraphMol(text)
            except ValueError:
                continue
            if mode != "read":
                desalt(mol)

    seconds = best_time(pipeline, repeats)
    results = []
    for text in smiles:
        try:
            mol = QZGraphMol(text)
        except ValueError:
            results.append(None)
            continue
        if mode == "read":
            results.append([mol.GetMolecularFormula(), mol.NumAtoms(), mol.NumBonds()])
            continue
        result, removed = desalt(mol)
        results.append([result.GetMolecularFormula(), result.NumAtoms(), result.NumBonds(), list(removed)])
    json.dump({"seconds": seconds, "results": results}, sys.stdout)
    return 0


def pipelines(dirs, repeats, rounds):
    """Rounds interleave RDKit and every mode of every build; the rates printed are the
    medians of the rounds' best times, in processor time."""
    smiles = pipeline_smiles()
    remover = SaltRemover()

    def rdkit():
        for text in smiles:
            mol = Chem.MolFromSmiles(text)
            if mol is not None:
                remover.StripMol(mol)

    times = {}
    results = {}
    for _ in range(rounds):
        times.setdefault("rdkit", []).append(best_time(rdkit, repeats))
        for folder in dirs:
            env = dict(os.environ, PYTHONPATH=str(Path(folder).resolve()))
            for mode in PIPELINE_MODES:
                out = subprocess.run([sys.executable, __file__, "--run-pipeline", mode, "--repeats", str(repeats)],
                                     input="\n".join(smiles), env=env, check=True, capture_output=True,
                                     text=True).stdout
                run = json.loads(out)
                times.setdefault((folder, mode), []).append(run["seconds"])
                results[(folder, mode)] = run["results"]
    rdkit_rate = len(smiles) / statistics.median(times["rdkit"])
    print(f"{'RDKit MolFromSmiles + SaltRemover().StripMol':60s} {rdkit_rate:10,.0f} molecules/s")
    for folder in dirs:
        for mode in PIPELINE_MODES:
            rate = len(smiles) / statistics.median(times[(folder, mode)])
            label = f"QZGraphMol{'' if mode == 'read' else ' + DesaltInto ' + mode}, {folder}"
            print(f"{label:60s} {rate:10,.0f} molecules/s  {rate / rdkit_rate:5.1f} x RDKit")
    # The desalting results of every build and both modes must be identical.
    reference = results[(dirs[0], "in place")]
    for key, got in results.items():
        if key[1] == "read":
            continue
        differing = [i for i, (a, b) in enumerate(zip(reference, got)) if a != b]
        if len(reference) != len(got) or differing:
            first = differing[0] if differing else min(len(reference), len(got))
            print(f"desalting results of {key} differ: {len(differing)} molecules, first {smiles[first]}")
            return 1
    kept = sum(1 for r in reference if r is not None)
    removed = sum(len(r[3]) for r in reference if r is not None)
    print(f"{len(smiles)} SMILES, {kept} read, {removed} components removed, the same results from every "
          "build and mode")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", metavar="DESALT_BENCH", help="also run this desalt_bench binary")
    parser.add_argument("--pipeline", metavar="DIR", action="append",
                        help="time the pipeline from SMILES with the Python folder of this build (repeatable)")
    parser.add_argument("--run-pipeline", choices=PIPELINE_MODES, help=argparse.SUPPRESS)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--rounds", type=int, default=3, help="interleaved rounds of --pipeline (median)")
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    if args.run_pipeline:
        return run_our_pipeline(args.repeats, args.run_pipeline)
    if args.pipeline:
        return pipelines(args.pipeline, args.repeats, args.rounds)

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
