#include "chem/perceive/canon_rank.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "system/stack_array.h"

namespace QZChem {

namespace {

using QZSystem::QZStackArray;

int Sign(long long value) { return (value > 0) - (value < 0); }

// -1 when only a has the property (a first), 1 when only b has it, else 0.
int FirstWith(bool a, bool b) { return a == b ? 0 : (a ? -1 : 1); }

bool CountsForRanking(std::int32_t kind) {
  return kind == CanonBondKind::Ordinary || kind == CanonBondKind::AttachmentPoint;
}

}  // namespace

// ---------------------------------------------------------------------------------
// The state

QZCanonRanking::QZCanonRanking(const QZMolBase& mol, std::uint32_t flavorBits)
    : flavor(flavorBits),
      mol_(&mol),
      numAtomRecords_(mol.GetMaxAtomIdx()),
      numBondRecords_(mol.GetMaxBondIdx()),
      isRxn_(mol.IsRxn()),
      atoms_(mol.GetMaxAtomIdx()),
      bonds_(mol.GetMaxBondIdx()),
      order_(mol.NumAtoms()) {
  std::memset(static_cast<void*>(atoms_.data()), 0, sizeof(QZCanonAtomRecord) * numAtomRecords_);
  std::memset(static_cast<void*>(bonds_.data()), 0xFF, sizeof(QZCanonBondRecord) * numBondRecords_);
  if ((flavor & CanonFlavor::StereoPresence) != 0) {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next())
      if (it->Target()->GetIdx() < numAtomRecords_)
        atoms_[it->Target()->GetIdx()].stereo = it->Target()->HasStereoSpecified(StereoKind::Atom);
  }
}

QZCanonAtomRecord& QZCanonRanking::AtomRecord(const QZAtomBase& atom) { return atoms_[atom.GetIdx()]; }
const QZCanonAtomRecord& QZCanonRanking::AtomRecord(const QZAtomBase& atom) const { return atoms_[atom.GetIdx()]; }
QZCanonBondRecord& QZCanonRanking::BondRecord(const QZBondBase& bond) { return bonds_[bond.GetIdx()]; }
const QZCanonBondRecord& QZCanonRanking::BondRecord(const QZBondBase& bond) const { return bonds_[bond.GetIdx()]; }

bool QZCanonRanking::AddToOrder(QZAtomBase* atom) {
  if (atom == nullptr || atom->GetIdx() >= numAtomRecords_ || numOrdered_ >= order_.size()) return false;
  order_[numOrdered_++] = atom;
  return true;
}

void QZCanonRanking::AddAtomsInState(unsigned stateMask) {
  std::unique_ptr<QZAtomIter> atoms(mol_->GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    if (atom->GetIdx() < numAtomRecords_ && (stateMask >> atoms_[atom->GetIdx()].writerState & 1u) != 0)
      AddToOrder(atom);
  }
}

void QZCanonRanking::StoreRingProfile(const QZAtomBase& atom, const std::uint32_t* profile, std::uint32_t length) {
  QZCanonAtomRecord& rec = AtomRecord(atom);
  rec.ringProfile = nullptr;
  if (length > 2) {
    // Profiles share blocks; a new block is owned before the record points into it, so a
    // failed allocation leaves nothing behind.
    if (profiles_.empty() || profileBlockSize_ - profileBlockUsed_ < length) {
      const std::uint32_t size = std::max<std::uint32_t>(length, kProfileBlockEntries);
      profiles_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(size));
      profileBlockSize_ = size;
      profileBlockUsed_ = 0;
    }
    std::uint32_t* copy = profiles_.back().get() + profileBlockUsed_;
    profileBlockUsed_ += length;
    std::copy(profile, profile + length, copy);
    rec.ringProfile = copy;
  }
  rec.ringProfileLength = length;
}

void QZCanonRanking::ReleaseRingProfiles() {
  for (std::uint32_t i = 0; i < numAtomRecords_; ++i) {
    atoms_[i].ringProfile = nullptr;
    atoms_[i].ringProfileLength = 0;
  }
  profiles_.clear();
  profileBlockSize_ = 0;
  profileBlockUsed_ = 0;
}

void QZCanonRanking::BuildNeighbours() {
  neighbourStart_.assign(numAtomRecords_ + 1, 0);
  struct Ends {
    std::uint32_t a, b;
    Neighbour fromA, fromB;
  };
  std::vector<Ends> ends;
  ends.reserve(mol_->NumBonds());
  std::unique_ptr<QZBondIter> bonds(mol_->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    const QZAtomBase* begin = bond->GetBeginAtom();
    const QZAtomBase* end = bond->GetEndAtom();
    if (begin == nullptr || end == nullptr) continue;
    const std::uint32_t a = begin->GetIdx();
    const std::uint32_t b = end->GetIdx();
    if (a >= numAtomRecords_ || b >= numAtomRecords_) continue;
    const std::uint32_t code = QZCanonBondCode(*bond);
    ends.push_back(Ends{a, b, Neighbour{b, bond->GetIdx(), code, end->IsInRing()},
                        Neighbour{a, bond->GetIdx(), code, begin->IsInRing()}});
    ++neighbourStart_[a + 1];
    ++neighbourStart_[b + 1];
  }
  for (std::uint32_t i = 0; i < numAtomRecords_; ++i) neighbourStart_[i + 1] += neighbourStart_[i];
  neighbours_.resize(neighbourStart_[numAtomRecords_]);
  std::vector<std::uint32_t> fill(neighbourStart_.begin(), neighbourStart_.end() - 1);
  for (const Ends& e : ends) {
    neighbours_[fill[e.a]++] = e.fromA;
    neighbours_[fill[e.b]++] = e.fromB;
  }
  neighboursBuilt_ = true;
}

QZCanonRanking::NeighbourSpan QZCanonRanking::Neighbours(std::uint32_t atomIdx) {
  if (!neighboursBuilt_) BuildNeighbours();
  const Neighbour* base = neighbours_.data();
  return NeighbourSpan{base + neighbourStart_[atomIdx], base + neighbourStart_[atomIdx + 1]};
}

bool QZCanonRanking::IsRanked(const Neighbour& n) const {
  return n.bond >= numBondRecords_ || CountsForRanking(bonds_[n.bond].kind);
}

// ---------------------------------------------------------------------------------
// Shared keys

unsigned QZCanonBondCode(const QZBondBase& bond) { return bond.IsAromatic() ? 3u : 2u * bond.GetOrder(); }

unsigned QZReactionRoleRank(unsigned role) {
  switch (role) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 4;
  }
}

void QZCanonLoadImplicitHCounts(QZCanonRanking& state) {
  std::unique_ptr<QZAtomIter> atoms(state.Mol().GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    if (atom->GetIdx() >= state.NumAtomRecords()) continue;
    state.AtomRecord(*atom).implicitHCount = static_cast<std::uint8_t>(std::min(atom->GetImplicitHCount(), 255u));
  }
}

unsigned QZCanonCountRankedBonds(QZCanonRanking& state, const QZAtomBase& atom) {
  if (atom.GetIdx() >= state.NumAtomRecords()) return 0;
  unsigned count = 0;
  for (const QZCanonRanking::Neighbour& n : state.Neighbours(atom.GetIdx())) count += state.IsRanked(n) ? 1 : 0;
  return count;
}

// ---------------------------------------------------------------------------------
// Partition refinement

void QZCanonResetPartition(QZCanonRanking& state) {
  QZCanonAtomRecord* recs = state.AtomRecords();
  for (std::uint32_t i = 0; i < state.NumAtomRecords(); ++i) {
    recs[i].refine = false;
    recs[i].classPosition = 0;
    recs[i].classSize = 0;
  }
  const std::uint32_t n = state.NumOrdered();
  if (n == 0) return;
  QZCanonAtomRecord& head = state.AtomRecord(*state.Order()[0]);
  head.classSize = n;
  head.refine = n > 1;
}

namespace {

// A stable merge sort over class heads: each sorted run ends as a sequence of classes
// (sizes at their heads); equal runs of the two halves merge into one class.
class ClassSorter {
 public:
  ClassSorter(QZCanonRanking& state, QZCanonComparator compare, QZAtomBase** scratch)
      : state_(state), compare_(compare), scratch_(scratch) {}

