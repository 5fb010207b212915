// Stereo of parsed SMILES: tetrahedral centres and cis/trans double bonds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smiles_test_util.h"
#include "system/tags.h"

namespace QZChem::Testing {
namespace {

constexpr unsigned kAtomStereo = QZSystem::QZTagAtomStereo;
constexpr unsigned kBondStereo = QZSystem::QZTagBondStereo;
constexpr unsigned kCis = 3;
constexpr unsigned kTrans = 4;

// The cis/trans value of the molecule's only double bond, read for the given atoms.
unsigned CisTrans(const Parsed& p, unsigned first, unsigned second) {
  const auto atoms = p.Atoms();
  for (QZBondBase* bond : p.Bonds())
    if (bond->GetOrder() == 2) return bond->GetStereo({atoms.at(first), atoms.at(second)}, kBondStereo);
  ADD_FAILURE() << "no double bond";
  return 0;
}

TEST(SmilesStereoTest, TetrahedralCentresReadInWrittenNeighbourOrder) {
  const Parsed p = Parse("N[C@@H](C)C(=O)O");
  ASSERT_TRUE(p.ok) << p.messages;
  const auto a = p.Atoms();
  // N, C*, H, CH3, C(=O), =O, O
  ASSERT_EQ(a.size(), 7u);
  ASSERT_EQ(a[2]->GetAtomicNum(), 1u);
  EXPECT_EQ(a[1]->GetStereo({a[0], a[2], a[3], a[4]}, kAtomStereo), 2u);
  EXPECT_EQ(a[1]->GetStereo({a[0], a[3], a[2], a[4]}, kAtomStereo), 3u);

  const Parsed anti = Parse("N[C@H](C)C(=O)O");
  const auto b = anti.Atoms();
  EXPECT_EQ(b[1]->GetStereo({b[0], b[2], b[3], b[4]}, kAtomStereo), 3u);
}

TEST(SmilesStereoTest, MarksOfTheTetrahedralClassAndRingClosuresCount) {
  const struct {
    const char* text;
    unsigned centre;
    std::vector<unsigned> order;
    unsigned value;
  } cases[] = {
      {"F[C@TH1](Cl)(Br)I", 1, {0, 2, 3, 4}, 3}, {"F[C@TH2](Cl)(Br)I", 1, {0, 2, 3, 4}, 2},
      {"F[C@1](Cl)(Br)I", 1, {0, 2, 3, 4}, 3},   {"F[C@2](Cl)(Br)I", 1, {0, 2, 3, 4}, 2},
      {"F[C@TH](Cl)(Br)I", 1, {0, 2, 3, 4}, 3},
      // The ring bond takes its place at the digit.
      {"F[C@]1(Cl)CC1", 1, {0, 4, 2, 3}, 3},     {"[C@@H]1(F)CC1", 0, {1, 4, 2, 3}, 2},
      {"C1CC[C@H]1F", 3, {2, 4, 0, 5}, 3},
      // Three neighbours (a lone pair) are enough.
      {"[N@](C)(F)Cl", 0, {1, 2, 3}, 3},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << p.messages;
    const auto a = p.Atoms();
    std::vector<QZAtomBase*> order;
    for (unsigned i : c.order) order.push_back(a.at(i));
    EXPECT_EQ(a[c.centre]->GetStereo(order, kAtomStereo), c.value) << c.text;
  }
}

TEST(SmilesStereoTest, OnlyCentresWithThreeOrFourNeighboursGetStereo) {
  const char* const none[] = {"[C@](F)(Cl)(Br)(I)C", "F[C@]Cl", "F[C@@@](Cl)(Br)I", "F[C@SP1](Cl)(Br)I",
                              "F[C@3](Cl)(Br)I",     "[C@]"};
  for (const char* text : none) {
    const Parsed p = Parse(text);
    EXPECT_TRUE(p.ok) << text;
    for (QZAtomBase* atom : p.Atoms()) EXPECT_FALSE(atom->HasStereoSpecified(kAtomStereo)) << text;
  }
  const Parsed three = Parse("[N@](C)(F)Cl");
  EXPECT_TRUE(three.Atoms()[0]->HasStereoSpecified(kAtomStereo));
}

TEST(SmilesStereoTest, CisTransFromBondDirections) {
  const struct {
    const char* text;
    unsigned first, second;  // reference atoms
    unsigned value;
  } cases[] = {
      {"F/C=C/F", 0, 3, kTrans},        {"F/C=C\\F", 0, 3, kCis},       {"F\\C=C/F", 0, 3, kCis},
      {"F\\C=C\\F", 0, 3, kTrans},      {"C(/F)=C/F", 1, 3, kCis},      {"F/C(/Cl)=C/F", 0, 4, kTrans},
      {"F/C(/Cl)=C/F", 2, 4, kCis},     {"F/C=C/1.F1", 0, 3, kTrans},   {"F/C=C1.F/1", 0, 3, kCis},
      {"F/C=C(/Cl)F", 0, 3, kTrans},    {"F/C=C(\\Cl)F", 0, 3, kCis},   {"F/C=C(Cl)/F", 0, 4, kTrans},
      {"C/C=C/C=C/C", 0, 3, kTrans},    {"F/C=C/F", 3, 0, kTrans},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << p.messages;
    EXPECT_EQ(p.messages, "") << c.text;
    EXPECT_EQ(CisTrans(p, c.first, c.second), c.value) << c.text;
  }
}

TEST(SmilesStereoTest, AStereoHydrogenIsNoSubstituentOfADoubleBond) {
  // The hydrogen of "[P@@H]" becomes an atom for the centre's neighbour order; at the
  // double bond it counts no more than the implicit hydrogen of "[PH]".
  const struct {
    const char* text;
    unsigned first, second;  // reference atoms
    unsigned value;
  } cases[] = {
      {"CN/[PH](/O)=N\\C", 1, 5, kCis},     {"CN/[P@@H](/O)=N\\C", 1, 6, kCis},
      {"CN/[P@H](/O)=N/C", 1, 6, kTrans},     {"F/[C@H](Cl)=C/F", 0, 5, kTrans},
      {"F/C=[C@@H]/F", 0, 4, kTrans},         {"F/C=[C@H]\\F", 0, 4, kCis},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << p.messages;
    EXPECT_EQ(CisTrans(p, c.first, c.second), c.value) << c.text;
  }
  // A hydrogen written as an atom is a substituent like any other.
  const Parsed written = Parse("F/C([H])(Cl)=C/F");
  ASSERT_TRUE(written.ok);
  for (QZBondBase* bond : written.Bonds()) EXPECT_FALSE(bond->HasStereoSpecified(kBondStereo));
}

TEST(SmilesStereoTest, BothDoubleBondsOfADieneGetStereo) {
  const Parsed p = Parse("C/C=C/C=C\\C");
  ASSERT_TRUE(p.ok);
  const auto a = p.Atoms();
  const auto bonds = p.Bonds();
  EXPECT_EQ(bonds[1]->GetStereo({a[0], a[3]}, kBondStereo), kTrans);
  EXPECT_EQ(bonds[3]->GetStereo({a[2], a[5]}, kBondStereo), kCis);
}

TEST(SmilesStereoTest, MarksOnOneSideOnlyGiveNoStereo) {
  for (const char* text : {"F/C=CF", "FC=C/F", "F/C=C", "F/C(F)=C(F)F", "CC=CC"}) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text;
    for (QZBondBase* bond : p.Bonds()) EXPECT_FALSE(bond->HasStereoSpecified(kBondStereo)) << text;
  }
}

TEST(SmilesStereoTest, ConflictingMarksAreReportedAndTheFirstMarkIsUsed) {
  const Parsed p = Parse("F/C(\\Cl)=C/F");
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.messages,
            "Warning: Problem parsing SMILES:\n"
            "Warning: Inconsistent cis/trans bond stereo.\n"
            "Warning: F/C(\\Cl)=C/F\n");
  EXPECT_EQ(CisTrans(p, 0, 4), kTrans);

