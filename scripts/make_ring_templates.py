#!/usr/bin/env python3
"""Builds the ring template table, src/chem/depict/ring_template_table.cpp.

Ring systems come from systematic sets (bridged bicyclics, the same with a five- or
six-ring fused on a bond, bicyclo[2.2.1], [2.2.2], [3.2.1] and [3.3.1] systems with six-rings
fused on two or three bridges, cages, bridged skeletons of drugs and natural products,
spiro systems, a few crowded skeletons, rings of 8 to 16 atoms with cis/trans ring double
bonds) and from harvested molecules (the WEHI set and a ChEMBL sample of rdkit-data, and
the CML files of chemical-structures-data read with Open Babel, when installed). Each
system is normalised and keyed by our own library (examples/ring_system_keys), which also
draws it with the polygon rules and sketches it alone (the layout's relaxation of ring
systems the polygons draw badly); a system with a cis/trans ring double bond in a ring of
more than 7 atoms also gets its stereo key (flavour 80).

A system is refined when its polygon drawing is not clean (a non-bonded pair closer than
0.5, a crossing, or a cis/trans bond on the wrong side) or cannot place the substituents
of some harvested molecule (a system no molecule substitutes stands for one substituent on
each atom in turn). Substituents are unit stubs in the widest gap of their atom's ring
bonds. The table takes the best of: no template, the polygon drawing with flags, and the
refined drawings with or without flags; ranked by cis/trans bonds drawn wrong, coincident
atoms, harvested molecules left unclean, then faults (close pairs, crossings and bad bonds).
A template needs every cis/trans bond right under each automorphism that keeps the double
bonds (the look-up's canonical order does not see cis/trans), and either every bond within
1% of 1.0 and no pair closer than 0.3, or a clean drawing (no pair closer than 0.5, no
crossing) with every bond between 0.6 and 1.6: a system that unit bonds cannot draw
without a crossing, such as bicyclo[2.2.2]octane, is drawn with uneven bonds instead. Flags (weight -2 where a lone substituent cannot be placed,
+2 on the positions of its orbit where it can) are kept only where they make more
molecules drawable, and never on stereo keys. Benzene (a unit hexagon with a vertex at the
top and the bottom), naphthalene, the steroid skeleton and all-cis cyclonona-1,4,7-triene
always enter (FORCED), drawn as polygons.

Only ring systems enter; the layout's own evaluation sets (the NCI sample, PubChem's 200,
the NCI SD sample and the egfr, cdk2 and bzr sets) are never read here.

Refinement is our own: from the polygon drawing, noisy copies of it, random points,
barycentric embeddings with a ring as the outer face and projections of a spectral 3D
embedding, minimise bond-length, angle, non-bonded repulsion and cis/trans side terms by
gradient descent in phases of growing bond stiffness; every candidate is scaled to median
bond 1 and centred. Drawings already in the table and the layout's sketch stay candidates.

Keys of systems kept with close pairs or crossings (cages that cannot be drawn flat with
unit bonds) are written to tests/data/ring_template_exceptions.txt.

Usage: make_ring_templates.py BUILD_DIR [--no-harvest] [--jobs N] [--cache FILE]
(the system python with numpy: /usr/bin/python3)
"""

import argparse
import itertools
import json
import math
import multiprocessing
import os
import re
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
OUT = os.path.join(ROOT, "src", "chem", "depict", "ring_template_table.cpp")
CROSSINGS = os.path.join(ROOT, "tests", "data", "ring_template_exceptions.txt")
WEHI = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"
CHEMBL = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi"
STRUCTURES = "/usr/share/chemical-structures"

# Clean as polygons, but the layout relies on them having a template: naphthalene
# supplies the root before a lone six-ring, and the steroid skeleton's template turns the
# substituents of its crowded fusion atoms away from their partners.
# All-cis cyclonona-1,4,7-triene keeps the stereo key's look-up in use.
FORCED = ["C1CCC2CCCCC2C1", "C1CCC2C(C1)CCC3C2CCC4C3CCC4", "C/1/C=C\\C/C=C\\C/C=C1"]

