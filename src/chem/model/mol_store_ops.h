#pragma once
// QZMolStoreOps: the molecule operations of a molecule that holds one store
// (QZMolBaseImpl), implemented once for every interface built on QZMolBase. The final
// molecule classes add their type identity and copies.
//
// Where the store lives is the Holder's choice (chem/model/store_holder.h): inside the
// molecule (QZStoreInPlace, every editable molecule) or behind a pointer that is null
// while the molecule keeps itself in another form (QZStoreHeld). The operations reach the
// store through the holder: Edit(operation) for a change (null when there is no store)
// and Look(operation) for a question (an empty store when there is none).

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/mol.h"
#include "chem/model/store_holder.h"
#include "platform/half_float.h"

namespace QZChem {

template <class Interface, class Store, class Holder = QZStoreInPlace<Store>>
class QZMolStoreOps : public Interface, public Holder {
 public:
  using Interface::GetBond;
  // The multi-conformer interface adds overloads of these; keep them visible.
  using Interface::Assign;
  using Interface::IsDeleted;

  // The store's Clear, then every generic data item.
  void Clear() override {
    if (Store* store = this->Edit("Clear")) store->Clear();
    this->ClearData();
  }
  // A copy of the source, with coordinates and groups.
  bool Assign(const QZMolBase& source) override {
    Store* store = this->Edit("Assign");
    return store != nullptr && store->Copy(source, true, true, nullptr, nullptr);
  }

  unsigned NumAtoms() const override { return this->Look("NumAtoms").NumAtoms(); }
  unsigned NumBonds() const override { return this->Look("NumBonds").NumBonds(); }
  unsigned Count(unsigned kind) const override { return this->Look("Count").Count(kind); }
  bool HasAtoms() const override { return this->Look("HasAtoms").HasAtoms(); }

  // Energies are kept in single precision; setting one marks the energy perceived.
  bool SetEnergy(double energy) override { return SetEnergy(static_cast<float>(energy)); }
  bool SetEnergy(float energy) override {
    Store* store = this->Edit("SetEnergy");
    if (store == nullptr) return false;
    store->SetEnergy(energy);
    store->SetPerceived(PerceivedFlag::Energy, true);
    return true;
  }
  bool SetTitle(const std::string& title) override { return Change("SetTitle", [&](Store& s) { return s.SetTitle(title); }); }
  bool SetTitle(const char* title) override { return Change("SetTitle", [&](Store& s) { return s.SetTitle(title); }); }

  bool SetCoords(const long double* xyz) override { return SetAll(xyz); }
  bool SetCoords(const double* xyz) override { return SetAll(xyz); }
  bool SetCoords(const float* xyz) override { return SetAll(xyz); }
  bool SetCoords(const QZPlatform::QZHalfFloat* xyz) override { return SetAll(xyz); }
  bool SetCoords(const QZAtomBase* atom, const long double* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const double* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const float* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) override { return SetOne(atom, xyz); }
  void ClearCoords() override {
    if (Store* store = this->Edit("ClearCoords")) store->ClearCoords();
  }
  double GetEnergy() const override { return this->Look("GetEnergy").GetEnergy(); }
  unsigned GetMaxAtomIdx() const override { return this->Look("GetMaxAtomIdx").GetMaxAtomIdx(); }
  unsigned GetMaxBondIdx() const override { return this->Look("GetMaxBondIdx").GetMaxBondIdx(); }
  const char* GetTitle() const override { return this->Look("GetTitle").GetTitle(); }
  QZAtomBase* GetAtom(const QZAtomPred& pred) const override { return this->Look("GetAtom").GetAtom(pred); }
  QZBondBase* GetBond(const QZAtomBase* a, const QZAtomBase* b) const override {
    return this->Look("GetBond").GetBond(a, b);
  }
  QZBondBase* GetBond(const QZBondPred& pred) const override { return this->Look("GetBond").GetBond(pred); }
  bool GetCoords(long double* xyz) const override { return this->Look("GetCoords").GetCoords(xyz); }
  bool GetCoords(double* xyz) const override { return this->Look("GetCoords").GetCoords(xyz); }
  bool GetCoords(float* xyz) const override { return this->Look("GetCoords").GetCoords(xyz); }
  bool GetCoords(QZPlatform::QZHalfFloat* xyz) const override { return this->Look("GetCoords").GetCoords(xyz); }
  bool GetCoords(const QZAtomBase* atom, long double* xyz) const override {
    return this->Look("GetCoords").GetCoords(atom, xyz);
  }
  bool GetCoords(const QZAtomBase* atom, double* xyz) const override {
    return this->Look("GetCoords").GetCoords(atom, xyz);
  }
  bool GetCoords(const QZAtomBase* atom, float* xyz) const override {
    return this->Look("GetCoords").GetCoords(atom, xyz);
  }
  bool GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const override {
    return this->Look("GetCoords").GetCoords(atom, xyz);
  }