  // Not suppressed by quiet.
  const Parsed quiet = ParseWith("F/C(\\Cl)=C/F", QZSmilesParseOptions{false, false, true, false});
  EXPECT_NE(quiet.messages, "");
  // Only reported when the parse itself succeeds.
  const Parsed failed = Parse("F/C(\\Cl)=C/F1");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.messages.find("Inconsistent"), std::string::npos);
}

TEST(SmilesStereoTest, AmpersandClosuresCarryTheirDirectionPerEnd) {
  // The mark written at each "&" is read as seen from its own atom.
  const Parsed trans = Parse("F/C=C&/1.F&1");
  ASSERT_TRUE(trans.ok) << trans.messages;
  EXPECT_EQ(CisTrans(trans, 0, 3), kTrans);
  const Parsed cis = Parse("F/C=C&\\1.F&1");
  ASSERT_TRUE(cis.ok) << cis.messages;
  EXPECT_EQ(CisTrans(cis, 0, 3), kCis);
  // The mark at the far end is not one of the double-bond atom's marks.
  const Parsed far = Parse("F/C=C&1.F&/1");
  ASSERT_TRUE(far.ok);
  EXPECT_FALSE(far.Bonds()[1]->HasStereoSpecified(kBondStereo));
}

TEST(SmilesStereoTest, StereoIsMarkedPerceived) {
  const Parsed p = Parse("F/C=C/F");
  EXPECT_TRUE(p.mol->IsPerceived(4));
  EXPECT_TRUE(p.mol->IsPerceived(8));
}

}  // namespace
}  // namespace QZChem::Testing