  void Sort(QZAtomBase** atoms, std::uint32_t n) {
    if (n == 1) {
      Size(atoms[0]) = 1;
      return;
    }
    if (n == 2) {
      const int c = compare_(state_, *atoms[0], *atoms[1]);
      if (c == 0) {
        Size(atoms[0]) = 2;
        Size(atoms[1]) = 0;
        return;
      }
      Size(atoms[0]) = 1;
      Size(atoms[1]) = 1;
      if (c > 0) std::swap(atoms[0], atoms[1]);
      return;
    }
    const std::uint32_t half = n / 2;
    Sort(atoms, half);
    Sort(atoms + half, n - half);
    Merge(atoms, half, n);
  }

 private:
  std::uint32_t& Size(const QZAtomBase* atom) { return state_.AtomRecord(*atom).classSize; }

  void Merge(QZAtomBase** atoms, std::uint32_t half, std::uint32_t n) {
    std::uint32_t i = 0, j = half, out = 0;
    while (i < half && j < n) {
      const std::uint32_t li = Size(atoms[i]);
      const std::uint32_t rj = Size(atoms[j]);
      const int c = compare_(state_, *atoms[i], *atoms[j]);
      if (c < 0) {
        Copy(atoms, i, li, out);
      } else if (c > 0) {
        Copy(atoms, j, rj, out);
      } else {
        Size(atoms[i]) = li + rj;
        Size(atoms[j]) = 0;
        Copy(atoms, i, li, out);
        Copy(atoms, j, rj, out);
      }
    }
    out = static_cast<std::uint32_t>(std::copy(atoms + i, atoms + half, scratch_ + out) - scratch_);
    std::copy(atoms + j, atoms + n, scratch_ + out);
    std::copy(scratch_, scratch_ + n, atoms);
  }

  void Copy(QZAtomBase** atoms, std::uint32_t& from, std::uint32_t count, std::uint32_t& out) {
    std::copy(atoms + from, atoms + from + count, scratch_ + out);
    from += count;
    out += count;
  }

  QZCanonRanking& state_;
  QZCanonComparator compare_;
  QZAtomBase** scratch_;
};

}  // namespace

void QZCanonSortClass(QZCanonRanking& state, std::uint32_t start, std::uint32_t size, QZCanonComparator compare) {
  if (size == 0 || start > state.NumOrdered() || size > state.NumOrdered() - start) return;
  QZStackArray<QZAtomBase*> scratch(size);
  ClassSorter(state, compare, scratch.data()).Sort(state.Order() + start, size);
}

namespace {

void Rank(QZCanonRanking& state, QZCanonComparator atoms, QZCanonComparator neighbours,
          QZCanonComparator rings, bool storeRankedBonds) {
  if (storeRankedBonds) QZCanonStoreRankedBondCounts(state);
  QZCanonResetPartition(state);
  QZCanonRefine(state, false, atoms);
  QZCanonFlagTiedClasses(state);
  QZCanonRefine(state, true, neighbours);
  QZCanonFlagTiedClasses(state);
  QZCanonRefine(state, true, rings);
}

}  // namespace

void QZCanonStoreRankedBondCounts(QZCanonRanking& state) {
  std::unique_ptr<QZAtomIter> it(state.Mol().GetAtoms());
  for (; it->IsValid(); it->Next()) {
    const QZAtomBase* atom = it->Target();
    if (atom->GetIdx() < state.NumAtomRecords())
      state.AtomRecord(*atom).rankedBondCount = QZCanonCountRankedBonds(state, *atom);
  }
}

void QZCanonRankAtoms(QZCanonRanking& state) {
  Rank(state, QZCanonCompareAtoms, QZCanonCompareNeighbours, QZCanonCompareNeighboursAndRings, true);
}

void QZCanonRankAtomsWithIsotopes(QZCanonRanking& state) {
  Rank(state, QZCanonCompareAtomsWithIsotopes, QZCanonCompareNeighbours, QZCanonCompareNeighboursAndRings, true);
}

void QZCanonRankAtomsTopological(QZCanonRanking& state) {
  Rank(state, QZCanonCompareAtomTopology, QZCanonCompareNeighboursAromatic,
       QZCanonCompareNeighboursAromaticAndRings, false);
}

// ---------------------------------------------------------------------------------
// Comparators

int QZCanonCompareAtoms(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  if (state.IsRxn()) {
    const unsigned ra = QZReactionRoleRank(a.GetRxnRole());
    const unsigned rb = QZReactionRoleRank(b.GetRxnRole());
    if (ra != rb) return ra < rb ? -1 : 1;
  }
  const unsigned za = a.GetAtomicNum();
  const unsigned zb = b.GetAtomicNum();
  if (za != zb) return za < zb ? -1 : 1;
  const std::uint32_t flavor = state.flavor;
  if (za == 0 && ((flavor & CanonFlavor::Meaningful) == 0 || (flavor & CanonFlavor::DummyMapIndices) != 0)) {
    const unsigned ma = a.GetMapIdx();
    const unsigned mb = b.GetMapIdx();
    if (ma != mb) return ma < mb ? -1 : 1;
  }
  const QZCanonAtomRecord& ra = state.AtomRecord(a);
  const QZCanonAtomRecord& rb = state.AtomRecord(b);
  if (ra.rankedBondCount != rb.rankedBondCount) return ra.rankedBondCount < rb.rankedBondCount ? -1 : 1;
  if (int c = FirstWith(a.IsInRing(), b.IsInRing())) return c;
  if (int c = FirstWith(a.IsAromatic(), b.IsAromatic())) return c;
  if ((flavor & CanonFlavor::StereoPresence) != 0)
    if (int c = FirstWith(ra.stereo, rb.stereo)) return c;
  if (ra.implicitHCount != rb.implicitHCount) return ra.implicitHCount > rb.implicitHCount ? -1 : 1;
  if (int c = Sign(static_cast<long long>(a.GetFormalCharge()) - b.GetFormalCharge())) return c;
  if ((flavor & CanonFlavor::DummyNames) != 0)
    if (int c = Sign(std::strcmp(b.GetName(), a.GetName()))) return c;
  return 0;
}

int QZCanonCompareAtomsWithIsotopes(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  if (int c = QZCanonCompareAtoms(state, a, b)) return c;
  const unsigned ia = a.GetIsotope();
  const unsigned ib = b.GetIsotope();
  return ia == ib ? 0 : (ia < ib ? -1 : 1);
}

int QZCanonCompareAtomTopology(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  const unsigned za = a.GetAtomicNum();
  const unsigned zb = b.GetAtomicNum();
  if (za != zb) return za < zb ? -1 : 1;
  const unsigned da = a.GetHvyDegree();
  const unsigned db = b.GetHvyDegree();
  if (da != db) return da < db ? -1 : 1;
  const unsigned ba = QZCanonCountRankedBonds(state, a);
  const unsigned bb = QZCanonCountRankedBonds(state, b);
  if (ba != bb) return ba < bb ? -1 : 1;
  if (int c = FirstWith(a.IsInRing(), b.IsInRing())) return c;
  return FirstWith(a.IsAromatic(), b.IsAromatic());
}

namespace {

// A ring profile search over atom indices (QZCanonRingProfile). The scratch keeps its
// arrays between searches and clears only the levels a search set.
class RingSearch {
 public:
  explicit RingSearch(std::uint32_t bound) : level_(bound, 0u), queue_(bound), profile_(bound) {}

  // The profile of the atom of index start into the scratch profile; answers its length.
  std::uint32_t Run(QZCanonRanking& state, std::uint32_t start, std::uint32_t startValue) {
    return Run(state, start, profile_.data(), startValue);
  }
  const std::uint32_t* Profile() const { return profile_.data(); }

  // The ring system of the atom (its ring atoms joined by bonds) when it is one simple
  // cycle whose search needs no walk: 1 + the system's number, else 0. Such a system has
  // three or more atoms, each with two ring neighbours and no bond to the same atom twice,
  // and none of their chain neighbours is bonded to the system twice.
  std::uint32_t CycleOf(QZCanonRanking& state, std::uint32_t atom) {
    if (cycleOf_.empty()) FindCycles(state);
    return cycleOf_[atom];
  }
  const QZCanonAtomRecord*& Holder(std::uint32_t cycle) { return holders_[cycle - 1]; }

