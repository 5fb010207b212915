#include "chem/perceive/connectivity.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/placed_mol.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using Testing::AddAtom;
using Testing::Atoms;
using Testing::BondTriples;
using Testing::MakeResidue;
using Testing::PlaceAtoms;
using Testing::SetResidue;
using Triples = std::vector<std::array<unsigned, 3>>;

// Keeps the thread's Debug messages while it lives.
class DebugCapture {
 public:
  DebugCapture() : level_(QZSystem::QZGlobalErrorHandler.GetLevel()) {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Debug);
  }
  ~DebugCapture() { QZSystem::QZGlobalErrorHandler.SetLevel(level_); }
  std::string Text() const { return capture_.Text(); }

 private:
  std::uint32_t level_;
  QZSystem::QZErrorCapture capture_;
};

TEST(ConnectivityTests, CarbonsBondByTheirRadii) {
  struct Case {
    double distance;
    bool bonded;
  };
  for (const Case& c : {Case{1.6, true}, Case{1.8, true}, Case{1.9, false}, Case{0.39, false}, Case{0.5, true}}) {
    auto mol = PlaceAtoms({{6, {0, 0, 0}}, {6, {c.distance, 0, 0}}});
    QZDetermineConnectivity(*mol, true);
    EXPECT_EQ(mol->NumBonds(), c.bonded ? 1u : 0u) << c.distance;
    if (c.bonded) {
      EXPECT_EQ(BondTriples(*mol), (Triples{{0, 1, 1}}));
    }
  }
}

TEST(ConnectivityTests, OnlyThreeDimensionalMoleculesAreConnected) {
  auto flat = PlaceAtoms({{6, {0, 0, 0}}, {6, {1.5, 0, 0}}}, 2);
  QZSystem::QZErrorCapture capture;
  QZDetermineConnectivity(*flat, true);
  EXPECT_EQ(flat->NumBonds(), 0u);
  EXPECT_EQ(capture.Text(), "QZDetermineConnectivity() requires 3D coordinates!");
  QZGraphMolecule empty;
  QZDetermineConnectivity(empty, true);
  EXPECT_EQ(capture.Messages().size(), 1u);
}

TEST(ConnectivityTests, EveryStrategyFindsThePairsWithinTheRadii) {
  std::mt19937 random(5);
  for (unsigned n : {12u, 13u, 100u, 101u, 700u}) {
    const double box = std::cbrt(n * 6.0);  // a few neighbours each
    std::uniform_real_distribution<double> coordinate(-box, box);
    QZGraphMolecule mol;
    for (unsigned i = 0; i < n; ++i) AddAtom(mol, 6, {coordinate(random), coordinate(random), coordinate(random)});
    mol.SetDimension(3);
    const auto atoms = Atoms(mol);
    Triples expected;
    for (unsigned i = 0; i < n; ++i)
      for (unsigned j = i + 1; j < n; ++j) {
        const double d = Testing::Distance(mol, atoms[i], atoms[j]);
        if (d * d >= 0.16 && d * d <= 1.81 * 1.81) expected.push_back({i, j, 1});
      }
    QZDetermineConnectivity(mol, true);
    EXPECT_EQ(BondTriples(mol), expected) << n;
  }
}

// The search keeps its work buffers on the thread: a molecule connected after a larger
// and denser one (atoms at their bound, more cells), or on several threads at once,
// bonds as it does on a thread of its own.
TEST(ConnectivityTests, WorkBuffersKeptOnTheThreadCarryNothingOver) {
  const auto make = [](unsigned n, double box, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0.0, box);
    auto mol = std::make_unique<QZGraphMolecule>();
    for (unsigned i = 0; i < n; ++i)
      AddAtom(*mol, i % 7 == 0 ? 16 : 6, {coordinate(random), coordinate(random), coordinate(random)});
    mol->SetDimension(3);
    return mol;
  };
  const auto connect = [](QZGraphMolecule& mol) {
    QZSystem::QZErrorCapture quiet;
    QZDetermineConnectivity(mol, true);
    return BondTriples(mol);
  };
  const auto sparse = [&] { return make(900, 20.0, 3); };
  const auto dense = [&] { return make(2500, 11.0, 4); };
  Triples alone;
  std::thread([&] { alone = connect(*sparse()); }).join();
  ASSERT_GT(alone.size(), 100u);
  connect(*dense());
  EXPECT_EQ(connect(*sparse()), alone);
  std::vector<Triples> results(4);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < results.size(); ++k)
    threads.emplace_back([&, k] {
      connect(*dense());
      results[k] = connect(*sparse());
    });
  for (std::thread& t : threads) t.join();
  for (const Triples& result : results) EXPECT_EQ(result, alone);
}

