/*
 * Keeps a molecule either as lists of pointers to single atoms and bonds, which can be edited, or
 * as two plain arrays, which cannot. One flag bit in flags_ tells which form the untyped atoms_
 * and bonds_ have, so it may change only together with them. Convert, CopyCompressed, Compress and
 * UnCompress build new lists on the side, link the bonds again and hand the result to Install,
 * which frees the old storage. Deleting only marks an element and keeps its slot, so indices and
 * coordinates hold until PurgeDeleted or Compress closes the gaps. Coordinates, energy and
 * dimension are tagged generic data, with three floats for each atom slot.
 */
#include "chem/model/mini_mol.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "chem/model/atom_bond_set.h"
#include "chem/model/group.h"
#include "chem/model/group_data.h"
#include "chem/model/group_hooks.h"
#include "chem/model/mol_store.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "chem/model/stereo_kinds.h"
#include "chem/model/tag_data.h"
#include "platform/half_float.h"
#include "system/error_handler.h"
#include "system/filter_iterators.h"
#include "system/iterator.h"
#include "system/stack_array.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;
using QZSystem::QZStackArray;
using FloatArrayItem = QZSystem::QZBaseDataTPtr<float*>;

// Each change of coordinates through ClearCoords, SetCoordsOf or SetAtomCoords clears these flags,
// so that stereo no longer counts as perceived.
constexpr unsigned kStereoFlags = PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo;
constexpr const char* kNewAtomFromAtom = "QZMiniMol::NewAtom(const QZAtomBase&)";
constexpr const char* kNewAtomFromNumber = "QZMiniMol::NewAtom(unsigned int)";
constexpr const char* kNewBond = "QZMiniMol::NewBond()";
// An atom index has 16 unsigned bits, 0 to 65535. Bond positions also travel through the signed
// 16-bit chain links, where -1 ends a chain, which leaves 0 to 32767.
constexpr const char* kTooManyAtoms = "more than 65536 atoms";
constexpr const char* kTooManyBonds = "more than 32768 bonds";
constexpr const char* kTooManyAtomBonds = "more than 255 bonds at one atom";
constexpr const char* kSelfBond = "a bond from an atom to itself";

// The tags of the molecule's values, interned once.
struct MiniMolTags {
  unsigned container;
  unsigned coords;
  unsigned dimension;
  unsigned energy;
};

const MiniMolTags& Tags() {
  // Built on the first call and shared by all molecules afterwards.
  static const MiniMolTags tags{QZSystem::QZGetTagId("MiniMolTagDataTag"), QZSystem::QZGetTagId("MiniMolAtomCoordsTag"),
                                QZSystem::QZGetTagId("MiniMolDimensionTag"), QZSystem::QZGetTagId("MiniMolEnergyTag")};
  return tags;
}

// The coordinate array: the first item under its tag in the last container; null when
// there is none (or, after the type-mismatch warning, when it is not a float array).
FloatArrayItem* CoordItem(const QZSystem::QZBase& mol) {
  QZTagData* last = QZGetLastTagData(mol, Tags().container);
  if (last == nullptr) return nullptr;
  QZSystem::QZBaseData* item = last->FindData(Tags().coords);
  if (item == nullptr) return nullptr;
  // The type is compared before the cast below, since the item is known only by its tag.
  if (item->GetTypeId() != QZSystem::QZTypeId<float*>) {
    QZSystem::QZWarnDataTypeMismatch();
    return nullptr;
  }
  return static_cast<FloatArrayItem*>(item);
}

void WarnNotConverted(const char* why, const QZMolBase& source) {
  QZGlobalErrorHandler.Warning("QZMiniMol cannot hold %s: molecule \"%s\" not converted", why, source.GetTitle());
}

// Appends a new pooled element to the pointer list in the slot (made when missing, owned
// by the molecule), which grows by 64 entries when full.
template <class Elem>
Elem* Append(void*& slot, std::unique_ptr<Elem> elem) {
  if (slot == nullptr) slot = new std::vector<Elem*>;
  auto& list = *static_cast<std::vector<Elem*>*>(slot);
  // With room reserved first, push_back does not have to allocate. The element stays with its
  // unique_ptr until it is in the list, so a failed allocation does not leak it.
  if (list.size() == list.capacity()) list.reserve(list.size() + 64);
  list.push_back(elem.get());
  return elem.release();
}

// The atoms (bonds) of a compressed molecule: its array, in order.
template <class Base, class Elem>
class QZCompressedIter final : public QZSystem::QZOffsetIterBase<Base>,
                               public QZSystem::QZPoolAllocated<QZCompressedIter<Base, Elem>> {
 public:
  explicit QZCompressedIter(std::vector<Elem>* list) : list_(list) {}

  QZCompressedIter* CreateCopy() const override { return new QZCompressedIter(*this); }
  QZSystem::QZIterBase<Base>& ToLast() override {
    this->offset_ = QZSystem::IterDetail::LastOf(list_);
    return *this;
  }
  Base* Target() const override { return &(*list_)[this->offset_]; }
  bool IsValid() const override { return this->offset_ < list_->size(); }

 private:
  std::vector<Elem>* list_;
};

// The iterator over a list in the form of the mode; empty without a list.
template <class Base, class Elem>
QZSystem::QZIterBase<Base>* ListIter(void* list, bool compressed) {
  if (list == nullptr) return new QZSystem::QZEmptyIter<Base>;
  // A compressed array holds no deleted elements, so it is walked without a filter.
  if (compressed) return new QZCompressedIter<Base, Elem>(static_cast<std::vector<Elem>*>(list));
  // Uncompressed: the entries not marked deleted.
  return new QZSystem::QZPredVectorPtrIter<NotDeleted<Base>, Elem>(NotDeleted<Base>(),
                                                                   static_cast<const std::vector<Elem*>*>(list));
}

// The live elements of a list in the form of the mode.
template <class Elem>
unsigned CountLive(const void* list, bool compressed) {
  // Counting goes through the whole pointer list in the uncompressed mode, so callers in loops do
  // well to keep the result. With 10 slots of which 2 are deleted this gives 8, while ListLength
  // gives 10.
  if (list == nullptr) return 0;
  if (compressed) return static_cast<unsigned>(static_cast<const std::vector<Elem>*>(list)->size());
  const auto& pointers = *static_cast<const std::vector<Elem*>*>(list);
  return static_cast<unsigned>(
      std::count_if(pointers.begin(), pointers.end(), [](const Elem* elem) { return !elem->IsDeleted(); }));
}

template <class Elem>
unsigned ListLength(const void* list, bool compressed) {
  if (list == nullptr) return 0;
  if (compressed) return static_cast<unsigned>(static_cast<const std::vector<Elem>*>(list)->size());
  return static_cast<unsigned>(static_cast<const std::vector<Elem*>*>(list)->size());
}

