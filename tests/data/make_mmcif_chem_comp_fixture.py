#!/usr/bin/python3
"""Writes 1A8O (python-biopython-doc) with component tables appended, and the bonds those
tables give its residues (packages python3-gemmi, python-biopython-doc, pymol-data).

mmcif_chem_comp_1a8o.cif.gz: 1A8O's block, then a `_chem_comp_atom` loop (comp_id, atom_id,
  type_symbol) made from the atoms of the first residue of each of its residue names that
  the bond table lists, then the `_chem_comp_bond` loop (comp_id, atom_id_1, atom_id_2,
  value_order, pdbx_aromatic_flag, pdbx_stereo_config) of every block of pymol-data's
  chem_comp_bond-top100.cif (2,258 rows, 84 components).
mmcif_chem_comp_1a8o.txt: per bond a component row gives a residue of the first model,
  "chain<TAB>number<TAB>atom 1<TAB>atom 2<TAB>order" (both atoms in the residue, order as
  the reader makes it: 1, 2, 3; rows of other orders are left out), as gemmi reads 1A8O.
"""
import gzip
import os

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
ENTRY = "/usr/share/doc/python-biopython-doc/Tests/PDB/1A8O.cif.gz"
BONDS = "/usr/share/pymol/data/chem_comp_bond-top100.cif"
COLUMNS = ["comp_id", "atom_id_1", "atom_id_2", "value_order", "pdbx_aromatic_flag", "pdbx_stereo_config"]
ORDERS = {"SING": 1, "DOUB": 2, "TRIP": 3}


def main():
    with gzip.open(ENTRY, "rt") as f:
        text = f.read()
    rows = []
    for block in gemmi.cif.read(BONDS):
        table = block.find("_chem_comp_bond.", COLUMNS)
        rows.extend([row.str(i) for i in range(len(COLUMNS))] for row in table)
    listed = {row[0] for row in rows}
    st = gemmi.read_structure(ENTRY, merge_chain_parts=False)
    first = {}
    for chain in st[0]:
        for res in chain:
            if res.name in listed and res.name not in first:
                first[res.name] = res
    atoms = ["loop_", "_chem_comp_atom.comp_id", "_chem_comp_atom.atom_id", "_chem_comp_atom.type_symbol"]
    for name in sorted(first):
        atoms.extend(f"{name} {gemmi.cif.quote(a.name)} {a.element.name}" for a in first[name])
    bonds = ["loop_"] + [f"_chem_comp_bond.{c}" for c in COLUMNS]
    bonds.extend(" ".join(gemmi.cif.quote(v) for v in row) for row in rows)
    combined = text.rstrip("\n") + "\n" + "\n".join(atoms + ["#"] + bonds + ["#"]) + "\n"
    with gzip.GzipFile(os.path.join(HERE, "mmcif_chem_comp_1a8o.cif.gz"), "wb", mtime=0) as f:
        f.write(combined.encode("utf-8"))
    by_comp = {}
    for row in rows:
        by_comp.setdefault(row[0], []).append(row)
    out = [f"# made by tests/data/make_mmcif_chem_comp_fixture.py with gemmi {gemmi.__version__}"]
    for chain in st[0]:
        for res in chain:
            names = {a.name for a in res}
            for comp, a1, a2, order, _, _ in by_comp.get(res.name, []):
                if a1 in names and a2 in names and order.upper() in ORDERS:
                    out.append(f"{chain.name}\t{res.seqid.num}\t{a1}\t{a2}\t{ORDERS[order.upper()]}")
    with open(os.path.join(HERE, "mmcif_chem_comp_1a8o.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
