// What a macromolecular CIF file states (component bonds with their orders, formal
// charges) comes through a read through the molecule stream; perception fills in only what
// the file leaves open.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using Triples = std::vector<std::array<unsigned, 3>>;

// The bonds as sorted (lower index, higher index, order) triples.
Triples BondTriples(const QZMolBase& mol) {
  Triples out;
  for (const QZBondBase* bond : QZSystem::QZDrainIter(mol.GetBonds())) {
    unsigned a = bond->GetBeginAtom()->GetIdx();
    unsigned b = bond->GetEndAtom()->GetIdx();
    if (a > b) std::swap(a, b);
    out.push_back({a, b, bond->GetOrder()});
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> Charges(const QZMolBase& mol) {
  std::vector<int> charges;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) charges.push_back(atom->GetFormalCharge());
  return charges;
}

std::vector<unsigned> Hydrogens(const QZMolBase& mol) {
  std::vector<unsigned> counts;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) counts.push_back(atom->GetImplicitHCount());
  return counts;
}

// The next molecule of the text, read as mmCIF with the default flavor.
QZGraphMol ReadBack(const std::string& text) {
  qzmolistream in;
  EXPECT_TRUE(in.SetFormat(QZFormat::MMCIF));
  EXPECT_TRUE(in.openstring(text));
  QZGraphMol mol;
  EXPECT_TRUE(in.ReadGraphMol(*mol));
  return mol;
}

// A drawing (bonds 1.0 long, hydrogens 0.75) written as mmCIF comes back with its own
// bonds and orders, whether the writer makes a component block of it or, for a molecule
// of residues (here with a water beside it), atom sites and component tables: no bonds
// are added by distance across the ring, nor orders perceived.
TEST(StatedDataTest, ADrawingWrittenAsMMCIFReadsBackWithItsBonds) {
  for (const bool residues : {false, true}) {
    SCOPED_TRACE(residues);
    QZGraphMol benzene;
    std::vector<QZAtomBase*> carbons;
    QZResidue residue;
    residue.SetName("BNZ");
    for (int i = 0; i < 6; ++i) {
      const double angle = M_PI / 3.0 * i;
      QZAtomBase* carbon = benzene->NewAtom(6);
      const double c[3] = {std::cos(angle), std::sin(angle), 0.0};
      benzene->SetCoords(carbon, c);
      QZAtomBase* hydrogen = benzene->NewAtom(1);
      const double h[3] = {1.75 * std::cos(angle), 1.75 * std::sin(angle), 0.0};
      benzene->SetCoords(hydrogen, h);
      benzene->NewBond(carbon, hydrogen, 1);
      carbons.push_back(carbon);
      if (!residues) continue;
      carbon->SetName(("C" + std::to_string(i + 1)).c_str());
      hydrogen->SetName(("H" + std::to_string(i + 1)).c_str());
      QZAtomSetResidue(*carbon, residue);
      QZAtomSetResidue(*hydrogen, residue);
    }
    for (int i = 0; i < 6; ++i) benzene->NewBond(carbons[i], carbons[(i + 1) % 6], i % 2 == 0 ? 2 : 1);
    if (residues) {
      QZAtomBase* oxygen = benzene->NewAtom(8);
      const double o[3] = {20.0, 0.0, 0.0};
      benzene->SetCoords(oxygen, o);
      oxygen->SetName("O");
      QZResidue water;
      water.SetName("HOH");
      water.SetResidueNumber(2);
      QZAtomSetResidue(*oxygen, water);
    }
    benzene->SetDimension(2);
    benzene->SetTitle("benzene");

    qzmolostream out;
    ASSERT_TRUE(out.SetFormat(QZFormat::MMCIF));
    ASSERT_TRUE(out.openstring());
    out.WriteByFormat(*benzene);
    const std::string text = out.GetString();
    EXPECT_EQ(text.find("_atom_site.") != std::string::npos, residues);
    const QZGraphMol back = ReadBack(text);
    EXPECT_EQ(back->NumAtoms(), residues ? 13u : 12u);
    EXPECT_EQ(back->NumBonds(), 12u);
    // The writer may order the atoms otherwise: each carbon keeps its two ring bonds, one
    // of them double, and its hydrogen; each hydrogen its carbon.
    for (const QZAtomBase* atom : QZSystem::QZDrainIter(back->GetAtoms())) {
      std::vector<unsigned> orders;
      for (const QZBondBase* bond : QZSystem::QZDrainIter(atom->GetBonds())) orders.push_back(bond->GetOrder());
      std::sort(orders.begin(), orders.end());
      const unsigned element = atom->GetAtomicNum();
      const std::vector<unsigned> expected = element == 6   ? std::vector<unsigned>{1, 1, 2}
                                             : element == 1 ? std::vector<unsigned>{1}
                                                            : std::vector<unsigned>{};
      EXPECT_EQ(orders, expected) << atom->GetName();
    }
  }
}

