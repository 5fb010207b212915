#pragma once
// QZSubSearchImpl: the state behind a QZSubSearch handle: the matcher's own query, its
// two compiled plans, the constraints the plans cannot express (component groups,
// reaction roles, atom and bond stereo) and the element prefilter. Searches only read
// it (their work buffers belong to the searching thread), so a prepared matcher may
// search on any number of threads at once.
//
// Invariants of a prepared matcher: the query has atoms and every atom and bond an
// expression; both plans exist and their steps borrow the query's expressions, so the
// query must not change while the plans exist.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "chem/model/match.h"
#include "chem/search/query_mol_tmplt.h"
#include "chem/search/sub_search.h"
#include "chem/search/internal/search_step.h"
#include "chem/search/internal/search_target.h"
#include "system/iterator.h"

namespace QZChem {

class QZSubSearchImpl {
 public:
  static constexpr std::size_t kElementTableSize = 119;

  QZSubSearchImpl() = default;
  QZSubSearchImpl(const QZSubSearchImpl&) = delete;
  QZSubSearchImpl& operator=(const QZSubSearchImpl&) = delete;

  // Becomes a copy of the other matcher, plans translated onto this query; an empty
  // copy when the other's query fails QZCheckQueryExpressions. The limit is copied too.
  void CopyFrom(const QZSubSearchImpl& other);

  // Drops the query, the plans, the lists and the prefilter; keeps the match limit.
  void Clear();
  // Orders and compiles the query loaded into QueryMol() (both plans), collects the
  // constraint lists and flags and builds the prefilter. False for a query without atoms.
  bool Prepare();

  unsigned GetMatchLimit() const noexcept { return matchLimit_; }
  void SetMatchLimit(unsigned limit) noexcept { matchLimit_ = limit; }
  QZQMolBase& QueryMol() noexcept { return query_; }
  const QZQMolBase& QueryMol() const noexcept { return query_; }
  bool IsPrepared() const noexcept { return wholePlan_ != nullptr; }

  const QZSearchStep* GetWholePlan() const noexcept { return wholePlan_; }
  const QZSearchStep* GetRootedPlan() const noexcept { return rootedPlan_; }
  const std::vector<std::pair<std::uint32_t, std::int32_t>>& GetComponentGroups() const noexcept {
    return componentGroups_;
  }
  const std::vector<std::pair<std::uint32_t, std::int32_t>>& GetReactionRoles() const noexcept {
    return reactionRoles_;
  }
  const std::vector<QZQAtomBase*>& GetStereoAtoms() const noexcept { return stereoAtoms_; }
  const std::vector<QZQBondBase*>& GetStereoBonds() const noexcept { return stereoBonds_; }
  bool UsesHybridization() const noexcept { return usesHybridization_; }
  bool NamesHydrogen() const noexcept { return namesHydrogen_; }
  bool UsesHydrogenCounts() const noexcept { return usesHydrogenCounts_; }
  bool GetHydrogenWarnings() const noexcept { return hydrogenWarnings_; }
  // Recursive SMARTS switch these off in the matchers they copy.
  void SetHydrogenWarnings(bool on) noexcept {
    hydrogenWarnings_ = on;
    mayWarn_ = ComputeMayWarn();
  }
  // Required number of target atoms per atomic number; meaningful while the prefilter
  // count is above 0.
  const std::vector<std::uint8_t>& GetElementTable() const noexcept { return elementTable_; }
  unsigned GetPrefilterCount() const noexcept { return prefilterCount_; }
  // The element table as needs of target classes, read from targets under a scope.
  std::span<const QZClassNeed> GetElementNeeds() const noexcept { return {NeedsData(), elementNeedCount_}; }
  // The atom classes the query's atoms require, one atom each: their elements, aromatic
  // and ring atoms (and the number of atoms); checked on targets under a scope only.
  std::span<const QZClassNeed> GetClassNeeds() const noexcept {
    return {NeedsData() + elementNeedCount_, classNeedCount_};
  }
  const QZStepPool& GetStepPool() const noexcept { return pool_; }

