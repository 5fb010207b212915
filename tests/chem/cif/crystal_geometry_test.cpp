/*
 * Checks the bond search over crystal sites against a plain reference that measures all pairs,
 * along with the distance functions beneath it and the molecule built on top. Small cases with
 * listed bonds first hold both the search and the reference to the same answers; random, dense and
 * extreme sites then only need the two to agree. Matrices are nine numbers that turn fractional
 * coordinates into Cartesian ones, and an empty one makes a random trial be skipped. The
 * generators have fixed seeds, so a failing trial can be repeated.
 */
#include "chem/cif/crystal_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chem/cif/crystal_records.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/mol_handle.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

// A cube with an edge of 10 angstrom: a fractional step of 0.1 is 1 angstrom.
const std::vector<double> kCube10{10, 0, 0, 0, 10, 0, 0, 0, 10};

// The plain pairwise rule with full matrices, as the reference for the grid.
std::vector<CifSiteBond> PairwiseBonds(const VecOfCifFileAtomSites& sites, bool hydrogenRule, bool minimumImage,
                                       const std::vector<double>& m) {
  const std::size_t n = sites.size();
  std::vector<int> bond(n * n, 0);
  std::vector<double> dist(n * n, DBL_MAX);
  std::vector<std::uint64_t> count(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    // Row j takes its lower half from the rows already done, so count[j] also includes the bonds
    // to earlier sites. This needs j to go upwards.
    for (std::size_t i = 0; i < j; ++i) {
      bond[j * n + i] = bond[i * n + j];
      dist[j * n + i] = dist[i * n + j];
      if (bond[j * n + i] == 1) ++count[j];
    }
    for (std::size_t k = j + 1; k < n; ++k) {
      const double d = minimumImage
                           ? GetMinimumImageDistanceBetweenFractionalCoords(sites[j].fracCoords, sites[k].fracCoords, m)
                           : GetDistanceBetweenFractionalCoords(sites[j].fracCoords, sites[k].fracCoords, m);
      dist[j * n + k] = d;
      // The comparison is strict: two carbons have a limit of 0.68 + 0.68 + 0.45 = 1.81 and do not
      // bond at exactly that distance. A NaN distance compares false and gives no bond.
      if (d < QZGetCovalentRadius(sites[k].atomicNum) + QZGetCovalentRadius(sites[j].atomicNum) + 0.45) {
        bond[j * n + k] = 1;
        ++count[j];
      }
    }
  }
  if (hydrogenRule) {
    for (std::size_t f = 0; f < n; ++f) {
      // Only hydrogens with no bond or with several are treated. The counts are those from before
      // this loop and are not updated, so a hydrogen that loses its single bond to a treated
      // neighbour gets no new one.
      if (sites[f].atomicNum != 1 || count[f] == 1) continue;
      for (std::size_t x = 0; x < n; ++x) bond[f * n + x] = bond[x * n + f] = 0;
      double best = DBL_MAX;
      std::size_t h = n;
      // The strict comparison keeps the first of equally near sites: with carbons at 2.5 and 5.0
      // and a hydrogen at 3.75, both are 1.25 away and the carbon at 2.5 gets the bond.
      for (std::size_t x = 0; x < n; ++x)
        if (sites[x].atomicNum != 1 && dist[f * n + x] < best) {
          best = dist[f * n + x];
          h = x;
        }
      if (h == n) continue;
      // A hydrogen that had several bonds goes to its nearest other element at whatever distance.
      // One that had none must lie within a wider limit, 0.9 over the radii instead of 0.45, so a
      // lone carbon at 1.5 bonds and one at 2.0 does not.
      if (count[f] > 1 || best < QZGetCovalentRadius(sites[h].atomicNum) + QZGetCovalentRadius(1) + 0.9)
        bond[f * n + h] = bond[h * n + f] = 1;
    }
  }
  // Pairs come out with the lower index first and in ascending order. The tests compare whole
  // vectors, so the search must give the same order.
  std::vector<CifSiteBond> out;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = i + 1; k < n; ++k)
      if (bond[i * n + k] == 1) out.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k));
  return out;
}

