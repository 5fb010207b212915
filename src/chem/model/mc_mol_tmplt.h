#pragma once
// QZMCMolTmplt<T>: the multi-conformer molecule whose conformers hold coordinates of
// precision T (float, double, long double or QZHalfFloat), and QZMCMolImpl<T>, its
// conformer store with the active-conformer stack. Made by the molecule factory;
// everyone else sees QZMCMolBase. Its operations, QZMCMolOps, also serve the molecule
// kinds that hold the two stores through pointers (QZMCStoresHeld).

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group_data.h"
#include "chem/model/group_hooks.h"
#include "chem/model/conf_tmplt.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_store_ops.h"
#include "chem/model/sd_data.h"
#include "chem/model/store_holder.h"
#include "platform/half_float.h"
#include "system/error_handler.h"
#include "system/filter_iterators.h"
#include "system/iterator.h"
#include "system/predicate.h"
#include "system/stack_array.h"
#include "system/vector_iterators.h"

namespace QZChem {

// The conformers of one molecule, owned, in order; the count of those marked deleted;
// the next conformer index; and the stack of active conformers (top at the back, not
// owned). Every conformer on the stack is one of the list.
template <class T>
class QZMCMolImpl {
 public:
  QZMCMolImpl() = default;
  QZMCMolImpl(const QZMCMolImpl&) = delete;
  QZMCMolImpl& operator=(const QZMCMolImpl&) = delete;
  ~QZMCMolImpl() { DeleteAll(); }

  // Every conformer, marked ones included.
  const std::vector<QZConfBase*>& All() const noexcept { return confs_; }
  unsigned NumConfs() const noexcept { return static_cast<unsigned>(confs_.size()) - deleted_; }
  unsigned NextIdx() const noexcept { return nextIdx_; }

  // Numbers the conformer and appends it; the first conformer becomes active.
  QZConfBase* Add(std::unique_ptr<QZConfBase> conf) {
    confs_.push_back(conf.get());
    QZConfBase* added = conf.release();
    added->SetIdx(nextIdx_++);
    if (confs_.size() == 1) SetActive(added);
    return added;
  }

  // The position of a conformer of this store, or the size.
  std::size_t Find(const QZConfBase* conf) const noexcept {
    const std::size_t size = confs_.size();
    if (conf == nullptr) return size;
    // A conformer's index is its position unless OrderConfs or deletions moved it.
    const std::size_t guess = conf->GetIdx();
    if (guess < size && confs_[guess] == conf) return guess;
    for (std::size_t pos = 0; pos < size; ++pos)
      if (confs_[pos] == conf) return pos;
    return size;
  }
  bool Owns(const QZConfBase* conf) const noexcept { return Find(conf) != confs_.size(); }

  void SetActive(QZConfBase* conf) {
    if (!active_.empty()) active_.pop_back();
    active_.push_back(conf);
  }
  void PushActive(QZConfBase* conf) { active_.push_back(conf); }
  QZConfBase* PopActive() {
    if (!active_.empty()) active_.pop_back();
    return GetActive();
  }
  QZConfBase* GetActive() const noexcept {
    if (!active_.empty()) return active_.back();
    if (NumConfs() == 0) return nullptr;
    for (QZConfBase* conf : confs_)
      if (!conf->IsDeleted()) return conf;
    return nullptr;
  }
  void ClearActive() noexcept { active_.clear(); }

  // Frees every conformer; numbering restarts at 0.
  void DeleteAll() noexcept {
    active_.clear();
    for (QZConfBase* conf : confs_) delete conf;
    confs_.clear();
    confs_.shrink_to_fit();
    deleted_ = nextIdx_ = 0;
  }

  // Takes every stack entry of the conformer off and marks it.
  bool Delete(QZConfBase* conf) {
    if (!Owns(conf)) return false;
    std::erase(active_, conf);
    if (!conf->IsDeleted()) {
      conf->MarkDeleted();
      ++deleted_;
    }
    return true;
  }

  // Frees the marked conformers (and their stack entries) and numbers the rest from 0.
  bool Purge() {
    if (deleted_ != 0) {
      deleted_ = 0;
      std::erase_if(active_, [](const QZConfBase* conf) { return conf->IsDeleted(); });
      std::erase_if(confs_, [](QZConfBase* conf) {
        if (!conf->IsDeleted()) return false;
        delete conf;
        return true;
      });
    }
    for (std::size_t pos = 0; pos < confs_.size(); ++pos) confs_[pos]->SetIdx(static_cast<unsigned>(pos));
    nextIdx_ = static_cast<unsigned>(confs_.size());
    return true;
  }

