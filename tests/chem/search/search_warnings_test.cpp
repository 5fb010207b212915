// Warnings the matcher prints when a target lacks the perception a query needs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/perceived.h"
#include "chem/search/sub_search.h"
#include "chem/search/internal/sub_search_impl.h"
#include "chem/search/prepare_search.h"
#include "chem/search/test_query.h"

namespace QZChem {
namespace {

using Testing::CountMatches;
using Testing::Matcher;
using Testing::Query;
using Testing::Target;

// Builds the complete stderr text. The caller's name and the message join without a separator, so
// each message constant starts with a space and ends with the newline; exact comparison then also
// catches a second warning.
std::string Expected(const char* caller, const char* what) {
  return std::string("Warning: ") + caller + what;
}

constexpr const char* kAtomStereo =
    " is unable to match atom stereo in the target (t) for patterns with atom stereo, call QZPrepareSearch on the "
    "target first\n";
constexpr const char* kBondStereo =
    " is unable to match bond stereo in the target (t) for patterns with bond stereo, call QZPrepareSearch on the "
    "target first\n";
constexpr const char* kHybridization =
    " is unable to match unset hybridization in the target (t) for patterns with set hybridization, call "
    "QZPrepareSearch on the target first\n";
constexpr const char* kImplicitHydrogens =
    " is unable to match implicit hydrogen(s) in the target (t) for patterns with explicit hydrogen(s), suppress "
    "the hydrogens of the query or call QZAddExplicitHydrogens on the target first\n";
constexpr const char* kExplicitHydrogens =
    " is unable to match explicit hydrogen(s) in the target (t) for patterns with implicit hydrogen(s), add "
    "explicit hydrogens to the query or call QZSuppressHydrogens on the target first\n";

// The expected messages quote the target's title in parentheses, so a target has to be titled "t"
// before its warnings can equal the constants above.
std::unique_ptr<QZGraphMolecule> Titled(const char* text) {
  auto mol = Target(text);
  mol->SetTitle("t");
  return mol;
}

// The molecule must have at least one atom, as the iterator is read without asking IsValid. The
// iterator is freed on return, but the atom belongs to the molecule and stays usable while that
// lives.
QZAtomBase* FirstAtom(const QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  return it->Target();
}

// Runs the three entry points on the target (AtomMatch on its first atom) and checks
// the warning each prints.
void ExpectWarnings(const QZSubSearch& matcher, const QZMolBase& target, const char* what) {
  // Each call gets a capture of its own because the text differs by the entry point's name; one
  // capture around all three would hold three warnings.
  testing::internal::CaptureStderr();
  CountMatches(matcher.Match(target, false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Expected("QZSubSearch::Match()", what));
  testing::internal::CaptureStderr();
  matcher.SingleMatch(target);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Expected("QZSubSearch::SingleMatch()", what));
  testing::internal::CaptureStderr();
  matcher.AtomMatch(*FirstAtom(target));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Expected("QZSubSearch::AtomMatch()", what));
}

// One capture spans all three calls, since output from any of them is a failure and a warning
// names its caller anyway.
void ExpectSilent(const QZSubSearch& matcher, const QZMolBase& target) {
  testing::internal::CaptureStderr();
  CountMatches(matcher.Match(target, false));
  matcher.SingleMatch(target);
  matcher.AtomMatch(*FirstAtom(target));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QZSubSearchWarnings, AtomStereoWithoutPerceivedStereo) {
  const auto matcher = Matcher("C[C@](F)Cl");
  auto target = Titled("CC(F)Cl");  // an sp3 centre without stereo
  ExpectWarnings(*matcher, *target, kAtomStereo);
  // Silent once stereo is perceived, stored on some atom, or impossible (no sp3 atom).
  target->SetPerceived(PerceivedFlag::AtomStereo, true);
  // The flag alone is enough: no atom has stereo stored here, so it records that perception was
  // done, not that a centre was found.
  ExpectSilent(*matcher, *target);
  ExpectSilent(*matcher, *Titled("C=C"));
  // The target is unperceived as before, but this query has no stereo test, so nothing is asked of
  // it.
  ExpectSilent(*Matcher("CC(F)Cl"), *Titled("CC(F)Cl"));
}

TEST(QZSubSearchWarnings, BondStereoWithoutPerceivedStereo) {
  auto query = Query("CC=CF");
  std::unique_ptr<QZQBondIter> bonds(query->GetQBonds());
  // The iterator starts on bond 0, the single C-C; one step leads to the double bond, whose
  // default expression is replaced by "order 2 and stereo 4" before the matcher is built from the
  // query.
  bonds->Next();
  bonds->Target()->SetExpr(QZAndExpr(std::make_unique<QZBondOrderExpr>(2), std::make_unique<QZStereoExpr>(4)));
  const QZSubSearch matcher(*query);
  auto target = Titled("CC=CF");
  ExpectWarnings(matcher, *target, kBondStereo);
  target->SetPerceived(PerceivedFlag::BondStereo, true);
  ExpectSilent(matcher, *target);
  // Double bonds that cannot carry stereo: terminal, or in a small ring.
  ExpectSilent(matcher, *Titled("CC=C"));
  ExpectSilent(matcher, *Titled("C1=CCCC1"));
  // Coordinates of two or three dimensions decide by themselves.
  auto flat = Titled("CC=CF");
  // Only the dimension is declared and no coordinates are supplied, which is already enough to
  // keep the warning away.
  flat->SetDimension(2);
  ExpectSilent(matcher, *flat);
}

TEST(QZSubSearchWarnings, HybridizationWithoutPerceivedHybridization) {
  const auto matcher = Matcher("C[C^3]");
  auto target = Titled("CC");
  ExpectWarnings(*matcher, *target, kHybridization);
  target->SetPerceived(PerceivedFlag::Hybridization, true);
  ExpectSilent(*matcher, *target);
}

// The call the warnings name gives a target what each of them asks for.
TEST(QZSubSearchWarnings, PrepareSearchGivesWhatTheWarningsAskFor) {
  // The same double-bond query as in the bond stereo test, since the stereo condition is set on
  // the bond by hand.
  auto bondQuery = Query("CC=CF");
  std::unique_ptr<QZQBondIter> bonds(bondQuery->GetQBonds());
  bonds->Next();
  bonds->Target()->SetExpr(QZAndExpr(std::make_unique<QZBondOrderExpr>(2), std::make_unique<QZStereoExpr>(4)));
  // Each pair is a query and a target that lacks just the perception this query needs: atom
  // stereo, bond stereo or hybridization.
  const std::pair<std::unique_ptr<QZSubSearch>, const char*> cases[] = {
      {Matcher("C[C@](F)Cl"), "CC(F)Cl"},
      {std::make_unique<QZSubSearch>(*bondQuery), "CC=CF"},
      {Matcher("C[C^3]"), "CC"},
  };
  for (const auto& [matcher, text] : cases) {
    auto target = Titled(text);
    // The warning must appear first. Without this check the silence after QZPrepareSearch would
    // prove nothing, as the target might never have caused a warning.
    testing::internal::CaptureStderr();
    matcher->SingleMatch(*target);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "") << text;
    EXPECT_TRUE(QZPrepareSearch(*target)) << text;
    ExpectSilent(*matcher, *target);
  }
  // Hybridisation is set, so a pattern that tests it now matches.
  auto ethane = Titled("CC");
  QZPrepareSearch(*ethane);
  EXPECT_TRUE(Matcher("C[C^3]")->SingleMatch(*ethane));
}

