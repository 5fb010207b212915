#include "chem/perceive/aromaticity.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_elements.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "chem/perceive/aromatic_classes.h"
#include "chem/perceive/components.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

namespace {

constexpr unsigned kHighestModel = 5;
constexpr unsigned kSmallRingLimit = 6;
constexpr unsigned kMediumRingLimit = 10;
constexpr unsigned kRingSizeCheck = 50;
constexpr unsigned kDenseRingLimit = 30;

// Search states of ring atoms.
enum : std::uint8_t {
  kUnvisited = 0,
  kVisited = 1,
  kClosure = 2,    // a ring-closure atom: searches start here
  kCandidate = 3,  // a start of the medium and large ring searches; also the path mark of the small one
  kOnPath = 4,     // the path mark of the medium and large ring searches
};

constexpr unsigned kNone = 0xffffffffu;

unsigned StoredModel(const QZMolBase& mol) {
  return mol.HasData(QZSystem::QZTagAromaticModel) ? mol.GetData<unsigned>(QZSystem::QZTagAromaticModel) : 0;
}

void SetAllFlags(QZMolBase& mol, bool value) {
  QZForEachAtom(mol, [value](auto* atom) { return atom->SetAromatic(value), true; });
  QZForEachBond(mol, [value](auto* bond) { return bond->SetAromatic(value), true; });
}

struct Link {
  unsigned bond;
  unsigned nbr;
};

// Whether some atom is flagged as a ring atom: the count itself is needed only for large
// molecules (RingSizeLimit).
bool AnyRingAtom(const QZMolBase& mol) {
  return !QZForEachAtom(mol, [](auto* atom) { return !atom->IsInRing(); });
}

// One perception run: the molecule's ring graph by index, and the work arrays. The
// arrays keep their capacity from one run to the next (see ThreadSearch).
class AromaticRingSearch {
 public:
  // Only ring atoms are classified (an atom without ring bonds closes no ring), and the
  // double bonds of each atom are listed only for the iteration, which alone reads them.
  void Prepare(QZMolBase& mol, unsigned model, bool iterate) {
    mol_ = &mol;
    atomBound_ = mol.GetMaxAtomIdx();
    bondBound_ = mol.GetMaxBondIdx();
    electrons_.assign(atomBound_, kAromaticExcluded);
    state_.assign(atomBound_, kUnvisited);
    atomMark_.assign(atomBound_, 0);
    bondMark_.assign(bondBound_, 0);
    ringLinks_.assign(atomBound_, Range{});
    doubleBonds_.assign(iterate ? atomBound_ : 0, Range{});
    atoms_.clear();
    links_.clear();
    doubles_.clear();
    ringBonds_.clear();
    pathAtoms_.clear();
    pathBonds_.clear();
    QZForEachAtom(mol, [&](auto* atom) {
      using Bond = QZBondOf<std::remove_pointer_t<decltype(atom)>>;
      const unsigned idx = atom->GetIdx();
      if (idx >= atomBound_) return true;
      atoms_.push_back(idx);
      const std::size_t firstLink = links_.size();
      const std::size_t firstDouble = doubles_.size();
      // The search follows ring bonds to live atoms, both within the bounds.
      for (const QZNbrLink& link : QZAtomNbrs(*atom)) {
        if (link.bondIdx >= bondBound_ || link.nbr == nullptr || link.nbrIdx >= atomBound_) continue;
        const Bond* bond = static_cast<const Bond*>(link.bond);
        if (bond->IsInRing()) links_.push_back({link.bondIdx, link.nbrIdx});
        if (iterate && bond->GetOrder() == 2) doubles_.push_back(link.bondIdx);
      }
      ringLinks_[idx] = {firstLink, links_.size()};
      if (iterate) doubleBonds_[idx] = {firstDouble, doubles_.size()};
      if (links_.size() != firstLink)
        electrons_[idx] = static_cast<std::uint8_t>(QZAromaticElectrons(model, QZAromaticAtomClass(*atom)));
      return true;
    });
    QZForEachBond(mol, [&](auto* bond) {
      const unsigned idx = bond->GetIdx();
      if (idx >= bondBound_ || !bond->IsInRing()) return true;
      // A missing end has an invalid index, beyond the bound.
      const unsigned begin = QZBeginIdx(*bond);
      const unsigned end = QZEndIdx(*bond);
      if (begin < atomBound_ && end < atomBound_) ringBonds_.push_back({idx, begin, end});
      return true;
    });
  }

