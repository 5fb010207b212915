#pragma once
// Groups: typed subsets of the atoms and bonds of one molecule (MDL enhanced-stereo
// groups, reaction component groups, user groups). A molecule creates its groups, owns
// them and keeps them in its generic data (see group_data.h); groups follow the
// molecule's two-phase deletion: marked first, freed by the purge.
//
// A group is a QZBase and carries generic data of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_bond_set.h"
#include "chem/model/bond.h"
#include "system/base.h"
#include "system/predicate.h"
#include "system/type_id.h"

namespace QZChem {

class QZMolBase;

// Group types. Numbers above 5 may be stored; their name is the empty text.
struct QZGroupType {
  enum : unsigned {
    None = 0,
    MDLAbsolute = 1,  // "abs"
    MDLOr = 2,        // "or"
    MDLAnd = 3,       // "and"
    Component = 4,    // "comp": one per reaction role
    User = 5,         // "user"
  };
};

class QZGroupBase : public QZSystem::QZBase {
 public:
  ~QZGroupBase() override = default;

  // Sets the type to 0 and empties the members; the group's generic data stays.
  void Clear() override = 0;
  std::uint64_t GetTypeId() const override = 0;
  bool IsOfType(std::uint64_t id) const override = 0;
  // A new group with the same parent, type, members (deleted ones included) and a deep
  // copy of the generic data, owned by the caller.
  QZGroupBase* CreateCopy() const override = 0;

  virtual void SetGroupType(unsigned type) = 0;
  virtual unsigned GetGroupType() const = 0;
  virtual QZMolBase* GetParent() const = 0;
  // Members not marked deleted.
  virtual unsigned NumAtoms() const = 0;
  virtual unsigned NumBonds() const = 0;
  // No member that is not marked deleted.
  virtual bool IsEmpty() const = 0;
  // Membership, deleted members included.
  virtual bool HasAtom(const QZAtomBase* atom) const = 0;
  virtual bool HasBond(const QZBondBase* bond) const = 0;
  // The member rules of QZAtomBondSet; in addition an element of another molecule than
  // the group's is refused.
  virtual bool AddAtom(QZAtomBase* atom) = 0;
  virtual bool AddBond(QZBondBase* bond) = 0;
  virtual bool RemoveAtom(const QZAtomBase* atom) = 0;
  virtual bool RemoveBond(const QZBondBase* bond) = 0;
  // Members not marked deleted (and accepted by the predicate, which is copied), in
  // insertion order. Owned by the caller; the group must outlive them.
  virtual QZAtomIter* GetAtoms(const QZAtomPred& pred) const = 0;
  virtual QZAtomIter* GetAtoms() const = 0;
  virtual QZBondIter* GetBonds(const QZBondPred& pred) const = 0;
  virtual QZBondIter* GetBonds() const = 0;
  // Empties out, then, unless the group is empty (false), copies the member set into it.
  virtual bool GetAtomBondSet(QZAtomBondSet& out) const = 0;
  // Drops deleted members. Answers true.
  virtual bool PurgeDeleted() = 0;
  // Marked deleted (a true bool under tag 13 of its own data), or empty.
  virtual bool IsDeleted() const = 0;

 protected:
  QZGroupBase() = default;
  QZGroupBase(const QZGroupBase&) = default;
  QZGroupBase& operator=(const QZGroupBase&) = default;
};

class QZGroupImpl final : public QZGroupBase {
 public:
  QZGroupImpl(QZMolBase* parent, unsigned type, const std::vector<QZAtomBase*>& atoms);
  QZGroupImpl(QZMolBase* parent, unsigned type, const std::vector<QZAtomBase*>& atoms,
              const std::vector<QZBondBase*>& bonds);
  QZGroupImpl(QZMolBase* parent, unsigned type, const std::vector<QZBondBase*>& bonds);
  QZGroupImpl(const QZGroupImpl&) = default;
  QZGroupImpl& operator=(const QZGroupImpl&) = delete;

  void Clear() override;
  std::uint64_t GetTypeId() const override;
  bool IsOfType(std::uint64_t id) const override;
  QZGroupImpl* CreateCopy() const override { return new QZGroupImpl(*this); }

  void SetGroupType(unsigned type) override { type_ = type; }
  unsigned GetGroupType() const override { return type_; }
  QZMolBase* GetParent() const override { return parent_; }
  unsigned NumAtoms() const override;
  unsigned NumBonds() const override;
  bool IsEmpty() const override;
  bool HasAtom(const QZAtomBase* atom) const override { return members_.HasAtom(atom); }
  bool HasBond(const QZBondBase* bond) const override { return members_.HasBond(bond); }
  bool AddAtom(QZAtomBase* atom) override;
  bool AddBond(QZBondBase* bond) override;
  bool RemoveAtom(const QZAtomBase* atom) override { return members_.RemoveAtom(atom); }
  bool RemoveBond(const QZBondBase* bond) override { return members_.RemoveBond(bond); }
  QZAtomIter* GetAtoms(const QZAtomPred& pred) const override;
  QZAtomIter* GetAtoms() const override;
  QZBondIter* GetBonds(const QZBondPred& pred) const override;
  QZBondIter* GetBonds() const override;
  bool GetAtomBondSet(QZAtomBondSet& out) const override;
  bool PurgeDeleted() override { return members_.PurgeDeleted(); }
  bool IsDeleted() const override;

 private:
  void AddMembers(const std::vector<QZAtomBase*>& atoms, const std::vector<QZBondBase*>& bonds);

  QZMolBase* parent_;
  unsigned type_;
  QZAtomBondSet members_;
};

// "abs", "or", "and", "comp", "user" for 1 to 5; the empty text otherwise.
const char* QZGetGroupTypeName(unsigned type);
// The number of the name (exact, case-sensitive); 0 for any other text.
unsigned QZGetGroupTypeFromName(const std::string& name);

// Groups of one type.
class QZHasGroupType final : public QZSystem::QZUnaryPredicate<QZGroupBase> {
 public:
  explicit QZHasGroupType(unsigned type) : type_(type) {}
  bool operator()(const QZGroupBase& group) const override { return group.GetGroupType() == type_; }
  QZHasGroupType* CreateCopy() const override { return new QZHasGroupType(*this); }

 private:
  unsigned type_;
};

// MDL enhanced-stereo groups: types 1, 2 and 3.
class QZIsMDLStereoGroup final : public QZSystem::QZUnaryPredicate<QZGroupBase> {
 public:
  bool operator()(const QZGroupBase& group) const override {
    const unsigned type = group.GetGroupType();
    return type >= QZGroupType::MDLAbsolute && type <= QZGroupType::MDLAnd;
  }
  QZIsMDLStereoGroup* CreateCopy() const override { return new QZIsMDLStereoGroup; }
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZGroupBase, "class QZChem::QZGroupBase");
QZ_TYPE_NAME(QZChem::QZGroupImpl, "class QZChem::QZGroupImpl");
