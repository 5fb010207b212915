// The matcher's main checks with queries from SMARTS text and targets from SMILES.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/perceived.h"
#include "chem/perceive/aromaticity.h"
#include "chem/search/sub_search.h"
#include "chem/search/internal/sub_search_impl.h"
#include "chem/smiles/parse_smiles.h"

namespace QZChem {
namespace {

using MatchIter = std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>>;

// The EXPECT does not stop the caller, so a bad text is reported and the possibly partial molecule
// still comes back. Aromatic flags are assigned after parsing, which lets a Kekulé input meet an
// aromatic query.
std::unique_ptr<QZGraphMolecule> Smiles(const char* text) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZParseSmiles(*mol, text, nullptr)) << text;
  QZAssignAromaticFlags(*mol);
  return mol;
}

// Takes ownership of the iterator that Match() returns and frees it on leaving, so callers pass
// the call's result straight in. The count is found by walking to the end, so any match limit
// shows up in it.
unsigned Count(QZSystem::QZIterBase<QZMatchBase>* matches) {
  const MatchIter owned(matches);
  unsigned n = 0;
  for (; owned->IsValid(); owned->Next()) ++n;
  return n;
}

// Flattens the linked list of search steps into their kind codes; a null plan gives an empty
// vector. The codes are copied, so the result outlives the matcher that holds the plan.
std::vector<int> Kinds(const QZSearchStep* step) {
  std::vector<int> kinds;
  for (; step != nullptr; step = step->next) kinds.push_back(step->kind);
  return kinds;
}

TEST(QZSubSearchSmarts, BenzeneAndEthane) {
  const QZSubSearch ring("c1ccccc1");
  const auto benzene = Smiles("c1ccccc1");
  // All mappings of a six-ring onto itself: 6 start atoms times 2 directions gives 12. With the
  // unique flag they collapse to 1, because they cover the same atoms.
  EXPECT_EQ(Count(ring.Match(*benzene, false)), 12u);
  EXPECT_EQ(Count(ring.Match(*benzene, true)), 1u);
  const auto kekule = Smiles("C1=CC=CC=C1");
  EXPECT_EQ(Count(ring.Match(*kekule, true)), 1u);

  // The two query atoms are not bonded to each other, so each carbon of ethane can take either
  // place: 2 ordered mappings over one atom set.
  const QZSubSearch twoCarbons("C.C");
  const auto ethane = Smiles("CC");
  EXPECT_EQ(Count(twoCarbons.Match(*ethane, true)), 1u);
  EXPECT_EQ(Count(twoCarbons.Match(*ethane, false)), 2u);
}

TEST(QZSubSearchSmarts, Plans) {
  // Six atoms need one start step (1) and five extensions (4); the sixth bond joins two atoms
  // already placed and becomes the closing step (3). The temporary matcher lives until the end of
  // the full expression, long enough for Kinds to copy the codes.
  EXPECT_EQ(Kinds(QZSubSearchAccess::Impl(QZSubSearch("c1ccccc1")).GetWholePlan()), (std::vector<int>{1, 4, 4, 4, 4, 4, 3}));

  const QZSubSearch ccl("CCl");
  // The whole plan starts at the chlorine, query atom 1, and reaches carbon 0 by the extension.
  // The rooted plan has to start at atom 0 whatever the elements are, since that is the atom it is
  // anchored on.
  const QZSearchStep* whole = QZSubSearchAccess::Impl(ccl).GetWholePlan();
  ASSERT_EQ(Kinds(whole), (std::vector<int>{1, 4}));
  EXPECT_EQ(whole->first, 1u);
  EXPECT_EQ(whole->next->second, 0u);
  EXPECT_EQ(QZSubSearchAccess::Impl(ccl).GetRootedPlan()->first, 0u);

  // The hydrogen is written first, yet the plan must start from the carbon and reach atom 0
  // afterwards.
  const QZSubSearch hydrogen("[#1]C");
  const QZSearchStep* plan = QZSubSearchAccess::Impl(hydrogen).GetWholePlan();
  ASSERT_EQ(Kinds(plan), (std::vector<int>{1, 4}));
  EXPECT_EQ(plan->next->second, 0u);  // the hydrogen is the last extension
  EXPECT_EQ(Kinds(QZSubSearchAccess::Impl(QZSubSearch("C.C")).GetWholePlan()), (std::vector<int>{1, 1}));
}

