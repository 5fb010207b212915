#include "chem/model/isotopes.h"

#include <gtest/gtest.h>

#include <iterator>

#include "chem/model/isotope_table.h"

namespace QZChem {
namespace {

TEST(IsotopesTest, TellingRows) {
  const struct {
    unsigned z, a;
    double mass;
  } rows[] = {
      {0, 1, 1.008664923},     {1, 1, 1.007825032},     {1, 2, 2.014101778},
      {6, 12, 12.0},           {6, 13, 13.003354838},   {8, 16, 15.994914622},
      {17, 35, 34.968852707},  {92, 238, 238.050782583}, {110, 273, 273.149245},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(QZGetIsotopicWeight(r.z, r.a), r.mass) << r.z << "/" << r.a;
    EXPECT_TRUE(QZIsKnownIsotope(r.z, r.a)) << r.z << "/" << r.a;
  }
}

TEST(IsotopesTest, AverageWeightsAndMisses) {
  EXPECT_EQ(QZGetIsotopicWeight(6, 0), 12.0107);
  EXPECT_EQ(QZGetIsotopicWeight(1, 0), 1.00794);
  EXPECT_EQ(QZGetIsotopicWeight(6, 99), 0.0);
  EXPECT_EQ(QZGetIsotopicWeight(119, 0), 0.0);
  EXPECT_EQ(QZGetIsotopicWeight(112, 285), 0.0);
  EXPECT_FALSE(QZIsKnownIsotope(1, 0));
  EXPECT_TRUE(QZIsKnownIsotope(1, 3));
  EXPECT_FALSE(QZIsKnownIsotope(6, 99));
  EXPECT_FALSE(QZIsKnownIsotope(4294967295u, 4294967295u));
}

// The lookup bisects: the table must stay sorted by mass number, then atomic number,
// without repeats, and cover what the molecule model expects of it.
TEST(IsotopesTest, TableShape) {
  using IsotopeDetail::kIsotopes;
  ASSERT_EQ(std::size(kIsotopes), 2931u);
  unsigned maxZ = 0;
  for (std::size_t i = 1; i < std::size(kIsotopes); ++i) {
    const auto& p = kIsotopes[i - 1];
    const auto& r = kIsotopes[i];
    ASSERT_TRUE(p.massNumber < r.massNumber || (p.massNumber == r.massNumber && p.atomicNum < r.atomicNum)) << i;
    ASSERT_GT(r.mass, 0.0);
    // An isotope's mass is close to its mass number.
    ASSERT_NEAR(r.mass, r.massNumber, 0.5) << r.atomicNum << "/" << r.massNumber;
    if (r.atomicNum > maxZ) maxZ = r.atomicNum;
  }
  EXPECT_EQ(kIsotopes[0].atomicNum, 0u);
  EXPECT_EQ(kIsotopes[0].massNumber, 1u);
  EXPECT_EQ(maxZ, 111u);
  const auto& last = kIsotopes[std::size(kIsotopes) - 1];
  EXPECT_EQ(last.atomicNum, 110u);
  EXPECT_EQ(last.massNumber, 273u);
  EXPECT_EQ(last.mass, 273.149245);
  // Every listed isotope is found.
  for (const auto& r : kIsotopes) ASSERT_EQ(QZGetIsotopicWeight(r.atomicNum, r.massNumber), r.mass);
}

}  // namespace
}  // namespace QZChem
