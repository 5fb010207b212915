#pragma once
// Screen patterns: a SMARTS compiled into a matcher that tells whether, and how often, it
// occurs in a molecule or in a query molecule, and sets screen bits from that.
//
// The SMARTS is parsed with ring constraints and strengthening (flags 3) and with its
// ring-size tests freed from the smallest-ring rule, so that a screen does not depend on
// which ring perception found the smallest. Counts are of unique matches (matches onto
// the same set of atoms count once) and stop at kMaxMatches. A SMARTS that does not parse
// is reported by the parser; the pattern is then what the parser read before the error.
//
// Every search of a pattern takes at most its step budget (QZSubSearch's steps;
// kStepBudget unless given). A search that runs out cannot say whether, or how often, the
// pattern occurs, and is read the safe way for a screen: on a molecule as present at every
// threshold (kMaxMatches matches), on a query as absent.
//
// Patterns are only read once built: any number of threads may count and set bits with
// one pattern at once (each on its own molecule and screen).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/search/sub_search.h"

namespace QZChem {

class QZMolBase;
class QZQMolBase;
class QZScreenMatchMemo;
class QZSubSearchScreen;

// A count of matches on a query graph, and whether a search ran out of steps first (the
// count is then 0).
struct QZScreenCount {
  std::uint32_t count = 0;
  bool exhausted = false;
};

class QZScreenPatternBase {
 public:
  // The most unique matches a pattern counts.
  static constexpr std::uint32_t kMaxMatches = 16384;
  // The most steps one search takes. The NCI first_5K molecules need at most about
  // 25,000 with any pattern of the screens.
  static constexpr std::uint64_t kStepBudget = 1000000;

  explicit QZScreenPatternBase(std::string smarts, std::uint64_t stepBudget = kStepBudget);
  QZScreenPatternBase(const QZScreenPatternBase&) = delete;
  QZScreenPatternBase& operator=(const QZScreenPatternBase&) = delete;
  virtual ~QZScreenPatternBase();

  // Sets the pattern's bits on the molecule's screen; true when the pattern occurs.
  virtual bool SetScreenBits(QZSubSearchScreen& screen, const QZMolBase& mol) const = 0;
  // The same on the memo's molecule, asking the memo.
  virtual bool SetScreenBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo) const = 0;

  const std::string& GetSmarts() const noexcept { return smarts_; }
  // Whether the pattern occurs in the molecule (true when the search runs out of steps).
  bool Matches(const QZMolBase& mol) const;
  // The number of unique matches in the molecule (kMaxMatches when the search runs out of
  // steps).
  std::uint32_t CountMatches(const QZMolBase& mol) const;
  // On a query molecule taken as the target (prepared so that its atoms carry the
  // elements, aromatic flags and bond orders the query fixes): whether (how often) the
  // pattern occurs so that every molecule the query matches has it. A match counts only
  // when each matched query atom fixes its element and each matched query atom and bond
  // fixes every element, aromaticity and order its pattern counterpart tests (see
  // internal/pattern_needs.h). A pattern that is one atom of alternative recursive SMARTS
  // is matched alternative by alternative, each under that rule; its count is the number
  // of query atoms some alternative is anchored on. A search that runs out of steps finds
  // no more than it found before (CountQueryMatches then answers 0).
  bool MatchesQuery(const QZQMolBase& query) const;
  std::uint32_t CountQueryMatches(const QZQMolBase& query) const;
  // CountQueryMatches, telling a search that ran out of steps from a count of 0.
  QZScreenCount QueryCount(const QZQMolBase& query) const;
  // SetScreenBits on the query side: with MatchesQuery and CountQueryMatches.
  virtual bool SetQueryScreenBits(QZSubSearchScreen& screen, const QZQMolBase& query) const = 0;

 private:
  struct QueryPlan;

  std::string smarts_;
  QZSubSearch matcher_;
  std::uint64_t stepBudget_;
  std::unique_ptr<const QueryPlan> queryPlan_;
};

// A pattern with one bit, or none (-1) for a pattern that only counts.
class QZScreenPattern final : public QZScreenPatternBase {
 public:
  explicit QZScreenPattern(std::string smarts, std::int32_t bit = -1, std::uint64_t stepBudget = kStepBudget)
      : QZScreenPatternBase(std::move(smarts), stepBudget), bit_(bit) {}

  std::int32_t GetBit() const noexcept { return bit_; }
  // Sets the bit when the pattern occurs; true then.
  bool SetScreenBits(QZSubSearchScreen& screen, const QZMolBase& mol) const override;
  bool SetScreenBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo) const override;
  bool SetQueryScreenBits(QZSubSearchScreen& screen, const QZQMolBase& query) const override;

 private:
  bool SetBitIf(QZSubSearchScreen& screen, bool occurs) const;

  std::int32_t bit_;
};

