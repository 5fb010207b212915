#include "chem/model/mol_merge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group_data.h"
#include "chem/model/group_hooks.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/model/style_data.h"
#include "system/error_handler.h"
#include "system/stack_array.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using QZSystem::QZStackArray;

constexpr unsigned kEitherStereo = StereoKind::Either;

bool RefuseSameMolecule(const char* function) {
  QZSystem::QZGlobalErrorHandler.Warning("%s: source and destination are the same molecule", function);
  return false;
}

// Maps of a source's atom and bond indices (GetMaxAtomIdx and GetMaxBondIdx entries),
// cleared: the caller's arrays where given, else scratch arrays inside this object,
// which callers keep on the stack.
class SourceMaps {
 public:
  SourceMaps(const QZMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap)
      : atomScratch_(atomMap != nullptr ? 0 : source.GetMaxAtomIdx()),
        bondScratch_(bondMap != nullptr ? 0 : source.GetMaxBondIdx()),
        atoms_(Cleared(atomMap, atomScratch_, source.GetMaxAtomIdx())),
        bonds_(Cleared(bondMap, bondScratch_, source.GetMaxBondIdx())) {}

  QZAtomBase** Atoms() const { return atoms_; }
  QZBondBase** Bonds() const { return bonds_; }

 private:
  template <class T>
  static T** Cleared(T** callers, QZStackArray<T*>& scratch, unsigned count) {
    T** map = callers != nullptr ? callers : scratch.data();
    std::fill(map, map + count, nullptr);
    return map;
  }

  QZStackArray<QZAtomBase*> atomScratch_;
  QZStackArray<QZBondBase*> bondScratch_;
  QZAtomBase** const atoms_;
  QZBondBase** const bonds_;
};

// The image of a source element in a map of `count` entries, or null.
template <class T, class Elem>
T* ImageOf(T* const* map, unsigned count, const Elem* element) {
  if (element == nullptr) return nullptr;
  const unsigned idx = element->GetIdx();
  return idx < count ? map[idx] : nullptr;
}

// The source's coordinates in single precision, three per atom index; zeros when the
// source has none.
void ReadCoords(const QZMolBase& source, float* xyz, unsigned count) {
  if (!source.GetCoords(xyz)) std::fill(xyz, xyz + std::size_t{3} * count, 0.0f);
}

// Gives each destination bond its ends from the source atoms' own bond lists, so that
// each image lists its bonds in the order of its source atom. Only mapped bonds are
// touched. A graph molecule's store sets them on its own records.
void SetBondEnds(QZMolBase& destination, const QZAtomBase* const* atoms, std::size_t atomCount,
                 QZAtomBase* const* atomMap, unsigned maxAtomIdx, QZBondBase* const* bondMap, unsigned maxBondIdx) {
  QZGraphStore* store = destination.GetTypeId() == QZGraphMolecule::TypeId()
                            ? &static_cast<QZGraphMolecule&>(destination).GetStore()
                            : nullptr;
  for (std::size_t i = 0; i < atomCount; ++i) {
    const QZAtomBase* atom = atoms[i];
    QZAtomBase* image = ImageOf(atomMap, maxAtomIdx, atom);
    if (image == nullptr) continue;
    if (store != nullptr) {
      store->AttachEnds(*atom, *image, bondMap, maxBondIdx);
      continue;
    }
    for (const QZNbrLink& link : QZAtomNbrs(*atom)) {
      const QZBondBase* bond = link.bond;
      QZBondBase* copy = link.bondIdx < maxBondIdx ? bondMap[link.bondIdx] : nullptr;
      if (copy == nullptr) continue;
      if (copy->GetBeginAtom() == nullptr && bond->GetBeginAtom() == atom)
        copy->SetBeginAtom(image);
      else if (copy->GetEndAtom() == nullptr && bond->GetEndAtom() == atom)
        copy->SetEndAtom(image);
    }
  }
}

// Whether the element is one of the source's, within the index range of its maps.
template <class Elem>
bool BelongsTo(const Elem& element, const QZMolBase& source, unsigned bound) {
  return element.GetIdx() < bound && element.GetParent() == &source;
}