// One atom row: residue, number, atom, element, x, y, z, formal charge ("?" for none).
struct Row {
  const char* residue;
  int number;
  const char* atom;
  const char* element;
  double x, y, z;
  const char* charge;
};

std::string Block(const std::vector<Row>& rows, const std::string& extra) {
  std::string text =
      "data_STATED\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n"
      "_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_entity_id\n"
      "_atom_site.label_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n"
      "_atom_site.B_iso_or_equiv\n_atom_site.pdbx_formal_charge\n_atom_site.auth_seq_id\n"
      "_atom_site.pdbx_PDB_model_num\n";
  int serial = 0;
  for (const Row& r : rows) {
    const std::string number = std::to_string(r.number);
    text += std::string("HETATM ") + std::to_string(++serial) + " " + r.element + " " + r.atom + " . " + r.residue +
            " A 1 " + number + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.z) +
            " 1 10 " + r.charge + " " + number + " 1\n";
  }
  return text + extra;
}

// Carboxylic groups of one geometry (C2-O1 short, C2-O2 long). The component table of LIG
// states the orders the other way round and the file its O1 uncharged; that of GEM states
// both C-O bonds single; ACT has no table, so its orders and charges are perceived.
TEST(StatedDataTest, StatedOrdersAndChargesAreKeptTheRestPerceived) {
  const std::string table =
      "loop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
      "LIG C1 C\nLIG C2 C\nLIG O1 O\nLIG O2 O\nGEM C1 C\nGEM C2 C\nGEM O1 O\nGEM O2 O\n"
      "loop_\n_chem_comp_bond.comp_id\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
      "_chem_comp_bond.value_order\n_chem_comp_bond.pdbx_aromatic_flag\n_chem_comp_bond.pdbx_stereo_config\n"
      "LIG C1 C2 sing N N\nLIG C2 O1 sing N N\nLIG C2 O2 doub N N\n"
      "GEM C1 C2 sing N N\nGEM C2 O1 sing N N\nGEM C2 O2 sing N N\n";
  std::vector<Row> rows;
  double x = 0.0;
  for (const char* residue : {"LIG", "GEM", "ACT"}) {
    const char* charge = std::string(residue) == "LIG" ? "0" : "?";
    rows.push_back({residue, 1, "C1", "C", x, 0, 0, "?"});
    rows.push_back({residue, 1, "C2", "C", x + 1.52, 0, 0, "?"});
    rows.push_back({residue, 1, "O1", "O", x + 2.125, 1.048, 0, charge});
    rows.push_back({residue, 1, "O2", "O", x + 2.19, -1.16, 0, "?"});
    x += 10.0;
  }
  // A connection table named by label numbers only has the whole atom table read by gemmi
  // (another way through the reader).
  const std::string labelOnly =
      "loop_\n_struct_conn.id\n_struct_conn.conn_type_id\n_struct_conn.ptnr1_label_asym_id\n"
      "_struct_conn.ptnr1_label_seq_id\n_struct_conn.ptnr1_label_comp_id\n_struct_conn.ptnr1_label_atom_id\n"
      "_struct_conn.ptnr2_label_asym_id\n_struct_conn.ptnr2_label_seq_id\n_struct_conn.ptnr2_label_comp_id\n"
      "_struct_conn.ptnr2_label_atom_id\nhydrog1 hydrog A 1 LIG O1 A 1 ACT O2\n";
  for (const std::string& more : {std::string(), labelOnly}) {
    SCOPED_TRACE(more);
    const QZGraphMol mol = ReadBack(Block(rows, table + more));
    EXPECT_EQ(BondTriples(*mol), (Triples{{0, 1, 1}, {1, 2, 1}, {1, 3, 2},  // LIG as stated
                                          {4, 5, 1}, {5, 6, 1}, {5, 7, 1},  // GEM as stated
                                          {8, 9, 1}, {9, 10, 2}, {9, 11, 1}}));
    // LIG's O1 keeps its stated 0, and with it its hydrogen; ACT's open O2 is perceived
    // as the acid's anion.
    EXPECT_EQ(Charges(*mol), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(Hydrogens(*mol), (std::vector<unsigned>{3, 0, 1, 0, 3, 1, 1, 1, 3, 0, 0, 0}));
  }
}

}  // namespace
}  // namespace QZChem
