#pragma once
// QZMolBaseImpl: the store of the editable molecules. It holds the atoms and bonds in
// cells of two per-molecule pools, whose blocks grow with the molecule up to
// CellsPerBlock cells a block (an empty molecule takes none), hands out indices, keeps
// one single-precision coordinate triple per atom index, and implements the two-phase
// deletion and the purge.
//
// AtomT and BondT are the concrete atom and bond classes. They are built in place:
//   AtomT(QZMolBase* parent, unsigned idx)            a new atom
//   AtomT(const QZAtomBase& source, QZMolBase* parent) a copy of another atom
//   BondT(QZMolBase* parent, QZAtomBase* begin, QZAtomBase* end, unsigned idx)
// AtomT also answers its type id as the static TypeId() and its record (with the bond
// list `bonds` and the count `deletedBonds`) as GetRecord(), as the atoms built on
// QZAtomRecordT do.
//
// The store reaches the molecule's generic data and virtual operations through its
// owner, the molecule that embeds it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/cell_pool.h"
#include "chem/model/group_hooks.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "platform/half_float.h"
#include "system/filter_iterators.h"
#include "system/predicate.h"
#include "system/stack_array.h"
#include "system/string_edit.h"
#include "system/tags.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace StoreDetail {

inline float ToFloat(float v) { return v; }
inline float ToFloat(double v) { return static_cast<float>(v); }
inline float ToFloat(long double v) { return static_cast<float>(v); }
inline float ToFloat(QZPlatform::QZHalfFloat v) { return QZPlatform::QZHalfToFloat(v); }

template <class T>
T FromFloat(float v) {
  if constexpr (std::is_same_v<T, QZPlatform::QZHalfFloat>)
    return QZPlatform::QZHalfFloat(v);
  else
    return static_cast<T>(v);
}

// The capacity (in atoms) that the coordinate array grows to for n atoms.
constexpr std::size_t GrownCapacity(std::size_t n) {
  if (n > 160) return 2 * n;
  return n % 32 != 0 ? n / 32 * 32 + 32 : n + 64;
}

}  // namespace StoreDetail

template <class AtomT, class BondT, std::size_t CellsPerBlock = 32>
class QZMolBaseImpl {
 public:
  static constexpr std::size_t kTitleLimit = 4091;
  // Cells in a pool's first block, and the room the element lists start with; both then
  // grow by half as the molecule grows (the pools' blocks up to CellsPerBlock cells).
  static constexpr std::size_t kFirstBlock = std::min<std::size_t>(8, CellsPerBlock);
  // The largest coordinate array (in atoms) that Clear keeps.
  static constexpr unsigned kKeptCoords = 160;

  explicit QZMolBaseImpl(QZMolBase* owner) noexcept : owner_(owner) {}
  ~QZMolBaseImpl() { DestroyElements(); }
  QZMolBaseImpl(const QZMolBaseImpl&) = delete;
  QZMolBaseImpl& operator=(const QZMolBaseImpl&) = delete;

  // Empties the store; the owner's generic data stays. A coordinate array of a small
  // molecule is kept, zeroed, for the next atoms (as the pools keep their first blocks).
  void Clear() {
    DestroyElements();
    atomCells_.Reset();
    bondCells_.Reset();
    atoms_.clear();
    bonds_.clear();
    if (capacity_ <= kKeptCoords) {
      if (coords_ != nullptr)
        std::fill(coords_.get(), coords_.get() + std::size_t{3} * std::min(capacity_, std::max(nextAtomIdx_, coordsTop_)),
                  0.0f);
    } else {
      coords_.reset();
      capacity_ = 0;
    }
    energy_ = 0.0f;
    title_.clear();
    deletedAtoms_ = deletedBonds_ = nextAtomIdx_ = nextBondIdx_ = coordsTop_ = 0;
    dimension_ = perceived_ = 0;
  }