// The elements of an iterator (owned by the caller) that `keep` accepts, in its order,
// at most as many as `out` holds.
template <class T, class Keep>
std::size_t Collect(QZSystem::QZIterBase<T>& iter, QZStackArray<const T*>& out, Keep keep) {
  std::size_t count = 0;
  for (iter.ToFirst(); iter.IsValid(); iter.Next()) {
    const T* element = iter.Target();
    if (element != nullptr && count < out.size() && keep(*element)) out[count++] = element;
  }
  return count;
}

// The merge's header: energies add up, titles join with the separator, and the answer
// is the set of perceived flags that both molecules report (the destination's energy
// flag is set by the sum, so it stays exactly when the source's is). The destination's
// flags are then cleared.
unsigned MergeHeader(QZMolBase& destination, const QZMolBase& source, const char* separator) {
  destination.SetEnergy(destination.GetEnergy() + source.GetEnergy());
  if (separator != nullptr && (*destination.GetTitle() != '\0' || *source.GetTitle() != '\0')) {
    std::string title = destination.GetTitle();
    title += separator;
    title += source.GetTitle();
    destination.SetTitle(title);
  }
  unsigned kept = 0;
  for (unsigned bit = 0; bit < 32; ++bit) {
    const unsigned flag = 1u << bit;
    if (destination.IsPerceived(flag) && source.IsPerceived(flag)) kept |= flag;
  }
  destination.ClearPerceived();
  return kept;
}

// Whether every live atom and bond of the molecule has an index below its bound.
bool IndicesWithinBounds(const QZMolBase& mol) {
  const unsigned n = mol.GetMaxAtomIdx();
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (atoms->Target()->GetIdx() >= n) return false;
  const unsigned m = mol.GetMaxBondIdx();
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (bonds->Target()->GetIdx() >= m) return false;
  return true;
}

// A graph molecule that holds nothing (no atoms or bonds, deleted ones included, no
// title, no generic data) receives the merge by its store's copy: the same atoms,
// bonds, coordinates, maps and data, with the store's lists reserved and coordinates
// written in one array. That holds while the source has no groups or styles (the merge
// rebuilds those rather than copying them) and no element beyond its index ranges (the
// merge leaves those out). False, with nothing changed, when it does not apply.
bool MergeIntoEmptyGraph(QZMolBase& destination, const QZMolBase& source, const char* separator,
                         QZAtomBase** atomMap, QZBondBase** bondMap) {
  if (destination.GetTypeId() != QZGraphMolecule::TypeId() || destination.GetMaxAtomIdx() != 0 ||
      destination.GetMaxBondIdx() != 0 || *destination.GetTitle() != '\0')
    return false;
  {
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(destination.GetDataIter());
    if (items->IsValid()) return false;
  }
  if (source.HasData(QZGetGroupTag()) || source.HasData(QZGetStyleListTag()) || !IndicesWithinBounds(source))
    return false;

  const unsigned dimension = destination.GetDimension();
  const unsigned kept = MergeHeader(destination, source, separator);
  const std::string title = destination.GetTitle();
  const double energy = destination.GetEnergy();
  static_cast<QZGraphMolecule&>(destination).GetStore().Copy(source, true, false, atomMap, bondMap);
  destination.SetTitle(title);
  destination.SetEnergy(energy);
  destination.ClearPerceived();
  if (kept != 0) destination.SetPerceived(kept, true);
  destination.SetDimension(dimension != 0 ? dimension : source.GetDimension());
  return true;
}

}  // namespace

