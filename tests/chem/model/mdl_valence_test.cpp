/*
 * Tests how hydrogen counts follow from MDL atom data. A default valence comes from element,
 * charge and the valence already used by explicit bonds; the hydrogens are what remains after
 * subtracting those bonds and the radical's share. A nonzero valence field replaces the default.
 * Tables drive the first two tests, and the hydrogen tests build a centre atom with carbon
 * neighbours.
 */
#include "chem/model/mdl_valence.h"

#include <gtest/gtest.h>

#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;

// The explicit valence is rounded up to the next one the element allows: neutral sulfur gives 2
// for 2, 4 for 3 and 6 for 5. Above the highest the result stays there, so 7 still gives 6. Iron
// has no such steps and returns the explicit valence, 2 for 2.
TEST(MDLValenceTest, DefaultValenceByElementChargeAndExplicitValence) {
  const struct {
    unsigned atomicNum;
    int charge;
    unsigned explicitValence;
    unsigned expected;
  } cases[] = {
      {6, 0, 3, 4},  {6, 0, 4, 4},  {6, -1, 3, 3},  {6, -1, 4, 5}, {6, 1, 2, 3},  {6, -3, 0, 1},  {7, 0, 3, 3},
      {7, 0, 4, 5},  {7, 1, 4, 4},  {7, -1, 1, 2},  {7, 4, 0, 1},  {7, 5, 0, 0},  {16, 0, 2, 2},  {16, 0, 3, 4},
      {16, 0, 5, 6}, {16, 0, 7, 6}, {16, -1, 4, 5}, {16, 5, 0, 1}, {17, 0, 0, 1}, {17, 0, 2, 3},  {17, 0, 6, 7},
      {17, 0, 8, 7}, {17, 5, 0, 2}, {35, 5, 1, 1},  {13, 1, 0, 2}, {31, 1, 0, 0}, {31, 1, 3, 3},  {14, 2, 0, 2},
      {32, 2, 1, 1}, {15, 3, 0, 2}, {33, 3, 0, 0},  {16, 4, 0, 2}, {34, 4, 2, 2}, {49, -1, 3, 4}, {81, 0, 2, 3},
      {81, 1, 0, 0}, {50, 0, 3, 4}, {82, 0, 0, 2},  {83, 1, 3, 4}, {84, 2, 4, 4}, {85, 3, 0, 2},  {85, 4, 0, 3},
      {1, 0, 0, 1},  {1, 1, 0, 0},  {55, 0, 0, 1},  {88, 1, 0, 1}, {5, -2, 4, 5}, {9, 2, 0, 3},   {8, 5, 0, 1},
      {2, 0, 0, 0},  {10, 0, 0, 0}, {26, 0, 2, 2},  {26, 3, 0, 0}, {6, 6, 0, 0},  {6, -4, 0, 0},  {0, 0, 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QZMDLDefaultValence(c.atomicNum, c.charge, c.explicitValence), c.expected)
        << "Z " << c.atomicNum << " charge " << c.charge << " v " << c.explicitValence;
}

// A centre atom of the element and charge with `single` single bonds and `double_`
// double bonds to carbons.
std::unique_ptr<QZGraphMolecule> Centre(unsigned atomicNum, int charge, unsigned single, unsigned double_ = 0) {
  auto mol = BuildMol({atomicNum}, {});
  QZAtomBase* centre = Atoms(*mol)[0];
  centre->SetFormalCharge(charge);
  // The first `single` bonds get order 1 and the rest order 2, so one of each gives an explicit
  // valence of 3.
  for (unsigned i = 0; i < single + double_; ++i) mol->NewBond(centre, mol->NewAtom(6), i < single ? 1 : 2);
  return mol;
}

// Carbon with two single bonds and radical 2 gets 4 - 2 - 1 = 1 hydrogen. With field 5 and three
// bonds it gets 5 - 3 = 2, and field 4 ignores the radical: 4 - 1 = 3.
TEST(MDLValenceTest, ImplicitHydrogensFromTheValenceFieldAndRadical) {
  const struct {
    unsigned atomicNum;
    int charge;
    unsigned single;
    unsigned double_;
    std::uint8_t valence;
    std::uint8_t radical;
    unsigned expected;  // 99: left as it was
  } cases[] = {
      {6, 0, 3, 0, 0, 0, 1},   {6, 0, 3, 0, 0, 2, 99}, {6, 0, 2, 0, 0, 2, 1},   {6, 0, 2, 0, 0, 1, 99},
      {6, 0, 1, 0, 0, 3, 1},   {7, 0, 3, 0, 0, 0, 99}, {7, 0, 4, 0, 0, 0, 1},   {16, 0, 1, 1, 0, 0, 1},
      {17, 0, 0, 0, 0, 0, 1},  {2, 0, 0, 0, 0, 0, 99}, {26, 0, 2, 0, 0, 0, 99}, {6, 0, 3, 0, 5, 0, 2},
      {6, 0, 3, 0, 15, 0, 99}, {6, 0, 3, 0, 3, 0, 99}, {6, 0, 1, 0, 4, 2, 3},
  };
  for (const auto& c : cases) {
    auto mol = Centre(c.atomicNum, c.charge, c.single, c.double_);
    QZAtomBase* centre = Atoms(*mol)[0];
    // A sentinel: rows that leave no hydrogens to add expect it unchanged, not overwritten with 0.
    centre->SetImplicitHCount(99);
    // The entry without an atom must be skipped.
    const QZMDLAtomEntry entries[] = {{centre, c.valence, c.radical, 0}, {nullptr, 0, 0, 0}};
    QZMDLSetImplicitHydrogens(entries);
    EXPECT_EQ(centre->GetImplicitHCount(), c.expected)
        << "Z " << c.atomicNum << " bonds " << c.single << "+" << c.double_ << " field " << int(c.valence)
        << " radical " << int(c.radical);
  }
}

TEST(MDLValenceTest, DefaultHCountCountsExplicitBonds) {
  // The temporary molecule lives until the end of the full expression, so the atom pointer stays
  // valid during the call.
  EXPECT_EQ(QZMDLDefaultHCount(*Atoms(*Centre(6, 0, 4))[0]), 0u);
  EXPECT_EQ(QZMDLDefaultHCount(*Atoms(*Centre(6, 0, 2))[0]), 2u);
  EXPECT_EQ(QZMDLDefaultHCount(*Atoms(*Centre(6, 0, 1, 1))[0]), 1u);
  EXPECT_EQ(QZMDLDefaultHCount(*Atoms(*Centre(7, 1, 3))[0]), 1u);
  EXPECT_EQ(QZMDLDefaultHCount(*Atoms(*Centre(26, 0, 0))[0]), 0u);
}

}  // namespace
}  // namespace QZChem