  // The profile of every atom of the cycle into the scratch profile, as the search finds
  // it: the start, then two atoms a level until the fronts meet (one atom at the last
  // level of an even cycle); entry 0 the cycle's size. Answers its length.
  std::uint32_t CycleProfile(std::uint32_t cycle, std::uint32_t startValue) {
    const std::uint32_t size = cycleSize_[cycle - 1];
    const std::uint32_t length = size / 2 + 1;
    std::fill(profile_.begin(), profile_.begin() + length, 2u);
    if (size % 2 == 0) profile_[length - 1] = 1;
    profile_[0] = std::min(startValue, size);
    return length;
  }

  std::uint32_t Run(QZCanonRanking& state, std::uint32_t start, std::uint32_t* profile, std::uint32_t startValue) {
    // Levels from 1 (0: not reached). The queue holds the ring atoms to expand, level by
    // level; chain atoms get a level but are never expanded.
    std::uint32_t* level = level_.data();
    std::uint32_t* queue = queue_.data();
    reached_.clear();
    std::uint32_t head = 0, tail = 0;
    queue[tail++] = start;
    level[start] = 1;
    reached_.push_back(start);
    std::uint32_t smallest = startValue;
    std::uint32_t entries = 0;
    for (std::uint32_t current = 1; head < tail; ++current) {
      const std::uint32_t levelEnd = tail;
      profile[entries++] = levelEnd - head;
      for (; head < levelEnd; ++head) {
        for (const QZCanonRanking::Neighbour& n : state.Neighbours(queue[head])) {
          const std::uint32_t m = level[n.atom];
          if (m == 0) {
            level[n.atom] = current + 1;
            reached_.push_back(n.atom);
            if (n.ringAtom) queue[tail++] = n.atom;
          } else if (m >= current) {
            smallest = std::min(smallest, current + m - 1);
          }
        }
      }
    }
    profile[0] = smallest;
    for (std::uint32_t atom : reached_) level[atom] = 0;
    return entries;
  }

 private:
  void FindCycles(QZCanonRanking& state) {
    const std::uint32_t bound = static_cast<std::uint32_t>(level_.size());
    std::vector<std::uint8_t> ring(bound, 0);
    for (std::uint32_t a = 0; a < bound; ++a)
      for (const QZCanonRanking::Neighbour& n : state.Neighbours(a)) ring[n.atom] |= n.ringAtom ? 1 : 0;
    cycleOf_.assign(bound, 0);
    std::vector<std::uint32_t> system(bound, 0);  // 1 + the system's number, 0 for none yet
    std::vector<std::uint32_t> members;
    std::uint32_t systems = 0;
    for (std::uint32_t a = 0; a < bound; ++a) {
      if (ring[a] == 0 || system[a] != 0) continue;
      const std::uint32_t id = ++systems;
      members.assign(1, a);
      system[a] = id;
      bool simple = true;
      for (std::size_t i = 0; i < members.size(); ++i) {
        std::uint32_t ringNeighbours = 0;
        const QZCanonRanking::NeighbourSpan span = state.Neighbours(members[i]);
        for (const QZCanonRanking::Neighbour* n = span.begin(); n != span.end(); ++n) {
          for (const QZCanonRanking::Neighbour* m = span.begin(); m != n; ++m) simple &= m->atom != n->atom;
          if (ring[n->atom] == 0) continue;
          ++ringNeighbours;
          if (system[n->atom] == 0) {
            system[n->atom] = id;
            members.push_back(n->atom);
          }
        }
        simple &= ringNeighbours == 2;
      }
      simple &= members.size() >= 3;
      // A chain neighbour bonded to the system twice would close a ring the search sees.
      for (std::size_t i = 0; simple && i < members.size(); ++i)
        for (const QZCanonRanking::Neighbour& n : state.Neighbours(members[i])) {
          if (ring[n.atom] != 0) continue;
          std::uint32_t bonds = 0;
          for (const QZCanonRanking::Neighbour& c : state.Neighbours(n.atom)) bonds += system[c.atom] == id ? 1 : 0;
          simple &= bonds == 1;
        }
      if (!simple) continue;
      cycleSize_.push_back(static_cast<std::uint32_t>(members.size()));
      holders_.push_back(nullptr);
      for (std::uint32_t m : members) cycleOf_[m] = static_cast<std::uint32_t>(cycleSize_.size());
    }
  }

  std::vector<std::uint32_t> cycleOf_;    // per atom index: 1 + its cycle's number, or 0
  std::vector<std::uint32_t> cycleSize_;  // per cycle
  std::vector<const QZCanonAtomRecord*> holders_;  // per cycle: the record that stores its profile
  std::vector<std::uint32_t> level_;
  std::vector<std::uint32_t> queue_;
  std::vector<std::uint32_t> profile_;
  std::vector<std::uint32_t> reached_;
};

struct Signature {
  std::int32_t position;
  std::uint32_t code;
};

// The atom's (neighbour class position, bond code) pairs over its ranked bonds, sorted by
// position ascending, then code descending. Answers the number of pairs.
std::uint32_t SignatureOf(QZCanonRanking& state, const QZAtomBase& atom, bool aromaticOnly, Signature* out) {
  const QZCanonAtomRecord* recs = state.AtomRecords();
  std::uint32_t n = 0;
  for (const QZCanonRanking::Neighbour& nb : state.Neighbours(atom.GetIdx())) {
    if (!state.IsRanked(nb)) continue;
    out[n++] = Signature{recs[nb.atom].classPosition, aromaticOnly && nb.code != 3 ? 2u : nb.code};
  }
  // Equal pairs are identical, so any sort gives the one sorted list.
  std::sort(out, out + n, [](const Signature& x, const Signature& y) {
    return x.position != y.position ? x.position < y.position : x.code > y.code;
  });
  return n;
}

std::uint32_t Degree(QZCanonRanking& state, const QZAtomBase& atom) {
  const QZCanonRanking::NeighbourSpan span = state.Neighbours(atom.GetIdx());
  return static_cast<std::uint32_t>(span.end() - span.begin());
}

int CompareSignatures(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b, bool aromaticOnly) {
  QZStackArray<Signature> sa(Degree(state, a));
  QZStackArray<Signature> sb(Degree(state, b));
  const std::uint32_t na = SignatureOf(state, a, aromaticOnly, sa.data());
  const std::uint32_t nb = SignatureOf(state, b, aromaticOnly, sb.data());
  const std::uint32_t n = std::min(na, nb);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (sa[i].position != sb[i].position) return sa[i].position < sb[i].position ? -1 : 1;
    if (sa[i].code != sb[i].code) return sa[i].code > sb[i].code ? -1 : 1;
  }
  // Members of one class have as many ranked bonds; this only keeps the order total.
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The atom's ring profile, computed on first use and kept in its record (the array only
// when it has more than 2 entries, which is all a comparison reads).
const QZCanonAtomRecord& ProfileOf(QZCanonRanking& state, const QZAtomBase& atom) {
  QZCanonAtomRecord& rec = state.AtomRecord(atom);
  if (rec.ringProfileLength == 0) {
    RingSearch search(state.NumAtomRecords());
    const std::uint32_t n = search.Run(state, atom.GetIdx(), state.NumAtomRecords());
    state.StoreRingProfile(atom, search.Profile(), n);
  }
  return rec;
}

int CompareRingProfiles(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  if (!a.IsInRing()) return 0;
  const QZCanonAtomRecord& ra = ProfileOf(state, a);
  const QZCanonAtomRecord& rb = ProfileOf(state, b);
  const std::uint32_t length = ra.ringProfileLength;
  if (length != rb.ringProfileLength) return length < rb.ringProfileLength ? -1 : 1;
  if (length < 3) return 0;
  const std::uint32_t* pa = ra.ringProfile;
  const std::uint32_t* pb = rb.ringProfile;
  for (std::uint32_t i = 2; i < length; ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  return pa[0] == pb[0] ? 0 : (pa[0] < pb[0] ? -1 : 1);
}

}  // namespace

int QZCanonCompareNeighbours(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  return CompareSignatures(state, a, b, false);
}

int QZCanonCompareNeighboursAromatic(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  return CompareSignatures(state, a, b, true);
}

int QZCanonCompareNeighboursAndRings(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  if (int c = CompareSignatures(state, a, b, false)) return c;
  return CompareRingProfiles(state, a, b);
}

int QZCanonCompareNeighboursAromaticAndRings(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  if (int c = CompareSignatures(state, a, b, true)) return c;
  return CompareRingProfiles(state, a, b);
}

// ---------------------------------------------------------------------------------
// Ring profiles

std::uint32_t QZCanonRingProfile(QZCanonRanking& state, const QZAtomBase& atom, std::uint32_t* profile,
                                 std::uint32_t startValue) {
  const std::uint32_t bound = state.NumAtomRecords();
  const std::uint32_t start = atom.GetIdx();
  if (start >= bound) return 0;
  RingSearch search(bound);
  return search.Run(state, start, profile, startValue);
}

// ---------------------------------------------------------------------------------
// Refinement

namespace {

// What a sort compares: the neighbour comparators (with or without ring profiles) are
// computed once per atom and sort, over atom indices; any other comparator is called on
// the atoms.
enum class SortKey { Comparator, Neighbours, NeighboursAromatic, NeighboursAndRings, NeighboursAromaticAndRings };

SortKey SortKeyOf(QZCanonComparator compare) {
  if (compare == QZCanonCompareNeighbours) return SortKey::Neighbours;
  if (compare == QZCanonCompareNeighboursAromatic) return SortKey::NeighboursAromatic;
  if (compare == QZCanonCompareNeighboursAndRings) return SortKey::NeighboursAndRings;
  if (compare == QZCanonCompareNeighboursAromaticAndRings) return SortKey::NeighboursAromaticAndRings;
  return SortKey::Comparator;
}

// The merge sort of ClassSorter over the slots 0..n-1 of a class, the run sizes in
// sizes[slot]: the same comparisons in the same order, so the same classes.
template <class Compare>
class SlotSorter {
 public:
  SlotSorter(const Compare& compare, std::uint32_t* sizes, std::uint32_t* scratch)
      : compare_(compare), sizes_(sizes), scratch_(scratch) {}