TEST(QZSubSearchSmarts, Limits) {
  QZSubSearch ring("c1ccccc1");
  // A limit set by the caller cuts the 12 mappings to 5 without a message; only the default limit
  // warns, as the next part shows.
  ring.SetMatchLimit(5);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Count(ring.Match(*Smiles("c1ccccc1"), false)), 5u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Three unconnected carbons on a chain of n give n(n-1)(n-2) ordered choices. Twelve carbons
  // already give 12*11*10 = 1320, above the default limit of 1024, while eleven would give only
  // 990 and no warning, so the chain must not be shortened below twelve.
  const QZSubSearch three("C.C.C");
  const auto chain = Smiles("CCCCCCCCCCCCC");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Count(three.Match(*chain, false)), 1024u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: default number of matches limit reached in substructure search\n");
}

TEST(QZSubSearchSmarts, Prefilter) {
  // The element table is indexed by atomic number: 17 is chlorine and 11 is sodium, each required
  // once. The acetic acid pattern below yields no prefilter at all.
  const QZSubSearch salt("[Cl-].[Na+]");
  EXPECT_EQ(QZSubSearchAccess::Impl(salt).GetPrefilterCount(), 2u);
  EXPECT_EQ(QZSubSearchAccess::Impl(salt).GetElementTable()[17], 1u);
  EXPECT_EQ(QZSubSearchAccess::Impl(salt).GetElementTable()[11], 1u);
  EXPECT_EQ(QZSubSearchAccess::Impl(QZSubSearch("CC(=O)O")).GetPrefilterCount(), 0u);
  // The components stand in the opposite order in the target, which must not matter. Replacing
  // sodium by potassium leaves one required element missing.
  EXPECT_TRUE(salt.SingleMatch(*Smiles("[Na+].[Cl-]")));
  EXPECT_FALSE(salt.SingleMatch(*Smiles("[K+].[Cl-]")));
  // An element beyond the table builds no prefilter and matches nothing.
  const QZSubSearch beyond("[#200]");
  EXPECT_TRUE(beyond.IsValid());
  EXPECT_EQ(QZSubSearchAccess::Impl(beyond).GetPrefilterCount(), 0u);
  EXPECT_FALSE(beyond.SingleMatch(*Smiles("CC")));
}