CAGES = [
    "C12C3C4C1C5C2C3C45",  # cubane
    "C1C2CC3CC1CC(C2)C3",  # adamantane
    "C1C2CC3CC1C3C2",  # noradamantane
    "C12C3C1C23",  # tetrahedrane
    "C12C3C1C2C3",  # prismane-like bicyclobutane cage
    "C12C3C4C1C4C23",  # prismane
    "C1C2CC3C1CC2C3",  # twistbrendane-like
    "C1CC2CC3CC1C2C3",
    "C1C2C3C4C1C5C2C3C45",  # quadricyclane-like
    "C12C3C4C5C1C6C2C3C4C56",  # pentaprismane
    "C1C2C3CC4C1C4C23",
    "C1CC2C3CC1C2C3",
    "C1C2CC3CC(C1)C(C2)C3",
    "C1C2CC3C4C1CC(C2)C4C3",
    "C1C2CC3CC1CC4(C2)CC(C3)C4",  # diamantane-like spiro cage
    "C1C2CC3C1C4CC2C34",
    "C12CC3CC(C1)CC(C2)C3",
    "C1C2CC3CC4CC1C4C23",
    "C1CC2CCC1C2",
    "C1C2CC3CC4C1C4C23",
    "C1C2C3CC4CC1C2C34",
    "C1CC2(C1)CC2",
    "C1C2CC3(C1)CC2C3",
    "C1C2CC3C(C1)C2C3",
    "C12C3C4C5C1C6C2C7C3C4C567",
    "C1CC2CC3CCCC45C3CCCC4CC(C52)C1",
    "C1CCC2C(C1)CCC3C2CCC4C3CCC4",  # steroid skeleton
    "C1CC2C3CCC4CCCCC4C3CCC2C1",
    "C1CC23CCC4(CC2)CC(C1)C34",
    "C1C2CC3CC1C23",
    "C1C2C3C1C4C2C34",
    "C1CC2CC1C3C2CC4C3C4",
    "C1CC2C3CC1C(C2)C3",
    "C1C2CC3C4C1C2C34",
    "C12C3C4C1C2C34",
    "C1CC23CCC1(C2)C3",
    "C1CC2C3CCC4CC2C1C34",
    "C1C2CC3CC1C(C2)C3",
    "C1CN2CCC1CC2",  # quinuclidine
    "C1CC2CCC(C1)N2",  # tropane core
    "C1CC2CC3CCC(C1)C23",
    "C1CCC2(CC1)CCC3(CC2)CCCCC3",
    "C1CC2CCC1CC2",
    "C1CC23CCC1(CC2)CC3",
    "CN1CCC23C4C1CC5=C2C(=C(C=C5)O)OC3C(C=C4)O",  # morphine
    "CC12CCC3C(C1CCC2O)CCC4=CC(=O)CCC34C",  # testosterone
    "C1CC2C3C1C4C2C5C3C45",
]


def bicyclics():
    """bicyclo[a.b.c]alkanes: bridgeheads joined by chains of a >= b >= 1 and c >= 0 atoms."""
    out = []
    for a in range(1, 8):
        for b in range(1, a + 1):
            for c in range(0, b + 1):
                if a + b + c + 2 > 14:
                    continue
                y = "C2" if c == 0 else "C"
                tail = "" if c == 0 else "C" * (c - 1) + "C2"
                out.append("C12" + "C" * a + y + "(" + "C" * (b - 1) + "C1)" + tail)
    return out


def spiros():
    out = []
    for a in range(3, 8):
        for b in range(3, a + 1):
            out.append("C1" + "C" * (a - 2) + "C12" + "C" * (b - 2) + "C2")
    return out


def tricyclics():
    # bridged rings fused to a further ring: common in natural products
    return [
        "C1CC2CC1C3CCCCC23", "C1CC2CC1C3CCCC23", "C1CC2CCC1C3CCCCC23", "C1CC2CC1C3C2CC4CCCCC34",
        "C1CC2C(C1)C3CCC2C3", "C1CC2CC3CC1CC(C2)C3", "C1CC2CCC3C(C1)C2CCC3", "C1C2CCC1C3CCCC23",
        "C1CC2CC(C1)C3CCCC2C3", "C1CCC2C(C1)CC3CCC2C3", "C1CC2CCC1C23CCCC3", "C1CC2C3CCC(C3)C2C1",
    ]


def graph_smiles(n, edges):
    """SMILES of a connected carbon skeleton given as atom count and single bonds."""
    adj = adjacency(n, edges)
    parent = {0: None}
    children = {v: [] for v in range(n)}

    def grow(v):
        for w in sorted(adj[v]):
            if w not in parent:
                parent[w] = v
                children[v].append(w)
                grow(w)

    grow(0)
    digits = {v: "" for v in range(n)}
    label = 0
    for i, j in edges:
        if parent.get(j) == i or parent.get(i) == j:
            continue
        label += 1
        text = str(label) if label < 10 else "%%%d" % label
        digits[i] += text
        digits[j] += text

    def write(v):
        out = "C" + digits[v]
        kids = children[v]
        for c in kids[:-1]:
            out += "(" + write(c) + ")"
        return out + (write(kids[-1]) if kids else "")

    return write(0)


def bicyclic_graph(a, b, c):
    """Bridgeheads 0 and 1 joined by bridges of a, b and c atoms: (atom count, bonds, the
    bonds of each bridge)."""
    n, edges, bridges = 2, [], []
    for length in (a, b, c):
        prev, mine = 0, []
        for _ in range(length):
            mine.append((prev, n))
            prev = n
            n += 1
        mine.append((prev, 1))
        edges += mine
        bridges.append(mine)
    return n, edges, bridges


def fuse_ring(n, edges, bond, size):
    """A ring of the given size fused on the bond: (atom count, bonds)."""
    more = list(edges)
    prev = bond[0]
    for _ in range(size - 2):
        more.append((prev, n))
        prev = n
        n += 1
    more.append((prev, bond[1]))
    return n, more


def fused_bridged():
    """Small bridged bicyclics with a five- or six-ring fused on each of their bonds."""
    out = []
    for a, b, c in [(2, 2, 1), (2, 2, 2), (3, 2, 1), (3, 3, 1), (3, 2, 2), (2, 1, 1)]:
        n, edges, _ = bicyclic_graph(a, b, c)
        for bond in edges:
            for size in (5, 6):
                out.append(graph_smiles(*fuse_ring(n, edges, bond, size)))
    return out


