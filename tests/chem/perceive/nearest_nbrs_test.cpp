/*
 * Checks the search for atom pairs closer than a cutoff, both as a single call and through a hash
 * object that answers repeated lookups. Atoms are placed by hand or at random, and the same search
 * is run under several method numbers that must agree. Where the order of the pairs does not
 * matter, they are gathered into a set of index pairs; for the random molecules that set is
 * compared with a plain double loop over the atoms. The iterators come as raw pointers that the
 * caller must delete.
 */
#include "chem/perceive/nearest_nbrs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>

#include "chem/model/graph_mol.h"
#include "chem/perceive/placed_mol.h"

namespace QZChem {
namespace {

using Testing::AddAtom;
using Testing::PlaceAtoms;

using PairSet = std::set<std::pair<unsigned, unsigned>>;

// The pairs by atom index (lower first); fails the test when a pair comes twice.
PairSet Collect(QZNbrsIter* iter, const QZMolBase& mol) {
  // Ownership is taken before anything else, so the iterator is freed on every way out.
  std::unique_ptr<QZNbrsIter> owned(iter);
  PairSet out;
  EXPECT_NE(iter, nullptr);
  if (iter == nullptr) return out;
  for (; owned->IsValid(); owned->Next()) {
    const QZNbrs& p = *owned->Target();
    unsigned a = p.first->GetIdx();
    unsigned b = p.second->GetIdx();
    EXPECT_NEAR(p.dist2, std::pow(Testing::Distance(mol, p.first, p.second), 2), 1e-9);
    // With the lower index first, 1-3 and 3-1 become the same key, so a pair reported once from
    // each side also counts as a duplicate.
    if (a > b) std::swap(a, b);
    EXPECT_TRUE(out.insert({a, b}).second) << "pair " << a << "-" << b << " twice";
  }
  return out;
}

TEST(NearestNbrsTests, NoPairsForOneAtomOrAnUnusableCutoff) {
  auto one = PlaceAtoms({{6, {0, 0, 0}}});
  std::unique_ptr<QZNbrsIter> it(QZGetNearestNbrs(*one, 2.0));
  ASSERT_NE(it, nullptr);
  EXPECT_FALSE(it->IsValid());
  auto two = PlaceAtoms({{6, {0, 0, 0}}, {6, {0.5, 0, 0}}});
  // NaN is needed beside 0 and -1 because it compares false with everything: a check for cutoff <=
  // 0 alone would let it through.
  for (double cutoff : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    std::unique_ptr<QZNbrsIter> none(QZGetNearestNbrs(*two, cutoff));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->IsValid()) << cutoff;
  }
  // The factory answers an unusable cutoff with null, not with an empty iterator, so its callers
  // have to test the pointer.
  EXPECT_EQ(QZNewNearestNbrs(*two, 0.0), nullptr);
}

TEST(NearestNbrsTests, TheCutoffIsExclusiveAndCoincidentAtomsCount) {
  for (unsigned method : {1u, 2u, 3u}) {
    // Atoms 0 and 1 are exactly 1.5 apart, equal to the cutoff, and must be left out; atoms 2 and
    // 3 share one position and must be found at distance 0.
    auto mol = PlaceAtoms({{6, {0, 0, 0}}, {6, {1.5, 0, 0}}, {6, {0, 5, 0}}, {6, {0, 5, 0}}});
    std::unique_ptr<QZNbrsIter> it(QZGetNearestNbrs(*mol, 1.5, method));
    ASSERT_TRUE(it->IsValid()) << method;
    EXPECT_EQ(it->Target()->first->GetIdx(), 2u);
    EXPECT_EQ(it->Target()->second->GetIdx(), 3u);
    EXPECT_EQ(it->Target()->dist2, 0.0);
    it->Next();
    EXPECT_FALSE(it->IsValid()) << method;
  }
}

TEST(NearestNbrsTests, TheMergedCellAroundZeroStillTestsDistances) {
  // With cutoff 1 the cells -1 < x < 1 are one cell: both pairs are in it.
  for (unsigned method : {1u, 2u, 3u}) {
    auto near = PlaceAtoms({{6, {-0.4, 3, 3}}, {6, {0.4, 3, 3}}});
    EXPECT_EQ(Collect(QZGetNearestNbrs(*near, 1.0, method), *near), (PairSet{{0, 1}})) << method;
    // These two are 1.8 apart, so sharing a cell must not be enough to report them, while the pair
    // above is 0.8 apart and counts.
    auto far = PlaceAtoms({{6, {-0.9, 3, 3}}, {6, {0.9, 3, 3}}});
    EXPECT_TRUE(Collect(QZGetNearestNbrs(*far, 1.0, method), *far).empty()) << method;
  }
}

TEST(NearestNbrsTests, EveryMethodFindsTheSamePairsAtEverySize) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(17);
  std::uniform_real_distribution<double> coordinate(-6.0, 6.0);
  for (unsigned n : {12u, 13u, 100u, 101u, 400u}) {
    QZGraphMolecule mol;
    for (unsigned i = 0; i < n; ++i) AddAtom(mol, 6, {coordinate(random), coordinate(random), coordinate(random)});
    mol.SetDimension(3);
    const double cutoff = n > 100 ? 1.6 : 3.0;
    PairSet expected;
    const auto atoms = Testing::Atoms(mol);
    for (unsigned i = 0; i < n; ++i)
      for (unsigned j = i + 1; j < n; ++j)
        if (Testing::Distance(mol, atoms[i], atoms[j]) < cutoff) expected.insert({i, j});
    // Without any expected pair, a search that finds nothing would pass.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Collect(QZGetNearestNbrs(mol, cutoff), mol), expected) << n;
    // Method 9 lies outside the numbers used elsewhere here and must still give the full result.
    for (unsigned method : {1u, 2u, 3u, 9u})
      EXPECT_EQ(Collect(QZGetNearestNbrs(mol, cutoff, method), mol), expected) << n << " method " << method;
  }
}

