// The group operations of a molecule, on the group vector in its own generic data.

#include <memory>
#include <vector>

#include "chem/model/atom_bond_set.h"
#include "chem/model/group.h"
#include "chem/model/group_data.h"
#include "chem/model/mol.h"
#include "system/error_handler.h"
#include "system/iterator.h"
#include "system/predicate.h"
#include "system/tags.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

constexpr const char* kNewGroup = "QZMolBase::NewGroup()";

void WarnEmptyGroup() { QZSystem::QZGlobalErrorHandler.Warning("%s not allowed to create an empty group!", kNewGroup); }

void WarnEmptyMolecule() {
  QZSystem::QZGlobalErrorHandler.Warning("%s not allowed to create an group for an empty molecule!", kNewGroup);
}

// The first live atom, or null when the molecule has none or all are marked deleted. Callers use
// it both as the emptiness test and to reach the parent that groups are compared by.
QZAtomBase* FirstAtom(const QZMolBase& mol) { return mol.GetAtom(QZSystem::QZIsTrue<QZAtomBase>()); }

// Creates the group with the first atom's molecule as parent; stores and answers it when
// it accepted a member of a kind the form asks for.
QZGroupBase* MakeGroup(QZMolBase& mol, unsigned type, const std::vector<QZAtomBase*>& atoms,
                       const std::vector<QZBondBase*>& bonds, bool acceptAtoms, bool acceptBonds) {
  const QZAtomBase* first = FirstAtom(mol);
  if (first == nullptr) {
    WarnEmptyMolecule();
    return nullptr;
  }
  // The parent comes from the atom, not from mol, which matches the comparison DeleteGroup makes
  // later.
  auto group = std::make_unique<QZGroupImpl>(first->GetParent(), type, atoms, bonds);
  // Counted after construction because the group may refuse members. If three bonds are passed and
  // all are refused, NumBonds() is 0, so the caller gets a warning and null, and the unique_ptr
  // frees the group.
  if (!((acceptAtoms && group->NumAtoms() > 0) || (acceptBonds && group->NumBonds() > 0))) {
    WarnEmptyGroup();
    return nullptr;
  }
  // Taken before the move, which leaves the unique_ptr empty. The group data owns the group from
  // then on, so the caller must not delete the result.
  QZGroupBase* made = group.get();
  return QZAddGroup(mol, std::move(group)) ? made : nullptr;
}

}  // namespace

// Walks the whole vector at each call, because groups marked deleted keep their entries and null
// entries are possible.
unsigned QZMolBase::NumGroups() const {
  const QZGroupVector* groups = QZGetGroupData(*this);
  if (groups == nullptr) return 0;
  unsigned count = 0;
  for (const auto& group : *groups)
    if (group && !group->IsDeleted()) ++count;
  return count;
}

QZGroupBase* QZMolBase::NewGroup(unsigned type, const QZAtomBondSet& members) {
  const QZAtomBase* first = FirstAtom(*this);
  if (first == nullptr) {
    WarnEmptyMolecule();
    return nullptr;
  }
  if (members.IsEmpty()) {
    QZSystem::QZGlobalErrorHandler.Warning("%s not allowed to create an group from empty QZAtomBondSet object!",
                                           kNewGroup);
    return nullptr;
  }
  // The set must have the same parent as this molecule's first live atom, since the new group gets
  // that parent.
  if (first->GetParent() != members.GetParent()) {
    QZSystem::QZGlobalErrorHandler.Warning(
        "%s the given molecule is not the same as the molecule of the atoms and bonds stored in the "
        "QZAtomBondSet object!",
        kNewGroup);
    return nullptr;
  }
  // Every member, deleted ones included: the group refuses those itself.
  return MakeGroup(*this, type, QZSystem::QZDrainIter(members.GetAtoms()), QZSystem::QZDrainIter(members.GetBonds()), true, true);
}

QZGroupBase* QZMolBase::NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms,
                                 const std::vector<QZBondBase*>& bonds) {
  if (atoms.empty() && bonds.empty()) {
    WarnEmptyGroup();
    return nullptr;
  }
  return MakeGroup(*this, type, atoms, bonds, true, true);
}

QZGroupBase* QZMolBase::NewGroup(unsigned type, const std::vector<QZBondBase*>& bonds) {
  if (bonds.empty()) {
    WarnEmptyGroup();
    return nullptr;
  }
  // With only bonds accepted, the group is kept only if at least one bond was taken.
  return MakeGroup(*this, type, {}, bonds, false, true);
}

QZGroupBase* QZMolBase::NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms) {
  if (atoms.empty()) {
    WarnEmptyGroup();
    return nullptr;
  }
  return MakeGroup(*this, type, atoms, {}, true, false);
}

// Only marks the group; its entry stays in the vector, and counting and iteration skip it from
// then on. A second call for the same group answers false, and so does a call on a molecule
// without live atoms, as there is no parent to compare.
bool QZMolBase::DeleteGroup(QZGroupBase* group) {
  if (group == nullptr || group->IsDeleted()) return false;
  const QZAtomBase* first = FirstAtom(*this);
  if (first == nullptr || group->GetParent() != first->GetParent()) return false;
  return group->SetData<bool>(QZSystem::QZTagDeleted, true);
}

// The iterator is freed on return, but the group belongs to the vector and outlives it.
QZGroupBase* QZMolBase::GetGroup(const QZGroupPred& pred) const {
  const std::unique_ptr<QZGroupIter> groups(GetGroups(pred));
  return groups->IsValid() ? groups->Target() : nullptr;
}

// Selection happens here, in vector order, so the predicate is not needed after the call and
// groups added later do not appear in the iterator. The caller owns the iterator, which is an
// empty one rather than null when there is no group data.
QZGroupIter* QZMolBase::GetGroups(const QZGroupPred& pred) const {
  const QZGroupVector* groups = QZGetGroupData(*this);
  if (groups == nullptr) return new QZSystem::QZEmptyIter<QZGroupBase>;
  std::vector<QZGroupBase*> selected;
  for (const auto& group : *groups)
    if (group && !group->IsDeleted() && pred(*group)) selected.push_back(group.get());
  return new QZSystem::QZVectorPtrCacheIter<QZGroupBase>(std::move(selected));
}

QZGroupIter* QZMolBase::GetGroups() const { return GetGroups(QZSystem::QZIsTrue<QZGroupBase>()); }

}  // namespace QZChem
