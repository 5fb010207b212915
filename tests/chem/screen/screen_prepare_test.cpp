// Preparing molecules for screening: hydrogens folded into counts, rings, aromaticity,
// hybridisation and stereo perceived once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/predicates.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/counting.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/test_mol.h"
#include "chem/screen/screen_prepare.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

std::vector<QZAtomBase*> Atoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  const std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

unsigned StereoAtoms(const QZMolBase& mol) {
  return QZCountAtoms(mol, QZHasAtomStereoSpecified(StereoKind::Atom));
}

TEST(ScreenPrepare, SuppressHydrogens) {
  auto methane = std::make_unique<QZGraphMolecule>();
  ASSERT_TRUE(QZReadSmiles(*methane, "[H]C([H])([H])[H]"));
  ASSERT_EQ(methane->NumAtoms(), 5u);
  QZScreenSuppressHydrogens(*methane);
  ASSERT_EQ(methane->NumAtoms(), 1u);
  EXPECT_EQ(Atoms(*methane)[0]->GetAtomicNum(), 6u);
  EXPECT_EQ(Atoms(*methane)[0]->GetImplicitHCount(), 4u);

  // C(0) and O(1) bridged by H(2); H(3) alone; H(4)-H(5).
  auto mol = Testing::BuildMol({6, 8, 1, 1, 1, 1}, {{0, 2}, {1, 2}, {4, 5}});
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  const unsigned carbon = atoms[0]->GetImplicitHCount();
  const unsigned oxygen = atoms[1]->GetImplicitHCount();
  QZScreenSuppressHydrogens(*mol);
  ASSERT_EQ(mol->NumAtoms(), 2u);
  EXPECT_EQ(QZCountAtoms(*mol, QZHasAtomicNum(1)), 0u);
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), carbon + 1);
  EXPECT_EQ(atoms[1]->GetImplicitHCount(), oxygen + 1);
}

TEST(ScreenPrepare, AromaticityIsPerceivedUnlessStoredUnderTheModel) {
  for (const bool stored : {false, true}) {
    auto mol = std::make_unique<QZGraphMolecule>();
    ASSERT_TRUE(QZReadSmiles(*mol, "C1=CC=CC=C1"));
    QZClearAromaticFlags(*mol);
    if (stored) mol->SetData<unsigned>(QZSystem::QZTagAromaticModel, AromaticityModel::Korvane);
    QZScreenPerceiveMolecule(*mol);
    EXPECT_EQ(QZCountAtoms(*mol, QZIsAromaticAtom()), stored ? 0u : 6u) << stored;
    EXPECT_EQ(QZCountAtoms(*mol, QZAtomIsInRing()), 6u) << stored;
  }
}

TEST(ScreenPrepare, StereoSources) {
  // 0D without marks or parities: both kinds marked perceived, nothing assigned.
  auto flat = Testing::BuildMol({6, 6, 9, 17, 35}, {{0, 1}, {1, 2}, {1, 3}, {1, 4}});
  flat->ClearPerceived();
  flat->SetDimension(0);
  QZScreenPerceiveMolecule(*flat);
  EXPECT_TRUE(flat->IsPerceived(PerceivedFlag::AtomStereo));
  EXPECT_TRUE(flat->IsPerceived(PerceivedFlag::BondStereo));
  EXPECT_EQ(StereoAtoms(*flat), 0u);

  // 2D with a parity and no wedges: the stereo comes from the parity.
  auto parity = Testing::BuildMol({6, 6, 9, 17, 35}, {{0, 1}, {1, 2}, {1, 3}, {1, 4}});
  parity->ClearPerceived();
  parity->SetDimension(2);
  Atoms(*parity)[1]->SetData<int>(QZGetMDLAtomParityTag(), 1);
  EXPECT_TRUE(QZScreenHasStereoParityData(*parity));
  QZScreenPerceiveMolecule(*parity);
  EXPECT_TRUE(Atoms(*parity)[1]->HasStereoSpecified(StereoKind::Atom));
  EXPECT_EQ(StereoAtoms(*parity), 1u);

  // Stereo already perceived is left as it is.
  auto perceived = Testing::BuildMol({6, 6, 9, 17, 35}, {{0, 1}, {1, 2}, {1, 3}, {1, 4}});
  perceived->SetDimension(2);
  Atoms(*perceived)[1]->SetData<int>(QZGetMDLAtomParityTag(), 1);
  perceived->SetPerceived(PerceivedFlag::AtomStereo, true);
  QZScreenPerceiveMolecule(*perceived);
  EXPECT_EQ(StereoAtoms(*perceived), 0u);
}