  // Whether some atom on a bond the ring search follows may be aromatic in the model:
  // the atoms the search classifies. Without one no ring is found.
  bool AnyEligible() const {
    return std::any_of(atoms_.begin(), atoms_.end(), [this](unsigned atom) { return Eligible(atom); });
  }

  void Run(unsigned maxRingSize, bool iterate) {
    Prune();
    RingSearch(maxRingSize);
    while (iterate && ExcludeExocyclicDoubleBonds()) {
      Prune();
      RingSearch(maxRingSize);
    }
  }

  void Apply(bool overwrite) {
    QZForEachAtom(*mol_, [&](auto* atom) {
      const unsigned idx = atom->GetIdx();
      const bool marked = idx < atomBound_ && atomMark_[idx] != 0;
      if (overwrite || marked) atom->SetAromatic(marked);
      return true;
    });
    QZForEachBond(*mol_, [&](auto* bond) {
      const unsigned idx = bond->GetIdx();
      const bool marked = idx < bondBound_ && bondMark_[idx] != 0;
      if (overwrite || marked) bond->SetAromatic(marked);
      return true;
    });
  }

 private:
  struct RingBond {
    unsigned bond;
    unsigned begin;
    unsigned end;
  };

  // Where an atom's entries begin and end in a flat list.
  struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  bool Eligible(unsigned atom) const { return electrons_[atom] != kAromaticExcluded; }
  // The ring bonds of an atom, in its bond order.
  std::span<const Link> RingLinks(unsigned atom) const {
    return std::span<const Link>(links_.data() + ringLinks_[atom].begin, ringLinks_[atom].end - ringLinks_[atom].begin);
  }

  // Atoms with fewer than two eligible ring neighbours close no ring; excluding one
  // may leave its neighbour a dead end in turn, so whole chains are removed.
  void Prune() {
    for (const unsigned start : atoms_) {
      unsigned atom = start;
      while (Eligible(atom)) {
        unsigned count = 0;
        unsigned only = kNone;
        for (const Link& link : RingLinks(atom)) {
          if (!Eligible(link.nbr)) continue;
          ++count;
          only = link.nbr;
        }
        if (count >= 2) break;
        electrons_[atom] = kAromaticExcluded;
        if (count == 0) break;
        atom = only;
      }
    }
  }

  void RingSearch(unsigned limit) {
    std::fill(state_.begin(), state_.end(), kUnvisited);
    std::fill(atomMark_.begin(), atomMark_.end(), 0);
    std::fill(bondMark_.begin(), bondMark_.end(), 0);
    FindClosureAtoms();
    SmallRings();
    if (limit > kMediumRingLimit) {
      for (;;) {
        const Sweep sweep = SweepCandidates(kMediumRingLimit);
        if (sweep == Sweep::NoCandidate) return;
        if (sweep == Sweep::NoRing) break;
      }
    }
    if (limit > kSmallRingLimit) {
      while (SweepCandidates(limit) == Sweep::FoundRing) {
      }
    }
  }