// The first element an iterator yields, which it then deletes; null when none.
template <class T>
T* FirstOf(QZSystem::QZIterBase<T>* iter) {
  // Only the iterator is freed on return; the element it points to belongs to the molecule.
  const std::unique_ptr<QZSystem::QZIterBase<T>> owned(iter);
  return owned->IsValid() ? owned->Target() : nullptr;
}

template <class Elem>
void ZeroFill(QZStackArray<Elem>& array) {
  // In the index tables null means that a source element has no image, so they have to start out
  // as null.
  std::fill(array.data(), array.data() + array.size(), Elem{});
}

}  // namespace

// Lists being built for the uncompressed mode; frees the elements it still holds.
struct QZMiniMol::Editable {
  Editable() = default;
  Editable(const Editable&) = delete;
  Editable& operator=(const Editable&) = delete;
  // Runs for half-built lists when Convert gives up early, and for the old lists in FreeStorage.
  // After Install has released both pointers there is nothing left to delete.
  ~Editable() {
    if (atoms != nullptr)
      for (QZMiniAtom* atom : *atoms) delete atom;
    if (bonds != nullptr)
      for (QZMiniBond* bond : *bonds) delete bond;
  }

  std::unique_ptr<AtomPtrs> atoms;
  std::unique_ptr<BondPtrs> bonds;
};

// Arrays being built for the compressed mode.
struct QZMiniMol::Compact {
  // The arrays hold their elements by value, so freeing them needs no destructor of its own.
  std::unique_ptr<AtomArray> atoms;
  std::unique_ptr<BondArray> bonds;
};

void QZMiniMol::LinkLike(QZMiniBond& copy, const QZBondBase& original, QZAtomBase* const* table, std::size_t count) {
  // The ends are looked up by the original's atom indices, so the table must be ordered by the old
  // positions. An end without an image stays unset. The copy must have its new index already,
  // because linking writes it into the chain. Called in list order, this gives chains that run
  // from the highest bond index to the lowest.
  const unsigned begin = original.GetBeginIdx();
  const unsigned end = original.GetEndIdx();
  if (begin < count && table[begin] != nullptr) copy.LinkBegin(static_cast<QZMiniAtom*>(table[begin]));
  if (end < count && table[end] != nullptr) copy.LinkEnd(static_cast<QZMiniAtom*>(table[end]));
}

// ---- construction, copies, storage ----

QZMiniMol::QZMiniMol(const QZMolBase& source) {
  // A source that does not fit leaves an empty molecule and a warning; FromMolecule answers null
  // in that case.
  if (const char* why = Convert(source)) WarnNotConverted(why, source);
}

QZMiniMol::QZMiniMol(const QZMiniMol& other) : QZMolBase(), QZSystem::QZPoolAllocated<QZMiniMol>() {
  // Going through Convert leaves out deleted atoms and bonds, so the copy of an edited molecule
  // has no gaps.
  if (!other.IsCompressed()) {
    Convert(other);
    return;
  }
  // The coordinates, energy and dimension come with this assignment; CopyCompressed copies none of
  // them.
  static_cast<QZSystem::QZBase&>(*this) = other;
  // The copied data shares the other's groups; the copy gets its own below.
  QZMergeGroupData(*this);
  // This includes the compressed bit, which has to be right even when CopyCompressed finds no
  // lists and returns at once.
  flags_ = other.flags_;
  title_ = other.title_;
  CopyCompressed(other);
}

QZMiniMol::~QZMiniMol() {
  // The groups are marked before the atoms they refer to are freed.
  DropAllGroups();
  FreeStorage();
}

std::uint64_t QZMiniMol::TypeId() { return QZSystem::QZTypeId<QZMiniMol>; }

std::unique_ptr<QZMiniMol> QZMiniMol::FromMolecule(const QZMolBase& source) {
  auto mol = std::make_unique<QZMiniMol>();
  if (const char* why = mol->Convert(source)) {
    WarnNotConverted(why, source);
    return nullptr;
  }
  return mol;
}

bool QZMiniMol::IsOfType(std::uint64_t id) const { return id == TypeId() || QZMolBase::IsOfType(id); }

void QZMiniMol::WarnCannotHold(const char* caller, const char* what) {
  QZGlobalErrorHandler.Warning("%s: QZMiniMol cannot hold %s", caller, what);
}

