#pragma once
// QZAtomBondSet: an ordered, duplicate-free collection of atoms and bonds of one
// molecule: the member list of a group and the selections of the perception and
// format code. It refers to elements the molecule owns and never owns them.
//
// The set's molecule is not stored but derived on each use: the parent of the first
// atom that is neither null nor deleted, or, only while the atom list is empty, of the
// first such bond. A set without such a member accepts elements of any molecule.
//
// A set holds plain pointers: a molecule purge leaves dangling entries in sets that are
// not the molecule's own groups (which the purge cleans first).

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "system/role_set.h"

namespace QZChem {

class QZMolBase;

class QZAtomBondSet : public QZSystem::QZRoleSet {
 public:
  QZAtomBondSet() = default;
  // Offers every atom, then every bond, to AddAtom / AddBond (refusals are silent).
  // Takes ownership of both iterators (either may be null) and deletes them.
  QZAtomBondSet(QZAtomIter* atoms, QZBondIter* bonds);
  // A copy of the other set with each member replaced by the map entry at its index
  // (maps as filled by the molecule copies: indexed by source index, covering every
  // index of the other set's molecule); entries go through the AddAtom / AddBond tests.
  // A null map copies that list unchanged.
  QZAtomBondSet(const QZAtomBondSet& other, QZAtomBase* const* atomMap, QZBondBase* const* bondMap);
  QZAtomBondSet(const QZAtomBondSet& other) = default;
  QZAtomBondSet& operator=(const QZAtomBondSet& other);
  ~QZAtomBondSet() override = default;

  // A new heap set with copies of the roles and lists, owned by the caller.
  virtual QZAtomBondSet* CreateCopy() const;
  // Clears the roles, then both lists.
  virtual void Clear();
  virtual void ClearAtomsAndBonds();
  virtual void ClearAtoms();
  virtual void ClearBonds();

  // False for a null or deleted element, one of another molecule than the set's, or one
  // already present; otherwise appended.
  bool AddAtom(QZAtomBase* atom);
  bool AddBond(QZBondBase* bond);
  // True when at least one element was added.
  bool AddAtoms(const std::vector<QZAtomBase*>& atoms);
  bool AddBonds(const std::vector<QZBondBase*>& bonds);

  // False for a null element, an empty list, an element of another molecule than the
  // set's, or an absent element; otherwise removed, the others keeping their order.
  bool RemoveAtom(const QZAtomBase* atom);
  bool RemoveBond(const QZBondBase* bond);
  // Removes every atom and bond of the other set; true when anything was removed. Sets
  // of two different molecules give a warning and remove nothing.
  bool Remove(const QZAtomBondSet& other);

  bool HasAtom(const QZAtomBase* atom) const;
  bool HasBond(const QZBondBase* bond) const;
  unsigned NumAtoms() const { return static_cast<unsigned>(atoms_.list.size()); }
  unsigned NumBonds() const { return static_cast<unsigned>(bonds_.list.size()); }
  bool IsEmpty() const { return atoms_.list.empty() && bonds_.list.empty(); }
  unsigned CountAtoms(const QZAtomPred& pred) const;
  unsigned CountBonds(const QZBondPred& pred) const;

  // Iterators over the set's own lists, owned by the caller; the set must outlive them.
  // An empty list gives an empty iterator. The predicate is copied.
  QZAtomIter* GetAtoms() const;
  QZAtomIter* GetAtoms(const QZAtomPred& pred) const;
  QZBondIter* GetBonds() const;
  QZBondIter* GetBonds(const QZBondPred& pred) const;

  // The set's molecule as described above, or null.
  QZMolBase* GetParent() const;
  // Drops every null and deleted entry, keeping the order of the rest. Answers true.
  bool PurgeDeleted();

 private:
  // The entries in insertion order and, once there are more than kIndexedSize of them, a
  // hash set of the same pointers, so that the duplicate test of an addition stays cheap
  // and filling a large set takes time in proportion to its size.
  template <class Elem>
  struct Members {
    static constexpr std::size_t kIndexedSize = 16;

    bool Contains(const Elem* e) const;
    void Append(Elem* e);
    bool Erase(const Elem* e);
    void Clear();
    void DropDeleted();

    std::vector<Elem*> list;
    std::unordered_set<const Elem*> index;  // empty while the list is short
  };

  Members<QZAtomBase> atoms_;
  Members<QZBondBase> bonds_;
};

}  // namespace QZChem
