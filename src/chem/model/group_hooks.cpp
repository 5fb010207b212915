#include "chem/model/group_hooks.h"

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/group.h"
#include "chem/model/group_data.h"
#include "chem/model/mol.h"
#include "chem/model/tag_data.h"
#include "system/predicate.h"

namespace QZChem {

namespace {

// The molecule that holds the source's atoms: the source itself, or the molecule of a
// conformer.
const QZMolBase* AtomOwner(const QZMolBase& source) {
  const QZAtomBase* atom = source.GetAtom(QZSystem::QZIsTrue<QZAtomBase>());
  return atom != nullptr ? atom->GetParent() : &source;
}

// The map entry of a member of the source, or null; members of another molecule (or
// beyond the source's indices) have no entry in maps indexed by the source's indices.
template <class Elem>
Elem* Mapped(const Elem* member, const QZMolBase* owner, Elem* const* map, unsigned count) {
  if (member->GetParent() != owner) return nullptr;
  const unsigned idx = member->GetIdx();
  return idx < count ? map[idx] : nullptr;
}

}  // namespace

bool QZPurgeDeletedGroups(QZMolBase& mol) {
  const QZGroupVector* groups = QZGetGroupData(mol);
  if (groups == nullptr) return true;
  QZGroupVector kept;
  kept.reserve(groups->size());
  for (const QZSystem::QZSharedPtr<QZGroupBase>& group : *groups) {
    if (!group || group->IsDeleted()) continue;
    group->PurgeDeleted();
    kept.push_back(group);
  }
  // The dropped groups go with their last use.
  QZMergeGroupData(mol);
  if (!kept.empty()) QZSetGroupData(mol, QZGetGroupTag(), kept, QZGetGroupTag());
  return true;
}

bool QZCopyGroups(QZMolBase& destination, const QZMolBase& source, QZAtomBase* const* atomMap,
                  QZBondBase* const* bondMap) {
  if (&destination == &source) return true;
  // Whatever group vectors the destination holds (after a copy of generic data they
  // are the source's, shared) go first, from every container.
  QZMergeGroupData(destination);
  if (source.NumGroups() == 0) return true;

  const unsigned maxAtom = source.GetMaxAtomIdx();
  const unsigned maxBond = source.GetMaxBondIdx();
  const QZMolBase* owner = AtomOwner(source);
  QZGroupVector copies;
  std::unique_ptr<QZGroupIter> groups(source.GetGroups());
  for (; groups->IsValid(); groups->Next()) {
    const QZGroupBase* group = groups->Target();
    std::vector<QZAtomBase*> atoms;
    std::vector<QZBondBase*> bonds;
    {
      std::unique_ptr<QZAtomIter> members(group->GetAtoms());
      for (; members->IsValid(); members->Next())
        if (QZAtomBase* image = Mapped(members->Target(), owner, atomMap, maxAtom)) atoms.push_back(image);
    }
    {
      std::unique_ptr<QZBondIter> members(group->GetBonds());
      for (; members->IsValid(); members->Next()) {
        const QZBondBase* bond = members->Target();
        QZBondBase* image = Mapped(bond, owner, bondMap, maxBond);
        const unsigned begin = bond->GetBeginIdx();
        const unsigned end = bond->GetEndIdx();
        if (image != nullptr && begin < maxAtom && end < maxAtom && atomMap[begin] != nullptr &&
            atomMap[end] != nullptr)
          bonds.push_back(image);
      }
    }
    if (atoms.empty() && bonds.empty()) continue;
    QZMolBase* parent = !atoms.empty() ? atoms.front()->GetParent() : bonds.front()->GetParent();
    auto copy = std::make_unique<QZGroupImpl>(parent, group->GetGroupType(), atoms, bonds);
    copy->ReplaceData(*group);
    copies.emplace_back(std::move(copy));
  }
  if (!copies.empty()) QZSetGroupData(destination, QZGetGroupTag(), copies, QZGetGroupTag());
  return true;
}

bool QZMergeGroupData(QZSystem::QZBase& object) {
  QZDeleteTagData(object, QZGetGroupTag(), QZGetGroupTag());
  return true;
}

}  // namespace QZChem
