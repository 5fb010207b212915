#pragma once
// Finding an atom, bond or conformer of a molecule by its position in iteration order,
// as the per-element records name them.

#include <cstdint>
#include <memory>

#include "chem/binary/record_framing.h"
#include "chem/model/predicates.h"
#include "system/predicate.h"

namespace QZChem {

// The element at a position of mol's elements (count of them): constant time on a
// molecule whose positions are its indices, else the element whose index is the
// position. Null, with result set, when there is none: pastEnd for a position at or
// beyond count, QZBNoParentClass when no element has that index.
template <class Element, class Mol, class Iter>
Element* QZBElementAt(Iter* (Mol::*elements)() const,
                      Element* (Mol::*byIdx)(const QZSystem::QZUnaryPredicate<Element>&) const, const Mol& mol,
                      unsigned count, std::uint64_t position, QZBReturn pastEnd, QZBReturn& result) {
  if (position >= count) {
    result = pastEnd;
    return nullptr;
  }
  std::unique_ptr<Iter> it((mol.*elements)());
  it->Advance(static_cast<unsigned>(position));
  Element* element = it->IsValid() ? it->Target() : nullptr;
  if (element == nullptr) {
    result = pastEnd;
    return nullptr;
  }
  if (element->GetIdx() != position) element = (mol.*byIdx)(QZHasIdx<Element>(static_cast<int>(position)));
  if (element == nullptr) result = QZBNoParentClass;
  return element;
}

}  // namespace QZChem