TEST(ConnectivityTests, ModelsFragmentsAndAlternateLocationsStayApart) {
  struct Case {
    const char* what;
    QZResidue first, second;
    const char* firstName;
    const char* secondName;
    unsigned firstElement, secondElement;
    double distance;
    bool bonded;
  };
  const QZResidue gly = MakeResidue("GLY", 1);
  const Case cases[] = {
      {"two models", MakeResidue("GLY", 1, ' ', "A", 1), MakeResidue("GLY", 1, ' ', "A", 2), " CA ", " C  ", 6, 6, 1.5,
       false},
      {"two fragments", MakeResidue("GLY", 1, ' ', "A", 0, 1), MakeResidue("GLY", 2, ' ', "A", 0, 2), " C  ", " N  ",
       6, 7, 1.5, false},
      {"a cystine bridge across fragments", MakeResidue("CYS", 1, ' ', "A", 0, 1),
       MakeResidue("CYS", 9, ' ', "B", 0, 2), " SG ", " SG ", 16, 16, 2.05, true},
      {"cysteines across fragments, not SG", MakeResidue("CYS", 1, ' ', "A", 0, 1),
       MakeResidue("CYS", 9, ' ', "B", 0, 2), " SG ", " CB ", 16, 6, 1.9, false},
      {"locations A and B", MakeResidue("SER", 4, 'A'), MakeResidue("SER", 4, 'B'), " CB ", " OG ", 6, 8, 1.4, false},
      {"locations A and A", MakeResidue("SER", 4, 'A'), MakeResidue("SER", 4, 'A'), " CB ", " OG ", 6, 8, 1.4, true},
      {"locations A and blank", MakeResidue("SER", 4, 'A'), MakeResidue("SER", 4, ' '), " CB ", " OG ", 6, 8, 1.4, true},
      // Two versions of the chain: location A of one residue never joins B of the next.
      {"locations A and B of two residues", MakeResidue("SER", 6, 'A'), MakeResidue("SER", 7, 'B'), " C  ", " N  ", 6,
       7, 1.33, false},
      {"locations A and A of two residues", MakeResidue("SER", 6, 'A'), MakeResidue("SER", 7, 'A'), " C  ", " N  ", 6,
       7, 1.33, true},
      {"locations A and blank of two residues", MakeResidue("SER", 6, 'A'), MakeResidue("SER", 7, ' '), " C  ", " N  ",
       6, 7, 1.33, true},
      {"a water near a protein atom", gly, MakeResidue("HOH", 300), " N  ", " O  ", 7, 8, 1.4, false},
      {"a sulfate near a protein atom", gly, MakeResidue("SO4", 301), " N  ", " O1 ", 7, 8, 1.4, false},
      {"an octane near a protein atom", gly, MakeResidue("OCT", 302), " CA ", " C1 ", 6, 6, 1.5, false},
      {"a zinc ion near a cysteine", MakeResidue("CYS", 7), MakeResidue(" ZN", 400), " SG ", "ZN  ", 16, 30, 2.3, false},
      {"two residues of a chain", gly, MakeResidue("ALA", 2), " C  ", " N  ", 6, 7, 1.33, true},
  };
  for (const Case& c : cases) {
    QZGraphMolecule mol;
    QZAtomBase* a = AddAtom(mol, c.firstElement, {0, 0, 0});
    QZAtomBase* b = AddAtom(mol, c.secondElement, {c.distance, 0, 0});
    SetResidue(a, c.first, c.firstName);
    SetResidue(b, c.second, c.secondName);
    mol.SetDimension(3);
    QZDetermineConnectivity(mol, true);
    EXPECT_EQ(mol.NumBonds(), c.bonded ? 1u : 0u) << c.what;
  }
  // Without the check, locations A and B of one residue bond.
  QZGraphMolecule mol;
  QZAtomBase* a = AddAtom(mol, 6, {0, 0, 0});
  QZAtomBase* b = AddAtom(mol, 8, {1.4, 0, 0});
  SetResidue(a, MakeResidue("SER", 4, 'A'), " CB ");
  SetResidue(b, MakeResidue("SER", 4, 'B'), " OG ");
  mol.SetDimension(3);
  QZDetermineConnectivity(mol, false);
  EXPECT_EQ(mol.NumBonds(), 1u);
}