  void Sort(std::uint32_t* slots, std::uint32_t n) {
    if (n == 1) {
      sizes_[slots[0]] = 1;
      return;
    }
    if (n == 2) {
      const int c = compare_(slots[0], slots[1]);
      if (c == 0) {
        sizes_[slots[0]] = 2;
        sizes_[slots[1]] = 0;
        return;
      }
      sizes_[slots[0]] = 1;
      sizes_[slots[1]] = 1;
      if (c > 0) std::swap(slots[0], slots[1]);
      return;
    }
    const std::uint32_t half = n / 2;
    Sort(slots, half);
    Sort(slots + half, n - half);
    std::uint32_t i = 0, j = half, out = 0;
    while (i < half && j < n) {
      const std::uint32_t li = sizes_[slots[i]];
      const std::uint32_t rj = sizes_[slots[j]];
      const int c = compare_(slots[i], slots[j]);
      if (c < 0) {
        Copy(slots, i, li, out);
      } else if (c > 0) {
        Copy(slots, j, rj, out);
      } else {
        sizes_[slots[i]] = li + rj;
        sizes_[slots[j]] = 0;
        Copy(slots, i, li, out);
        Copy(slots, j, rj, out);
      }
    }
    out = static_cast<std::uint32_t>(std::copy(slots + i, slots + half, scratch_ + out) - scratch_);
    std::copy(slots + j, slots + n, scratch_ + out);
    std::copy(scratch_, scratch_ + n, slots);
  }

 private:
  void Copy(const std::uint32_t* slots, std::uint32_t& from, std::uint32_t count, std::uint32_t& out) {
    std::copy(slots + from, slots + from + count, scratch_ + out);
    from += count;
    out += count;
  }

  const Compare& compare_;
  std::uint32_t* sizes_;
  std::uint32_t* scratch_;
};

// Flagged classes waiting by position in two sweeps: the current sweep takes them in
// increasing position; a class flagged behind the sweep (before the end of the class
// just sorted) waits for the next sweep. This is the order of repeated scans over the
// order, without scanning the classes nobody flagged. An entry orders as its position
// does (the position in its high bits).
class Sweeps {
 public:
  // Queues an entry for the current sweep.
  void Queue(std::uint64_t entry) { current_.push(entry); }
  // Queues the entry of a class flagged at the position.
  void Flag(std::uint32_t position, std::uint64_t entry) { (position >= cursor_ ? current_ : next_).push(entry); }
  // The next entry of the sweep, or of the next one; false when none is left.
  bool Next(std::uint64_t& entry) {
    if (current_.empty()) {
      cursor_ = 0;
      if (next_.empty()) return false;
      std::swap(current_, next_);
    }
    entry = current_.top();
    current_.pop();
    return true;
  }
  // The end of the class just taken: classes flagged before it wait for the next sweep.
  void Passed(std::uint32_t end) { cursor_ = end; }

 private:
  using Heap = std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>>;
  Heap current_;
  Heap next_;
  std::uint32_t cursor_ = 0;
};

// A class of ClassRefiner.
struct RefineClass {
  std::uint32_t start;  // the position
  std::uint32_t size;
  std::uint32_t lo, hi;  // the member range in the pool
  std::uint32_t dirtyHead;
  std::uint32_t dirtyCount;
  bool flagged;
  bool whole;      // sort every member (its members may not tie)
  bool unsettled;  // not flagged at the start and its members do not tie
};

// A piece of a sorted class: its members listed from first, or the clean members.
struct RefinePiece {
  std::uint32_t first;
  std::uint32_t size;
  bool clean;
};

}  // namespace

struct QZCanonRanking::RefineScratch {
  // MemberSorter
  std::vector<QZAtomBase*> atomOf;
  std::vector<Signature> sigs;
  std::vector<std::uint32_t> sigStart;
  std::vector<bool> inRing;
  std::vector<std::uint8_t> same;
  std::vector<std::uint32_t> slots, sizes, slotScratch, others;
  // Refiner
  std::vector<std::uint32_t> idx, indexScratch;
  std::vector<QZAtomBase*> atomScratch;
  // ClassRefiner
  std::vector<QZAtomBase*> atoms;
  std::vector<std::uint32_t> key, classOf, nextDirty, classAt, pool, members, pieceAtoms, moved, fill;
  std::vector<std::uint8_t> dirty;
  std::vector<RefineClass> classes;
  std::vector<RefinePiece> pieces;
  Sweeps sweeps;
};

QZCanonRanking::RefineScratch& QZCanonRanking::Scratch() {
  if (!scratch_) scratch_ = std::make_unique<RefineScratch>();
  return *scratch_;
}

QZCanonRanking::~QZCanonRanking() = default;

namespace {

// One class sort under a neighbour key. Every member's signature (and, with ring
// profiles, its profile) is computed once; the merge sort of SlotSorter, or its shortcut
// around a majority, then sorts slots: slot s is the s-th member loaded.
class MemberSorter {
 public:
  MemberSorter(QZCanonRanking& state, SortKey key)
      : state_(state),
        aromaticOnly_(key == SortKey::NeighboursAromatic || key == SortKey::NeighboursAromaticAndRings),
        rings_(key == SortKey::NeighboursAndRings || key == SortKey::NeighboursAromaticAndRings),
        atomOf_(state.Scratch().atomOf),
        sigs_(state.Scratch().sigs),
        sigStart_(state.Scratch().sigStart),
        inRing_(state.Scratch().inRing),
        same_(state.Scratch().same),
        slots_(state.Scratch().slots),
        sizes_(state.Scratch().sizes),
        scratch_(state.Scratch().slotScratch),
        others_(state.Scratch().others) {
    if (!rings_) return;
    atomOf_.assign(state.NumAtomRecords(), nullptr);
    for (std::uint32_t p = 0; p < state.NumOrdered(); ++p) atomOf_[state.Order()[p]->GetIdx()] = state.Order()[p];
  }

