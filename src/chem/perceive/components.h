#pragma once
// Connected components of a molecule graph.

#include <cstddef>
#include <cstdint>
#include <span>

#include "system/stack_array.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

// Numbers the connected components of the molecule's live atoms 1, 2, ... in the order
// of each component's first atom (the molecule's atom order) and writes each atom's
// number at its index. The first GetMaxAtomIdx entries are written: entries of deleted
// or absent atom indices are 0. Answers the number of components (0 without atoms).
unsigned QZDetermineComponents(const QZMolBase& mol, int* parts);
unsigned QZDetermineComponents(const QZMolBase& mol, unsigned* parts);

// The components of a molecule, numbered as QZDetermineComponents numbers them, and on
// request its live atoms and bonds grouped by component, each group in the molecule's
// order. The atoms are listed once and the numbering and the grouping both work from
// that list. A graph molecule's atoms and bonds are read in their records, without
// iterators or virtual calls. Its arrays are scratch arrays (keep an index on the
// stack); the molecule must not change while the index is used.
class QZComponentIndex {
 public:
  explicit QZComponentIndex(const QZMolBase& mol);
  QZComponentIndex(const QZComponentIndex&) = delete;
  QZComponentIndex& operator=(const QZComponentIndex&) = delete;

  // The number of components.
  unsigned Count() const { return count_; }
  // By atom index below the molecule's GetMaxAtomIdx: the component number, 0 for none.
  std::span<const unsigned> Parts() const { return {parts_.data(), parts_.size()}; }

  // Groups the live atoms and bonds of the molecule the index was made from. A bond
  // belongs to the component of its ends when they share one, else to none.
  void Group();
  // After Group: the atoms and bonds of component `part` (none for 0 or beyond Count).
  std::span<const QZAtomBase* const> Atoms(unsigned part) const { return Slice(atoms_, atomStart_, part); }
  std::span<const QZBondBase* const> Bonds(unsigned part) const { return Slice(bonds_, bondStart_, part); }
  // After Group: whether every live atom and bond belongs to a component and the
  // grouping keeps the molecule's order: all components together are the molecule as
  // it is.
  bool InMoleculeOrder() const { return inOrder_; }

 private:
  void Number();
  void NumberRecords();

  template <class T>
  std::span<const T* const> Slice(const QZSystem::QZStackArray<const T*>& all,
                                  const QZSystem::QZStackArray<std::size_t>& start, unsigned part) const {
    if (part == 0 || part > count_) return {};
    return std::span<const T* const>(all.data() + start[part], start[part + 1] - start[part]);
  }

  const QZMolBase& mol_;
  bool records_ = false;  // a graph molecule without atoms marked deleted
  QZSystem::QZStackArray<const QZAtomBase*> order_;  // live atoms in molecule order
  std::size_t atomCount_ = 0;
  QZSystem::QZStackArray<unsigned> parts_;  // by atom index: component number, 0 none
  unsigned count_ = 0;
  QZSystem::QZStackArray<const QZAtomBase*> atoms_;
  QZSystem::QZStackArray<std::size_t> atomStart_;
  QZSystem::QZStackArray<const QZBondBase*> bonds_;
  QZSystem::QZStackArray<std::size_t> bondStart_;
  bool inOrder_ = false;
};

}  // namespace QZChem
