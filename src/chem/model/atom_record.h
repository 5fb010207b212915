#pragma once
// The atom record of the editable molecules and the atom operations built on it.
//
// QZAtomBaseImpl holds the frequently used properties as plain fields; the rarer ones
// (partial charge, types, name, deleted mark, chiral flag...) live in the atom's generic
// data under fixed tags. QZAtomRecordT implements an atom interface (QZAtomBase, or an
// interface derived from it) on such a record; the final atom classes add their type
// identity.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/bond_list.h"
#include "chem/model/bond_list_iter.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "system/filter_iterators.h"
#include "system/stack_array.h"
#include "system/tags.h"

namespace QZChem {

struct QZAtomBaseImpl {
  // Bonds in the order they were added, deleted ones included until PurgeDeletedBonds.
  QZBondList bonds;
  QZMolBase* parent = nullptr;
  // Bonds of the list marked deleted since the last PurgeDeletedBonds.
  std::uint32_t deletedBonds = 0;
  std::uint32_t index = 0;
  std::uint32_t mapIdx = 0;
  std::uint32_t symmetryClass = 0;
  std::uint32_t atomicNum = 0;
  std::uint32_t isotope = 0;
  std::int16_t formalCharge = 0;
  std::uint8_t implicitHCount = 0;
  std::uint8_t hybridisation = 0;
  bool aromatic = false;
  bool inRing = false;
};

template <class Interface, class Record>
class QZAtomRecordT : public Interface {
 public:
  using Interface::GetAtoms;
  using Interface::GetBonds;

  void Clear() override {
    Record& r = rec_;
    r.bonds.clear();
    r.deletedBonds = r.mapIdx = r.symmetryClass = r.atomicNum = r.isotope = 0;
    r.formalCharge = 0;
    r.implicitHCount = r.hybridisation = 0;
    r.aromatic = r.inRing = false;
    Data().QZSystem::QZBase::Clear();
  }

  // Generic data and properties from the source; index and parent stay; the bond list
  // is emptied (bonds that still name this atom are no longer listed by it).
  bool CopyFrom(const QZAtomBase& source) override {
    Data() = source;
    const bool sameClass = source.GetTypeId() == this->GetTypeId();
    if (sameClass)
      CopyProperties(static_cast<const QZAtomRecordT&>(source).rec_);
    else
      CopyProperties(source);
    rec_.bonds.clear();
    rec_.deletedBonds = 0;
    if (!sameClass) CopyForeignProperties(source);
    return true;
  }

  bool PurgeDeletedBonds() override {
    if (rec_.deletedBonds != 0) {
      rec_.bonds.retain([](const QZBondBase* bond) { return bond != nullptr && !bond->IsDeleted(); });
      rec_.deletedBonds = 0;
    }
    return true;
  }
  // A null bond is refused: bond lists hold bonds only, so walks never meet a hole.
  bool AddBond(QZBondBase* bond) override {
    if (bond == nullptr) return false;
    rec_.bonds.push_back(bond);
    return true;
  }
  // Only counts: the store marks the bond and the purge drops it from the list.
  bool RemoveBond(QZBondBase*) override {
    ++rec_.deletedBonds;
    return true;
  }
  bool IsDeleted() const override { return Data().template GetData<bool>(QZSystem::QZTagDeleted); }

  bool SetHyb(unsigned hyb) override {
    rec_.hybridisation = static_cast<std::uint8_t>(hyb);
    return true;
  }
  bool SetAtomicNum(unsigned atomicNum) override {
    if (rec_.atomicNum != 0 && rec_.parent != nullptr)
      rec_.parent->SetPerceived(PerceivedFlag::Aromaticity | PerceivedFlag::Chirality | PerceivedFlag::AtomStereo,
                                false);
    rec_.atomicNum = atomicNum;
    return true;
  }
  bool SetIsotope(unsigned massNumber) override {
    rec_.isotope = massNumber;
    return true;
  }
  bool SetFormalCharge(int charge) override {
    if (rec_.parent != nullptr) rec_.parent->SetPerceived(PerceivedFlag::Aromaticity, false);
    rec_.formalCharge = static_cast<std::int16_t>(charge);
    return true;
  }
  bool SetPartialCharge(double charge) override {
    Data().template SetData<float>(QZSystem::QZTagPartialCharge, static_cast<float>(charge));
    return true;
  }
  bool SetPartialCharge(float charge) override {
    Data().template SetData<float>(QZSystem::QZTagPartialCharge, charge);
    return true;
  }
  bool SetIntType(int type) override {
    Data().template SetData<int>(QZSystem::QZTagIntAtomType, type);
    return true;
  }
  bool SetType(const char* type) override {
    return Data().template SetData<std::string>(QZSystem::QZTagAtomTypeText, std::string(type != nullptr ? type : ""));
  }
  bool SetType(const std::string& type) override {
    return Data().template SetData<std::string>(QZSystem::QZTagAtomTypeText, type);
  }
  bool SetName(const char* name) override {
    Data().template SetData<std::string>(QZSystem::QZTagAtomName, std::string(name != nullptr ? name : ""));
    return true;
  }
  bool SetName(const std::string& name) override {
    Data().template SetData<std::string>(QZSystem::QZTagAtomName, name);
    return true;
  }
  bool SetImplicitHCount(unsigned count) override {
    if (rec_.parent != nullptr) rec_.parent->SetPerceived(PerceivedFlag::Aromaticity, false);
    rec_.implicitHCount = static_cast<std::uint8_t>(count);
    return true;
  }
  bool SetIdx(unsigned idx) override {
    rec_.index = idx;
    return true;
  }
  bool SetMapIdx(unsigned idx) override {
    rec_.mapIdx = idx;
    return true;
  }
  bool SetSymmetryClass(unsigned symmetryClass) override {
    rec_.symmetryClass = symmetryClass;
    return true;
  }
  bool SetAromatic(bool aromatic) override {
    rec_.aromatic = aromatic;
    return true;
  }
  // The ring flag is a record field here; tag 2 is not used.
  bool SetInRing(bool inRing) override {
    rec_.inRing = inRing;
    return true;
  }