  // Loads the members (atom indices of ordered atoms, kept by the caller while it sorts),
  // reading every ranked neighbour's class position through positionOf, before any
  // position changes.
  template <class PositionOf>
  void Load(const std::uint32_t* members, std::uint32_t count, const PositionOf& positionOf) {
    members_ = members;
    sigStart_.resize(count + 1);
    sigs_.clear();
    for (std::uint32_t s = 0; s < count; ++s) {
      sigStart_[s] = static_cast<std::uint32_t>(sigs_.size());
      for (const QZCanonRanking::Neighbour& nb : state_.Neighbours(members[s])) {
        if (!state_.IsRanked(nb)) continue;
        sigs_.push_back(Signature{positionOf(nb.atom), aromaticOnly_ && nb.code != 3 ? 2u : nb.code});
      }
      std::sort(sigs_.begin() + sigStart_[s], sigs_.end(), [](const Signature& x, const Signature& y) {
        return x.position != y.position ? x.position < y.position : x.code > y.code;
      });
    }
    sigStart_[count] = static_cast<std::uint32_t>(sigs_.size());
    if (rings_) {
      inRing_.resize(count);
      for (std::uint32_t s = 0; s < count; ++s) inRing_[s] = atomOf_[members[s]]->IsInRing();
    }
  }

  // The comparator on two loaded slots (inlined into the sorts, which call little else).
  [[gnu::always_inline]] int Compare(std::uint32_t a, std::uint32_t b) {
    const Signature* sa = sigs_.data() + sigStart_[a];
    const Signature* sb = sigs_.data() + sigStart_[b];
    const std::uint32_t na = sigStart_[a + 1] - sigStart_[a];
    const std::uint32_t nb = sigStart_[b + 1] - sigStart_[b];
    const std::uint32_t n = std::min(na, nb);
    for (std::uint32_t i = 0; i < n; ++i) {
      if (sa[i].position != sb[i].position) return sa[i].position < sb[i].position ? -1 : 1;
      if (sa[i].code != sb[i].code) return sa[i].code > sb[i].code ? -1 : 1;
    }
    if (na != nb) return na < nb ? -1 : 1;
    if (!rings_ || !inRing_[a]) return 0;
    const QZCanonAtomRecord& ra = ProfileOf(members_[a]);
    const QZCanonAtomRecord& rb = ProfileOf(members_[b]);
    const std::uint32_t length = ra.ringProfileLength;
    if (length != rb.ringProfileLength) return length < rb.ringProfileLength ? -1 : 1;
    if (length < 3) return 0;
    for (std::uint32_t i = 2; i < length; ++i)
      if (ra.ringProfile[i] != rb.ringProfile[i]) return ra.ringProfile[i] < rb.ringProfile[i] ? -1 : 1;
    return ra.ringProfile[0] == rb.ringProfile[0] ? 0 : (ra.ringProfile[0] < rb.ringProfile[0] ? -1 : 1);
  }

  // Sorts the first count slots: Slots() in sorted order, Sizes()[slot] the class size at
  // each run head and 0 at the other slots.
  void Sort(std::uint32_t count) {
    slots_.resize(count);
    sizes_.resize(count);
    scratch_.resize(count);
    auto compare = [this](std::uint32_t a, std::uint32_t b) { return Compare(a, b); };
    if (!SortAroundMajority(compare, count)) {
      for (std::uint32_t s = 0; s < count; ++s) slots_[s] = s;
      SlotSorter<decltype(compare)>(compare, sizes_.data(), scratch_.data()).Sort(slots_.data(), count);
    }
  }
  const std::uint32_t* Slots() const { return slots_.data(); }
  const std::uint32_t* Sizes() const { return sizes_.data(); }
  // Whether the loaded members are ring atoms and chain atoms both (profiles then compare
  // one way only).
  bool HasRingProfiles() const { return rings_; }
  bool MixesRingAndChain(std::uint32_t count) const {
    return rings_ && std::any_of(inRing_.begin(), inRing_.begin() + count, [&](bool r) { return r != inRing_[0]; });
  }

 private:
  // The merge sort's result when most members share one key: a stable sort by key that
  // compares the others only, answered with false (nothing done) otherwise. The merge
  // sort is stable and ends with one class per key when the keys are totally ordered,
  // which they are here: signatures, then profiles only when every member is a ring
  // atom or none is.
  template <class Compare>
  bool SortAroundMajority(const Compare& compare, std::uint32_t size) {
    if (size < 8 || MixesRingAndChain(size)) return false;
    std::uint32_t candidate = 0, votes = 0;
    for (std::uint32_t s = 0; s < size; ++s) {
      if (votes == 0) {
        candidate = s;
        votes = 1;
      } else {
        votes += compare(candidate, s) == 0 ? 1u : static_cast<std::uint32_t>(-1);
      }
    }
    others_.clear();
    same_.assign(size, 1);
    for (std::uint32_t s = 0; s < size; ++s)
      if (s != candidate && compare(candidate, s) != 0) {
        others_.push_back(s);
        same_[s] = 0;
      }
    const std::uint32_t majority = size - static_cast<std::uint32_t>(others_.size());
    if (majority * 2 <= size) return false;
    const auto t = static_cast<std::uint32_t>(others_.size());
    if (t != 0) SlotSorter<Compare>(compare, sizes_.data(), scratch_.data()).Sort(others_.data(), t);
    std::uint32_t below = 0;
    while (below < t && compare(others_[below], candidate) < 0) ++below;
    std::uint32_t out = 0;
    for (std::uint32_t k = 0; k < below; ++k) slots_[out++] = others_[k];
    bool head = true;
    for (std::uint32_t s = 0; s < size; ++s) {
      if (same_[s] == 0) continue;
      slots_[out++] = s;
      sizes_[s] = head ? majority : 0;
      head = false;
    }
    for (std::uint32_t k = below; k < t; ++k) slots_[out++] = others_[k];
    return true;
  }

  // The record of the atom with its ring profile computed (on first use).
  const QZCanonAtomRecord& ProfileOf(std::uint32_t idx) {
    QZCanonAtomRecord& rec = state_.AtomRecords()[idx];
    if (rec.ringProfileLength != 0) return rec;
    const QZAtomBase& atom = *atomOf_[idx];
    if (!search_) search_ = std::make_unique<RingSearch>(state_.NumAtomRecords());
    const std::uint32_t cycle = search_->CycleOf(state_, idx);
    if (cycle == 0) {
      const std::uint32_t length = search_->Run(state_, idx, state_.NumAtomRecords());
      state_.StoreRingProfile(atom, search_->Profile(), length);
      return rec;
    }
    // Every atom of a ring system that is one simple cycle has the same profile: stored
    // once, shared by the others.
    const QZCanonAtomRecord*& holder = search_->Holder(cycle);
    if (holder == nullptr) {
      const std::uint32_t length = search_->CycleProfile(cycle, state_.NumAtomRecords());
      state_.StoreRingProfile(atom, search_->Profile(), length);
      holder = &rec;
    } else {
      rec.ringProfile = holder->ringProfile;
      rec.ringProfileLength = holder->ringProfileLength;
    }
    return rec;
  }

  QZCanonRanking& state_;
  bool aromaticOnly_;
  bool rings_;
  std::vector<QZAtomBase*>& atomOf_;  // per atom index, with ring profiles only
  const std::uint32_t* members_ = nullptr;
  std::vector<Signature>& sigs_;
  std::vector<std::uint32_t>& sigStart_;
  std::vector<bool>& inRing_;
  std::vector<std::uint8_t>& same_;
  std::vector<std::uint32_t>&slots_, &sizes_, &scratch_, &others_;
  std::unique_ptr<RingSearch> search_;
};

// Partition refinement over the order, kept as atom indices beside the atom pointers;
// flagged classes wait in Sweeps.
class Refiner {
 public:
  Refiner(QZCanonRanking& state, QZCanonComparator compare)
      : state_(state),
        compare_(compare),
        key_(SortKeyOf(compare)),
        recs_(state.AtomRecords()),
        order_(state.Order()),
        n_(state.NumOrdered()),
        idx_(state.Scratch().idx),
        indexScratch_(state.Scratch().indexScratch),
        atomScratch_(state.Scratch().atomScratch) {
    idx_.resize(n_);
    for (std::uint32_t p = 0; p < n_; ++p) idx_[p] = order_[p]->GetIdx();
    if (key_ != SortKey::Comparator) sorter_ = std::make_unique<MemberSorter>(state, key_);
  }

