// The fixed element sets: members and sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "chem/screen/element_sets.h"
#include "chem/screen/set_bits.h"

namespace QZChem {
namespace {

using QZSystem::QZBitVector;

// Turns the set bits into an ordered set, so that it compares directly with the expected members
// and a mismatch is printed as atom numbers.
std::set<unsigned> Members(const QZBitVector& set) {
  const std::vector<std::uint32_t> bits = Testing::SetBits(set);
  return {bits.begin(), bits.end()};
}

// Every number from first to last but the excluded ones.
std::set<unsigned> Range(unsigned first, unsigned last, std::set<unsigned> excluded) {
  // Both ends are included: Range(0, 118, {1, 6}) gives 0, 2 to 5 and 7 to 118, which is 117
  // numbers.
  std::set<unsigned> out;
  for (unsigned z = first; z <= last; ++z)
    if (excluded.count(z) == 0) out.insert(z);
  return out;
}

// 22 numbers. The metals expected below are the rest of 1 to 118, so an entry added or dropped
// here also changes the count of 96 in NamedMembers.
const std::set<unsigned> kNonMetals = {1, 2, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 33, 34, 35, 36, 52, 53, 54, 85, 86};

// Takes a by value, so the caller's set keeps its members; erasing a number that is not there does
// nothing.
std::set<unsigned> Without(std::set<unsigned> a, const std::set<unsigned>& b) {
  for (const unsigned z : b) a.erase(z);
  return a;
}

TEST(ElementSets, MembersAndSizes) {
  // The range starts at 1, so atom number 0 is not expected among the metals, though the "not"
  // sets below do hold it.
  const std::set<unsigned> metals = Without(Range(1, 118, {}), kNonMetals);
  const struct {
    const char* name;
    QZBitVector set;
    std::set<unsigned> members;
    // The length of the bit vector, not the number of members. A length of 118 ends at bit 117, so
    // a set that holds 118 needs at least 119, and the non-organic set, which holds 119, needs
    // 120.
    std::uint64_t size;
  } cases[] = {
      {"common metals", QZMakeCommonMetalSet(), {11, 12, 26, 30}, 118},
      {"N O", QZMakeNOElementSet(), {7, 8}, 118},
      {"N O S", QZMakeNOSElementSet(), {7, 8, 16}, 118},
      {"N O P S", QZMakeNOPSElementSet(), {7, 8, 15, 16}, 118},
      {"O S", QZMakeOSElementSet(), {8, 16}, 118},
      {"not H C", QZMakeNonHCElementSet(), Range(0, 118, {1, 6}), 119},
      {"not H C N O", QZMakeNonHCNOElementSet(), Range(0, 118, {1, 6, 7, 8}), 119},
      {"not H C N O S", QZMakeNonHCNOSElementSet(), Range(0, 118, {1, 6, 7, 8, 16}), 119},
      {"non-organic", QZMakeNonOrganicElementSet(), Range(0, 119, {1, 5, 6, 7, 8, 9, 15, 16, 17, 35, 53}), 120},
      {"metals", QZMakeMetalElementSet(), metals, 119},
      {"uncommon metals", QZMakeUncommonMetalSet(), Without(metals, {11, 12, 26, 30}), 119},
  };
  for (const auto& c : cases) {
    // Members and length are checked apart, because vectors of different lengths can hold the same
    // members.
    EXPECT_EQ(Members(c.set), c.members) << c.name;
    EXPECT_EQ(c.set.GetSize(), c.size) << c.name;
  }
}

TEST(ElementSets, NamedMembers) {
  const QZBitVector metals = QZMakeMetalElementSet();
  // 3 and 118 are the lowest and the highest metal, so these catch a range cut short at either
  // end.
  for (const unsigned z : {3u, 118u}) EXPECT_TRUE(metals.IsBitOn(z)) << z;
  for (const unsigned z : {0u, 1u, 14u, 86u}) EXPECT_FALSE(metals.IsBitOn(z)) << z;
  // 118 numbers less the 22 non-metals.
  EXPECT_EQ(metals.CountBits(), 96u);
  const QZBitVector uncommon = QZMakeUncommonMetalSet();
  for (const unsigned z : {11u, 12u, 26u, 30u}) EXPECT_FALSE(uncommon.IsBitOn(z)) << z;
  EXPECT_TRUE(uncommon.IsBitOn(19));
  const QZBitVector nonOrganic = QZMakeNonOrganicElementSet();
  for (const unsigned z : {0u, 2u, 14u, 119u}) EXPECT_TRUE(nonOrganic.IsBitOn(z)) << z;
  EXPECT_FALSE(nonOrganic.IsBitOn(120));  // beyond the set
}

}  // namespace
}  // namespace QZChem
