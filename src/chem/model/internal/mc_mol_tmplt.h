/*
 * Joins one molecular graph with a list of conformers that share its atoms and bonds. The graph
 * sits in the inherited store_, the conformers in confs_, and calls about coordinates, energy,
 * dimension and groups are passed to the active conformer. Edits to atoms and bonds go to the
 * graph first and are then reported to the conformers, so that their coordinates keep matching the
 * atom indices. Deleting an atom, a bond or a single conformer marks it; the memory goes and the
 * indices close up at a purge.
 */
#pragma once
// QZMCMolTmplt<T>: the multi-conformer molecule whose conformers hold coordinates of
// precision T (float, double, long double or QZHalfFloat), and QZMCMolImpl<T>, its
// conformer store with the active-conformer stack. Made by the molecule factory;
// everyone else sees QZMCMolBase.

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group_data.h"
#include "chem/model/group_hooks.h"
#include "chem/model/internal/conf_tmplt.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_store_ops.h"
#include "chem/model/sd_data.h"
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
  // The store owns its conformers through raw pointers, so a member-wise copy would free each of
  // them twice.
  QZMCMolImpl(const QZMCMolImpl&) = delete;
  QZMCMolImpl& operator=(const QZMCMolImpl&) = delete;
  ~QZMCMolImpl() { DeleteAll(); }

  // Every conformer, marked ones included.
  const std::vector<QZConfBase*>& All() const noexcept { return confs_; }
  // The list still contains marked conformers, so they are subtracted: five entries with two
  // marked give 3.
  unsigned NumConfs() const noexcept { return static_cast<unsigned>(confs_.size()) - deleted_; }
  // One more than the highest index handed out since the last renumbering. Delete does not lower
  // it; Purge and DeleteAll do.
  unsigned NextIdx() const noexcept { return nextIdx_; }

  // Numbers the conformer and appends it; the first conformer becomes active.
  QZConfBase* Add(std::unique_ptr<QZConfBase> conf) {
    // The pointer is stored before the unique_ptr lets go, so if push_back throws the conformer is
    // still freed.
    confs_.push_back(conf.get());
    QZConfBase* added = conf.release();
    added->SetIdx(nextIdx_++);
    // The test counts marked entries too. A conformer added while marked ones are waiting for a
    // purge is not put on the stack, and GetActive then finds it by its search for the first live
    // one.
    if (confs_.size() == 1) SetActive(added);
    return added;
  }

  // The position of a conformer of this store, or the size.
  std::size_t Find(const QZConfBase* conf) const noexcept {
    const std::size_t size = confs_.size();
    if (conf == nullptr) return size;
    // A conformer's index is its position unless OrderConfs or deletions moved it.
    const std::size_t guess = conf->GetIdx();
    // The guess is checked against the pointer because the index can be out of step. After an
    // order that moves the conformer with index 2 to the front, position 2 holds another one and
    // the scan finds it at 0.
    if (guess < size && confs_[guess] == conf) return guess;
    for (std::size_t pos = 0; pos < size; ++pos)
      if (confs_[pos] == conf) return pos;
    return size;
  }
  bool Owns(const QZConfBase* conf) const noexcept { return Find(conf) != confs_.size(); }

  // Replaces only the top of the stack, so entries pushed earlier stay below and come back with
  // PopActive. Ownership is not tested here; the molecule's SetActive does that before it calls.
  void SetActive(QZConfBase* conf) {
    if (!active_.empty()) active_.pop_back();
    active_.push_back(conf);
  }
  void PushActive(QZConfBase* conf) { active_.push_back(conf); }
  // Answers the conformer that is active afterwards, not the one taken off. When the stack runs
  // empty, that is the first live conformer of the list.
  QZConfBase* PopActive() {
    if (!active_.empty()) active_.pop_back();
    return GetActive();
  }
  // The top of the stack wins. With an empty stack the first live conformer in list order stands
  // in, without being pushed, so a later OrderConfs can change the answer. Null means that no live
  // conformer is left.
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
    // A conformer that is already marked is still owned until the purge, so deleting it again
    // answers true. Null and conformers of other molecules answer false.
    if (!Owns(conf)) return false;
    // The same conformer may have been pushed more than once, so all its entries go. The object
    // itself lives on until Purge, which keeps pointers to it usable until then.
    std::erase(active_, conf);
    // The test keeps a second call from counting the same conformer twice, which would make
    // NumConfs too small.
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
      // The stack is cleaned first, because its test reads the conformers that the next step
      // frees.
      std::erase_if(active_, [](const QZConfBase* conf) { return conf->IsDeleted(); });
      // The erase calls the predicate exactly once for an element, so freeing inside it frees each
      // marked conformer once.
      std::erase_if(confs_, [](QZConfBase* conf) {
        if (!conf->IsDeleted()) return false;
        delete conf;
        return true;
      });
    }
    // Renumbering runs even when nothing was marked, so a purge also brings the indices in line
    // with an order set by Order. With the conformers at positions 0 and 2 left out of four, they
    // become 0 and 1.
    for (std::size_t pos = 0; pos < confs_.size(); ++pos) confs_[pos]->SetIdx(static_cast<unsigned>(pos));
    nextIdx_ = static_cast<unsigned>(confs_.size());
    return true;
  }

  // Moves the listed conformers to the front in the given order and keeps the others behind them
  // in their old sequence: A B C D ordered by C, A becomes C A B D. The indices stay as they were
  // until the next Purge.
  bool Order(const std::vector<QZConfBase*>& order) {
    const std::size_t size = confs_.size();
    if (order.size() > size) return false;
    std::vector<bool> listed(size, false);
    for (const QZConfBase* conf : order) {
      const std::size_t pos = Find(conf);
      // Find answers the size for null and for conformers of other molecules. These and repeated
      // entries are refused before the list is touched, so a failed call changes nothing.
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
    // A conformer already in the list would appear twice after the swap and be freed twice.
    if (Owns(replacement)) return false;
    // The count of marked conformers follows the exchange, since either side may be marked.
    if (old->IsDeleted()) --deleted_;
    if (replacement->IsDeleted()) ++deleted_;
    // From here on the store owns the replacement. After a refusal above, it still belongs to the
    // caller.
    replacement->SetMCMol(owner);
    replacement->SetIdx(old->GetIdx());
    confs_[pos] = replacement;
    std::replace(active_.begin(), active_.end(), old, replacement);
    // The old conformer is freed last, after its index has been read and its stack entries have
    // been redirected.
    delete old;
    return true;
  }

  // Marked conformers are skipped before the predicate is called. With none marked, the shorter
  // test saves asking each conformer.
  QZConfBase* First(const QZConfPred& pred) const {
    for (QZConfBase* conf : confs_)
      if ((deleted_ == 0 || !conf->IsDeleted()) && pred(*conf)) return conf;
    return nullptr;
  }

  // The caller owns the iterator. Whether marked conformers are filtered is settled here, at
  // creation, and the iterator gets a pointer to the list itself rather than a copy of it.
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
  // May name a conformer more than once. Whatever frees a conformer must first take its entries
  // out of here.
  std::vector<QZConfBase*> active_;
  // The number of entries of confs_ that are marked. Zero lets the searches and iterators skip the
  // deletion test, so it has to match the marks exactly.
  unsigned deleted_ = 0;
};