// One bit per minimum number of matches.
struct QZScreenCountBit {
  std::int32_t bit;
  std::int32_t minimum;
};

// A pattern whose bits are set by how often it occurs.
class QZMultiScreenPattern final : public QZScreenPatternBase {
 public:
  QZMultiScreenPattern(std::string smarts, std::vector<QZScreenCountBit> bits, std::uint64_t stepBudget = kStepBudget)
      : QZScreenPatternBase(std::move(smarts), stepBudget), bits_(std::move(bits)) {}

  const std::vector<QZScreenCountBit>& GetBits() const noexcept { return bits_; }
  // With n matches, sets every bit whose minimum (compared unsigned) is at most n; false
  // (and nothing set) when the pattern does not occur.
  bool SetScreenBits(QZSubSearchScreen& screen, const QZMolBase& mol) const override;
  bool SetScreenBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo) const override;
  bool SetQueryScreenBits(QZSubSearchScreen& screen, const QZQMolBase& query) const override;

 private:
  bool SetCountBits(QZSubSearchScreen& screen, std::uint32_t n) const;

  std::vector<QZScreenCountBit> bits_;
};

using QZScreenPatterns = std::vector<std::unique_ptr<QZScreenPattern>>;
using QZMultiScreenPatterns = std::vector<std::unique_ptr<QZMultiScreenPattern>>;
// A list that holds one-bit and counted patterns together, in the order they were added.
using QZScreenPatternList = std::vector<std::unique_ptr<QZScreenPatternBase>>;

// What the patterns of a screen found on one molecule, so that each search runs once: a
// screen asks of some patterns both whether and how often they occur. Matches and Count
// answer as the pattern's Matches and CountMatches on the molecule; a count also tells
// whether the pattern occurs, and a pattern that does not occur has the count 0. A memo
// belongs to one screen computation on one thread.
class QZScreenMatchMemo {
 public:
  explicit QZScreenMatchMemo(const QZMolBase& mol) noexcept : mol_(mol) {}
  QZScreenMatchMemo(const QZScreenMatchMemo&) = delete;
  QZScreenMatchMemo& operator=(const QZScreenMatchMemo&) = delete;

  const QZMolBase& Molecule() const noexcept { return mol_; }
  bool Matches(const QZScreenPatternBase& pattern);
  std::uint32_t Count(const QZScreenPatternBase& pattern);

 private:
  // What is known of a pattern: nothing, that it occurs, or its count plus kCounted.
  static constexpr std::uint32_t kUnknown = 0;
  static constexpr std::uint32_t kOccurs = 1;
  static constexpr std::uint32_t kCounted = 2;
  struct Entry {
    const QZScreenPatternBase* pattern;
    std::uint32_t known;
  };
  // The entry of the pattern, made (as kUnknown) when there is none.
  std::uint32_t& Known(const QZScreenPatternBase& pattern);

  const QZMolBase& mol_;
  std::vector<Entry> table_;  // open addressing by pattern address, at most half full
  std::size_t entries_ = 0;
};

// Appends one pattern without a bit per SMARTS, in order.
void QZAppendScreenPatterns(QZScreenPatterns& patterns, const std::vector<std::string>& smarts);

// The uncommon and rare split: with c matches of the general pattern, when the common
// patterns' matches add up to less than c, sets the uncommon bit; when the uncommon
// patterns' matches do not make up the rest either, sets the rare bit too. Each sum stops
// as soon as it reaches c exactly; when the common patterns overshoot c (they overlap),
// neither bit is set. Nothing happens when the general pattern does not occur. When a
// count reaches kMaxMatches, or a search runs out of steps, the molecule gets both bits
// and a query neither.
// The general pattern may be a counted one, and the common patterns a mixed list. The
// memo forms count through the memo.
void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatterns& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon);
void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, QZScreenMatchMemo& memo,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatternList& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon);
void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, const QZMolBase& mol,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatterns& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon);
void QZScreenSetUncommonRareBits(QZSubSearchScreen& screen, const QZMolBase& mol,
                                 const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                 const QZScreenPatternList& common, std::int32_t rareBit,
                                 const QZScreenPatterns& uncommon);
// The same on a query molecule, with CountQueryMatches.
void QZScreenSetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query,
                                      const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                      const QZScreenPatterns& common, std::int32_t rareBit,
                                      const QZScreenPatterns& uncommon);
void QZScreenSetQueryUncommonRareBits(QZSubSearchScreen& screen, const QZQMolBase& query,
                                      const QZScreenPatternBase& general, std::int32_t uncommonBit,
                                      const QZScreenPatternList& common, std::int32_t rareBit,
                                      const QZScreenPatterns& uncommon);

}  // namespace QZChem
