/*
 * Keeps an object's groups as one vector of shared pointers in its generic data, and finds,
 * extends, deletes and copies that vector. The same tag id names both the outer container and the
 * item inside it, so code that stores and code that looks up must agree on it. QZAddGroup relies
 * on QZGetGroupData to choose between appending to a stored vector and storing a first one through
 * QZSetGroupData.
 */
#include "chem/model/group_data.h"

#include <utility>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/tag_data.h"
#include "system/tags.h"

namespace QZChem {

const char* QZGetGroupTagName() { return "QZGroup"; }

const char* QZGetGroupPODTagName() { return "QZGroupPOD"; }

unsigned QZGetGroupTag() {
  static const unsigned tag = QZSystem::QZGetTagId(QZGetGroupTagName());
  return tag;
}

QZGroupVector* QZGetGroupData(const QZSystem::QZBase& object) {
  const unsigned tag = QZGetGroupTag();
  for (const QZTagData* container : TagDataDetail::Containers(object, tag)) {
    if (container->FindData(tag) == nullptr) continue;
    // The caller owns the iterator, so the unique_ptr also frees it on the early return inside the
    // loop.
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(container->GetDataIterByTag(tag));
    for (; items->IsValid(); items->Next()) {
      QZSystem::QZBaseData* item = items->Target();
      // The cast below is valid only once the type id has matched.
      if (item->GetTypeId() == QZSystem::QZTypeId<QZGroupVector>)
        return &static_cast<QZSystem::QZBaseDataT<QZGroupVector>*>(item)->GetValue();
      QZSystem::QZWarnDataTypeMismatch();
    }
  }
  return nullptr;
}

bool QZSetGroupData(QZSystem::QZBase& object, unsigned itemTag, const QZGroupVector& groups, unsigned containerTag) {
  return TagDataDetail::SetItem<QZGroupVector>(object, itemTag, groups, containerTag);
}

bool QZAddGroup(QZMolBase& mol, std::unique_ptr<QZGroupBase> group) {
  if (!group) return false;
  // The pointer leads into the stored vector itself, so appending changes the object's data
  // without another QZSetGroupData call.
  if (QZGroupVector* groups = QZGetGroupData(mol)) {
    groups->emplace_back(std::move(group));
    return true;
  }
  const QZGroupVector groups{QZSystem::QZSharedPtr<QZGroupBase>(std::move(group))};
  // On failure the vector, and with it the group, goes.
  return QZSetGroupData(mol, QZGetGroupTag(), groups, QZGetGroupTag());
}

bool QZDeleteGroupData(QZSystem::QZBase& object) {
  object.DeleteData(QZGetGroupTag());
  return true;
}

bool QZAppendGroups(QZMolBase& destination, const QZMolBase& source, QZAtomBase* const* atomMap,
                    QZBondBase* const* bondMap) {
  if (source.NumGroups() == 0) return true;
  const unsigned maxAtom = source.GetMaxAtomIdx();
  const unsigned maxBond = source.GetMaxBondIdx();
  std::unique_ptr<QZGroupIter> groups(source.GetGroups());
  for (; groups->IsValid(); groups->Next()) {
    const QZGroupBase* group = groups->Target();
    std::vector<QZAtomBase*> atoms;
    std::vector<QZBondBase*> bonds;
    {
      std::unique_ptr<QZAtomIter> members(group->GetAtoms());
      for (; members->IsValid(); members->Next()) {
        const QZAtomBase* atom = members->Target();
        // The maps cover the source's own atoms only.
        if (atom->GetParent() == &source && atom->GetIdx() < maxAtom) atoms.push_back(atomMap[atom->GetIdx()]);
      }
    }
    {
      std::unique_ptr<QZBondIter> members(group->GetBonds());
      for (; members->IsValid(); members->Next()) {
        const QZBondBase* bond = members->Target();
        if (bond->GetParent() == &source && bond->GetIdx() < maxBond) bonds.push_back(bondMap[bond->GetIdx()]);
      }
    }
    // Members that belong to another molecule were left out above, so a group made of nothing else
    // ends here.
    if (atoms.empty() && bonds.empty()) continue;
    // NewGroup can answer null, as a multi-conformer molecule does without an active conformer;
    // the generic data is carried over only when there is a copy.
    if (QZGroupBase* copy = destination.NewGroup(group->GetGroupType(), atoms, bonds)) copy->ReplaceData(*group);
  }
  return true;
}

}  // namespace QZChem