TEST(ConnectivityTests, AMetalInsideItsResidueBondsByDistance) {
  auto mol = PlaceAtoms({{30, {0, 0, 0}}, {7, {2.0, 0, 0}}, {7, {-2.0, 0, 0}}});
  for (QZAtomBase* atom : Atoms(*mol)) SetResidue(atom, MakeResidue("ZNC", 1));
  QZDetermineConnectivity(*mol, true);
  EXPECT_EQ(BondTriples(*mol), (Triples{{0, 1, 1}, {0, 2, 1}}));
}

TEST(ConnectivityTests, HydrogensAndHalogensKeepTheirBestBonds) {
  // A hydrogen 1.0 A from a carbon and 0.74 A from another hydrogen keeps the carbon.
  auto hydrogen = PlaceAtoms({{6, {0, 0, 0}}, {1, {1.0, 0, 0}}, {1, {1.74, 0, 0}}});
  QZDetermineConnectivity(*hydrogen, true);
  EXPECT_EQ(BondTriples(*hydrogen), (Triples{{0, 1, 1}}));
  // Of two carbons, the nearer one.
  auto fluorine = PlaceAtoms({{6, {-1.5, 0, 0}}, {9, {0, 0, 0}}, {6, {1.4, 0, 0}}});
  QZDetermineConnectivity(*fluorine, true);
  EXPECT_EQ(BondTriples(*fluorine), (Triples{{1, 2, 1}}));
  // A chlorine 1.8 A from a carbon loses an iron at 2.2 A (4.84 > 1.4 x 3.24), keeps one at 2.1 A.
  for (double ironDistance : {2.2, 2.1}) {
    auto chlorine = PlaceAtoms({{6, {-1.8, 0, 0}}, {17, {0, 0, 0}}, {26, {ironDistance, 0, 0}}});
    QZDetermineConnectivity(*chlorine, true);
    const Triples expected =
        ironDistance > 2.15 ? Triples{{0, 1, 1}} : Triples{{0, 1, 1}, {1, 2, 1}};
    EXPECT_EQ(BondTriples(*chlorine), expected) << ironDistance;
  }
}

TEST(ConnectivityTests, AnOverloadedAtomLosesItsBondsToADistantResidue) {
  // An oxygen of residue 1 between two of its carbons, and a carbon of residue 10 near it.
  auto mol = PlaceAtoms({{8, {0, 0, 0}}, {6, {1.4, 0, 0}}, {6, {-0.7, 1.2, 0}}, {6, {-0.5, -0.6, 1.2}}});
  const auto atoms = Atoms(*mol);
  const char* names[] = {" O  ", " C1 ", " C2 ", " CZ "};
  for (unsigned i = 0; i < 3; ++i) SetResidue(atoms[i], MakeResidue("LIG", 1), names[i]);
  SetResidue(atoms[3], MakeResidue("LIG", 10), names[3]);
  DebugCapture debug;
  QZDetermineConnectivity(*mol, true);
  EXPECT_EQ(BondTriples(*mol), (Triples{{0, 1, 1}, {0, 2, 1}}));
  EXPECT_NE(debug.Text().find("Breaking the bond(s) between LIG 1   A 0   and LIG 10   A 0  : maximum explicit "
                              "degree exceeded for  O  "),
            std::string::npos)
      << debug.Text();
}

TEST(ConnectivityTests, IronSulfurClustersLoseTheirCrossBonds) {
  // S-S bridged by an iron bonded to both: the S-S bond goes.
  auto mol = PlaceAtoms({{16, {0, 0, 0}}, {16, {2.0, 0, 0}}, {26, {1.0, 1.9, 0}}});
  QZDetermineConnectivity(*mol, true);
  EXPECT_EQ(BondTriples(*mol), (Triples{{0, 2, 1}, {1, 2, 1}}));
}

