/*
 * Compiles a SMARTS into matchers, searches molecules or query graphs with them, and turns the
 * answers into screen bits. The constructor prepares one matcher for molecules and a plan of
 * matchers for query graphs. Molecule searches go through Matches and CountMatches, either
 * directly or through a memo that remembers each answer. Query searches go through MatchesQuery
 * and QueryCount, which drop matches the query does not pin down. The two sides lean opposite ways
 * when a search gives up: a molecule counts as having the pattern, a query as lacking it. The free
 * functions at the end compare the counts of several patterns to set two related bits.
 */
#include "chem/screen/screen_pattern.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "chem/model/match.h"
#include "chem/screen/internal/pattern_needs.h"
#include "chem/screen/query_checks.h"
#include "chem/screen/screen_bits.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {
namespace {

using MatchIter = std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>>;

// The query of a screen pattern: the SMARTS parsed with ring constraints and
// strengthening, ring sizes not bound to the smallest ring.
std::unique_ptr<QZQMolBase> ParsePattern(const std::string& smarts) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  QZParseSmarts(*query, smarts.c_str(), QZSmartsFlags::RingConstraints | QZSmartsFlags::Strengthen);
  // Has to follow the parse, since it works on the ring-size expressions the parser has just put
  // into the query.
  query->ResetSizeExprs();
  return query;
}

// Counts the general pattern against the common, then the uncommon patterns (count is
// CountMatches or QueryCount on the molecule). A count that reaches the match limit, or
// whose search ran out of steps, cannot be trusted: a molecule then gets both bits, a
// query neither.
template <class Common, class Count>
void SetUncommonRareBits(QZSubSearchScreen& screen, const QZScreenPatternBase& general, std::int32_t uncommonBit,
                         const Common& common, std::int32_t rareBit, const QZScreenPatterns& uncommon, Count count,
                         bool moleculeSide) {
  // Shared by all counts below and never cleared, so it is enough to test it after each count.
  bool limited = false;
  const auto counted = [&](const QZScreenPatternBase& pattern) {
    const QZScreenCount n = count(pattern);
    limited = limited || n.exhausted || n.count >= QZScreenPatternBase::kMaxMatches;
    return n.count;
  };
  // The molecule side sets both bits whatever was compared so far, because an unreliable count
  // must not make the screen rule the molecule out.
  const auto untrusted = [&] {
    if (!moleculeSide) return;
    QZScreenSetBitIf(screen, uncommonBit, true);
    QZScreenSetBitIf(screen, rareBit, true);
  };
  const std::uint32_t total = counted(general);
  if (limited) return untrusted();
  if (total == 0) return;
  // Example: with total 5 and common counts 2 and 1, sum ends at 3 and the uncommon bit is set. An
  // uncommon count of 1 then brings the total explained to 4, still below 5, so the rare bit is
  // set too. Had the uncommon count been 2, the loop would stop at 5 and the rare bit would stay
  // clear.
  std::uint32_t sum = 0;
  for (const auto& pattern : common) {
    sum += counted(*pattern);
    if (limited) return untrusted();
    if (sum == total) return;  // the common patterns explain every match
  }
  if (sum > total) return;  // they overlap: nothing can be said
  QZScreenSetBitIf(screen, uncommonBit, true);
  std::uint32_t rest = 0;
  for (const auto& pattern : uncommon) {
    rest += counted(*pattern);
    if (limited) return untrusted();
    if (sum + rest == total) break;
  }
  // An overshoot of total also leaves the rare bit clear, since only a shortfall shows a match
  // that no listed pattern explains.
  QZScreenSetBitIf(screen, rareBit, sum + rest < total);
}

template <class Common>
void SetMoleculeUncommonRareBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit, const Common& common,
                                 std::int32_t rareBit, const QZScreenPatterns& uncommon) {
  // The exhausted flag can be a constant false here: CountMatches reports a search that gave up as
  // kMaxMatches, which the limit test above already catches.
  SetUncommonRareBits(screen, general, uncommonBit, common, rareBit, uncommon,
                      [&](const QZScreenPatternBase& pattern) { return QZScreenCount{memo.Count(pattern), false}; },
                      true);
}