  // Depth-first over the ring bonds, on an explicit stack (a ring system may be as
  // large as the molecule). A ring bond back to an atom on the way closes a ring; the
  // atom reached is a closure atom, where the ring searches start.
  void FindClosureAtoms() {
    std::vector<ClosureFrame>& stack = closureStack_;
    stack.clear();
    for (const unsigned root : atoms_) {
      if (RingLinks(root).empty() || state_[root] != kUnvisited) continue;
      state_[root] = kVisited;
      stack.push_back({root, kNone, 0});
      while (!stack.empty()) {
        ClosureFrame& f = stack.back();
        const std::span<const Link> links = RingLinks(f.atom);
        if (f.next == links.size()) {
          stack.pop_back();
          continue;
        }
        const Link link = links[f.next++];
        if (link.bond == f.inBond) continue;
        if (state_[link.nbr] == kUnvisited) {
          state_[link.nbr] = kVisited;
          stack.push_back({link.nbr, link.bond, 0});
        } else if (state_[link.nbr] == kVisited) {
          if (Eligible(f.atom) && Eligible(link.nbr) && state_[f.atom] != kClosure) state_[link.nbr] = kClosure;
        }
      }
    }
  }

  // Every ring of 3 to 6 atoms through a closure atom, enumerated exhaustively.
  void SmallRings() {
    for (const unsigned start : atoms_) {
      if (state_[start] != kClosure) continue;
      const std::span<const Link> links = RingLinks(start);
      for (std::size_t i = 1; i < links.size(); ++i) {
        const Link& first = links[i];
        if (!Eligible(first.nbr) || state_[first.nbr] == kCandidate || first.nbr == start) continue;
        pathAtoms_.assign(1, start);
        pathBonds_.assign(1, first.bond);
        EnumerateSmall(start, first.nbr, first.bond, electrons_[start]);
      }
    }
  }

  // At atom entered across bond with sum electrons so far (the atom's not included).
  void EnumerateSmall(unsigned start, unsigned atom, unsigned inBond, unsigned sum) {
    const std::uint8_t saved = state_[atom];
    state_[atom] = kCandidate;
    pathAtoms_.push_back(atom);
    sum += electrons_[atom];
    for (const Link& link : RingLinks(atom)) {
      if (link.bond == inBond) continue;
      if (link.nbr == start) {
        if (pathAtoms_.size() >= 3 && sum % 4 == 2) {
          pathBonds_.push_back(link.bond);
          MarkPath();
          pathBonds_.pop_back();
        }
        continue;
      }
      if (pathAtoms_.size() >= kSmallRingLimit || !Eligible(link.nbr) || state_[link.nbr] == kCandidate) continue;
      pathBonds_.push_back(link.bond);
      EnumerateSmall(start, link.nbr, link.bond, sum);
      pathBonds_.pop_back();
    }
    pathAtoms_.pop_back();
    state_[atom] = saved;
  }

  void MarkPath() {
    for (const unsigned a : pathAtoms_) atomMark_[a] = 1;
    for (const unsigned b : pathBonds_) bondMark_[b] = 1;
  }

  enum class Sweep { NoCandidate, NoRing, FoundRing };

  // Candidates are atoms next to ring bonds not yet aromatic; from each, one ring per
  // such bond is looked for.
  Sweep SweepCandidates(unsigned limit) {
    if (!SelectCandidates()) return Sweep::NoCandidate;
    bool found = false;
    for (const unsigned atom : atoms_) {
      if (state_[atom] != kCandidate) continue;
      if (SearchFromCandidate(atom, limit)) found = true;
      state_[atom] = kClosure;
    }
    return found ? Sweep::FoundRing : Sweep::NoRing;
  }

  bool SelectCandidates() {
    bool any = false;
    for (const RingBond& rb : ringBonds_) {
      if (bondMark_[rb.bond] != 0 || !Eligible(rb.begin) || !Eligible(rb.end) || state_[rb.begin] == kCandidate ||
          state_[rb.end] == kCandidate)
        continue;
      unsigned pick = kNone;
      if (atomMark_[rb.begin] != 0)
        pick = rb.begin;
      else if (atomMark_[rb.end] != 0)
        pick = rb.end;
      else if (state_[rb.begin] == kClosure)
        pick = rb.begin;
      else if (state_[rb.end] == kClosure)
        pick = rb.end;
      if (pick == kNone) continue;
      state_[pick] = kCandidate;
      any = true;
    }
    return any;
  }