const char* QZMiniMol::Convert(const QZMolBase& source) {
  // Returns null on success, otherwise the reason as a text for the warning. Everything that can
  // refuse the source comes before DropAllGroups; from there on this molecule is overwritten.
  const unsigned live = source.NumAtoms();
  // Without atoms the bonds are not counted, so none are copied.
  const unsigned liveBonds = live != 0 ? source.NumBonds() : 0;
  if (live > kMaxAtoms) return kTooManyAtoms;
  if (liveBonds > kMaxBonds) return kTooManyBonds;

  // The atoms and bonds are built first, in lists of their own: a source that does not
  // fit changes nothing.
  const unsigned n = source.GetMaxAtomIdx();
  // These are slot counts, which may include deleted elements, because the tables are indexed by
  // the source's own indices. The new lists are sized by the live counts.
  const unsigned m = source.GetMaxBondIdx();
  QZStackArray<QZAtomBase*> atomTable(n);
  QZStackArray<QZBondBase*> bondTable(m);
  QZStackArray<float> xyz(std::size_t{3} * live);
  ZeroFill(atomTable);
  ZeroFill(bondTable);
  ZeroFill(xyz);
  // Leads from a source atom to its copy, and gives null for no atom, an index beyond the table or
  // an atom that was not copied.
  auto image = [&](const QZAtomBase* atom) {
    return atom != nullptr && atom->GetIdx() < n ? static_cast<QZMiniAtom*>(atomTable[atom->GetIdx()]) : nullptr;
  };
  Editable lists;
  if (live != 0) {
    lists.atoms = std::make_unique<AtomPtrs>();
    lists.atoms->reserve(live);
    std::unique_ptr<QZAtomIter> atoms(source.GetAtoms());
    // The size test keeps pos and the writes to xyz within what was reserved for the live count,
    // whatever the iterator yields.
    for (; atoms->IsValid() && lists.atoms->size() < live; atoms->Next()) {
      const QZAtomBase* src = atoms->Target();
      const auto pos = static_cast<std::uint16_t>(lists.atoms->size());
      auto atom = std::make_unique<QZMiniAtom>();
      // Leaving here frees the atoms built so far through the destructor of lists.
      if (!atom->CopyFrom(*src)) return QZMiniAtom::Misfit(*src);
      atom->parent_ = this;
      atom->idx_ = pos;
      // New positions have no gaps. If source atom 1 of 0 to 3 is deleted, atom 2 gets position 1:
      // atomTable[2] points to it and its coordinates go to xyz[3] to xyz[5].
      if (src->GetIdx() < n) atomTable[src->GetIdx()] = atom.get();
      source.GetCoords(src, &xyz[std::size_t{3} * pos]);
      // The list was reserved for all live atoms, so push_back cannot fail after the release.
      lists.atoms->push_back(atom.release());
    }
  }
  if (liveBonds != 0) {
    lists.bonds = std::make_unique<BondPtrs>();
    lists.bonds->reserve(liveBonds);
    std::unique_ptr<QZBondIter> bonds(source.GetBonds());
    for (; bonds->IsValid() && lists.bonds->size() < liveBonds; bonds->Next()) {
      const QZBondBase* src = bonds->Target();
      auto bond = std::make_unique<QZMiniBond>();
      if (!bond->CopyFrom(*src)) return QZMiniBond::Misfit(*src);
      QZMiniAtom* begin = image(src->GetBeginAtom());
      QZMiniAtom* end = image(src->GetEndAtom());
      if (begin != nullptr && begin == end) return kSelfBond;
      // The degrees count the bonds linked so far, so the 256th bond at an atom is refused before
      // it can wrap the 8-bit count. The reason goes back to the caller, whereas CanJoin would log
      // a warning of its own.
      if ((begin != nullptr && begin->degree_ >= QZMiniAtom::kMaxBonds) ||
          (end != nullptr && end->degree_ >= QZMiniAtom::kMaxBonds))
        return kTooManyAtomBonds;
      // Set before linking, since LinkBegin and LinkEnd store this index as the head of the chain.
      bond->idx_ = static_cast<std::uint16_t>(lists.bonds->size());
      if (begin != nullptr) bond->LinkBegin(begin);
      if (end != nullptr) bond->LinkEnd(end);
      if (src->GetIdx() < m) bondTable[src->GetIdx()] = bond.get();
      lists.bonds->push_back(bond.release());
    }
  }

  // What this molecule held goes; the source's lists, data and title come.
  DropAllGroups();
  // Install frees the old storage in the form that flags_ still describes, so flags_ may be reset
  // only afterwards.
  Install(std::move(lists));
  static_cast<QZSystem::QZBase&>(*this) = source;
  // The copied data shares the source's groups; this molecule gets its own below.
  QZMergeGroupData(*this);
  title_ = source.GetTitle();
  flags_ = 0;
  // A source without atoms still passes on its data and title; what follows concerns atoms and
  // bonds.
  if (live == 0) return nullptr;

  // Coordinates that are all zero count as none and are not stored. This comes before the flags
  // are copied, because SetCoords clears the stereo flags and would otherwise wipe those taken
  // from the source.
  if (std::any_of(xyz.data(), xyz.data() + xyz.size(), [](float v) { return v != 0.0f; })) SetCoords(xyz.data());
  for (unsigned bit = 0; bit < 32; ++bit)
    if (source.IsPerceived(1u << bit)) flags_ |= 1u << bit;
  // The new storage is a list of pointers even when the source was compressed.
  flags_ &= ~kCompressedFlag;

  // Stereo is stored relative to the neighbour order, which differs here: each value is
  // read for the source's neighbours and set for their images.
  std::vector<QZAtomBase*> sourceNbrs;
  std::vector<QZAtomBase*> imageNbrs;
  {
    std::unique_ptr<QZAtomIter> atoms(source.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      const QZAtomBase* src = atoms->Target();
      QZAtomBase* copy = image(src);
      if (copy == nullptr || !src->HasStereoSpecified(StereoKind::Either)) continue;
      sourceNbrs.clear();
      imageNbrs.clear();
      std::unique_ptr<QZAtomIter> nbrs(src->GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next()) {
        sourceNbrs.push_back(nbrs->Target());
        // Both vectors grow together, so entry i of one is the image of entry i of the other, and
        // the value read for the first order is valid for the second.
        imageNbrs.push_back(image(nbrs->Target()));
      }
      copy->SetStereo(imageNbrs, StereoKind::Atom, src->GetStereo(sourceNbrs, StereoKind::Atom));
    }
  }
  {
    // Picks the reference atom on one side of the bond: the first neighbour that is not the bond's
    // other end. For the middle bond of a chain a, b, c, d these are a and d. Null when the atom
    // has no other neighbour.
    auto firstOtherNbr = [](const QZAtomBase* atom, const QZAtomBase* other) -> QZAtomBase* {
      if (atom == nullptr) return nullptr;
      std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next())
        if (nbrs->Target() != other) return nbrs->Target();
      return nullptr;
    };
    std::unique_ptr<QZBondIter> bonds(source.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase* src = bonds->Target();
      if (src->GetIdx() >= m || bondTable[src->GetIdx()] == nullptr || !src->HasStereoSpecified(StereoKind::Either))
        continue;
      QZBondBase* copy = bondTable[src->GetIdx()];
      QZAtomBase* atBegin = firstOtherNbr(src->GetBeginAtom(), src->GetEndAtom());
      QZAtomBase* atEnd = firstOtherNbr(src->GetEndAtom(), src->GetBeginAtom());
      if (atBegin == nullptr || atEnd == nullptr) {
        QZGlobalErrorHandler.Warning("failed to set bond stereochem in QZMiniMol");
        // Without a reference atom on both sides the value cannot be carried over, so any item
        // under this tag that came with the generic data is removed.
        copy->DeleteData(StereoKind::Bond);
        continue;
      }
      const unsigned value = src->GetStereo({atBegin, atEnd}, StereoKind::Bond);
      copy->SetStereo({image(atBegin), image(atEnd)}, StereoKind::Bond, value);
    }
  }

  // The groups come after the atoms and bonds, since the tables must hold the images. Those
  // pointers are still good: Install took over the lists without moving the elements.
  QZCopyGroups(*this, source, atomTable.data(), bondTable.data());
  if (const unsigned dimension = source.GetDimension(); dimension != 0) SetDimension(dimension);
  return nullptr;
}

