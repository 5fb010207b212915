#!/usr/bin/python3
"""Writes the atom sites of the ordered crystal structures in python3-openbabel's
examples/hashizume.cif (two acylureas at 98-374 K, P -1, hydrogens as sites), for the
checks of crystal molecule building.

crystal_real.txt: per ordered block (every site with disorder group "." and occupancy 1):
  "block NAME", "cell a b c alpha beta gamma" (angstrom, degrees), then one
  "site LABEL SYMBOL x y z" line per atom site in file order, "bonds i-j ..." with the
  bonds that Open Babel's CIF reader makes from the block's text (atoms by site index from
  0, in its order), then "end".
Uncertainties in parentheses are dropped. The file's layout is simple enough (one item
or one loop row per line) to be read here line by line.
"""
import os
import re
import sys

from openbabel import openbabel, pybel

PATH = "/usr/share/doc/python3-openbabel/examples/hashizume.cif"
CELL = ["_cell_length_a", "_cell_length_b", "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"]


def number(text):
    return re.sub(r"\(\d+\)$", "", text)


def blocks(lines):
    name, body = None, []
    for line in lines:
        if line.startswith("data_"):
            if name is not None:
                yield name, body
            name, body = line[5:].strip(), []
        elif name is not None:
            body.append(line.rstrip("\n"))
    if name is not None:
        yield name, body


def atom_sites(body):
    columns, rows, i = [], [], 0
    while i < len(body):
        if body[i].strip() == "loop_" and i + 1 < len(body) and body[i + 1].strip().startswith("_atom_site_label"):
            i += 1
            while i < len(body) and body[i].strip().startswith("_atom_site_"):
                columns.append(body[i].strip())
                i += 1
            while i < len(body) and body[i].strip() and not body[i].strip().startswith(("loop_", "_")):
                rows.append(dict(zip(columns, body[i].split())))
                i += 1
            return rows
        i += 1
    return rows


def main():
    if not os.path.exists(PATH):
        sys.exit("missing " + PATH + ": install python3-openbabel")
    with open(PATH, encoding="latin-1") as f:
        lines = f.readlines()
    out = ["# Written by tests/data/make_crystal_real_fixture.py from " + PATH]
    openbabel.obErrorLog.SetOutputLevel(0)
    for name, body in blocks(lines):
        items = {}
        for line in body:
            parts = line.split()
            if len(parts) == 2 and parts[0] in CELL:
                items[parts[0]] = number(parts[1])
        sites = atom_sites(body)
        if len(items) != 6 or not sites:
            continue
        if any(s.get("_atom_site_disorder_group", ".") != "." or number(s.get("_atom_site_occupancy", "1")) != "1"
               for s in sites):
            continue
        out.append("block " + name)
        out.append("cell " + " ".join(items[k] for k in CELL))
        for s in sites:
            xyz = " ".join(number(s["_atom_site_fract_" + a]) for a in "xyz")
            out.append(f"site {s['_atom_site_label']} {s['_atom_site_type_symbol']} {xyz}")
        ob = pybel.readstring("cif", "data_" + name + "\n" + "\n".join(body) + "\n").OBMol
        symbols = [openbabel.GetSymbol(ob.GetAtom(i + 1).GetAtomicNum()) for i in range(ob.NumAtoms())]
        if symbols != [s["_atom_site_type_symbol"] for s in sites]:
            sys.exit("Open Babel's atoms differ from the sites of " + name)
        pairs = sorted(tuple(sorted((b.GetBeginAtomIdx() - 1, b.GetEndAtomIdx() - 1)))
                       for b in openbabel.OBMolBondIter(ob))
        out.append("bonds " + " ".join(f"{i}-{j}" for i, j in pairs))
        out.append("end")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "crystal_real.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
