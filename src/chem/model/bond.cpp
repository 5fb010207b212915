#include "chem/model/bond.h"

#include <memory>

#include "system/tags.h"

namespace QZChem {

namespace {

// One end of the rotatable-bond test: no triple bond, and more than one neighbour
// counted (heavy neighbours only, or every bond plus the implicit hydrogens).
bool EndPasses(const QZAtomBase& atom, bool countHydrogens) {
  unsigned count = 0;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    if (bond->GetOrder() == 3) return false;
    if (countHydrogens) {
      ++count;
    } else {
      const QZAtomBase* nbr = bond->GetNbr(&atom);
      if (nbr == nullptr || !nbr->IsHydrogen()) ++count;
    }
  }
  if (countHydrogens) count += atom.GetImplicitHCount();
  return count > 1;
}

}  // namespace

bool QZBondBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZBondBase> || QZSystem::QZBase::IsBaseType(id);
}

bool QZBondBase::SetInRing(bool inRing) {
  SetData<bool>(QZSystem::QZTagInRing, inRing);
  return true;
}

bool QZBondBase::SetChiral(bool chiral) {
  // A missing flag reads as not chiral, so clearing a flag that was never set stores nothing.
  if (chiral || HasData(QZSystem::QZTagChiral)) SetData<bool>(QZSystem::QZTagChiral, chiral);
  return true;
}

unsigned QZBondBase::GetBeginIdx() const {
  const QZAtomBase* begin = GetBeginAtom();
  return begin != nullptr ? begin->GetIdx() : kInvalidIdx;
}

unsigned QZBondBase::GetEndIdx() const {
  const QZAtomBase* end = GetEndAtom();
  return end != nullptr ? end->GetIdx() : kInvalidIdx;
}

bool QZBondBase::IsRotor() const { return IsRotor(false); }

bool QZBondBase::IsRotor(bool countHydrogens) const {
  if (IsInRing() || GetOrder() != 1) return false;
  const QZAtomBase* begin = GetBeginAtom();
  const QZAtomBase* end = GetEndAtom();
  if (begin == nullptr || end == nullptr) return false;
  return EndPasses(*begin, countHydrogens) && EndPasses(*end, countHydrogens);
}

bool QZBondBase::IsChiral() const { return GetData<bool>(QZSystem::QZTagChiral); }

}  // namespace QZChem