void QZMiniMol::CopyCompressed(const QZMiniMol& other) {
  const AtomArray* otherAtoms = other.AtomValues();
  const BondArray* otherBonds = other.BondValues();
  // The mode flag was copied by the constructor, so an empty compressed molecule needs nothing
  // more.
  if (otherAtoms == nullptr && otherBonds == nullptr) return;
  const std::size_t n = otherAtoms != nullptr ? otherAtoms->size() : 0;
  const std::size_t m = otherBonds != nullptr ? otherBonds->size() : 0;
  QZStackArray<QZAtomBase*> atomTable(n);
  QZStackArray<QZBondBase*> bondTable(m);
  Compact lists;
  if (otherAtoms != nullptr) {
    lists.atoms = std::make_unique<AtomArray>();
    // Reserving the full size is necessary: if emplace_back reallocated, the addresses in
    // atomTable and the ends of the bonds would dangle.
    lists.atoms->reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      QZMiniAtom& copy = lists.atoms->emplace_back((*otherAtoms)[i]);
      // The copy constructor takes over the parent and degree of the original. The parent must
      // become this molecule, and the degree starts at 0 because linking counts it up again; an
      // atom with 3 bonds would otherwise end with 6.
      copy.parent_ = this;
      copy.idx_ = static_cast<std::uint16_t>(i);
      copy.degree_ = 0;
      atomTable[i] = &copy;
    }
  }
  if (otherBonds != nullptr) {
    lists.bonds = std::make_unique<BondArray>();
    lists.bonds->reserve(m);
    for (std::size_t i = 0; i < m; ++i) {
      QZMiniBond& copy = lists.bonds->emplace_back((*otherBonds)[i]);
      copy.idx_ = static_cast<std::uint16_t>(i);
      LinkLike(copy, (*otherBonds)[i], atomTable.data(), n);
      bondTable[i] = &copy;
    }
  }
  Install(std::move(lists));
  QZCopyGroups(*this, other, atomTable.data(), bondTable.data());
}

void QZMiniMol::Install(Editable&& lists) noexcept {
  // Must run before the flag changes, because it reads the flag to learn the form of the old
  // storage.
  FreeStorage();
  atoms_ = lists.atoms.release();
  bonds_ = lists.bonds.release();
  flags_ &= ~kCompressedFlag;
}

void QZMiniMol::Install(Compact&& lists) noexcept {
  // As above, the old lists go while the flag still describes them.
  FreeStorage();
  atoms_ = lists.atoms.release();
  bonds_ = lists.bonds.release();
  flags_ |= kCompressedFlag;
}

void QZMiniMol::FreeStorage() noexcept {
  if (IsCompressed()) {
    delete AtomValues();
    delete BondValues();
  } else {
    // Handing the lists to an Editable deletes the single atoms and bonds together with them,
    // including those marked deleted, which still have their slots.
    Editable owned;
    owned.atoms.reset(AtomPointers());
    owned.bonds.reset(BondPointers());
  }
  // With both pointers null either mode is valid, so the flag is left to the caller.
  atoms_ = bonds_ = nullptr;
}

void QZMiniMol::DropAllGroups() {
  // The groups are marked, not removed. They leave this molecule when its generic data is replaced
  // or cleared, which Convert and Clear do afterwards.
  if (QZGroupVector* groups = QZGetGroupData(*this))
    for (const auto& group : *groups)
      if (group) group->SetData<bool>(QZSystem::QZTagDeleted, true);
}

void QZMiniMol::Clear() {
  DropAllGroups();
  // Comes before the flags are reset, since the mode bit is needed to free the lists.
  FreeStorage();
  flags_ = 0;
  title_.clear();
  QZSystem::QZBase::Clear();
}

bool QZMiniMol::Assign(const QZMolBase& source) {
  // Without this test Convert would mark the molecule's own groups as deleted before copying them.
  if (&source == this) return true;
  if (const char* why = Convert(source)) {
    WarnNotConverted(why, source);
    return false;
  }
  return true;
}

// ---- modes ----

QZMiniMol::GroupPlan QZMiniMol::PlanGroups(QZAtomBase* const* table, std::size_t count) {
  // Pairs each group that stays with the new images of its atoms. It has to run before Install,
  // because it reads the members through the old atoms, which Install frees.
  GroupPlan plan;
  // Only MDL stereo groups survive a change of mode. The others are collected first and then
  // deleted, so that the list does not change under the iterator.
  if (const unsigned before = NumGroups(); before != 0) {
    std::vector<QZGroupBase*> others;
    std::unique_ptr<QZGroupIter> iter(GetGroups());
    for (; iter->IsValid(); iter->Next())
      if (!QZIsMDLStereoGroup()(*iter->Target())) others.push_back(iter->Target());
    for (QZGroupBase* group : others) DeleteGroup(group);
    if (NumGroups() < before) QZGlobalErrorHandler.Warning("QZGroup information will be lost: %s", title_.c_str());
  }
  // Deleted and emptied groups go now, while the atoms they hold still exist.
  QZPurgeDeletedGroups(*this);
  bool bondsWarned = false;
  std::unique_ptr<QZGroupIter> groups(GetGroups());
  for (; groups->IsValid(); groups->Next()) {
    QZGroupBase* group = groups->Target();
    QZAtomBondSet members;
    // A group that yields no member set stays out of the plan, and ApplyGroups does not touch it.
    if (!group->GetAtomBondSet(members)) continue;
    if (members.NumBonds() != 0 && !bondsWarned) {
      QZGlobalErrorHandler.Warning("QZGroup bond information will be lost: %s", title_.c_str());
      bondsWarned = true;
    }
    std::vector<QZAtomBase*> atoms;
    std::unique_ptr<QZAtomIter> iter(members.GetAtoms());
    for (; iter->IsValid(); iter->Next()) {
      const unsigned idx = iter->Target()->GetIdx();
      // Members of another molecule and atoms without an image, such as deleted ones, are dropped
      // from the group.
      if (iter->Target()->GetParent() == this && idx < count && table[idx] != nullptr) atoms.push_back(table[idx]);
    }
    plan.emplace_back(group, std::move(atoms));
  }
  return plan;
}

void QZMiniMol::ApplyGroups(const GroupPlan& plan) {
  for (const auto& [group, atoms] : plan) {
    // The group object itself stays, and only its content is rebuilt. The type is read before
    // Clear and set again after it. Bonds are not added back, as PlanGroups has warned.
    const unsigned type = group->GetGroupType();
    group->Clear();
    group->SetGroupType(type);
    for (QZAtomBase* atom : atoms) group->AddAtom(atom);
  }
}

bool QZMiniMol::RemapCoords(QZAtomBase* const* table, std::size_t count, std::size_t kept) {
  FloatArrayItem* item = CoordItem(*this);
  // A molecule without coordinates has nothing to move, which counts as success.
  if (item == nullptr) return true;
  const float* old = item->GetArray();
  const std::size_t stored = item->GetSize();
  // The parentheses fill the new array with zeros, so an atom beyond the end of a short old array
  // gets 0, 0, 0.
  std::unique_ptr<float[]> moved(new float[3 * kept]());
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i] == nullptr) continue;
    // The table is ordered by old positions, and its atoms must already carry their new index. If
    // the middle one of three atoms went, the last has index 1, and old values 6 to 8 move to 3 to
    // 5.
    const std::size_t to = std::size_t{3} * table[i]->GetIdx();
    for (std::size_t k = 0; k < 3; ++k)
      if (3 * i + k < stored) moved[to + k] = old[3 * i + k];
  }
  return item->SetArray(moved.get(), static_cast<std::uint32_t>(3 * kept));
}

