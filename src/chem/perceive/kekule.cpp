#include "chem/perceive/kekule.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_elements.h"
#include "chem/model/valence.h"
#include "chem/perceive/graph_matching.h"
#include "system/error_handler.h"
#include "system/stack_array.h"

namespace QZChem {

namespace {

// Bond decision levels: 0 undecided, 1 fixed, 2 and above the search level that
// decided it. Atom states: -1 on no aromatic bond, 0 needs one double bond, 1 can take
// none, 2 and above the level at which it got its double bond or was closed.
constexpr std::int32_t kUndecided = 0;
constexpr std::int32_t kFixed = 1;
constexpr std::int32_t kNeedsDouble = 0;
constexpr std::int32_t kClosed = 1;

// Search steps (decisions and propagated bonds) a system may take before the search
// gives way to a maximum matching (which answers exactly, but picks its own structure
// among several). Ordinary systems need a few steps per bond; only
// crafted or pathological systems, where backtracking would take exponential time,
// come near this.
constexpr std::size_t kBaseStepBudget = 100000;
constexpr std::size_t kStepBudgetPerBond = 64;

struct Link {
  unsigned bond;
  unsigned nbr;
};

constexpr unsigned kNone = 0xffffffffu;

// An undoable change of the search (see KekuleSearch).
enum class Slot : std::uint8_t { State, Level, Order };
struct Change {
  Slot slot;
  unsigned index;
  std::int32_t old;
};

// A search frame: the bond decided at this depth and which branch is next.
struct Frame {
  std::size_t pos;
  std::int32_t level;
  std::size_t mark;
  int phase;  // 0 try double, 1 try single, 2 both failed
};

// A propagation frame: the atom, and for a satisfied atom the next of its links to
// close (kFresh until the atom has been looked at).
struct PropFrame {
  unsigned atom;
  std::size_t next;
};

// The search's work arrays. Those of the calling thread are kept from one molecule to
// the next (ThreadWork): making them afresh for each molecule cost more than most
// searches.
struct KekuleWork {
  std::vector<std::pair<unsigned, unsigned>> ends;
  std::vector<unsigned> linkStarts;  // by atom, its first link; one more at the end
  std::vector<Link> links;
  std::vector<unsigned> next;
  std::vector<bool> collected;
  std::vector<Change> trail;
  std::vector<PropFrame> propagation;
  std::vector<Frame> frames;
  std::vector<unsigned> system;
  std::vector<unsigned> stack;
};

// A molecule larger than this (atoms or bonds) gets arrays of its own, so that the thread
// does not hold on to them.
constexpr unsigned kKeptBound = 4096;

[[gnu::noinline]] KekuleWork& ThreadWork() {
  thread_local KekuleWork work;
  return work;
}

// One search over the caller's arrays. Every change to a state, level or order goes on
// a trail, so that undoing a decision removes exactly what followed from it.
class KekuleSearch {
 public:
  KekuleSearch(QZBondBase* const* bonds, std::int32_t* states, unsigned atomBound, std::int32_t* levels,
               unsigned bondBound, std::uint8_t* orders, KekuleWork& work)
      : bonds_(bonds), states_(states), atomBound_(atomBound), levels_(levels), bondBound_(bondBound),
        orders_(orders), ends_(work.ends), linkStarts_(work.linkStarts), links_(work.links), collected_(work.collected),
        trail_(work.trail), propagation_(work.propagation), frames_(work.frames), system_(work.system),
        stack_(work.stack) {
    ends_.resize(bondBound);
    linkStarts_.assign(std::size_t{atomBound} + 1, 0);
    collected_.assign(bondBound, false);
    trail_.clear();
    // Each atom's links in the order of the bonds: counted, then filed.
    for (unsigned i = 0; i < bondBound_; ++i) {
      ends_[i] = {kNone, kNone};
      const QZBondBase* bond = bonds_[i];
      if (bond == nullptr) continue;
      const QZAtomBase* begin = bond->GetBeginAtom();
      const QZAtomBase* end = bond->GetEndAtom();
      if (begin == nullptr || end == nullptr) continue;
      const unsigned b = begin->GetIdx();
      const unsigned e = end->GetIdx();
      if (b >= atomBound_ || e >= atomBound_ || b == e) continue;
      ends_[i] = {b, e};
      ++linkStarts_[b + 1];
      ++linkStarts_[e + 1];
    }
    for (unsigned a = 0; a < atomBound_; ++a) linkStarts_[a + 1] += linkStarts_[a];
    links_.resize(linkStarts_[atomBound_]);
    std::vector<unsigned>& next = work.next;
    next.assign(linkStarts_.begin(), linkStarts_.end() - 1);
    for (unsigned i = 0; i < bondBound_; ++i) {
      const auto [b, e] = ends_[i];
      if (b == kNone) continue;
      links_[next[b]++] = {i, e};
      links_[next[e]++] = {i, b};
    }
  }