TEST(ScreenPrepare, ParityData) {
  auto mol = Testing::BuildMol({6, 6, 9, 17, 35}, {{0, 1}, {1, 2}, {1, 3}, {1, 4}});
  EXPECT_FALSE(QZScreenHasStereoParityData(*mol));
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  for (const int value : {0, 3, -1}) {
    atoms[1]->SetData<int>(QZGetMDLAtomParityTag(), value);
    EXPECT_FALSE(QZScreenHasStereoParityData(*mol)) << value;
  }
  atoms[2]->SetData<int>(QZGetMDLAtomParityTag(), 2);
  EXPECT_TRUE(QZScreenHasStereoParityData(*mol));
  atoms[2]->DeleteData(QZGetMDLAtomParityTag());
  // Data of another type reads 0, with the warning.
  atoms[1]->DeleteData(QZGetMDLAtomParityTag());
  atoms[1]->SetData<std::string>(QZGetMDLAtomParityTag(), "1");
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(QZScreenHasStereoParityData(*mol));
  EXPECT_NE(capture.Text().find("data type mismatch found when using generic data"), std::string::npos)
      << capture.Text();
}

// What bonds fix about their atoms in every molecule prepared for screening: an aromatic
// bond makes both atoms aromatic ring atoms; two bonds fixed not aromatic, or four bonds of
// any kind, make an atom aliphatic (aromatic atoms have at most three neighbours, two of
// them on aromatic bonds); anything else leaves it open. Per query atom: 'a' aromatic and
// marked a ring atom, 'A' aliphatic, '?' open.
TEST(ScreenPrepare, AromaticQueryGraph) {
  const struct {
    const char* smarts;
    const char* atoms;
  } cases[] = {
      {"[#7]:[#6]-[#6]", "aa?"},
      {"[#6]-[#7](-[#6])-[#6]", "?A??"},
      {"[#6]=[#6]-[#6]", "?A?"},
      {"[#8]=[#6]:[#7]", "?aa"},
      {"[#6]-,:[#6]-[#6]", "???"},
      {"[#6]~[#6](~[#6])(~[#6])~[#6]", "?A???"},
      {"[#6]~[#6](~[#6])~[#6]", "????"},
      {"[#6;a]-[#6]-[#6;A]", "aAA"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QZQMolBase> query;
    QZQMolBase::New(query);
    ASSERT_TRUE(QZParseSmarts(*query, c.smarts, 0)) << c.smarts;
    ASSERT_TRUE(QZScreenPrepareAromaticQueryGraph(*query));
    std::string atoms;
    const std::unique_ptr<QZQAtomIter> it(query->GetQAtoms());
    for (; it->IsValid(); it->Next()) {
      bool aromatic = false;
      const bool fixed = QZExprImpliedAromaticity(it->Target()->GetExpr(), aromatic).IsTrue();
      atoms += !fixed ? '?' : aromatic ? 'a' : 'A';
      EXPECT_EQ(it->Target()->IsInRing(), fixed && aromatic) << c.smarts << " atom " << atoms.size() - 1;
    }
    EXPECT_EQ(atoms, c.atoms) << c.smarts;
  }
}

}  // namespace
}  // namespace QZChem
