#include "chem/cif/mmcif_read.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/io/mol_istream.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/cif_block.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

std::string Component(const std::string& blockName, const std::string& bondOrder2 = "DOUB",
                      const std::string& bondAtom = "O1", bool coordinates = true) {
  std::string text = "data_" + blockName + "\n_chem_comp.id ATP\n_chem_comp.name 'test component'\n";
  text += "loop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
          "_chem_comp_atom.charge\n";
  if (coordinates)
    text += "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n_chem_comp_atom.model_Cartn_z\n"
            "_chem_comp_atom.pdbx_model_Cartn_x_ideal\n_chem_comp_atom.pdbx_model_Cartn_y_ideal\n"
            "_chem_comp_atom.pdbx_model_Cartn_z_ideal\n";
  const char* rows[][2] = {{"C1", "C"}, {"N1", "N"}, {"O1", "O"}};
  int charge = 0;
  for (const auto& row : rows) {
    text += std::string("ATP ") + row[0] + " " + row[1] + " " + std::to_string(charge++);
    if (coordinates) text += " 1.5 ? 2.5 7 7 7";
    text += "\n";
  }
  text += "loop_\n_chem_comp_bond.comp_id\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
          "_chem_comp_bond.value_order\n_chem_comp_bond.pdbx_aromatic_flag\n";
  text += "ATP C1 N1 SING N\nATP C1 " + bondAtom + " " + bondOrder2 + " N\n";
  return text;
}

std::vector<QZAtomBase*> Atoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

TEST(ChemCompReaderTest, ReadsOneComponentWithItsHeader) {
  for (const char* blockName : {"ATP", "comp_ATP"}) {
    SCOPED_TRACE(blockName);
    qzmolistream stream;
    QZGraphMol mol;
    ASSERT_TRUE(QZReadChemCompBlock(stream, *mol, blockName, Component(blockName)));
    EXPECT_STREQ(mol->GetTitle(), "ATP");
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_STREQ(atoms[1]->GetName(), " N1 ");
    EXPECT_EQ(atoms[1]->GetAtomicNum(), 7u);
    EXPECT_EQ(atoms[1]->GetFormalCharge(), 1);
    EXPECT_DOUBLE_EQ(atoms[1]->GetPartialCharge(), 1.0);
    double xyz[3];
    mol->GetCoords(atoms[2], xyz);
    EXPECT_DOUBLE_EQ(xyz[0], 1.5);
    EXPECT_DOUBLE_EQ(xyz[1], 0.0);  // "?" reads as 0
    EXPECT_DOUBLE_EQ(xyz[2], 2.5);
    ASSERT_EQ(mol->NumBonds(), 2u);
    EXPECT_EQ(mol->GetBond(atoms[0], atoms[1])->GetOrder(), 1u);
    EXPECT_EQ(mol->GetBond(atoms[0], atoms[2])->GetOrder(), 2u);
    const std::string header = QZGetCIFBlock(*mol);
    EXPECT_NE(header.find("_chem_comp.name"), std::string::npos) << header;
    EXPECT_EQ(header.find("_chem_comp_atom"), std::string::npos) << header;
    EXPECT_EQ(header.find("_chem_comp_bond"), std::string::npos) << header;
  }
}

TEST(ChemCompReaderTest, CoordinatesFromIdealColumnsOrNone) {
  std::string ideal = Component("ATP");
  for (const char* axis : {"x", "y", "z"}) {
    const std::string tag = std::string("_chem_comp_atom.model_Cartn_") + axis + "\n";
    ideal.replace(ideal.find(tag), tag.size(), std::string("_chem_comp_atom.other_") + axis + "\n");
  }
  const struct {
    std::string text;
    double x;
  } cases[] = {{ideal, 7.0}, {Component("ATP", "DOUB", "O1", false), 0.0}};
  for (const auto& c : cases) {
    qzmolistream stream;
    QZGraphMol mol;
    ASSERT_TRUE(QZReadChemCompBlock(stream, *mol, "ATP", c.text));
    double xyz[3] = {-1, -1, -1};
    mol->GetCoords(Atoms(*mol)[0], xyz);
    EXPECT_DOUBLE_EQ(xyz[0], c.x);
  }
}

TEST(ChemCompReaderTest, RefusesOtherForms) {
  const std::string form = "Content does not follow the expected form for a chemical component CIF file.";
  const struct {
    const char* what;
    std::string text;
    std::string warning;
  } cases[] = {
      {"two blocks", Component("ATP") + Component("ADP"), form},
      {"atom sites", Component("ATP") + "_atom_site.id 1\n", form},
      {"a cell", Component("ATP") + "_cell.length_a 10\n", form},
      {"no atom table", "data_X\n_chem_comp.id X\n", form},
      {"no block", "# nothing\n", form},
      {"unknown atom", Component("ATP", "DOUB", "O9"), "Bond between C1 and O9 is incorrect."},
      {"aromatic bond", Component("ATP", "AROM"), ""},
      {"not CIF", "data_X\nloop_\n_a.b\n'open", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qzmolistream stream;
    QZGraphMol mol;
    QZErrorCapture capture;
    EXPECT_FALSE(QZReadChemCompBlock(stream, *mol, "ATP", c.text));
    EXPECT_TRUE(QZGetCIFBlock(*mol).empty());
    if (std::string(c.what) == "not CIF") {
      ASSERT_EQ(capture.Messages().size(), 1u);
      EXPECT_EQ(capture.Messages()[0].text.rfind(
                    "Failed to parse Chem Comp file, header data is potentially incomplete or corrupted: ", 0),
                0u);
    } else if (c.warning.empty()) {
      EXPECT_TRUE(capture.Messages().empty());
    } else {
      ASSERT_EQ(capture.Messages().size(), 1u);
      EXPECT_EQ(capture.Messages()[0].text, c.warning);
    }
  }
}

TEST(ChemCompReaderTest, UnknownBondTypeReadsAsUnspecified) {
  qzmolistream stream;
  QZGraphMol mol;
  std::string text = Component("ATP", "QUAD");
  text += "ATP N1 O1 pi N\n";
  QZErrorCapture capture;
  ASSERT_TRUE(QZReadChemCompBlock(stream, *mol, "ATP", text));
  EXPECT_EQ(capture.Messages().size(), 1u);
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_EQ(mol->NumBonds(), 3u);
  EXPECT_EQ(mol->GetBond(atoms[0], atoms[2])->GetOrder(), 0u);
}

}  // namespace
}  // namespace QZChem
