/*
 * Checks that six values set on an atom come back in the order u11, u22, u33, u12, u13, u23,
 * through a record or through six references, and that a missing item, a string or an array of
 * three ints under the same tag is not taken for such values.
 */
#include "chem/model/anisou.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/graph_mol.h"
#include "chem/model/predicates.h"
#include "system/tags.h"

namespace QZChem {
namespace {

TEST(AnisouTests, ValuesRoundTripInRecordOrder) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6u);
  QZAnisouRecord r;
  // Preset so that the 0 after the failing read shows that the record is cleared.
  r.u11 = 9;
  EXPECT_FALSE(QZGetANISOU(r, *atom));
  EXPECT_EQ(r.u11, 0);
  EXPECT_FALSE(QZHasAnisou()(*atom));

  ASSERT_TRUE(QZSetANISOU(*atom, 2406, 1892, -215, 1891, -273, -254));
  EXPECT_TRUE(QZHasAnisou()(*atom));
  ASSERT_TRUE(QZGetANISOU(r, *atom));
  EXPECT_EQ(r.u11, 2406);
  EXPECT_EQ(r.u22, 1892);
  EXPECT_EQ(r.u33, -215);
  EXPECT_EQ(r.u12, 1891);
  EXPECT_EQ(r.u13, -273);
  EXPECT_EQ(r.u23, -254);

  ASSERT_TRUE(QZSetANISOU(*atom, 1, 2, 3, 4, 5, 6));
  int u[6] = {};
  ASSERT_TRUE(QZGetANISOU(*atom, u[0], u[1], u[2], u[3], u[4], u[5]));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(u[i], i + 1);
}

TEST(AnisouTests, ItemsOfAnotherTypeOrSizeAreNotAnisouData) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(8u);
  atom->SetData<std::string>(QZSystem::QZTagAnisou, "1 2 3 4 5 6");
  testing::internal::CaptureStderr();
  QZAnisouRecord r;
  EXPECT_FALSE(QZGetANISOU(r, *atom));
  EXPECT_FALSE(QZSetANISOU(*atom, 1, 2, 3, 4, 5, 6));
  // One line from the read and one from the write, since both meet the string under the tag.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: data type mismatch found when using generic data\n"
            "Warning: data type mismatch found when using generic data\n");

  QZAtomBase* other = mol.NewAtom(8u);
  const int three[3] = {1, 2, 3};
  other->SetData<int>(QZSystem::QZTagAnisou, three, 3);
  int u[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(QZGetANISOU(*other, u[0], u[1], u[2], u[3], u[4], u[5]));
  for (int v : u) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace QZChem