  // What the recursive SMARTS in the query's atom expressions need of a target, per atom
  // in postfix: kNeeds asks whether the target holds an inner matcher's element and class
  // needs (which every match of it needs), kAnd and kOr combine the last two answers,
  // kAtom ends an atom: its expression can hold on no target atom when the answer is false.
  struct RecursiveNeed {
    enum Op : std::uint8_t { kNeeds, kAnd, kOr, kTrue, kAtom };
    Op op;
    const QZSubSearchImpl* inner;
  };
  static constexpr std::size_t kMaxRecursiveDepth = 32;
  // Whether the target, under a scope, may hold what the recursive SMARTS need.
  bool HoldsRecursiveNeeds(const QZSearchTargetData& bound) const noexcept;

  // Matching (see QZSubSearch). A step budget of 0 is none.
  QZSystem::QZIterBase<QZMatchBase>* Match(const QZMolBase& target, bool unique) const;
  bool SingleMatch(const QZMolBase& target) const;
  QZMatchCount CountMatches(const QZMolBase& target, bool unique, std::uint64_t stepBudget) const;
  const QZTriState& SingleMatchWithin(const QZMolBase& target, std::uint64_t stepBudget) const;
  QZSystem::QZIterBase<QZMatchBase>* MatchWithin(const QZMolBase& target, bool unique, std::uint64_t stepBudget,
                                                 bool& exhausted) const;
  QZSystem::QZIterBase<QZMatchBase>* Match(const QZMolBase& target, std::span<const QZAtomBase* const> part,
                                           bool unique) const;
  bool SingleMatch(const QZMolBase& target, std::span<const QZAtomBase* const> part) const;
  bool AtomMatch(const QZAtomBase& atom) const;

  // Whether the target holds the elements the query requires.
  bool PassesPrefilter(const QZMolBase& target) const;
  // Counts the required elements down as atoms are seen.
  class PrefilterCounter {
   public:
    explicit PrefilterCounter(const QZSubSearchImpl& matcher);
    // Counts one atom; true once every required element has been seen.
    bool Add(unsigned element) noexcept {
      if (element < kElementTableSize && left_[element] > 0) {
        --left_[element];
        --remaining_;
      }
      return remaining_ == 0;
    }
    bool Done() const noexcept { return remaining_ == 0; }

   private:
    std::array<std::uint8_t, kElementTableSize> left_;
    unsigned remaining_;
  };
  // Whether a search may print a warning before it starts (WarnUnpreparedTarget).
  bool MayWarn() const noexcept { return mayWarn_; }
  // Under a scope of the whole target: whether the search can be passed over before a run
  // is set up, as the run would pass over it, with the same warnings (none): the target
  // lacks the required elements, or (when no warning could be given first) the atom
  // classes the query needs.
  bool ScopeRejects(const QZSearchTargetData& bound, const QZMolBase& target) const;
  // Warnings printed before a search when the target lacks perception the query needs.
  void WarnUnpreparedTarget(const QZMolBase& target, const char* caller) const;
  // The same for a part of the target, taken as a copy of it would be (nothing perceived).
  void WarnUnpreparedPart(const QZMolBase& target, std::span<const QZAtomBase* const> part,
                          const char* caller) const;

 private:
  friend class QZSearchRun;

  // Per query atom with atom stereo: its neighbours' indices in its neighbour order.
  struct StereoAtom {
    const QZQAtomBase* atom;
    std::uint32_t idx;
    std::vector<std::uint32_t> neighbours;
  };
  // Per query bond with bond stereo: the reference neighbours of its ends.
  struct StereoBond {
    const QZQBondBase* bond;
    std::uint32_t idx;
    std::uint32_t begin;     // the bond's end atoms
    std::uint32_t end;
    std::uint32_t beginRef;  // kNone when the begin atom has none
    std::uint32_t endRef;
  };
  static constexpr std::uint32_t kNone = 0xffffffffu;

  // Match, its count and SingleMatch over the whole target (a null part) or the part.
  // kept null counts the matches; exhausted (when given) tells whether the budget ran out.
  unsigned MatchIn(const QZMolBase& target, const std::span<const QZAtomBase* const>* part, bool unique,
                   std::uint64_t stepBudget, std::vector<std::unique_ptr<QZMatchBase>>* kept, bool* exhausted) const;
  QZSystem::QZIterBase<QZMatchBase>* MatchIterIn(const QZMolBase& target,
                                                 const std::span<const QZAtomBase* const>* part, bool unique,
                                                 std::uint64_t stepBudget, bool* exhausted) const;
  const QZTriState& SingleMatchIn(const QZMolBase& target, const std::span<const QZAtomBase* const>* part,
                                  std::uint64_t stepBudget) const;

