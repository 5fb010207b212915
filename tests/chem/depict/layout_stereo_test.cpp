// The layout for writers: a fresh drawing whose stereo is checked and repaired.

#include "chem/depict/layout_stereo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/perceive/stereo_depiction.h"
#include "layout_fixture.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::FromSmiles;

TEST(LayoutStereoTests, DrawingsShowTheirStereoAndLoseOldMarks) {
  // Covers a centre with an implicit and with an explicit hydrogen, both geometries of one double
  // bond, a conjugated diene, ring and fused-ring centres, and a sugar ring with five adjoining
  // centres.
  const char* const smiles[] = {
      "C[C@H](N)O",          "[H][C@@](C)(N)O",         "F/C=C/F",     "F/C=C\\F",
      "C/C=C/C=C/C(=O)O",    "C[C@H]1CC[C@@H](C)CC1",   "N[C@@H](Cc1ccccc1)C(=O)O",
      "C1CC[C@H]2CCCC[C@@H]2C1", "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
  };
  for (const char* s : smiles) {
    auto mol = FromSmiles(s);
    std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
    // A stale wedge planted on the first bond; the iterator is never advanced, so the last check
    // of the loop reads this same bond.
    QZSetMDLBondStereoMark(*bonds->Target(), QZMDLBondMark::Wedge);
    // Starts after parsing, so only messages from the layout count.
    QZSystem::QZErrorCapture capture;
    EXPECT_TRUE(QZLayout2DWithStereoCheck(*mol)) << s;
    EXPECT_TRUE(capture.Messages().empty()) << s << capture.Text();
    EXPECT_EQ(mol->GetDimension(), 2u) << s;
    // Perceives the stereo again from the drawing, so the layout's own return value is not the
    // sole evidence.
    EXPECT_TRUE(QZHasCorrectAtomStereoDepiction(*mol)) << s;
    EXPECT_TRUE(QZHasCorrectBondStereoDepiction(*mol)) << s;
    EXPECT_EQ(QZGetMDLBondStereoMark(*bonds->Target()), QZMDLBondMark::None) << s;
  }
}

// No atoms counts as success, not as a failed layout, and must stay silent.
TEST(LayoutStereoTests, EmptyMoleculeIsFine) {
  QZGraphMolecule mol;
  QZSystem::QZErrorCapture capture;
  EXPECT_TRUE(QZLayout2DWithStereoCheck(mol));
  EXPECT_TRUE(capture.Messages().empty()) << capture.Text();
}

}  // namespace
}  // namespace QZChem