  std::uint32_t NumOrdered() const { return n_; }
  std::uint32_t IndexAt(std::uint32_t p) const { return idx_[p]; }

  // The size of the class whose head stands at position p: at least 1 and no more than
  // the order holds from there, so the walks always advance and stay in the order.
  std::uint32_t SizeAt(std::uint32_t p) const { return std::clamp<std::uint32_t>(recs_[idx_[p]].classSize, 1, n_ - p); }

  // Queues every class whose head is flagged.
  void QueueFlagged() {
    for (std::uint32_t p = 0; p < n_; p += SizeAt(p))
      if (recs_[idx_[p]].refine) sweeps_.Queue(p);
  }

  // Flags (and queues) the class of each neighbour of the atom that has more than one atom.
  void FlagNeighbourClasses(std::uint32_t atom) {
    for (const QZCanonRanking::Neighbour& n : state_.Neighbours(atom)) {
      const std::int32_t position = recs_[n.atom].classPosition;
      if (position < 0 || static_cast<std::uint32_t>(position) >= n_) continue;
      QZCanonAtomRecord& head = recs_[idx_[position]];
      if (head.classSize > 1 && !head.refine) {
        head.refine = true;
        const auto p = static_cast<std::uint32_t>(position);
        sweeps_.Flag(p, p);
      }
    }
  }

  // Sorts the queued classes until none is left; with propagate a split flags the classes
  // of the atoms that left the first class.
  void Run(bool propagate) {
    for (std::uint64_t entry; sweeps_.Next(entry);) {
      const auto p = static_cast<std::uint32_t>(entry);
      QZCanonAtomRecord& head = recs_[idx_[p]];
      if (!head.refine) continue;
      const std::uint32_t size = SizeAt(p);
      head.refine = false;
      Sort(p, size);
      const std::uint32_t first = AssignClassPositions(p, size);
      sweeps_.Passed(p + size);
      if (first < size && propagate)
        for (std::uint32_t q = p + first; q < p + size; ++q) FlagNeighbourClasses(idx_[q]);
    }
  }

 private:
  // Class positions after a sort: every atom gets its class head's position. Answers the
  // size of the first class.
  std::uint32_t AssignClassPositions(std::uint32_t start, std::uint32_t size) {
    std::int32_t head = static_cast<std::int32_t>(start);
    for (std::uint32_t p = start; p < start + size; ++p) {
      QZCanonAtomRecord& rec = recs_[idx_[p]];
      if (rec.classSize != 0) head = static_cast<std::int32_t>(p);
      rec.classPosition = head;
    }
    return recs_[idx_[start]].classSize;
  }

  void Sort(std::uint32_t start, std::uint32_t size) {
    if (!sorter_) {
      QZStackArray<QZAtomBase*> scratch(size);
      ClassSorter(state_, compare_, scratch.data()).Sort(order_ + start, size);
      for (std::uint32_t p = start; p < start + size; ++p) idx_[p] = order_[p]->GetIdx();
      return;
    }
    sorter_->Load(idx_.data() + start, size, [this](std::uint32_t atom) { return recs_[atom].classPosition; });
    sorter_->Sort(size);
    // The segment in sorted order: the atoms, their indices and the class sizes.
    atomScratch_.assign(order_ + start, order_ + start + size);
    indexScratch_.assign(idx_.begin() + start, idx_.begin() + start + size);
    for (std::uint32_t k = 0; k < size; ++k) {
      const std::uint32_t s = sorter_->Slots()[k];
      order_[start + k] = atomScratch_[s];
      idx_[start + k] = indexScratch_[s];
      recs_[indexScratch_[s]].classSize = sorter_->Sizes()[s];
    }
  }

  QZCanonRanking& state_;
  QZCanonComparator compare_;
  SortKey key_;
  QZCanonAtomRecord* recs_;
  QZAtomBase** order_;
  std::uint32_t n_;
  std::vector<std::uint32_t>& idx_;  // the atom index at each order position
  std::vector<std::uint32_t>& indexScratch_;
  std::vector<QZAtomBase*>& atomScratch_;
  Sweeps sweeps_;
  std::unique_ptr<MemberSorter> sorter_;
};

// Refinement under a neighbour key that follows classes by identity, for symmetric
// molecules where a sort splits a few atoms off a large class step after step.
//
// When a class splits, its largest piece keeps its identity and the other pieces become
// new classes. A member one of whose ranked neighbours moved to a new class since its own
// class was last sorted is dirty. The clean members of a class still tie with each other:
// their neighbours sit in the classes they tied with, and the order of two classes never
// changes. A sort so compares the dirty members and one clean member only, and a split
// marks only the neighbours of the atoms that moved to new classes.
//
// The result is Refiner's, step for step: class positions only grow, so any class whose
// members a split tells apart has a member beside an atom whose position grew, which
// Refiner flags at the same moment; the classes Refiner flags besides sort to themselves.
// Flags are queued by position in the same two sweeps, so the classes that split do so
// in the same order, into the same pieces.
//
// Every sort is stable, so the members of a class keep the order they had at the start.
// A class holds its members in that order in a range of a pool; members that left it
// stay there until the range is next walked.
class ClassRefiner {
 public:
  ClassRefiner(QZCanonRanking& state, SortKey key)
      : state_(state),
        recs_(state.AtomRecords()),
        n_(state.NumOrdered()),
        sorter_(state, key),
        s_(state.Scratch()),
        atoms_(s_.atoms),
        key_(s_.key),
        classOf_(s_.classOf),
        nextDirty_(s_.nextDirty),
        dirty_(s_.dirty),
        classAt_(s_.classAt),
        classes_(s_.classes),
        pool_(s_.pool),
        sweeps_(s_.sweeps),
        members_(s_.members),
        pieceAtoms_(s_.pieceAtoms),
        moved_(s_.moved),
        pieces_(s_.pieces) {
    const std::uint32_t bound = state.NumAtomRecords();
    atoms_.assign(state.Order(), state.Order() + n_);
    key_.assign(bound, 0);
    classOf_.assign(bound, kNone);
    nextDirty_.assign(bound, kNone);
    dirty_.assign(bound, 0);
    classAt_.assign(n_, kNone);
    classes_.clear();
    classes_.reserve(n_);
    pool_.clear();
    for (std::uint32_t p = 0; p < n_; ++p) key_[atoms_[p]->GetIdx()] = p;
    for (std::uint32_t p = 0; p < n_;) {
      const QZCanonAtomRecord& head = recs_[atoms_[p]->GetIdx()];
      const std::uint32_t size = std::clamp<std::uint32_t>(head.classSize, 1, n_ - p);
      const std::uint32_t id = NewClass(p, size);
      classes_[id].flagged = classes_[id].whole = head.refine && size > 1;
      for (std::uint32_t q = p; q < p + size; ++q) {
        pool_.push_back(atoms_[q]->GetIdx());
        classOf_[atoms_[q]->GetIdx()] = id;
      }
      classes_[id].hi = static_cast<std::uint32_t>(pool_.size());
      p += size;
    }
  }

  // Whether the partition suits: no class of two or more atoms mixes ring and chain atoms
  // under a key with ring profiles, and with ring profiles every such class is flagged
  // or ties under the key already. A class that is neither is unsettled: like Refiner,
  // it is sorted when a neighbour of a member changes position.
  bool Suits() {
    for (std::uint32_t id = 0; id < classes_.size(); ++id) {
      Class& k = classes_[id];
      if (k.size < 2) continue;
      members_.assign(pool_.begin() + k.lo, pool_.begin() + k.hi);
      sorter_.Load(members_.data(), k.size, [this](std::uint32_t atom) { return PositionOf(atom); });
      if (sorter_.MixesRingAndChain(k.size)) return false;
      if (k.whole) continue;
      for (std::uint32_t s = 1; s < k.size && !k.unsettled; ++s)
        k.unsettled = sorter_.Compare(0, s) != 0;
      if (!k.unsettled) continue;
      if (sorter_.HasRingProfiles()) return false;
      k.whole = true;
      ++unsettled_;
    }
    return true;
  }