template <class Common>
void SetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query, const QZScreenPatternBase& general,
                              std::int32_t uncommonBit, const Common& common, std::int32_t rareBit,
                              const QZScreenPatterns& uncommon) {
  // Uses QueryCount and not CountQueryMatches, because the latter's 0 for a search that gave up
  // would pass for a true absence.
  SetUncommonRareBits(screen, general, uncommonBit, common, rareBit, uncommon,
                      [&](const QZScreenPatternBase& pattern) { return pattern.QueryCount(query); }, false);
}

}  // namespace

// How the pattern is matched on query graphs: by its own matcher, or by one matcher per
// alternative of a pattern that is one atom of alternative recursive SMARTS (anchored:
// counted by the query atom the alternative's first atom lies on).
struct QZScreenPatternBase::QueryPlan {
  // owned is null when matcher points to the pattern's own matcher_; otherwise matcher points to
  // the object owned holds. Both addresses stay put when the vector grows, and the pattern itself
  // cannot be copied.
  struct Alternative {
    std::unique_ptr<QZSubSearch> owned;
    const QZSubSearch* matcher;
    QZScreenGraphFlags needs;
  };
  std::vector<Alternative> alternatives;
  bool anchored = false;
};

// smarts_ is declared before matcher_ and so is initialized first; the parser must read the
// member, as the parameter has been moved from by then. The parsed query lives only until matcher_
// has been constructed.
QZScreenPatternBase::QZScreenPatternBase(std::string smarts, std::uint64_t stepBudget)
    : smarts_(std::move(smarts)), matcher_(*ParsePattern(smarts_)), stepBudget_(stepBudget) {
  matcher_.SetMatchLimit(kMaxMatches);
  auto plan = std::make_unique<QueryPlan>();
  QZSubQueryList alternatives;
  // An invalid matcher adds no alternatives, so the plan stays empty and the pattern is never
  // found on a query.
  if (matcher_.IsValid() && QZSplitRecursiveOrQuery(alternatives, matcher_.GetQueryMol()) > 0) {
    plan->anchored = true;
    for (const QZQMolBase* sub : alternatives) {
      auto owned = std::make_unique<QZSubSearch>(*sub);
      owned->SetMatchLimit(kMaxMatches);
      QZScreenGraphFlags needs = QZScreenPatternNeeds(owned->GetQueryMol());
      // Taken before owned is moved into the entry, after which the local pointer is null.
      const QZSubSearch* matcher = owned.get();
      plan->alternatives.push_back({std::move(owned), matcher, std::move(needs)});
    }
  } else if (matcher_.IsValid()) {
    plan->alternatives.push_back({nullptr, &matcher_, QZScreenPatternNeeds(matcher_.GetQueryMol())});
  }
  queryPlan_ = std::move(plan);
}

// Defined here because destroying queryPlan_ needs the complete QueryPlan, which the header only
// declares.
QZScreenPatternBase::~QZScreenPatternBase() = default;

bool QZScreenPatternBase::Matches(const QZMolBase& mol) const {
  // A search that gives up keeps the molecule: the pattern counts as present.
  return !matcher_.SingleMatchWithin(mol, stepBudget_).IsFalse();
}

// A partial count from a search that gave up is thrown away for kMaxMatches, since it could fall
// short of a threshold the molecule really reaches.
std::uint32_t QZScreenPatternBase::CountMatches(const QZMolBase& mol) const {
  const QZMatchCount n = matcher_.CountMatches(mol, true, stepBudget_);
  return n.exhausted ? kMaxMatches : n.count;
}

