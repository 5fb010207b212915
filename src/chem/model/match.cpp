/*
 * Holds the atom pairs and bond pairs of one match and hands them out through iterators that the
 * caller owns. The pattern and target views wrap the pair iterators of GetAtoms and GetBonds in a
 * converter, so they follow the order of the pairs. Either vector may be absent, which the helpers
 * turn into an empty iterator or a count of 0.
 */
#include "chem/model/match.h"

#include <utility>

#include "system/mapping_iterators.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

template <class Pair>
QZSystem::QZIterBase<Pair>* PairIter(std::vector<Pair>* pairs) {
  if (pairs == nullptr) return new QZSystem::QZEmptyIter<Pair>;
  return new QZSystem::QZVectorIter<Pair>(pairs);
}

template <class Pair>
std::unique_ptr<std::vector<Pair>> CopyPairs(unsigned count, QZSystem::QZIterBase<Pair>* iter) {
  // Owned before the count is tested, so the iterator is freed on the early return too.
  const std::unique_ptr<QZSystem::QZIterBase<Pair>> owned(iter);
  if (count == 0) return nullptr;
  auto pairs = std::make_unique<std::vector<Pair>>();
  pairs->reserve(count);
  // Copies the two pointers of each pair, so the new match refers to the same atoms and bonds.
  for (; iter->IsValid(); iter->Next()) pairs->push_back(*iter->Target());
  return pairs;
}

template <class Pair>
unsigned Size(const std::vector<Pair>* pairs) {
  return pairs != nullptr ? static_cast<unsigned>(pairs->size()) : 0;
}

}  // namespace

QZMatch::QZMatch(std::unique_ptr<AtomPairs> atoms, std::unique_ptr<BondPairs> bonds)
    : pairs_(std::make_unique<PairLists>()) {
  pairs_->atoms = std::move(atoms);
  pairs_->bonds = std::move(bonds);
}

QZMatch::~QZMatch() = default;

void QZMatch::Clear() {
  QZSystem::QZRoleSet::Clear();
  if (pairs_->atoms) pairs_->atoms->clear();
  if (pairs_->bonds) pairs_->bonds->clear();
}

bool QZMatch::IsValid() const { return NumAtoms() != 0 || NumBonds() != 0; }

unsigned QZMatch::NumAtoms() const { return Size(pairs_->atoms.get()); }

unsigned QZMatch::NumBonds() const { return Size(pairs_->bonds.get()); }

QZSystem::QZIterBase<QZAtomMatchPair>* QZMatch::GetAtoms() const { return PairIter(pairs_->atoms.get()); }

QZSystem::QZIterBase<QZBondMatchPair>* QZMatch::GetBonds() const { return PairIter(pairs_->bonds.get()); }

QZAtomIter* QZMatch::GetPatternAtoms() const {
  return new QZSystem::QZDerefPtrIter<MatchConvertP<QZAtomBase>>(MatchConvertP<QZAtomBase>(), GetAtoms());
}

QZBondIter* QZMatch::GetPatternBonds() const {
  return new QZSystem::QZDerefPtrIter<MatchConvertP<QZBondBase>>(MatchConvertP<QZBondBase>(), GetBonds());
}

QZAtomIter* QZMatch::GetTargetAtoms() const {
  // The converter returns the target as stored, which is null for a pair without one.
  return new QZSystem::QZDerefPtrIter<MatchConvertT<QZAtomBase>>(MatchConvertT<QZAtomBase>(), GetAtoms());
}

QZBondIter* QZMatch::GetTargetBonds() const {
  return new QZSystem::QZDerefPtrIter<MatchConvertT<QZBondBase>>(MatchConvertT<QZBondBase>(), GetBonds());
}

QZMatch* QZMatch::CreateCopy() const {
  auto copy = std::make_unique<QZMatch>(CopyPairs(NumAtoms(), GetAtoms()), CopyPairs(NumBonds(), GetBonds()));
  // The cast selects the assignment of the role set alone, since that of QZMatch is deleted; the
  // pairs were already copied by the constructor.
  static_cast<QZSystem::QZRoleSet&>(*copy) = *this;
  return copy.release();
}

}  // namespace QZChem