// With this matrix fractional coordinates are angstrom, so distances are exact.
const std::vector<double> kUnit{1, 0, 0, 0, 1, 0, 0, 0, 1};

// Sites along x, in angstrom under kUnit.
VecOfCifFileAtomSites SitesAlongX(const std::vector<std::pair<unsigned, double>>& atoms) {
  VecOfCifFileAtomSites sites;
  for (const auto& [z, x] : atoms) sites.emplace_back(QZGetAtomicSymbol(z), z, x, 5, 5);
  return sites;
}

TEST(CrystalGeometryTest, MinimumImageDifference) {
  // 0.95 - 0.05 is 0.9, and taking off one whole cell leaves -0.1.
  EXPECT_NEAR(GetMinimumImageFractionalDifference({0.95, 0, 0}, {0.05, 0, 0})[0], -0.1, 1e-12);
  // A difference of exactly half a cell gives -0.5 from either side, so the range includes -0.5
  // and excludes 0.5.
  EXPECT_EQ(GetMinimumImageFractionalDifference({0.75, 0, 0}, {0.25, 0, 0})[0], -0.5);
  EXPECT_EQ(GetMinimumImageFractionalDifference({0.25, 0, 0}, {0.75, 0, 0})[0], -0.5);
  EXPECT_EQ(GetMinimumImageFractionalDifference({3, 0, 0}, {1, 0, 0})[0], 0.0);
  // Opposite faces: far apart directly, close by minimum image.
  EXPECT_NEAR(GetDistanceBetweenFractionalCoords({0.02, 0.5, 0.5}, {0.98, 0.5, 0.5}, kCube10), 9.6, 1e-9);
  // The difference of -0.96 becomes 0.04 after one cell is added, which is 0.4 angstrom in this
  // cube.
  EXPECT_NEAR(GetMinimumImageDistanceBetweenFractionalCoords({0.02, 0.5, 0.5}, {0.98, 0.5, 0.5}, kCube10), 0.4, 1e-9);
  EXPECT_EQ(FractionalToCartesian(kCube10, 0.5, 0.25, 0.125), (std::vector<double>{5, 2.5, 1.25}));
}

TEST(CrystalGeometryTest, BondRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<unsigned, double>> atoms;  // element, x in angstrom
    std::vector<CifSiteBond> bonds;
  };
  const std::vector<Case> cases{
      {"C-C 1.50", {{6, 1.0}, {6, 2.5}}, {{0, 1}}},
      {"C-C at exactly 1.81", {{6, 0.0}, {6, 0.68 + 0.68 + 0.45}}, {}},
      {"H 1.00 from C, 1.30 from O", {{6, 1.0}, {1, 2.0}, {8, 3.3}}, {{0, 1}}},
      {"H 1.50 from a lone C", {{6, 1.0}, {1, 2.5}}, {{0, 1}}},
      {"H 2.0 from a lone C", {{6, 1.0}, {1, 3.0}}, {}},
      {"H-H", {{1, 1.0}, {1, 1.7}}, {{0, 1}}},
      {"H with two H neighbours", {{1, 1.0}, {1, 1.7}, {1, 2.4}}, {}},
      {"first of equally near", {{6, 2.5}, {1, 3.75}, {6, 5.0}}, {{0, 1}}},
      {"nothing near", {{6, 1.0}, {6, 5.0}, {8, 9.0}}, {}},
  };
  // The reference is held to the listed bonds too; otherwise the random tests could pass with the
  // same mistake on both sides.
  for (const Case& c : cases) {
    const VecOfCifFileAtomSites sites = SitesAlongX(c.atoms);
    EXPECT_EQ(GetBondMatrixForCifFileAtomSites(sites, true, false, kUnit), c.bonds) << c.what;
    EXPECT_EQ(PairwiseBonds(sites, true, false, kUnit), c.bonds) << c.what;
  }
  // Across the x face only the minimum image bonds.
  const VecOfCifFileAtomSites face{{"C1", 6, 0.02, 0.5, 0.5}, {"C2", 6, 0.98, 0.5, 0.5}};
  EXPECT_TRUE(GetBondMatrixForCifFileAtomSites(face, true, false, kCube10).empty());
  EXPECT_EQ(GetBondMatrixForCifFileAtomSites(face, true, true, kCube10), (std::vector<CifSiteBond>{{0, 1}}));
}

