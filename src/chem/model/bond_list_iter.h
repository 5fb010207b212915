#pragma once
// Iterators over an atom's bond list: its bonds, or its neighbours (each bond's other
// end seen from the atom). They borrow the list and re-read its size at every step.
//
// The skipping kind passes over bonds marked deleted; atoms hand it out only while some
// bond of theirs is marked, so walking an atom without deletions never tests a mark. A
// null entry ends the walk in either direction, as in the filtered vector iterator.

#include <cstdint>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/bond_list.h"
#include "system/iterator.h"
#include "system/mem_pool.h"

namespace QZChem {

namespace BondListIterDetail {

template <class Elem>
struct Project;

template <>
struct Project<QZBondBase> {
  static QZBondBase* Get(QZBondBase* bond, const QZAtomBase*) { return bond; }
};

template <>
struct Project<QZAtomBase> {
  static QZAtomBase* Get(QZBondBase* bond, const QZAtomBase* atom) {
    return bond != nullptr ? bond->GetNbr(atom) : nullptr;
  }
};

}  // namespace BondListIterDetail

// Every bond of the list (or its other end), deleted ones included.
template <class Elem>
class QZBondListIter final : public QZSystem::QZOffsetIterBase<Elem>,
                             public QZSystem::QZPoolAllocated<QZBondListIter<Elem>> {
 public:
  QZBondListIter(const QZBondList* list, const QZAtomBase* atom) : list_(list), atom_(atom) {}

  QZBondListIter* CreateCopy() const override { return new QZBondListIter(*this); }
  QZSystem::QZIterBase<Elem>& ToLast() override {
    this->offset_ = list_->size() - 1;
    return *this;
  }
  Elem* Target() const override {
    return BondListIterDetail::Project<Elem>::Get((*list_)[this->offset_], atom_);
  }
  bool IsValid() const override { return this->offset_ < list_->size(); }

 private:
  const QZBondList* list_;
  const QZAtomBase* atom_;
};

// The live bonds of the list (or their other ends).
template <class Elem>
class QZLiveBondListIter final : public QZSystem::QZIterBase<Elem>,
                                 public QZSystem::QZPoolAllocated<QZLiveBondListIter<Elem>> {
 public:
  using QZSystem::QZIterBase<Elem>::Advance;
  using QZSystem::QZIterBase<Elem>::Retreat;

  QZLiveBondListIter(const QZBondList* list, const QZAtomBase* atom) : list_(list), atom_(atom) {
    const std::uint32_t size = list_->size();
    while (index_ < size && Skips(index_)) ++index_;
    if (index_ >= size) index_ = size - 1;
  }

  QZLiveBondListIter* CreateCopy() const override { return new QZLiveBondListIter(*this); }

  QZSystem::QZIterBase<Elem>& Next() override {
    const std::uint32_t size = list_->size();
    do {
      if (++index_ >= size || (*list_)[index_] == nullptr) break;
    } while ((*list_)[index_]->IsDeleted());
    return *this;
  }
  QZSystem::QZIterBase<Elem>& Prev() override {
    const std::uint32_t size = list_->size();
    do {
      if (--index_ >= size || (*list_)[index_] == nullptr) break;
    } while ((*list_)[index_]->IsDeleted());
    return *this;
  }
  QZSystem::QZIterBase<Elem>& Advance(unsigned n) override {
    for (; n != 0; --n) Next();
    return *this;
  }
  QZSystem::QZIterBase<Elem>& Retreat(unsigned n) override {
    for (; n != 0; --n) Prev();
    return *this;
  }
  QZSystem::QZIterBase<Elem>& ToFirst() override {
    const std::uint32_t size = list_->size();
    index_ = 0;
    while (index_ < size && Skips(index_)) ++index_;
    return *this;
  }
  QZSystem::QZIterBase<Elem>& ToLast() override {
    const std::uint32_t size = list_->size();
    index_ = size - 1;
    while (index_ < size && Skips(index_)) --index_;
    return *this;
  }

  Elem* Target() const override {
    return BondListIterDetail::Project<Elem>::Get((*list_)[index_], atom_);
  }
  bool IsValid() const override {
    return index_ < list_->size() && (*list_)[index_] != nullptr && !(*list_)[index_]->IsDeleted();
  }

 private:
  // A live bond further on: keep going. A null entry stops the walk.
  bool Skips(std::uint32_t i) const { return (*list_)[i] != nullptr && (*list_)[i]->IsDeleted(); }

  const QZBondList* list_;
  const QZAtomBase* atom_;
  std::uint32_t index_ = 0;
};

}  // namespace QZChem
