#!/usr/bin/python3
"""Gives the mmCIF files that MMCIFWriteRealDataTest writes to python3-gemmi and records
what gemmi reads of them: the author columns, the residues and atom names (gemmi takes
the names from auth_comp_id and auth_atom_id where they are), the polymer sequences of
_entity_poly_seq and the rows of _pdbx_struct_mod_residue.

MMCIFWriteRealDataTest.GemmiReadsTheAuthorColumnsSequencesAndModifiedResidues leaves each
text it writes in its working directory as mmcif_written_NAME.cif and checks it against
mmcif_written_gemmi.txt. When the writer's text changes, that test fails; run this script
on its working directory:

  /usr/bin/python3 tests/data/make_mmcif_written_fixture.py [DIR]   (default build/dev/tests)

It writes mmcif_written_gemmi.txt: per file "file NAME BYTES CRC32", "atom_site TAGS..."
(the tags of the _atom_site loop), per residue of the first model "residue CHAIN NUMBER
ICODE NAME ENTITY LABEL_SEQ ATOM[:ALTLOC]..." ("." for a blank insertion code, no label
number or no entity), per polymer entity "polymer NAME ITEM..." (its full sequence, items
of a micro-heterogeneity joined by ","), and per modified residue "modres LABEL_ASYM
LABEL_SEQ LABEL_COMP AUTH_ASYM AUTH_SEQ AUTH_COMP PARENT". It fails when gemmi refuses
a file.
"""
import glob
import os
import sys
import zlib

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

MODRES_TAGS = ["label_asym_id", "label_seq_id", "label_comp_id", "auth_asym_id",
               "auth_seq_id", "auth_comp_id", "parent_comp_id"]


def or_dot(text):
    return text if text else "."


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    block = gemmi.cif.read_string(data.decode("utf-8")).sole_block()
    lines = ["file %s %d %d" % (os.path.basename(path), len(data), zlib.crc32(data))]
    lines.append("atom_site " + " ".join(block.find_mmcif_category("_atom_site.").tags))
    st = gemmi.make_structure_from_block(block)
    for chain in st[0]:
        for res in chain:
            atoms = [atom.name + (":" + atom.altloc if atom.altloc != "\0" else "") for atom in res]
            label = "." if res.label_seq is None else str(res.label_seq)
            icode = res.seqid.icode if res.seqid.icode != " " else "."
            lines.append("residue %s %d %s %s %s %s %s" % (chain.name, res.seqid.num, icode, res.name,
                                                         or_dot(res.entity_id), label, " ".join(atoms)))
    for entity in st.entities:
        if entity.entity_type == gemmi.EntityType.Polymer:
            lines.append(" ".join(["polymer", entity.name] + list(entity.full_sequence)))
    for row in block.find("_pdbx_struct_mod_residue.", MODRES_TAGS):
        lines.append(" ".join(["modres"] + [or_dot(row.str(i)) for i in range(len(MODRES_TAGS))]))
    return lines


def main():
    where = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev", "tests")
    paths = sorted(glob.glob(os.path.join(where, "mmcif_written_*.cif")))
    if not paths:
        sys.exit("no mmcif_written_*.cif in %s: run MMCIFWriteRealDataTest first" % where)
    out = ["# Written by tests/data/make_mmcif_written_fixture.py"]
    for path in paths:
        try:
            out += describe(path)
        except (RuntimeError, ValueError) as error:
            sys.exit("gemmi refused %s: %s" % (os.path.basename(path), error))
    with open(os.path.join(HERE, "mmcif_written_gemmi.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("gemmi read all %d files" % len(paths))


if __name__ == "__main__":
    main()