bool QZMiniMol::Compress() {
  if (IsCompressed()) return true;
  // Without lists there is nothing to convert, and only the mode changes.
  if (atoms_ == nullptr && bonds_ == nullptr) {
    flags_ |= kCompressedFlag;
    return true;
  }
  const AtomPtrs* oldAtoms = AtomPointers();
  const BondPtrs* oldBonds = BondPointers();
  const std::size_t n = oldAtoms != nullptr ? oldAtoms->size() : 0;
  QZStackArray<QZAtomBase*> table(n);
  ZeroFill(table);
  Compact lists;
  lists.atoms = std::make_unique<AtomArray>();
  // The exact reservation keeps the array from reallocating, since table and the bond ends hold
  // addresses of its elements.
  lists.atoms->reserve(NumAtoms());
  for (std::size_t i = 0; i < n; ++i) {
    const QZMiniAtom* atom = (*oldAtoms)[i];
    if (atom->IsDeleted()) continue;
    QZMiniAtom& copy = lists.atoms->emplace_back(*atom);
    copy.idx_ = static_cast<std::uint16_t>(lists.atoms->size() - 1);
    // The copied degree would be counted twice, as LinkLike adds one for each bond end. The parent
    // came with the copy and is still right.
    copy.degree_ = 0;
    table[i] = &copy;
  }
  // A count above 0 also shows that oldBonds is not null, so it can be dereferenced below. Without
  // live bonds no array is made.
  if (const unsigned liveBonds = NumBonds(); liveBonds != 0) {
    lists.bonds = std::make_unique<BondArray>();
    lists.bonds->reserve(liveBonds);
    for (const QZMiniBond* bond : *oldBonds) {
      if (bond->IsDeleted()) continue;
      QZMiniBond& copy = lists.bonds->emplace_back(*bond);
      copy.idx_ = static_cast<std::uint16_t>(lists.bonds->size() - 1);
      LinkLike(copy, *bond, table.data(), n);
    }
  }
  const std::size_t kept = lists.atoms->size();
  // The order of the next steps matters: the plan needs the old atoms, Install frees them, and
  // ApplyGroups then fills the groups with atoms that belong to the installed array.
  const GroupPlan plan = PlanGroups(table.data(), n);
  Install(std::move(lists));
  ApplyGroups(plan);
  // Positions shift only when deleted atoms were left out; otherwise the coordinate array fits as
  // it is.
  if (kept != n) RemapCoords(table.data(), n, kept);
  return true;
}

bool QZMiniMol::UnCompress() {
  if (!IsCompressed()) return true;
  if (atoms_ == nullptr && bonds_ == nullptr) {
    flags_ &= ~kCompressedFlag;
    return true;
  }
  const AtomArray* oldAtoms = AtomValues();
  const BondArray* oldBonds = BondValues();
  const std::size_t n = oldAtoms != nullptr ? oldAtoms->size() : 0;
  QZStackArray<QZAtomBase*> table(n);
  Editable lists;
  lists.atoms = std::make_unique<AtomPtrs>();
  lists.atoms->reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Each atom becomes an object of its own, so the list can grow later without moving it. The
    // copy constructor has kept the parent.
    auto copy = std::make_unique<QZMiniAtom>((*oldAtoms)[i]);
    copy->idx_ = static_cast<std::uint16_t>(i);
    copy->degree_ = 0;
    table[i] = copy.get();
    lists.atoms->push_back(copy.release());
  }
  if (oldBonds != nullptr) {
    lists.bonds = std::make_unique<BondPtrs>();
    lists.bonds->reserve(oldBonds->size());
    for (const QZMiniBond& bond : *oldBonds) {
      auto copy = std::make_unique<QZMiniBond>(bond);
      // The index is the next free slot and has to be set before LinkLike uses it.
      copy->idx_ = static_cast<std::uint16_t>(lists.bonds->size());
      LinkLike(*copy, bond, table.data(), n);
      lists.bonds->push_back(copy.release());
    }
  }
  // As in Compress, the plan is made before the old atoms go. The coordinates need no move,
  // because a compressed array has no gaps and positions stay the same.
  const GroupPlan plan = PlanGroups(table.data(), n);
  Install(std::move(lists));
  ApplyGroups(plan);
  return true;
}

// ---- counts and lookups ----

QZMiniBond* QZMiniMol::BondAt(std::int16_t pos) const {
  // The position is not checked; callers pass a chain position or an index they have tested.
  if (IsCompressed()) return &(*BondValues())[pos];
  return (*BondPointers())[pos];
}

bool QZMiniMol::HoldsBond(const QZMiniBond* bond) const {
  // Comparing the pointer rejects a bond that merely has the same index, such as a copy. The range
  // test comes first because BondAt does not check, and the limit on bonds makes the cast exact.
  return bond != nullptr && bond->idx_ < GetMaxBondIdx() && BondAt(static_cast<std::int16_t>(bond->idx_)) == bond;
}

QZMiniAtom* QZMiniMol::OwnAtom(const QZAtomBase* atom) const {
  // The class is tested before the cast to QZMiniAtom.
  if (atom == nullptr || atom->GetParent() != this || atom->GetTypeId() != QZMiniAtom::TypeId()) return nullptr;
  auto* mini = const_cast<QZMiniAtom*>(static_cast<const QZMiniAtom*>(atom));
  const unsigned idx = mini->idx_;
  if (idx >= GetMaxAtomIdx()) return nullptr;
  const QZMiniAtom* listed = IsCompressed() ? &(*AtomValues())[idx] : (*AtomPointers())[idx];
  // A copied atom keeps the parent and index of its original, so these two do not prove that it
  // belongs here; only the list entry does.
  return listed == mini ? mini : nullptr;
}

unsigned QZMiniMol::NumAtoms() const { return CountLive<QZMiniAtom>(atoms_, IsCompressed()); }

unsigned QZMiniMol::NumBonds() const { return CountLive<QZMiniBond>(bonds_, IsCompressed()); }

unsigned QZMiniMol::Count(unsigned kind) const {
  switch (kind) {
    case 1:
      return NumAtoms();
    case 2:
      return NumBonds();
    case 5: {
      // Counts the bonds that report themselves as rotors; deleted ones do not show up in the
      // iterator.
      unsigned count = 0;
      std::unique_ptr<QZBondIter> bonds(GetBonds());
      for (; bonds->IsValid(); bonds->Next())
        if (bonds->Target()->IsRotor()) ++count;
      return count;
    }
    default:
      return 0;
  }
}

unsigned QZMiniMol::GetMaxAtomIdx() const { return ListLength<QZMiniAtom>(atoms_, IsCompressed()); }

