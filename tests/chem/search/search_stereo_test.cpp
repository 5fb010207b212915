// The matcher's stereo checks: tetrahedral centres and cis/trans double bonds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chem/search/sub_search.h"
#include "chem/search/test_query.h"

namespace QZChem {
namespace {

using Testing::CountMatches;
using Testing::Matcher;
using Testing::Query;
using Testing::Target;

std::vector<QZAtomBase*> Atoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  for (std::unique_ptr<QZAtomIter> it(mol.GetAtoms()); it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

std::vector<QZBondBase*> Bonds(const QZMolBase& mol) {
  std::vector<QZBondBase*> bonds;
  for (std::unique_ptr<QZBondIter> it(mol.GetBonds()); it->IsValid(); it->Next()) bonds.push_back(it->Target());
  return bonds;
}

// A matcher over the query with the given bond expression on its bond number bond.
std::unique_ptr<QZSubSearch> WithBondExpr(const char* text, unsigned bond, const QZExprBase& expr) {
  auto query = Query(text);
  static_cast<QZQBondBase*>(Bonds(*query)[bond])->SetExpr(expr);
  return std::make_unique<QZSubSearch>(*query);
}

QZAndExpr DoubleWithStereo(int value) {
  return QZAndExpr(std::make_unique<QZBondOrderExpr>(2), std::make_unique<QZStereoExpr>(value));
}

TEST(QZSubSearchAtomStereo, ImplicitHydrogenCentreWithTwoQueryNeighboursPassesUncompared) {
  auto target = Target("FC(Cl)Br");  // the carbon has one implicit hydrogen
  const auto atoms = Atoms(*target);
  ASSERT_TRUE(atoms[1]->SetStereo({atoms[0], atoms[2], atoms[3]}, 57, 3));
  EXPECT_TRUE(Matcher("F[C@]Cl")->SingleMatch(*target));
  EXPECT_TRUE(Matcher("F[C@@]Cl")->SingleMatch(*target));
}

TEST(QZSubSearchAtomStereo, ExplicitHydrogenStandsBetweenTwoQueryNeighbours) {
  auto target = Target("FC([H])(Cl)Br");
  const auto atoms = Atoms(*target);  // F0 C1 H2 Cl3 Br4
  ASSERT_TRUE(atoms[1]->SetStereo({atoms[0], atoms[2], atoms[3]}, 57, 3));
  // The comparison reads the list F, H, Cl.
  EXPECT_EQ(atoms[1]->GetStereo({atoms[0], atoms[2], atoms[3]}, 57), 3u);
  EXPECT_TRUE(Matcher("F[C@]Cl")->SingleMatch(*target));
  EXPECT_FALSE(Matcher("F[C@@]Cl")->SingleMatch(*target));
  // Mapped the other way round (Cl first) the list Cl, H, F has the other parity.
  EXPECT_TRUE(Matcher("Cl[C@@]F")->SingleMatch(*target));
  EXPECT_FALSE(Matcher("Cl[C@]F")->SingleMatch(*target));
}

TEST(QZSubSearchAtomStereo, CentreWithoutStoredStereoNeverMatches) {
  const auto target = Target("FC(Cl)Br");
  EXPECT_FALSE(Matcher("F[C@](Cl)Br")->SingleMatch(*target));
  EXPECT_FALSE(Matcher("F[C@@](Cl)Br")->SingleMatch(*target));
  EXPECT_TRUE(Matcher("FC(Cl)Br")->SingleMatch(*target));
}

TEST(QZSubSearchAtomStereo, FullCentresCompareTheirConfiguration) {
  auto target = Target("FC(Cl)(Br)I");
  const auto atoms = Atoms(*target);  // F0 C1 Cl2 Br3 I4
  ASSERT_TRUE(atoms[1]->SetStereo({atoms[0], atoms[2], atoms[3], atoms[4]}, 57, 2));
  EXPECT_TRUE(Matcher("F[C@@](Cl)(Br)I")->SingleMatch(*target));
  EXPECT_FALSE(Matcher("F[C@](Cl)(Br)I")->SingleMatch(*target));
  // Swapping two neighbours in the query swaps the answer.
  EXPECT_TRUE(Matcher("F[C@](Br)(Cl)I")->SingleMatch(*target));
  EXPECT_EQ(CountMatches(Matcher("F[C@@](Cl)(Br)I")->Match(*target, false)), 1u);
}

TEST(QZSubSearchAtomStereo, PartialCentresAreCheckedWithTheFlippedParity) {
  // The query's first neighbour of the centre, a hydrogen, is placed last: while it is
  // missing the three others are compared with the parity inverted. Were that partial
  // answer wrong, the right configuration would be pruned and nothing would match.
  auto target = Target("[H]C(F)(Cl)Br");
  const auto atoms = Atoms(*target);  // H0 C1 F2 Cl3 Br4
  ASSERT_TRUE(atoms[1]->SetStereo({atoms[0], atoms[2], atoms[3], atoms[4]}, 57, 3));
  EXPECT_TRUE(Matcher("[#1][C@](F)(Cl)Br")->SingleMatch(*target));
  EXPECT_FALSE(Matcher("[#1][C@@](F)(Cl)Br")->SingleMatch(*target));
  ASSERT_TRUE(atoms[1]->SetStereo({atoms[0], atoms[2], atoms[3], atoms[4]}, 57, 2));
  EXPECT_FALSE(Matcher("[#1][C@](F)(Cl)Br")->SingleMatch(*target));
  EXPECT_TRUE(Matcher("[#1][C@@](F)(Cl)Br")->SingleMatch(*target));
}

TEST(QZSubSearchAtomStereo, StereoCombinesThreeValuedWithTheRestOfTheExpression) {
  auto target = Target("FC(Cl)(Br)I");
  const auto atoms = Atoms(*target);
  ASSERT_TRUE(atoms[1]->SetStereo({atoms[0], atoms[2], atoms[3], atoms[4]}, 57, 2));
  // "@ or carbon" holds on a carbon of either configuration, "@ or nitrogen" only on
  // the configuration asked for.
  EXPECT_TRUE(Matcher("F[@,C](Cl)(Br)I")->SingleMatch(*target));
  EXPECT_TRUE(Matcher("F[@@,N](Cl)(Br)I")->SingleMatch(*target));
  EXPECT_FALSE(Matcher("F[@,N](Cl)(Br)I")->SingleMatch(*target));
}

TEST(QZSubSearchBondStereo, StoredBondStereoDecides) {
  auto target = Target("FC=CF");
  const auto atoms = Atoms(*target);
  ASSERT_TRUE(Bonds(*target)[1]->SetStereo({atoms[0], atoms[3]}, 64, 3));
  EXPECT_TRUE(WithBondExpr("FC=CF", 1, DoubleWithStereo(3))->SingleMatch(*target));
  EXPECT_FALSE(WithBondExpr("FC=CF", 1, DoubleWithStereo(4))->SingleMatch(*target));
  EXPECT_TRUE(WithBondExpr("FC=CF", 1, DoubleWithStereo(7))->SingleMatch(*target));
  EXPECT_FALSE(WithBondExpr("FC=CF", 1, DoubleWithStereo(8))->SingleMatch(*target));
  ASSERT_TRUE(Bonds(*target)[1]->SetStereo({atoms[0], atoms[3]}, 64, 4));
  EXPECT_FALSE(WithBondExpr("FC=CF", 1, DoubleWithStereo(3))->SingleMatch(*target));
  EXPECT_TRUE(WithBondExpr("FC=CF", 1, DoubleWithStereo(4))->SingleMatch(*target));
  EXPECT_TRUE(WithBondExpr("FC=CF", 1, DoubleWithStereo(8))->SingleMatch(*target));
}

TEST(QZSubSearchBondStereo, BondWithoutHeavyReferencesNeverMatches) {
  auto target = Target("FC=CF");
  const auto atoms = Atoms(*target);
  ASSERT_TRUE(Bonds(*target)[1]->SetStereo({atoms[0], atoms[3]}, 64, 3));
  for (int value : {3, 4, 7, 8}) EXPECT_FALSE(WithBondExpr("C=C", 0, DoubleWithStereo(value))->SingleMatch(*target));
  EXPECT_FALSE(WithBondExpr("[#1]C=C[#1]", 1, DoubleWithStereo(3))->SingleMatch(*Target("[H]C=C[H]")));
}

TEST(QZSubSearchBondStereo, CoordinatesDecideWithinThirtyDegrees) {
  auto target = Target("FC=CF");
  target->SetDimension(3);
  const auto atoms = Atoms(*target);
  const auto place = [&](double angleDegrees) {
    const double a = angleDegrees * 3.14159265358979323846 / 180.0;
    const double xyz[12] = {-1.0, 1.0, 0.0,  // F on the first carbon
                            0.0,  0.0, 0.0,  // C
                            1.3,  0.0, 0.0,  // C along x
                            2.3,  std::cos(a), std::sin(a)};
    target->SetCoords(xyz);
  };
  const auto cis = WithBondExpr("FC=CF", 1, DoubleWithStereo(3));
  const auto trans = WithBondExpr("FC=CF", 1, DoubleWithStereo(4));
  place(10.0);
  EXPECT_TRUE(cis->SingleMatch(*target));
  EXPECT_FALSE(trans->SingleMatch(*target));
  place(170.0);
  EXPECT_FALSE(cis->SingleMatch(*target));
  EXPECT_TRUE(trans->SingleMatch(*target));
  place(90.0);  // undecided: no stereo leaf matches
  for (int value : {3, 4, 7, 8}) EXPECT_FALSE(WithBondExpr("FC=CF", 1, DoubleWithStereo(value))->SingleMatch(*target));
  // Without the stereo leaf the bond matches whatever the geometry.
  EXPECT_TRUE(Matcher("FC=CF")->SingleMatch(*target));
}

TEST(QZSubSearchBondStereo, RingBondsWithoutCoordinatesFollowTheRingPath) {
  // Both references on the ring: cis; one outside: trans. 7 and 8 follow 3 and 4.
  const auto ring = Target("C1=CCCC1");
  EXPECT_TRUE(WithBondExpr("C1=CCCC1", 0, DoubleWithStereo(3))->SingleMatch(*ring));
  EXPECT_TRUE(WithBondExpr("C1=CCCC1", 0, DoubleWithStereo(7))->SingleMatch(*ring));
  EXPECT_FALSE(WithBondExpr("C1=CCCC1", 0, DoubleWithStereo(4))->SingleMatch(*ring));
  EXPECT_FALSE(WithBondExpr("C1=CCCC1", 0, DoubleWithStereo(8))->SingleMatch(*ring));
  const auto methyl = Target("CC1=CCCC1");
  EXPECT_TRUE(WithBondExpr("CC1=CCCC1", 1, DoubleWithStereo(4))->SingleMatch(*methyl));
  EXPECT_TRUE(WithBondExpr("CC1=CCCC1", 1, DoubleWithStereo(8))->SingleMatch(*methyl));
  EXPECT_FALSE(WithBondExpr("CC1=CCCC1", 1, DoubleWithStereo(3))->SingleMatch(*methyl));
  // A chain double bond without stereo or coordinates is undecided.
  EXPECT_FALSE(WithBondExpr("FC=CF", 1, DoubleWithStereo(3))->SingleMatch(*Target("FC=CF")));
  EXPECT_FALSE(WithBondExpr("FC=CF", 1, DoubleWithStereo(4))->SingleMatch(*Target("FC=CF")));
  // A ring too large for the path bound (more than seven atoms) is undecided too.
  EXPECT_FALSE(WithBondExpr("C1=CCCCCCC1", 0, DoubleWithStereo(3))->SingleMatch(*Target("C1=CCCCCCC1")));
  EXPECT_TRUE(WithBondExpr("C1=CCCCCC1", 0, DoubleWithStereo(3))->SingleMatch(*Target("C1=CCCCCC1")));
}

}  // namespace
}  // namespace QZChem
