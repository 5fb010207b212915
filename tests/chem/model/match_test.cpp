/*
 * Checks the match object, which holds pairs of pattern and target elements, separately for atoms
 * and bonds, together with a set of roles. A match takes over the pair lists it is given, and
 * either list may be null; the iterators then walk the pattern side or the target side of the
 * pairs. The fixture supplies a match with atom pairs alone, which the tests inspect, copy and
 * clear.
 */
#include "chem/model/match.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "system/mapping_iterators.h"
#include "system/mem_pool.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;
using Testing::Bonds;
using Testing::Drain;

// The iterators over a match's pattern and target elements are 24-byte pooled shells.
template <class F>
constexpr std::size_t ShellClass = QZSystem::QZPoolSizeClass(sizeof(QZSystem::QZDerefPtrIter<F>));
// Checked while compiling: an iterator that grows into a larger pool size class stops the build
// before any test runs.
static_assert(ShellClass<MatchConvertP<QZAtomBase>> == 24 && ShellClass<MatchConvertP<QZBondBase>> == 24);
static_assert(ShellClass<MatchConvertT<QZAtomBase>> == 24 && ShellClass<MatchConvertT<QZBondBase>> == 24);

TEST(MatchTests, MatchWithoutPairsIsInvalidAndWalksNothing) {
  // With both lists null, every getter still has to return something that can be walked to its end
  // at once.
  std::unique_ptr<QZMatchBase> match(new QZMatch(nullptr, nullptr));
  EXPECT_FALSE(match->IsValid());
  EXPECT_EQ(match->NumAtoms(), 0u);
  EXPECT_EQ(match->NumBonds(), 0u);
  EXPECT_TRUE(Drain(match->GetAtoms()).empty());
  EXPECT_TRUE(Drain(match->GetBonds()).empty());
  EXPECT_TRUE(Drain(match->GetPatternAtoms()).empty());
  EXPECT_TRUE(Drain(match->GetTargetAtoms()).empty());
  EXPECT_TRUE(Drain(match->GetPatternBonds()).empty());
  EXPECT_TRUE(Drain(match->GetTargetBonds()).empty());

  std::unique_ptr<QZMatchBase> copy(match->CreateCopy());
  EXPECT_FALSE(copy->IsValid());
}

class MatchPairsTest : public ::testing::Test {
 protected:
  MatchPairsTest()
      : query_(BuildMol({6, 8}, {{0, 1}})), target_(BuildMol({7, 6, 8}, {{0, 1}, {1, 2}})) {
    auto q = Atoms(*query_);
    auto t = Atoms(*target_);
    auto atoms = std::make_unique<QZMatch::AtomPairs>();
    // The two pattern atoms map to target atoms 1 and 2. Target atom 0 stays unmatched, so target
    // positions differ from pattern positions and a mix-up of the two sides would show.
    atoms->push_back({q[0], t[1]});
    atoms->push_back({q[1], t[2]});
    expectedTargets_ = {t[1], t[2]};
    expectedPatterns_ = q;
    atomsOnly_ = std::make_unique<QZMatch>(std::move(atoms), nullptr);
  }

  // The pairs point into both molecules. Members are destroyed in reverse order, so the match
  // declared after them goes first.
  std::unique_ptr<QZGraphMolecule> query_;
  std::unique_ptr<QZGraphMolecule> target_;
  std::unique_ptr<QZMatch> atomsOnly_;
  std::vector<QZAtomBase*> expectedTargets_;
  std::vector<QZAtomBase*> expectedPatterns_;
};

TEST_F(MatchPairsTest, AtomPairsWithoutBondPairsMakeAValidMatch) {
  EXPECT_TRUE(atomsOnly_->IsValid());
  EXPECT_EQ(atomsOnly_->NumAtoms(), 2u);
  EXPECT_EQ(atomsOnly_->NumBonds(), 0u);
  EXPECT_EQ(Drain(atomsOnly_->GetTargetAtoms()), expectedTargets_);
  EXPECT_EQ(Drain(atomsOnly_->GetPatternAtoms()), expectedPatterns_);
  EXPECT_TRUE(Drain(atomsOnly_->GetTargetBonds()).empty());
}

TEST_F(MatchPairsTest, CopyOutlivesTheOriginalAndClearEmptiesIt) {
  atomsOnly_->AddRole(4);
  std::unique_ptr<QZMatch> copy(atomsOnly_->CreateCopy());
  // The original is destroyed before the copy is read, so the copy must own its pair list. The
  // atoms still belong to the fixture's molecules.
  atomsOnly_.reset();
  EXPECT_EQ(Drain(copy->GetTargetAtoms()), expectedTargets_);
  EXPECT_TRUE(copy->HasRole(4));
  EXPECT_EQ(copy->NumBonds(), 0u);

  // Clearing drops the roles along with the pairs, and without pairs the match is invalid again.
  copy->Clear();
  EXPECT_FALSE(copy->IsValid());
  EXPECT_EQ(copy->NumRoles(), 0u);
  EXPECT_TRUE(Drain(copy->GetAtoms()).empty());
}

TEST_F(MatchPairsTest, BondPairsAndNullTargets) {
  auto bonds = std::make_unique<QZMatch::BondPairs>();
  bonds->push_back({Bonds(*query_)[0], Bonds(*target_)[1]});
  auto atoms = std::make_unique<QZMatch::AtomPairs>();
  // A pattern atom may be paired with no target. The null is kept as an entry, so the target walk
  // yields one null pointer rather than nothing.
  atoms->push_back({Atoms(*query_)[0], nullptr});
  QZMatch match(std::move(atoms), std::move(bonds));
  EXPECT_EQ(Drain(match.GetTargetBonds()), (std::vector<QZBondBase*>{Bonds(*target_)[1]}));
  EXPECT_EQ(Drain(match.GetPatternBonds()), Bonds(*query_));
  EXPECT_EQ(Drain(match.GetTargetAtoms()), (std::vector<QZAtomBase*>{nullptr}));
}

}  // namespace
}  // namespace QZChem
