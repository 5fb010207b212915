#include "chem/smiles/smiles_bond_directions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_hydrogens.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/smiles_writer_state.h"
#include "chem/smiles/write_smiles_test_util.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

using Testing::Atoms;
using Testing::Bonds;

// Cl-C(F)=C-Br with the F and Br trans, its records as a writer would have them after
// numbering from the F carbon: F bond first, Cl bond second.
struct Alkene {
  std::unique_ptr<QZGraphMolecule> mol = Testing::ReadQuiet("FC(Cl)=CBr");
  std::unique_ptr<QZSmilesWriter> writer;
  std::vector<QZAtomBase*> a = Atoms(*mol);  // F, C, Cl, C, Br
  const QZBondBase* cf;
  const QZBondBase* ccl;
  const QZBondBase* cc;
  const QZBondBase* cbr;

  Alkene() {
    cf = mol->GetBond(a[1], a[0]);
    ccl = mol->GetBond(a[1], a[2]);
    cc = mol->GetBond(a[1], a[3]);
    cbr = mol->GetBond(a[3], a[4]);
    const_cast<QZBondBase*>(cc)->SetStereo({a[0], a[4]}, StereoKind::Bond, StereoValue::Trans);
    writer = std::make_unique<QZSmilesWriter>(*mol, SMI::Default);
    QZCanonRanking& state = writer->ranking;
    for (std::size_t i = 0; i < a.size(); ++i) {
      state.AtomRecord(*a[i]).visitNumber = static_cast<std::int32_t>(i + 1);
      state.AtomRecord(*a[i]).classPosition = static_cast<std::int32_t>(i);
    }
    int visit = 1;
    for (const QZBondBase* b : {cf, ccl, cc, cbr}) state.BondRecord(*b).visitNumber = visit++;
  }
  int Seen(const QZAtomBase* from, const QZBondBase* bond) const { return writer->BondDirection(*from, *bond); }
};

TEST(BondDirectionsTest, StartCompleteAndPropagate) {
  Alkene e;
  QZCanonRanking& state = e.writer->ranking;
  // The bond crossed first gets 1 seen from the double-bond atom, the other 2.
  EXPECT_EQ(QZStartBondDirections(state, *e.cc, *e.a[1]), e.cf);
  EXPECT_EQ(e.Seen(e.a[1], e.cf), 1);
  EXPECT_EQ(e.Seen(e.a[1], e.ccl), 2);
  EXPECT_EQ(e.Seen(e.a[0], e.cf), 2);  // the other way round the other code
  // F and Br are trans: Br's bond gets, seen from its carbon, the code F's has seen from
  // its carbon, flipped.
  QZPropagateBondDirections(state, *e.cf, *e.cc, *e.a[3]);
  EXPECT_EQ(e.Seen(e.a[3], e.cbr), 2);
  // Completing from the F bond gives the Cl bond the opposite code seen from the carbon.
  state.BondRecord(*e.ccl).direction = QZCanonNoDirection;
  QZCompleteBondDirections(state, *e.cf, *e.cc, *e.a[1]);
  EXPECT_EQ(e.Seen(e.a[1], e.ccl), 2);
  // The directional bond leads to the neighbour of greatest class position.
  EXPECT_EQ(QZFindDirectionalBond(state, *e.a[1], *e.cc), e.ccl);
  EXPECT_EQ(QZFindDirectionalBond(state, *e.a[3], *e.cc), e.cbr);
  state.BondRecord(*e.cbr).direction = QZCanonNoDirection;
  EXPECT_EQ(QZFindDirectionalBond(state, *e.a[3], *e.cc), nullptr);
  // Crossed in the other order, the Cl bond gets 1.
  Alkene f;
  f.writer->ranking.BondRecord(*f.cf).visitNumber = 5;
  EXPECT_EQ(QZStartBondDirections(f.writer->ranking, *f.cc, *f.a[1]), f.ccl);
  EXPECT_EQ(f.Seen(f.a[1], f.ccl), 1);
}

TEST(BondDirectionsTest, NoUsableSingleBondStopsTheWalkQuietly) {
  // An end whose only single bond leads to a hydrogen written implicitly: no direction
  // can start there.
  std::unique_ptr<QZGraphMolecule> mol = Testing::ReadQuiet("[H]C(=CF)[H]");
  std::vector<QZAtomBase*> a = Atoms(*mol);  // H, C, C, F, H
  QZBondBase* cc = mol->GetBond(a[1], a[2]);
  ASSERT_TRUE(cc->SetStereo({a[0], a[3]}, StereoKind::Bond, StereoValue::Cis));
  QZSmilesWriter writer(*mol, SMI::Default);
  QZCanonFoldExplicitHydrogens(writer.ranking, true, true, false);  // both hydrogens folded
  EXPECT_EQ(QZStartBondDirections(writer.ranking, *cc, *a[1]), nullptr);
  writer.ranking.AtomRecord(*a[1]).visitNumber = 1;
  writer.ranking.AtomRecord(*a[2]).visitNumber = 2;
  QZBondDirectionPass pass(writer.ranking);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QZAssignBondDirectionsFrom(pass, *a[1]));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(pass.Visited(*a[1]));
}

// Cyclododecahexaene with its double bonds' configurations set one by one: the first
// `cis` of them cis, the rest trans.
std::unique_ptr<QZGraphMolecule> Annulene(unsigned cis) {
  std::unique_ptr<QZGraphMolecule> mol = Testing::ReadQuiet("C1=CC=CC=CC=CC=CC=C1");
  unsigned k = 0;
  for (QZBondBase* bond : Bonds(*mol)) {
    if (bond->GetOrder() != 2) continue;
    const std::vector<QZAtomBase*> x = Testing::HeavyNeighbours(*bond->GetBeginAtom(), bond->GetEndAtom());
    const std::vector<QZAtomBase*> y = Testing::HeavyNeighbours(*bond->GetEndAtom(), bond->GetBeginAtom());
    bond->SetStereo({x[0], y[0]}, StereoKind::Bond, k++ < cis ? StereoValue::Cis : StereoValue::Trans);
  }
  mol->SetTitle("annulene");
  return mol;
}

TEST(BondDirectionsTest, RingsOfConjugatedDoubleBonds) {
  // Every single bond of the ring carries one mark that its two double bonds share: the
  // marks can describe the ring only with an even number of cis bonds. The others are
  // reported, as the walk finds the last double bond fixed from both sides.
  for (unsigned cis = 0; cis <= 6; ++cis) {
    std::unique_ptr<QZGraphMolecule> mol = Annulene(cis);
    for (const std::uint32_t flavor : {std::uint32_t{SMI::Default}, std::uint32_t{SMI::Default & ~SMI::Canonical}}) {
      testing::internal::CaptureStderr();
      std::string text;
      const std::vector<const QZAtomBase*> written = Testing::WrittenOrder(*mol, flavor, text);
      const std::string messages = testing::internal::GetCapturedStderr();
      if (cis % 2 == 1) {
        EXPECT_NE(messages.find("bond stereochemistry may be assigned incorrectly for molecule annulene"),
                  std::string::npos)
            << cis;
        continue;
      }
      EXPECT_EQ(messages, "") << cis;
      std::unique_ptr<QZGraphMolecule> back = Testing::ReadQuiet(text);
      ASSERT_NE(back, nullptr) << text;
      EXPECT_EQ(Testing::RoundTripDifference(*mol, written, *back), "") << cis << " " << text;
    }
  }
}

}  // namespace
}  // namespace QZChem