TEST(NearestNbrsTests, AtomsWithoutFiniteCoordinatesTakeNoPart) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (unsigned method : {1u, 2u, 3u}) {
    // One bad coordinate is enough to exclude an atom, which leaves atoms 0 and 2, 1 apart and
    // within the cutoff of 2.
    auto mol = PlaceAtoms({{6, {0, 0, 0}}, {6, {nan, 0, 0}}, {6, {1, 0, 0}}, {6, {0, inf, 0}}, {6, {0, 0, -inf}}});
    EXPECT_EQ(Collect(QZGetNearestNbrs(*mol, 2.0, method), *mol), (PairSet{{0, 2}})) << method;
  }
  // Huge coordinates and a tiny cutoff saturate the cell indices.
  auto huge = PlaceAtoms({{6, {1e30, -1e30, 1e30}}, {6, {1e30, -1e30, 1e30}}, {6, {-3e38, 3e38, 0}}, {6, {0, 0, 0}}});
  // At the smallest cutoff, 1e30 / 1e-30 is 1e60, far beyond any integer cell index. Atoms 0 and 1
  // coincide, so they must be found at every cutoff.
  for (double cutoff : {1e-30, 1.0, 1e30})
    for (unsigned method : {1u, 2u, 3u}) {
      const PairSet pairs = Collect(QZGetNearestNbrs(*huge, cutoff, method), *huge);
      EXPECT_TRUE(pairs.count({0, 1})) << cutoff;
    }
}

TEST(NearestNbrsTests, TheHashAnswersLookupsByPointAtomAndMolecule) {
  auto mol = PlaceAtoms({{6, {0, 0, 0}}, {6, {1, 0, 0}}, {6, {5, 0, 0}}});
  std::unique_ptr<QZNearestNbrsImpl> hash = QZNewNearestNbrs(*mol, 1.5);
  ASSERT_NE(hash, nullptr);
  const float point[3] = {0.5f, 0.0f, 0.0f};
  std::unique_ptr<QZNbrsIter> byPoint(hash->GetNbrs(point));
  unsigned count = 0;
  for (; byPoint->IsValid(); byPoint->Next(), ++count) {
    // A lookup by point has no second atom to report. The point is 0.5 from atoms 0 and 1, hence
    // 0.25 squared, and 4.5 from atom 2, which stays out.
    EXPECT_EQ(byPoint->Target()->second, nullptr);
    EXPECT_DOUBLE_EQ(byPoint->Target()->dist2, 0.25);
  }
  EXPECT_EQ(count, 2u);

  auto other = PlaceAtoms({{8, {5.5, 0, 0}}, {8, {9, 9, 9}}});
  std::unique_ptr<QZNbrsIter> byMol(hash->GetNbrs(*other));
  ASSERT_TRUE(byMol->IsValid());
  // The first atom comes from the hashed molecule and the second from the one passed in: 5 and 5.5
  // on the x axis are 0.5 apart, and the oxygen at 9, 9, 9 is near nothing.
  EXPECT_EQ(byMol->Target()->first->GetIdx(), 2u);
  EXPECT_EQ(byMol->Target()->second->GetAtomicNum(), 8u);
  byMol->Next();
  EXPECT_FALSE(byMol->IsValid());

  const auto atoms = Testing::Atoms(*mol);
  std::unique_ptr<QZNbrsIter> byAtom(hash->GetNbrs(*atoms[0]));
  count = 0;
  for (; byAtom->IsValid(); byAtom->Next()) ++count;
  EXPECT_EQ(count, 2u);  // itself and its neighbour
}

}  // namespace
}  // namespace QZChem