unsigned QZMiniMol::GetMaxBondIdx() const { return ListLength<QZMiniBond>(bonds_, IsCompressed()); }

QZAtomBase* QZMiniMol::GetAtom(const QZAtomPred& pred) const { return FirstOf(GetAtoms(pred)); }

QZBondBase* QZMiniMol::GetBond(const QZBondPred& pred) const { return FirstOf(GetBonds(pred)); }

// The first bond of the molecule's order (the lowest index) among a's bonds to b.
QZBondBase* QZMiniMol::GetBond(const QZAtomBase* a, const QZAtomBase* b) const {
  const QZMiniAtom* atom = OwnAtom(a);
  if (atom == nullptr || b == nullptr) return nullptr;
  QZMiniBond* found = nullptr;
  // The whole chain is walked, because it starts with the bond linked last and not with the lowest
  // index. With bonds 2 and 5 between the two atoms, 2 is returned wherever it stands in the
  // chain.
  for (std::int16_t pos = atom->firstBond_; pos >= 0;) {
    QZMiniBond* bond = BondAt(pos);
    if (bond->GetNbr(atom) == b && (found == nullptr || bond->idx_ < found->idx_)) found = bond;
    pos = bond->NextFor(atom);
  }
  return found;
}

bool QZMiniMol::IsDeleted(const QZBondBase* bond) const {
  // Compressing leaves deleted elements out, so in that mode the answer is false without a look at
  // the bond.
  return !IsCompressed() && bond != nullptr && bond->IsDeleted();
}

bool QZMiniMol::IsDeleted(const QZAtomBase* atom) const {
  return !IsCompressed() && atom != nullptr && atom->IsDeleted();
}

QZAtomIter* QZMiniMol::GetAtoms() const { return ListIter<QZAtomBase, QZMiniAtom>(atoms_, IsCompressed()); }

QZAtomIter* QZMiniMol::GetAtoms(const QZAtomPred& pred) const {
  return new QZSystem::QZPredIter<QZAtomPred>(pred, GetAtoms());
}

QZBondIter* QZMiniMol::GetBonds() const { return ListIter<QZBondBase, QZMiniBond>(bonds_, IsCompressed()); }

QZBondIter* QZMiniMol::GetBonds(const QZBondPred& pred) const {
  return new QZSystem::QZPredIter<QZBondPred>(pred, GetBonds());
}

// ---- editing ----

bool QZMiniMol::RefusedWhileCompressed(const char* method) const {
  // The editing methods work on lists of pointers, and Append would read the slot of a compressed
  // molecule as the wrong type.
  if (!IsCompressed()) return false;
  QZGlobalErrorHandler.Warning("%s method is not allowed in compressed mode!", method);
  return true;
}

QZMiniAtom* QZMiniMol::Adopt(std::unique_ptr<QZMiniAtom> atom, const char* caller) {
  // The limit applies to slots, not live atoms, because the index is the slot number. Deleted
  // atoms count until PurgeDeleted removes them.
  if (GetMaxAtomIdx() >= kMaxAtoms) {
    WarnCannotHold(caller, kTooManyAtoms);
    return nullptr;
  }
  atom->parent_ = this;
  // The length before appending is the position the atom is about to get.
  atom->idx_ = static_cast<std::uint16_t>(GetMaxAtomIdx());
  return Append(atoms_, std::move(atom));
}

QZAtomBase* QZMiniMol::NewAtom(unsigned atomicNum) {
  if (RefusedWhileCompressed(kNewAtomFromNumber)) return nullptr;
  if (atomicNum > QZMiniAtom::kMaxAtomicNum) {
    WarnCannotHold(kNewAtomFromNumber, "an atomic number above 255");
    return nullptr;
  }
  auto atom = std::make_unique<QZMiniAtom>();
  atom->atomicNum_ = static_cast<std::uint8_t>(atomicNum);
  return Adopt(std::move(atom), kNewAtomFromNumber);
}

QZAtomBase* QZMiniMol::NewAtom(const QZAtomBase& source) {
  if (RefusedWhileCompressed(kNewAtomFromAtom)) return nullptr;
  auto atom = std::make_unique<QZMiniAtom>();
  // The source may belong to this very molecule: growing the list moves only pointers, so the
  // source stays valid.
  if (!atom->CopyFrom(source)) {
    WarnCannotHold(kNewAtomFromAtom, QZMiniAtom::Misfit(source));
    return nullptr;
  }
  QZMiniAtom* added = Adopt(std::move(atom), kNewAtomFromAtom);
  if (added == nullptr) return nullptr;
  if (const QZMolBase* from = source.GetParent(); from != nullptr) {
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    from->GetCoords(&source, xyz);
    // An atom at the origin is not written, which keeps a molecule without coordinates from
    // getting an array through such an atom.
    if (xyz[0] != 0.0f || xyz[1] != 0.0f || xyz[2] != 0.0f) SetCoords(added, xyz);
  }
  ClearPerceived();
  return added;
}

QZBondBase* QZMiniMol::NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) {
  if (RefusedWhileCompressed(kNewBond)) return nullptr;
  QZMiniAtom* from = OwnAtom(begin);
  QZMiniAtom* to = OwnAtom(end);
  // Null is allowed for either end, and SetBeginAtom or SetEndAtom can fill it in later. An atom
  // that is given but not held by this molecule refuses the bond without a warning.
  if ((begin != nullptr && from == nullptr) || (end != nullptr && to == nullptr)) return nullptr;
  if (order > QZMiniBond::kMaxOrder) {
    WarnCannotHold(kNewBond, "a bond order above 127");
    return nullptr;
  }
  if (GetMaxBondIdx() >= kMaxBonds) {
    WarnCannotHold(kNewBond, kTooManyBonds);
    return nullptr;
  }
  // All refusals come before Append, so a refused bond takes no slot.
  if (!QZMiniBond::CanJoin(from, to, kNewBond)) return nullptr;
  auto bond = std::make_unique<QZMiniBond>();
  bond->idx_ = static_cast<std::uint16_t>(GetMaxBondIdx());
  // The bond is in the list before it is linked, so that no chain names a position that does not
  // exist yet.
  QZMiniBond* added = Append(bonds_, std::move(bond));
  if (from != nullptr) added->LinkBegin(from);
  if (to != nullptr) added->LinkEnd(to);
  if (order != 0) added->SetOrder(order);
  ClearPerceived();
  return added;
}

