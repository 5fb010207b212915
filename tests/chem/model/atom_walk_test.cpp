#include "chem/model/atom_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/predicates.h"
#include "system/predicate.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Drain;
using Testing::Indices;

TEST(CollectAtomsTests, OneSideOfABond) {
  // 0-1-2-3 with a branch 1-4 and 2-5.
  auto mol = BuildMol({6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {1, 4}, {2, 5}});
  auto a = Atoms(*mol);
  EXPECT_EQ(Indices(Drain(QZCollectAtomsBreadthFirst(a[1], a[2], 0))), (std::vector<unsigned>{2, 3, 5}));
  EXPECT_EQ(Indices(Drain(QZCollectAtomsBreadthFirst(a[2], a[1], 0))), (std::vector<unsigned>{1, 0, 4}));
  // A terminal bond gives the terminal atom alone.
  EXPECT_EQ(Indices(Drain(QZCollectAtomsBreadthFirst(a[2], a[3], 0))), (std::vector<unsigned>{3}));
  // Depth 1: the start and its neighbours other than the first atom.
  EXPECT_EQ(Indices(Drain(QZCollectAtomsBreadthFirst(a[3], a[2], 1))), (std::vector<unsigned>{2, 1, 5}));
  EXPECT_TRUE(Drain(QZCollectAtomsBreadthFirst(a[0], nullptr, 0)).empty());
}

TEST(CollectAtomsTests, InARingTheWalkGoesRoundToTheOtherSide) {
  // Cyclobutane 0-1-2-3-0 with a methyl 4 on atom 0: round the ring to 3, the other
  // ring neighbour of 0, but never through 0 to its methyl.
  auto mol = BuildMol({6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}});
  auto a = Atoms(*mol);
  EXPECT_EQ(Indices(Drain(QZCollectAtomsBreadthFirst(a[0], a[1], 0))), (std::vector<unsigned>{1, 2, 3}));
}

TEST(WalkBreadthFirstTests, ForbiddenAtomsWithAndWithoutStop) {
  // 0-1-2(N)-3 and 1-4.
  auto mol = BuildMol({6, 6, 7, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {1, 4}});
  auto a = Atoms(*mol);
  std::vector<std::uint8_t> visited(mol->GetMaxAtomIdx(), 0);
  visited[0] = 1;
  std::vector<QZAtomBase*> out;
  EXPECT_FALSE(QZWalkBreadthFirst(a[0], visited, out, QZIsNitrogen(), 0, true));
  EXPECT_TRUE(out.empty());

  std::fill(visited.begin(), visited.end(), 0);
  visited[0] = 1;
  EXPECT_FALSE(QZWalkBreadthFirst(a[0], visited, out, QZIsNitrogen(), 0, false));
  EXPECT_EQ(Indices(out), (std::vector<unsigned>{0, 1, 4}));
  EXPECT_EQ(visited[2], 0);

  std::fill(visited.begin(), visited.end(), 0);
  visited[0] = 1;
  out.clear();
  EXPECT_TRUE(QZWalkBreadthFirst(a[0], visited, out, QZSystem::QZIsFalse<QZAtomBase>(), 0, true));
  EXPECT_EQ(out.size(), 5u);

  // A visited array that is too short for the molecule is never written past its end.
  std::vector<std::uint8_t> shortVisited{1, 0};
  out.clear();
  EXPECT_TRUE(QZWalkBreadthFirst(a[0], shortVisited, out, QZSystem::QZIsFalse<QZAtomBase>(), 0, true));
  EXPECT_EQ(Indices(out), (std::vector<unsigned>{0, 1}));
}

TEST(ShortestPathTests, PathsAndTies) {
  // Square 0-1-3 and 0-2-3 (two routes of equal length) plus 3-4; 5 apart.
  auto mol = BuildMol({6, 6, 6, 6, 6, 6}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}});
  auto a = Atoms(*mol);
  const QZSystem::QZIsFalse<QZBondBase> none;
  EXPECT_EQ(Indices(Drain(QZShortestAtomPath(a[0], a[4], none))), (std::vector<unsigned>{0, 1, 3, 4}));
  EXPECT_EQ(Indices(Drain(QZShortestAtomPath(a[4], a[0], none))), (std::vector<unsigned>{4, 3, 1, 0}));
  EXPECT_EQ(Indices(Drain(QZShortestAtomPath(a[2], a[2], none))), (std::vector<unsigned>{2}));
  EXPECT_TRUE(Drain(QZShortestAtomPath(a[0], a[5], none)).empty());
  EXPECT_TRUE(Drain(QZShortestAtomPath(nullptr, a[5], none)).empty());

  // Forbidding the bond 0-1 sends the path the other way.
  const QZHasIdx<QZBondBase> firstBond(0);
  EXPECT_EQ(Indices(Drain(QZShortestAtomPath(a[0], a[4], firstBond))), (std::vector<unsigned>{0, 2, 3, 4}));

  // Atoms of different molecules are never joined.
  auto other = BuildMol({6}, {});
  EXPECT_TRUE(Drain(QZShortestAtomPath(a[0], Atoms(*other)[0], none)).empty());
}

}  // namespace
}  // namespace QZChem