bool QZAppendMoleculeSep(QZMolBase& destination, const QZMolBase& source, const char* separator,
                         QZAtomBase** atomMap, QZBondBase** bondMap) {
  if (&destination == &source) return RefuseSameMolecule("QZAppendMolecule");
  if (MergeIntoEmptyGraph(destination, source, separator, atomMap, bondMap)) return true;
  const unsigned n = source.GetMaxAtomIdx();
  const unsigned m = source.GetMaxBondIdx();
  const SourceMaps maps(source, atomMap, bondMap);
  QZAtomBase** amap = maps.Atoms();
  QZBondBase** bmap = maps.Bonds();

  // Generic data: copies of the source's items after the destination's own, except its
  // groups and styles, which are rebuilt below for the destination's atoms.
  {
    const unsigned groupTag = QZGetGroupTag();
    const unsigned styleTag = QZGetStyleListTag();
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(source.GetDataIter());
    for (; items->IsValid(); items->Next()) {
      const QZSystem::QZBaseData* item = items->Target();
      if (item->GetTag() != groupTag && item->GetTag() != styleTag) destination.AddBaseData(*item);
    }
  }

  const unsigned kept = MergeHeader(destination, source, separator);

  QZStackArray<const QZAtomBase*> atoms(n);
  QZStackArray<const QZBondBase*> bonds(m);
  std::size_t atomCount = 0;
  std::size_t bondCount = 0;
  {
    std::unique_ptr<QZAtomIter> it(source.GetAtoms());
    atomCount = Collect(*it, atoms, [n](const QZAtomBase& a) { return a.GetIdx() < n; });
    std::unique_ptr<QZBondIter> bt(source.GetBonds());
    bondCount = Collect(*bt, bonds, [m](const QZBondBase& b) { return b.GetIdx() < m; });
  }

  for (std::size_t i = 0; i < atomCount; ++i) {
    const QZAtomBase* atom = atoms[i];
    QZAtomBase* copy = destination.NewAtom(atom->GetAtomicNum());
    copy->CopyFrom(*atom);
    amap[atom->GetIdx()] = copy;
  }
  if (atomCount != 0) {
    QZStackArray<float> xyz(std::size_t{3} * n);
    ReadCoords(source, xyz.data(), n);
    for (std::size_t i = 0; i < atomCount; ++i) {
      const unsigned idx = atoms[i]->GetIdx();
      destination.SetCoords(amap[idx], &xyz[std::size_t{3} * idx]);
    }
  }
  for (std::size_t i = 0; i < bondCount; ++i) {
    const QZBondBase* bond = bonds[i];
    QZBondBase* copy = destination.NewBond(nullptr, nullptr, 0);
    bmap[bond->GetIdx()] = copy;
    copy->CopyFrom(*bond);
  }
  SetBondEnds(destination, atoms.data(), atomCount, amap, n, bmap, m);

  if (kept != 0) destination.SetPerceived(kept, true);
  if (destination.GetDimension() == 0) destination.SetDimension(source.GetDimension());
  QZAppendGroups(destination, source, amap, bmap);
  QZMergeStyles(destination, source, amap);
  return true;
}

bool QZAppendMolecule(QZMolBase& destination, const QZMolBase& source, QZAtomBase** atomMap,
                      QZBondBase** bondMap) {
  return QZAppendMoleculeSep(destination, source, "_", atomMap, bondMap);
}

namespace {

// Atom and bond stereo re-expressed on the neighbours that have an image (a subset
// copy's copied neighbours, R atoms included); imageOf gives the image of a source atom
// or null. The copied value is dropped first: it refers to the source's neighbours, so
// it must not survive a failed restatement.
template <class ImageOf>
class StereoRestater {
 public:
  explicit StereoRestater(ImageOf imageOf) : imageOf_(imageOf) {}

  // A centre left with fewer than three neighbours with an image loses its stereo.
  void Atom(const QZAtomBase& atom, QZAtomBase& image) {
    if (!atom.HasStereoSpecified(kEitherStereo)) return;
    nbrs_.clear();
    images_.clear();
    std::unique_ptr<QZAtomIter> it(atom.GetAtoms());
    for (; it->IsValid(); it->Next()) {
      if (QZAtomBase* nbrImage = imageOf_(it->Target())) {
        nbrs_.push_back(it->Target());
        images_.push_back(nbrImage);
      }
    }
    const unsigned value = nbrs_.size() >= 3 ? atom.GetStereo(nbrs_, QZSystem::QZTagAtomStereo) : 0;
    image.DeleteData(QZSystem::QZTagAtomStereo);
    if (value != 0) image.SetStereo(images_, QZSystem::QZTagAtomStereo, value);
  }

  // A double bond keeps its stereo while each end has a neighbour with an image.
  void Bond(const QZBondBase& bond, QZBondBase& image) {
    if (!bond.HasStereoSpecified(kEitherStereo)) return;
    QZAtomBase* begin = bond.GetBeginAtom();
    QZAtomBase* end = bond.GetEndAtom();
    QZAtomBase* beginNbr = FirstWithImage(begin, end);
    QZAtomBase* endNbr = FirstWithImage(end, begin);
    unsigned value = 0;
    if (beginNbr != nullptr && endNbr != nullptr) {
      nbrs_.assign({beginNbr, endNbr});
      value = bond.GetStereo(nbrs_, QZSystem::QZTagBondStereo);
    }
    image.DeleteData(QZSystem::QZTagBondStereo);
    if (value != 0) {
      images_.assign({imageOf_(beginNbr), imageOf_(endNbr)});
      image.SetStereo(images_, QZSystem::QZTagBondStereo, value);
    }
  }