  QZAtomBase* NewAtom(const QZAtomBase& source) override {
    Store* store = this->Edit("NewAtom");
    return store != nullptr ? store->NewAtom(source) : nullptr;
  }
  QZAtomBase* NewAtom(unsigned atomicNum) override {
    Store* store = this->Edit("NewAtom");
    return store != nullptr ? store->NewAtom(atomicNum) : nullptr;
  }
  QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) override {
    Store* store = this->Edit("NewBond");
    return store != nullptr ? store->NewBond(begin, end, order) : nullptr;
  }
  // Every perceived flag is cleared first, even when the deletion is then refused.
  bool DeleteAtom(QZAtomBase* atom) override {
    return Change("DeleteAtom", [&](Store& s) {
      s.ClearPerceived();
      return s.DeleteAtom(atom);
    });
  }
  bool DeleteBond(QZBondBase* bond) override {
    return Change("DeleteBond", [&](Store& s) {
      s.ClearPerceived();
      return s.DeleteBond(bond);
    });
  }
  bool IsDeleted(const QZBondBase* bond) const override { return bond != nullptr && bond->IsDeleted(); }
  bool IsDeleted(const QZAtomBase* atom) const override { return atom != nullptr && atom->IsDeleted(); }
  bool PurgeDeleted() override { return Change("PurgeDeleted", [](Store& s) { return s.PurgeDeleted(); }); }
  bool OrderAtoms(const std::vector<QZAtomBase*>& order) override {
    return Change("OrderAtoms", [&](Store& s) { return s.OrderAtoms(order); });
  }
  bool OrderBonds(const std::vector<QZBondBase*>& order) override {
    return Change("OrderBonds", [&](Store& s) { return s.OrderBonds(order); });
  }

  QZAtomIter* GetAtoms(const QZAtomPred& pred) const override { return this->Look("GetAtoms").GetAtoms(pred); }
  QZAtomIter* GetAtoms() const override { return this->Look("GetAtoms").GetAtoms(); }
  QZBondIter* GetBonds(const QZBondPred& pred) const override { return this->Look("GetBonds").GetBonds(pred); }
  QZBondIter* GetBonds() const override { return this->Look("GetBonds").GetBonds(); }

  bool SetDimension(unsigned dimension) override {
    return Change("SetDimension", [&](Store& s) {
      s.SetDimension(dimension);
      return true;
    });
  }
  unsigned GetDimension() const override { return this->Look("GetDimension").GetDimension(); }
  bool IsPerceived(unsigned flags) const override { return this->Look("IsPerceived").IsPerceived(flags); }
  bool SetPerceived(unsigned flags, bool on) override {
    return Change("SetPerceived", [&](Store& s) {
      s.SetPerceived(flags, on);
      return true;
    });
  }
  void ClearPerceived() override {
    if (Store* store = this->Edit("ClearPerceived")) store->ClearPerceived();
  }

 protected:
  QZMolStoreOps() : Holder(this) {}
  QZMolStoreOps(const QZMolStoreOps&) = delete;
  QZMolStoreOps& operator=(const QZMolStoreOps&) = delete;

  // f(store) for a change; false when there is no store.
  template <class F>
  bool Change(const char* operation, F&& f) {
    Store* store = this->Edit(operation);
    return store != nullptr && f(*store);
  }

 private:
  template <class T>
  bool SetAll(const T* xyz) {
    return Change("SetCoords", [&](Store& s) { return s.SetCoords(xyz); });
  }
  template <class T>
  bool SetOne(const QZAtomBase* atom, const T* xyz) {
    return Change("SetCoords", [&](Store& s) { return s.SetCoords(atom, xyz); });
  }
};

}  // namespace QZChem