TEST(ConnectivityTests, AtomsWithoutFiniteCoordinatesGetNoBonds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QZGraphMolecule mol;
  for (unsigned i = 0; i < 10; ++i) AddAtom(mol, 6, {1.5 * i, 0, 0});
  QZAtomBase* lost = AddAtom(mol, 6, {nan, 0, 0});
  mol.SetDimension(3);
  QZDetermineConnectivity(mol, true);
  EXPECT_EQ(mol.NumBonds(), 9u);
  EXPECT_EQ(lost->GetExplicitDegree(), 0u);

  // Huge coordinates saturate the cell keys of the hash.
  QZGraphMolecule huge;
  for (unsigned i = 0; i < 120; ++i)
    AddAtom(huge, 6, {i % 3 == 0 ? 1e30 : -3e38, i % 2 ? 1e30 : 1.5 * i, i % 5 == 0 ? nan : 0.0});
  huge.SetDimension(3);
  QZDetermineConnectivity(huge, true);
  SUCCEED();
}

TEST(ConnectivityTests, HydrogensOfComponentBondsGetNoMore) {
  auto mol = PlaceAtoms({{6, {0, 0, 0}}, {1, {1.0, 0, 0}}, {8, {2.0, 0, 0}}});
  const auto atoms = Atoms(*mol);
  QZBondBase* spec = mol->NewBond(atoms[0], atoms[1], 1);
  spec->SetData<bool>("__MMCIF_SPEC_BOND_FLAG__", true);
  QZDetermineConnectivity(*mol, true);
  EXPECT_EQ(BondTriples(*mol), (Triples{{0, 1, 1}}));
  QZClearMMCIFSpecBondFlags(*mol);
  EXPECT_FALSE(spec->HasData("__MMCIF_SPEC_BOND_FLAG__"));
}

// Where the component dictionary gave a residue's bonds, two of its atoms that both have
// such a bond get no bond by distance; an atom of the residue without one, and atoms of
// other residues, still do.
TEST(ConnectivityTests, ComponentBondsOfAResidueAreNotSecondGuessed) {
  // 0-1-2 a triangle of 1.5 A sides in LIG 1; 3 of LIG 1 near 0 without component bonds;
  // 4 of LIG 2, with a component bond to 5, near 2.
  auto mol = PlaceAtoms({{6, {0, 0, 0}},
                         {6, {1.5, 0, 0}},
                         {6, {0.75, 1.3, 0}},
                         {6, {-1.5, 0, 0}},
                         {6, {0.75, 2.8, 0}},
                         {6, {0.75, 4.3, 0}}});
  const auto atoms = Atoms(*mol);
  for (int i = 0; i < 6; ++i) SetResidue(atoms[i], MakeResidue("LIG", i < 4 ? 1 : 2));
  for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {4, 5}})
    mol->NewBond(atoms[a], atoms[b], 2)->SetData<bool>("__MMCIF_SPEC_BOND_FLAG__", true);
  QZDetermineConnectivity(*mol, true);
  EXPECT_EQ(BondTriples(*mol), (Triples{{0, 1, 2}, {0, 3, 1}, {1, 2, 2}, {2, 4, 1}, {4, 5, 2}}));
}

TEST(ConnectivityTests, LinkBondsAreCheckedAndFlagged) {
  auto mol = PlaceAtoms({{6, {0, 0, 0}}, {16, {2.2, 0, 0}}, {16, {2.6, 0, 0}}});
  const auto atoms = Atoms(*mol);
  SetResidue(atoms[0], MakeResidue("LIG", 1), " C1 ");
  SetResidue(atoms[1], MakeResidue("SUL", 2), " S1 ");
  SetResidue(atoms[2], MakeResidue("SUL", 3), " S1 ");
  DebugCapture debug;
  EXPECT_FALSE(QZFormLinkBond(atoms[0], atoms[2], *mol));
  EXPECT_EQ(mol->NumBonds(), 0u);
  EXPECT_FALSE(atoms[2]->HasData("__LINK_BOND_FLAG__"));
  EXPECT_NE(debug.Text().find("The distance is 2.600000, should be between 0.850000 and 2.550000"), std::string::npos)
      << debug.Text();

  EXPECT_TRUE(QZFormLinkBond(atoms[0], atoms[1], *mol));
  ASSERT_EQ(mol->NumBonds(), 1u);
  const QZBondBase* link = mol->GetBond(atoms[0], atoms[1]);
  EXPECT_TRUE(link->GetData<bool>("__LINK_BOND_FLAG__"));
  EXPECT_TRUE(atoms[0]->GetData<bool>("__LINK_BOND_FLAG__"));
  EXPECT_TRUE(atoms[1]->GetData<bool>("__LINK_BOND_FLAG__"));
  EXPECT_TRUE(QZFormLinkBond(atoms[0], atoms[1], *mol));
  EXPECT_EQ(mol->NumBonds(), 1u);
  EXPECT_NE(debug.Text().find("Link record bond between  C1  in LIG 1   A 0   and  S1  in SUL 2   A 0   already exists"),
            std::string::npos)
      << debug.Text();

  EXPECT_TRUE(QZFormLinkBond(nullptr, atoms[1], *mol));
  // Two amino acids other than two cysteines, and metals, are refused (and answer true).
  auto peptide = PlaceAtoms({{6, {0, 0, 0}}, {7, {1.3, 0, 0}}, {30, {0, 2, 0}}});
  const auto p = Atoms(*peptide);
  SetResidue(p[0], MakeResidue("GLY", 1), " C  ");
  SetResidue(p[1], MakeResidue("ALA", 2), " N  ");
  SetResidue(p[2], MakeResidue(" ZN", 3), "ZN  ");
  EXPECT_TRUE(QZFormLinkBond(p[0], p[1], *peptide));
  EXPECT_TRUE(QZFormLinkBond(p[2], p[1], *peptide));
  EXPECT_EQ(peptide->NumBonds(), 0u);
}

