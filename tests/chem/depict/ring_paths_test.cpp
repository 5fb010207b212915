// Ring paths, branch sizes, ring polygons grown from a bond, and clash counts.

#include "chem/depict/ring_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/perceive/rings.h"
#include "layout_fixture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::FromSmiles;

std::vector<unsigned> Indices(const std::vector<QZAtomBase*>& atoms) {
  std::vector<unsigned> out;
  for (const QZAtomBase* a : atoms) out.push_back(a->GetIdx());
  return out;
}

double Dist(const QZ2DPoint& a, const QZ2DPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(RingPathTests, SmallestMacrocycleSize) {
  struct Case {
    const char* smiles;
    unsigned size;
  };
  const Case cases[] = {
      {"C1CCCCC1CC1CCCCCCC1", 0},                          // 6 and 8
      {"C1CCCCCCCC1", 9},                                  // cyclononane
      {"C1CCCCCCCCCCC1C1CCCCCCCCCCCCC1", 12},              // 12 and 14
      {"CCCCCCCCCCCC", 0},                                 // no ring
      {"C1CCC2CCCCC2C1", 10},                              // decalin: the outer ring of 10
  };
  for (const Case& c : cases) {
    auto mol = FromSmiles(c.smiles);
    QZAssignRingFlags(*mol);
    EXPECT_EQ(QZSmallestMacrocycleSize(*mol), c.size) << c.smiles;
  }
}

TEST(RingPathTests, CountBondsInRingOfSize) {
  // Two rings of 10 sharing the bond 0-9: the junction atoms have three bonds on rings of 10.
  auto mol = FromSmiles("C12CCCCCCCCC1CCCCCCCC2");
  QZAssignRingFlags(*mol);
  const auto atoms = Atoms(*mol);
  EXPECT_EQ(QZCountBondsInRingOfSize(*atoms[0], 10), 3u);
  EXPECT_EQ(QZCountBondsInRingOfSize(*atoms[3], 10), 2u);
  EXPECT_EQ(QZCountBondsInRingOfSize(*atoms[3], 18), 2u);
  EXPECT_EQ(QZCountBondsInRingOfSize(*atoms[3], 6), 0u);
}

TEST(RingPathTests, FindRingPathFollowsBondOrder) {
  // Decalin from its fusion atom 3 (bonds to 2, 4 and 8): the ring through 2 comes first.
  auto mol = FromSmiles("C1CCC2CCCCC2C1");
  QZAssignRingFlags(*mol);
  const auto atoms = Atoms(*mol);
  std::vector<QZAtomBase*> path;
  ASSERT_TRUE(QZFindRingPath(atoms[3], 6, path));
  EXPECT_EQ(Indices(path), (std::vector<unsigned>{3, 2, 1, 0, 9, 8}));
  ASSERT_TRUE(QZFindRingPath(atoms[3], 10, path));
  EXPECT_EQ(path.size(), 10u);
  EXPECT_EQ(path.front(), atoms[3]);
  for (std::size_t i = 0; i < path.size(); ++i) EXPECT_TRUE(path[i]->IsConnected(path[(i + 1) % path.size()]));
  EXPECT_FALSE(QZFindRingPath(atoms[3], 7, path));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(QZFindRingPath(atoms[3], 2, path));
  EXPECT_FALSE(QZFindRingPath(nullptr, 6, path));
}

TEST(RingPathTests, BranchSize) {
  // Ring atom 1 carries a tert-butyl (4 atoms) and the rest of the ring (6 atoms).
  auto mol = FromSmiles("CC1(C(C)(C)C)CCCCC1");
  const auto atoms = Atoms(*mol);
  EXPECT_EQ(QZBranchSize(atoms[2], atoms[1]), 4);
  EXPECT_EQ(QZBranchSize(atoms[0], atoms[1]), 1);
  EXPECT_EQ(QZBranchSize(atoms[6], atoms[1]), 5);  // around the ring, back to 1's other neighbour
  EXPECT_EQ(QZBranchSize(nullptr, atoms[1]), 0);
  EXPECT_EQ(QZBranchSize(atoms[0], nullptr), 0);
}

TEST(RingPathTests, PlaceRingFromBond) {
  auto mol = FromSmiles("C1CCCCC1");
  const auto ring = Atoms(*mol);
  // Nothing placed, or only one atom: false, the map untouched.
  QZ2DCoordMap map;
  EXPECT_FALSE(QZPlaceRingFromBond(ring, 0, 0, map, 0));
  map[ring[2]->GetIdx()] = {0, 0};
  EXPECT_FALSE(QZPlaceRingFromBond(ring, 0, 0, map, 0));
  EXPECT_EQ(map.size(), 1u);
  // Two consecutive atoms on one point: false.
  map[ring[3]->GetIdx()] = {0, 0};
  EXPECT_FALSE(QZPlaceRingFromBond(ring, 0, 0, map, 0));
  EXPECT_EQ(map.size(), 2u);
  // Too small a ring.
  EXPECT_FALSE(QZPlaceRingFromBond(std::span<QZAtomBase* const>(ring.data(), 2), 0, 0, map, 0));

  // From the bond 0-1 along x: mode 1 turns counterclockwise (new atoms above), mode 2
  // clockwise (below); the side length is the bond's.
  for (int mode : {1, 2}) {
    QZ2DCoordMap m;
    m[ring[0]->GetIdx()] = {0, 0};
    m[ring[1]->GetIdx()] = {1.5f, 0};
    ASSERT_TRUE(QZPlaceRingFromBond(ring, 0, 0, m, mode));
    ASSERT_EQ(m.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_NEAR(Dist(m[ring[i]->GetIdx()], m[ring[(i + 1) % 6]->GetIdx()]), 1.5, 1e-5) << mode << " " << i;
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(m[ring[i]->GetIdx()].y > 0, mode == 1) << i;
  }

  // Mode 0: the side with fewer clashes, here away from an atom sitting where the upper
  // hexagon would put its third atom; with none, the side away from the centre.
  QZ2DCoordMap blocked;
  blocked[ring[0]->GetIdx()] = {0, 0};
  blocked[ring[1]->GetIdx()] = {1, 0};
  blocked[99] = {2.0f, 0.866f};
  ASSERT_TRUE(QZPlaceRingFromBond(ring, 0, 0.5f, blocked, 0));
  EXPECT_LT(blocked[ring[3]->GetIdx()].y, 0);
  QZ2DCoordMap free;
  free[ring[0]->GetIdx()] = {0, 0};
  free[ring[1]->GetIdx()] = {1, 0};
  ASSERT_TRUE(QZPlaceRingFromBond(ring, 0.5f, -3.0f, free, 0));
  EXPECT_GT(free[ring[3]->GetIdx()].y, 0);
  QZ2DCoordMap other = free;
  other.erase(ring[3]->GetIdx()), other.erase(ring[4]->GetIdx()), other.erase(ring[2]->GetIdx()),
      other.erase(ring[5]->GetIdx());
  ASSERT_TRUE(QZPlaceRingFromBond(ring, 0.5f, 3.0f, other, 0));
  EXPECT_LT(other[ring[3]->GetIdx()].y, 0);

  // Every atom placed: true, nothing changes.
  const QZ2DCoordMap before = free;
  EXPECT_TRUE(QZPlaceRingFromBond(ring, 0, 0, free, 0));
  for (const auto& [idx, p] : before) {
    EXPECT_EQ(free[idx].x, p.x);
    EXPECT_EQ(free[idx].y, p.y);
  }
}

TEST(RingPathTests, PlacedRingAtomsBendThePolygon) {
  // A placed atom further round the ring is stepped onto, and the walk aims at it.
  auto mol = FromSmiles("C1CCCCC1");
  const auto ring = Atoms(*mol);
  QZ2DCoordMap map;
  map[ring[0]->GetIdx()] = {0, 0};
  map[ring[1]->GetIdx()] = {1, 0};
  map[ring[3]->GetIdx()] = {1.2f, 1.9f};
  ASSERT_TRUE(QZPlaceRingFromBond(ring, 0.5f, -3.0f, map, 1));
  EXPECT_EQ(map[ring[3]->GetIdx()].x, 1.2f);
  // Atom 4 lies one side length on from atom 3, along the direction 2 -> 3 turned by 60 degrees.
  EXPECT_NEAR(Dist(map[ring[3]->GetIdx()], map[ring[4]->GetIdx()]), 1.0, 1e-5);
  EXPECT_EQ(map.size(), 6u);
}

TEST(RingPathTests, Clashes) {
  auto mol = FromSmiles("CC.C");
  const auto atoms = Atoms(*mol);
  QZ2DCoordMap map;
  map[atoms[0]->GetIdx()] = {0, 0};
  map[atoms[2]->GetIdx()] = {0.5f, 0};
  EXPECT_EQ(QZCount2DClashes(map, *mol), 1);  // not bonded, 0.5 apart
  map.erase(atoms[2]->GetIdx());
  map[atoms[1]->GetIdx()] = {0.5f, 0};
  EXPECT_EQ(QZCount2DClashes(map, *mol), 0);  // bonded
  map[atoms[2]->GetIdx()] = {0.0f, 0.3f};
  EXPECT_EQ(QZCount2DClashes(map, *mol), 2);  // 0-2 and 1-2
  map[77] = {5.0f, 5.0f};
  map[78] = {5.0f, 5.5f};
  EXPECT_EQ(QZCount2DClashes(map, *mol), 3);  // atoms not in the molecule count too
  map[78] = {5.0f, 5.61f};
  EXPECT_EQ(QZCount2DClashes(map, *mol), 2);  // farther than 0.6: no clash
}

}  // namespace
}  // namespace QZChem