 private:
  // The first neighbour of `atom`, other than `other`, that has an image.
  QZAtomBase* FirstWithImage(const QZAtomBase* atom, const QZAtomBase* other) const {
    if (atom == nullptr) return nullptr;
    std::unique_ptr<QZAtomIter> it(atom->GetAtoms());
    for (; it->IsValid(); it->Next())
      if (it->Target() != other && imageOf_(it->Target()) != nullptr) return it->Target();
    return nullptr;
  }

  ImageOf imageOf_;
  std::vector<QZAtomBase*> nbrs_;
  std::vector<QZAtomBase*> images_;
};

// The subset copy proper, over the chosen source atoms and bonds in their order, into
// maps of the source's index ranges that the caller holds and clears (SourceMaps). After
// a copy without cut-bond treatment, Forget clears the entries it set, so that further
// copies from the same source into the same maps cost in proportion to their own
// elements.
class SubsetCopy {
 public:
  // Without header data, a copy takes the source's title, reaction flag and dimension
  // but none of its generic data or groups.
  SubsetCopy(const QZMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap, bool headerData = true)
      : src_(source),
        n_(source.GetMaxAtomIdx()),
        m_(source.GetMaxBondIdx()),
        headerData_(headerData),
        amap_(atomMap),
        bmap_(bondMap) {}

  // The listed elements must belong to the source, within its index ranges.
  void Run(QZMolBase& destination, const QZAtomBase* const* atoms, std::size_t atomCount,
           const QZBondBase* const* bonds, std::size_t bondCount, bool adjustHydrogens, bool makeRAtoms,
           unsigned* reverseMap) {
    dst_ = &destination;
    adjustHydrogens_ = adjustHydrogens;
    makeRAtoms_ = makeRAtoms;
    QZMolBase& dst = destination;
    dst.Clear();
    if (headerData_)
      static_cast<QZSystem::QZBase&>(dst) = src_;
    else
      dst.ClearData();
    dst.SetTitle(src_.GetTitle());
    if (dst.IsRxn() != src_.IsRxn()) dst.SetRxn(src_.IsRxn());
    dst.SetDimension(src_.GetDimension());

    // Without generic data on any copy, no element has stereo to restate.
    bool withData = true;
    const std::uint64_t graph = QZGraphMolecule::TypeId();
    if (dst.GetTypeId() == graph && src_.GetTypeId() == graph) {
      withData = static_cast<QZGraphMolecule&>(dst).GetStore().AppendCopies(
          static_cast<const QZGraphMolecule&>(src_).GetStore(), atoms, atomCount, bonds, bondCount, amap_, n_, bmap_,
          m_);
    } else {
      for (std::size_t i = 0; i < atomCount; ++i) amap_[atoms[i]->GetIdx()] = dst.NewAtom(*atoms[i]);
      for (std::size_t i = 0; i < bondCount; ++i) {
        const QZBondBase* bond = bonds[i];
        if (AtomImage(bond->GetBeginAtom()) == nullptr || AtomImage(bond->GetEndAtom()) == nullptr) continue;
        QZBondBase* copy = dst.NewBond(nullptr, nullptr, 0);
        bmap_[bond->GetIdx()] = copy;
        copy->CopyFrom(*bond);
      }
      SetBondEnds(dst, atoms, atomCount, amap_, n_, bmap_, m_);
    }
    // A graph molecule's store copied each atom's coordinates with the atom.
    if (dst.GetTypeId() != QZGraphMolecule::TypeId()) MoveCoords(atoms, atomCount);
    if (adjustHydrogens_ || makeRAtoms_) CapCutBonds();
    if (withData) {
      StereoRestater restate([this](const QZAtomBase* atom) { return AtomImage(atom); });
      for (std::size_t i = 0; i < atomCount; ++i)
        if (QZAtomBase* image = AtomImage(atoms[i])) restate.Atom(*atoms[i], *image);
      for (std::size_t i = 0; i < bondCount; ++i)
        if (QZBondBase* image = BondImage(bonds[i])) restate.Bond(*bonds[i], *image);
    }
    if (reverseMap != nullptr)
      for (unsigned i = 0; i < n_; ++i)
        if (amap_[i] != nullptr) reverseMap[amap_[i]->GetIdx()] = i;
    dst.ClearPerceived();
    if (headerData_) CopyGroups();
  }