// The concrete molecule. Its constructors that take a source fill the object through the same
// routines as the Assign calls, and those routines start by dropping the conformers, so they work
// on a fresh object as well as on a used one.
template <class T>
class QZMCMolTmplt final : public QZMolStoreOps<QZMCMolBase, QZGraphStore> {
  using Conf = QZConfTmplt<T>;

 public:
  // No atoms and one empty conformer, which is active.
  QZMCMolTmplt() { NewConf(); }
  // The graph of any molecule with one conformer holding its coordinates (see Assign).
  explicit QZMCMolTmplt(const QZMolBase& source) { Assign(source); }
  // A copy of a multi-conformer molecule with every live conformer (see CreateCopy).
  explicit QZMCMolTmplt(const QZMCMolBase& source) { Copy(source, nullptr, nullptr); }
  // The cast picks the constructor for multi-conformer sources, so a copy of the same precision
  // takes the same path as one of another precision. Without it the constructor would delegate to
  // itself.
  QZMCMolTmplt(const QZMCMolTmplt& source) : QZMCMolTmplt(static_cast<const QZMCMolBase&>(source)) {}
  QZMCMolTmplt& operator=(const QZMCMolTmplt&) = delete;

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZMCMolTmplt>; }

  // ---- the molecule interface

  // Back to no atoms and one empty active conformer.
  void Clear() override {
    store_.Clear();
    confs_.DeleteAll();
    ClearData();
    // Comes last, so the conformer is made for a molecule that no longer has atoms. The list is
    // empty by then, which gives it index 0 and makes it active.
    NewConf();
  }
  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZMCMolBase::IsOfType(id); }
  QZMCMolTmplt* CreateCopy() const override { return new QZMCMolTmplt(*this); }

  // The source's graph (with its title, perceived flags and generic data, without SD
  // data and groups) and one conformer, active, holding its coordinates, energy,
  // dimension, generic data (SD data included), groups and title.
  bool Assign(const QZMolBase& source) override {
    if (Aliases(source)) {
      // The source lives in this molecule, which the copy empties: copy it out first.
      const std::unique_ptr<QZMCMolBase> snapshot(CreateCopy());
      const QZMolBase* image = snapshot.get();
      // A conformer of this molecule is copied into the snapshot as an extra conformer and read
      // from there. The cast holds because Aliases has already tested the type. The image belongs
      // to the snapshot, so the nested Assign does not come back to this branch.
      if (&source != this) image = snapshot->NewConf(static_cast<const QZConfBase*>(&source));
      return image != nullptr && Assign(*image);
    }
    confs_.DeleteAll();
    const unsigned n = source.GetMaxAtomIdx();
    const unsigned m = source.GetMaxBondIdx();
    // The graph copy fills these maps, indexed by source atom and bond index. The group copy at
    // the end uses them to find the new members.
    QZSystem::QZStackArray<QZAtomBase*> atomMap(n);
    QZSystem::QZStackArray<QZBondBase*> bondMap(m);
    const bool copied = store_.Copy(source, false, false, atomMap.data(), bondMap.data());
    QZConfBase* conf = nullptr;
    if (copied) {
      confs_.DeleteAll();
      conf = NewConf(&source);
    }
    // In the result SD data belongs to the conformer, which receives it from the source below, so
    // the molecule itself keeps none.
    QZDeleteSDData(static_cast<QZMCMolBase&>(*this));
    if (conf == nullptr) return false;
    conf->ReplaceData(source);
    // ReplaceData brought the source's group vector along, whose groups name the source's atoms.
    // It is removed even when the source reports no groups, in which case QZCopyGroups does not
    // run.
    QZMergeGroupData(*conf);
    if (source.NumGroups() != 0) QZCopyGroups(*conf, source, atomMap.data(), bondMap.data());
    conf->SetTitle(std::string(source.GetTitle()));
    return true;
  }

  unsigned Count(unsigned kind) const override { return kind == 3 ? NumConfs() : store_.Count(kind); }
  // A graph with atoms but no live conformer answers false, for instance after DeleteConfs.
  bool HasAtoms() const override { return store_.HasAtoms() && NumConfs() != 0; }

  // Narrows to float before the conformer sees the value, so 0.1 arrives as about 0.1000000015.
  bool SetEnergy(double energy) override { return SetEnergy(static_cast<float>(energy)); }
  bool SetEnergy(float energy) override {
    QZConfBase* active = ActiveOrWarn("SetEnergy");
    return active != nullptr && active->SetEnergy(energy);
  }
  // Zero is the answer for a missing active conformer and for a NaN as well as for a real zero;
  // the first two also give a warning.
  double GetEnergy() const override {
    const QZConfBase* active = ActiveOrWarn("GetEnergy");
    if (active == nullptr) return 0.0;
    const double energy = active->GetEnergy();
    if (std::isnan(energy)) {
      QZSystem::QZGlobalErrorHandler.Warning("QZMol::GetEnergy() : is a NaN");
      return 0.0;
    }
    return energy;
  }
  bool SetDimension(unsigned dimension) override {
    QZConfBase* active = ActiveOrWarn("SetDimension");
    return active != nullptr && active->SetDimension(dimension);
  }
  unsigned GetDimension() const override {
    const QZConfBase* active = ActiveOrWarn("GetDimension");
    return active != nullptr ? active->GetDimension() : 0;
  }

  // The molecule's own title; when it is empty, the active conformer's own title.
  const char* GetTitle() const override {
    const char* own = store_.GetTitle();
    if (*own != '\0') return own;
    const QZConfBase* active = GetActive();
    if (active == nullptr || !active->HasTitle()) return own;
    const char* conf = active->GetTitle();
    return *conf != '\0' ? conf : own;
  }

  // Coordinates are the active conformer's; without one nothing is read or written.
  bool SetCoords(const long double* xyz) override { return OnActive([&](QZConfBase& c) { return c.SetCoords(xyz); }); }
  bool SetCoords(const double* xyz) override { return OnActive([&](QZConfBase& c) { return c.SetCoords(xyz); }); }
  bool SetCoords(const float* xyz) override { return OnActive([&](QZConfBase& c) { return c.SetCoords(xyz); }); }
  bool SetCoords(const QZPlatform::QZHalfFloat* xyz) override {
    return OnActive([&](QZConfBase& c) { return c.SetCoords(xyz); });
  }
  bool SetCoords(const QZAtomBase* atom, const long double* xyz) override {
    return OnActive([&](QZConfBase& c) { return c.SetCoords(atom, xyz); });
  }
  bool SetCoords(const QZAtomBase* atom, const double* xyz) override {
    return OnActive([&](QZConfBase& c) { return c.SetCoords(atom, xyz); });
  }
  bool SetCoords(const QZAtomBase* atom, const float* xyz) override {
    return OnActive([&](QZConfBase& c) { return c.SetCoords(atom, xyz); });
  }
  bool SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) override {
    return OnActive([&](QZConfBase& c) { return c.SetCoords(atom, xyz); });
  }
  void ClearCoords() override {
    // OnActive needs an answer of type bool, hence the constant true, which is then ignored.
    OnActive([](QZConfBase& c) {
      c.ClearCoords();
      return true;
    });
  }
  bool GetCoords(long double* xyz) const override { return OnActive([&](const QZConfBase& c) { return c.GetCoords(xyz); }); }
  bool GetCoords(double* xyz) const override { return OnActive([&](const QZConfBase& c) { return c.GetCoords(xyz); }); }
  bool GetCoords(float* xyz) const override { return OnActive([&](const QZConfBase& c) { return c.GetCoords(xyz); }); }
  bool GetCoords(QZPlatform::QZHalfFloat* xyz) const override {
    return OnActive([&](const QZConfBase& c) { return c.GetCoords(xyz); });
  }
  bool GetCoords(const QZAtomBase* atom, long double* xyz) const override {
    return OnActive([&](const QZConfBase& c) { return c.GetCoords(atom, xyz); });
  }
  bool GetCoords(const QZAtomBase* atom, double* xyz) const override {
    return OnActive([&](const QZConfBase& c) { return c.GetCoords(atom, xyz); });
  }
  bool GetCoords(const QZAtomBase* atom, float* xyz) const override {
    return OnActive([&](const QZConfBase& c) { return c.GetCoords(atom, xyz); });
  }
  bool GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const override {
    return OnActive([&](const QZConfBase& c) { return c.GetCoords(atom, xyz); });
  }

  // Every conformer, marked ones included, gets the source atom's coordinates; the
  // active one those the source has in its own molecule.
  QZAtomBase* NewAtom(const QZAtomBase& source) override {
    QZAtomBase* atom = store_.NewAtom(source);
    // A source atom without a molecule leaves these at zero, which puts the new atom at the origin
    // in the active conformer.
    double xyz[3] = {0.0, 0.0, 0.0};
    if (const QZMolBase* from = source.GetParent(); from != nullptr) from->GetCoords(&source, xyz);
    for (QZConfBase* conf : confs_.All()) conf->AddAtomCoords(source, *atom);
    // Has to follow the loop, which has just given the active conformer coordinates too; these
    // replace them.
    SetCoords(atom, xyz);
    return atom;
  }
  QZAtomBase* NewAtom(unsigned atomicNum) override {
    QZAtomBase* atom = store_.NewAtom(atomicNum);
    // No coordinates are given here; the conformers only make room for the new atom's index.
    // Marked conformers take part as well.
    for (QZConfBase* conf : confs_.All()) conf->EnsureCoordCapacity(*atom);
    return atom;
  }
  QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) override {
    QZBondBase* bond = store_.NewBond(begin, end, order);
    for (QZConfBase* conf : confs_.All()) conf->BondAdded(*bond);
    return bond;
  }
  bool DeleteAtom(QZAtomBase* atom) override {
    // The perceived flags are dropped before the attempt, so they are gone even when the store
    // refuses the atom.
    store_.ClearPerceived();
    if (!store_.DeleteAtom(atom)) return false;
    // The store has only marked the atom, so it can still be handed to the conformers. Conformers
    // marked deleted are not told.
    return EveryLive([&](QZConfBase& c) { return c.AtomDeleted(*atom); });
  }
  bool DeleteBond(QZBondBase* bond) override {
    store_.ClearPerceived();
    if (!store_.DeleteBond(bond)) return false;
    return EveryLive([&](QZConfBase& c) { return c.BondDeleted(*bond); });
  }
  // Frees the marked atoms, bonds and conformers; every conformer's triples follow their
  // atoms to the new indices.
  bool PurgeDeleted() override {
    // Has to come first: cleaning the groups reads the deletion marks of atoms and bonds that the
    // store frees below.
    EveryLive([](QZConfBase& c) { return QZPurgeDeletedGroups(c); });
    // Entry i is the old index of the i-th atom the iterator gives, and it must be read before the
    // store renumbers. With atoms 0 to 3 and atom 1 marked, the table is 0, 2, 3, so new atom 1
    // takes the coordinates that were at 2.
    QZSystem::QZStackArray<unsigned> oldIndex(store_.NumAtoms());
    {
      std::size_t i = 0;
      std::unique_ptr<QZAtomIter> atoms(store_.GetAtoms());
      for (; atoms->IsValid(); atoms->Next()) oldIndex[i++] = atoms->Target()->GetIdx();
    }
    if (!store_.PurgeDeleted()) return false;
    // Marked conformers go before the remapping. If the store's purge fails, neither step runs and
    // the conformers keep their coordinates as they are.
    confs_.Purge();
    return EveryLive([&](QZConfBase& c) { return c.RemapCoords(oldIndex.data()); });
  }

  // Groups are the active conformer's.
  unsigned NumGroups() const override {
    const QZConfBase* active = GetActive();
    return active != nullptr ? active->NumGroups() : 0;
  }
  QZGroupBase* NewGroup(unsigned type, const QZAtomBondSet& members) override {
    QZConfBase* active = GetActive();
    return active != nullptr ? active->NewGroup(type, members) : nullptr;
  }
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms,
                        const std::vector<QZBondBase*>& bonds) override {
    QZConfBase* active = GetActive();
    return active != nullptr ? active->NewGroup(type, atoms, bonds) : nullptr;
  }
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZBondBase*>& bonds) override {
    QZConfBase* active = GetActive();
    return active != nullptr ? active->NewGroup(type, bonds) : nullptr;
  }
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms) override {
    QZConfBase* active = GetActive();
    return active != nullptr ? active->NewGroup(type, atoms) : nullptr;
  }
  bool DeleteGroup(QZGroupBase* group) override {
    QZConfBase* active = GetActive();
    return active != nullptr && active->DeleteGroup(group);
  }
  QZGroupBase* GetGroup(const QZGroupPred& pred) const override {
    const QZConfBase* active = GetActive();
    return active != nullptr ? active->GetGroup(pred) : nullptr;
  }
  // Without an active conformer the caller gets an empty iterator, not null, so a loop over the
  // groups needs no extra test. The caller owns the result in both cases.
  QZGroupIter* GetGroups(const QZGroupPred& pred) const override {
    const QZConfBase* active = GetActive();
    return active != nullptr ? active->GetGroups(pred) : new QZSystem::QZEmptyIter<QZGroupBase>;
  }
  QZGroupIter* GetGroups() const override {
    const QZConfBase* active = GetActive();
    return active != nullptr ? active->GetGroups() : new QZSystem::QZEmptyIter<QZGroupBase>;
  }

  // ---- the multi-conformer interface

  bool Assign(const QZMCMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap) override {
    // Copy starts by freeing this molecule's conformers, which here would be the source's own, so
    // a self-assignment reads from a snapshot.
    if (&source == this) {
      const std::unique_ptr<QZMCMolBase> snapshot(CreateCopy());
      return Assign(*snapshot, atomMap, bondMap);
    }
    return Copy(source, atomMap, bondMap);
  }

  // Conformers of other molecules (and null) are refused.
  bool SetActive(QZConfBase* conf) override {
    // The stack does not own its entries, so a conformer from elsewhere could be freed while it is
    // still listed there.
    if (!confs_.Owns(conf)) return false;
    confs_.SetActive(conf);
    return true;
  }
  QZConfBase* GetActive() const override { return confs_.GetActive(); }
  bool PushActive(QZConfBase* conf) override {
    if (!confs_.Owns(conf)) return false;
    confs_.PushActive(conf);
    return true;
  }
  QZConfBase* PopActive() override { return confs_.PopActive(); }
  unsigned GetMaxConfIdx() const override { return confs_.NextIdx(); }

  // In the NewConf calls that take a pointer, null adds nothing and answers null. The result stays
  // owned by the molecule.
  QZConfBase* NewConf(const QZConfBase* source, const QZTransformList& transforms) override {
    return source != nullptr ? Add(*source, transforms) : nullptr;
  }
  QZConfBase* NewConf(const QZConfBase* source, const std::vector<QZTorsionSpec>& torsions) override {
    return source != nullptr ? Add(*source, torsions) : nullptr;
  }
  QZConfBase* NewConf(const QZConfBase* source) override { return source != nullptr ? Add(*source) : nullptr; }
  // A conformer is itself a molecule, so the FromMolecule argument tells the constructor to read
  // the source through the general molecule interface and not to copy it as a conformer.
  QZConfBase* NewConf(const QZMolBase* source) override {
    return source != nullptr ? Add(*source, typename Conf::FromMolecule{}) : nullptr;
  }
  QZConfBase* NewConf(const long double* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf(const double* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf(const float* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf(const QZPlatform::QZHalfFloat* xyz) override { return xyz != nullptr ? Add(xyz) : nullptr; }
  QZConfBase* NewConf() override { return Add(); }

  unsigned NumConfs() const override { return confs_.NumConfs(); }
  // On success the molecule owns the replacement and the old conformer is freed at once, so
  // pointers to it become invalid.
  bool ReplaceConf(QZConfBase* old, QZConfBase* replacement) override {
    return confs_.Replace(old, replacement, this);
  }
  QZConfBase* GetConf(const QZConfPred& pred) const override { return confs_.First(pred); }
  // Frees the conformers immediately, unlike DeleteConf, which marks one. Until a new conformer is
  // added, coordinate calls answer false and groups cannot be made.
  void DeleteConfs() override { confs_.DeleteAll(); }
  bool DeleteConf(QZConfBase* conf) override { return confs_.Delete(conf); }
  bool IsDeleted(const QZConfBase* conf) const override { return conf != nullptr && conf->IsDeleted(); }
  bool IsDeleted(const QZBondBase* bond) const override { return bond != nullptr && bond->IsDeleted(); }
  bool IsDeleted(const QZAtomBase* atom) const override { return atom != nullptr && atom->IsDeleted(); }
  // Leaves marked atoms and bonds in place; PurgeDeleted handles the graph and the conformers
  // together.
  bool PurgeDeletedConfs() override { return confs_.Purge(); }
  bool OrderConfs(const std::vector<QZConfBase*>& order) override { return confs_.Order(order); }
  QZConfIter* GetConfs(const QZConfPred& pred) const override { return confs_.Iter(pred); }
  QZConfIter* GetConfs() const override { return confs_.Iter(); }

  // The conformers' groups go with the atoms they name.
  void ClearMolData() override {
    // Runs before the store is cleared, while the atoms and bonds named by the groups still exist.
    // Marked conformers are included because they hold groups until they are purged. The
    // conformers themselves stay.
    for (QZConfBase* conf : confs_.All()) QZDeleteGroupData(*conf);
    store_.Clear();
    ClearData();
  }
  bool ResetConfs() override {
    // The graph is kept. Since the list is empty when the new conformer arrives, it gets index 0
    // and becomes active.
    confs_.DeleteAll();
    NewConf();
    return true;
  }
  // Unlike GetTitle, does not fall back to the active conformer's title.
  const char* GetMolTitle() const override { return store_.GetTitle(); }

 private:
  // Builds a conformer of this precision with this molecule as its owner, whatever the source is,
  // and passes it to the store for numbering.
  template <class... Args>
  QZConfBase* Add(const Args&... args) {
    return confs_.Add(std::make_unique<Conf>(this, args...));
  }

  // This molecule itself, or a conformer of it.
  bool Aliases(const QZMolBase& source) const {
    if (&source == this) return true;
    // The type test has to come before the cast, since the source may be a molecule that is not a
    // conformer.
    return source.IsOfType(QZSystem::QZTypeId<QZConfBase>) &&
           static_cast<const QZConfBase&>(source).GetMCMol() == this;
  }

  // The graph without coordinates and groups, then a copy of every live conformer with
  // its groups; the copy of the source's active conformer becomes active.
  bool Copy(const QZMCMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap) {
    confs_.DeleteAll();
    const unsigned n = source.GetMaxAtomIdx();
    const unsigned m = source.GetMaxBondIdx();
    // A map supplied by the caller is used directly and its scratch array gets size zero. Such a
    // map needs room for as many entries as the source's maximum atom or bond index.
    QZSystem::QZStackArray<QZAtomBase*> atomScratch(atomMap != nullptr ? 0 : n);
    QZSystem::QZStackArray<QZBondBase*> bondScratch(bondMap != nullptr ? 0 : m);
    if (atomMap == nullptr) atomMap = atomScratch.data();
    if (bondMap == nullptr) bondMap = bondScratch.data();
    const bool copied = store_.Copy(source, false, false, atomMap, bondMap);
    const QZConfBase* active = source.GetActive();
    std::unique_ptr<QZConfIter> confs(source.GetConfs());
    for (; confs->IsValid(); confs->Next()) {
      const QZConfBase* from = confs->Target();
      QZConfBase* conf = NewConf(from);
      if (from->NumGroups() != 0) {
        // The new conformer may share the source's groups through its copied generic data. They
        // are replaced by copies whose members are looked up in the maps, so they name atoms of
        // this molecule.
        QZMergeGroupData(*conf);
        QZCopyGroups(*conf, *from, atomMap, bondMap);
      }
      // The first copy became active when it was added, and this replaces it. If the source's
      // second conformer is active, the stack ends with just the copy of the second; deeper
      // entries of the source's stack are not carried over.
      if (from == active) confs_.SetActive(conf);
    }
    return copied;
  }

  // The active conformer, or null after the warning "QZMol::<operation>() : no active
  // conformer".
  QZConfBase* ActiveOrWarn(const char* operation) const {
    QZConfBase* active = GetActive();
    if (active == nullptr)
      QZSystem::QZGlobalErrorHandler.Warning("QZMol::%s() : no active conformer", operation);
    return active;
  }

  // Passes on the answer of f, or false without a warning when there is no active conformer. It is
  // const and still hands out a modifiable conformer, which lets getters and setters share it.
  template <class F>
  bool OnActive(F&& f) const {
    QZConfBase* active = GetActive();
    return active != nullptr && f(*active);
  }

  // Calls f on every live conformer; true when every call answered true.
  template <class F>
  bool EveryLive(F&& f) {
    // A failure does not end the loop, so the remaining conformers are still updated. With no live
    // conformer the answer is true.
    bool all = true;
    for (QZConfBase* conf : confs_.All())
      if (!conf->IsDeleted() && !f(*conf)) all = false;
    return all;
  }

  // As a member of the derived class it is destroyed before the inherited graph store, so
  // conformers are freed while the atoms still exist.
  QZMCMolImpl<T> confs_;
};

}  // namespace QZChem

// Builds the type name registered for one precision. Text is put in four times by joining adjacent
// string literals, so for float the name begins with class QZChem::QZMCMolTmplt<float,3.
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
// These declarations keep files that include the header from instantiating the templates for the
// four precisions again; one source file has to hold the matching definitions. Another precision
// needs a line in both groups here and in that file, as well as a type name above.
extern template class QZMCMolImpl<float>;
extern template class QZMCMolImpl<double>;
extern template class QZMCMolImpl<long double>;
extern template class QZMCMolImpl<QZPlatform::QZHalfFloat>;
extern template class QZMCMolTmplt<float>;
extern template class QZMCMolTmplt<double>;
extern template class QZMCMolTmplt<long double>;
extern template class QZMCMolTmplt<QZPlatform::QZHalfFloat>;
}  // namespace QZChem