def benzo_bridged():
    """Bicyclo[2.2.1], [2.2.2], [3.2.1] and [3.3.1] systems with six-rings (benzo rings,
    once normalised) fused on two or three of their bridges, one bond each, as in
    ethanoanthracenes, triptycenes, dizocilpine and the benzomorphans' relatives."""
    out = []
    for a, b, c in [(2, 2, 1), (2, 2, 2), (3, 2, 1), (3, 3, 1)]:
        n, edges, bridges = bicyclic_graph(a, b, c)
        for k in (2, 3):
            for chosen in itertools.combinations(range(3), k):
                for bonds in itertools.product(*(bridges[i] for i in chosen)):
                    m, more = n, edges
                    for bond in bonds:
                        m, more = fuse_ring(m, more, bond, 6)
                    out.append(graph_smiles(m, more))
    return out


# Bridged skeletons of drugs and natural products, without substituents (CAGES holds
# 4,5-epoxymorphinan, adamantane, cubane and more): morphinan, the benzomorphan
# (2,6-methano-3-benzazocine), tropane, granatane, quinuclidine, isoquinuclidine,
# 7-azanorbornane, bornane, pinane, 1,8-cineole, bispidine, the dibenzocycloheptenimine
# of dizocilpine, Troger's base and adamantane-like cages (hexamine, twistane,
# diamantane).
DRUG_SKELETONS = [
    "C1CCC23CCNC(C2C1)Cc1ccccc13",
    "C1C2Cc3ccccc3C1CCN2",
    "C1CC2CCC(C1)N2",
    "C1CC2CCCC(C1)N2",
    "C1CN2CCC1CC2",
    "C1CC2CCC1NC2",
    "C1CC2CCC1N2",
    "CC1(C)C2CCC1(C)CC2",
    "C1CC2CC(C1)C2",
    "C1CC2CCC1(C)OC2",
    "C1NCC2CNCC1C2",
    "N1C2Cc3ccccc3C1c1ccccc21",
    "C1N2Cc3ccccc3N1Cc1ccccc12",
    "C1N2CN3CN1CN(C2)C3",
    "C12CC3CCC2CC3CC1",
    "C1C2CC3C4CC5CC(C14)C(C2)C3C5",
]