  // True when some atom that needs a double bond has no free bond left to take it.
  bool HasStrandedAtom() const {
    for (unsigned a = 0; a < atomBound_; ++a) {
      if (states_[a] != kNeedsDouble || Links(a).empty()) continue;
      bool free = false;
      for (const Link& link : Links(a)) free = free || Free(link.bond);
      if (!free) return true;
    }
    return false;
  }

  bool Run() {
    bool result = true;
    std::int32_t base = 2;
    for (unsigned i = 0; i < bondBound_; ++i) {
      if (!Free(i) || collected_[i]) continue;
      const std::vector<unsigned>& system = CollectSystem(i);
      if (!SolveSystem(system, base)) result = false;
      base += static_cast<std::int32_t>(system.size());
    }
    return result;
  }

 private:
  static constexpr std::size_t kFresh = static_cast<std::size_t>(-1);

  std::span<const Link> Links(unsigned atom) const {
    return {links_.data() + linkStarts_[atom], links_.data() + linkStarts_[atom + 1]};
  }

  bool Free(unsigned bond) const {
    return bonds_[bond] != nullptr && levels_[bond] == kUndecided && ends_[bond].first != kNone;
  }

  void SetState(unsigned atom, std::int32_t value) {
    trail_.push_back({Slot::State, atom, states_[atom]});
    states_[atom] = value;
  }
  void SetLevel(unsigned bond, std::int32_t value) {
    trail_.push_back({Slot::Level, bond, levels_[bond]});
    levels_[bond] = value;
  }
  void SetOrder(unsigned bond, std::uint8_t value) {
    trail_.push_back({Slot::Order, bond, orders_[bond]});
    orders_[bond] = value;
  }
  void Undo(std::size_t mark) {
    while (trail_.size() > mark) {
      const Change& c = trail_.back();
      switch (c.slot) {
        case Slot::State: states_[c.index] = c.old; break;
        case Slot::Level: levels_[c.index] = c.old; break;
        case Slot::Order: orders_[c.index] = static_cast<std::uint8_t>(c.old); break;
      }
      trail_.pop_back();
    }
  }

  // The free bonds reachable from the first one through their atoms, by bond index (in
  // the work array, valid until the next call). An explicit stack: a system may be as
  // large as the molecule.
  const std::vector<unsigned>& CollectSystem(unsigned first) {
    std::vector<unsigned>& system = system_;
    std::vector<unsigned>& stack = stack_;
    system.clear();
    stack.assign(1, first);
    collected_[first] = true;
    while (!stack.empty()) {
      const unsigned bond = stack.back();
      stack.pop_back();
      system.push_back(bond);
      for (const unsigned atom : {ends_[bond].first, ends_[bond].second}) {
        for (const Link& link : Links(atom)) {
          if (collected_[link.bond] || !Free(link.bond)) continue;
          collected_[link.bond] = true;
          stack.push_back(link.bond);
        }
      }
    }
    std::sort(system.begin(), system.end());
    return system;
  }

