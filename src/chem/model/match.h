#pragma once
// Match objects: one match of a substructure search, the pairs of pattern and target
// atoms and of pattern and target bonds that map the query onto the searched molecule.
//
// The search fills the atom pairs in the order of the query's atoms and the bond pairs
// in the order of its bonds; users rely on that order. A pair's target may be null.

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "system/iterator.h"
#include "system/mem_pool.h"
#include "system/role_set.h"

namespace QZChem {

template <class T>
struct QZMatchPair {
  T* pattern = nullptr;
  T* target = nullptr;
};

using QZAtomMatchPair = QZMatchPair<QZAtomBase>;
using QZBondMatchPair = QZMatchPair<QZBondBase>;

// Maps a pair to its pattern element (MatchConvertP) or its target element (MatchConvertT).
template <class T>
struct MatchConvertP {
  using argument_type = QZMatchPair<T>*;
  using result_type = T*;
  T* operator()(QZMatchPair<T>* pair) const { return pair->pattern; }
};

template <class T>
struct MatchConvertT {
  using argument_type = QZMatchPair<T>*;
  using result_type = T*;
  T* operator()(QZMatchPair<T>* pair) const { return pair->target; }
};

// The interface through which users see a match. Every iterator is owned by the caller
// and refers to the match, which must outlive it.
class QZMatchBase {
 public:
  virtual ~QZMatchBase() = default;
  virtual void Clear() = 0;
  // True when the match holds at least one atom pair or one bond pair.
  virtual bool IsValid() const = 0;
  virtual unsigned NumAtoms() const = 0;
  virtual unsigned NumBonds() const = 0;
  virtual QZSystem::QZIterBase<QZAtomMatchPair>* GetAtoms() const = 0;
  virtual QZSystem::QZIterBase<QZBondMatchPair>* GetBonds() const = 0;
  virtual QZAtomIter* GetPatternAtoms() const = 0;
  virtual QZBondIter* GetPatternBonds() const = 0;
  virtual QZAtomIter* GetTargetAtoms() const = 0;
  virtual QZBondIter* GetTargetBonds() const = 0;
  // A new, independent match owned by the caller.
  virtual QZMatchBase* CreateCopy() const = 0;

 protected:
  QZMatchBase() = default;
  QZMatchBase(const QZMatchBase&) = default;
  QZMatchBase& operator=(const QZMatchBase&) = default;
};

// The match the search creates. Match objects and their pair-list records come from
// the small-object pools: a match may be deleted on any thread.
class QZMatch : public QZMatchBase, public QZSystem::QZRoleSet, public QZSystem::QZPoolAllocated<QZMatch> {
 public:
  using AtomPairs = std::vector<QZAtomMatchPair>;
  using BondPairs = std::vector<QZBondMatchPair>;

  // Takes ownership of both pair vectors; either may be null (no pairs of that kind).
  QZMatch(std::unique_ptr<AtomPairs> atoms, std::unique_ptr<BondPairs> bonds);
  QZMatch(const QZMatch&) = delete;
  QZMatch& operator=(const QZMatch&) = delete;
  ~QZMatch() override;

  // Clears the roles and empties both vectors; an absent vector stays absent.
  void Clear() override;
  bool IsValid() const override;
  unsigned NumAtoms() const override;
  unsigned NumBonds() const override;
  // The pairs in place: the match must outlive these iterators. An absent vector gives
  // an empty iterator.
  QZSystem::QZIterBase<QZAtomMatchPair>* GetAtoms() const override;
  QZSystem::QZIterBase<QZBondMatchPair>* GetBonds() const override;
  // Mapping iterators around this match's (virtual) GetAtoms and GetBonds.
  QZAtomIter* GetPatternAtoms() const override;
  QZBondIter* GetPatternBonds() const override;
  QZAtomIter* GetTargetAtoms() const override;
  QZBondIter* GetTargetBonds() const override;
  // A new match with copies of the roles and of the pairs that GetAtoms and GetBonds
  // yield; a match without pairs of a kind copies to one without that vector.
  QZMatch* CreateCopy() const override;

 private:
  struct PairLists : QZSystem::QZPoolAllocated<PairLists> {
    std::unique_ptr<AtomPairs> atoms;
    std::unique_ptr<BondPairs> bonds;
  };

  std::unique_ptr<PairLists> pairs_;
};

}  // namespace QZChem