  int GetFormalCharge() const override { return rec_.formalCharge; }
  double GetPartialCharge() const override {
    return Data().template GetData<float>(QZSystem::QZTagPartialCharge);
  }
  unsigned GetIdx() const override { return rec_.index; }
  unsigned GetMapIdx() const override { return rec_.mapIdx; }
  unsigned GetAtomicNum() const override { return rec_.atomicNum; }
  unsigned GetIsotope() const override { return rec_.isotope; }
  unsigned GetHyb() const override { return rec_.hybridisation; }
  unsigned GetImplicitHCount() const override { return rec_.implicitHCount; }
  unsigned GetSymmetryClass() const override { return rec_.symmetryClass; }
  int GetIntType() const override { return Data().template GetData<int>(QZSystem::QZTagIntAtomType); }
  const char* GetType() const override {
    return Data().template GetData<std::string>(QZSystem::QZTagAtomTypeText).c_str();
  }
  QZMolBase* GetParent() const override { return rec_.parent; }
  const char* GetName() const override {
    return Data().template GetData<std::string>(QZSystem::QZTagAtomName).c_str();
  }

  unsigned GetValence() const override { return GetExplicitValence() + rec_.implicitHCount; }
  unsigned GetHvyValence() const override {
    unsigned valence = 0;
    ForEachLiveBond([&](const QZBondBase* bond) {
      const QZAtomBase* nbr = bond->GetNbr(this);
      if (nbr == nullptr || !nbr->IsHydrogen()) valence += bond->GetOrder();
      return true;
    });
    return valence;
  }
  unsigned GetDegree() const override { return GetExplicitDegree() + rec_.implicitHCount; }
  unsigned GetHvyDegree() const override {
    unsigned degree = 0;
    ForEachLiveBond([&](const QZBondBase* bond) {
      const QZAtomBase* nbr = bond->GetNbr(this);
      if (nbr == nullptr || !nbr->IsHydrogen()) ++degree;
      return true;
    });
    return degree;
  }
  unsigned GetExplicitValence() const override {
    unsigned valence = 0;
    ForEachLiveBond([&](const QZBondBase* bond) {
      valence += bond->GetOrder();
      return true;
    });
    return valence;
  }
  unsigned GetExplicitDegree() const override { return rec_.bonds.size() - rec_.deletedBonds; }
  unsigned GetExplicitHCount() const override {
    unsigned count = 0;
    ForEachLiveBond([&](const QZBondBase* bond) {
      const QZAtomBase* nbr = bond->GetNbr(this);
      if (nbr != nullptr && nbr->GetAtomicNum() == 1) ++count;
      return true;
    });
    return count;
  }
  QZBondBase* GetBond(const QZAtomBase* neighbour) const override {
    QZBondBase* found = nullptr;
    ForEachLiveBond([&](QZBondBase* bond) {
      if (bond->GetNbr(this) != neighbour) return true;
      found = bond;
      return false;
    });
    return found;
  }

  bool IsHydrogen() const override { return rec_.atomicNum == 1; }
  bool IsAromatic() const override { return rec_.aromatic; }
  bool IsInRing() const override { return rec_.inRing; }
  bool IsConnected(const QZAtomBase* atom) const override { return atom != nullptr && GetBond(atom) != nullptr; }

  // The given bonds, in their order, then the others in their old order. False (and the
  // list unchanged) when a bond is not in the list, or given more often than listed.
  bool ReorderBonds(const std::vector<QZBondBase*>& first) override {
    const std::uint32_t size = rec_.bonds.size();
    QZSystem::QZStackArray<unsigned char> taken(size);
    std::fill(taken.data(), taken.data() + size, 0);
    QZSystem::QZStackArray<QZBondBase*> order(size);
    std::uint32_t placed = 0;
    for (QZBondBase* bond : first) {
      std::uint32_t pos = 0;
      while (pos < size && (taken[pos] != 0 || rec_.bonds[pos] != bond)) ++pos;
      if (pos == size) return false;
      taken[pos] = 1;
      order[placed++] = bond;
    }
    for (std::uint32_t pos = 0; pos < size; ++pos)
      if (taken[pos] == 0) order[placed++] = rec_.bonds[pos];
    rec_.bonds.assign(order.data(), size);
    return true;
  }