TEST(ConnectivityTests, LinkBondsSurviveTheDegreePruning) {
  // An oxygen with two bonds in its residue and a link bond to another residue.
  auto mol = PlaceAtoms({{8, {0, 0, 0}}, {6, {1.4, 0, 0}}, {6, {-0.7, 1.2, 0}}, {6, {-0.5, -0.6, 1.2}}});
  const auto atoms = Atoms(*mol);
  for (unsigned i = 0; i < 3; ++i) SetResidue(atoms[i], MakeResidue("LIG", 1), i == 0 ? " O  " : " C  ");
  SetResidue(atoms[3], MakeResidue("SUG", 10), " C1 ");
  ASSERT_TRUE(QZFormLinkBond(atoms[0], atoms[3], *mol));
  QZDetermineConnectivity(*mol, true);
  EXPECT_EQ(mol->NumBonds(), 3u);
}

TEST(ConnectivityTests, DenseAtomsKeepOnlyTheirNearestCandidates) {
  // A carbon with 13 carbons in reach, 1.0 to 1.6 A away in spread directions, beside a
  // chain that makes the molecule large enough for the search by cells: it keeps the 12
  // nearest (its valence and a margin of 8), and the chain all its bonds.
  constexpr double kPi = 3.14159265358979323846;
  QZGraphMolecule star;
  QZAtomBase* centre = AddAtom(star, 6, {0, 0, 0});
  std::vector<QZAtomBase*> around;
  for (unsigned k = 0; k < 13; ++k) {
    const double z = 1.0 - (2.0 * k + 1.0) / 13.0;
    const double r = std::sqrt(1.0 - z * z);
    const double phi = k * kPi * (3.0 - std::sqrt(5.0));
    const double d = 1.0 + 0.05 * k;
    around.push_back(AddAtom(star, 6, {d * r * std::cos(phi), d * r * std::sin(phi), d * z}));
  }
  for (unsigned i = 0; i < 100; ++i) AddAtom(star, 6, {100.0 + 1.5 * i, 0, 0});
  star.SetDimension(3);
  QZDetermineConnectivity(star, true);
  EXPECT_EQ(centre->GetExplicitDegree(), 12u);
  EXPECT_NE(star.GetBond(centre, around[11]), nullptr);
  EXPECT_EQ(star.GetBond(centre, around[12]), nullptr);
  unsigned chainBonds = 0;
  for (QZAtomBase* atom : Atoms(star))
    if (atom->GetIdx() > 13) chainBonds += atom->GetExplicitDegree();
  EXPECT_EQ(chainBonds, 2u * 99u);

  // Atoms of one residue at random, 2 per cubic A (about 50 candidates each), as a
  // damaged file gives: no atom keeps more bonds than its bound (dozens without it), some
  // carbons reach it, and a chain beside them still bonds as a real structure does.
  struct Kind {
    unsigned element;
    unsigned most;
  };
  static constexpr Kind kKinds[] = {{6, 12}, {1, 9}, {8, 10}, {16, 15}, {26, 20}};
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(0.0, 12.0);
  QZGraphMolecule dense;
  const QZResidue lig = MakeResidue("LIG", 1);
  for (unsigned i = 0; i < 3456; ++i) {
    QZAtomBase* atom = AddAtom(dense, kKinds[i % 5].element, {coordinate(random), coordinate(random), coordinate(random)});
    SetResidue(atom, lig);
  }
  for (unsigned i = 0; i < 10; ++i) SetResidue(AddAtom(dense, 6, {50.0 + 1.5 * i, 0, 0}), MakeResidue("CHN", 2));
  dense.SetDimension(3);
  QZSystem::QZErrorCapture quiet;
  QZDetermineConnectivity(dense, true);
  EXPECT_EQ(quiet.Text(), "");
  const auto atoms = Atoms(dense);
  unsigned carbonsAtBound = 0;
  for (unsigned i = 0; i < 3456; ++i) {
    const Kind& kind = kKinds[i % 5];
    EXPECT_LE(atoms[i]->GetExplicitDegree(), kind.most) << i;
    carbonsAtBound += kind.element == 6 && atoms[i]->GetExplicitDegree() == kind.most;
  }
  EXPECT_GT(carbonsAtBound, 0u);
  Triples chain;
  for (unsigned i = 0; i < 9; ++i) chain.push_back({3456 + i, 3457 + i, 1});
  Triples chainFound;
  for (const auto& t : BondTriples(dense))
    if (t[0] >= 3456) chainFound.push_back(t);
  EXPECT_EQ(chainFound, chain);
}