bool QZMiniMol::DeleteBond(QZBondBase* bond) {
  if (RefusedWhileCompressed("QZMiniMol::DeleteBond()")) return false;
  // A bond finds its molecule through its ends, so one without ends is refused here as well.
  if (bond == nullptr || bond->GetParent() != this || bond->IsDeleted() || bond->GetTypeId() != QZMiniBond::TypeId())
    return false;
  auto* mini = static_cast<QZMiniBond*>(bond);
  if (!HoldsBond(mini)) return false;
  const auto pos = static_cast<std::int16_t>(mini->idx_);
  for (QZMiniAtom* atom : {mini->begin_, mini->end_}) {
    if (atom == nullptr) continue;
    // Lowered before the search, so that degree_ is the number of bonds that remain in the chain
    // and limits the steps below.
    if (atom->degree_ != 0) --atom->degree_;
    const std::int16_t next = mini->NextFor(atom);
    if (atom->firstBond_ == pos) {
      atom->firstBond_ = next;
      continue;
    }
    // The bond before it in the chain lies within the atom's remaining bonds.
    std::int16_t at = atom->firstBond_;
    for (unsigned step = 0; at >= 0 && step < atom->degree_; ++step) {
      // A reference to the link of this atom in the bond before, so it can be changed in place. To
      // delete 4 from the chain 7, 4, 2, the link of 7 is found to be 4 and becomes 2.
      std::int16_t& link = BondAt(at)->NextFor(atom);
      if (link == pos) {
        link = next;
        break;
      }
      at = link;
    }
  }
  // Done after the loop, because NextFor compares with begin_ to choose the link. The mark in the
  // order byte sets a deleted bond apart from a new one that has no ends yet. The slot stays, so
  // the positions in all chains remain right.
  mini->begin_ = mini->end_ = nullptr;
  mini->orderBits_ = QZMiniBond::kDeletedMark;
  ClearPerceived();
  return true;
}

bool QZMiniMol::DeleteAtom(QZAtomBase* atom) {
  if (RefusedWhileCompressed("QZMiniMol::DeleteAtom()")) return false;
  QZMiniAtom* mini = OwnAtom(atom);
  if (mini == nullptr) return false;
  // Its bonds, from the last of the chain to the first.
  QZStackArray<QZMiniBond*> chain(mini->degree_);
  // The bonds are collected before the first one is deleted, because DeleteBond rewrites the links
  // this walk follows.
  std::size_t count = 0;
  for (std::int16_t pos = mini->firstBond_; pos >= 0 && count < chain.size(); ++count) {
    chain[count] = BondAt(pos);
    pos = chain[count]->NextFor(mini);
  }
  while (count != 0) DeleteBond(chain[--count]);
  // A null parent marks the atom as deleted. It must come after its bonds are gone: DeleteBond
  // reaches the molecule through the ends and would refuse a bond whose begin atom has no parent.
  // The slot and its coordinates stay until the purge.
  mini->parent_ = nullptr;
  mini->firstBond_ = -1;
  ClearPerceived();
  return true;
}

bool QZMiniMol::PurgeDeleted() {
  if (IsCompressed() || atoms_ == nullptr) return true;
  // The groups go first, while the atoms they may refer to still exist.
  QZPurgeDeletedGroups(*this);

  BondPtrs* bonds = BondPointers();
  const std::size_t m = bonds != nullptr ? bonds->size() : 0;
  // Leads from old to new bond positions; filled and read only when at least one bond goes.
  QZStackArray<std::int16_t> bondMap(m);
  const bool bondsGo =
      bonds != nullptr && std::any_of(bonds->begin(), bonds->end(), [](const QZMiniBond* b) { return b->IsDeleted(); });
  if (bondsGo) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m; ++i) {
      QZMiniBond* bond = (*bonds)[i];
      if (bond->IsDeleted()) {
        bondMap[i] = -1;
        delete bond;
        continue;
      }
      // With bonds 1 and 3 of 0 to 4 deleted, the map becomes 0, -1, 1, -1, 2. As kept never
      // exceeds i, closing the gaps in place overwrites no entry that is still to be read.
      bondMap[i] = static_cast<std::int16_t>(kept);
      bond->idx_ = static_cast<std::uint16_t>(kept);
      (*bonds)[kept++] = bond;
    }
    bonds->resize(kept);
    // Needs a second pass, since a link can point to a higher or a lower position and the map must
    // be complete. Links of live bonds do not lead to deleted ones, because DeleteBond took those
    // out of the chains.
    for (QZMiniBond* bond : *bonds) {
      if (bond->nextAtBegin_ >= 0) bond->nextAtBegin_ = bondMap[bond->nextAtBegin_];
      if (bond->nextAtEnd_ >= 0) bond->nextAtEnd_ = bondMap[bond->nextAtEnd_];
    }
  }

  AtomPtrs& atoms = *AtomPointers();
  const std::size_t n = atoms.size();
  const bool atomsGo = std::any_of(atoms.begin(), atoms.end(), [](const QZMiniAtom* a) { return a->IsDeleted(); });
  QZStackArray<QZAtomBase*> table(atomsGo ? n : 0);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    QZMiniAtom* atom = atoms[i];
    if (atomsGo && atom->IsDeleted()) {
      table[i] = nullptr;
      delete atom;
      continue;
    }
    // The head of the chain is a bond position too, so it is mapped even when no atom goes.
    if (bondsGo && atom->firstBond_ >= 0) atom->firstBond_ = bondMap[atom->firstBond_];
    if (!atomsGo) continue;
    table[i] = atom;
    atom->idx_ = static_cast<std::uint16_t>(kept);
    atoms[kept++] = atom;
  }
  // With all atoms kept, their positions and so the coordinates are unchanged.
  if (!atomsGo) return true;
  atoms.resize(kept);
  return RemapCoords(table.data(), n, kept);
}

bool QZMiniMol::OrderAtoms(const std::vector<QZAtomBase*>&) {
  QZGlobalErrorHandler.Error("%s method is not implemented yet!", "QZMiniMol::OrderAtoms()");
  return false;
}

bool QZMiniMol::OrderBonds(const std::vector<QZBondBase*>&) {
  QZGlobalErrorHandler.Error("%s method is not implemented yet!", "QZMiniMol::OrderBonds()");
  return false;
}

bool QZMiniMol::SetPerceived(unsigned flags, bool on) {
  // The mode bit says how the lists are stored: only the mode changes set it.
  flags &= ~kCompressedFlag;
  flags_ = on ? flags_ | flags : flags_ & ~flags;
  return true;
}

// ---- title, energy, dimension, coordinates ----

bool QZMiniMol::SetTitle(const std::string& title) {
  title_ = title;
  return true;
}

bool QZMiniMol::SetTitle(const char* title) {
  // A null title is stored as an empty one.
  title_.assign(title != nullptr ? title : "");
  return true;
}

bool QZMiniMol::SetEnergy(double energy) {
  return QZSetTagDataValue<double>(*this, Tags().energy, energy, Tags().container);
}

// Kept as a double whichever overload is called.
bool QZMiniMol::SetEnergy(float energy) { return SetEnergy(static_cast<double>(energy)); }