def cis_trans_rings():
    """Rings of 8 to 16 carbons with one, two or three cis/trans double bonds, every
    combination of cis and trans."""
    out = []
    for n in range(8, 17):
        shapes = [[1]] + [[1, 1 + k] for k in range(2, n // 2 + 1)]
        if n % 3 == 0:
            shapes.append([0, n // 3, 2 * n // 3])
        for shape in shapes:
            for bits in range(1 << len(shape)):
                out.append(cis_trans_smiles(n, [(p, bool(bits >> t & 1)) for t, p in enumerate(shape)]))
    return out


def cis_trans_smiles(n, doubles):
    """A ring of n carbons with a double bond from atom p to atom p + 1 for each (p, trans).

    Bond i joins atom i and atom i + 1; bond n - 1, the ring closure, joins atom n - 1 and
    atom 0 and is written at atom 0, so its mark is turned round there. Around a double
    bond, the same mark before and after it means trans.
    """
    flip = {"/": "\\", "\\": "/"}
    mark = [""] * n
    for p, _ in doubles:
        mark[p] = "="
    for p, trans in doubles:
        before, after = (p - 1) % n, (p + 1) % n
        if not mark[before]:
            mark[before] = "/"
        mark[after] = mark[before] if trans else flip[mark[before]]
    closure = mark[n - 1]
    text = "C" + (flip.get(closure, closure)) + "1"
    for i in range(n - 1):
        text += mark[i] + "C"
    return text + "1"


def harvest():
    smiles = []
    if os.path.exists(WEHI):
        smiles += [line.split('","')[0].strip('"') for line in open(WEHI) if line.strip()]
    if os.path.exists(CHEMBL):
        smiles += [line.split()[0] for line in open(CHEMBL) if line.strip()]
    smiles += structures()
    return smiles


def structures():
    """SMILES of chemical-structures-data's CML files, read with Open Babel."""
    if not os.path.isdir(STRUCTURES):
        return []
    try:
        from openbabel import pybel
    except ImportError:
        print("Open Babel not installed: chemical-structures-data left out", file=sys.stderr)
        return []
    pybel.ob.obErrorLog.SetOutputLevel(0)
    out = []
    for folder, _, files in sorted(os.walk(STRUCTURES)):
        for name in sorted(files):
            if not name.endswith(".cml"):
                continue
            try:
                mol = next(pybel.readfile("cml", os.path.join(folder, name)), None)
            except OSError:
                continue
            if mol is not None:
                out.append(mol.write("smi").split()[0])
    return out


def run_tool(build, smiles):
    tool = os.path.join(build, "bin", "ring_system_keys")
    out = subprocess.run([tool], input="\n".join(smiles) + "\n", capture_output=True, text=True, check=True).stdout
    systems = {}
    previous = None
    for line in out.splitlines():
        f = line.split("\t")
        if f[1] == "error" or len(f) < 8:
            continue
        key, n = f[1], int(f[3])
        if n < 3:
            continue
        bonds = [tuple(int(v) for v in b.replace("=", "-").split("-")) for b in f[4].split(";")] if f[4] else []
        xy = np.array([[float(v) for v in p.split(",")] for p in f[5].split(";")])
        subs = [int(v) for v in f[6].split(",")]
        sketch = np.array([[float(v) for v in p.split(",")] for p in f[7].split(";")])
        # cis/trans bonds of a stereo key: (n1, b, e, n2, cis)
        stereo = len(f) > 8
        sides = []
        if stereo and f[8]:
            for c in f[8].split(";"):
                atoms, value = c.split(":")
                if value in ("3", "4"):
                    sides.append(tuple(int(v) for v in atoms.split("-")) + (value == "3",))
        if sides:
            # The look-up's canonical order does not see cis/trans: the drawing must show
            # each bond right under every automorphism that keeps the double bonds.
            doubles = {frozenset(int(v) for v in b.split("=")) for b in f[4].split(";") if "=" in b}
            sides = sorted({tuple(a[v] for v in c[:4]) + (c[4],) for a in automorphisms(n, bonds)
                            if {frozenset((a[i], a[j])) for i, j in doubles} == doubles for c in sides})
        entry = systems.setdefault(key, {"n": n, "bonds": bonds, "xy": xy, "count": 0, "subs": np.zeros(n),
                                         "sides": sides, "instances": {}, "sketch": sketch})
        if sides:  # a stereo key that the look-up already finds is printed twice
            entry["sides"] = sides
            entry["sketch"] = sketch
        if stereo and previous == (f[0], key):
            continue
        previous = (f[0], key)
        entry["count"] += 1
        entry["subs"] += np.array(subs)
        if any(subs):
            entry["instances"][tuple(subs)] = entry["instances"].get(tuple(subs), 0) + 1
    return systems


# ---- geometry -------------------------------------------------------------------------


def normalised(xy, bonds):
    lengths = [np.linalg.norm(xy[i] - xy[j]) for i, j in bonds]
    med = float(np.median(lengths)) if lengths else 1.0
    if med < 1e-6:
        med = 1.0
    p = xy / med
    return p - (p.max(axis=0) + p.min(axis=0)) / 2


def segments_cross(p, q, r, s):
    def orient(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])

    d1, d2 = orient(r, s, p), orient(r, s, q)
    d3, d4 = orient(p, q, r), orient(p, q, s)
    return ((d1 > 1e-9 and d2 < -1e-9) or (d1 < -1e-9 and d2 > 1e-9)) and (
        (d3 > 1e-9 and d4 < -1e-9) or (d3 < -1e-9 and d4 > 1e-9))


def wrong_sides(xy, sides):
    """cis/trans bonds whose substituents are drawn on the wrong side (or on the bond's line)."""
    wrong = 0
    for n1, b, e, n2, cis in sides:
        d = xy[e] - xy[b]
        s1 = d[0] * (xy[n1][1] - xy[b][1]) - d[1] * (xy[n1][0] - xy[b][0])
        s2 = d[0] * (xy[n2][1] - xy[b][1]) - d[1] * (xy[n2][0] - xy[b][0])
        if abs(s1) < 1e-3 or abs(s2) < 1e-3 or (s1 * s2 > 0) != cis:
            wrong += 1
    return wrong


def score(xy, bonds, n, sides=()):
    bonded = set(bonds) | {(j, i) for i, j in bonds}
    close = 0
    coincident = 0
    mind = 9.0
    for i in range(n):
        for j in range(i + 1, n):
            if (i, j) in bonded:
                continue
            d = float(np.linalg.norm(xy[i] - xy[j]))
            mind = min(mind, d)
            if d < 0.5:
                close += 1
            if d < 0.1:
                coincident += 1
    lengths = [float(np.linalg.norm(xy[i] - xy[j])) for i, j in bonds]
    bad = sum(1 for length in lengths if abs(length - 1.0) > 0.0095)
    crossings = 0
    for a in range(len(bonds)):
        for b in range(a + 1, len(bonds)):
            (i, j), (k, l) = bonds[a], bonds[b]
            if len({i, j, k, l}) < 4:
                continue
            if segments_cross(xy[i], xy[j], xy[k], xy[l]):
                crossings += 1
    return {"close": close, "coincident": coincident, "bad": bad, "crossings": crossings, "mind": mind,
            "sides": wrong_sides(xy, sides), "shortest": min(lengths, default=1.0),
            "longest": max(lengths, default=1.0)}


def clean(s):
    return s["close"] == 0 and s["crossings"] == 0 and s["sides"] == 0


def faults(s):
    """What a drawing gets wrong: close pairs, crossings and bad bonds, counted together."""
    return (s["sides"], s["coincident"], s["close"] + s["crossings"] + s["bad"])


def rank(s, energy):
    return (s["sides"], s["coincident"], s["close"], s["bad"], s["crossings"], -round(min(s["mind"], 0.9), 2), energy)


def adjacency(n, bonds):
    adj = [[] for _ in range(n)]
    for i, j in bonds:
        adj[i].append(j)
        adj[j].append(i)
    return adj


def smallest_cycles(n, bonds):
    """The shortest cycle through each bond (atom lists), without repeats."""
    adj = adjacency(n, bonds)
    cycles = {}
    for u, v in bonds:
        prev = {u: None}
        queue = [u]
        found = None
        while queue and found is None:
            nxt = []
            for x in queue:
                for y in adj[x]:
                    if x == u and y == v:
                        continue
                    if y in prev:
                        continue
                    prev[y] = x
                    if y == v:
                        found = y
                        break
                    nxt.append(y)
                if found is not None:
                    break
            queue = nxt
        if found is None:
            continue
        path = []
        x = v
        while x is not None:
            path.append(x)
            x = prev[x]
        cycles[tuple(sorted(path))] = path
    return list(cycles.values())


def angle_targets(n, bonds, cycles):
    """(i, j, k, distance) for neighbours j, k of i: the 1-3 distance of the ideal angle."""
    adj = adjacency(n, bonds)
    out = []
    for i in range(n):
        nb = adj[i]
        for a in range(len(nb)):
            for b in range(a + 1, len(nb)):
                j, k = nb[a], nb[b]
                size = 0
                for c in cycles:
                    if i in c and j in c and k in c:
                        m = len(c)
                        pos = {x: t for t, x in enumerate(c)}
                        if abs(pos[i] - pos[j]) in (1, m - 1) and abs(pos[i] - pos[k]) in (1, m - 1):
                            size = m if size == 0 else min(size, m)
                if size:
                    theta = math.pi * (size - 2) / size
                elif len(nb) == 2:
                    theta = 2 * math.pi / 3
                else:
                    continue
                out.append((j, k, 2 * math.sin(theta / 2)))
    return out


def refine(xy, bonds, angles, n, steps=1500, kb=20.0, ka=2.0, reach=1.6, kr=8.0, sides=(), ks=4.0):
    x = xy.copy()
    bi = np.array([b[0] for b in bonds])
    bj = np.array([b[1] for b in bonds])
    ai = np.array([a[0] for a in angles], dtype=int)
    aj = np.array([a[1] for a in angles], dtype=int)
    at = np.array([a[2] for a in angles])
    near = np.zeros((n, n), dtype=bool)
    near[bi, bj] = near[bj, bi] = True
    if len(ai):
        near[ai, aj] = near[aj, ai] = True
    far = ~near
    np.fill_diagonal(far, False)
    lr = min(0.02, 0.4 / kb)
    energy = 0.0
    for step in range(steps):
        g = np.zeros_like(x)
        d = x[bi] - x[bj]
        L = np.linalg.norm(d, axis=1) + 1e-9
        e_b = (L - 1.0)
        gb = (kb * e_b / L)[:, None] * d
        np.add.at(g, bi, gb)
        np.add.at(g, bj, -gb)
        energy = kb / 2 * float((e_b ** 2).sum())
        if len(ai):
            d = x[ai] - x[aj]
            L = np.linalg.norm(d, axis=1) + 1e-9
            e_a = L - at
            ga = (ka * e_a / L)[:, None] * d
            np.add.at(g, ai, ga)
            np.add.at(g, aj, -ga)
            energy += ka / 2 * float((e_a ** 2).sum())
        diff = x[:, None, :] - x[None, :, :]
        dist = np.linalg.norm(diff, axis=2) + 1e-9
        over = np.where(far, np.maximum(0.0, reach - dist), 0.0)
        energy += kr / 4 * float((over ** 2).sum())
        gr = (-kr * over / dist)[:, :, None] * diff
        g += gr.sum(axis=1)
        # cis/trans: n2's distance from the double bond's line, signed, towards the side
        # that n1's gives it (the same for cis, the other for trans), at the ideal 0.866
        for n1, b, e, n2, cis in sides:
            d = x[e] - x[b]
            length = float(np.hypot(d[0], d[1])) + 1e-9
            normal = np.array([-d[1], d[0]]) / length
            h1 = float(normal @ (x[n1] - x[b]))
            h2 = float(normal @ (x[n2] - x[e]))
            side = 1.0 if h1 >= 0 else -1.0
            for atom, h, target in ((n1, h1, side * 0.866), (n2, h2, (side if cis else -side) * 0.866)):
                g[atom] += ks * (h - target) * normal
        x -= lr * g
        if step > steps * 0.7:
            lr = min(0.01, 0.2 / kb)
    return x, energy


def spectral(n, bonds):
    """A 3D embedding from the Laplacian's first non-trivial eigenvectors, bonds near 1."""
    lap = np.zeros((n, n))
    for i, j in bonds:
        lap[i, j] = lap[j, i] = -1.0
        lap[i, i] += 1.0
        lap[j, j] += 1.0
    _, vectors = np.linalg.eigh(lap)
    space = vectors[:, 1:4]
    lengths = [np.linalg.norm(space[i] - space[j]) for i, j in bonds]
    return space / max(float(np.median(lengths)), 1e-6)


def tutte(n, bonds, outer):
    adj = adjacency(n, bonds)
    x = np.zeros((n, 2))
    m = len(outer)
    radius = 1.0 / (2 * math.sin(math.pi / m))
    fixed = set(outer)
    for t, v in enumerate(outer):
        x[v] = [radius * math.cos(2 * math.pi * t / m), radius * math.sin(2 * math.pi * t / m)]
    for _ in range(500):
        for v in range(n):
            if v in fixed or not adj[v]:
                continue
            x[v] = np.mean([x[w] for w in adj[v]], axis=0)
    return x


def best_drawing(entry):
    n, bonds, sides = entry["n"], entry["bonds"], entry["sides"]
    cycles = smallest_cycles(n, bonds)
    angles = angle_targets(n, bonds, cycles)
    starts = [entry["xy"]]
    rng = np.random.default_rng(12345)
    for _ in range(2):
        starts.append(entry["xy"] + rng.normal(0, 0.3, entry["xy"].shape))
    for c in sorted(cycles, key=len, reverse=True)[:6]:
        starts.append(tutte(n, bonds, c) * 1.5)
    for _ in range(2):
        starts.append(rng.uniform(-1.0, 1.0, entry["xy"].shape) * math.sqrt(n))
    space = spectral(n, bonds)
    for _ in range(4):
        rotation, _ = np.linalg.qr(rng.normal(size=(3, 3)))
        starts.append((space @ rotation)[:, :2])
    candidates = []
    for s in starts:
        x, _ = refine(normalised(s, bonds), bonds, angles, n, steps=800, sides=sides)
        x, _ = refine(x, bonds, angles, n, steps=800, kb=100.0, ka=1.0, reach=0.8, kr=10.0, sides=sides)
        x, _ = refine(x, bonds, angles, n, steps=500, kb=400.0, ka=0.05, reach=0.65, kr=20.0, sides=sides, ks=1.0)
        x, energy = refine(x, bonds, angles, n, steps=500, kb=400.0, ka=0.0, reach=0.56, kr=40.0, sides=sides,
                           ks=0.5)
        x = normalised(x, bonds)
        if finite(x):
            candidates.append((rank(score(x, bonds, n, sides), energy), x))
    candidates.sort(key=lambda c: c[0])
    return [x for _, x in candidates[:KEPT]]


# ---- substituents ---------------------------------------------------------------------
#
# How a drawing serves the harvested molecules that carry substituents on the system: each
# substituent is a stub of length 1 from its atom into the widest gap between the atom's
# ring bonds (several share the gap evenly), as the placement puts them. A molecule's
# drawing fails when a stub ends within 0.5 of a ring atom or of another stub's end, or
# crosses a ring bond. Flags give positions whose lone stub fails the weight -2 and the
# positions of the same orbit whose stub does not +2, so that the look-up picks the
# automorphism that puts substituents outside.

KEPT = 16  # refined candidates kept per system
WEIGHT = 2


def automorphisms(n, bonds, limit=1024):
    """Maps of positions onto positions that keep the bonds, the identity first. Atoms are
    mapped in breadth-first order, each onto a neighbour of an image already fixed."""
    adj = [set(a) for a in adjacency(n, bonds)]
    order, parent = [], {}
    for root in range(n):
        if root in parent:
            continue
        parent[root] = -1
        queue = [root]
        while queue:
            v = queue.pop(0)
            order.append(v)
            for w in sorted(adj[v]):
                if w not in parent:
                    parent[w] = v
                    queue.append(w)
    out = []
    image = [-1] * n
    used = [False] * n

    def extend(depth):
        if len(out) >= limit:
            return
        if depth == n:
            out.append(tuple(image))
            return
        atom = order[depth]
        fixed = [order[d] for d in range(depth)]
        pool = sorted(adj[image[parent[atom]]]) if parent[atom] >= 0 else range(n)
        for t in pool:
            if used[t] or len(adj[t]) != len(adj[atom]):
                continue
            if any((image[w] in adj[t]) != (w in adj[atom]) for w in fixed):
                continue
            image[atom], used[t] = t, True
            extend(depth + 1)
            image[atom], used[t] = -1, False

    extend(0)
    return sorted(out)[:limit] if len(out) < limit else out


def stub_ends(xy, adj, atom, k):
    """Ends of k substituent stubs of an atom: evenly in the widest gap of its ring bonds."""
    p = xy[atom]
    angles = sorted(math.atan2(xy[w][1] - p[1], xy[w][0] - p[0]) for w in adj[atom])
    if not angles:
        return [p + np.array([math.cos(2 * math.pi * i / k), math.sin(2 * math.pi * i / k)]) for i in range(k)]
    gaps = [(angles[(i + 1) % len(angles)] - angles[i]) % (2 * math.pi) or 2 * math.pi for i in range(len(angles))]
    i = max(range(len(gaps)), key=lambda g: gaps[g])
    return [p + np.array([math.cos(angles[i] + gaps[i] * (j + 1) / (k + 1)),
                          math.sin(angles[i] + gaps[i] * (j + 1) / (k + 1))]) for j in range(k)]


def stub_faults(xy, bonds, adj, counts):
    """Whether stubs for counts[p] substituents at each position p make the drawing fail."""
    ends = []
    for atom, k in enumerate(counts):
        if k <= 0:
            continue
        for e in stub_ends(xy, adj, atom, min(k, 3)):
            for other in range(len(xy)):
                if other != atom and np.hypot(*(xy[other] - e)) < 0.5:
                    return True
            for i, j in bonds:
                if atom not in (i, j) and segments_cross(xy[atom], e, xy[i], xy[j]):
                    return True
            if any(np.hypot(*(f - e)) < 0.5 for f in ends):
                return True
            ends.append(e)
    return False


def flags_for(xy, bonds, autos):
    """Weights: -2 where a lone stub fails and +2 where it does not, in orbits that have both."""
    n = len(xy)
    adj = adjacency(n, bonds)
    bad = [stub_faults(xy, bonds, adj, [1 if p == q else 0 for q in range(n)]) for p in range(n)]
    flags = [0] * n
    for p in range(n):
        orbit = {a[p] for a in autos}
        if any(bad[q] for q in orbit) and not all(bad[q] for q in orbit):
            flags[p] = -WEIGHT if bad[p] else WEIGHT
    return flags if any(flags) else None


def chosen_placement(counts, flags, autos):
    """Substituents per template position after the look-up's automorphism choice."""
    if flags is None:
        return counts
    best, placed = None, counts
    for a in autos:  # pattern position p takes the substituents of target a[p]
        score = sum(flags[p] * counts[a[p]] for p in range(len(counts)) if flags[p] and counts[a[p]] > 0)
        if best is None or score > best:
            best, placed = score, [counts[a[p]] for p in range(len(counts))]
    return placed


def failing_molecules(xy, entry, flags, autos):
    """Harvested molecules, by count, whose substituents the drawing cannot place."""
    adj = adjacency(entry["n"], entry["bonds"])
    return sum(c for counts, c in entry["instances"].items()
               if stub_faults(xy, entry["bonds"], adj, chosen_placement(list(counts), flags, autos)))


# ---- output ---------------------------------------------------------------------------


def write_table(chosen):
    keys = sorted(chosen, key=lambda k: k.encode())
    coords = []
    starts = {}
    flags = []
    flag_starts = {}
    for k in keys:
        xy, f = chosen[k]
        starts[k] = len(coords)
        for x, y in xy:
            coords += [float(x), float(y)]
        flag_starts[k] = -1
        if f is not None:
            flag_starts[k] = len(flags)
            flags += list(f)
    out = []
    out.append("// Generated by scripts/make_ring_templates.py: do not edit. Regenerate when the")
    out.append("// canonical SMILES writer or the ring-system normalisation changes.")
    out.append("")
    out.append('#include "chem/depict/internal/ring_template_table.h"')
    out.append("")
    out.append("namespace QZChem {")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("const QZRingTemplateEntry kEntries[] = {")
    for k in keys:
        out.append('    {%d, %d, "%s"},' % (starts[k], flag_starts[k], k.replace("\\", "\\\\")))
    out.append("};")
    out.append("")
    out.append("const float kCoords[] = {")
    for i in range(0, len(coords), 6):
        out.append("    " + " ".join("%sf," % repr_float(v) for v in coords[i:i + 6]))
    out.append("};")
    out.append("")
    if flags:
        out.append("")
        out.append("const std::int8_t kFlags[] = {")
        for i in range(0, len(flags), 16):
            out.append("    " + " ".join("%d," % v for v in flags[i:i + 16]))
        out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const QZRingTemplateEntry> QZRingTemplateEntries() { return kEntries; }")
    out.append("std::span<const float> QZRingTemplateCoords() { return kCoords; }")
    out.append("std::span<const std::int8_t> QZRingTemplateFlags() { return %s; }" % ("kFlags" if flags else "{}"))
    out.append("")
    out.append("}  // namespace QZChem")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


def repr_float(v):
    s = "%.6f" % v
    if s == "-0.000000":
        s = "0.000000"
    return s


def previous_table():
    """Drawings of the table as it stands (made by this script), by key: candidates again."""
    if not os.path.exists(OUT):
        return {}
    text = open(OUT).read()
    entries = re.findall(r'\{(-?\d+), (-?\d+), "((?:[^"\\]|\\.)*)"\}', text)
    body = text[text.index("kCoords[] = {"):]
    body = body[:body.index("};")]
    coords = [float(v) for v in re.findall(r"(-?\d+\.\d+)f", body)]
    starts = sorted(int(start) for start, _, _ in entries) + [len(coords)]
    out = {}
    for start, _, key in entries:
        start = int(start)
        end = starts[starts.index(start) + 1]
        out[key.replace("\\\\", "\\")] = np.array(coords[start:end]).reshape(-1, 2)
    return out


def finite(xy):
    """A refinement that ran away leaves non-finite points; their distances compare false
    with every bound, so such a drawing would score as flawless."""
    return bool(np.all(np.isfinite(xy)))


def usable(s):
    """A drawing the table may hold: cis/trans right, and either bonds within 1% and no
    pair under 0.3, or clean (no pair under 0.5, no crossing) with every bond between 0.6
    and 1.6 (a system that unit bonds cannot draw without a crossing, such as
    bicyclo[2.2.2]octane, is drawn with uneven bonds instead)."""
    if s["sides"] != 0:
        return False
    if s["bad"] == 0 and s["mind"] >= 0.3:
        return True
    return clean(s) and 0.6 <= s["shortest"] and s["longest"] <= 1.6


def choose(key, entry, refined):
    """The best of no template (the polygon rules), the polygon drawing with flags, and the
    refined drawings with or without flags: (coordinates, flags, score) or None."""
    n, bonds = entry["n"], entry["bonds"]
    polygon = normalised(entry["xy"], bonds)
    autos = automorphisms(n, bonds) if entry["instances"] else [tuple(range(n))]
    if len(autos) >= 1024:
        print("automorphism limit reached: %s" % key, file=sys.stderr)
    # a drawing that is not clean itself leaves every molecule with the system unclean
    weight = max(entry["count"], sum(entry["instances"].values()), 1)

    def cost(x, s, flags):
        unclean = weight if not clean(s) else failing_molecules(x, entry, flags, autos)
        return (s["sides"], s["coincident"], unclean, faults(s), rank(s, 0.0))

    ps = score(polygon, bonds, n, entry["sides"])
    best = (cost(polygon, ps, None), None)
    for x in [polygon] + list(refined):
        if not finite(x):
            continue
        s = score(x, bonds, n, entry["sides"])
        if not usable(s) or (not clean(s) and faults(s) >= faults(ps)):
            continue
        options = [None]
        # No flags on stereo keys: the automorphism search does not see bond orders.
        flags = flags_for(x, bonds, autos) if entry["instances"] and not entry["sides"] else None
        if flags is not None:
            options.append(flags)
        for f in options:
            if x is polygon and f is None:
                continue
            c = cost(x, s, f)
            if c < best[0]:
                best = (c, (x, f, s))
    # Flags stay only where they make a harvested molecule drawable.
    if best[1] is not None and best[1][1] is not None:
        x, f, s = best[1]
        if cost(x, s, None)[:3] <= best[0][:3]:
            best = (best[0], None if x is polygon else (x, None, s))
    if best[1] is not None:
        print("template: %s %s flags %s (polygons %s, %d molecules, %s)"
              % (key, best[1][2], best[1][1], ps, entry["count"], best[0][:3]), file=sys.stderr)
    return best[1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--no-harvest", action="store_true")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--cache", help="a JSON file keeping refined drawings between runs")
    args = ap.parse_args()
    smiles = (["c1ccccc1", "c1ccc2ccccc2c1"] + CAGES + bicyclics() + spiros() + tricyclics() + fused_bridged() +
              benzo_bridged() + DRUG_SKELETONS + cis_trans_rings())
    if not args.no_harvest:
        smiles += harvest()
    systems = run_tool(args.build, smiles)
    # A system no harvested molecule substitutes should still take one substituent on any
    # atom: one such molecule per atom stands in.
    for entry in systems.values():
        if not entry["instances"]:
            entry["instances"] = {tuple(1 if q == p else 0 for q in range(entry["n"])): 1 for p in range(entry["n"])}
    todo = []
    for key, entry in sorted(systems.items()):
        if entry["n"] > 60 or key == "C1CCCCC1" or key in FORCED:
            continue
        polygon = normalised(entry["xy"], entry["bonds"])
        if not clean(score(polygon, entry["bonds"], entry["n"], entry["sides"])):
            todo.append(key)
        elif entry["instances"]:
            autos = automorphisms(entry["n"], entry["bonds"])
            if failing_molecules(polygon, entry, None, autos):
                todo.append(key)
    # Refined drawings depend only on the key's graph: a cache spares a rerun the work.
    cache = {}
    if args.cache and os.path.exists(args.cache):
        cache = {k: [np.array(x) for x in v] for k, v in json.load(open(args.cache)).items()}
    fresh = [k for k in todo if k not in cache]
    print("%d systems, %d to refine, %d new" % (len(systems), len(todo), len(fresh)), file=sys.stderr)
    with multiprocessing.Pool(args.jobs) as pool:
        cache.update(zip(fresh, pool.map(best_drawing, [systems[k] for k in fresh])))
    if args.cache:
        json.dump({k: [x.tolist() for x in v] for k, v in cache.items()}, open(args.cache, "w"))
    previous = previous_table()
    todo_set = set(todo)
    chosen = {}
    exceptions = []
    for key, entry in sorted(systems.items()):
        n, bonds = entry["n"], entry["bonds"]
        if n > 60:
            continue
        if key == "C1CCCCC1":
            hexagon = np.array([[math.cos(math.pi / 2 - t * math.pi / 3), math.sin(math.pi / 2 - t * math.pi / 3)]
                                for t in range(6)])
            order = ring_order(n, bonds)
            xy = np.zeros((6, 2))
            for t, v in enumerate(order):
                xy[v] = hexagon[t]
            chosen[key] = (xy, None)
            continue
        if key in FORCED:
            chosen[key] = (normalised(entry["xy"], bonds), None)
            continue
        refined = list(cache.get(key, []))
        if key in previous and len(previous[key]) == n:
            refined.append(previous[key])
        # The layout's own sketch of the system alone (examples/ring_system_keys).
        if key in todo_set:
            refined.append(normalised(entry["sketch"], bonds))
        if not refined:
            continue
        picked = choose(key, entry, refined)
        if picked is None:
            continue
        x, flags, s = picked
        if s["crossings"] or s["close"]:
            exceptions.append("%s %d %d" % (key, s["close"], s["crossings"]))
        chosen[key] = (x, flags)
    write_table(chosen)
    with open(CROSSINGS, "w") as f:
        f.write("# Ring templates with non-bonded pairs closer than 0.5 or crossing bonds: cages without a\n")
        f.write("# flat drawing of unit bonds. Key, close pairs, crossings.\n")
        f.write("# Written by scripts/make_ring_templates.py.\n")
        for line in sorted(exceptions, key=lambda k: k.encode()):
            f.write(line + "\n")
    print("%d templates, %d with flags, %d exceptions"
          % (len(chosen), sum(1 for _, f in chosen.values() if f is not None), len(exceptions)), file=sys.stderr)


def ring_order(n, bonds):
    adj = adjacency(n, bonds)
    order = [0]
    prev = None
    while len(order) < n:
        cur = order[-1]
        nxt = [w for w in sorted(adj[cur]) if w != prev and w not in order]
        prev = cur
        order.append(nxt[0])
    return order


if __name__ == "__main__":
    main()
