/*
 * Implements a group as a type number, a parent molecule and a set of member pointers. Members
 * marked deleted stay in the set until PurgeDeleted, but counts and iterators filter them out,
 * while the membership tests still see them. The constructors add members through the same AddAtom
 * and AddBond as later callers, so the parent check applies to both.
 */
#include "chem/model/group.h"

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "system/tags.h"

namespace QZChem {

namespace {

// Indexed by group type, so the order must follow the numbers in QZGroupType.
constexpr const char* kTypeNames[] = {"", "abs", "or", "and", "comp", "user"};
constexpr unsigned kNumTypeNames = sizeof kTypeNames / sizeof kTypeNames[0];

}  // namespace

QZGroupImpl::QZGroupImpl(QZMolBase* parent, unsigned type, const std::vector<QZAtomBase*>& atoms)
    : parent_(parent), type_(type) {
  AddMembers(atoms, {});
}

QZGroupImpl::QZGroupImpl(QZMolBase* parent, unsigned type, const std::vector<QZAtomBase*>& atoms,
                         const std::vector<QZBondBase*>& bonds)
    : parent_(parent), type_(type) {
  AddMembers(atoms, bonds);
}

QZGroupImpl::QZGroupImpl(QZMolBase* parent, unsigned type, const std::vector<QZBondBase*>& bonds)
    : parent_(parent), type_(type) {
  AddMembers({}, bonds);
}

// The answers are ignored: a refused atom or bond is simply absent from the new group, without an
// error.
void QZGroupImpl::AddMembers(const std::vector<QZAtomBase*>& atoms, const std::vector<QZBondBase*>& bonds) {
  for (QZAtomBase* atom : atoms) AddAtom(atom);
  for (QZBondBase* bond : bonds) AddBond(bond);
}

// The parent stays, so the group can be filled again from the same molecule. Until then it is
// empty and therefore counts as deleted.
void QZGroupImpl::Clear() {
  type_ = QZGroupType::None;
  members_.Clear();
}

std::uint64_t QZGroupImpl::GetTypeId() const { return QZSystem::QZTypeId<QZGroupImpl>; }

bool QZGroupImpl::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZGroupImpl> || id == QZSystem::QZTypeId<QZGroupBase> || IsBaseType(id);
}

// Counted anew on each call, since an atom can be marked deleted without the group being told.
unsigned QZGroupImpl::NumAtoms() const { return members_.CountAtoms(QZNotDeleted<QZAtomBase>()); }

unsigned QZGroupImpl::NumBonds() const { return members_.CountBonds(QZNotDeleted<QZBondBase>()); }

bool QZGroupImpl::IsEmpty() const { return NumAtoms() == 0 && NumBonds() == 0; }

// A group lives in its parent's data and is freed with it: a member of another molecule
// would dangle once that molecule purges or goes.
bool QZGroupImpl::AddAtom(QZAtomBase* atom) {
  // Null skips this test and is left to the member set's own rule; a group without a parent
  // accepts atoms of any molecule.
  if (atom != nullptr && parent_ != nullptr && atom->GetParent() != parent_) return false;
  return members_.AddAtom(atom);
}

bool QZGroupImpl::AddBond(QZBondBase* bond) {
  if (bond != nullptr && parent_ != nullptr && bond->GetParent() != parent_) return false;
  return members_.AddBond(bond);
}

QZAtomIter* QZGroupImpl::GetAtoms(const QZAtomPred& pred) const {
  // Joined with the not-deleted test, so the caller's predicate can narrow the result but not
  // bring deleted members back.
  return members_.GetAtoms(QZSystem::QZAnd<QZAtomBase>(QZNotDeleted<QZAtomBase>(), pred));
}

QZAtomIter* QZGroupImpl::GetAtoms() const { return members_.GetAtoms(QZNotDeleted<QZAtomBase>()); }

QZBondIter* QZGroupImpl::GetBonds(const QZBondPred& pred) const {
  return members_.GetBonds(QZSystem::QZAnd<QZBondBase>(QZNotDeleted<QZBondBase>(), pred));
}

QZBondIter* QZGroupImpl::GetBonds() const { return members_.GetBonds(QZNotDeleted<QZBondBase>()); }

bool QZGroupImpl::GetAtomBondSet(QZAtomBondSet& out) const {
  // Cleared before the test, so a false answer leaves no old members in out.
  out.Clear();
  if (IsEmpty()) return false;
  // Copies the whole set: with one live and one deleted atom, both arrive in out.
  out = members_;
  return true;
}

bool QZGroupImpl::IsDeleted() const {
  // A tag stored as false is no mark. Without a mark, a group still counts as deleted once its
  // last live member is gone.
  if (HasData(QZSystem::QZTagDeleted) && GetData<bool>(QZSystem::QZTagDeleted)) return true;
  return IsEmpty();
}

const char* QZGetGroupTypeName(unsigned type) { return type < kNumTypeNames ? kTypeNames[type] : ""; }

unsigned QZGetGroupTypeFromName(const std::string& name) {
  if (name.empty()) return 0;
  // Starts at 1 because type 0 has no name; 0 therefore means both "None" and "not found".
  for (unsigned type = 1; type < kNumTypeNames; ++type)
    if (name == kTypeNames[type]) return type;
  return 0;
}

}  // namespace QZChem