  void BuildElementPrefilter();
  bool ComputeMayWarn() const noexcept;
  // Stores the element needs, then the class needs: inline when they fit.
  void StoreNeeds(const std::vector<QZClassNeed>& elements, const std::vector<QZClassNeed>& classes);
  const QZClassNeed* NeedsData() const noexcept {
    return elementNeedCount_ + classNeedCount_ <= kInlineNeeds ? inlineNeeds_.data() : spilledNeeds_.data();
  }
  // What the searches read of the plans and the query, derived once per preparation.
  void BuildSearchData();

  // What every search reads before its run, together in the first cache line: whether the
  // matcher is prepared, and under a scope the needs (element needs, then class needs;
  // inline when they fit, else in spilledNeeds_), whether a warning may come first and
  // whether there are recursive needs. A search passed over reads nothing else of it.
  static constexpr std::size_t kInlineNeeds = 13;
  alignas(64) QZSearchStep* wholePlan_ = nullptr;
  std::uint8_t elementNeedCount_ = 0;  // at most 117 elements
  std::uint8_t classNeedCount_ = 0;    // at most QZTargetClass::kCount classes
  bool mayWarn_ = false;               // MayWarn
  bool hasRecursiveNeeds_ = false;     // recursiveNeeds_ is not empty
  std::array<QZClassNeed, kInlineNeeds> inlineNeeds_{};
  static_assert(QZTargetClass::kCount <= UINT8_MAX && QZTargetClass::kElements <= UINT8_MAX);

  unsigned matchLimit_ = 1024;
  QZQueryMolecule query_;
  QZSearchStep* rootedPlan_ = nullptr;
  std::vector<std::pair<std::uint32_t, std::int32_t>> componentGroups_;
  std::vector<std::pair<std::uint32_t, std::int32_t>> reactionRoles_;
  std::vector<QZQAtomBase*> stereoAtoms_;
  std::vector<QZQBondBase*> stereoBonds_;
  bool usesHybridization_ = false;
  bool namesHydrogen_ = false;
  bool usesHydrogenCounts_ = false;
  bool hydrogenWarnings_ = true;
  QZStepPool pool_;
  std::vector<std::uint8_t> elementTable_;
  unsigned prefilterCount_ = 0;
  std::vector<QZClassNeed> spilledNeeds_;

  // Derived search data.
  std::vector<RecursiveNeed> recursiveNeeds_;
  std::vector<QZAtomBase*> liveAtoms_;  // live query atoms in query order
  std::vector<QZBondBase*> liveBonds_;
  std::vector<std::uint32_t> liveAtomIdx_;
  std::vector<std::uint32_t> liveBondIdx_;
  std::vector<const QZSearchStep*> wholeSteps_;
  std::vector<const QZSearchStep*> rootedSteps_;
  // Per step: what is checked of its candidates before their expressions.
  std::vector<QZStepFilter> wholeFilters_;
  std::vector<QZStepFilter> rootedFilters_;
  std::vector<StereoAtom> stereoAtomData_;
  std::vector<StereoBond> stereoBondData_;
  std::uint32_t atomIdxBound_ = 0;
  std::uint32_t bondIdxBound_ = 0;
};

// The state behind a matcher handle, for the matcher's own code and its tests.
struct QZSubSearchAccess {
  static QZSubSearchImpl& Impl(QZSubSearch& matcher) noexcept { return *matcher.impl_; }
  static const QZSubSearchImpl& Impl(const QZSubSearch& matcher) noexcept { return *matcher.impl_; }
};

// Whether the query can be searched: false without a message for a query without atoms;
// otherwise a warning naming the caller and false for the first atom, then the first
// bond, without an expression; true when all have one.
bool QZCheckQueryExpressions(const QZQMolBase& query, const char* caller);

}  // namespace QZChem