  bool SolveSystem(const std::vector<unsigned>& system, std::int32_t base) {
    const std::size_t start = trail_.size();
    steps_ = 0;
    budget_ = kBaseStepBudget + kStepBudgetPerBond * system.size();
    exhausted_ = false;
    if (Search(system, base)) {
      trail_.clear();
      return true;
    }
    // A failed search leaves the remains of its last attempt, where a bond may have
    // been made double next to an atom that already had its double bond. A maximum
    // matching gives instead as many double bonds as the system can hold, consistently
    // placed; it also answers a search that ran out of steps.
    Undo(start);
    trail_.clear();
    return SolveByMatching(system, base);
  }

  // The first free bond of the system at or after position from; system.size() if none.
  std::size_t NextFree(const std::vector<unsigned>& system, std::size_t from) const {
    while (from < system.size() && !Free(system[from])) ++from;
    return from;
  }

  // Depth-first over the system's free bonds in index order: each is tried double,
  // then single; propagation decides what follows from each choice.
  bool Search(const std::vector<unsigned>& system, std::int32_t base) {
    std::size_t pos = NextFree(system, 0);
    if (pos == system.size()) return true;
    std::vector<Frame>& frames = frames_;
    frames.assign(1, Frame{pos, base, trail_.size(), 0});
    while (!frames.empty()) {
      if (++steps_ > budget_) {
        exhausted_ = true;
        return false;
      }
      Frame& f = frames.back();
      const unsigned bond = system[f.pos];
      const auto [begin, end] = ends_[bond];
      bool ok;
      if (f.phase == 0) {
        f.phase = 1;
        SetOrder(bond, 2);
        SetLevel(bond, f.level);
        SetState(begin, f.level + 1);
        SetState(end, f.level + 1);
        ok = Propagate(begin, f.level + 2) && Propagate(end, f.level + 2);
      } else if (f.phase == 1) {
        f.phase = 2;
        Undo(f.mark);
        SetOrder(bond, 1);
        SetLevel(bond, f.level);
        ok = Propagate(begin, f.level + 2) && Propagate(end, f.level + 2);
      } else {
        frames.pop_back();
        continue;
      }
      if (exhausted_) return false;
      if (!ok) continue;
      const std::size_t next = NextFree(system, f.pos + 1);
      if (next == system.size()) return true;
      frames.push_back({next, f.level + 3, trail_.size(), 0});
    }
    return false;
  }

  // What follows from a decision at an atom: a satisfied or closed atom closes its
  // other free bonds (single), an atom that still needs its double bond and has one
  // free bond left takes it; the bonds' other ends follow in turn. False on a
  // contradiction. An explicit stack: a chain of consequences may cross a whole system.
  bool Propagate(unsigned start, std::int32_t level) {
    std::vector<PropFrame>& stack = propagation_;
    stack.assign(1, PropFrame{start, kFresh});
    while (!stack.empty()) {
      if (++steps_ > budget_) {
        exhausted_ = true;
        return false;
      }
      PropFrame& f = stack.back();
      const std::span<const Link> links = Links(f.atom);
      if (f.next == kFresh) {
        unsigned freeCount = 0;
        const Link* only = nullptr;
        for (const Link& link : links) {
          if (!Free(link.bond)) continue;
          ++freeCount;
          only = &link;
        }
        if (freeCount == 0) {
          if (states_[f.atom] == kNeedsDouble) return false;
          stack.pop_back();
          continue;
        }
        if (states_[f.atom] != kNeedsDouble) {
          f.next = 0;
        } else if (freeCount == 1) {
          SetState(f.atom, level);
          SetOrder(only->bond, 2);
          SetLevel(only->bond, level);
          if (states_[only->nbr] != kNeedsDouble) return false;
          SetState(only->nbr, level);
          f = {only->nbr, kFresh};
          continue;
        } else {
          stack.pop_back();
          continue;
        }
      }
      while (f.next < links.size() && !Free(links[f.next].bond)) ++f.next;
      if (f.next == links.size()) {
        stack.pop_back();
        continue;
      }
      const Link link = links[f.next++];
      SetOrder(link.bond, 1);
      SetLevel(link.bond, level);
      stack.push_back({link.nbr, kFresh});
    }
    return true;
  }