  bool SearchFromCandidate(unsigned start, unsigned limit) {
    ComputeReturnWalks(start);
    bool found = false;
    for (const Link& first : RingLinks(start)) {
      if (bondMark_[first.bond] != 0 || first.nbr == start || !Eligible(first.nbr) || state_[first.nbr] == kOnPath)
        continue;
      pathAtoms_.assign(1, start);
      pathBonds_.assign(1, first.bond);
      if (FindOne(start, first.nbr, first.bond, electrons_[start], limit)) {
        MarkPath();
        found = true;
      }
    }
    return found;
  }

  // One simple path back to the start within limit bonds whose electron sum is 2 mod 4,
  // depth first in bond order. On success the path stays in pathAtoms_ and pathBonds_.
  // An explicit stack: without a size limit a ring may be as large as the molecule.
  bool FindOne(unsigned start, unsigned first, unsigned firstBond, unsigned startSum, unsigned limit) {
    std::vector<PathFrame>& stack = pathStack_;
    stack.clear();
    // Enters the atom unless no walk back within the remaining bonds can bring the sum
    // to 2 mod 4 (then no simple path can either).
    auto enter = [&](unsigned atom, unsigned inBond, unsigned sumBefore) {
      const unsigned sum = sumBefore + electrons_[atom];
      const unsigned left = limit - static_cast<unsigned>(pathBonds_.size());
      if (returnLength_[4 * static_cast<std::size_t>(atom) + (6 - sum % 4) % 4] > left) return false;
      stack.push_back({atom, inBond, sum, state_[atom], 0});
      state_[atom] = kOnPath;
      pathAtoms_.push_back(atom);
      return true;
    };
    if (!enter(first, firstBond, startSum)) return false;
    while (!stack.empty()) {
      PathFrame& f = stack.back();
      const std::span<const Link> links = RingLinks(f.atom);
      if (f.next == links.size()) {
        state_[f.atom] = f.saved;
        pathAtoms_.pop_back();
        stack.pop_back();
        if (!stack.empty()) pathBonds_.pop_back();
        continue;
      }
      const Link link = links[f.next++];
      if (link.bond == f.inBond) continue;
      if (link.nbr == start) {
        if (pathAtoms_.size() >= 3 && f.sum % 4 == 2) {
          pathBonds_.push_back(link.bond);
          for (const PathFrame& g : stack) state_[g.atom] = g.saved;
          return true;
        }
        continue;
      }
      if (pathAtoms_.size() >= limit || !Eligible(link.nbr) || state_[link.nbr] == kOnPath) continue;
      pathBonds_.push_back(link.bond);
      if (!enter(link.nbr, link.bond, f.sum)) pathBonds_.pop_back();
    }
    return false;
  }

  // For every atom x and residue r, the fewest ring bonds of a walk from x back to the
  // start through eligible atoms other than the start whose electrons (x and the start
  // not counted) sum to r mod 4: a breadth-first search over (atom, residue) states.
  // Walks may repeat atoms, so this bounds from below what a simple path needs.
  void ComputeReturnWalks(unsigned start) {
    returnLength_.assign(4 * static_cast<std::size_t>(atomBound_), kNone);
    std::vector<std::pair<unsigned, unsigned>>& queue = walkQueue_;
    queue.clear();
    for (const Link& link : RingLinks(start)) {
      if (link.nbr == start || !Eligible(link.nbr)) continue;
      unsigned& length = returnLength_[4 * static_cast<std::size_t>(link.nbr)];
      if (length != kNone) continue;
      length = 1;
      queue.emplace_back(link.nbr, 0u);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const auto [y, residue] = queue[head];
      const unsigned length = returnLength_[4 * static_cast<std::size_t>(y) + residue];
      const unsigned before = (residue + electrons_[y]) % 4;
      for (const Link& link : RingLinks(y)) {
        const unsigned x = link.nbr;
        if (x == start || !Eligible(x)) continue;
        unsigned& best = returnLength_[4 * static_cast<std::size_t>(x) + before];
        if (best != kNone) continue;
        best = length + 1;
        queue.emplace_back(x, before);
      }
    }
  }

