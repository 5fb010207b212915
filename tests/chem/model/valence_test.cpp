/*
 * Pins the default valences listed for an element and charge, and the single valence picked from
 * such a row for an atom's current valence.
 */
#include "chem/model/valence.h"

#include <gtest/gtest.h>

#include <vector>

namespace QZChem {
namespace {

// Copies the returned range into a vector, so one comparison covers a row's values, order and
// length.
std::vector<unsigned> Valences(unsigned atomicNum, int charge) {
  const auto valences = QZDefaultValences(atomicNum, charge);
  return {valences.begin(), valences.end()};
}

TEST(ValenceTest, RowsByElementAndCharge) {
  using V = std::vector<unsigned>;
  EXPECT_EQ(Valences(6, 0), V{4});
  EXPECT_EQ(Valences(7, 0), (V{3, 5}));
  EXPECT_EQ(Valences(16, 0), (V{2, 4, 6}));
  EXPECT_EQ(Valences(53, 0), V{1});
  // Charged atoms take the valences of the isoelectronic neutral atom.
  EXPECT_EQ(Valences(7, 1), V{4});
  EXPECT_EQ(Valences(7, -1), V{2});
  EXPECT_EQ(Valences(5, -1), V{4});
  // O+ has the seven electrons of neutral nitrogen, yet its row holds only 3, without nitrogen's
  // 5.
  EXPECT_EQ(Valences(8, 1), V{3});
  // No row: hydrogen, metals, noble gases, a wildcard, charges beyond one.
  for (unsigned z : {0u, 1u, 2u, 11u, 26u, 54u, 119u}) EXPECT_TRUE(Valences(z, 0).empty()) << z;
  EXPECT_TRUE(Valences(7, 2).empty());
  EXPECT_TRUE(Valences(8, -2).empty());
}

// Nitrogen's row {3, 5} shows the rule: valence 3 stays 3, 4 moves up to 5, and 9 exceeds both and
// falls back to 5. Without a row, as for 26 or a charge of 3, the answer is 0.
TEST(ValenceTest, LowestAtOrAboveTheValenceElseTheHighest) {
  const struct {
    unsigned atomicNum;
    int charge;
    unsigned valence;
    unsigned expected;
  } cases[] = {
      {7, 0, 0, 3},  {7, 0, 3, 3},  {7, 0, 4, 5},  {7, 0, 9, 5}, {16, 0, 1, 2}, {16, 0, 3, 4},
      {16, 0, 5, 6}, {16, 0, 7, 6}, {6, 0, 2, 4},  {6, 0, 6, 4}, {6, -1, 0, 3}, {26, 0, 2, 0},
      {7, 3, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QZDefaultValence(c.atomicNum, c.charge, c.valence), c.expected)
        << c.atomicNum << " " << c.charge << " " << c.valence;
}

}  // namespace
}  // namespace QZChem