TEST(ConnectivityTests, TiesAmongTheNearestGoToTheAtomEarlierInTheMolecule) {
  // A carbon with 13 carbons at exactly 1.25 A (coordinates exact in binary), of
  // different alternate locations so that they bond only to the centre: it keeps 12, and
  // the one it drops is the last in the molecule's order, whichever place that is.
  static constexpr std::array<std::array<double, 3>, 13> kAround{{{1.25, 0, 0},
                                                                  {-1.25, 0, 0},
                                                                  {0, 1.25, 0},
                                                                  {0, -1.25, 0},
                                                                  {0, 0, 1.25},
                                                                  {0, 0, -1.25},
                                                                  {0.75, 1.0, 0},
                                                                  {-0.75, -1.0, 0},
                                                                  {1.0, 0, 0.75},
                                                                  {-1.0, 0, -0.75},
                                                                  {0, 0.75, -1.0},
                                                                  {0, -0.75, 1.0},
                                                                  {0.75, 0, -1.0}}};
  for (const bool reversed : {false, true}) {
    QZGraphMolecule mol;
    const QZResidue lig = MakeResidue("LIG", 1);
    QZAtomBase* centre = AddAtom(mol, 6, {0, 0, 0});
    SetResidue(centre, lig);
    std::vector<QZAtomBase*> around;
    for (unsigned k = 0; k < kAround.size(); ++k) {
      around.push_back(AddAtom(mol, 6, kAround[reversed ? kAround.size() - 1 - k : k]));
      SetResidue(around.back(), MakeResidue("LIG", 1, static_cast<char>('A' + k)));
    }
    for (unsigned i = 0; i < 100; ++i) AddAtom(mol, 6, {100.0 + 1.5 * i, 0, 0});
    mol.SetDimension(3);
    QZDetermineConnectivity(mol, true);
    EXPECT_EQ(centre->GetExplicitDegree(), 12u) << reversed;
    for (unsigned k = 0; k < around.size(); ++k)
      EXPECT_EQ(mol.GetBond(centre, around[k]) != nullptr, k + 1 < around.size()) << reversed << " " << k;
  }
}

TEST(ConnectivityTests, AtomsOfOneResidueBondWhereverTheyStandInTheMolecule) {
  // Two zinc atoms of one residue record, the protein's atoms between them in the
  // molecule, bond as atoms of one residue (metals of different residues do not), by
  // every search.
  for (const unsigned chain : {3u, 150u}) {
    QZGraphMolecule mol;
    QZAtomBase* first = AddAtom(mol, 30, {0, 0, 0});
    SetResidue(first, MakeResidue(" ZN", 400), "ZN1 ");
    for (unsigned i = 0; i < chain; ++i)
      SetResidue(AddAtom(mol, 6, {20.0 + 1.5 * i, 0, 0}), MakeResidue("GLY", static_cast<int>(i / 4 + 1)), " CA ");
    QZAtomBase* second = AddAtom(mol, 30, {2.4, 0, 0});
    SetResidue(second, MakeResidue(" ZN", 400), "ZN2 ");
    QZAtomBase* other = AddAtom(mol, 30, {0, 2.4, 0});
    SetResidue(other, MakeResidue(" ZN", 401), "ZN3 ");
    mol.SetDimension(3);
    QZDetermineConnectivity(mol, true);
    EXPECT_NE(mol.GetBond(first, second), nullptr) << chain;
    EXPECT_EQ(mol.GetBond(first, other), nullptr) << chain;
    EXPECT_EQ(mol.GetBond(second, other), nullptr) << chain;
  }
}

