/*
 * Supplies fallback behaviour for molecule kinds that do not override it: storage modes are
 * refused, the title is empty, and the reaction mark lives in generic data.
 */
#include "chem/model/mol.h"

#include "system/tags.h"

namespace QZChem {

bool QZMolBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZMolBase> || QZSystem::QZBase::IsBaseType(id);
}

QZSystem::QZBase* QZMolBase::CreateCopy() const { return CreateMolCopy(); }

// The qualified call bypasses virtual dispatch; a plain Clear() would run the derived class's and
// empty the whole molecule.
void QZMolBase::ClearData() { QZSystem::QZBase::Clear(); }

bool QZMolBase::Compress() { return false; }

bool QZMolBase::UnCompress() { return false; }

bool QZMolBase::HasAtoms() const { return NumAtoms() != 0; }

const char* QZMolBase::GetTitle() const { return ""; }

QZBondBase* QZMolBase::GetBond(const QZAtomBase* a, const QZAtomBase* b) const {
  return a != nullptr ? a->GetBond(b) : nullptr;
}

bool QZMolBase::SetRxn(bool rxn) { return SetData<bool>(QZSystem::QZTagRxn, rxn); }

bool QZMolBase::IsRxn() const { return GetData<bool>(QZSystem::QZTagRxn); }

// Recurses down the prerequisites: AtomStereo needs Chirality, then Aromaticity, then Rings.
// Matching is on the exact value, so a combined mask ends at the default after its any-bit test.
bool QZMolBase::IsPerceivedChain(unsigned flag) const {
  if (!IsPerceived(flag)) return false;
  switch (flag) {
    case PerceivedFlag::Aromaticity:
      return IsPerceivedChain(PerceivedFlag::Rings);
    case PerceivedFlag::AtomStereo:
    case PerceivedFlag::BondStereo:
      return IsPerceivedChain(PerceivedFlag::Chirality);
    case PerceivedFlag::Chirality:
    case PerceivedFlag::Hybridization:
      return IsPerceivedChain(PerceivedFlag::Aromaticity);
    default:
      return true;
  }
}

}  // namespace QZChem