  // Makes the store (and the owner's generic data) a copy of the source: its live atoms
  // and bonds renumbered from 0 in the source's order, coordinates when asked, title,
  // energy, dimension, perceived flags and, when asked, its groups. The maps, when given,
  // are indexed by source index (GetMaxAtomIdx / GetMaxBondIdx entries) and receive the
  // new elements; entries of elements not copied are null.
  bool Copy(const QZMolBase& source, bool withCoords, bool withGroups, QZAtomBase** atomMap,
            QZBondBase** bondMap) {
    if (&source == owner_) return true;  // a molecule is already a copy of itself
    const unsigned n = source.GetMaxAtomIdx();
    const unsigned m = source.GetMaxBondIdx();
    Clear();
    static_cast<QZSystem::QZBase&>(*owner_) = source;
    dimension_ = source.GetDimension();
    energy_ = static_cast<float>(source.GetEnergy());
    title_ = source.GetTitle();
    atoms_.reserve(source.NumAtoms());
    bonds_.reserve(source.NumBonds());

    QZSystem::QZStackArray<QZAtomBase*> atomScratch(atomMap != nullptr ? 0 : n);
    QZAtomBase** amap = atomMap != nullptr ? atomMap : atomScratch.data();
    std::fill(amap, amap + n, nullptr);
    {
      std::unique_ptr<QZAtomIter> atoms(source.GetAtoms());
      for (; atoms->IsValid(); atoms->Next()) {
        const QZAtomBase* src = atoms->Target();
        QZAtomBase* atom = owner_->NewAtom(src->GetAtomicNum());
        atom->CopyFrom(*src);
        if (src->GetIdx() < n) amap[src->GetIdx()] = atom;
      }
    }

    if (withCoords && n != 0) {
      QZSystem::QZStackArray<float> xyz(std::size_t{3} * n);
      if (!source.GetCoords(xyz.data())) std::fill(xyz.data(), xyz.data() + std::size_t{3} * n, 0.0f);
      if (nextAtomIdx_ >= capacity_) ReplaceCoords(StoreDetail::GrownCapacity(nextAtomIdx_));
      std::fill(coords_.get(), coords_.get() + std::size_t{3} * capacity_, 0.0f);
      for (unsigned i = 0; i < n; ++i) {
        if (amap[i] == nullptr) continue;
        std::memcpy(&coords_[std::size_t{3} * amap[i]->GetIdx()], &xyz[std::size_t{3} * i], 3 * sizeof(float));
      }
    }

    QZSystem::QZStackArray<QZBondBase*> bondScratch(bondMap != nullptr ? 0 : m);
    QZBondBase** bmap = bondMap != nullptr ? bondMap : bondScratch.data();
    std::fill(bmap, bmap + m, nullptr);
    {
      std::unique_ptr<QZBondIter> bonds(source.GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        const QZBondBase* src = bonds->Target();
        QZBondBase* bond = owner_->NewBond(nullptr, nullptr, 0);
        if (src->GetIdx() < m) bmap[src->GetIdx()] = bond;
        bond->CopyFrom(*src);
      }
    }

    // Ends are set from each atom's own bond list, so every new atom lists its bonds in
    // the order of its source atom.
    {
      std::unique_ptr<QZAtomIter> atoms(source.GetAtoms());
      for (; atoms->IsValid(); atoms->Next()) {
        const QZAtomBase* src = atoms->Target();
        if (src->GetIdx() < n && amap[src->GetIdx()] != nullptr) AttachEnds(*src, *amap[src->GetIdx()], bmap, m);
      }
    }

    perceived_ = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
      if (source.IsPerceived(1u << bit)) perceived_ |= 1u << bit;

    if (withGroups)
      QZCopyGroups(*owner_, source, amap, bmap);
    else
      QZMergeGroupData(*owner_);
    return true;
  }