  // Clears the map entries of the listed elements, all that a run without cut-bond
  // treatment over them set. A copy of a good part of the source clears the maps whole,
  // which costs less than finding each entry.
  void Forget(const QZAtomBase* const* atoms, std::size_t atomCount, const QZBondBase* const* bonds,
              std::size_t bondCount) {
    if (4 * (atomCount + bondCount) >= std::size_t{n_} + m_) {
      std::fill(amap_, amap_ + n_, nullptr);
      std::fill(bmap_, bmap_ + m_, nullptr);
      return;
    }
    for (std::size_t i = 0; i < atomCount; ++i) amap_[atoms[i]->GetIdx()] = nullptr;
    for (std::size_t i = 0; i < bondCount; ++i) bmap_[bonds[i]->GetIdx()] = nullptr;
  }

  unsigned AtomBound() const { return n_; }
  unsigned BondBound() const { return m_; }

 private:
  QZAtomBase* AtomImage(const QZAtomBase* atom) const { return ImageOf(amap_, n_, atom); }
  QZBondBase* BondImage(const QZBondBase* bond) const { return ImageOf(bmap_, m_, bond); }

  // Coordinates go to the destination in one array, by destination index. They are read
  // atom by atom from the source, which gives the same values as its whole array without
  // a pass over every index of a large source for a small subset.
  void MoveCoords(const QZAtomBase* const* atoms, std::size_t atomCount) {
    const unsigned count = dst_->GetMaxAtomIdx();
    if (count == 0) return;
    QZStackArray<float> to(std::size_t{3} * count);
    std::fill(to.data(), to.data() + std::size_t{3} * count, 0.0f);
    for (std::size_t i = 0; i < atomCount; ++i) {
      float* xyz = &to[std::size_t{3} * amap_[atoms[i]->GetIdx()]->GetIdx()];
      if (!src_.GetCoords(atoms[i], xyz)) std::fill(xyz, xyz + 3, 0.0f);
    }
    dst_->SetCoords(to.data());
  }

  // Each live source bond that was not copied but has a copied end is cut; runs of the
  // cap step that report true number the R atoms 1, 2, ...
  void CapCutBonds() {
    unsigned number = 1;
    std::unique_ptr<QZBondIter> bonds(src_.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase* bond = bonds->Target();
      if (bond->GetIdx() >= m_ || bmap_[bond->GetIdx()] != nullptr) continue;
      const QZAtomBase* begin = bond->GetBeginAtom();
      const QZAtomBase* end = bond->GetEndAtom();
      QZAtomBase* k1 = AtomImage(begin);
      QZAtomBase* k2 = AtomImage(end);
      if ((k1 == nullptr) != (k2 == nullptr)) {
        if (k1 != nullptr ? Cap(k1, begin, *bond, number) : Cap(k2, end, *bond, number)) ++number;
      } else {
        if (Cap(k1, begin, *bond, number)) ++number;
        if (Cap(k2, end, *bond, number)) ++number;
      }
    }
  }

  // Caps the kept atom p (the image of source atom a) for the cut bond.
  bool Cap(QZAtomBase* p, const QZAtomBase* a, const QZBondBase& bond, unsigned number) {
    if (p == nullptr || p->GetAtomicNum() == 0) return false;
    if (adjustHydrogens_) {
      p->SetImplicitHCount(p->GetImplicitHCount() + bond.GetOrder());
      return true;
    }
    QZAtomBase* r = dst_->NewAtom(0u);
    r->SetMapIdx(number);
    const QZAtomBase* other = bond.GetNbr(a);
    if (other != nullptr && other->GetIdx() < n_ && amap_[other->GetIdx()] == nullptr) amap_[other->GetIdx()] = r;
    bmap_[bond.GetIdx()] = dst_->NewBond(p, r, bond.GetOrder());
    return true;
  }

  static bool IsRAtom(const QZAtomBase* atom) {
    return atom != nullptr && atom->GetAtomicNum() == 0 && atom->GetMapIdx() != 0;
  }