  // Iteration: atoms outside every aromatic ring are excluded, and so are aromatic atoms
  // with a double bond that no aromatic ring contains. True when such an atom was found.
  bool ExcludeExocyclicDoubleBonds() {
    bool changed = false;
    for (const unsigned atom : atoms_) {
      if (atomMark_[atom] == 0) {
        electrons_[atom] = kAromaticExcluded;
        continue;
      }
      for (std::size_t i = doubleBonds_[atom].begin; i != doubleBonds_[atom].end; ++i) {
        if (bondMark_[doubles_[i]] == 0) {
          electrons_[atom] = kAromaticExcluded;
          changed = true;
          break;
        }
      }
    }
    return changed;
  }

  // FindClosureAtoms' frames.
  struct ClosureFrame {
    unsigned atom;
    unsigned inBond;
    std::size_t next;
  };
  // FindOne's frames.
  struct PathFrame {
    unsigned atom;
    unsigned inBond;
    unsigned sum;  // electrons of the path up to and including the atom
    std::uint8_t saved;
    std::size_t next;
  };

  QZMolBase* mol_ = nullptr;
  unsigned atomBound_ = 0;
  unsigned bondBound_ = 0;
  std::vector<unsigned> atoms_;  // live atom indices in molecule order
  std::vector<std::uint8_t> electrons_;
  std::vector<std::uint8_t> state_;
  std::vector<std::uint8_t> atomMark_;
  std::vector<std::uint8_t> bondMark_;
  std::vector<Link> links_;       // the ring bonds of every atom, atom after atom
  std::vector<Range> ringLinks_;  // by atom: its entries in links_
  std::vector<unsigned> doubles_;     // the double bonds of every atom (iteration only)
  std::vector<Range> doubleBonds_;    // by atom: its entries in doubles_
  std::vector<RingBond> ringBonds_;  // ring bonds in molecule order
  std::vector<unsigned> pathAtoms_;
  std::vector<unsigned> pathBonds_;
  std::vector<unsigned> returnLength_;  // by atom and residue: see ComputeReturnWalks
  std::vector<ClosureFrame> closureStack_;
  std::vector<PathFrame> pathStack_;
  std::vector<std::pair<unsigned, unsigned>> walkQueue_;  // ComputeReturnWalks' queue
};

// The search of the calling thread, whose arrays are kept from one molecule to the next:
// making them afresh for each molecule cost a good part of the perception. A molecule
// larger than kKeptBound atoms or bonds gets a search of its own, so that the thread does
// not hold on to its arrays.
constexpr unsigned kKeptBound = 4096;

[[gnu::noinline]] AromaticRingSearch& ThreadSearch() {
  thread_local AromaticRingSearch search;
  return search;
}

// Ratio of ring bonds to ring atoms of the whole molecule, and whether some ring system
// on its own reaches 1.3 (a bond counts in the system of its begin atom).
bool DenselyFused(const QZMolBase& mol, unsigned ringAtoms) {
  const unsigned ringBonds = QZCountBonds(mol, QZBondIsInRing());
  const double ratio = static_cast<double>(ringBonds) / ringAtoms;
  if (ratio >= 1.3) return true;
  if (ratio < 1.2) return false;
  const unsigned bound = mol.GetMaxAtomIdx();
  std::vector<int> systems(bound);
  const unsigned count = QZDetermineRingSystems(mol, systems.data());
  if (count <= 1) return false;
  std::vector<unsigned> atoms(count + 1, 0), bonds(count + 1, 0);
  for (unsigned i = 0; i < bound; ++i) ++atoms[static_cast<unsigned>(systems[i])];
  std::unique_ptr<QZBondIter> iter(mol.GetBonds(QZBondIsInRing()));
  for (; iter->IsValid(); iter->Next()) {
    const unsigned begin = iter->Target()->GetBeginIdx();
    if (begin < bound) ++bonds[static_cast<unsigned>(systems[begin])];
  }
  for (unsigned s = 1; s <= count; ++s)
    if (atoms[s] != 0 && static_cast<double>(bonds[s]) / atoms[s] >= 1.3) return true;
  return false;
}

// Large polycyclic molecules (fullerenes, graphite-like sheets) would make the path
// enumeration explode; their ring size is limited by how many independent rings they have.
unsigned RingSizeLimit(const QZMolBase& mol, unsigned size, unsigned ringAtoms) {
  const unsigned smaller = std::min(size, ringAtoms);
  if (smaller < kRingSizeCheck) return smaller;
  const unsigned bound = mol.GetMaxAtomIdx();
  std::vector<int> parts(bound);
  const long long components = QZDetermineComponents(mol, parts.data());
  const long long cyclomatic = static_cast<long long>(mol.NumBonds()) - mol.NumAtoms() + components;
  unsigned limit = smaller;
  if (cyclomatic >= 15) limit = kRingSizeCheck;
  if (cyclomatic >= 30 && DenselyFused(mol, ringAtoms)) limit = kDenseRingLimit;
  return limit;
}

}  // namespace

