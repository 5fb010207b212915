#pragma once
// QZConfTmplt<T>: the conformer of coordinate precision T (float, double, long double or
// QZHalfFloat), and QZConfCartImpl<T>, its coordinate array. Only the multi-conformer
// molecule makes them; everyone else sees QZConfBase.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/coord_convert.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group_hooks.h"
#include "chem/model/conf_geometry.h"
#include "chem/model/mc_mol.h"
#include "platform/half_float.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

namespace ConfDetail {

// Triples a new or grown array holds for n atoms: n + 32 below 64 atoms, else n + n/2.
constexpr unsigned GrownCapacity(unsigned n) { return n < 64 ? n + 32 : n + n / 2; }

template <class T>
constexpr unsigned kPrecisionCode = std::is_same_v<T, float>         ? 1
                                    : std::is_same_v<T, double>      ? 2
                                    : std::is_same_v<T, long double> ? 3
                                                                     : 4;

}  // namespace ConfDetail

// The coordinate array: `capacity` triples, zero-filled when allocated. Growing keeps
// every value (slack included); it does not change what the conformer answers, so it may
// happen on a const conformer.
template <class T>
class QZConfCartImpl {
 public:
  using Stored = typename QZCoordStorage<T>::type;

  // Room for n atoms by the capacity rule.
  explicit QZConfCartImpl(unsigned n) { Allocate(ConfDetail::GrownCapacity(n)); }
  // The same holding the 3n values of xyz converted, each value written once.
  template <class U>
  QZConfCartImpl(unsigned n, const U* xyz) : capacity_(ConfDetail::GrownCapacity(n)) {
    const std::size_t count = std::size_t{3} * n;
    const std::size_t size = std::size_t{3} * capacity_;
    xyz_ = std::make_unique_for_overwrite<Stored[]>(size);
    QZConvertCoords(xyz_.get(), xyz, count);
    std::fill(xyz_.get() + count, xyz_.get() + size, Stored{});
  }
  QZConfCartImpl(const QZConfCartImpl&) = delete;
  QZConfCartImpl& operator=(const QZConfCartImpl&) = delete;

  unsigned Capacity() const noexcept { return capacity_; }
  Stored* Data() noexcept { return xyz_.get(); }
  const Stored* Data() const noexcept { return xyz_.get(); }
  Stored* At(unsigned idx) noexcept { return xyz_.get() + std::size_t{3} * idx; }
  const Stored* At(unsigned idx) const noexcept { return xyz_.get() + std::size_t{3} * idx; }

  // Grows by the capacity rule when fewer than n triples are held.
  void Reserve(unsigned n) const {
    if (capacity_ >= n) return;
    std::unique_ptr<Stored[]> old = std::move(xyz_);
    const unsigned oldCapacity = capacity_;
    Allocate(ConfDetail::GrownCapacity(n));
    std::copy(old.get(), old.get() + std::size_t{3} * oldCapacity, xyz_.get());
  }

  // Exactly n triples, zero; the old array is handed back.
  std::unique_ptr<Stored[]> Replace(unsigned n) {
    std::unique_ptr<Stored[]> old = std::move(xyz_);
    Allocate(n);
    return old;
  }

  // The first `count` triples become zero (at most the capacity).
  void Zero(unsigned count) {
    std::fill(Data(), Data() + std::size_t{3} * std::min(count, capacity_), Stored{});
  }

 private:
  void Allocate(unsigned capacity) const {
    xyz_.reset(new Stored[std::size_t{3} * capacity]());
    capacity_ = capacity;
  }

  mutable std::unique_ptr<Stored[]> xyz_;
  mutable unsigned capacity_ = 0;
};

template <class T>
class QZConfTmplt final : public QZConfBase {
 public:
  using Stored = typename QZCoordStorage<T>::type;
  using QZConfBase::Assign;
  using QZConfBase::GetTorsion;
  using QZConfBase::IsDeleted;
  using QZConfBase::SetTorsion;