// The matrix of a random cell: lengths from shortest up to shortest + lengthRange, angles
// (radians) from angleMin up to angleMin + angleRange; empty when the cell has none. a is
// the first length.
std::vector<double> RandomCellMatrix(std::mt19937& random, const std::array<double, 3>& shortest, double lengthRange,
                                     double angleMin, double angleRange, double& a) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> cell(6);
  for (std::size_t i = 0; i < 3; ++i) cell[i] = shortest[i] + lengthRange * unit(random);
  for (std::size_t i = 3; i < 6; ++i) cell[i] = angleMin + angleRange * unit(random);
  a = cell[0];
  std::vector<double> m;
  // The entry serves only to turn the cell into a matrix. m starts empty and stays so when no
  // matrix can be made.
  QZCifFileEntry("", "", "", "", 1, cell, {"x,y,z"}, {}).GetFractionalToCartesianMatrix(m);
  return m;
}

TEST(CrystalGeometryTest, GridFindsThePairwiseBondsOnRandomCells) {
  std::mt19937 random(46);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const unsigned elements[] = {1, 1, 6, 7, 8, 16};
  for (int trial = 0; trial < 60; ++trial) {
    double a = 0;
    // Edges of 3 to 15 angstrom and angles of 1.2 to 1.9 radians, about 69 to 109 degrees.
    const std::vector<double> m = RandomCellMatrix(random, {3, 3, 3}, 12, 1.2, 0.7, a);
    if (m.empty()) continue;
    VecOfCifFileAtomSites sites;
    const int n = 2 + trial;
    for (int i = 0; i < n; ++i) {
      const unsigned z = elements[random() % 6];
      if (i > 0 && random() % 8 == 0) {  // a site on top of another, or a bond length away
        CifFileAtomSite copy = sites[random() % sites.size()];
        copy.atomicNum = z;
        // A fraction of 1.81 / a is 1.81 angstrom along the first axis, right at the limit for two
        // carbons, where rounding decides. The other half of the copies stay exactly on their
        // original.
        copy.fracCoords[0] += (random() % 2) * 1.81 / a;
        sites.push_back(copy);
        continue;
      }
      sites.emplace_back("X", z, -0.3 + 1.6 * unit(random), -0.3 + 1.6 * unit(random), -0.3 + 1.6 * unit(random));
    }
    for (const bool hydrogenRule : {false, true})
      for (const bool minimumImage : {false, true})
        EXPECT_EQ(GetBondMatrixForCifFileAtomSites(sites, hydrogenRule, minimumImage, m),
                  PairwiseBonds(sites, hydrogenRule, minimumImage, m))
            << trial << hydrogenRule << minimumImage;
  }
}

// Many sites, so that both grids have several cells along each axis; positions on and
// just beside the cell faces and far outside the cell.
TEST(CrystalGeometryTest, GridFindsThePairwiseBondsOnDenseCells) {
  std::mt19937 random(47);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const unsigned elements[] = {1, 1, 6, 7, 8};
  // Values that are hard to place in a grid: -1e-17 plus 1 rounds to exactly 1.0, which would be
  // one cell past the last, and 1.0 - 1e-16 is the largest double below 1.
  const double faces[] = {0.0, 1.0, -1e-17, 1.0 - 1e-16, 0.5, -2.0, 3.0 + 1e-12};
  for (int trial = 0; trial < 12; ++trial) {
    double a = 0;
    const std::vector<double> m = RandomCellMatrix(random, {8, 8, 4}, 20, 1.1, 0.9, a);
    if (m.empty()) continue;
    VecOfCifFileAtomSites sites;
    for (int i = 0; i < 400; ++i) {
      std::vector<double> f(3);
      // About one coordinate in ten comes from the faces; the others spread from -1.5 to 2.5, so
      // many sites must be brought back into the cell.
      for (double& x : f) x = random() % 10 == 0 ? faces[random() % 7] : -1.5 + 4 * unit(random);
      sites.emplace_back("X", elements[random() % 5], f[0], f[1], f[2]);
    }
    for (const bool minimumImage : {false, true})
      EXPECT_EQ(GetBondMatrixForCifFileAtomSites(sites, true, minimumImage, m),
                PairwiseBonds(sites, true, minimumImage, m))
          << trial << minimumImage;
  }
}