bool QZScreenPatternBase::MatchesQuery(const QZQMolBase& query) const {
  // Depends on the query alone, so it is worked out once and serves all alternatives.
  const QZScreenGraphFlags fixes = QZScreenQueryFixes(query);
  for (const QueryPlan::Alternative& alternative : queryPlan_->alternatives) {
    // A match found before a search gives up is as good as any; one not found is absent.
    bool exhausted = false;
    const MatchIter matches(alternative.matcher->MatchWithin(query, !queryPlan_->anchored, stepBudget_, exhausted));
    for (; matches->IsValid(); matches->Next())
      if (QZScreenMatchIsFixed(alternative.needs, fixes, *matches->Target())) return true;
  }
  return false;
}

QZScreenCount QZScreenPatternBase::QueryCount(const QZQMolBase& query) const {
  const QZScreenGraphFlags fixes = QZScreenQueryFixes(query);
  std::uint32_t n = 0;
  // A set, so an atom that several alternatives or several matches start on counts once: anchors 3
  // and 7 from one alternative and 7 from another give 2.
  std::set<unsigned> anchors;
  for (const QueryPlan::Alternative& alternative : queryPlan_->alternatives) {
    bool exhausted = false;
    // An anchored pattern asks for all matches, not just unique ones. A two-atom alternative may
    // match atoms 1 and 2 in either order; keeping one match per atom set would lose one of the
    // two anchors.
    const MatchIter matches(alternative.matcher->MatchWithin(query, !queryPlan_->anchored, stepBudget_, exhausted));
    // One alternative that gives up voids the whole count, including what earlier alternatives
    // found.
    if (exhausted) return {0, true};
    for (; matches->IsValid(); matches->Next()) {
      const QZMatchBase& match = *matches->Target();
      if (!QZScreenMatchIsFixed(alternative.needs, fixes, match)) continue;
      if (!queryPlan_->anchored) {
        ++n;
        continue;
      }
      // Only the first pair is read, as it holds the query atom that the alternative's first atom
      // lies on.
      const std::unique_ptr<QZSystem::QZIterBase<QZAtomMatchPair>> pairs(match.GetAtoms());
      if (pairs->IsValid() && pairs->Target()->target != nullptr) anchors.insert(pairs->Target()->target->GetIdx());
    }
  }
  return {queryPlan_->anchored ? static_cast<std::uint32_t>(anchors.size()) : n, false};
}

std::uint32_t QZScreenPatternBase::CountQueryMatches(const QZQMolBase& query) const { return QueryCount(query).count; }

// The result follows occurs alone, so a pattern without a bit still reports that it was found.
bool QZScreenPattern::SetBitIf(QZSubSearchScreen& screen, bool occurs) const {
  if (occurs) QZScreenSetBitIf(screen, bit_, true);
  return occurs;
}

bool QZScreenPattern::SetScreenBits(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  return SetBitIf(screen, Matches(mol));
}

bool QZScreenPattern::SetScreenBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo) const {
  return SetBitIf(screen, memo.Matches(*this));
}

bool QZScreenPattern::SetQueryScreenBits(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  return SetBitIf(screen, MatchesQuery(query));
}

bool QZMultiScreenPattern::SetScreenBits(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  return SetCountBits(screen, CountMatches(mol));
}

bool QZMultiScreenPattern::SetScreenBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo) const {
  return SetCountBits(screen, memo.Count(*this));
}

bool QZMultiScreenPattern::SetQueryScreenBits(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  return SetCountBits(screen, CountQueryMatches(query));
}

bool QZMultiScreenPattern::SetCountBits(QZSubSearchScreen& screen, std::uint32_t n) const {
  if (n == 0) return false;
  // Every entry is tested, so bits_ needs no particular order: with minimums 1, 2 and 4, a count
  // of 3 sets the first two bits. A negative minimum turns into a huge unsigned number and is not
  // reached.
  for (const QZScreenCountBit& entry : bits_)
    QZScreenSetBitIfAtLeast(screen, entry.bit, n, static_cast<std::uint32_t>(entry.minimum));
  return true;
}