  // The groups that came with the generic data are replaced by remapped copies. R atoms
  // standing for source atoms outside the subset are not members of anything, nor are
  // the bonds that lead to them.
  void CopyGroups() {
    if (!makeRAtoms_) {
      QZCopyGroups(*dst_, src_, amap_, bmap_);
      return;
    }
    QZStackArray<QZAtomBase*> atoms(n_);
    QZStackArray<QZBondBase*> bonds(m_);
    std::copy(amap_, amap_ + n_, atoms.data());
    std::copy(bmap_, bmap_ + m_, bonds.data());
    {
      std::unique_ptr<QZAtomIter> it(src_.GetAtoms());
      for (; it->IsValid(); it->Next()) {
        const QZAtomBase* atom = it->Target();
        if (atom->GetIdx() < n_ && atom->GetAtomicNum() != 0 && IsRAtom(atoms[atom->GetIdx()]))
          atoms[atom->GetIdx()] = nullptr;
      }
    }
    {
      std::unique_ptr<QZBondIter> it(src_.GetBonds());
      for (; it->IsValid(); it->Next()) {
        const QZBondBase* bond = it->Target();
        const QZBondBase* copy = bond->GetIdx() < m_ ? bonds[bond->GetIdx()] : nullptr;
        if (copy == nullptr) continue;
        const bool toR = (IsRAtom(copy->GetBeginAtom()) && bond->GetBeginAtom()->GetAtomicNum() != 0) ||
                         (IsRAtom(copy->GetEndAtom()) && bond->GetEndAtom()->GetAtomicNum() != 0);
        if (toR) bonds[bond->GetIdx()] = nullptr;
      }
    }
    QZCopyGroups(*dst_, src_, atoms.data(), bonds.data());
  }

  const QZMolBase& src_;
  const unsigned n_;
  const unsigned m_;
  const bool headerData_;
  QZMolBase* dst_ = nullptr;
  bool adjustHydrogens_ = false;
  bool makeRAtoms_ = false;
  QZAtomBase** const amap_;
  QZBondBase** const bmap_;
};

}  // namespace

bool QZCopyMoleculeSubset(QZMolBase& destination, const QZMolBase& source, const QZAtomPred& pred,
                          bool adjustHydrogens, bool makeRAtoms, QZAtomBase** atomMap, QZBondBase** bondMap,
                          unsigned* reverseMap) {
  if (&destination == &source) return RefuseSameMolecule("QZCopyMoleculeSubset");
  const unsigned n = source.GetMaxAtomIdx();
  const unsigned m = source.GetMaxBondIdx();
  QZStackArray<const QZAtomBase*> atoms(n);
  QZStackArray<const QZBondBase*> bonds(m);
  std::size_t atomCount = 0;
  std::size_t bondCount = 0;
  {
    // The predicate's answer for each atom is kept by index, so that the bond test
    // (both ends accepted) does not ask it again: the desalter copies every component
    // of an input out this way, and each copy scans the whole input.
    QZStackArray<unsigned char> accepted(n);
    std::fill(accepted.data(), accepted.data() + n, 0);
    std::unique_ptr<QZAtomIter> it(source.GetAtoms());
    atomCount = Collect(*it, atoms, [&](const QZAtomBase& a) {
      const unsigned idx = a.GetIdx();
      if (idx >= n || !pred(a)) return false;
      accepted[idx] = 1;
      return true;
    });
    const auto isAccepted = [&](const QZAtomBase* a) {
      return a != nullptr && a->GetIdx() < n && accepted[a->GetIdx()] != 0;
    };
    std::unique_ptr<QZBondIter> bt(source.GetBonds());
    bondCount = Collect(*bt, bonds, [&](const QZBondBase& b) {
      return b.GetIdx() < m && isAccepted(b.GetBeginAtom()) && isAccepted(b.GetEndAtom());
    });
  }
  const SourceMaps maps(source, atomMap, bondMap);
  SubsetCopy copy(source, maps.Atoms(), maps.Bonds());
  copy.Run(destination, atoms.data(), atomCount, bonds.data(), bondCount, adjustHydrogens, makeRAtoms, reverseMap);
  return true;
}

bool QZCopyMoleculeSubset(QZMolBase& destination, const QZMolBase& source, const QZAtomPred& pred,
                          bool adjustHydrogens, bool makeRAtoms, QZAtomBase** atomMap, QZBondBase** bondMap) {
  return QZCopyMoleculeSubset(destination, source, pred, adjustHydrogens, makeRAtoms, atomMap, bondMap,
                              static_cast<unsigned*>(nullptr));
}

