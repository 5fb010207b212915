#include "chem/model/coord_dimension.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "chem/model/mol_builder.h"

namespace QZChem {
namespace {

TEST(CoordDimensionTest, TheDimensionFollowsTheUsedAxes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> xyz;
    unsigned stored;
    int axes;
    int dimension;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 1, 2, 0}, 3, 2, 2},    // flat in x-y
      {{0, 0, 0, 1, 0, 2}, 0, 2, 3},    // the x-z plane: any z makes 3D
      {{0, 0, 0}, 3, 0, 3},             // one atom at the origin keeps its stored dimension
      {{0, 0, 0, 0, 0, 0}, 3, 0, 0},    // two atoms at the origin
      {{nan, 0, nan, 0, 0, 0}, 3, 0, 0},  // not-a-number is no coordinate
      {{1, 2, 3, 0, 0, 0}, 0, 3, 3},
  };
  for (const Case& c : cases) {
    auto mol = Testing::BuildMol({}, {});
    for (std::size_t i = 0; i < c.xyz.size() / 3; ++i) mol->NewAtom(6);
    mol->SetCoords(c.xyz.data());
    mol->SetDimension(c.stored);
    EXPECT_EQ(QZCountUsedAxes(*mol), c.axes);
    EXPECT_EQ(QZGuessDimension(*mol), c.dimension);
    EXPECT_TRUE(QZSetDimensionFromCoords(*mol));
    EXPECT_EQ(mol->GetDimension(), static_cast<unsigned>(c.dimension));
  }
}

}  // namespace
}  // namespace QZChem