  // Appends what NewAtom(atom) makes of each listed atom of the source store, in list
  // order, then for each listed bond whose ends both have a copy what NewBond(null, null,
  // 0) and CopyFrom(bond) make of it, and gives the copied bonds their ends as AttachEnds
  // called for every copied atom in list order does. The listed elements are the
  // source's, within its index ranges n and m; the maps (n and m entries, null where
  // nothing is copied) receive the copies. One pass over each list, without a virtual
  // call per element. True when a copy carries generic data (stereo among it, perhaps).
  bool AppendCopies(const QZMolBaseImpl& source, const QZAtomBase* const* atoms, std::size_t atomCount,
                    const QZBondBase* const* bonds, std::size_t bondCount, QZAtomBase** atomMap, unsigned n,
                    QZBondBase** bondMap, unsigned m) {
    bool withData = false;
    atoms_.reserve(atoms_.size() + atomCount);
    for (std::size_t i = 0; i < atomCount; ++i) {
      const AtomT& from = static_cast<const AtomT&>(*atoms[i]);
      AtomT* atom = PlaceAtom([&](void* cell) { return new (cell) AtomT(from, owner_); });
      const unsigned idx = nextAtomIdx_++;
      atom->AtomT::SetIdx(idx);
      static_cast<QZSystem::QZBase*>(atom)->DeleteData(QZSystem::QZTagDeleted);
      withData |= !atom->GetDataItems().empty();
      if (idx >= capacity_) GrowCoords();
      const unsigned sourceIdx = from.GetRecord().index;
      float* xyz = &coords_[std::size_t{3} * idx];
      if (sourceIdx < source.capacity_)
        std::memcpy(xyz, &source.coords_[std::size_t{3} * sourceIdx], 3 * sizeof(float));
      else
        std::fill(xyz, xyz + 3, 0.0f);
      atomMap[sourceIdx] = atom;
      perceived_ = 0;
    }
    bonds_.reserve(bonds_.size() + bondCount);
    for (std::size_t i = 0; i < bondCount; ++i) {
      const BondT& from = static_cast<const BondT&>(*bonds[i]);
      const auto& record = from.GetRecord();
      if (!HasCopy(atomMap, n, record.begin) || !HasCopy(atomMap, n, record.end)) continue;
      // NewBond(null, null, 0) with the list's room reserved above.
      void* cell = bondCells_.Take();
      BondT* bond = new (cell) BondT(owner_, nullptr, nullptr, nextBondIdx_++);
      bonds_.push_back(bond);
      perceived_ = 0;
      bondMap[record.index] = bond;
      bond->CopySameClass(from);
      withData |= !bond->GetDataItems().empty();
    }
    bool attached = false;
    for (std::size_t i = 0; i < atomCount; ++i) {
      const AtomT& from = static_cast<const AtomT&>(*atoms[i]);
      attached |= AttachRecordEnds(from, static_cast<AtomT&>(*atomMap[from.GetRecord().index]), bondMap, m);
    }
    if (attached) perceived_ &= ~(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo);
    return withData;
  }

  // Gives the copies of the source atom's bonds their end at the image of the atom, in
  // the order of the source atom's bond list, as SetBeginAtom and SetEndAtom would: the
  // image (an atom of this store) takes each copy at the end that the source atom is in
  // its source bond, when that end is still free. The copies are this store's bonds,
  // found by source bond index in bondMap (m entries, null for bonds not copied). Called
  // for every copied atom, each image lists its bonds in its source atom's order.
  void AttachEnds(const QZAtomBase& src, QZAtomBase& image, QZBondBase* const* bondMap, unsigned m) {
    AtomT& to = static_cast<AtomT&>(image);
    bool attached = false;
    if (src.GetTypeId() == AtomT::TypeId()) {
      attached = AttachRecordEnds(static_cast<const AtomT&>(src), to, bondMap, m);
    } else {
      std::unique_ptr<QZBondIter> bonds(src.GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        const QZBondBase* srcBond = bonds->Target();
        const unsigned idx = srcBond->GetIdx();
        if (idx < m && bondMap[idx] != nullptr)
          attached |= AttachEnd(static_cast<BondT&>(*bondMap[idx]), to, src, srcBond->GetBeginAtom(),
                                srcBond->GetEndAtom());
      }
    }
    if (attached) perceived_ &= ~(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo);
  }

  // A new atom with the given atomic number and every other property 0.
  QZAtomBase* NewAtom(unsigned atomicNum) {
    AtomT* atom = PlaceAtom([&](void* cell) { return new (cell) AtomT(owner_, nextAtomIdx_); });
    ++nextAtomIdx_;
    atom->SetAtomicNum(atomicNum);
    perceived_ = 0;
    return atom;
  }

  // A new atom as a copy of the source (properties, generic data without the deleted
  // mark, and the coordinates the source has in its own molecule).
  QZAtomBase* NewAtom(const QZAtomBase& source) {
    AtomT* atom = PlaceAtom([&](void* cell) { return new (cell) AtomT(source, owner_); });
    const unsigned idx = nextAtomIdx_++;
    atom->SetIdx(idx);
    static_cast<QZSystem::QZBase*>(atom)->DeleteData(QZSystem::QZTagDeleted);
    perceived_ = 0;
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    if (const QZMolBase* from = source.GetParent(); from != nullptr) from->GetCoords(&source, xyz);
    if (idx >= capacity_) GrowCoords();
    std::memcpy(&coords_[std::size_t{3} * idx], xyz, sizeof xyz);
    perceived_ &= ~(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo);
    return atom;
  }