  // Empty: zero coordinates, energy 0, dimension 0, no generic data.
  explicit QZConfTmplt(QZMCMolBase* parent) : parent_(parent), cart_(parent->GetMaxAtomIdx()) {}

  // From 3 x GetMaxAtomIdx values of the array; dimension 3.
  template <class U>
  QZConfTmplt(QZMCMolBase* parent, const U* xyz) : parent_(parent), cart_(parent->GetMaxAtomIdx(), xyz) {
    dimension_ = 3;
  }

  // From any molecule: its generic data, energy, dimension and title, and its
  // coordinates atom by atom.
  struct FromMolecule {};
  QZConfTmplt(QZMCMolBase* parent, const QZMolBase& source, FromMolecule) : QZConfTmplt(parent) {
    ReplaceData(source);
    energy_ = static_cast<float>(source.GetEnergy());
    dimension_ = source.GetDimension();
    CopyAtomByAtom(source);
    SetTitle(source.GetTitle());
  }

  // A copy of a conformer: generic data, deleted mark, energy, dimension; coordinates by
  // index from a conformer of the same molecule, else atom by atom.
  QZConfTmplt(QZMCMolBase* parent, const QZConfBase& source) : QZConfTmplt(parent) {
    ReplaceData(source);
    deleted_ = source.IsDeleted();
    energy_ = static_cast<float>(source.GetEnergy());
    dimension_ = source.GetDimension();
    if (source.GetMCMol() == parent_)
      source.GetCoords(cart_.Data());
    else
      CopyAtomByAtom(source);
  }

  // A live copy with the torsions set in order (each as SetTorsion; failures pass).
  QZConfTmplt(QZMCMolBase* parent, const QZConfBase& source, const std::vector<QZTorsionSpec>& torsions)
      : QZConfTmplt(parent, source) {
    deleted_ = false;
    for (const QZTorsionSpec& torsion : torsions) SetTorsion(torsion);
  }

