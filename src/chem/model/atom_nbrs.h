#pragma once
// An atom's live bonds as a range for the inner loops of perception: each link holds
// the bond, the atom across it and the indices of both, in the atom's bond order.
//
// The atoms of the editable molecules (QZAtomTmplt<QZAtomBaseImpl>) are walked in their
// records: no iterator object, and no virtual call per link. Their bonds are the bonds
// their molecule's store made (QZBondTmplt<QZBondBaseImpl>), joining atoms of that
// molecule, which is what the store's NewBond asks of its callers. Atoms of other
// classes have their bonds listed once through their bond iterator.
//
// The range borrows the atom's bond list: it and its iterators are valid while the
// atom's bonds do not change. Moving the range keeps its iterators valid.

#include <cstddef>
#include <iterator>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_tmplt.h"
#include "chem/model/bond.h"
#include "chem/model/bond_tmplt.h"

namespace QZChem {

// One live bond of an atom, seen from the atom.
struct QZNbrLink {
  QZBondBase* bond;
  QZAtomBase* nbr;  // null when the bond has no other end
  unsigned bondIdx;
  unsigned nbrIdx;  // QZBondBase::kInvalidIdx without a neighbour
};

class QZAtomNbrs {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = QZNbrLink;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = QZNbrLink;

    iterator() = default;

    QZNbrLink operator*() const {
      QZBondBase* bond = *pos_;
      if (!records_) {
        QZAtomBase* nbr = bond->GetNbr(atom_);
        return {bond, nbr, bond->GetIdx(), nbr != nullptr ? nbr->GetIdx() : QZBondBase::kInvalidIdx};
      }
      const QZBondBaseImpl& b = static_cast<const QZBondTmplt<QZBondBaseImpl>*>(bond)->GetRecord();
      QZAtomBase* nbr = b.begin == atom_ ? b.end : b.end == atom_ ? b.begin : nullptr;
      const unsigned nbrIdx = nbr != nullptr ? static_cast<const QZAtomTmplt<QZAtomBaseImpl>*>(nbr)->GetRecord().index
                                             : QZBondBase::kInvalidIdx;
      return {bond, nbr, b.index, nbrIdx};
    }
    iterator& operator++() {
      ++pos_;
      SkipDeleted();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return pos_ == other.pos_; }

   private:
    friend class QZAtomNbrs;
    iterator(QZBondBase* const* pos, QZBondBase* const* end, const QZAtomBase* atom, bool records, bool filter)
        : pos_(pos), end_(end), atom_(atom), records_(records), filter_(filter) {
      SkipDeleted();
    }
    // Passes over the bonds marked deleted; tested only while the atom has some.
    void SkipDeleted() {
      if (filter_)
        while (pos_ != end_ && (*pos_)->IsDeleted()) ++pos_;
    }

    QZBondBase* const* pos_ = nullptr;
    QZBondBase* const* end_ = nullptr;
    const QZAtomBase* atom_ = nullptr;
    bool records_ = false;
    bool filter_ = false;
  };

  explicit QZAtomNbrs(const QZAtomBase& atom) : atom_(&atom) {
    if (atom.GetTypeId() == QZAtomTmplt<QZAtomBaseImpl>::TypeId()) {
      const QZAtomBaseImpl& r = static_cast<const QZAtomTmplt<QZAtomBaseImpl>&>(atom).GetRecord();
      first_ = r.bonds.begin();
      last_ = r.bonds.end();
      records_ = true;
      filter_ = r.deletedBonds != 0;
    } else {
      ListBonds();
    }
  }
  QZAtomNbrs(QZAtomNbrs&&) noexcept = default;
  QZAtomNbrs& operator=(QZAtomNbrs&&) noexcept = default;
  QZAtomNbrs(const QZAtomNbrs&) = delete;
  QZAtomNbrs& operator=(const QZAtomNbrs&) = delete;

  iterator begin() const { return iterator(first_, last_, atom_, records_, filter_); }
  iterator end() const { return iterator(last_, last_, atom_, records_, false); }

 private:
  // The live bonds of an atom of another class, through its iterator.
  void ListBonds();

  const QZAtomBase* atom_;
  QZBondBase* const* first_ = nullptr;
  QZBondBase* const* last_ = nullptr;
  bool records_ = false;
  bool filter_ = false;
  std::vector<QZBondBase*> listed_;
};

}  // namespace QZChem