  // A new bond; either end may be null. The ends are not checked: the caller passes
  // atoms of this molecule.
  QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) {
    void* cell = bondCells_.Take();
    try {
      MakeRoom(bonds_);
      bonds_.push_back(nullptr);
    } catch (...) {
      bondCells_.Give(cell);
      throw;
    }
    BondT* bond = new (cell) BondT(owner_, begin, end, nextBondIdx_++);
    bonds_.back() = bond;
    bond->SetOrder(order);
    perceived_ = 0;
    if (begin != nullptr) begin->AddBond(bond);
    if (end != nullptr) end->AddBond(bond);
    return bond;
  }

  bool DeleteBond(QZBondBase* bond) {
    if (bond == nullptr || bond->GetParent() != owner_ || bond->IsDeleted()) return false;
    if (QZAtomBase* begin = bond->GetBeginAtom(); begin != nullptr) begin->RemoveBond(bond);
    if (QZAtomBase* end = bond->GetEndAtom(); end != nullptr) end->RemoveBond(bond);
    static_cast<QZSystem::QZBase*>(bond)->SetData<bool>(QZSystem::QZTagDeleted, true);
    ++deletedBonds_;
    return true;
  }

  bool DeleteAtom(QZAtomBase* atom) {
    if (atom == nullptr || atom->GetParent() != owner_ || atom->IsDeleted()) return false;
    {
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) DeleteBond(bonds->Target());
    }
    static_cast<QZSystem::QZBase*>(atom)->SetData<bool>(QZSystem::QZTagDeleted, true);
    ++deletedAtoms_;
    return true;
  }

  // Frees the marked atoms and bonds and renumbers the survivors from 0 in list order;
  // the coordinates follow their atoms. Perceived flags are left as they are.
  bool PurgeDeleted() {
    QZPurgeDeletedGroups(*owner_);
    if (deletedBonds_ != 0) {
      for (QZAtomBase* atom : atoms_)
        if (deletedAtoms_ == 0 || !atom->IsDeleted()) atom->PurgeDeletedBonds();
    }
    if (deletedAtoms_ != 0 || !IndicesInOrder(atoms_)) {
      QZSystem::QZStackArray<unsigned char> dropped(atoms_.size());
      const std::size_t live = Pick(atoms_, deletedAtoms_, dropped);
      PurgeAtoms(dropped.data(), live);
    }
    if (deletedBonds_ != 0 || !IndicesInOrder(bonds_)) {
      QZSystem::QZStackArray<unsigned char> dropped(bonds_.size());
      Pick(bonds_, deletedBonds_, dropped);
      PurgeBonds(dropped.data());
    }
    return true;
  }

  // Destroys at once, without marking them, the atoms and bonds that the tests pick (all
  // asked before anything changes), and renumbers the others as PurgeDeleted does, their
  // coordinates following them. For a store without marked elements whose remaining
  // atoms list no picked bond; groups and perceived flags are left as they are.
  template <class DropAtom, class DropBond>
  void Drop(DropAtom dropAtom, DropBond dropBond) {
    QZSystem::QZStackArray<unsigned char> atoms(atoms_.size());
    QZSystem::QZStackArray<unsigned char> bonds(bonds_.size());
    std::size_t live = 0;
    for (std::size_t pos = 0; pos < atoms_.size(); ++pos) {
      atoms[pos] = dropAtom(*atoms_[pos]) ? 1 : 0;
      if (atoms[pos] == 0) ++live;
    }
    for (std::size_t pos = 0; pos < bonds_.size(); ++pos) bonds[pos] = dropBond(*bonds_[pos]) ? 1 : 0;
    PurgeAtoms(atoms.data(), live);
    PurgeBonds(bonds.data());
  }

  // Puts the listed atoms first, in list order, the others after them in their order.
  // Null, foreign and repeated entries are ignored; indices and coordinates stay.
  bool OrderAtoms(const std::vector<QZAtomBase*>& order) {
    if (order.empty() || atoms_.empty()) return true;
    QZSystem::QZStackArray<QZAtomBase*> table(nextAtomIdx_);
    std::fill(table.data(), table.data() + nextAtomIdx_, nullptr);
    for (QZAtomBase* atom : atoms_)
      if (atom->GetIdx() < nextAtomIdx_) table[atom->GetIdx()] = atom;
    std::vector<QZAtomBase*> ordered;
    ordered.reserve(atoms_.size());
    for (QZAtomBase* atom : order) {
      if (atom == nullptr) continue;
      const unsigned idx = atom->GetIdx();
      if (idx >= nextAtomIdx_ || table[idx] != atom) continue;
      ordered.push_back(atom);
      table[idx] = nullptr;
    }
    for (QZAtomBase* atom : atoms_)
      if (atom->GetIdx() < nextAtomIdx_ && table[atom->GetIdx()] == atom) ordered.push_back(atom);
    atoms_.swap(ordered);
    return true;
  }

  // Puts the listed bonds first, then the others, and renumbers every bond by position.
  bool OrderBonds(const std::vector<QZBondBase*>& order) {
    const std::size_t size = bonds_.size();
    QZSystem::QZStackArray<unsigned char> taken(size);
    std::fill(taken.data(), taken.data() + size, 0);
    std::vector<QZBondBase*> ordered;
    ordered.reserve(size);
    for (QZBondBase* bond : order) {
      const std::size_t pos = FindBond(bond, taken.data());
      if (pos == size) continue;
      taken[pos] = 1;
      ordered.push_back(bond);
    }
    for (std::size_t pos = 0; pos < size; ++pos)
      if (taken[pos] == 0) ordered.push_back(bonds_[pos]);
    for (std::size_t pos = 0; pos < size; ++pos) ordered[pos]->SetIdx(static_cast<unsigned>(pos));
    bonds_.swap(ordered);
    return true;
  }

  // The atoms and bonds in molecule order, those marked deleted included while the counts
  // of marked ones are not 0: for read-only walks without an iterator (mol_elements.h).
  std::span<QZAtomBase* const> AtomList() const { return atoms_; }
  std::span<QZBondBase* const> BondList() const { return bonds_; }
  unsigned MarkedAtomCount() const { return deletedAtoms_; }
  unsigned MarkedBondCount() const { return deletedBonds_; }

  unsigned NumAtoms() const { return static_cast<unsigned>(atoms_.size()) - deletedAtoms_; }
  unsigned NumBonds() const { return static_cast<unsigned>(bonds_.size()) - deletedBonds_; }
  bool HasAtoms() const { return atoms_.size() > deletedAtoms_; }

  // Kind 1 live atoms, 2 live bonds, 5 live rotatable bonds, every other kind 0.
  unsigned Count(unsigned kind) const {
    switch (kind) {
      case 1:
        return NumAtoms();
      case 2:
        return NumBonds();
      case 5: {
        unsigned count = 0;
        for (const QZBondBase* bond : bonds_)
          if ((deletedBonds_ == 0 || !bond->IsDeleted()) && bond->IsRotor()) ++count;
        return count;
      }
      default:
        return 0;
    }
  }

  QZAtomBase* GetAtom(const QZAtomPred& pred) const { return FirstOf(atoms_, deletedAtoms_, pred); }
  QZBondBase* GetBond(const QZBondPred& pred) const { return FirstOf(bonds_, deletedBonds_, pred); }
  QZBondBase* GetBond(const QZAtomBase* a, const QZAtomBase* b) const {
    return a != nullptr ? a->GetBond(b) : nullptr;
  }

  QZAtomIter* GetAtoms() const { return MakeIter(atoms_, deletedAtoms_); }
  QZAtomIter* GetAtoms(const QZAtomPred& pred) const { return MakeIter(atoms_, deletedAtoms_, pred); }
  QZBondIter* GetBonds() const { return MakeIter(bonds_, deletedBonds_); }
  QZBondIter* GetBonds(const QZBondPred& pred) const { return MakeIter(bonds_, deletedBonds_, pred); }

  // A null title is empty; a longer title keeps its first 4091 bytes, fewer where the cut
  // would split a UTF-8 character (see QZUtf8CutLength).
  bool SetTitle(const char* title) {
    if (title == nullptr) {
      title_.clear();
      return true;
    }
    return SetTitle(std::string_view(title, strnlen(title, kTitleLimit + 1)));
  }
  bool SetTitle(std::string_view title) {
    title_.assign(title.substr(0, QZSystem::QZUtf8CutLength(title, kTitleLimit)));
    return true;
  }
  const char* GetTitle() const { return title_.c_str(); }

  void SetEnergy(float energy) { energy_ = energy; }
  float GetEnergy() const { return energy_; }
  void SetDimension(unsigned dimension) { dimension_ = dimension; }
  unsigned GetDimension() const { return dimension_; }
  unsigned GetMaxAtomIdx() const { return nextAtomIdx_; }
  unsigned GetMaxBondIdx() const { return nextBondIdx_; }
  bool IsPerceived(unsigned flags) const { return (perceived_ & flags) != 0; }
  void SetPerceived(unsigned flags, bool on) { perceived_ = on ? perceived_ | flags : perceived_ & ~flags; }
  void ClearPerceived() { perceived_ = 0; }

  // Grows the coordinate array for GetMaxAtomIdx atoms: to the next multiple of 32 (64
  // more on a multiple) up to 160 atoms, to twice the count beyond. Old values stay, new
  // places read 0.
  void GrowCoords() {
    const std::size_t capacity = StoreDetail::GrownCapacity(nextAtomIdx_);
    std::unique_ptr<float[]> grown(new float[3 * capacity]());
    if (coords_ != nullptr) std::memcpy(grown.get(), coords_.get(), std::size_t{3} * capacity_ * sizeof(float));
    coords_ = std::move(grown);
    capacity_ = static_cast<unsigned>(capacity);
  }
  unsigned GetCoordCapacity() const { return capacity_; }

  // Three values per atom index below GetMaxAtomIdx, converted to float.
  template <class T>
  bool SetCoords(const T* xyz) {
    if (nextAtomIdx_ >= capacity_) GrowCoords();
    const std::size_t count = std::size_t{3} * nextAtomIdx_;
    if (xyz != nullptr)
      for (std::size_t i = 0; i < count; ++i) coords_[i] = StoreDetail::ToFloat(xyz[i]);
    perceived_ &= ~(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo);
    return true;
  }

  // The three values of one atom. False (nothing written) for an atom whose index lies
  // beyond what this molecule can hold: it is not this molecule's.
  template <class T>
  bool SetCoords(const QZAtomBase* atom, const T* xyz) {
    if (atom == nullptr || xyz == nullptr) return false;
    const unsigned idx = atom->GetIdx();
    if (idx >= capacity_) {
      if (StoreDetail::GrownCapacity(nextAtomIdx_) <= idx) return false;
      GrowCoords();
    }
    float* out = &coords_[std::size_t{3} * idx];
    for (int k = 0; k < 3; ++k) out[k] = StoreDetail::ToFloat(xyz[k]);
    coordsTop_ = std::max(coordsTop_, idx + 1);
    perceived_ &= ~(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo);
    return true;
  }

  template <class T>
  bool GetCoords(T* xyz) const {
    if (xyz == nullptr) return true;
    const std::size_t count = std::size_t{3} * nextAtomIdx_;
    const std::size_t stored = std::min(count, std::size_t{3} * capacity_);
    for (std::size_t i = 0; i < stored; ++i) xyz[i] = StoreDetail::FromFloat<T>(coords_[i]);
    for (std::size_t i = stored; i < count; ++i) xyz[i] = StoreDetail::FromFloat<T>(0.0f);
    return true;
  }

  template <class T>
  bool GetCoords(const QZAtomBase* atom, T* xyz) const {
    if (xyz == nullptr) return true;
    const unsigned idx = atom != nullptr ? atom->GetIdx() : capacity_;
    for (int k = 0; k < 3; ++k)
      xyz[k] = StoreDetail::FromFloat<T>(idx < capacity_ ? coords_[std::size_t{3} * idx + k] : 0.0f);
    return true;
  }

  void ClearCoords() {
    dimension_ = 0;
    if (nextAtomIdx_ == 0) return;
    if (nextAtomIdx_ >= capacity_) GrowCoords();
    std::fill(coords_.get(), coords_.get() + std::size_t{3} * capacity_, 0.0f);
    perceived_ &= ~(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo);
  }

 private:
  template <class Construct>
  AtomT* PlaceAtom(Construct construct) {
    void* cell = atomCells_.Take();
    AtomT* atom = nullptr;
    try {
      MakeRoom(atoms_);
      atoms_.push_back(nullptr);
      try {
        atom = construct(cell);
      } catch (...) {
        atoms_.pop_back();
        throw;
      }
    } catch (...) {
      atomCells_.Give(cell);
      throw;
    }
    atoms_.back() = atom;
    return atom;
  }

  // Attaches the copy of a source bond with the given ends to the image of the source
  // atom `src`: at the begin when that is src and still free, else at the end when that
  // is src and still free. True when it was attached.
  static bool AttachEnd(BondT& bond, AtomT& image, const QZAtomBase& src, const QZAtomBase* begin,
                        const QZAtomBase* end) {
    if (bond.GetRecord().begin == nullptr && begin == &src) {
      bond.AttachBegin(image);
      return true;
    }
    if (bond.GetRecord().end == nullptr && end == &src) {
      bond.AttachEnd(image);
      return true;
    }
    return false;
  }

  // AttachEnds for an atom of our own class, whose bonds are of our bond class: its bond
  // list and their records are read in place, without an iterator or virtual calls.
  // True when a bond was attached.
  static bool AttachRecordEnds(const AtomT& src, AtomT& to, QZBondBase* const* bondMap, unsigned m) {
    const auto& record = src.GetRecord();
    const bool filter = record.deletedBonds != 0;
    bool attached = false;
    for (const QZBondBase* srcBond : record.bonds) {
      if (srcBond == nullptr || (filter && srcBond->IsDeleted())) continue;
      const auto& from = static_cast<const BondT*>(srcBond)->GetRecord();
      if (from.index < m && bondMap[from.index] != nullptr)
        attached |= AttachEnd(static_cast<BondT&>(*bondMap[from.index]), to, src, from.begin, from.end);
    }
    return attached;
  }

  // Whether an end of one of our bonds (an atom of our class) has a copy in the map.
  static bool HasCopy(QZAtomBase* const* atomMap, unsigned n, const QZAtomBase* atom) {
    if (atom == nullptr) return false;
    const unsigned idx = static_cast<const AtomT*>(atom)->GetRecord().index;
    return idx < n && atomMap[idx] != nullptr;
  }

  // Room for one more element, the list growing by half its size when full.
  template <class Elem>
  static void MakeRoom(std::vector<Elem*>& elements) {
    const std::size_t size = elements.size();
    if (size == elements.capacity()) elements.reserve(std::max(kFirstBlock, size + size / 2));
  }

  void DestroyElements() noexcept {
    for (QZAtomBase* atom : atoms_) static_cast<AtomT*>(atom)->~AtomT();
    for (QZBondBase* bond : bonds_) static_cast<BondT*>(bond)->~BondT();
  }

  void ReplaceCoords(std::size_t capacity) {
    coords_.reset(new float[3 * capacity]());
    capacity_ = static_cast<unsigned>(capacity);
    coordsTop_ = 0;
  }

  template <class Elem>
  static bool IndicesInOrder(const std::vector<Elem*>& elements) {
    for (std::size_t pos = 0; pos < elements.size(); ++pos)
      if (elements[pos]->GetIdx() != pos) return false;
    return true;
  }

  // Sets dropped[pos] for each marked element (tested only while some are marked) and
  // answers how many remain.
  template <class Elem>
  static std::size_t Pick(const std::vector<Elem*>& elements, unsigned deleted,
                          QZSystem::QZStackArray<unsigned char>& dropped) {
    std::size_t live = 0;
    for (std::size_t pos = 0; pos < elements.size(); ++pos) {
      dropped[pos] = deleted != 0 && elements[pos]->IsDeleted() ? 1 : 0;
      if (dropped[pos] == 0) ++live;
    }
    return live;
  }

  // Destroys the atoms at the dropped positions and renumbers the `live` others from 0
  // in list order. Each takes the triple stored at its index, zeros when that index (set
  // by hand) is not below the next index or lies beyond the stored triples.
  void PurgeAtoms(const unsigned char* dropped, std::size_t live) {
    std::unique_ptr<float[]> old = std::move(coords_);
    const unsigned stored = std::min(capacity_, nextAtomIdx_);
    capacity_ = coordsTop_ = 0;
    if (old != nullptr && live != 0) ReplaceCoords(live);
    unsigned count = 0;
    for (std::size_t pos = 0; pos < atoms_.size(); ++pos) {
      QZAtomBase* atom = atoms_[pos];
      if (dropped[pos] != 0) {
        AtomT* cell = static_cast<AtomT*>(atom);
        cell->~AtomT();
        atomCells_.Give(cell);
        continue;
      }
      const unsigned idx = atom->GetIdx();
      if (coords_ != nullptr && idx < stored)
        std::memcpy(&coords_[std::size_t{3} * count], &old[std::size_t{3} * idx], 3 * sizeof(float));
      atom->SetIdx(count);
      atoms_[count++] = atom;
    }
    atoms_.resize(count);
    nextAtomIdx_ = count;
    deletedAtoms_ = 0;
  }

  void PurgeBonds(const unsigned char* dropped) {
    unsigned count = 0;
    for (std::size_t pos = 0; pos < bonds_.size(); ++pos) {
      QZBondBase* bond = bonds_[pos];
      if (dropped[pos] != 0) {
        BondT* cell = static_cast<BondT*>(bond);
        cell->~BondT();
        bondCells_.Give(cell);
        continue;
      }
      bond->SetIdx(count);
      bonds_[count++] = bond;
    }
    bonds_.resize(count);
    nextBondIdx_ = count;
    deletedBonds_ = 0;
  }

  // The first untaken position holding the bond, or the bond count. A bond's index is
  // its position unless someone renumbered it by hand, so that place is tried first.
  std::size_t FindBond(const QZBondBase* bond, const unsigned char* taken) const {
    const std::size_t size = bonds_.size();
    if (bond == nullptr) return size;
    const std::size_t guess = bond->GetIdx();
    if (guess < size && bonds_[guess] == bond) return taken[guess] == 0 ? guess : size;
    for (std::size_t pos = 0; pos < size; ++pos)
      if (bonds_[pos] == bond && taken[pos] == 0) return pos;
    return size;
  }

  template <class Elem>
  static Elem* FirstOf(const std::vector<Elem*>& elements, unsigned deleted,
                       const QZSystem::QZUnaryPredicate<Elem>& pred) {
    for (Elem* elem : elements) {
      if (deleted != 0 && elem->IsDeleted()) continue;
      if (pred(*elem)) return elem;
    }
    return nullptr;
  }

  template <class Elem>
  static QZSystem::QZIterBase<Elem>* MakeIter(const std::vector<Elem*>& elements, unsigned deleted) {
    if (deleted == 0) return new QZSystem::QZVectorPtrIter<Elem>(&elements);
    return new QZSystem::QZPredVectorPtrIter<NotDeleted<Elem>>(NotDeleted<Elem>(), &elements);
  }

  template <class Elem>
  static QZSystem::QZIterBase<Elem>* MakeIter(const std::vector<Elem*>& elements, unsigned deleted,
                                              const QZSystem::QZUnaryPredicate<Elem>& pred) {
    using Pred = QZSystem::QZUnaryPredicate<Elem>;
    if (deleted == 0) return new QZSystem::QZPredVectorPtrIter<Pred>(pred, &elements);
    // The deletion test runs first, so the caller's predicate never sees a deleted element.
    return new QZSystem::QZPredVectorPtrIter<Pred>(QZSystem::QZAnd<Elem>(NotDeleted<Elem>(), pred), &elements);
  }

  QZMolBase* owner_;
  float energy_ = 0.0f;
  std::unique_ptr<float[]> coords_;
  std::string title_;
  unsigned deletedAtoms_ = 0;
  unsigned deletedBonds_ = 0;
  unsigned nextAtomIdx_ = 0;
  unsigned nextBondIdx_ = 0;
  unsigned dimension_ = 0;
  unsigned perceived_ = 0;
  unsigned capacity_ = 0;
  // Atom indices at and beyond the next one whose coordinates were set (atoms whose
  // index was set by hand) lie below this; the array holds zeros from the larger of
  // the two on, so Clear zeroes no more than that.
  unsigned coordsTop_ = 0;
  std::vector<QZAtomBase*> atoms_;
  std::vector<QZBondBase*> bonds_;
  // Clear keeps their first blocks, CellsPerBlock cells or a little more, for the next
  // elements.
  QZCellPool<AtomT, CellsPerBlock, kFirstBlock> atomCells_;
  QZCellPool<BondT, CellsPerBlock, kFirstBlock> bondCells_;
};

}  // namespace QZChem
