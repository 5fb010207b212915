#pragma once
// QZMolStoreOps: the molecule operations of a molecule that holds one store
// (QZMolBaseImpl), implemented once for every interface built on QZMolBase. The final
// molecule classes add their type identity and copies.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/mol.h"
#include "platform/half_float.h"

namespace QZChem {

template <class Interface, class Store>
class QZMolStoreOps : public Interface {
 public:
  using Interface::GetBond;

  // The store's Clear, then every generic data item.
  void Clear() override {
    store_.Clear();
    this->ClearData();
  }
  // A copy of the source, with coordinates and groups.
  bool Assign(const QZMolBase& source) override { return store_.Copy(source, true, true, nullptr, nullptr); }

  unsigned NumAtoms() const override { return store_.NumAtoms(); }
  unsigned NumBonds() const override { return store_.NumBonds(); }
  unsigned Count(unsigned kind) const override { return store_.Count(kind); }
  bool HasAtoms() const override { return store_.HasAtoms(); }

  // Energies are kept in single precision; setting one marks the energy perceived.
  bool SetEnergy(double energy) override { return SetEnergy(static_cast<float>(energy)); }
  bool SetEnergy(float energy) override {
    store_.SetEnergy(energy);
    store_.SetPerceived(PerceivedFlag::Energy, true);
    return true;
  }
  bool SetTitle(const std::string& title) override { return store_.SetTitle(title); }
  bool SetTitle(const char* title) override { return store_.SetTitle(title); }

  bool SetCoords(const long double* xyz) override { return store_.SetCoords(xyz); }
  bool SetCoords(const double* xyz) override { return store_.SetCoords(xyz); }
  bool SetCoords(const float* xyz) override { return store_.SetCoords(xyz); }
  bool SetCoords(const QZPlatform::QZHalfFloat* xyz) override { return store_.SetCoords(xyz); }
  bool SetCoords(const QZAtomBase* atom, const long double* xyz) override { return store_.SetCoords(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const double* xyz) override { return store_.SetCoords(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const float* xyz) override { return store_.SetCoords(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) override {
    return store_.SetCoords(atom, xyz);
  }
  void ClearCoords() override { store_.ClearCoords(); }
  double GetEnergy() const override { return store_.GetEnergy(); }
  unsigned GetMaxAtomIdx() const override { return store_.GetMaxAtomIdx(); }
  unsigned GetMaxBondIdx() const override { return store_.GetMaxBondIdx(); }
  const char* GetTitle() const override { return store_.GetTitle(); }
  QZAtomBase* GetAtom(const QZAtomPred& pred) const override { return store_.GetAtom(pred); }
  QZBondBase* GetBond(const QZAtomBase* a, const QZAtomBase* b) const override { return store_.GetBond(a, b); }
  QZBondBase* GetBond(const QZBondPred& pred) const override { return store_.GetBond(pred); }
  bool GetCoords(long double* xyz) const override { return store_.GetCoords(xyz); }
  bool GetCoords(double* xyz) const override { return store_.GetCoords(xyz); }
  bool GetCoords(float* xyz) const override { return store_.GetCoords(xyz); }
  bool GetCoords(QZPlatform::QZHalfFloat* xyz) const override { return store_.GetCoords(xyz); }
  bool GetCoords(const QZAtomBase* atom, long double* xyz) const override { return store_.GetCoords(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, double* xyz) const override { return store_.GetCoords(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, float* xyz) const override { return store_.GetCoords(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const override {
    return store_.GetCoords(atom, xyz);
  }

  QZAtomBase* NewAtom(const QZAtomBase& source) override { return store_.NewAtom(source); }
  QZAtomBase* NewAtom(unsigned atomicNum) override { return store_.NewAtom(atomicNum); }
  QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) override {
    return store_.NewBond(begin, end, order);
  }
  // Every perceived flag is cleared first, even when the deletion is then refused.
  bool DeleteAtom(QZAtomBase* atom) override {
    store_.ClearPerceived();
    return store_.DeleteAtom(atom);
  }
  bool DeleteBond(QZBondBase* bond) override {
    store_.ClearPerceived();
    return store_.DeleteBond(bond);
  }
  bool IsDeleted(const QZBondBase* bond) const override { return bond != nullptr && bond->IsDeleted(); }
  bool IsDeleted(const QZAtomBase* atom) const override { return atom != nullptr && atom->IsDeleted(); }
  bool PurgeDeleted() override { return store_.PurgeDeleted(); }
  bool OrderAtoms(const std::vector<QZAtomBase*>& order) override { return store_.OrderAtoms(order); }
  bool OrderBonds(const std::vector<QZBondBase*>& order) override { return store_.OrderBonds(order); }

  QZAtomIter* GetAtoms(const QZAtomPred& pred) const override { return store_.GetAtoms(pred); }
  QZAtomIter* GetAtoms() const override { return store_.GetAtoms(); }
  QZBondIter* GetBonds(const QZBondPred& pred) const override { return store_.GetBonds(pred); }
  QZBondIter* GetBonds() const override { return store_.GetBonds(); }

  bool SetDimension(unsigned dimension) override {
    store_.SetDimension(dimension);
    return true;
  }
  unsigned GetDimension() const override { return store_.GetDimension(); }
  bool IsPerceived(unsigned flags) const override { return store_.IsPerceived(flags); }
  bool SetPerceived(unsigned flags, bool on) override {
    store_.SetPerceived(flags, on);
    return true;
  }
  void ClearPerceived() override { store_.ClearPerceived(); }

  const Store& GetStore() const { return store_; }
  Store& GetStore() { return store_; }

 protected:
  QZMolStoreOps() : store_(this) {}
  QZMolStoreOps(const QZMolStoreOps&) = delete;
  QZMolStoreOps& operator=(const QZMolStoreOps&) = delete;

  Store store_;
};

}  // namespace QZChem