TEST(CrystalGeometryTest, HostileSitesFinish) {
  const double nan = std::nan("");
  VecOfCifFileAtomSites sites{{"A", 6, nan, 0, 0},     {"B", 6, INFINITY, 0, 0}, {"C", 6, 1e307, 0, 0},
                              {"D", 6, 1e307, 0, 0},   {"E", 6, 1e12, 0, 0},     {"F", 6, -1e12, 0, 0},
                              {"G", 1, 0.5, 0.5, 0.5}, {"H", 6, 0.5, 0.5, 0.5}};
  // All these hydrogens share one point and so have far more than one neighbour, which sends them
  // all through the hydrogen rule.
  for (int i = 0; i < 200; ++i) sites.emplace_back("P", 1, 0.1, 0.1, 0.1);
  // The tiny cell brings sites with ordinary coordinates within bonding distance, squared
  // distances in the huge one overflow to infinity, and the flat one has almost no volume.
  const std::vector<double> tiny{1e-300, 0, 0, 0, 1e-300, 0, 0, 0, 1e-300};
  const std::vector<double> huge{1e300, 0, 0, 0, 1e300, 0, 0, 0, 1e300};
  const std::vector<double> flat{10, 10, 0, 0, 1e-12, 0, 0, 0, 10};
  for (const auto& m : {kCube10, tiny, huge, flat})
    for (const bool minimumImage : {false, true})
      EXPECT_EQ(GetBondMatrixForCifFileAtomSites(sites, true, minimumImage, m),
                PairwiseBonds(sites, true, minimumImage, m))
          << m[0] << minimumImage;
}

TEST(CrystalGeometryTest, AtomsAndSingleBondsOnTheMolecule) {
  QZGraphMol mol;
  // With the unit matrix the atoms keep the numbers of their sites as coordinates. The carbons are
  // 1.5 apart and the hydrogen is 1.0 from the second one, so two bonds are expected.
  CifAtomSiteSets::AddAtomsAndBondsToMol(*mol, true, "t", SitesAlongX({{6, 1.0}, {6, 2.5}, {1, 3.5}}), kUnit);
  EXPECT_STREQ(mol->GetTitle(), "t");
  ASSERT_EQ(mol->NumAtoms(), 3u);
  const std::vector<QZAtomBase*> atoms = QZSystem::QZDrainIter(mol->GetAtoms());
  EXPECT_STREQ(atoms[2]->GetName(), "H");
  double xyz[3];
  mol->GetCoords(atoms[1], xyz);
  EXPECT_DOUBLE_EQ(xyz[0], 2.5);
  EXPECT_DOUBLE_EQ(xyz[1], 5.0);
  const std::vector<QZBondBase*> bonds = QZSystem::QZDrainIter(mol->GetBonds());
  ASSERT_EQ(bonds.size(), 2u);
  for (const QZBondBase* bond : bonds) {
    EXPECT_EQ(bond->GetOrder(), 1u);
    EXPECT_EQ(bond->GetIntType(), 1);
    EXPECT_STREQ(bond->GetType(), "1");
  }
  // The bond runs from the lower to the higher index, as in the pair list.
  EXPECT_EQ(bonds[1]->GetBeginIdx(), 1u);
  EXPECT_EQ(bonds[1]->GetEndIdx(), 2u);
}

}  // namespace
}  // namespace QZChem