TEST(ConnectivityTests, AtomsPackedBeyondAnyStructureAreRefused) {
  // Atoms at random in a cube ten times as dense as a protein still bond, and the
  // degree pruning leaves each atom few of its dozens of bonds in reach.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(0.0, 8.0);
  QZGraphMolecule dense;
  static constexpr unsigned kElements[] = {7, 6, 6, 8, 6};
  for (unsigned i = 0; i < 1000; ++i) {
    QZAtomBase* atom = AddAtom(dense, kElements[i % 5], {coordinate(random), coordinate(random), coordinate(random)});
    SetResidue(atom, MakeResidue("ALA", static_cast<int>(i / 5 + 1)));
  }
  dense.SetDimension(3);
  QZSystem::QZErrorCapture quiet;
  QZDetermineConnectivity(dense, true);
  EXPECT_EQ(quiet.Text(), "");
  EXPECT_GT(dense.NumBonds(), 100u);
  EXPECT_LT(dense.NumBonds(), 4000u);

  // Thousands of atoms at one place, as a damaged file gives, beside a chain that would
  // bond: the search would try millions of pairs, so nothing bonds.
  for (const unsigned piled : {1000u, 3000u}) {
    QZGraphMolecule mol;
    for (unsigned i = 0; i < 10; ++i) AddAtom(mol, 6, {1.5 * i, 20.0, 0});
    for (unsigned i = 0; i < piled; ++i) AddAtom(mol, 6, {0, 0, 0});
    mol.SetDimension(3);
    QZSystem::QZErrorCapture capture;
    QZDetermineConnectivity(mol, true);
    if (piled == 1000) {
      EXPECT_EQ(capture.Text(), "");
      EXPECT_EQ(mol.NumBonds(), 9u);
    } else {
      EXPECT_TRUE(capture.Text().starts_with(
          "QZDetermineConnectivity(): 3010 atoms are packed too densely to bond by distance (4500"))
          << capture.Text();
      EXPECT_TRUE(capture.Text().ends_with(" candidate pairs); no bonds made")) << capture.Text();
      EXPECT_EQ(mol.NumBonds(), 0u);
    }
  }

  // Atoms of larger radii search one by one on wider cells, and their candidates count
  // too: sulfurs piled beside a chain of carbons are refused as carbons are.
  {
    QZGraphMolecule mol;
    for (unsigned i = 0; i < 10; ++i) AddAtom(mol, 6, {1.5 * i, 20.0, 0});
    for (unsigned i = 0; i < 3000; ++i) AddAtom(mol, 16, {0, 0, 0});
    mol.SetDimension(3);
    QZSystem::QZErrorCapture capture;
    QZDetermineConnectivity(mol, true);
    EXPECT_TRUE(capture.Text().starts_with("QZDetermineConnectivity(): 3010 atoms are packed too densely"))
        << capture.Text();
    EXPECT_EQ(mol.NumBonds(), 0u);
  }

  // The count covers the neighbouring cells and only them: two piles of carbons, in one
  // cell, in neighbouring cells (2.5 A apart) or in cells two apart (4.5 A).
  struct Case {
    double apart;
    const char* pairs;
  };
  for (const Case& c : {Case{0.0, "(4500000"}, Case{2.5, "(4500000"}, Case{4.5, "(2250000"}}) {
    QZGraphMolecule mol;
    for (unsigned i = 0; i < 1500; ++i) AddAtom(mol, 6, {0.1, 0.1, 0.1});
    for (unsigned i = 0; i < 1500; ++i) AddAtom(mol, 6, {0.1 + c.apart, 0.1, 0.1});
    mol.SetDimension(3);
    QZSystem::QZErrorCapture capture;
    QZDetermineConnectivity(mol, true);
    EXPECT_NE(capture.Text().find(std::string(" distance ") + c.pairs + " candidate pairs"), std::string::npos)
        << c.apart << ": " << capture.Text();
  }
}

}  // namespace
}  // namespace QZChem
