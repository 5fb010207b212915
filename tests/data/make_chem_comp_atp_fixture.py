#!/usr/bin/python3
"""Writes a chemical-component file of ATP made by python3-rdkit from its SMILES: Kekulé
bond orders with the aromatic flag of the aromatic form, ideal coordinates from one seeded
embedding (hydrogens included), atoms named by element and a running number per element.

chem_comp_atp.cif: one data block "ATP" with `_chem_comp` (id, type, name, formula),
`_chem_comp_atom` (comp_id, atom_id, type_symbol, charge, pdbx_model_Cartn_x/y/z_ideal)
and `_chem_comp_bond` (comp_id, atom_id_1, atom_id_2, value_order, pdbx_aromatic_flag).
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem, rdMolDescriptors

HERE = os.path.dirname(os.path.abspath(__file__))
SMILES = "Nc1ncnc2n(cnc12)[C@@H]1O[C@H](COP(=O)(O)OP(=O)(O)OP(=O)(O)O)[C@@H](O)[C@H]1O"
ORDERS = {Chem.BondType.SINGLE: "SING", Chem.BondType.DOUBLE: "DOUB", Chem.BondType.TRIPLE: "TRIP"}


def main():
    mol = Chem.AddHs(Chem.MolFromSmiles(SMILES))
    aromatic = [b.GetIsAromatic() for b in mol.GetBonds()]
    if AllChem.EmbedMolecule(mol, randomSeed=7) != 0:
        raise SystemExit("embedding failed")
    Chem.Kekulize(mol, clearAromaticFlags=True)
    conf = mol.GetConformer()
    counts = {}
    names = []
    for atom in mol.GetAtoms():
        symbol = atom.GetSymbol()
        counts[symbol] = counts.get(symbol, 0) + 1
        names.append(f"{symbol}{counts[symbol]}")
    out = ["data_ATP", "#", "_chem_comp.id ATP", "_chem_comp.type NON-POLYMER",
           "_chem_comp.name \"ADENOSINE-5'-TRIPHOSPHATE\"",
           f"_chem_comp.formula '{rdMolDescriptors.CalcMolFormula(mol)}'", "#", "loop_"]
    out += [f"_chem_comp_atom.{t}" for t in ("comp_id", "atom_id", "type_symbol", "charge",
                                             "pdbx_model_Cartn_x_ideal", "pdbx_model_Cartn_y_ideal",
                                             "pdbx_model_Cartn_z_ideal")]
    for atom, name in zip(mol.GetAtoms(), names):
        p = conf.GetAtomPosition(atom.GetIdx())
        out.append(f"ATP {name} {atom.GetSymbol()} {atom.GetFormalCharge()} {p.x:.3f} {p.y:.3f} {p.z:.3f}")
    out += ["#", "loop_"]
    out += [f"_chem_comp_bond.{t}" for t in ("comp_id", "atom_id_1", "atom_id_2", "value_order",
                                             "pdbx_aromatic_flag")]
    for bond, arom in zip(mol.GetBonds(), aromatic):
        out.append(f"ATP {names[bond.GetBeginAtomIdx()]} {names[bond.GetEndAtomIdx()]} "
                   f"{ORDERS[bond.GetBondType()]} {'Y' if arom else 'N'}")
    out.append("#")
    with open(os.path.join(HERE, "chem_comp_atp.cif"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
