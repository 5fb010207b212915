#pragma once
// QZSubSearch: the substructure matcher. Built once from a query molecule (or from
// SMARTS text, with the SMARTS parser) and then matched against any number of targets.
//
// The matcher keeps its own copy of the query, compiled into two search plans: one for
// whole-molecule searches (Match, SingleMatch) and one rooted at the query's first atom
// (AtomMatch, which recursive SMARTS evaluates through). A matcher without a query
// (default-constructed, or built from a query that was refused) matches nothing.
//
// Targets are only read. The matcher perceives nothing in them except their connected
// components when the query has component groups; ring, aromatic, stereo, hybridisation
// and hydrogen data are read as stored, so the caller prepares the target.
//
// The const calls only read the matcher (their work buffers belong to the calling
// thread), so any number of threads may match with one matcher at once. Changing it
// (InitSmarts, SetMatchLimit) must not overlap any other call on it. What Match returns
// comes from the calling thread's object pools: release it on that thread.

#include <cstdint>
#include <memory>
#include <span>

#include "chem/model/match.h"
#include "chem/search/tri_state.h"
#include "system/iterator.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;
class QZQMolBase;
class QZSubSearchImpl;
struct QZSubSearchAccess;

// What QZSubSearch::CountMatches answers.
struct QZMatchCount {
  unsigned count = 0;      // the matches found, at most the match limit
  bool exhausted = false;  // the step budget ran out first: count is then only a lower bound
};

class QZSubSearch {
 public:
  // The default limit of Match.
  static constexpr unsigned kDefaultMatchLimit = 1024;

  // An empty matcher.
  QZSubSearch();
  // A matcher over a copy of the query. A query with an atom or bond without an
  // expression is refused with a warning and leaves the matcher empty.
  explicit QZSubSearch(const QZQMolBase& query);
  // A matcher over the SMARTS text; empty (after the parser's warnings) when the text
  // does not parse. Defined with the SMARTS parser.
  explicit QZSubSearch(const char* smarts);
  // An independent matcher with the same query, plans and settings.
  QZSubSearch(const QZSubSearch& other);
  QZSubSearch& operator=(const QZSubSearch&) = delete;
  ~QZSubSearch();

  // Replaces everything but the match limit with the SMARTS text; false (and an empty
  // matcher) when the text does not parse or holds no atom. Defined with the SMARTS
  // parser.
  bool InitSmarts(const char* smarts);

  // The most matches Match keeps; 0 for no limit. Takes effect at the next match.
  bool SetMatchLimit(unsigned limit);
  unsigned GetMatchLimit() const;

  // The matcher's own query, read only (empty for an empty matcher). Matches refer to
  // its atoms and bonds.
  const QZQMolBase& GetQueryMol() const;
  // Whether the matcher holds a prepared query.
  bool IsValid() const;

  // Every match in the target (with unique, only the first match of each set of target
  // atoms), up to the match limit, as a new iterator owned by the caller. The matches
  // refer to this matcher's query: they must not outlive it or a later InitSmarts.
  QZSystem::QZIterBase<QZMatchBase>* Match(const QZMolBase& target, bool unique) const;
  // Whether the target holds at least one match.
  bool SingleMatch(const QZMolBase& target) const;
  // Match and SingleMatch over one part of the target: the listed atoms, whole connected
  // components of it, with the bonds between them. The answers, the warnings and the
  // order of the matches are those of Match and SingleMatch over a copy of the part
  // (QZCopyMoleculeSubset of the listed atoms in list order: nothing perceived, titled
  // like the target), without making the copy; the matches refer to the target's atoms
  // and bonds. Component groups of the query read the target's components.
  QZSystem::QZIterBase<QZMatchBase>* Match(const QZMolBase& target, std::span<const QZAtomBase* const> part,
                                           bool unique) const;
  bool SingleMatch(const QZMolBase& target, std::span<const QZAtomBase* const> part) const;
  // Whether the query matches with its first atom placed on the atom.
  bool AtomMatch(const QZAtomBase& atom) const;

  // Searches with a step budget, for targets on which a search may take very long. A step
  // is a free target atom (of the element the query atom's expression implies, if any)
  // taken up as a candidate for a query atom, or a ring-closure bond looked up; a search
  // stops when it would take one step more than stepBudget (0: no budget) and then says
  // so. Recursive SMARTS inside the query search without a budget. Otherwise these search
  // as the calls above do, warnings included. Under a QZSearchTargetScope a search may
  // answer at once (the target lacks atoms the query needs) where one without would give
  // up.
  //
  // The number of matches Match(target, unique) would give, counted without building them
  // (the match limit and its warning apply).
  QZMatchCount CountMatches(const QZMolBase& target, bool unique, std::uint64_t stepBudget = 0) const;
  // SingleMatch: True, False, or Maybe when the budget ran out before a match was found.
  const QZTriState& SingleMatchWithin(const QZMolBase& target, std::uint64_t stepBudget) const;
  // Match; exhausted tells whether the budget ran out (the matches are those found before).
  QZSystem::QZIterBase<QZMatchBase>* MatchWithin(const QZMolBase& target, bool unique, std::uint64_t stepBudget,
                                                 bool& exhausted) const;


 private:
  friend struct QZSubSearchAccess;  // the matcher's own code reaches the state through it
  std::unique_ptr<QZSubSearchImpl> impl_;
};

}  // namespace QZChem