// The reference points into table_ and holds only until the next call of Known, which may grow the
// table.
std::uint32_t& QZScreenMatchMemo::Known(const QZScreenPatternBase& pattern) {
  // The empty table grows to 64 slots on first use, and to 128 once 32 entries are in. Doubling
  // from 64 keeps the size a power of two, which the mask below relies on.
  if (2 * (entries_ + 1) > table_.size()) {
    // Grow to keep the table at most half full; the entries move to their new homes.
    std::vector<Entry> old(std::max<std::size_t>(64, 2 * table_.size()), Entry{nullptr, kUnknown});
    old.swap(table_);
    // Reset because the nested Known calls count the entries again. They cannot trigger another
    // growth, as the new table has room for all of them.
    entries_ = 0;
    for (const Entry& entry : old)
      if (entry.pattern != nullptr) Known(*entry.pattern) = entry.known;
  }
  const std::size_t mask = table_.size() - 1;
  const auto address = reinterpret_cast<std::uintptr_t>(&pattern);
  std::size_t slot = static_cast<std::size_t>((address >> 4) * 0x9e3779b97f4a7c15ull >> 20) & mask;
  // Linear probing that wraps at the end of the table; it terminates because at least half of the
  // slots are empty.
  for (; table_[slot].pattern != nullptr; slot = (slot + 1) & mask)
    if (table_[slot].pattern == &pattern) return table_[slot].known;
  table_[slot] = {&pattern, kUnknown};
  ++entries_;
  return table_[slot].known;
}

bool QZScreenMatchMemo::Matches(const QZScreenPatternBase& pattern) {
  std::uint32_t& known = Known(pattern);
  // A search that finds nothing has the count 0; a count answers whether it occurs (a
  // search that runs out of steps counts kMaxMatches and occurs).
  if (known == kUnknown) known = pattern.Matches(mol_) ? kOccurs : kCounted;
  // A stored value of exactly kCounted means a count of 0, hence the strict comparison.
  return known == kOccurs || known > kCounted;
}

std::uint32_t QZScreenMatchMemo::Count(const QZScreenPatternBase& pattern) {
  std::uint32_t& known = Known(pattern);
  // Also runs when only kOccurs is known, since that says nothing about how often. A count of 5 is
  // stored as 7 and returned as 5.
  if (known < kCounted) known = kCounted + pattern.CountMatches(mol_);
  return known - kCounted;
}

void QZAppendScreenPatterns(QZScreenPatterns& patterns, const std::vector<std::string>& smarts) {
  for (const std::string& text : smarts) patterns.push_back(std::make_unique<QZScreenPattern>(text));
}

void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatterns& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon) {
  SetMoleculeUncommonRareBits(screen, memo, general, uncommonBit, common, rareBit, uncommon);
}

// A separate overload because the two list types hold different pointer types and do not convert
// into each other; the shared template accepts both.
void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatternList& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon) {
  SetMoleculeUncommonRareBits(screen, memo, general, uncommonBit, common, rareBit, uncommon);
}

void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, const QZMolBase& mol,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatterns& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon) {
  // This memo lasts for one call, so nothing found here is reused by later calls. A caller with
  // several splits on one molecule saves searches by passing its own memo.
  QZScreenMatchMemo memo(mol);
  SetMoleculeUncommonRareBits(screen, memo, general, uncommonBit, common, rareBit, uncommon);
}

void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, const QZMolBase& mol,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatternList& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon) {
  QZScreenMatchMemo memo(mol);
  SetMoleculeUncommonRareBits(screen, memo, general, uncommonBit, common, rareBit, uncommon);
}

void QZScreenSetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query,
                                      const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                      const QZScreenPatterns& common, std::int32_t rareBit,
                                      const QZScreenPatterns& uncommon) {
  // Query counts have no memo: each call searches the query again for every pattern it reaches.
  SetQueryUncommonRareBits(screen, query, general, uncommonBit, common, rareBit, uncommon);
}

void QZScreenSetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query,
                                      const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                      const QZScreenPatternList& common, std::int32_t rareBit,
                                      const QZScreenPatterns& uncommon) {
  SetQueryUncommonRareBits(screen, query, general, uncommonBit, common, rareBit, uncommon);
}

}  // namespace QZChem