  // A maximum matching of the system's atoms over its bonds: double bonds where it
  // matches, single elsewhere. True when every atom of the system is matched.
  bool SolveByMatching(const std::vector<unsigned>& system, std::int32_t base) {
    std::vector<unsigned> local(atomBound_, kNone);
    std::vector<unsigned> atoms;
    std::vector<std::pair<unsigned, unsigned>> edges;
    auto localOf = [&](unsigned atom) {
      if (local[atom] == kNone) {
        local[atom] = static_cast<unsigned>(atoms.size());
        atoms.push_back(atom);
      }
      return local[atom];
    };
    for (const unsigned bond : system) edges.emplace_back(localOf(ends_[bond].first), localOf(ends_[bond].second));
    const std::vector<int> mate = QZMaximumMatching(static_cast<unsigned>(atoms.size()), edges);
    std::vector<bool> placed(atoms.size(), false);
    for (std::size_t i = 0; i < system.size(); ++i) {
      const unsigned bond = system[i];
      const auto [a, b] = edges[i];
      const bool doubled = mate[a] == static_cast<int>(b) && !placed[a] && !placed[b];
      if (doubled) {
        placed[a] = placed[b] = true;
        states_[atoms[a]] = base + 1;
        states_[atoms[b]] = base + 1;
      }
      orders_[bond] = doubled ? 2 : 1;
      levels_[bond] = base;
    }
    for (const bool p : placed)
      if (!p) return false;
    return true;
  }

