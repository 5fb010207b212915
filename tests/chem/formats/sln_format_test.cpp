// SLN output through the molecule stream: one line per conformer, the writer's text with
// the title as its name attribute.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/formats/format_test_util.h"
#include "chem/io/format.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/write_molecule.h"
#include "chem/model/conformer.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/perceive/aromaticity.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/sln_writer.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// What the writer gives the molecule under the Tripos aromaticity model, with its title.
std::string DirectSLN(const QZMCMolBase& mol) {
  QZGraphMol copy(mol);
  QZAssignAromaticFlags(*copy, AromaticityModel::Tripos, true, 0, false);
  std::string text;
  QZWriteSLN(text, *copy, QZSLNFlag::Name);
  return text;
}

TEST(SLNFormat, EachMoleculeIsTheWritersLine) {
  qzmolostream out;
  ASSERT_TRUE(out.openstring());
  ASSERT_TRUE(out.SetFormat(QZFormat::SLN));
  std::string expected;
  for (const char* smiles : {"CCO ethanol", "C1=CC=CC=C1 benzene ring", "[NH3+]CC(=O)[O-]", "c1cc[nH]c1 a;b",
                             "CC.Cl salt", "C1CC1 cyclo>propane"}) {
    QZMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
    expected += DirectSLN(*mol) + "\n";
    QZErrorCapture capture;
    EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::Written) << smiles;
    EXPECT_EQ(capture.Text(), "") << smiles;
  }
  const std::string written = out.GetString();
  EXPECT_EQ(written, expected);
  // The title is the name attribute, quoted when it holds a blank, ';' or '>'; a molecule
  // without one ends at its last atom. Pyrrole is not aromatic under the Tripos model.
  EXPECT_EQ(Testing::Lines(written), (std::vector<std::string>{
                                         "CH3CH2OH<name=ethanol>",
                                         "C[1]H:CH:CH:CH:CH:CH:@1<name=\"benzene ring\">",
                                         "N[+]H3CH2C(=O)O[-]",
                                         "C[1]H=CHNHCH=CH@1<name=\"a;b\">",
                                         "CH3CH3.ClH<name=salt>",
                                         "C[1]H2CH2CH2@1<name=\"cyclo>propane\">",
                                     }));
}

// The lines of a molecule of three conformers, the second with a title of its own,
// written under the flavor.
std::string WriteConformers(std::uint32_t flavor, QZMCMolBase& mol) {
  qzmolostream out;
  EXPECT_TRUE(out.openstring());
  EXPECT_TRUE(out.SetFormat(QZFormat::SLN));
  EXPECT_TRUE(out.SetFlavor(QZFormat::SLN, flavor));
  QZErrorCapture capture;
  EXPECT_EQ(QZWriteMolecule(out, mol), QZWriteCode::Written);
  EXPECT_EQ(capture.Text(), "");
  return out.GetString();
}

TEST(SLNFormat, EachConformerIsALineAndTheFlavorChoosesTheAromaticityModel) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "c1cc[nH]c1 pyrrole"));
  QZConfBase* second = mol->NewConf(mol->GetActive());
  ASSERT_NE(second, nullptr);
  second->SetTitle("second one");
  ASSERT_NE(mol->NewConf(mol->GetActive()), nullptr);
  const QZConfBase* active = mol->GetActive();

  EXPECT_EQ(WriteConformers(0x4000, *mol), "C[1]H=CHNHCH=CH@1<name=pyrrole>\n"
                                           "C[1]H=CHNHCH=CH@1<name=\"second one\">\n"
                                           "C[1]H=CHNHCH=CH@1<name=pyrrole>\n");
  EXPECT_STREQ(mol->GetTitle(), "pyrrole");
  EXPECT_EQ(mol->GetActive(), active);
  // A model named by the flavor replaces the Tripos model.
  EXPECT_EQ(Testing::Lines(WriteConformers(0x4000 | 0x80000, *mol))[0], "C[1]H:CH:CH:NH:CH:@1<name=pyrrole>");
  // The flavor has no bits of its own.
  qzmolostream out;
  QZErrorCapture capture;
  EXPECT_FALSE(out.SetFlavor(QZFormat::SLN, 0x4001));
  EXPECT_EQ(capture.Text(), "Unknown flavor (4001) for format(Tripos SLN) in set oflavor .");
}

}  // namespace
}  // namespace QZChem