  bool Order(const std::vector<QZConfBase*>& order) {
    const std::size_t size = confs_.size();
    if (order.size() > size) return false;
    std::vector<bool> listed(size, false);
    for (const QZConfBase* conf : order) {
      const std::size_t pos = Find(conf);
      if (pos == size || listed[pos]) return false;
      listed[pos] = true;
    }
    std::vector<QZConfBase*> ordered(order);
    ordered.reserve(size);
    for (std::size_t pos = 0; pos < size; ++pos)
      if (!listed[pos]) ordered.push_back(confs_[pos]);
    confs_.swap(ordered);
    return true;
  }

  // The replacement takes the old conformer's place, index and stack entries.
  bool Replace(QZConfBase* old, QZConfBase* replacement, QZMCMolBase* owner) {
    const std::size_t pos = Find(old);
    if (pos == confs_.size() || replacement == nullptr) return false;
    if (replacement == old) return true;
    if (Owns(replacement)) return false;
    if (old->IsDeleted()) --deleted_;
    if (replacement->IsDeleted()) ++deleted_;
    replacement->SetMCMol(owner);
    replacement->SetIdx(old->GetIdx());
    confs_[pos] = replacement;
    std::replace(active_.begin(), active_.end(), old, replacement);
    delete old;
    return true;
  }

  QZConfBase* First(const QZConfPred& pred) const {
    for (QZConfBase* conf : confs_)
      if ((deleted_ == 0 || !conf->IsDeleted()) && pred(*conf)) return conf;
    return nullptr;
  }

  QZConfIter* Iter() const {
    if (deleted_ == 0) return new QZSystem::QZVectorPtrIter<QZConfBase>(&confs_);
    return new QZSystem::QZPredVectorPtrIter<NotDeletedConf<T>>(NotDeletedConf<T>(), &confs_);
  }
  QZConfIter* Iter(const QZConfPred& pred) const {
    if (deleted_ == 0) return new QZSystem::QZPredVectorPtrIter<QZConfPred>(pred, &confs_);
    // The deletion test runs first, so the caller's predicate never sees a marked one.
    return new QZSystem::QZPredVectorPtrIter<QZConfPred>(QZSystem::QZAnd<QZConfBase>(NotDeletedConf<T>(), pred),
                                                         &confs_);
  }

 private:
  std::vector<QZConfBase*> confs_;
  unsigned nextIdx_ = 0;
  std::vector<QZConfBase*> active_;
  unsigned deleted_ = 0;
};

// Where a multi-conformer molecule keeps its two stores, the atom/bond store and the
// conformer store (see chem/model/store_holder.h): in the molecule, or behind pointers
// that are null together while the molecule is compressed. Beside the store calls of the
// single-store holders they offer GraphRef and ConfsRef (the stores, for a change that
// Edit allowed) and ConfsView (the conformer store, or an empty one).
template <class T>
class QZMCStoresInPlace : public QZStoreInPlace<QZGraphStore> {
 protected:
  explicit QZMCStoresInPlace(QZMolBase* owner) noexcept : QZStoreInPlace<QZGraphStore>(owner) {}
  QZGraphStore& GraphRef() noexcept { return molStore_; }
  QZMCMolImpl<T>& ConfsRef() noexcept { return confs_; }
  const QZMCMolImpl<T>& ConfsView() const noexcept { return confs_; }

  QZMCMolImpl<T> confs_;
};

template <class T>
class QZMCStoresHeld : public QZStoreHeld<QZGraphStore> {
 protected:
  explicit QZMCStoresHeld(QZMolBase* owner)
      : QZStoreHeld<QZGraphStore>(owner), confs_(std::make_unique<QZMCMolImpl<T>>()) {}
  QZGraphStore& GraphRef() noexcept { return *molStore_; }
  QZMCMolImpl<T>& ConfsRef() noexcept { return *confs_; }
  const QZMCMolImpl<T>& ConfsView() const noexcept {
    if (confs_ != nullptr) return *confs_;
    static const QZMCMolImpl<T> empty;
    return empty;
  }