  // A live copy with the transforms applied.
  QZConfTmplt(QZMCMolBase* parent, const QZConfBase& source, const QZTransformList& transforms)
      : QZConfTmplt(parent, source) {
    deleted_ = false;
    Transform(transforms);
  }

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZConfTmplt>; }

  // ---- the molecule interface

  // Clears the parent's graph and molecule data (its conformers stay) and this
  // conformer's generic data, coordinates, energy and dimension.
  void Clear() override {
    parent_->ClearMolData();
    ClearData();
    cart_.Zero(parent_->GetMaxAtomIdx());
    energy_ = 0.0f;
    dimension_ = 0;
  }
  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZConfBase::IsOfType(id); }
  QZConfTmplt* CreateCopy() const override { return new QZConfTmplt(parent_, *this); }

  // Generic data (title included), coordinates atom by atom, energy and dimension of a
  // molecule with as many atom indices. False with the warning "Incompatible conformer
  // size" otherwise.
  bool Assign(const QZMolBase& source) override {
    if (&source == this) return true;
    if (source.GetMaxAtomIdx() != parent_->GetMaxAtomIdx()) {
      QZSystem::QZGlobalErrorHandler.Warning("Incompatible conformer size");
      return false;
    }
    // The title is read before the data it may live in is replaced.
    const std::string title = source.GetTitle();
    ReplaceData(source);
    CopyAtomByAtom(source);
    SetTitle(title);
    energy_ = static_cast<float>(source.GetEnergy());
    dimension_ = source.GetDimension();
    return true;
  }

  bool Assign(const QZConfBase& source) override {
    if (&source == this) return true;
    const QZMCMolBase* from = source.GetMCMol();
    const unsigned n = parent_->GetMaxAtomIdx();
    if (from == nullptr || from->GetMaxAtomIdx() != n) {
      QZSystem::QZGlobalErrorHandler.Warning("Incompatible conformer size, cannot copy.");
      return false;
    }
    ReplaceData(source);
    cart_.Reserve(n);
    source.GetCoords(cart_.Data());
    energy_ = static_cast<float>(source.GetEnergy());
    dimension_ = source.GetDimension();
    return true;
  }

  unsigned NumAtoms() const override { return parent_->NumAtoms(); }
  unsigned NumBonds() const override { return parent_->NumBonds(); }
  unsigned Count(unsigned kind) const override { return parent_->Count(kind); }
  bool HasAtoms() const override { return parent_->HasAtoms(); }

  bool SetEnergy(double energy) override { return SetEnergy(static_cast<float>(energy)); }
  bool SetEnergy(float energy) override {
    energy_ = energy;
    return true;
  }
  // A text of 4092 bytes or more is cut as the molecule's title is; the empty text removes
  // the conformer's own title.
  bool SetTitle(const std::string& title) override {
    if (title.empty()) {
      DeleteData(QZGetConfTitleTag());
      return true;
    }
    return SetData<std::string>(QZGetConfTitleTag(),
                                title.substr(0, QZSystem::QZUtf8CutLength(title, QZGraphStore::kTitleLimit)));
  }
  bool SetTitle(const char* title) override {
    return SetTitle(title != nullptr ? std::string(title, strnlen(title, QZGraphStore::kTitleLimit + 1)) : std::string());
  }

  bool SetCoords(const long double* xyz) override { return SetAll(xyz); }
  bool SetCoords(const double* xyz) override { return SetAll(xyz); }
  bool SetCoords(const float* xyz) override { return SetAll(xyz); }
  bool SetCoords(const QZPlatform::QZHalfFloat* xyz) override { return SetAll(xyz); }
  bool SetCoords(const QZAtomBase* atom, const long double* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const double* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const float* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) override { return SetOne(atom, xyz); }
  void ClearCoords() override {
    dimension_ = 0;
    cart_.Zero(parent_->GetMaxAtomIdx());
  }
  double GetEnergy() const override { return energy_; }
  unsigned GetMaxAtomIdx() const override { return parent_->GetMaxAtomIdx(); }
  unsigned GetMaxBondIdx() const override { return parent_->GetMaxBondIdx(); }
  // The conformer's own title, else the molecule's.
  const char* GetTitle() const override {
    if (HasTitle()) return GetData<std::string>(QZGetConfTitleTag()).c_str();
    return parent_->GetMolTitle();
  }
  QZAtomBase* GetAtom(const QZAtomPred& pred) const override { return parent_->GetAtom(pred); }
  QZBondBase* GetBond(const QZAtomBase* a, const QZAtomBase* b) const override { return parent_->GetBond(a, b); }
  QZBondBase* GetBond(const QZBondPred& pred) const override { return parent_->GetBond(pred); }
  bool GetCoords(long double* xyz) const override { return GetAll(xyz); }
  bool GetCoords(double* xyz) const override { return GetAll(xyz); }
  bool GetCoords(float* xyz) const override { return GetAll(xyz); }
  bool GetCoords(QZPlatform::QZHalfFloat* xyz) const override { return GetAll(xyz); }
  bool GetCoords(const QZAtomBase* atom, long double* xyz) const override { return GetOne(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, double* xyz) const override { return GetOne(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, float* xyz) const override { return GetOne(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const override { return GetOne(atom, xyz); }

  QZAtomBase* NewAtom(const QZAtomBase& source) override { return parent_->NewAtom(source); }
  QZAtomBase* NewAtom(unsigned atomicNum) override { return parent_->NewAtom(atomicNum); }
  QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) override {
    return parent_->NewBond(begin, end, order);
  }
  bool DeleteAtom(QZAtomBase* atom) override { return parent_->DeleteAtom(atom); }
  bool DeleteBond(QZBondBase* bond) override { return parent_->DeleteBond(bond); }
  bool IsDeleted(const QZBondBase* bond) const override { return parent_->IsDeleted(bond); }
  bool IsDeleted(const QZAtomBase* atom) const override { return parent_->IsDeleted(atom); }
  // This conformer's groups lose their deleted members, then the molecule purges.
  bool PurgeDeleted() override {
    QZPurgeDeletedGroups(*this);
    return parent_->PurgeDeleted();
  }
  bool OrderAtoms(const std::vector<QZAtomBase*>& order) override { return parent_->OrderAtoms(order); }
  bool OrderBonds(const std::vector<QZBondBase*>& order) override { return parent_->OrderBonds(order); }
  bool SetRxn(bool rxn) override { return parent_->SetRxn(rxn); }
  bool IsRxn() const override { return parent_->IsRxn(); }

  QZAtomIter* GetAtoms(const QZAtomPred& pred) const override { return parent_->GetAtoms(pred); }
  QZAtomIter* GetAtoms() const override { return parent_->GetAtoms(); }
  QZBondIter* GetBonds(const QZBondPred& pred) const override { return parent_->GetBonds(pred); }
  QZBondIter* GetBonds() const override { return parent_->GetBonds(); }

  bool SetDimension(unsigned dimension) override {
    dimension_ = dimension;
    return true;
  }
  unsigned GetDimension() const override { return dimension_; }
  bool IsPerceived(unsigned flags) const override { return parent_->IsPerceived(flags); }
  bool SetPerceived(unsigned flags, bool on) override { return parent_->SetPerceived(flags, on); }
  void ClearPerceived() override { parent_->ClearPerceived(); }

  // ---- the conformer interface

  void AddAtomCoords(const QZAtomBase& source, const QZAtomBase& added) override {
    cart_.Reserve(parent_->GetMaxAtomIdx());
    Stored xyz[3] = {};
    const QZMolBase* from = source.GetParent();
    if (from == parent_) {
      // An atom of this molecule: each conformer copies its own triple.
      GetOne(&source, xyz);
    } else if (from != nullptr) {
      from->GetCoords(&source, xyz);
    }
    SetOne(&added, xyz);
  }
  void EnsureCoordCapacity(const QZAtomBase&) override { cart_.Reserve(parent_->GetMaxAtomIdx()); }

  bool RemapCoords(const unsigned* oldIndex) override {
    if (oldIndex == nullptr) return false;
    const unsigned n = parent_->GetMaxAtomIdx();
    const unsigned oldCapacity = cart_.Capacity();
    const std::unique_ptr<Stored[]> old = cart_.Replace(n);
    std::unique_ptr<QZAtomIter> atoms(parent_->GetAtoms());
    for (std::size_t j = 0; atoms->IsValid(); atoms->Next(), ++j) {
      const unsigned from = oldIndex[j];
      const unsigned to = atoms->Target()->GetIdx();
      if (from < oldCapacity && to < n) std::copy_n(&old[std::size_t{3} * from], 3, cart_.At(to));
    }
    return true;
  }

  void SetMCMol(QZMCMolBase* parent) override { parent_ = parent; }
  QZMCMolBase* GetMCMol() override { return parent_; }
  const QZMCMolBase* GetMCMol() const override { return parent_; }
  bool SetIdx(unsigned idx) override {
    idx_ = idx;
    return true;
  }
  unsigned GetIdx() const override { return idx_; }
  bool IsDeleted() const override { return deleted_; }
  void MarkDeleted() override { deleted_ = true; }

  double GetTorsion(const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c,
                    const QZAtomBase* d) const override {
    return QZConfTorsion(cart_.Data(), cart_.Capacity(), a, b, c, d);
  }
  bool SetTorsion(const QZAtomBase* a, const QZAtomBase* b, QZAtomBase* c, const QZAtomBase* d,
                  double angle) override {
    cart_.Reserve(parent_->GetMaxAtomIdx());
    return QZConfSetTorsion(cart_.Data(), cart_.Capacity(), a, b, c, d, angle);
  }

  unsigned GetCoordStorage(void*& xyz) override {
    cart_.Reserve(parent_->GetMaxAtomIdx());
    xyz = cart_.Data();
    return ConfDetail::kPrecisionCode<T>;
  }
  unsigned GetCoordStorage(const void*& xyz) const override {
    cart_.Reserve(parent_->GetMaxAtomIdx());
    xyz = cart_.Data();
    return ConfDetail::kPrecisionCode<T>;
  }

  // Triples held (for tests of the growth rule).
  unsigned GetCoordCapacity() const { return cart_.Capacity(); }

 private:
  // Matches the source's atoms and the parent's by position in iteration order.
  void CopyAtomByAtom(const QZMolBase& source) {
    const unsigned have = source.NumAtoms();
    const unsigned mine = parent_->NumAtoms();
    if (have != mine)
      QZSystem::QZGlobalErrorHandler.Warning("Unequal number of atoms when copying conformer coordinates: %d != %d",
                                             static_cast<int>(have), static_cast<int>(mine));
    std::unique_ptr<QZAtomIter> from(source.GetAtoms());
    std::unique_ptr<QZAtomIter> to(parent_->GetAtoms());
    for (; from->IsValid() && to->IsValid(); from->Next(), to->Next()) {
      Stored xyz[3] = {};
      source.GetCoords(from->Target(), xyz);
      SetOne(to->Target(), xyz);
    }
  }

  template <class U>
  bool SetAll(const U* xyz) {
    if (xyz == nullptr) return false;
    const unsigned n = parent_->GetMaxAtomIdx();
    cart_.Reserve(n);
    QZConvertCoords(cart_.Data(), xyz, std::size_t{3} * n);
    return true;
  }

  // False (nothing written) for an atom beyond the molecule's indices.
  template <class U>
  bool SetOne(const QZAtomBase* atom, const U* xyz) {
    if (atom == nullptr || xyz == nullptr) return false;
    const unsigned idx = atom->GetIdx();
    if (idx >= cart_.Capacity()) {
      if (idx >= parent_->GetMaxAtomIdx()) return false;
      cart_.Reserve(parent_->GetMaxAtomIdx());
    }
    QZConvertCoords(cart_.At(idx), xyz, 3);
    return true;
  }

  template <class U>
  bool GetAll(U* xyz) const {
    if (xyz == nullptr) return false;
    const std::size_t count = std::size_t{3} * parent_->GetMaxAtomIdx();
    const std::size_t held = std::min(count, std::size_t{3} * cart_.Capacity());
    QZConvertCoords(xyz, cart_.Data(), held);
    std::fill(xyz + held, xyz + count, QZCoordCast<U>(Stored{}));
    return true;
  }

  // Zeros and false for an atom beyond the array.
  template <class U>
  bool GetOne(const QZAtomBase* atom, U* xyz) const {
    if (xyz == nullptr) return false;
    const unsigned idx = atom != nullptr ? atom->GetIdx() : cart_.Capacity();
    if (idx >= cart_.Capacity()) {
      std::fill(xyz, xyz + 3, QZCoordCast<U>(Stored{}));
      return false;
    }
    QZConvertCoords(xyz, cart_.At(idx), 3);
    return true;
  }

  QZMCMolBase* parent_;
  unsigned idx_ = 0;
  QZConfCartImpl<T> cart_;
  bool deleted_ = false;
  float energy_ = 0.0f;
  unsigned dimension_ = 0;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZConfTmplt<float>, "class QZChem::QZConfTmplt<float,3,class QZChem::QZConfCartImpl<float,3> >");
QZ_TYPE_NAME(QZChem::QZConfTmplt<double>,
             "class QZChem::QZConfTmplt<double,3,class QZChem::QZConfCartImpl<double,3> >");
QZ_TYPE_NAME(QZChem::QZConfTmplt<long double>,
             "class QZChem::QZConfTmplt<long double,3,class QZChem::QZConfCartImpl<long double,3> >");
QZ_TYPE_NAME(QZChem::QZConfTmplt<QZPlatform::QZHalfFloat>,
             "class QZChem::QZConfTmplt<struct QZPlatform::QZHalfFloat,3,class "
             "QZChem::QZConfCartImpl<struct QZPlatform::QZHalfFloat,3> >");

namespace QZChem {
extern template class QZConfTmplt<float>;
extern template class QZConfTmplt<double>;
extern template class QZConfTmplt<long double>;
extern template class QZConfTmplt<QZPlatform::QZHalfFloat>;
}  // namespace QZChem
