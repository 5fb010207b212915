#include "chem/perceive/small_ring_bond_stereo.h"

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_elements.h"
#include "chem/perceive/rings.h"
#include "system/tags.h"

namespace QZChem {

namespace {

constexpr unsigned kBondStereo = QZSystem::QZTagBondStereo;  // 64

// The first neighbour of `atom` other than `other`, in the atom's neighbour order.
QZAtomBase* OtherNeighbour(const QZAtomBase& atom, const QZAtomBase* other) {
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (nbrs->Target() != other) return nbrs->Target();
  return nullptr;
}

}  // namespace

bool QZClearSmallRingBondStereo(QZMolBase& mol) {
  std::vector<QZBondBase*> stereo;
  QZForEachBond(mol, [&](auto* bond) {
    // The ring flag first: it is a field, the stereo a data lookup.
    if (!bond->IsInRing() || !bond->HasStereoSpecified(kBondStereo)) return true;
    const unsigned size = QZBondSmallestRingSize(*bond);
    if (size != 0 && size < 7) stereo.push_back(bond);
    return true;
  });
  for (QZBondBase* bond : stereo) {
    QZAtomBase* begin = bond->GetBeginAtom();
    QZAtomBase* end = bond->GetEndAtom();
    if (begin == nullptr || end == nullptr) continue;
    QZAtomBase* beginRef = OtherNeighbour(*begin, end);
    QZAtomBase* endRef = OtherNeighbour(*end, begin);
    if (beginRef != nullptr && endRef != nullptr) bond->SetStereo({beginRef, endRef}, kBondStereo, 0);
  }
  return true;
}

}  // namespace QZChem
