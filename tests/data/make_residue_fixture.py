#!/usr/bin/python3
"""Writes tests/data/residue_proteins.txt.gz: four real protein files as graphs without
residues, with what the files say of each atom and what Open Babel's chain perception
makes of the same graph, for tests/chem/residue/perceive_residues_real_data_test.cpp.

Test-only: gemmi reads the files' residue fields, Open Babel supplies the bonds and serves
as a peer for cross-checks; the toolkit never uses either.
Needs the Debian packages python3-gemmi, python3-openbabel, python3-prody-tests and
rdkit-data. Run:
    /usr/bin/python3 tests/data/make_residue_fixture.py | gzip -n -9 > tests/data/residue_proteins.txt.gz

Lines:
  P name atoms bonds
  A element residue number icode chain name altloc peer     one per atom, in Open Babel's order
  B first second order                                      one per bond, 0-based atom positions
Residue and atom names are written with "_" for blanks; the peer field is the residue name
Open Babel's OBChainsParser gives the atom on a copy of the graph without residues.
"""
import sys

import gemmi
from openbabel import openbabel as ob

FILES = [
    ("1ubi", "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb"),
    ("3mht", "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb3mht.pdb"),
    ("6c83", "/usr/share/RDKit/Contrib/CalcLigRMSD/data/6c83.pdb"),
    ("aurka", "/usr/share/RDKit/Contrib/CalcLigRMSD/data/aurka_protein_2c6e.pdb"),
]


def field(text):
    text = text.replace(" ", "_")
    return text if text else "_"


def gemmi_atoms(path):
    """Serial number -> (residue, number, icode, chain, atom name as in the file, altloc)."""
    out = {}
    for line in open(path):
        if not line.startswith(("ATOM  ", "HETATM")):
            continue
        serial = int(line[6:11])
        out[serial] = line[12:16]
    st = gemmi.read_structure(path)
    result = {}
    for chain in st[0]:
        for residue in chain:
            for atom in residue:
                result[atom.serial] = (residue.name, residue.seqid.num, residue.seqid.icode, chain.name,
                                       out.get(atom.serial, atom.name), atom.altloc if atom.altloc != "\0" else " ")
    return result


def bare_copy(mol):
    """The molecule's atoms (element and position) and bonds, without residues."""
    bare = ob.OBMol()
    for atom in ob.OBMolAtomIter(mol):
        copy = bare.NewAtom()
        copy.SetAtomicNum(atom.GetAtomicNum())
        copy.SetVector(atom.GetVector())
    for bond in ob.OBMolBondIter(mol):
        bare.AddBond(bond.GetBeginAtomIdx(), bond.GetEndAtomIdx(), bond.GetBondOrder())
    return bare


def main():
    conv = ob.OBConversion()
    conv.SetInFormat("pdb")
    out = sys.stdout
    out.write("# Protein graphs: elements and bonds (Open Babel %s), residue fields (gemmi %s),\n"
              % (ob.OBReleaseVersion(), gemmi.__version__))
    out.write("# and OBChainsParser's residue names on the same graph without residues\n")
    for name, path in FILES:
        mol = ob.OBMol()
        conv.ReadFile(mol, path)
        fields = gemmi_atoms(path)
        # The same graph without residues, for the peer.
        bare = bare_copy(mol)
        ob.OBChainsParser().PerceiveChains(bare)
        out.write("P %s %d %d\n" % (name, mol.NumAtoms(), mol.NumBonds()))
        for atom, peer in zip(ob.OBMolAtomIter(mol), ob.OBMolAtomIter(bare)):
            serial = atom.GetResidue().GetSerialNum(atom)
            residue, number, icode, chain, atom_name, altloc = fields[serial]
            peer_name = peer.GetResidue().GetName() if peer.GetResidue() is not None else ""
            out.write("A %d %s %d %s %s %s %s %s\n" % (atom.GetAtomicNum(), field(residue), number, field(icode),
                                                     field(chain), field(atom_name), field(altloc), field(peer_name)))
        for bond in ob.OBMolBondIter(mol):
            out.write("B %d %d %d\n" % (bond.GetBeginAtomIdx() - 1, bond.GetEndAtomIdx() - 1, bond.GetBondOrder()))


if __name__ == "__main__":
    main()