// "[#1]" needs a hydrogen that is an atom of the target, while ethane written as "CC" has
// hydrogens only as counts on its carbons.
TEST(QZSubSearchWarnings, ExplicitHydrogenQueryOnImplicitHydrogenTarget) {
  const auto matcher = Matcher("C[#1]");
  ExpectWarnings(*matcher, *Titled("CC"), kImplicitHydrogens);
  ExpectSilent(*matcher, *Titled("C[H]"));    // a hydrogen atom to match
  ExpectSilent(*matcher, *Titled("[C]Cl"));   // no hydrogens at all
}

TEST(QZSubSearchWarnings, HydrogenCountQueryOnExplicitHydrogenTarget) {
  auto query = Query("CC");
  std::unique_ptr<QZQAtomIter> atoms(query->GetQAtoms());
  // Asks for a carbon with at least one hydrogen by count, so the query itself contains no
  // hydrogen atom.
  atoms->Target()->SetExpr(QZAndExpr(std::make_unique<QZElementExpr>(6), std::make_unique<QZMinHCountExpr>(1)));
  const QZSubSearch matcher(*query);
  // Bracketed carbons get no implicit hydrogens in SMILES, so the four hydrogens of this target
  // exist only as atoms.
  ExpectWarnings(matcher, *Titled("[C]([H])([H])[C]([H])([H])"), kExplicitHydrogens);
  ExpectSilent(matcher, *Titled("CC"));
  // A query that both names hydrogens and counts them is left alone.
  auto both = Query("C[#1]");
  std::unique_ptr<QZQAtomIter> first(both->GetQAtoms());
  first->Target()->SetExpr(QZAndExpr(std::make_unique<QZElementExpr>(6), std::make_unique<QZMinHCountExpr>(1)));
  ExpectSilent(QZSubSearch(*both), *Titled("[C]([H])([H])[C]([H])([H])"));
}

TEST(QZSubSearchWarnings, HydrogenWarningsCanBeSwitchedOffAndNeverChangeResults) {
  // The query is a temporary destroyed at the end of this statement, so the test relies on the
  // matcher not needing it afterwards.
  QZSubSearch matcher(*Query("C[#1]"));
  const auto ethane = Titled("CC");
  // This capture only keeps the expected warning out of the test output; its text is dropped
  // because an earlier test compares it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(matcher.SingleMatch(*ethane));
  testing::internal::GetCapturedStderr();
  QZSubSearchAccess::Impl(matcher).SetHydrogenWarnings(false);
  ExpectSilent(matcher, *ethane);
  EXPECT_FALSE(matcher.SingleMatch(*ethane));
  // The other warnings stay on.
  QZSubSearch hybrid(*Query("[C^3][#1]"));
  QZSubSearchAccess::Impl(hybrid).SetHydrogenWarnings(false);
  testing::internal::CaptureStderr();
  hybrid.SingleMatch(*ethane);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Expected("QZSubSearch::SingleMatch()", kHybridization));
}

}  // namespace
}  // namespace QZChem