  QZBondBase* const* bonds_;
  std::int32_t* states_;
  unsigned atomBound_;
  std::int32_t* levels_;
  unsigned bondBound_;
  std::uint8_t* orders_;
  std::vector<std::pair<unsigned, unsigned>>& ends_;
  std::vector<unsigned>& linkStarts_;  // by atom, its first link; one more at the end
  std::vector<Link>& links_;
  std::vector<bool>& collected_;
  std::vector<Change>& trail_;
  std::vector<PropFrame>& propagation_;  // Propagate's stack
  std::vector<Frame>& frames_;           // Search's stack
  std::vector<unsigned>& system_;        // CollectSystem's answer
  std::vector<unsigned>& stack_;         // CollectSystem's stack
  std::size_t steps_ = 0;
  std::size_t budget_ = 0;
  bool exhausted_ = false;
};

// The largest valence at which an atom may still take a double bond in an aromatic
// system, by element and charge; 0 when it never takes one. v is the atom's valence with
// aromatic bonds counted 1. Its default valence, except where an aromatic system allows
// a different one.
unsigned AllowedValence(unsigned element, int charge, unsigned v) {
  switch (charge) {
    case -1:
      // The boron group's anions (B- Al- Ga- In- Tl-) take their double bond like the
      // carbon they are isoelectronic with: the default valence table's 4.
      switch (element) {
        case 16: case 34: case 52: case 84: return 3;  // S Se Te Po
        default: break;
      }
      break;
    case 0:
      if (element == 33 || element == 53) return 3;  // As I
      break;
    case 1:
      if (element == 33) return 3;  // As
      break;
    default:
      return 0;
  }
  return QZDefaultValence(element, charge, v);
}

// Atoms off the aromatic bonds, and aromatic atoms already at their allowed valence,
// can take no double bond.
void MarkAvailableAtoms(const QZMolBase& mol, std::int32_t* states, unsigned atomBound) {
  for (unsigned i = 0; i < atomBound; ++i)
    if (states[i] != kNeedsDouble) states[i] = kClosed;
  QZForEachAtom(mol, [&](auto* atom) {
    const unsigned idx = atom->GetIdx();
    if (idx >= atomBound || states[idx] != kNeedsDouble) return true;
    const unsigned v = atom->GetValence();
    if (v >= AllowedValence(atom->GetAtomicNum(), atom->GetFormalCharge(), v)) states[idx] = kClosed;
    return true;
  });
}

// A search over the caller's arrays with the thread's work arrays, or arrays of its own
// for a large molecule.
bool RunSearch(QZBondBase* const* bonds, std::int32_t* atomStates, unsigned atomBound, std::int32_t* levels,
               unsigned bondBound, std::uint8_t* orders, bool* stranded) {
  std::unique_ptr<KekuleWork> own;
  if (atomBound > kKeptBound || bondBound > kKeptBound) own = std::make_unique<KekuleWork>();
  KekuleSearch search(bonds, atomStates, atomBound, levels, bondBound, orders, own != nullptr ? *own : ThreadWork());
  // An atom that needs a double bond but whose aromatic bonds all lead to atoms that
  // can take none has no Kekulé structure, even though no search ever meets it.
  if (stranded != nullptr) *stranded = search.HasStrandedAtom();
  return search.Run();
}

// Bond is QZBondBase, or the graph bond class (the molecule a graph molecule) whose
// calls need no virtual dispatch.
template <class Bond>
bool Kekulize(QZMolBase& mol) {
  const unsigned atomBound = mol.GetMaxAtomIdx();
  const unsigned bondBound = mol.GetMaxBondIdx();
  QZSystem::QZStackArray<QZBondBase*> bonds(bondBound);
  QZSystem::QZStackArray<std::int32_t> levels(bondBound);
  QZSystem::QZStackArray<std::uint8_t> orders(bondBound);
  QZSystem::QZStackArray<std::int32_t> states(atomBound);
  for (unsigned i = 0; i < bondBound; ++i) {
    bonds[i] = nullptr;
    levels[i] = kFixed;
    orders[i] = 1;
  }
  for (unsigned i = 0; i < atomBound; ++i) states[i] = -1;

  bool aromatic = false;
  const bool valid = QZForEachBond(mol, [&](auto* bond) {
    const int type = bond->GetIntType();
    if (type < 1 || type > QZAromaticBondIntType) {
      QZSystem::QZGlobalErrorHandler.Warning("QZKekulize invalid integer bond type!");
      return false;
    }
    if (type != QZAromaticBondIntType) {
      bond->SetOrder(static_cast<unsigned>(type));
      return true;
    }
    bond->SetOrder(1);
    const unsigned begin = QZBeginIdx(*bond);
    const unsigned end = QZEndIdx(*bond);
    const unsigned idx = bond->GetIdx();
    // A half-made bond (an end not set has an invalid index) joins no system; it stays
    // single.
    if (idx >= bondBound || begin >= atomBound || end >= atomBound) return true;
    states[begin] = kNeedsDouble;
    states[end] = kNeedsDouble;
    bonds[idx] = bond;
    levels[idx] = kUndecided;
    aromatic = true;
    return true;
  });
  if (!valid) return false;
  if (!aromatic) return true;

  MarkAvailableAtoms(mol, states.data(), atomBound);
  for (unsigned i = 0; i < bondBound; ++i) {
    if (bonds[i] == nullptr) continue;
    const Bond& bond = static_cast<const Bond&>(*bonds[i]);
    if (states[QZBeginIdx(bond)] != kNeedsDouble || states[QZEndIdx(bond)] != kNeedsDouble) levels[i] = kFixed;
  }

  bool stranded = false;
  const bool solved = RunSearch(bonds.data(), states.data(), atomBound, levels.data(), bondBound, orders.data(), &stranded);

  for (unsigned i = 0; i < bondBound; ++i)
    if (bonds[i] != nullptr) static_cast<Bond*>(bonds[i])->SetOrder(orders[i]);
  return solved && !stranded;
}

}  // namespace

bool QZKekuleSearchBySystem(QZBondBase* const* bonds, std::int32_t* atomStates, unsigned atomBound,
                            std::int32_t* levels, unsigned bondBound, std::uint8_t* orders) {
  if (bonds == nullptr || atomStates == nullptr || levels == nullptr || orders == nullptr) return bondBound == 0;
  return RunSearch(bonds, atomStates, atomBound, levels, bondBound, orders, nullptr);
}

bool QZKekulize(QZMolBase& mol) {
  if (QZGraphStoreOf(mol) != nullptr) return Kekulize<QZGraphBond>(mol);
  return Kekulize<QZBondBase>(mol);
}

}  // namespace QZChem