  std::unique_ptr<QZMCMolImpl<T>> confs_;
};

// The operations of a multi-conformer molecule whose conformers hold coordinates of
// precision T, on the stores its Holder keeps.
template <class T, class Holder>
class QZMCMolOps : public QZMolStoreOps<QZMCMolBase, QZGraphStore, Holder> {
  using Conf = QZConfTmplt<T>;

 public:
  // ---- the molecule interface

  // Back to no atoms and one empty active conformer.
  void Clear() override {
    const bool present = this->Edit("Clear") != nullptr;
    if (present) {
      this->GraphRef().Clear();
      this->ConfsRef().DeleteAll();
    }
    this->ClearData();
    if (present) NewConf();
  }

  // The source's graph (with its title, perceived flags and generic data, without SD
  // data and groups) and one conformer, active, holding its coordinates, energy,
  // dimension, generic data (SD data included), groups and title.
  bool Assign(const QZMolBase& source) override {
    if (this->Edit("Assign") == nullptr) return false;
    if (Aliases(source)) {
      // The source lives in this molecule, which the copy empties: copy it out first.
      const std::unique_ptr<QZMCMolBase> snapshot(this->CreateCopy());
      const QZMolBase* image = snapshot.get();
      if (&source != this) image = snapshot->NewConf(static_cast<const QZConfBase*>(&source));
      return image != nullptr && Assign(*image);
    }
    this->ConfsRef().DeleteAll();
    const unsigned n = source.GetMaxAtomIdx();
    const unsigned m = source.GetMaxBondIdx();
    QZSystem::QZStackArray<QZAtomBase*> atomMap(n);
    QZSystem::QZStackArray<QZBondBase*> bondMap(m);
    const bool copied = this->GraphRef().Copy(source, false, false, atomMap.data(), bondMap.data());
    QZConfBase* conf = nullptr;
    if (copied) {
      this->ConfsRef().DeleteAll();
      conf = NewConf(&source);
    }
    QZDeleteSDData(static_cast<QZMCMolBase&>(*this));
    if (conf == nullptr) return false;
    conf->ReplaceData(source);
    QZMergeGroupData(*conf);
    if (source.NumGroups() != 0) QZCopyGroups(*conf, source, atomMap.data(), bondMap.data());
    conf->SetTitle(std::string(source.GetTitle()));
    return true;
  }

  unsigned Count(unsigned kind) const override {
    return kind == 3 ? NumConfs() : this->Look("Count").Count(kind);
  }
  bool HasAtoms() const override { return this->Look("HasAtoms").HasAtoms() && this->ConfsView().NumConfs() != 0; }

  bool SetEnergy(double energy) override { return SetEnergy(static_cast<float>(energy)); }
  bool SetEnergy(float energy) override {
    QZConfBase* active = this->Edit("SetEnergy") != nullptr ? ActiveOrWarn("SetEnergy") : nullptr;
    return active != nullptr && active->SetEnergy(energy);
  }
  double GetEnergy() const override {
    const QZConfBase* active = this->Present("GetEnergy") ? ActiveOrWarn("GetEnergy") : nullptr;
    if (active == nullptr) return 0.0;
    const double energy = active->GetEnergy();
    if (std::isnan(energy)) {
      QZSystem::QZGlobalErrorHandler.Warning("QZMol::GetEnergy() : is a NaN");
      return 0.0;
    }
    return energy;
  }
  bool SetDimension(unsigned dimension) override {
    QZConfBase* active = this->Edit("SetDimension") != nullptr ? ActiveOrWarn("SetDimension") : nullptr;
    return active != nullptr && active->SetDimension(dimension);
  }
  unsigned GetDimension() const override {
    const QZConfBase* active = this->Present("GetDimension") ? ActiveOrWarn("GetDimension") : nullptr;
    return active != nullptr ? active->GetDimension() : 0;
  }

  // The molecule's own title; when it is empty, the active conformer's own title.
  const char* GetTitle() const override {
    const char* own = this->Look("GetTitle").GetTitle();
    if (*own != '\0') return own;
    const QZConfBase* active = this->ConfsView().GetActive();
    if (active == nullptr || !active->HasTitle()) return own;
    const char* conf = active->GetTitle();
    return *conf != '\0' ? conf : own;
  }