double QZMiniMol::GetEnergy() const { return QZGetTagDataValue<double>(*this, Tags().energy, Tags().container); }

bool QZMiniMol::SetDimension(unsigned dimension) {
  QZSetTagDataValue<unsigned>(*this, Tags().dimension, dimension, Tags().container);
  return true;
}

unsigned QZMiniMol::GetDimension() const {
  return QZGetTagDataValue<unsigned>(*this, Tags().dimension, Tags().container);
}

void QZMiniMol::ClearCoords() {
  // The dimension goes together with the coordinates; the energy in the same container stays.
  QZDeleteTagData(*this, Tags().dimension, Tags().container);
  QZDeleteTagData(*this, Tags().coords, Tags().container);
  flags_ &= ~kStereoFlags;
}

template <class T>
bool QZMiniMol::SetCoordsOf(const T* xyz) {
  if (xyz == nullptr) return false;
  // The caller's array must cover each atom slot, deleted ones included: with 10 slots of which 2
  // are deleted, 30 values are read, not 24.
  const std::size_t count = std::size_t{3} * GetMaxAtomIdx();
  QZStackArray<float> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = StoreDetail::ToFloat(xyz[i]);
  const bool stored =
      QZSetTagDataFloatArray(*this, Tags().coords, values.data(), static_cast<std::uint32_t>(count), Tags().container);
  flags_ &= ~kStereoFlags;
  return stored;
}

template <class T>
bool QZMiniMol::SetAtomCoords(const QZAtomBase* atom, const T* xyz) {
  const std::size_t count = std::size_t{3} * GetMaxAtomIdx();
  // Only the index is tested, so the atom has to be one of this molecule.
  if (atom == nullptr || xyz == nullptr || std::size_t{3} * atom->GetIdx() >= count) return false;
  const std::size_t at = std::size_t{3} * atom->GetIdx();
  bool stored = true;
  FloatArrayItem* item = CoordItem(*this);
  // An array that already covers all slots is changed in place.
  if (item != nullptr && item->GetSize() >= count) {
    for (std::size_t k = 0; k < 3; ++k) item->GetArray()[at + k] = StoreDetail::ToFloat(xyz[k]);
  } else {
    std::unique_ptr<float[]> grown(new float[count]());
    // This branch is reached only with an array shorter than count, so the old values fit. With 6
    // values stored and a third atom added, count is 9: the six are copied and the new ones go to
    // 6 to 8.
    if (item != nullptr) std::copy(item->GetArray(), item->GetArray() + item->GetSize(), grown.get());
    for (std::size_t k = 0; k < 3; ++k) grown[at + k] = StoreDetail::ToFloat(xyz[k]);
    const auto size = static_cast<std::uint32_t>(count);
    // Written to the last container because CoordItem reads from there. Only without a container
    // does the other call take over, which is given the container tag.
    if (QZTagData* last = QZGetLastTagData(*this, Tags().container))
      stored = last->SetFloatArrayData(Tags().coords, grown.get(), size);
    else
      stored = QZSetTagDataFloatArray(*this, Tags().coords, grown.get(), size, Tags().container);
  }
  flags_ &= ~kStereoFlags;
  return stored;
}

template <class T>
bool QZMiniMol::GetCoordsOf(T* xyz) const {
  if (xyz == nullptr) return false;
  const std::size_t count = std::size_t{3} * GetMaxAtomIdx();
  const FloatArrayItem* item = CoordItem(*this);
  // Atoms added after the coordinates were set may lie beyond the stored array; they read as 0.
  const std::size_t stored = item != nullptr ? std::min<std::size_t>(count, item->GetSize()) : 0;
  for (std::size_t i = 0; i < stored; ++i) xyz[i] = StoreDetail::FromFloat<T>(item->GetArray()[i]);
  for (std::size_t i = stored; i < count; ++i) xyz[i] = StoreDetail::FromFloat<T>(0.0f);
  // False tells that there is no array, but the output has been filled with zeros all the same.
  return item != nullptr;
}

template <class T>
bool QZMiniMol::GetAtomCoords(const QZAtomBase* atom, T* xyz) const {
  if (xyz == nullptr) return false;
  const FloatArrayItem* item = CoordItem(*this);
  // All three values must lie within the array; otherwise the output is 0, 0, 0 and the answer
  // false. Convert counts on such zeros when it decides whether a source has coordinates.
  const bool stored = item != nullptr && atom != nullptr && std::size_t{3} * atom->GetIdx() + 3 <= item->GetSize();
  for (std::size_t k = 0; k < 3; ++k)
    xyz[k] = StoreDetail::FromFloat<T>(stored ? item->GetArray()[std::size_t{3} * atom->GetIdx() + k] : 0.0f);
  return stored;
}

// All number types share the templates above and one float array, so a double or long double comes
// back with float precision.
bool QZMiniMol::SetCoords(const long double* xyz) { return SetCoordsOf(xyz); }
bool QZMiniMol::SetCoords(const double* xyz) { return SetCoordsOf(xyz); }
bool QZMiniMol::SetCoords(const float* xyz) { return SetCoordsOf(xyz); }
bool QZMiniMol::SetCoords(const QZPlatform::QZHalfFloat* xyz) { return SetCoordsOf(xyz); }
bool QZMiniMol::SetCoords(const QZAtomBase* atom, const long double* xyz) { return SetAtomCoords(atom, xyz); }
bool QZMiniMol::SetCoords(const QZAtomBase* atom, const double* xyz) { return SetAtomCoords(atom, xyz); }
bool QZMiniMol::SetCoords(const QZAtomBase* atom, const float* xyz) { return SetAtomCoords(atom, xyz); }
bool QZMiniMol::SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) {
  return SetAtomCoords(atom, xyz);
}
bool QZMiniMol::GetCoords(long double* xyz) const { return GetCoordsOf(xyz); }
bool QZMiniMol::GetCoords(double* xyz) const { return GetCoordsOf(xyz); }
bool QZMiniMol::GetCoords(float* xyz) const { return GetCoordsOf(xyz); }
bool QZMiniMol::GetCoords(QZPlatform::QZHalfFloat* xyz) const { return GetCoordsOf(xyz); }
bool QZMiniMol::GetCoords(const QZAtomBase* atom, long double* xyz) const { return GetAtomCoords(atom, xyz); }
bool QZMiniMol::GetCoords(const QZAtomBase* atom, double* xyz) const { return GetAtomCoords(atom, xyz); }
bool QZMiniMol::GetCoords(const QZAtomBase* atom, float* xyz) const { return GetAtomCoords(atom, xyz); }
bool QZMiniMol::GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const {
  return GetAtomCoords(atom, xyz);
}

}  // namespace QZChem
