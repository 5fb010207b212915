#include "chem/screen/screen_pattern.h"

#include "chem/model/match.h"
#include "chem/screen/internal/fixed_elements.h"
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
  query->ResetSizeExprs();
  return query;
}

// Counts the general pattern against the common, then the uncommon patterns (count is
// CountMatches or CountQueryMatches on the molecule).
template <class Common, class Count>
void SetUncommonRareBits(QZSubSearchScreen& screen, const QZScreenPatternBase& general, std::int32_t uncommonBit,
                         const Common& common, std::int32_t rareBit, const QZScreenPatterns& uncommon, Count count) {
  const std::uint32_t total = count(general);
  if (total == 0) return;
  std::uint32_t sum = 0;
  for (const auto& pattern : common) {
    sum += count(*pattern);
    if (sum == total) return;  // the common patterns explain every match
  }
  if (sum > total) return;  // they overlap: nothing can be said
  QZScreenSetBitIf(screen, uncommonBit, true);
  std::uint32_t rest = 0;
  for (const auto& pattern : uncommon) {
    rest += count(*pattern);
    if (sum + rest == total) break;
  }
  QZScreenSetBitIf(screen, rareBit, sum + rest < total);
}

template <class Common>
void SetMoleculeUncommonRareBits(QZSubSearchScreen& screen, const QZMolBase& mol, const QZScreenPatternBase& general,
                                 std::int32_t uncommonBit, const Common& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon) {
  SetUncommonRareBits(screen, general, uncommonBit, common, rareBit, uncommon,
                      [&](const QZScreenPatternBase& pattern) { return pattern.CountMatches(mol); });
}

template <class Common>
void SetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query, const QZScreenPatternBase& general,
                              std::int32_t uncommonBit, const Common& common, std::int32_t rareBit,
                              const QZScreenPatterns& uncommon) {
  SetUncommonRareBits(screen, general, uncommonBit, common, rareBit, uncommon,
                      [&](const QZScreenPatternBase& pattern) { return pattern.CountQueryMatches(query); });
}

}  // namespace

QZScreenPatternBase::QZScreenPatternBase(std::string smarts)
    : smarts_(std::move(smarts)), matcher_(*ParsePattern(smarts_)) {
  matcher_.SetMatchLimit(kMaxMatches);
}

QZScreenPatternBase::~QZScreenPatternBase() = default;

bool QZScreenPatternBase::Matches(const QZMolBase& mol) const { return matcher_.SingleMatch(mol); }

std::uint32_t QZScreenPatternBase::CountMatches(const QZMolBase& mol) const {
  const MatchIter matches(matcher_.Match(mol, true));
  std::uint32_t n = 0;
  for (; matches->IsValid(); matches->Next()) ++n;
  return n;
}

bool QZScreenPatternBase::MatchesQuery(const QZQMolBase& query) const {
  const std::vector<bool> fixed = QZFixedElementAtoms(query);
  const MatchIter matches(matcher_.Match(query, true));
  for (; matches->IsValid(); matches->Next())
    if (!QZMatchHasUndefinedElement(fixed, *matches->Target())) return true;
  return false;
}

std::uint32_t QZScreenPatternBase::CountQueryMatches(const QZQMolBase& query) const {
  const std::vector<bool> fixed = QZFixedElementAtoms(query);
  const MatchIter matches(matcher_.Match(query, true));
  std::uint32_t n = 0;
  for (; matches->IsValid(); matches->Next())
    if (!QZMatchHasUndefinedElement(fixed, *matches->Target())) ++n;
  return n;
}

bool QZScreenPattern::SetScreenBits(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  if (!Matches(mol)) return false;
  QZScreenSetBitIf(screen, bit_, true);
  return true;
}

bool QZMultiScreenPattern::SetScreenBits(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  const std::uint32_t n = CountMatches(mol);
  if (n == 0) return false;
  for (const QZScreenCountBit& entry : bits_)
    QZScreenSetBitIfAtLeast(screen, entry.bit, n, static_cast<std::uint32_t>(entry.minimum));
  return true;
}

void QZAppendScreenPatterns(QZScreenPatterns& patterns, const std::vector<std::string>& smarts) {
  for (const std::string& text : smarts) patterns.push_back(std::make_unique<QZScreenPattern>(text));
}

void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, const QZMolBase& mol,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatterns& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon) {
  SetMoleculeUncommonRareBits(screen, mol, general, uncommonBit, common, rareBit, uncommon);
}

void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, const QZMolBase& mol,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatternList& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon) {
  SetMoleculeUncommonRareBits(screen, mol, general, uncommonBit, common, rareBit, uncommon);
}

void QZScreenSetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query,
                                      const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                      const QZScreenPatterns& common, std::int32_t rareBit,
                                      const QZScreenPatterns& uncommon) {
  SetQueryUncommonRareBits(screen, query, general, uncommonBit, common, rareBit, uncommon);
}

void QZScreenSetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query,
                                      const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                      const QZScreenPatternList& common, std::int32_t rareBit,
                                      const QZScreenPatterns& uncommon) {
  SetQueryUncommonRareBits(screen, query, general, uncommonBit, common, rareBit, uncommon);
}

}  // namespace QZChem