bool QZCopyMoleculeSubset(QZMolBase& destination, const QZMolBase& source, QZAtomIter* atoms, QZBondIter* bonds,
                          bool adjustHydrogens, bool makeRAtoms, QZAtomBase** atomMap, QZBondBase** bondMap,
                          unsigned* reverseMap) {
  std::unique_ptr<QZAtomIter> atomIter(atoms);
  std::unique_ptr<QZBondIter> bondIter(bonds);
  if (&destination == &source) return RefuseSameMolecule("QZCopyMoleculeSubset");
  const unsigned n = source.GetMaxAtomIdx();
  const unsigned m = source.GetMaxBondIdx();
  // Elements of other molecules, or beyond the source's index range, have no place in
  // the maps and are passed over.
  QZStackArray<const QZAtomBase*> atomList(n);
  QZStackArray<const QZBondBase*> bondList(m);
  std::size_t atomCount = 0;
  std::size_t bondCount = 0;
  if (atomIter != nullptr)
    atomCount = Collect(*atomIter, atomList, [&](const QZAtomBase& a) { return BelongsTo(a, source, n); });
  if (bondIter != nullptr)
    bondCount = Collect(*bondIter, bondList, [&](const QZBondBase& b) { return BelongsTo(b, source, m); });
  const SourceMaps maps(source, atomMap, bondMap);
  SubsetCopy copy(source, maps.Atoms(), maps.Bonds());
  copy.Run(destination, atomList.data(), atomCount, bondList.data(), bondCount, adjustHydrogens, makeRAtoms,
           reverseMap);
  return true;
}

bool QZKeepMoleculeSubset(QZMolBase& mol, std::span<const QZAtomBase* const> atoms,
                          std::span<const QZBondBase* const> bonds) {
  // A graph molecule without marked elements (its counts are its index bounds).
  if (mol.GetTypeId() != QZGraphMolecule::TypeId() || mol.HasData(QZGetGroupTag()) ||
      mol.HasData(QZGetStyleListTag()) || mol.NumAtoms() != mol.GetMaxAtomIdx() ||
      mol.NumBonds() != mol.GetMaxBondIdx())
    return false;
  // Each atom once, the listed ones in list order; the others are dropped.
  enum : unsigned char { kUnseen, kKept, kDropped };
  const unsigned n = mol.GetMaxAtomIdx();
  QZStackArray<unsigned char> atomMark(n);
  std::fill(atomMark.data(), atomMark.data() + n, kUnseen);
  // Without marked elements the store's lists are the molecule's atoms and bonds, all of
  // the graph classes: their records are read in place.
  const QZGraphStore& store = static_cast<const QZGraphMolecule&>(mol).GetStore();
  const auto atomIdx = [](const QZAtomBase* atom) { return static_cast<const QZGraphAtom*>(atom)->GetRecord().index; };
  std::size_t next = 0;
  for (const QZAtomBase* atom : store.AtomList()) {
    const unsigned idx = atomIdx(atom);
    if (idx >= n || atomMark[idx] != kUnseen) return false;
    const bool listed = next < atoms.size() && atoms[next] == atom;
    atomMark[idx] = listed ? kKept : kDropped;
    if (listed) ++next;
  }
  if (next != atoms.size()) return false;
  // The listed bonds, in list order, are the bonds between kept atoms; no bond joins a
  // kept atom to a dropped one (the copy would cut it).
  const auto isKept = [&](const QZAtomBase* atom) {
    return atom != nullptr && atomIdx(atom) < n && atomMark[atomIdx(atom)] == kKept;
  };
  const unsigned m = mol.GetMaxBondIdx();
  QZStackArray<unsigned char> bondMark(m);
  std::fill(bondMark.data(), bondMark.data() + m, kUnseen);
  next = 0;
  {
    for (const QZBondBase* bond : store.BondList()) {
      const QZBondBaseImpl& record = static_cast<const QZGraphBond*>(bond)->GetRecord();
      const unsigned idx = record.index;
      if (idx >= m || bondMark[idx] != kUnseen) return false;
      const bool beginKept = isKept(record.begin);
      const bool endKept = isKept(record.end);
      const bool listed = next < bonds.size() && bonds[next] == bond;
      if (listed ? !(beginKept && endKept) : (beginKept || endKept)) return false;
      bondMark[idx] = listed ? kKept : kDropped;
      if (listed) ++next;
    }
  }
  if (next != bonds.size()) return false;

  // What the copy does to its atoms and bonds, done to the kept ones themselves.
  StereoRestater restate([](const QZAtomBase* atom) { return const_cast<QZAtomBase*>(atom); });
  for (const QZAtomBase* atom : atoms) {
    QZAtomBase& kept = *const_cast<QZAtomBase*>(atom);
    kept.DeleteData(QZSystem::QZTagDeleted);
    restate.Atom(kept, kept);
  }
  for (const QZBondBase* bond : bonds) restate.Bond(*bond, *const_cast<QZBondBase*>(bond));
  // The dropped atoms and bonds refer to nothing kept: they go at once, without the
  // deletion marks a purge would read.
  static_cast<QZGraphMolecule&>(mol).GetStore().Drop(
      [&](const QZAtomBase& atom) { return atomMark[atom.GetIdx()] == kDropped; },
      [&](const QZBondBase& bond) { return bondMark[bond.GetIdx()] == kDropped; });
  // The copy's header: the title as SetTitle keeps it, no energy, nothing perceived.
  const std::string title = mol.GetTitle();
  mol.SetTitle(title);
  mol.SetEnergy(0.0);
  mol.ClearPerceived();
  return true;
}

