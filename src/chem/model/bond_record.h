#pragma once
// The bond record of the editable molecules and the bond operations built on it.

#include <cstdint>
#include <string>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "system/tags.h"

namespace QZChem {

struct QZBondBaseImpl {
  QZMolBase* parent = nullptr;
  QZAtomBase* begin = nullptr;
  QZAtomBase* end = nullptr;
  std::uint32_t index = 0;
  std::int32_t intType = 0;
  std::uint32_t order = 0;
  bool aromatic = false;
  bool inRing = false;
};

template <class Interface, class Record>
class QZBondRecordT : public Interface {
 public:
  // Parent, ends, index, type and order back to 0, flags false, generic data deleted.
  // The atoms keep the bond in their lists.
  void Clear() override {
    rec_ = Record();
    Data().QZSystem::QZBase::Clear();
  }

  // Generic data, integer type, order and flags from the source; parent, ends and index
  // stay.
  bool CopyFrom(const QZBondBase& source) override {
    // A bond of the same class answers these from its record.
    if (source.GetTypeId() == this->GetTypeId()) {
      CopySameClass(static_cast<const QZBondRecordT&>(source));
      return true;
    }
    Data() = source;
    rec_.intType = source.GetIntType();
    rec_.order = source.GetOrder();
    rec_.aromatic = source.IsAromatic();
    rec_.inRing = source.IsInRing();
    CopyForeignProperties(source);
    return true;
  }

  // CopyFrom for a source that a final class knows to be of its own class.
  void CopySameClass(const QZBondRecordT& source) {
    Data() = source;
    rec_.intType = source.rec_.intType;
    rec_.order = source.rec_.order;
    rec_.aromatic = source.rec_.aromatic;
    rec_.inRing = source.rec_.inRing;
  }

  bool PurgeDeleted() override { return true; }
  // The ring flag is a record field here; tag 2 is not used.
  bool SetInRing(bool inRing) override {
    rec_.inRing = inRing;
    return true;
  }
  bool SetAromatic(bool aromatic) override {
    rec_.aromatic = aromatic;
    return true;
  }
  bool SetBeginAtom(QZAtomBase* atom) override { return SetEnd(rec_.begin, atom); }
  bool SetEndAtom(QZAtomBase* atom) override { return SetEnd(rec_.end, atom); }
  bool SetOrder(unsigned order) override {
    if (rec_.order != 0 && rec_.parent != nullptr)
      rec_.parent->SetPerceived(PerceivedFlag::Aromaticity | PerceivedFlag::BondStereo, false);
    rec_.order = order;
    return true;
  }
  bool SetIntType(int type) override {
    rec_.intType = type;
    return true;
  }
  bool SetType(const std::string& type) override {
    Data().template SetData<std::string>(QZSystem::QZTagBondTypeText, type);
    return true;
  }
  bool SetType(const char* type) override {
    Data().template SetData<std::string>(QZSystem::QZTagBondTypeText, std::string(type != nullptr ? type : ""));
    return true;
  }
  bool SetIdx(unsigned idx) override {
    rec_.index = idx;
    return true;
  }

  unsigned GetIdx() const override { return rec_.index; }
  QZAtomBase* GetBeginAtom() const override { return rec_.begin; }
  QZAtomBase* GetEndAtom() const override { return rec_.end; }
  unsigned GetOrder() const override { return rec_.order; }
  int GetIntType() const override { return rec_.intType; }
  const char* GetType() const override {
    return Data().template GetData<std::string>(QZSystem::QZTagBondTypeText).c_str();
  }
  QZMolBase* GetParent() const override { return rec_.parent; }
  QZAtomBase* GetNbr(const QZAtomBase* atom) const override {
    if (atom == rec_.begin) return rec_.end;
    if (atom == rec_.end) return rec_.begin;
    return nullptr;
  }
  bool IsDeleted() const override { return Data().template GetData<bool>(QZSystem::QZTagDeleted); }
  bool IsInRing() const override { return rec_.inRing; }
  bool IsAromatic() const override { return rec_.aromatic; }
  bool SwapEnds() override {
    QZAtomBase* begin = rec_.begin;
    rec_.begin = rec_.end;
    rec_.end = begin;
    return true;
  }

  // The record, for the store and the classes built on this one.
  const Record& GetRecord() const { return rec_; }

  // For the store that owns both: makes the atom the missing begin (end) and appends the
  // bond to its list, as SetBeginAtom (SetEndAtom) does, leaving the molecule's stereo
  // flags to the store.
  template <class AtomT>
  void AttachBegin(AtomT& atom) {
    rec_.begin = &atom;
    atom.AtomT::AddBond(this);
  }
  template <class AtomT>
  void AttachEnd(AtomT& atom) {
    rec_.end = &atom;
    atom.AtomT::AddBond(this);
  }

 protected:
  QZBondRecordT(QZMolBase* parent, QZAtomBase* begin, QZAtomBase* end, unsigned idx) {
    rec_.parent = parent;
    rec_.begin = begin;
    rec_.end = end;
    rec_.index = idx;
  }

  // A copy of the bond's generic data and every record field.
  QZBondRecordT(const QZBondRecordT& other) : Interface(), rec_(other.rec_) { Data() = other; }
  QZBondRecordT& operator=(const QZBondRecordT&) = delete;

  void CopyForeignProperties(const QZBondBase& source) {
    SetType(source.GetType());
    this->SetChiral(source.IsChiral());
  }

  QZSystem::QZBase& Data() { return *this; }
  const QZSystem::QZBase& Data() const { return *this; }

  Record rec_;

 private:
  // Sets an end once, to an atom of the bond's own molecule.
  bool SetEnd(QZAtomBase*& end, QZAtomBase* atom) {
    if (atom == nullptr || end != nullptr || rec_.parent == nullptr || atom->GetParent() != rec_.parent)
      return false;
    rec_.parent->SetPerceived(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo, false);
    end = atom;
    atom->AddBond(this);
    return true;
  }
};

}  // namespace QZChem