void QZAssignAromaticFlags(QZMolBase& mol, unsigned model, bool overwrite, unsigned maxRingSize, bool iterate) {
  if (model > kHighestModel) {
    QZSystem::QZGlobalErrorHandler.Error(
        "QZAssignAromaticFlags() called with an invalid aromaticity model value: %u", model);
    return;
  }
  if (mol.IsPerceived(PerceivedFlag::Aromaticity) && StoredModel(mol) == model) return;
  // Model 0 is perceived like any other, so that later perception keeps it.
  mol.SetPerceived(PerceivedFlag::Aromaticity, true);
  mol.SetData<unsigned>(QZSystem::QZTagAromaticModel, model);
  mol.SetPerceived(PerceivedFlag::Chirality | PerceivedFlag::Hybridization, false);
  if (model == AromaticityModel::Undefined) {
    SetAllFlags(mol, false);
    return;
  }
  QZAssignRingFlags(mol);

  if (mol.GetMaxAtomIdx() == 0) return;
  if (!AnyRingAtom(mol)) {
    SetAllFlags(mol, false);
    return;
  }
  std::unique_ptr<AromaticRingSearch> own;
  if (mol.GetMaxAtomIdx() > kKeptBound || mol.GetMaxBondIdx() > kKeptBound) own = std::make_unique<AromaticRingSearch>();
  AromaticRingSearch& search = own != nullptr ? *own : ThreadSearch();
  search.Prepare(mol, model, iterate);
  // Without an atom that may be aromatic no ring is found: the flags are cleared as the
  // search would leave them, without the search.
  if (!search.AnyEligible()) {
    if (overwrite) SetAllFlags(mol, false);
    return;
  }
  unsigned limit = maxRingSize != 0 ? maxRingSize : mol.NumAtoms();
  if (limit >= kRingSizeCheck) limit = RingSizeLimit(mol, limit, QZCountAtoms(mol, QZAtomIsInRing()));
  search.Run(limit, iterate);
  search.Apply(overwrite);
}

void QZClearAromaticFlags(QZMolBase& mol) {
  SetAllFlags(mol, false);
  mol.SetData<unsigned>(QZSystem::QZTagAromaticModel, 0u);
}

}  // namespace QZChem