  QZAtomIter* GetAtoms() const override {
    if (rec_.deletedBonds == 0) return new QZBondListIter<QZAtomBase>(&rec_.bonds, this);
    return new QZLiveBondListIter<QZAtomBase>(&rec_.bonds, this);
  }
  QZAtomIter* GetAtoms(const QZAtomPred& pred) const override {
    return new QZSystem::QZPredIter<QZAtomPred>(pred, GetAtoms());
  }
  QZBondIter* GetBonds() const override {
    if (rec_.deletedBonds == 0) return new QZBondListIter<QZBondBase>(&rec_.bonds, this);
    return new QZLiveBondListIter<QZBondBase>(&rec_.bonds, this);
  }
  QZBondIter* GetBonds(const QZBondPred& pred) const override {
    return new QZSystem::QZPredIter<QZBondPred>(pred, GetBonds());
  }

  // The record, for the store and the classes built on this one.
  const Record& GetRecord() const { return rec_; }

 protected:
  // A new atom of the molecule with the given index and nothing else set.
  QZAtomRecordT(QZMolBase* parent, unsigned idx) {
    rec_.parent = parent;
    rec_.index = idx;
  }

  // A copy of the source's generic data and properties, with an empty bond list. The
  // final class completes it with CopyForeignProperties when the source is of another
  // class (its own type identity is not known before then).
  QZAtomRecordT(const QZAtomBase& source, QZMolBase* parent) : QZAtomRecordT(source, parent, nullptr) {}
  // The same; a final class that knows the source to be of its own class passes the
  // source's record, which is read directly.
  QZAtomRecordT(const QZAtomBase& source, QZMolBase* parent, const Record* sameClass) {
    Data() = source;
    if (sameClass != nullptr) {
      CopyProperties(*sameClass);
      rec_.index = sameClass->index;
    } else {
      CopyProperties(source);
      rec_.index = source.GetIdx();
    }
    rec_.parent = parent;
  }

  QZAtomRecordT(const QZAtomRecordT&) = delete;
  QZAtomRecordT& operator=(const QZAtomRecordT&) = delete;

  // Properties that another atom class may keep outside its generic data; for a source
  // of this class they arrived with the generic data.
  void CopyForeignProperties(const QZAtomBase& source) {
    QZSystem::QZBase& data = Data();
    data.SetData<float>(QZSystem::QZTagPartialCharge, static_cast<float>(source.GetPartialCharge()));
    data.SetData<int>(QZSystem::QZTagIntAtomType, source.GetIntType());
    data.SetData<std::string>(QZSystem::QZTagAtomTypeText, std::string(source.GetType()));
    data.SetData<std::string>(QZSystem::QZTagAtomName, std::string(source.GetName()));
    this->SetChiral(source.IsChiral());
  }

  QZSystem::QZBase& Data() { return *this; }
  const QZSystem::QZBase& Data() const { return *this; }

  Record rec_;

 private:
  // The properties an atom copies (not its index, parent or bonds), through the atom
  // interface or, from an atom of the same class, from its record: the final classes
  // keep them in the record and answer them from it.
  void CopyProperties(const QZAtomBase& source) {
    Record& r = rec_;
    r.mapIdx = source.GetMapIdx();
    r.symmetryClass = source.GetSymmetryClass();
    r.atomicNum = source.GetAtomicNum();
    r.isotope = source.GetIsotope();
    r.formalCharge = static_cast<std::int16_t>(source.GetFormalCharge());
    r.implicitHCount = static_cast<std::uint8_t>(source.GetImplicitHCount());
    r.hybridisation = static_cast<std::uint8_t>(source.GetHyb());
    r.aromatic = source.IsAromatic();
    r.inRing = source.IsInRing();
  }
  void CopyProperties(const Record& source) {
    Record& r = rec_;
    r.mapIdx = source.mapIdx;
    r.symmetryClass = source.symmetryClass;
    r.atomicNum = source.atomicNum;
    r.isotope = source.isotope;
    r.formalCharge = source.formalCharge;
    r.implicitHCount = source.implicitHCount;
    r.hybridisation = source.hybridisation;
    r.aromatic = source.aromatic;
    r.inRing = source.inRing;
  }

 private:
  // Calls visit(bond) for each listed bond that is live (the mark is tested only while
  // some bond of the list is marked) until visit answers false.
  template <class Visit>
  void ForEachLiveBond(Visit visit) const {
    const bool filter = rec_.deletedBonds != 0;
    for (QZBondBase* bond : rec_.bonds) {
      if (bond == nullptr || (filter && bond->IsDeleted())) continue;
      if (!visit(bond)) return;
    }
  }
};

}  // namespace QZChem