TEST(QZSubSearchSmarts, Warnings) {
  // The text after the SMILES becomes the title, which the warnings quote in parentheses.
  auto target = Smiles("CC(F)Cl hybrid");
  // Clearing these marks makes the target look unprepared; without this step the stereo and
  // hybridization cases would have nothing to warn about.
  target->SetPerceived(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo | PerceivedFlag::Hybridization, false);
  std::unique_ptr<QZAtomIter> atoms(target->GetAtoms());
  const struct {
    const char* smarts;
    const char* what;
  } cases[] = {
      {"C[C@H](F)Cl", " is unable to match atom stereo in the target (hybrid) for patterns with atom stereo, call "
                      "QZPrepareSearch on the target first\n"},
      {"C[C^3]", " is unable to match unset hybridization in the target (hybrid) for patterns with set "
                 "hybridization, call QZPrepareSearch on the target first\n"},
      {"C[#1]", " is unable to match implicit hydrogen(s) in the target (hybrid) for patterns with explicit "
                "hydrogen(s), suppress the hydrogens of the query or call QZAddExplicitHydrogens on the target "
                "first\n"},
  };
  // Each entry point must put its own name before the same message. Stderr is captured anew around
  // each call, so a missing or doubled warning fails for the exact call that caused it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.smarts);
    const QZSubSearch matcher(c.smarts);
    testing::internal::CaptureStderr();
    Count(matcher.Match(*target, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Warning: QZSubSearch::Match()") + c.what);
    testing::internal::CaptureStderr();
    matcher.SingleMatch(*target);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Warning: QZSubSearch::SingleMatch()") + c.what);
    testing::internal::CaptureStderr();
    matcher.AtomMatch(*atoms->Target());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Warning: QZSubSearch::AtomMatch()") + c.what);
  }

  // The reverse mismatch: the query tests hydrogen counts while the target carries its hydrogens
  // as atoms. Only the start of the output is compared, since find() must answer position 0.
  auto explicitH = Smiles("[H]C([H])([H])[H]");
  QZSubSearch counted;
  ASSERT_TRUE(counted.InitSmarts("[Ch]"));
  EXPECT_TRUE(QZSubSearchAccess::Impl(counted).UsesHydrogenCounts());
  explicitH->SetTitle("h");
  testing::internal::CaptureStderr();
  counted.SingleMatch(*explicitH);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("Warning: QZSubSearch::SingleMatch() is unable to match explicit hydrogen(s) in the target (h)"), 0u)
      << printed;

  auto planar = Smiles("CC=CC");
  planar->SetTitle("cis");
  planar->SetPerceived(PerceivedFlag::BondStereo, false);
  const QZSubSearch cis("C/C=C\\C");
  // The slash marks must have produced one stereo bond in the query; without it the warning
  // checked next would have no cause.
  ASSERT_EQ(QZSubSearchAccess::Impl(cis).GetStereoBonds().size(), 1u);
  testing::internal::CaptureStderr();
  cis.SingleMatch(*planar);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: QZSubSearch::SingleMatch() is unable to match bond stereo in the target (cis) for patterns with "
            "bond stereo, call QZPrepareSearch on the target first\n");
}

TEST(QZSubSearchSmarts, FailedInitSmartsMatchesNothing) {
  QZSubSearch matcher("CO");
  matcher.SetMatchLimit(3);
  const auto methanol = Smiles("CO");
  EXPECT_TRUE(matcher.SingleMatch(*methanol));
  testing::internal::CaptureStderr();
  // In SMARTS a percent sign needs two digits for the ring number, so "%1C" cannot be parsed. The
  // failure drops the earlier good pattern but keeps the match limit of 3.
  EXPECT_FALSE(matcher.InitSmarts("C%1CC%1"));
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_FALSE(matcher.IsValid());
  EXPECT_EQ(matcher.GetMatchLimit(), 3u);
  std::unique_ptr<QZAtomIter> atoms(methanol->GetAtoms());
  // After the failure the three entry points answer "no match" quietly; the parser has already
  // reported the error, so nothing more is printed.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Count(matcher.Match(*methanol, false)), 0u);
  EXPECT_FALSE(matcher.SingleMatch(*methanol));
  EXPECT_FALSE(matcher.AtomMatch(*atoms->Target()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(matcher.InitSmarts(""));
  EXPECT_EQ(Count(matcher.Match(*methanol, true)), 0u);
  // A later good pattern works again.
  EXPECT_TRUE(matcher.InitSmarts("OC"));
  EXPECT_TRUE(matcher.SingleMatch(*methanol));
}

TEST(QZSubSearchSmarts, RecursiveSmarts) {
  // The nested pattern asks for a carbon double-bonded to oxygen, and the outer one for a nitrogen
  // next to that carbon. The second target has the C-N bond but no carbonyl.
  const QZSubSearch amide("[$(C=O)]N");
  EXPECT_TRUE(amide.SingleMatch(*Smiles("CC(=O)NC")));
  EXPECT_FALSE(amide.SingleMatch(*Smiles("CCNC")));
  // A copied matcher must carry the nested pattern too, so both the hit and the miss are repeated
  // on the copy.
  const QZSubSearch copy(amide);
  EXPECT_TRUE(copy.SingleMatch(*Smiles("CC(=O)NC")));
  EXPECT_FALSE(copy.SingleMatch(*Smiles("CCNC")));
}

}  // namespace
}  // namespace QZChem