// The maps (cleared, as made) live on the heap beside the copier, sized to the source:
// scratch arrays' room inside the copier would make each copier a large block.
class QZSubsetCopier::Impl {
 public:
  Impl(const QZMolBase& source, QZSubsetHeader header)
      : source_(source),
        graph_(source.GetTypeId() == QZGraphMolecule::TypeId()),
        atomMap_(std::make_unique<QZAtomBase*[]>(source.GetMaxAtomIdx())),
        bondMap_(std::make_unique<QZBondBase*[]>(source.GetMaxBondIdx())),
        copy_(source, atomMap_.get(), bondMap_.get(), header == QZSubsetHeader::Whole) {}

  bool Copy(QZMolBase& destination, std::span<const QZAtomBase* const> atoms,
            std::span<const QZBondBase* const> bonds) {
    if (&destination == &source_) return RefuseSameMolecule("QZCopyMoleculeSubset");
    QZStackArray<const QZAtomBase*> atomList(atoms.size());
    QZStackArray<const QZBondBase*> bondList(bonds.size());
    const std::size_t atomCount = Select<QZAtomBase, QZGraphAtom>(atoms, atomList, copy_.AtomBound());
    const std::size_t bondCount = Select<QZBondBase, QZGraphBond>(bonds, bondList, copy_.BondBound());
    copy_.Run(destination, atomList.data(), atomCount, bondList.data(), bondCount, false, false, nullptr);
    copy_.Forget(atomList.data(), atomCount, bondList.data(), bondCount);
    return true;
  }

 private:
  // The elements of the source within its index range, in list order. Those of a graph
  // molecule are of its store's classes (the store's copy reads their records as well):
  // their indices are read from their records.
  template <class T, class GraphT>
  std::size_t Select(std::span<const T* const> from, QZStackArray<const T*>& to, unsigned bound) const {
    std::size_t count = 0;
    for (const T* element : from) {
      if (element == nullptr || element->GetParent() != &source_) continue;
      const unsigned idx = graph_ ? static_cast<const GraphT*>(element)->GetRecord().index : element->GetIdx();
      if (idx < bound) to[count++] = element;
    }
    return count;
  }

  const QZMolBase& source_;
  const bool graph_;
  const std::unique_ptr<QZAtomBase*[]> atomMap_;
  const std::unique_ptr<QZBondBase*[]> bondMap_;
  SubsetCopy copy_;
};

QZSubsetCopier::QZSubsetCopier(const QZMolBase& source, QZSubsetHeader header)
    : impl_(std::make_unique<Impl>(source, header)) {}

QZSubsetCopier::~QZSubsetCopier() = default;

bool QZSubsetCopier::Copy(QZMolBase& destination, std::span<const QZAtomBase* const> atoms,
                          std::span<const QZBondBase* const> bonds) {
  return impl_->Copy(destination, atoms, bonds);
}

}  // namespace QZChem