  void QueueFlagged() {
    for (std::uint32_t id = 0; id < classes_.size(); ++id)
      if (classes_[id].flagged) sweeps_.Queue(QueueEntry(id));
  }

  // Sorts the queued classes until none is left; with propagate a split marks the
  // neighbours of the atoms that moved to new classes.
  void Run(bool propagate) {
    propagate_ = propagate;
    for (std::uint64_t entry; sweeps_.Next(entry);) {
      const auto id = static_cast<std::uint32_t>(entry);
      Class& k = classes_[id];
      if (!k.flagged) continue;
      k.flagged = false;
      sweeps_.Passed(k.start + k.size);
      SortClass(id);
      if (propagate)
        for (std::uint32_t atom : moved_) MarkNeighbours(atom);
    }
  }

  // Splits the last member off the first class of two or more atoms and refines, until
  // every class holds one atom.
  void BreakTies() {
    bool queued = false;
    for (std::uint32_t p = 0; p < n_;) {
      const std::uint32_t id = classAt_[p];
      const std::uint32_t size = classes_[id].size;
      if (size == 1) {
        ++p;
        continue;
      }
      // Classes flagged before the first split are refined with it.
      if (!queued) {
        QueueFlagged();
        queued = true;
      }
      Class& k = classes_[id];
      while (classOf_[pool_[k.hi - 1]] != id) --k.hi;
      const std::uint32_t last = pool_[k.hi - 1];
      k.size = size - 1;
      const std::uint32_t single = NewClass(p + size - 1, 1);
      pool_.push_back(last);
      classes_[single].hi = static_cast<std::uint32_t>(pool_.size());
      classOf_[last] = single;
      MarkNeighbours(last);
      if (unsettled_ != 0) FlagUnsettledNeighbours(last);
      Run(true);
    }
  }

  // The partition into the state: class positions and sizes into the records, the order
  // by class position, members in their order at the start.
  void Store() {
    std::vector<std::uint32_t>& fill = s_.fill;
    fill.resize(classes_.size());
    for (std::uint32_t id = 0; id < classes_.size(); ++id) fill[id] = classes_[id].start;
    QZAtomBase** order = state_.Order();
    for (QZAtomBase* atom : atoms_) {
      const std::uint32_t idx = atom->GetIdx();
      const Class& k = classes_[classOf_[idx]];
      const std::uint32_t position = fill[classOf_[idx]]++;
      order[position] = atom;
      QZCanonAtomRecord& rec = recs_[idx];
      rec.classPosition = static_cast<std::int32_t>(k.start);
      rec.classSize = position == k.start ? k.size : 0;
      rec.refine = false;
    }
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  using Class = RefineClass;
  using Piece = RefinePiece;

  std::uint32_t NewClass(std::uint32_t start, std::uint32_t size) {
    const auto id = static_cast<std::uint32_t>(classes_.size());
    const auto at = static_cast<std::uint32_t>(pool_.size());
    classes_.push_back(Class{start, size, at, at, kNone, 0, false, false, false});
    classAt_[start] = id;
    return id;
  }

  std::uint64_t QueueEntry(std::uint32_t id) const { return std::uint64_t{classes_[id].start} << 32 | id; }

  std::int32_t PositionOf(std::uint32_t atom) const {
    const std::uint32_t c = classOf_[atom];
    return c == kNone ? recs_[atom].classPosition : static_cast<std::int32_t>(classes_[c].start);
  }

  // Marks the atom's ranked neighbours in classes of two or more atoms dirty and flags
  // their classes.
  void MarkNeighbours(std::uint32_t atom) {
    for (const QZCanonRanking::Neighbour& nb : state_.Neighbours(atom)) {
      if (!state_.IsRanked(nb)) continue;
      const std::uint32_t c = classOf_[nb.atom];
      if (c == kNone) continue;
      Class& k = classes_[c];
      if (k.size < 2 || k.unsettled) continue;
      if (!k.whole && dirty_[nb.atom] == 0) {
        dirty_[nb.atom] = 1;
        nextDirty_[nb.atom] = k.dirtyHead;
        k.dirtyHead = nb.atom;
        ++k.dirtyCount;
      }
      if (!k.flagged) {
        k.flagged = true;
        sweeps_.Flag(k.start, QueueEntry(c));
      }
    }
  }

  // Flags the unsettled classes beside an atom whose position grew, as Refiner flags
  // them: over every bond, a neighbour outside the order by its record's position.
  void FlagUnsettledNeighbours(std::uint32_t atom) {
    for (const QZCanonRanking::Neighbour& nb : state_.Neighbours(atom)) {
      std::uint32_t c = classOf_[nb.atom];
      if (c == kNone) {
        const std::int32_t position = recs_[nb.atom].classPosition;
        if (position < 0 || static_cast<std::uint32_t>(position) >= n_) continue;
        c = classAt_[static_cast<std::uint32_t>(position)];
        if (c == kNone || classes_[c].start != static_cast<std::uint32_t>(position)) continue;
      }
      Class& k = classes_[c];
      if (!k.unsettled || k.flagged || k.size < 2) continue;
      k.flagged = true;
      sweeps_.Flag(k.start, QueueEntry(c));
    }
  }

  // The class's members in their order into members_, dropping those that left.
  void GatherMembers(std::uint32_t id) {
    Class& k = classes_[id];
    members_.clear();
    std::uint32_t w = k.lo;
    for (std::uint32_t r = k.lo; r < k.hi; ++r)
      if (classOf_[pool_[r]] == id) {
        members_.push_back(pool_[r]);
        pool_[w++] = pool_[r];
      }
    k.hi = w;
  }

  // Sorts the class; the atoms that moved to new classes into moved_.
  void SortClass(std::uint32_t id) {
    moved_.clear();
    pieces_.clear();
    pieceAtoms_.clear();
    Class& k = classes_[id];
    bool whole = k.whole || k.dirtyCount == k.size;
    if (!whole && !SortDirty(id)) whole = true;
    if (whole) SortWhole(id);
    // Sorted, the pieces tie under the key.
    if (k.unsettled) {
      k.unsettled = false;
      --unsettled_;
    }
    if (pieces_.size() > 1) Split(id, whole);
    for (std::uint32_t a = k.dirtyHead; a != kNone; a = nextDirty_[a]) dirty_[a] = 0;
    k.dirtyHead = kNone;
    k.dirtyCount = 0;
    k.whole = false;
  }

  void SortWhole(std::uint32_t id) {
    pieces_.clear();
    pieceAtoms_.clear();
    GatherMembers(id);
    const auto count = static_cast<std::uint32_t>(members_.size());
    sorter_.Load(members_.data(), count, [this](std::uint32_t atom) { return PositionOf(atom); });
    sorter_.Sort(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t s = sorter_.Slots()[k];
      if (sorter_.Sizes()[s] != 0)
        pieces_.push_back(Piece{static_cast<std::uint32_t>(pieceAtoms_.size()), sorter_.Sizes()[s], false});
      pieceAtoms_.push_back(members_[s]);
    }
  }

  // Sorts the dirty members and places the clean ones as one piece among theirs; false
  // (nothing kept) when a dirty member ties with the clean ones.
  bool SortDirty(std::uint32_t id) {
    Class& k = classes_[id];
    members_.clear();
    for (std::uint32_t a = k.dirtyHead; a != kNone; a = nextDirty_[a]) members_.push_back(a);
    std::sort(members_.begin(), members_.end(), [this](std::uint32_t a, std::uint32_t b) { return key_[a] < key_[b]; });
    const auto d = static_cast<std::uint32_t>(members_.size());
    if (d == 0) {
      pieces_.push_back(Piece{0, k.size, true});
      return true;
    }
    // A clean member; members that left at the front of the range are dropped for good.
    while (classOf_[pool_[k.lo]] != id) ++k.lo;
    std::uint32_t r = k.lo;
    while (classOf_[pool_[r]] != id || dirty_[pool_[r]] != 0) ++r;
    members_.push_back(pool_[r]);
    sorter_.Load(members_.data(), d + 1, [this](std::uint32_t atom) { return PositionOf(atom); });
    sorter_.Sort(d);
    bool cleanPlaced = false;
    for (std::uint32_t j = 0; j < d; ++j) {
      const std::uint32_t s = sorter_.Slots()[j];
      if (sorter_.Sizes()[s] != 0) {
        const int c = sorter_.Compare(s, d);
        if (c == 0) return false;
        if (c > 0 && !cleanPlaced) {
          pieces_.push_back(Piece{0, k.size - d, true});
          cleanPlaced = true;
        }
        pieces_.push_back(Piece{static_cast<std::uint32_t>(pieceAtoms_.size()), sorter_.Sizes()[s], false});
      }
      pieceAtoms_.push_back(members_[s]);
    }
    if (!cleanPlaced) pieces_.push_back(Piece{0, k.size - d, true});
    return true;
  }

  // Gives the pieces their positions and classes (the largest keeps the identity) and
  // their member ranges: after a whole sort the parts of the class's range, else the
  // clean members stay in the range and the dirty pieces get new ones.
  void Split(std::uint32_t id, bool whole) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 1; i < pieces_.size(); ++i)
      if (pieces_[i].size > pieces_[kept].size || (pieces_[i].size == pieces_[kept].size && pieces_[i].clean))
        kept = i;
    const std::uint32_t lo = classes_[id].lo;
    const std::uint32_t hi = classes_[id].hi;
    if (whole) std::copy(pieceAtoms_.begin(), pieceAtoms_.end(), pool_.begin() + lo);
    std::uint32_t start = classes_[id].start;
    for (std::uint32_t i = 0; i < pieces_.size(); ++i) {
      const Piece piece = pieces_[i];
      // Atoms past the first piece moved: unsettled classes beside them are flagged.
      const bool flagMoved = propagate_ && unsettled_ != 0 && i != 0;
      const std::uint32_t c = i == kept ? id : NewClass(start, piece.size);
      Class& k = classes_[c];
      k.start = start;
      k.size = piece.size;
      classAt_[start] = c;
      start += piece.size;
      if (piece.clean) {
        k.lo = lo;
        k.hi = hi;
        if (flagMoved)
          for (std::uint32_t r = lo; r < hi; ++r)
            if (classOf_[pool_[r]] == id && dirty_[pool_[r]] == 0) FlagUnsettledNeighbours(pool_[r]);
        if (c != id)
          for (std::uint32_t r = lo; r < hi; ++r)
            if (classOf_[pool_[r]] == id && dirty_[pool_[r]] == 0) Move(pool_[r], c);
        continue;
      }
      const std::uint32_t* atoms = pieceAtoms_.data() + piece.first;
      if (flagMoved)
        for (std::uint32_t j = 0; j < piece.size; ++j) FlagUnsettledNeighbours(atoms[j]);
      if (whole) {
        k.lo = lo + piece.first;
      } else {
        k.lo = static_cast<std::uint32_t>(pool_.size());
        pool_.insert(pool_.end(), atoms, atoms + piece.size);
      }
      k.hi = k.lo + piece.size;
      if (c != id)
        for (std::uint32_t j = 0; j < piece.size; ++j) Move(atoms[j], c);
    }
  }