  // Coordinates are the active conformer's; without one nothing is read or written.
  bool SetCoords(const long double* xyz) override { return SetAll(xyz); }
  bool SetCoords(const double* xyz) override { return SetAll(xyz); }
  bool SetCoords(const float* xyz) override { return SetAll(xyz); }
  bool SetCoords(const QZPlatform::QZHalfFloat* xyz) override { return SetAll(xyz); }
  bool SetCoords(const QZAtomBase* atom, const long double* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const double* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const float* xyz) override { return SetOne(atom, xyz); }
  bool SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) override { return SetOne(atom, xyz); }
  void ClearCoords() override {
    OnActive("ClearCoords", [](QZConfBase& c) {
      c.ClearCoords();
      return true;
    });
  }
  bool GetCoords(long double* xyz) const override { return GetAll(xyz); }
  bool GetCoords(double* xyz) const override { return GetAll(xyz); }
  bool GetCoords(float* xyz) const override { return GetAll(xyz); }
  bool GetCoords(QZPlatform::QZHalfFloat* xyz) const override { return GetAll(xyz); }
  bool GetCoords(const QZAtomBase* atom, long double* xyz) const override { return GetOne(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, double* xyz) const override { return GetOne(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, float* xyz) const override { return GetOne(atom, xyz); }
  bool GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const override { return GetOne(atom, xyz); }

  // Every conformer, marked ones included, gets the source atom's coordinates; the
  // active one those the source has in its own molecule.
  QZAtomBase* NewAtom(const QZAtomBase& source) override {
    if (this->Edit("NewAtom") == nullptr) return nullptr;
    QZAtomBase* atom = this->GraphRef().NewAtom(source);
    double xyz[3] = {0.0, 0.0, 0.0};
    if (const QZMolBase* from = source.GetParent(); from != nullptr) from->GetCoords(&source, xyz);
    for (QZConfBase* conf : this->ConfsRef().All()) conf->AddAtomCoords(source, *atom);
    SetCoords(atom, xyz);
    return atom;
  }
  QZAtomBase* NewAtom(unsigned atomicNum) override {
    if (this->Edit("NewAtom") == nullptr) return nullptr;
    QZAtomBase* atom = this->GraphRef().NewAtom(atomicNum);
    for (QZConfBase* conf : this->ConfsRef().All()) conf->EnsureCoordCapacity(*atom);
    return atom;
  }
  QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) override {
    if (this->Edit("NewBond") == nullptr) return nullptr;
    QZBondBase* bond = this->GraphRef().NewBond(begin, end, order);
    for (QZConfBase* conf : this->ConfsRef().All()) conf->BondAdded(*bond);
    return bond;
  }
  bool DeleteAtom(QZAtomBase* atom) override {
    if (this->Edit("DeleteAtom") == nullptr) return false;
    this->GraphRef().ClearPerceived();
    if (!this->GraphRef().DeleteAtom(atom)) return false;
    return EveryLive([&](QZConfBase& c) { return c.AtomDeleted(*atom); });
  }
  bool DeleteBond(QZBondBase* bond) override {
    if (this->Edit("DeleteBond") == nullptr) return false;
    this->GraphRef().ClearPerceived();
    if (!this->GraphRef().DeleteBond(bond)) return false;
    return EveryLive([&](QZConfBase& c) { return c.BondDeleted(*bond); });
  }
  // Frees the marked atoms, bonds and conformers; every conformer's triples follow their
  // atoms to the new indices.
  bool PurgeDeleted() override {
    if (this->Edit("PurgeDeleted") == nullptr) return false;
    QZGraphStore& graph = this->GraphRef();
    EveryLive([](QZConfBase& c) { return QZPurgeDeletedGroups(c); });
    QZSystem::QZStackArray<unsigned> oldIndex(graph.NumAtoms());
    {
      std::size_t i = 0;
      std::unique_ptr<QZAtomIter> atoms(graph.GetAtoms());
      for (; atoms->IsValid(); atoms->Next()) oldIndex[i++] = atoms->Target()->GetIdx();
    }
    if (!graph.PurgeDeleted()) return false;
    this->ConfsRef().Purge();
    return EveryLive([&](QZConfBase& c) { return c.RemapCoords(oldIndex.data()); });
  }

  // Groups are the active conformer's.
  unsigned NumGroups() const override {
    const QZConfBase* active = ActiveFor("NumGroups");
    return active != nullptr ? active->NumGroups() : 0;
  }
  QZGroupBase* NewGroup(unsigned type, const QZAtomBondSet& members) override {
    QZConfBase* active = ActiveToChange("NewGroup");
    return active != nullptr ? active->NewGroup(type, members) : nullptr;
  }
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms,
                        const std::vector<QZBondBase*>& bonds) override {
    QZConfBase* active = ActiveToChange("NewGroup");
    return active != nullptr ? active->NewGroup(type, atoms, bonds) : nullptr;
  }
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZBondBase*>& bonds) override {
    QZConfBase* active = ActiveToChange("NewGroup");
    return active != nullptr ? active->NewGroup(type, bonds) : nullptr;
  }
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms) override {
    QZConfBase* active = ActiveToChange("NewGroup");
    return active != nullptr ? active->NewGroup(type, atoms) : nullptr;
  }
  bool DeleteGroup(QZGroupBase* group) override {
    QZConfBase* active = ActiveToChange("DeleteGroup");
    return active != nullptr && active->DeleteGroup(group);
  }
  QZGroupBase* GetGroup(const QZGroupPred& pred) const override {
    const QZConfBase* active = ActiveFor("GetGroup");
    return active != nullptr ? active->GetGroup(pred) : nullptr;
  }
  QZGroupIter* GetGroups(const QZGroupPred& pred) const override {
    const QZConfBase* active = ActiveFor("GetGroups");
    return active != nullptr ? active->GetGroups(pred) : new QZSystem::QZEmptyIter<QZGroupBase>;
  }
  QZGroupIter* GetGroups() const override {
    const QZConfBase* active = ActiveFor("GetGroups");
    return active != nullptr ? active->GetGroups() : new QZSystem::QZEmptyIter<QZGroupBase>;
  }

  // ---- the multi-conformer interface

  bool Assign(const QZMCMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap) override {
    if (this->Edit("Assign") == nullptr) return false;
    if (&source == this) {
      const std::unique_ptr<QZMCMolBase> snapshot(this->CreateCopy());
      return Assign(*snapshot, atomMap, bondMap);
    }
    return Copy(source, atomMap, bondMap);
  }

  // Conformers of other molecules (and null) are refused.
  bool SetActive(QZConfBase* conf) override {
    if (this->Edit("SetActive") == nullptr || !this->ConfsRef().Owns(conf)) return false;
    this->ConfsRef().SetActive(conf);
    return true;
  }
  QZConfBase* GetActive() const override { return ActiveFor("GetActive"); }
  bool PushActive(QZConfBase* conf) override {
    if (this->Edit("PushActive") == nullptr || !this->ConfsRef().Owns(conf)) return false;
    this->ConfsRef().PushActive(conf);
    return true;
  }
  QZConfBase* PopActive() override {
    return this->Edit("PopActive") != nullptr ? this->ConfsRef().PopActive() : nullptr;
  }
  unsigned GetMaxConfIdx() const override {
    return this->Present("GetMaxConfIdx") ? this->ConfsView().NextIdx() : 0;
  }

  QZConfBase* NewConf(const QZConfBase* source, const QZTransformList& transforms) override {
    return source != nullptr ? Add(*source, transforms) : nullptr;
  }
  QZConfBase* NewConf(const QZConfBase* source, const std::vector<QZTorsionSpec>& torsions) override {
    return source != nullptr ? Add(*source, torsions) : nullptr;
  }
  QZConfBase* NewConf(const QZConfBase* source) override { return source != nullptr ? Add(*source) : nullptr; }
  QZConfBase* NewConf(const QZMolBase* source) override {
    return source != nullptr ? Add(*source, typename Conf::FromMolecule{}) : nullptr;
  }
  QZConfBase* NewConf(const long double* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf(const double* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf(const float* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf(const QZPlatform::QZHalfFloat* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf() override { return Add(); }

  unsigned NumConfs() const override { return this->Present("NumConfs") ? this->ConfsView().NumConfs() : 0; }
  bool ReplaceConf(QZConfBase* old, QZConfBase* replacement) override {
    return this->Edit("ReplaceConf") != nullptr && this->ConfsRef().Replace(old, replacement, this);
  }
  QZConfBase* GetConf(const QZConfPred& pred) const override {
    return this->Present("GetConf") ? this->ConfsView().First(pred) : nullptr;
  }
  void DeleteConfs() override {
    if (this->Edit("DeleteConfs") != nullptr) this->ConfsRef().DeleteAll();
  }
  bool DeleteConf(QZConfBase* conf) override {
    return this->Edit("DeleteConf") != nullptr && this->ConfsRef().Delete(conf);
  }
  bool IsDeleted(const QZConfBase* conf) const override { return conf != nullptr && conf->IsDeleted(); }
  bool IsDeleted(const QZBondBase* bond) const override { return bond != nullptr && bond->IsDeleted(); }
  bool IsDeleted(const QZAtomBase* atom) const override { return atom != nullptr && atom->IsDeleted(); }
  bool PurgeDeletedConfs() override {
    return this->Edit("PurgeDeletedConfs") != nullptr && this->ConfsRef().Purge();
  }
  bool OrderConfs(const std::vector<QZConfBase*>& order) override {
    return this->Edit("OrderConfs") != nullptr && this->ConfsRef().Order(order);
  }
  QZConfIter* GetConfs(const QZConfPred& pred) const override {
    if (!this->Present("GetConfs")) return new QZSystem::QZEmptyIter<QZConfBase>;
    return this->ConfsView().Iter(pred);
  }
  QZConfIter* GetConfs() const override {
    if (!this->Present("GetConfs")) return new QZSystem::QZEmptyIter<QZConfBase>;
    return this->ConfsView().Iter();
  }

  // The conformers' groups go with the atoms they name.
  void ClearMolData() override {
    if (this->Edit("ClearMolData") == nullptr) return;
    for (QZConfBase* conf : this->ConfsRef().All()) QZDeleteGroupData(*conf);
    this->GraphRef().Clear();
    this->ClearData();
  }
  bool ResetConfs() override {
    if (this->Edit("ResetConfs") == nullptr) return false;
    this->ConfsRef().DeleteAll();
    NewConf();
    return true;
  }
  const char* GetMolTitle() const override { return this->Look("GetMolTitle").GetTitle(); }

 protected:
  QZMCMolOps() = default;

  // The graph without coordinates and groups, then a copy of every live conformer with
  // its groups; the copy of the source's active conformer becomes active.
  bool Copy(const QZMCMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap) {
    this->ConfsRef().DeleteAll();
    const unsigned n = source.GetMaxAtomIdx();
    const unsigned m = source.GetMaxBondIdx();
    QZSystem::QZStackArray<QZAtomBase*> atomScratch(atomMap != nullptr ? 0 : n);
    QZSystem::QZStackArray<QZBondBase*> bondScratch(bondMap != nullptr ? 0 : m);
    if (atomMap == nullptr) atomMap = atomScratch.data();
    if (bondMap == nullptr) bondMap = bondScratch.data();
    const bool copied = this->GraphRef().Copy(source, false, false, atomMap, bondMap);
    const QZConfBase* active = source.GetActive();
    std::unique_ptr<QZConfIter> confs(source.GetConfs());
    for (; confs->IsValid(); confs->Next()) {
      const QZConfBase* from = confs->Target();
      QZConfBase* conf = NewConf(from);
      if (from->NumGroups() != 0) {
        QZMergeGroupData(*conf);
        QZCopyGroups(*conf, *from, atomMap, bondMap);
      }
      if (from == active) this->ConfsRef().SetActive(conf);
    }
    return copied;
  }

 private:
  template <class... Args>
  QZConfBase* Add(const Args&... args) {
    if (this->Edit("NewConf") == nullptr) return nullptr;
    return this->ConfsRef().Add(std::make_unique<Conf>(this, args...));
  }

  // This molecule itself, or a conformer of it.
  bool Aliases(const QZMolBase& source) const {
    if (&source == this) return true;
    return source.IsOfType(QZSystem::QZTypeId<QZConfBase>) &&
           static_cast<const QZConfBase&>(source).GetMCMol() == this;
  }

  // The active conformer, or null after the warning "QZMol::<operation>() : no active
  // conformer". Asked only with the stores present.
  QZConfBase* ActiveOrWarn(const char* operation) const {
    QZConfBase* active = this->ConfsView().GetActive();
    if (active == nullptr)
      QZSystem::QZGlobalErrorHandler.Warning("QZMol::%s() : no active conformer", operation);
    return active;
  }
  // The active conformer for a question or a change; null without one or without the
  // stores (after that warning).
  QZConfBase* ActiveFor(const char* operation) const {
    return this->Present(operation) ? this->ConfsView().GetActive() : nullptr;
  }
  QZConfBase* ActiveToChange(const char* operation) {
    return this->Edit(operation) != nullptr ? this->ConfsRef().GetActive() : nullptr;
  }

  template <class F>
  bool OnActive(const char* operation, F&& f) {
    QZConfBase* active = ActiveToChange(operation);
    return active != nullptr && f(*active);
  }
  template <class X>
  bool SetAll(const X* xyz) {
    return OnActive("SetCoords", [&](QZConfBase& c) { return c.SetCoords(xyz); });
  }
  template <class X>
  bool SetOne(const QZAtomBase* atom, const X* xyz) {
    return OnActive("SetCoords", [&](QZConfBase& c) { return c.SetCoords(atom, xyz); });
  }
  template <class X>
  bool GetAll(X* xyz) const {
    const QZConfBase* active = ActiveFor("GetCoords");
    return active != nullptr && active->GetCoords(xyz);
  }
  template <class X>
  bool GetOne(const QZAtomBase* atom, X* xyz) const {
    const QZConfBase* active = ActiveFor("GetCoords");
    return active != nullptr && active->GetCoords(atom, xyz);
  }

  // Calls f on every live conformer; true when every call answered true.
  template <class F>
  bool EveryLive(F&& f) {
    bool all = true;
    for (QZConfBase* conf : this->ConfsRef().All())
      if (!conf->IsDeleted() && !f(*conf)) all = false;
    return all;
  }
};

template <class T>
class QZMCMolTmplt final : public QZMCMolOps<T, QZMCStoresInPlace<T>> {
 public:
  // No atoms and one empty conformer, which is active.
  QZMCMolTmplt() { this->NewConf(); }
  // The graph of any molecule with one conformer holding its coordinates (see Assign).
  explicit QZMCMolTmplt(const QZMolBase& source) { this->Assign(source); }
  // A copy of a multi-conformer molecule with every live conformer (see CreateCopy).
  explicit QZMCMolTmplt(const QZMCMolBase& source) { this->Copy(source, nullptr, nullptr); }
  QZMCMolTmplt(const QZMCMolTmplt& source) : QZMCMolTmplt(static_cast<const QZMCMolBase&>(source)) {}
  QZMCMolTmplt& operator=(const QZMCMolTmplt&) = delete;

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZMCMolTmplt>; }

  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZMCMolBase::IsOfType(id); }
  QZMCMolTmplt* CreateCopy() const override { return new QZMCMolTmplt(*this); }
};

}  // namespace QZChem

