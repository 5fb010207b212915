#!/usr/bin/env python3
"""Measures 2D drawings: ours (examples/layout_coords) beside RDKit's Compute2DCoords,
Open Babel's gen2D (pybel make2D) and Indigo's layout, on the same molecules.

Heavy atoms only, scaled so that the median bond is 1: an overlap is a non-bonded pair
closer than 0.5; coincident atoms are closer than 0.1; a crossing is two bonds without a
shared atom whose segments properly cross; a molecule is clean without overlap and
crossing. The spread of bond lengths is reported apart, with the molecules that have a
bond over twice the median (long), and the time per molecule (p50, p99, max). A peer
that is not installed is left out.

Sets: the NCI sample of rdkit-data (nci), its SD sample of 200 (first200), PubChem's 200
of its DbCLI test data (pubchem), the egfr, cdk2 and bzr sets of its contributions and
projects (SD files turned into SMILES with RDKit), and tests/data/layout_hard.smi (hard:
the molecules of the NCI sample that no peer draws cleanly; rewrite it with --write-hard),
and tests/data/layout_bridged.smi (bridged: bridged and caged ring systems of drugs and
natural products, written by hand).
These are never harvested for the ring templates (scripts/make_ring_templates.py); the
WEHI set (wehi) is, so its figures are not an independent measure.

The macrocycle set tests/data/macrocycles.smi (molecules with a ring of 9 to 64 atoms,
set "macro") is read by name only. With --macrocycles ours also runs with the macrocycle
switch on ("ours+macro"), and every molecule whose layout then fails is listed with the
step that refused it.

With --stereo, on the molecules with stereo of tests/data/layout_stereo_rdkit.txt
(PubChem examples and isomeric SMILES of 3D SD files, with RDKit's canonical SMILES):
how many drawings the stereocentre and the cis/trans repairs moved, overlaps before and
after repair, and SD records written by examples/convert (drawn, with wedges) read by
RDKit, beside RDKit's own Compute2DCoords + WedgeMolBonds + SD round trip.

Usage: layout_quality.py BUILD_DIR [--limit N] [--sets nci,first200,pubchem,egfr,cdk2,bzr,hard,bridged,wehi,macro]
                         [--write-hard] [--stereo] [--macrocycles] [--faults]
With --faults, each of our drawings with coincident atoms or a long bond is listed.
(run with the system python, where the peers are installed: /usr/bin/python3)
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import time

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
WEHI = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"
PUBCHEM = "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf"
SD_SETS = {
    "pubchem": PUBCHEM,
    "first200": "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
    "egfr": "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "cdk2": "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
    "bzr": "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
}
HERE = os.path.dirname(os.path.abspath(__file__))
HARD = os.path.join(HERE, "..", "tests", "data", "layout_hard.smi")
STEREO = os.path.join(HERE, "..", "tests", "data", "layout_stereo_rdkit.txt")
MACRO = os.path.join(HERE, "..", "tests", "data", "macrocycles.smi")
BRIDGED = os.path.join(HERE, "..", "tests", "data", "layout_bridged.smi")


def read_set(name, limit):
    if name == "nci":
        smiles = [line.split()[0] for line in open(NCI) if line.strip()]
    elif name == "wehi":
        smiles = [line.split('","')[0].strip('"') for line in open(WEHI) if line.strip()]
    elif name in SD_SETS:
        from rdkit import Chem, RDLogger
        RDLogger.DisableLog("rdApp.*")
        smiles = [Chem.MolToSmiles(m) for m in Chem.SDMolSupplier(SD_SETS[name]) if m is not None]
    elif name == "hard":
        smiles = [line.split()[0] for line in open(HARD) if line.strip() and not line.startswith("#")]
    elif name in ("macro", "bridged"):
        path = MACRO if name == "macro" else BRIDGED
        smiles = [line.split()[0] for line in open(path) if line.strip() and not line.startswith("#")]
    else:
        sys.exit(f"unknown set {name}")
    return smiles[:limit] if limit else smiles


# A drawing: list of (atomic number, x, y), list of bonds (i, j), seconds. With failures,
# (line number, reason) of each molecule our layout refused is appended to it.
def ours(build, smiles, macrocycles=False, failures=None):
    tool = os.path.join(build, "bin", "layout_coords")
    args = [tool, "--macrocycles"] if macrocycles else [tool]
    out = subprocess.run(args, input="\n".join(smiles) + "\n", capture_output=True, text=True, check=True).stdout
    drawings = []
    for line in out.splitlines():
        fields = line.split("\t")
        if fields[1] == "error":
            drawings.append(None)
            if failures is not None:
                failures.append((int(fields[0]), fields[2] if len(fields) > 2 else ""))
            continue
        atoms = [tuple(float(v) for v in a.split(",")) for a in fields[3].split(";")] if fields[3] else []
        bonds = [tuple(int(v) for v in b.split("-")) for b in fields[4].split(";")] if len(fields) > 4 and fields[4] else []
        drawings.append(([(int(a[0]), a[1], a[2]) for a in atoms], bonds, float(fields[1]) / 1e6))
    return drawings


def stereo_report(build, limit):
    """The stereo set: repairs, overlaps before and after them, and SD read by RDKit."""
    from rdkit import Chem, RDLogger
    RDLogger.DisableLog("rdApp.*")
    rows = [line.rstrip("\n").split("\t") for line in open(STEREO) if line.strip() and not line.startswith("#")]
    rows = rows[:limit] if limit else rows
    smiles = [r[1] for r in rows]
    print(f"stereo: {len(rows)} SMILES")
    tool = os.path.join(build, "bin", "layout_coords")
    out = subprocess.run([tool, "--stereo"], input="\n".join(smiles) + "\n", capture_output=True, text=True,
                         check=True).stdout
    drawn = right = atom_moved = bond_moved = overlap_before = overlap_after = 0
    for line in out.splitlines():
        fields = line.split("\t")
        if fields[1] == "error":
            continue
        bonds = [tuple(int(v) for v in b.split("-")) for b in fields[4].split(";")] if fields[4] else []
        after = [tuple(float(v) for v in a.split(",")) for a in fields[3].split(";")]
        before = [tuple(float(v) for v in a.split(",")) for a in fields[5].split(";")]
        drawn += 1
        atom_moved += fields[6] == "1"
        bond_moved += fields[7] == "1"
        right += fields[8] == "1"
        overlap_before += measure(([(int(a[0]), a[1], a[2]) for a in before], bonds, 0))[1]
        overlap_after += measure(([(int(a[0]), a[1], a[2]) for a in after], bonds, 0))[1]
    print(f"  ours       drawn {drawn}  stereo drawn right {right}  moved by the centre repair {atom_moved}  "
          f"by the cis/trans repair {bond_moved}  with overlap before repair {overlap_before} "
          f"({100.0 * overlap_before / max(drawn, 1):.1f}%), after {overlap_after} "
          f"({100.0 * overlap_after / max(drawn, 1):.1f}%)")
    # SD records of our writer (titles carry the row numbers) read by RDKit.
    convert = os.path.join(build, "bin", "convert")
    text = "".join(f"{s} {i}\n" for i, s in enumerate(smiles))
    sd = subprocess.run([convert, "-i", "smi", "-o", "sdf", "-", "-"], input=text, capture_output=True, text=True).stdout
    kept, lost = 0, []
    for record in sd.split("$$$$\n"):
        if not record.strip():
            continue
        mol = Chem.MolFromMolBlock(record)
        i = int(record.split("\n", 1)[0])
        got = Chem.MolToSmiles(mol) if mol is not None else "(unreadable)"
        if got == rows[i][2]:
            kept += 1
        else:
            lost.append(f"    {rows[i][0]} {rows[i][2]} -> {got}")
    peer = sum(r[3] == "kept" for r in rows)
    print(f"  ours SD read by RDKit: kept {kept} of {len(rows)} ({100.0 * kept / len(rows):.1f}%)")
    print(f"  rdkit SD round trip:   kept {peer} of {len(rows)} ({100.0 * peer / len(rows):.1f}%)")
    print("\n".join(lost))


def rdkit(smiles):
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdDepictor
    RDLogger.DisableLog("rdApp.*")
    drawings = []
    for s in smiles:
        m = Chem.MolFromSmiles(s)
        if m is None:
            drawings.append(None)
            continue
        start = time.perf_counter()
        rdDepictor.Compute2DCoords(m)
        elapsed = time.perf_counter() - start
        conf = m.GetConformer()
        atoms = [(a.GetAtomicNum(), conf.GetAtomPosition(a.GetIdx()).x, conf.GetAtomPosition(a.GetIdx()).y)
                 for a in m.GetAtoms()]
        bonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in m.GetBonds()]
        drawings.append((atoms, bonds, elapsed))
    return drawings


def openbabel(smiles):
    from openbabel import pybel
    pybel.ob.obErrorLog.SetOutputLevel(0)
    drawings = []
    for s in smiles:
        try:
            m = pybel.readstring("smi", s)
        except OSError:
            drawings.append(None)
            continue
        start = time.perf_counter()
        m.make2D()
        elapsed = time.perf_counter() - start
        atoms = [(a.atomicnum, a.coords[0], a.coords[1]) for a in m.atoms]
        bonds = [(b.GetBeginAtomIdx() - 1, b.GetEndAtomIdx() - 1) for b in pybel.ob.OBMolBondIter(m.OBMol)]
        drawings.append((atoms, bonds, elapsed))
    return drawings


def indigo(smiles):
    from indigo import Indigo
    ind = Indigo()
    drawings = []
    for s in smiles:
        try:
            m = ind.loadMolecule(s)
        except Exception:  # noqa: BLE001 - any parse failure
            drawings.append(None)
            continue
        start = time.perf_counter()
        m.layout()
        elapsed = time.perf_counter() - start
        atoms = [(a.atomicNumber(), a.xyz()[0], a.xyz()[1]) for a in m.iterateAtoms()]
        bonds = [(b.source().index(), b.destination().index()) for b in m.iterateBonds()]
        drawings.append((atoms, bonds, elapsed))
    return drawings


def crosses(p1, p2, p3, p4):
    def orient(a, b, c):
        v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return 0 if abs(v) < 1e-9 else (1 if v > 0 else -1)
    return (orient(p1, p2, p3) * orient(p1, p2, p4) < 0) and (orient(p3, p4, p1) * orient(p3, p4, p2) < 0)


def measure(drawing):
    """(clean, has overlap, has coincident, has crossing, bond-length spread, has a long bond)
    of one drawing."""
    atoms, bonds, _ = drawing
    heavy = [i for i, a in enumerate(atoms) if a[0] != 1]
    keep = set(heavy)
    hb = [(i, j) for i, j in bonds if i in keep and j in keep]
    if not hb:
        return True, False, False, False, 0.0, False
    lengths = [math.dist(atoms[i][1:], atoms[j][1:]) for i, j in hb]
    scale = statistics.median(lengths) or 1.0
    pos = {i: (atoms[i][1] / scale, atoms[i][2] / scale) for i in heavy}
    bonded = set(hb) | {(j, i) for i, j in hb}
    overlap = coincident = False
    for a in range(len(heavy)):
        for b in range(a + 1, len(heavy)):
            i, j = heavy[a], heavy[b]
            d = math.dist(pos[i], pos[j])
            if d < 0.1:
                coincident = True
            if d < 0.5 and (i, j) not in bonded:
                overlap = True
    crossing = False
    for a in range(len(hb)):
        for b in range(a + 1, len(hb)):
            (i, j), (k, l) = hb[a], hb[b]
            if len({i, j, k, l}) == 4 and crosses(pos[i], pos[j], pos[k], pos[l]):
                crossing = True
                break
        if crossing:
            break
    spread = (max(lengths) - min(lengths)) / scale
    return not overlap and not crossing, overlap, coincident, crossing, spread, max(lengths) > 2.0 * scale


def report(name, drawings):
    done = [d for d in drawings if d is not None]
    if not done:
        return None
    results = [measure(d) for d in done]
    times = sorted(d[2] * 1e3 for d in done)
    clean = sum(r[0] for r in results)
    p99 = times[min(len(times) - 1, int(0.99 * len(times)))]
    print(f"  {name:10s} molecules {len(done):5d}  clean {100.0 * clean / len(done):5.1f}% "
          f"(of all {100.0 * clean / len(drawings):5.1f}%)  "
          f"overlap {sum(r[1] for r in results):4d}  coincident {sum(r[2] for r in results):4d}  "
          f"crossing {sum(r[3] for r in results):4d}  spread>0.3 {sum(r[4] > 0.3 for r in results):4d}  "
          f"long {sum(r[5] for r in results):4d}  "
          f"ms p50 {statistics.median(times):.3f} p99 {p99:.3f} max {times[-1]:.1f}")
    return [r[0] if r else None for r in (measure(d) if d is not None else None for d in drawings)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--limit", type=int, default=0)
    parser.add_argument("--sets", default="nci,first200,pubchem,egfr,cdk2,bzr,hard,bridged")
    parser.add_argument("--write-hard", action="store_true")
    parser.add_argument("--stereo", action="store_true")
    parser.add_argument("--macrocycles", action="store_true")
    parser.add_argument("--faults", action="store_true")
    args = parser.parse_args()
    if args.stereo:
        stereo_report(args.build, args.limit)
        return
    peers = {"rdkit": rdkit, "openbabel": openbabel, "indigo": indigo}
    for set_name in args.sets.split(","):
        smiles = read_set(set_name, args.limit)
        print(f"{set_name}: {len(smiles)} SMILES")
        plain = ours(args.build, smiles)
        report("ours", plain)
        if args.faults:
            for number, drawing in enumerate(plain, 1):
                if drawing is None:
                    continue
                r = measure(drawing)
                if r[2] or r[5]:
                    what = " ".join(w for w, f in (("coincident", r[2]), ("long", r[5])) if f)
                    print(f"    {number}: {what}: {smiles[number - 1]}")
        if args.macrocycles:
            failures = []
            macro = ours(args.build, smiles, True, failures)
            report("ours+macro", macro)
            # The switch off on the molecules the switch on draws.
            report("ours same", [p if m is not None else None for p, m in zip(plain, macro)])
            print(f"  ours+macro failed on {len(failures)}")
            for number, reason in failures:
                print(f"    {number}: {reason}: {smiles[number - 1]}")
        clean_by_peer = []
        for name, run in peers.items():
            try:
                clean_by_peer.append(report(name, run(smiles)))
            except ImportError:
                print(f"  {name:10s} not installed")
        if args.write_hard and set_name == "nci":
            hard = [s for i, s in enumerate(smiles) if all(c is not None and not c[i] for c in clean_by_peer if c)]
            with open(HARD, "w") as f:
                f.write("# molecules of rdkit-data's NCI sample that no peer draws cleanly; "
                        "written by scripts/layout_quality.py --write-hard\n")
                f.writelines(s + "\n" for s in hard)
            print(f"  wrote {len(hard)} to {HARD}")


if __name__ == "__main__":
    main()
