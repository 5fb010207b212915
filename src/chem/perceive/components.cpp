#include "chem/perceive/components.h"

#include <algorithm>
#include <memory>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol.h"
#include "chem/model/mol_elements.h"

namespace QZChem {

namespace {

using QZSystem::QZStackArray;

// The index of a graph molecule's atom, read in its record.
unsigned RecordIdx(const QZAtomBase* atom) { return static_cast<const QZGraphAtom*>(atom)->GetRecord().index; }

template <class Number>
unsigned DetermineComponents(const QZMolBase& mol, Number* parts) {
  const QZComponentIndex index(mol);
  const std::span<const unsigned> numbers = index.Parts();
  for (std::size_t i = 0; i < numbers.size(); ++i) parts[i] = static_cast<Number>(numbers[i]);
  return index.Count();
}

// A counting sort by part number (partOf(element), 0 for none) of `size` elements;
// elements of part 0 are left out. start[p] becomes the offset of part p, start[p + 1]
// its end. True when every element has a part and the parts never decrease along the
// list: the grouping is then the list as it stands.
template <class T, class PartOf>
bool GroupBy(const T* const* from, std::size_t size, unsigned count, PartOf partOf, QZStackArray<const T*>& to,
             std::span<std::size_t> start) {
  std::fill(start.begin(), start.end(), std::size_t{0});
  QZStackArray<unsigned> parts(size);
  bool inOrder = true;
  unsigned previous = 1;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned part = partOf(from[i]);
    parts[i] = part;
    if (part == 0 || part > count) {
      inOrder = false;
      continue;
    }
    inOrder = inOrder && part >= previous;
    previous = part;
    ++start[part + 1];
  }
  for (std::size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
  if (inOrder) {
    std::copy(from, from + size, to.data());
    return true;
  }
  QZStackArray<std::size_t> next(start.size() - 1);
  std::copy(start.begin(), start.end() - 1, next.data());
  for (std::size_t i = 0; i < size; ++i)
    if (parts[i] != 0 && parts[i] <= count) to[next[parts[i]]++] = from[i];
  return false;
}

}  // namespace

unsigned QZDetermineComponents(const QZMolBase& mol, int* parts) { return DetermineComponents(mol, parts); }

unsigned QZDetermineComponents(const QZMolBase& mol, unsigned* parts) { return DetermineComponents(mol, parts); }

QZComponentIndex::QZComponentIndex(const QZMolBase& mol)
    : mol_(mol), order_(mol.NumAtoms()), parts_(mol.GetMaxAtomIdx()), atoms_(order_.size()),
      atomStart_(order_.size() + 2), bonds_(mol.NumBonds()), bondStart_(order_.size() + 2) {
  const QZGraphStore* store = QZGraphStoreOf(mol);
  if (store != nullptr && store->AtomList().size() == order_.size()) {
    records_ = true;
    const std::span<QZAtomBase* const> atoms = store->AtomList();
    std::copy(atoms.begin(), atoms.end(), order_.data());
    atomCount_ = atoms.size();
  } else {
    std::unique_ptr<QZAtomIter> at(mol.GetAtoms());
    for (; at->IsValid() && atomCount_ < order_.size(); at->Next()) order_[atomCount_++] = at->Target();
  }
  std::fill(parts_.data(), parts_.data() + parts_.size(), 0u);
  if (records_)
    NumberRecords();
  else
    Number();
}

// A flood fill over the listed atoms, each numbered when it is first reached, on an
// explicit stack that thereby holds every atom at most once. Atoms outside the index
// range stay 0 (none).
void QZComponentIndex::Number() {
  const std::size_t bound = parts_.size();
  QZStackArray<const QZAtomBase*> stack(bound);
  for (std::size_t i = 0; i < atomCount_; ++i) {
    const QZAtomBase* start = order_[i];
    const unsigned startIdx = start->GetIdx();
    if (startIdx >= bound || parts_[startIdx] != 0) continue;
    ++count_;
    parts_[startIdx] = count_;
    std::size_t top = 0;
    stack[top++] = start;
    while (top != 0) {
      const QZAtomBase* atom = stack[--top];
      // A bond without its other end leads nowhere; an index out of range is not ours.
      for (const QZNbrLink& link : QZAtomNbrs(*atom)) {
        if (link.nbr == nullptr || link.nbrIdx >= bound || parts_[link.nbrIdx] != 0) continue;
        parts_[link.nbrIdx] = count_;
        stack[top++] = link.nbr;
      }
    }
  }
}

// Number for a graph molecule: its atoms are all graph atoms and their bonds graph bonds
// joining atoms of the molecule (QZAtomNbrs reads them the same way), so each atom's
// bond list and each bond's ends are read in the records.
void QZComponentIndex::NumberRecords() {
  const std::size_t bound = parts_.size();
  unsigned* const parts = parts_.data();
  QZStackArray<const QZAtomBase*> stack(bound);
  for (std::size_t i = 0; i < atomCount_; ++i) {
    const QZAtomBase* start = order_[i];
    const unsigned startIdx = RecordIdx(start);
    if (startIdx >= bound || parts[startIdx] != 0) continue;
    const unsigned part = ++count_;
    parts[startIdx] = part;
    std::size_t top = 0;
    stack[top++] = start;
    while (top != 0) {
      const QZAtomBase* atom = stack[--top];
      const QZAtomBaseImpl& record = static_cast<const QZGraphAtom*>(atom)->GetRecord();
      const bool filter = record.deletedBonds != 0;
      for (QZBondBase* bond : record.bonds) {
        if (filter && bond->IsDeleted()) continue;
        const QZBondBaseImpl& b = static_cast<const QZGraphBond*>(bond)->GetRecord();
        const QZAtomBase* nbr = b.begin == atom ? b.end : b.end == atom ? b.begin : nullptr;
        if (nbr == nullptr) continue;
        const unsigned nbrIdx = RecordIdx(nbr);
        if (nbrIdx >= bound || parts[nbrIdx] != 0) continue;
        parts[nbrIdx] = part;
        stack[top++] = nbr;
      }
    }
  }
}

void QZComponentIndex::Group() {
  const std::size_t bound = parts_.size();
  const unsigned* const parts = parts_.data();
  const auto partOf = [&](unsigned idx) -> unsigned { return idx < bound ? parts[idx] : 0; };
  const std::span<std::size_t> atomStarts(atomStart_.data(), std::size_t{count_} + 2);
  const std::span<std::size_t> bondStarts(bondStart_.data(), std::size_t{count_} + 2);
  bool atomsInOrder = false;
  bool bondsInOrder = false;
  const QZGraphStore* store = records_ ? QZGraphStoreOf(mol_) : nullptr;
  if (store != nullptr && store->BondList().size() == bonds_.size()) {
    atomsInOrder = GroupBy<QZAtomBase>(order_.data(), atomCount_, count_,
                                       [&](const QZAtomBase* atom) { return partOf(RecordIdx(atom)); }, atoms_,
                                       atomStarts);
    const auto bondPart = [&](const QZBondBase* bond) -> unsigned {
      const QZBondBaseImpl& b = static_cast<const QZGraphBond*>(bond)->GetRecord();
      const unsigned p = b.begin != nullptr ? partOf(RecordIdx(b.begin)) : 0;
      const unsigned q = b.end != nullptr ? partOf(RecordIdx(b.end)) : 0;
      return p == q ? p : 0;
    };
    const std::span<QZBondBase* const> bonds = store->BondList();
    bondsInOrder = GroupBy<QZBondBase>(bonds.data(), bonds.size(), count_, bondPart, bonds_, bondStarts);
  } else {
    atomsInOrder = GroupBy<QZAtomBase>(order_.data(), atomCount_, count_,
                                       [&](const QZAtomBase* atom) { return partOf(atom->GetIdx()); }, atoms_,
                                       atomStarts);
    QZStackArray<const QZBondBase*> bonds(bonds_.size());
    std::size_t bondCount = 0;
    std::unique_ptr<QZBondIter> bt(mol_.GetBonds());
    for (; bt->IsValid() && bondCount < bonds.size(); bt->Next()) bonds[bondCount++] = bt->Target();
    const auto bondPart = [&](const QZBondBase* b) -> unsigned {
      const unsigned p = partOf(b->GetBeginIdx());
      return p == partOf(b->GetEndIdx()) ? p : 0;
    };
    bondsInOrder = GroupBy<QZBondBase>(bonds.data(), bondCount, count_, bondPart, bonds_, bondStarts);
  }
  inOrder_ = atomsInOrder && bondsInOrder;
}

}  // namespace QZChem