#define QZ_MCMOL_TYPE_NAME(T, Text)                                                                            \
  QZ_TYPE_NAME(QZChem::QZMCMolTmplt<T>,                                                                       \
               "class QZChem::QZMCMolTmplt<" Text                                                             \
               ",3,class QZChem::QZMolBaseImpl<class QZChem::QZAtomTmplt<class QZChem::QZAtomBaseImpl>,class " \
               "QZChem::QZBondTmplt<class QZChem::QZBondBaseImpl> >,class QZChem::QZMCMolImpl<" Text           \
               ",3>,class QZChem::QZConfTmplt<" Text ",3,class QZChem::QZConfCartImpl<" Text ",3> > >")
QZ_MCMOL_TYPE_NAME(float, "float");
QZ_MCMOL_TYPE_NAME(double, "double");
QZ_MCMOL_TYPE_NAME(long double, "long double");
QZ_MCMOL_TYPE_NAME(QZPlatform::QZHalfFloat, "struct QZPlatform::QZHalfFloat");
#undef QZ_MCMOL_TYPE_NAME

namespace QZChem {
extern template class QZMCMolImpl<float>;
extern template class QZMCMolImpl<double>;
extern template class QZMCMolImpl<long double>;
extern template class QZMCMolImpl<QZPlatform::QZHalfFloat>;
extern template class QZMCMolOps<float, QZMCStoresInPlace<float>>;
extern template class QZMCMolOps<double, QZMCStoresInPlace<double>>;
extern template class QZMCMolOps<long double, QZMCStoresInPlace<long double>>;
extern template class QZMCMolOps<QZPlatform::QZHalfFloat, QZMCStoresInPlace<QZPlatform::QZHalfFloat>>;
extern template class QZMCMolTmplt<float>;
extern template class QZMCMolTmplt<double>;
extern template class QZMCMolTmplt<long double>;
extern template class QZMCMolTmplt<QZPlatform::QZHalfFloat>;
}  // namespace QZChem