  void Move(std::uint32_t atom, std::uint32_t c) {
    classOf_[atom] = c;
    moved_.push_back(atom);
  }

  QZCanonRanking& state_;
  QZCanonAtomRecord* recs_;
  std::uint32_t n_;
  MemberSorter sorter_;
  QZCanonRanking::RefineScratch& s_;
  std::vector<QZAtomBase*>& atoms_;        // the ordered atoms in their order at the start
  std::vector<std::uint32_t>& key_;        // per atom index: its position at the start
  std::vector<std::uint32_t>& classOf_;    // per atom index: its class, kNone when not ordered
  std::vector<std::uint32_t>& nextDirty_;  // per atom index: the next dirty member of its class
  std::vector<std::uint8_t>& dirty_;       // per atom index
  std::vector<std::uint32_t>& classAt_;    // per position: the class starting there
  std::vector<Class>& classes_;
  std::vector<std::uint32_t>& pool_;
  Sweeps& sweeps_;
  std::vector<std::uint32_t>&members_, &pieceAtoms_, &moved_;  // the class sort's
  std::vector<Piece>& pieces_;
  std::uint32_t unsettled_ = 0;  // classes unsettled still
  bool propagate_ = true;
};

// Refinement (or tie breaking) by ClassRefiner where the key and the partition suit it;
// false, with nothing done, otherwise.
bool RefineByIdentity(QZCanonRanking& state, QZCanonComparator compare, bool propagate, bool breakTies) {
  // Below this many atoms Refiner's sorts cost less than setting up the classes.
  constexpr std::uint32_t kMinAtoms = 128;
  const SortKey key = SortKeyOf(compare);
  if (key == SortKey::Comparator || state.NumOrdered() < kMinAtoms) return false;
  ClassRefiner refiner(state, key);
  if (!refiner.Suits()) return false;
  if (breakTies) {
    refiner.BreakTies();
  } else {
    refiner.QueueFlagged();
    refiner.Run(propagate);
  }
  refiner.Store();
  return true;
}

}  // namespace

void QZCanonFlagTiedClasses(QZCanonRanking& state) {
  QZCanonAtomRecord* recs = state.AtomRecords();
  QZAtomBase** order = state.Order();
  const std::uint32_t n = state.NumOrdered();
  for (std::uint32_t p = 0; p < n;) {
    QZCanonAtomRecord& head = recs[order[p]->GetIdx()];
    const std::uint32_t size = std::clamp<std::uint32_t>(head.classSize, 1, n - p);
    if (size > 1) head.refine = true;
    p += size;
  }
}

bool QZCanonAllSingletons(const QZCanonRanking& state) {
  const QZCanonAtomRecord* recs = state.AtomRecords();
  for (std::uint32_t i = 0; i < state.NumAtomRecords(); ++i)
    if (recs[i].classSize > 1) return false;
  return true;
}

void QZCanonRefine(QZCanonRanking& state, bool propagate, QZCanonComparator compare) {
  if (RefineByIdentity(state, compare, propagate, false)) return;
  Refiner refiner(state, compare);
  refiner.QueueFlagged();
  refiner.Run(propagate);
}

void QZCanonBreakTies(QZCanonRanking& state, QZCanonComparator compare) {
  if (RefineByIdentity(state, compare, true, true)) return;
  Refiner refiner(state, compare);
  QZCanonAtomRecord* recs = state.AtomRecords();
  const std::uint32_t n = refiner.NumOrdered();
  bool queued = false;
  for (std::uint32_t p = 0; p < n;) {
    const std::uint32_t size = refiner.SizeAt(p);
    if (size == 1) {
      ++p;
      continue;
    }
    // Classes flagged before the first split are refined with it.
    if (!queued) {
      refiner.QueueFlagged();
      queued = true;
    }
    const std::uint32_t lastPos = p + size - 1;
    QZCanonAtomRecord& last = recs[refiner.IndexAt(lastPos)];
    last.classPosition = static_cast<std::int32_t>(lastPos);
    last.classSize = 1;
    recs[refiner.IndexAt(p)].classSize = size - 1;
    refiner.FlagNeighbourClasses(refiner.IndexAt(lastPos));
    refiner.Run(true);
  }
}

// ---------------------------------------------------------------------------------

void QZCanonicalizeAtomOrder(QZMolBase& mol) {
  if (mol.NumAtoms() <= 1) return;
  QZCanonRanking state(mol, 0);
  QZCanonLoadImplicitHCounts(state);
  state.AddAtomsInState();
  QZCanonRankAtoms(state);
  state.ReleaseRingProfiles();
  QZCanonBreakTies(state, QZCanonCompareNeighbours);
  std::vector<QZAtomBase*> order(state.Order(), state.Order() + state.NumOrdered());
  mol.OrderAtoms(order);
}

}  // namespace QZChem
