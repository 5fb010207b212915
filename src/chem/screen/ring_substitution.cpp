/*
 * Finds substituted atoms a given number of bonds apart on rings of n atoms, in molecules and in
 * query graphs, with optional tests on the substituents or on the ring atoms.
 * QZScreenNumberRingSizeSystems comes first: it numbers the systems of joined rings from 1 and
 * stores the number per atom index and per bond index, with 0 for none. The pair functions take
 * back that count and both arrays, and need the same graph and the same n. Molecule and query
 * versions share the templates here and differ in the distance object and atom tests they hand in.
 * A distance object keeps the current system as state, so Enter has to run before it is asked
 * about a pair.
 */
#include "chem/screen/ring_substitution.h"

#include <memory>
#include <set>
#include <utility>

#include "chem/model/atom_walk.h"
#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/carbon_grid.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/internal/query_count.h"
#include "chem/screen/ring_searches.h"
#include "chem/search/query_atom.h"
#include "system/bit_vector.h"

namespace QZChem {

using ScreenDetail::AsQueryAtom;
using ScreenDetail::ElementsWithin;
using ScreenDetail::FixesElement;

namespace {

// The atoms of one system and its branch atoms, in atom order.
struct RingSystem {
  std::vector<QZAtomBase*> atoms;
  // A subset of atoms. The pointers belong to the target, so a RingSystem must not outlive it.
  std::vector<QZAtomBase*> branches;
};

// An index past the end of the array reads as 0, the number for no system, so short or empty
// arrays are allowed.
std::uint32_t PartOf(const QZScreenRingParts& parts, unsigned idx) { return idx < parts.size() ? parts[idx] : 0; }

std::vector<RingSystem> CollectSystems(const QZMolBase& target, std::uint32_t count,
                                       const QZScreenRingParts& atomParts) {
  std::vector<RingSystem> systems(count);
  // A branch atom is one that fails the degree-two test, not one with a known substituent. A
  // fusion atom with three heavy neighbours is therefore a branch too, even when nothing hangs off
  // the ring system.
  const QZHasHvyDegree degreeTwo(2);
  const std::unique_ptr<QZAtomIter> atoms(target.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    const std::uint32_t part = PartOf(atomParts, atom->GetIdx());
    // System numbers start at 1 and the vector at 0. Without this test part 0 would wrap the index
    // below, and a number above count would run past the end.
    if (part == 0 || part > count) continue;
    systems[part - 1].atoms.push_back(atom);
    if (!degreeTwo(*atom)) systems[part - 1].branches.push_back(atom);
  }
  return systems;
}

// Takes ownership of the iterator and deletes it on return, so a caller must not use it again.
std::vector<QZAtomBase*> PathAtoms(QZAtomIter* owned) {
  const std::unique_ptr<QZAtomIter> it(owned);
  std::vector<QZAtomBase*> atoms;
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

// Whether some simple path of d atoms joins x to y over bonds of the part.
bool HasSimplePath(const QZAtomBase* x, const QZAtomBase* y, unsigned d, const QZScreenRingParts& bondParts,
                   std::uint32_t part) {
  // Here d counts atoms, ends included, so a bonds apart means d = a + 1. The search goes depth
  // first with its own stack, where each step keeps its atom and the bonds still to try, and it
  // never holds d atoms or more. For d = 4 on a six-ring it stacks x and two atoms and then
  // accepts y as the fourth.
  if (x == y || d < 2) return false;
  struct Step {
    const QZAtomBase* atom;
    std::unique_ptr<QZBondIter> bonds;
  };
  std::vector<Step> path;
  path.push_back({x, std::unique_ptr<QZBondIter>(x->GetBonds())});
  while (!path.empty()) {
    Step& top = path.back();
    if (!top.bonds->IsValid()) {
      path.pop_back();
      continue;
    }
    const QZBondBase* bond = top.bonds->Target();
    // The iterator moves on before any continue or push, so each bond is tried once when the walk
    // comes back to this step. The push at the end of the loop may move the vector's storage,
    // after which top must not be used.
    top.bonds->Next();
    if (PartOf(bondParts, bond->GetIdx()) != part) continue;
    const QZAtomBase* next = bond->GetNbr(top.atom);
    if (next == nullptr) continue;
    bool onPath = false;
    // The path is at most d - 1 atoms long, so a plain scan serves to keep it simple.
    for (const Step& step : path) onPath = onPath || step.atom == next;
    if (onPath) continue;
    // The next atom would be number d, so it either is y or ends this branch of the walk.
    if (path.size() + 1 == d) {
      if (next == y) return true;
      continue;
    }
    // Reaching y too early is no hit, and y is not stacked either: a simple path that passes
    // through y cannot end there.
    if (next != y) path.push_back({next, std::unique_ptr<QZBondIter>(next->GetBonds())});
  }
  return false;
}

// Distance on a molecule: any simple path over the system's bonds.
class MoleculeDistance {
 public:
  // Keeps a reference to bondParts, which must outlive this object.
  MoleculeDistance(const QZScreenRingParts& bondParts, unsigned a) : bondParts_(bondParts), atoms_(a + 1) {}
  // Until this is called part_ is 0, which would match the bonds that lie outside the numbered
  // systems.
  void Enter(std::uint32_t part) { part_ = part; }
  bool operator()(QZAtomBase* x, QZAtomBase* y) const { return HasSimplePath(x, y, atoms_, bondParts_, part_); }

 private:
  const QZScreenRingParts& bondParts_;
  unsigned atoms_;
  std::uint32_t part_ = 0;
};

// Distance on a query graph: the shortest path over the system's bonds (and its second
// path for para).
class QueryDistance {
 public:
  QueryDistance(const QZScreenRingParts& bondParts, unsigned a, unsigned n)
      : parts_(bondParts.begin(), bondParts.end()), atoms_(a + 1), n_(n) {}
  // Builds the predicate for the bonds to stay off, which are those not in the given part. It is
  // rebuilt for each system, so the templates call it once per system rather than once per pair.
  void Enter(std::uint32_t part) {
    const QZPartPredT<QZBondBase> inPart(parts_.data(), static_cast<unsigned>(parts_.size()),
                                         static_cast<int>(part));
    excluded_ = std::make_unique<QZSystem::QZNot<QZBondBase>>(inPart);
  }
  // Dereferences excluded_, which is null until the first Enter.
  bool operator()(QZAtomBase* x, QZAtomBase* y) const {
    return QZScreenHasRingPathOfLength(x, y, *excluded_, n_, atoms_);
  }

 private:
  // The part numbers again as int, the element type whose pointer goes to the bond predicate.
  std::vector<int> parts_;
  unsigned atoms_;
  unsigned n_;
  std::unique_ptr<QZSystem::QZNot<QZBondBase>> excluded_;
};

// Whether the atom has a neighbour passing the test; on a single-ring system (inside
// true) neighbours inside the system are passed over.
template <class Test>
bool HasSubstituent(const QZAtomBase& atom, bool skipInside, const QZScreenRingParts& atomParts,
                    std::uint32_t part, const Test& test) {
  const std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZAtomBase* neighbour = bonds->Target()->GetNbr(&atom);
    if (neighbour == nullptr) continue;
    // Without this a lone ring's own atoms would count as substituents of their neighbours. In a
    // larger system they do count, because a neighbour in the system may belong to another ring.
    // With n = 6, benzene has 6 atoms and skips them, while naphthalene has 10 and tests them.
    if (skipInside && PartOf(atomParts, neighbour->GetIdx()) == part) continue;
    if (test(*neighbour)) return true;
  }
  return false;
}

// Calls pair(x, y, singleRing, part) for every pair of branch atoms a bonds apart that
// passes wanted(x, y, singleRing, part) (asked first, as it is cheaper than the distance),
// system by system, until pair answers true; the number of pairs it was called for
// (stopping at the first true).
template <class Distance, class Wanted, class Pair>
std::uint32_t VisitBranchPairs(const QZMolBase& target, std::uint32_t count, unsigned n,
                               const QZScreenRingParts& atomParts, Distance& apart, const Wanted& wanted,
                               const Pair& pair) {
  if (count == 0) return 0;
  std::uint32_t pairs = 0;
  const std::vector<RingSystem> systems = CollectSystems(target, count, atomParts);
  for (std::uint32_t p = 1; p <= count; ++p) {
    const RingSystem& system = systems[p - 1];
    if (system.branches.size() < 2) continue;
    bool entered = false;
    // A system with exactly n atoms is taken as one ring, which is why n must be the size used for
    // the numbering.
    const bool singleRing = system.atoms.size() == n;
    for (std::size_t i = 0; i < system.branches.size(); ++i) {
      for (std::size_t j = i + 1; j < system.branches.size(); ++j) {
        QZAtomBase* x = system.branches[i];
        QZAtomBase* y = system.branches[j];
        // The indices i < j give each unordered pair once, so wanted and pair must not depend on
        // which atom comes first.
        if (!wanted(*x, *y, singleRing, p)) continue;
        // Enter is put off until a pair is wanted, so a system without one never pays for the bond
        // predicate of QueryDistance.
        if (!entered) {
          apart.Enter(p);
          entered = true;
        }
        if (!apart(x, y)) continue;
        // Counted before pair is asked, so the pair that stops the visit is included and a result
        // other than 0 means that one was found.
        ++pairs;
        if (pair(*x, *y, singleRing, p)) return pairs;
      }
    }
  }
  return pairs;
}

// Every pair of branch atoms.
bool AnyPair(const QZAtomBase&, const QZAtomBase&, bool, std::uint32_t) { return true; }

// Whether some branch atom a bonds from a system atom passing isRing has a substituent
// passing isSubstituent.
template <class Distance, class IsRing, class IsSubstituent>
bool HasRingAtomWithBranch(const QZMolBase& target, std::uint32_t count, unsigned n,
                           const QZScreenRingParts& atomParts, Distance& apart, const IsRing& isRing,
                           const IsSubstituent& isSubstituent) {
  if (count == 0) return false;
  const std::vector<RingSystem> systems = CollectSystems(target, count, atomParts);
  for (std::uint32_t p = 1; p <= count; ++p) {
    const RingSystem& system = systems[p - 1];
    // Ring atoms need not be branches, so they are taken from the whole system. A branch atom that
    // also passes isRing is not matched with itself, as both distances answer false for x == y.
    std::vector<QZAtomBase*> ringAtoms;
    for (QZAtomBase* atom : system.atoms)
      if (isRing(*atom)) ringAtoms.push_back(atom);
    if (ringAtoms.empty() || system.branches.empty()) continue;
    apart.Enter(p);
    const bool singleRing = system.atoms.size() == n;
    for (QZAtomBase* branch : system.branches) {
      // The substituent test depends on the branch alone, so it is made once, ahead of the
      // distance to each ring atom.
      if (!HasSubstituent(*branch, singleRing, atomParts, p, isSubstituent)) continue;
      for (QZAtomBase* ringAtom : ringAtoms)
        if (apart(branch, ringAtom)) return true;
    }
  }
  return false;
}

const QZSystem::QZBitVector& NonHCElements() {
  // Built on the first call and shared from then on, as this is asked for one neighbour after
  // another.
  static const QZSystem::QZBitVector set = QZMakeNonHCElementSet();
  return set;
}

// A query atom passes when its expression fixes the element. One that leaves the element open, or
// an atom that is no query atom, answers false.
bool QueryAtomFixes(const QZAtomBase& atom, int element) {
  const QZQAtomBase* q = AsQueryAtom(&atom);
  return q != nullptr && FixesElement(q->GetExpr(), element);
}

// Asks whether the elements the expression allows lie within the set without carbon and hydrogen,
// so no single element has to be fixed.
bool QueryAtomIsHetero(const QZAtomBase& atom) {
  const QZQAtomBase* q = AsQueryAtom(&atom);
  return q != nullptr && ElementsWithin(q->GetExpr(), NonHCElements());
}

bool IsElement(const QZAtomBase& atom, int element) { return static_cast<int>(atom.GetAtomicNum()) == element; }

// Whether one of the pair carries a substituent of z1 and the other one of z2.
template <class Is>
bool CarriesElementPair(const QZAtomBase& x, const QZAtomBase& y, int z1, int z2, bool singleRing,
                        const QZScreenRingParts& atomParts, std::uint32_t part, const Is& is) {
  const auto carries = [&](const QZAtomBase& atom, int z) {
    return HasSubstituent(atom, singleRing, atomParts, part, [&](const QZAtomBase& t) { return is(t, z); });
  };
  // Both ways round are tried, as the pair has no order. With z1 = 8 and z2 = 17, oxygen on x and
  // chlorine on y pass, and so does the reverse. Both elements on x with neither on y fail, since
  // each atom must carry one of them.
  return (carries(x, z1) && carries(y, z2)) || (carries(x, z2) && carries(y, z1));
}

template <class Distance>
bool AnyHeteroPair(const QZMolBase& target, std::uint32_t count, unsigned n, const QZScreenRingParts& atomParts,
                   Distance& apart, bool (*isHetero)(const QZAtomBase&)) {
  // Passed as wanted, so the substituents are checked before the distance; AnyPair in the last
  // place then stops the visit at the first hit.
  const auto bothHetero = [&](const QZAtomBase& x, const QZAtomBase& y, bool singleRing, std::uint32_t p) {
    return HasSubstituent(x, singleRing, atomParts, p, isHetero) &&
           HasSubstituent(y, singleRing, atomParts, p, isHetero);
  };
  return VisitBranchPairs(target, count, n, atomParts, apart, bothHetero, AnyPair) != 0;
}

// The callable takes an atom and an element, which lets IsElement and QueryAtomFixes share this
// body.
template <class Distance, class Is>
bool AnyElementPair(const QZMolBase& target, std::uint32_t count, unsigned n, int z1, int z2,
                    const QZScreenRingParts& atomParts, Distance& apart, const Is& is) {
  const auto carries = [&](const QZAtomBase& x, const QZAtomBase& y, bool singleRing, std::uint32_t p) {
    return CarriesElementPair(x, y, z1, z2, singleRing, atomParts, p, is);
  };
  return VisitBranchPairs(target, count, n, atomParts, apart, carries, AnyPair) != 0;
}

// Wraps the predicate object in a plain function, as AnyHeteroPair takes a function pointer.
bool MoleculeIsHetero(const QZAtomBase& atom) { return QZIsHetero()(atom); }

}  // namespace

std::uint32_t QZScreenNumberRingSizeSystems(const QZMolBase& target, unsigned n, QZScreenRingParts& atomParts,
                                            QZScreenRingParts& bondParts) {
  atomParts.assign(target.GetMaxAtomIdx(), 0);
  QZSystem::QZBitVector atomBits;
  QZSystem::QZBitVector bondBits;
  // On this return atomParts is all 0 but bondParts keeps its earlier contents. The visits above
  // return at count 0 before they read either array.
  if (!QZScreenFindRingsOfSize(target, n, atomBits, bondBits)) return 0;
  std::uint32_t count = 0;
  std::vector<const QZAtomBase*> stack;
  const std::unique_ptr<QZAtomIter> atoms(target.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* start = atoms->Target();
    if (!start->IsInRing() || !atomBits.IsBitOn(start->GetIdx()) || atomParts[start->GetIdx()] != 0) continue;
    // Each atom not yet numbered starts a new system, which is then filled over the marked bonds.
    // Marked rings that share an atom or a bond get one number. In biphenyl with n = 6 the bond
    // between the rings is not marked, so the result is two systems of 6 atoms.
    atomParts[start->GetIdx()] = ++count;
    stack.assign(1, start);
    while (!stack.empty()) {
      const QZAtomBase* atom = stack.back();
      stack.pop_back();
      const std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        const QZBondBase* bond = bonds->Target();
        const QZAtomBase* neighbour = bond->GetNbr(atom);
        if (!bondBits.IsBitOn(bond->GetIdx()) || neighbour == nullptr) continue;
        const unsigned idx = neighbour->GetIdx();
        if (!atomBits.IsBitOn(idx) || atomParts[idx] != 0) continue;
        // Numbered when pushed, not when popped, so no atom gets onto the stack twice.
        atomParts[idx] = count;
        stack.push_back(neighbour);
      }
    }
  }
  bondParts.assign(target.GetMaxBondIdx(), 0);
  const std::unique_ptr<QZBondIter> bonds(target.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    if (!bond->IsInRing() || bond->GetBeginAtom() == nullptr || bond->GetEndAtom() == nullptr) continue;
    const std::uint32_t part = PartOf(atomParts, bond->GetBeginAtom()->GetIdx());
    // Needs both ends in the same system but not a mark on the bond, so a ring bond that the ring
    // search left unmarked can still serve as part of a path. Bonds that leave the system stay 0.
    if (part != 0 && part == PartOf(atomParts, bond->GetEndAtom()->GetIdx())) bondParts[bond->GetIdx()] = part;
  }
  return count;
}

bool QZScreenHasRingPathOfLength(QZAtomBase* x, QZAtomBase* y, const QZBondPred& excluded, unsigned n, unsigned d) {
  if (x == nullptr || y == nullptr || x == y || d < 2) return false;
  // The path includes both ends, so its size compares directly with d.
  const std::vector<QZAtomBase*> path = PathAtoms(QZShortestAtomPath(x, y, excluded));
  if (path.size() == d) return true;
  // If the shortest path has more than d atoms, no path has d. If it has fewer, a second one is
  // tried, but not for d below 4 or n below 6.
  if (path.empty() || path.size() > d || d < 4 || n < 6) return false;
  std::set<const QZBondBase*> used;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) used.insert(path[i]->GetBond(path[i + 1]));
  // Blocks the bonds of the first path to force another route. In a lone six-ring, two atoms two
  // bonds apart give 3 atoms first and 5 the other way round, so d = 5 holds and d = 4 does not.
  // Two routes at most are tried, which makes this narrower than HasSimplePath.
  const QZSystem::QZOr<QZBondBase> avoid(excluded, QZIsMemberPtr<QZBondBase>(std::move(used)));
  return PathAtoms(QZShortestAtomPath(x, y, avoid)).size() == d;
}

std::uint32_t QZScreenCountRingBranchPairs(const QZMolBase& mol, unsigned a, unsigned n, std::uint32_t count,
                                           const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts) {
  // The callback below answers false, so the visit runs to the end and counts each pair. In
  // 1,2,4-trichlorobenzene with n = 6 the three branch atoms give one pair each for a = 1, 2 and
  // 3.
  MoleculeDistance apart(bondParts, a);
  return VisitBranchPairs(mol, count, n, atomParts, apart, AnyPair,
                          [](const QZAtomBase&, const QZAtomBase&, bool, std::uint32_t) { return false; });
}

bool QZScreenHasRingBranchPair(const QZMolBase& mol, unsigned a, unsigned n, std::uint32_t count,
                               const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts) {
  MoleculeDistance apart(bondParts, a);
  // AnyPair stands first as the filter that lets each pair through and then as the callback that
  // stops at the first one found.
  return VisitBranchPairs(mol, count, n, atomParts, apart, AnyPair, AnyPair) != 0;
}

std::uint32_t QZScreenQueryCountRingBranchPairs(const QZQMolBase& query, unsigned a, unsigned n, std::uint32_t count,
                                                const QZScreenRingParts& atomParts,
                                                const QZScreenRingParts& bondParts) {
  // Copies the bond part numbers and, unlike the molecule version, needs n to decide whether a
  // second path is tried.
  QueryDistance apart(bondParts, a, n);
  return VisitBranchPairs(query, count, n, atomParts, apart, AnyPair,
                          [](const QZAtomBase&, const QZAtomBase&, bool, std::uint32_t) { return false; });
}

bool QZScreenQueryHasRingBranchPair(const QZQMolBase& query, unsigned a, unsigned n, std::uint32_t count,
                                    const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts) {
  QueryDistance apart(bondParts, a, n);
  return VisitBranchPairs(query, count, n, atomParts, apart, AnyPair, AnyPair) != 0;
}

bool QZScreenHasHeteroRingBranchPair(const QZMolBase& mol, unsigned a, unsigned n, std::uint32_t count,
                                     const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts) {
  MoleculeDistance apart(bondParts, a);
  return AnyHeteroPair(mol, count, n, atomParts, apart, &MoleculeIsHetero);
}

bool QZScreenQueryHasHeteroRingBranchPair(const QZQMolBase& query, unsigned a, unsigned n, std::uint32_t count,
                                          const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts) {
  QueryDistance apart(bondParts, a, n);
  return AnyHeteroPair(query, count, n, atomParts, apart, &QueryAtomIsHetero);
}

bool QZScreenHasElementRingBranchPair(const QZMolBase& mol, unsigned a, unsigned n, int z1, int z2,
                                      std::uint32_t count, const QZScreenRingParts& atomParts,
                                      const QZScreenRingParts& bondParts) {
  // A carbon grid answers false here before any system is collected.
  if (count == 0 || QZIsCarbonGridMolecule(mol)) return false;
  MoleculeDistance apart(bondParts, a);
  return AnyElementPair(mol, count, n, z1, z2, atomParts, apart, &IsElement);
}

bool QZScreenQueryHasElementRingBranchPair(const QZQMolBase& query, unsigned a, unsigned n, int z1, int z2,
                                           std::uint32_t count, const QZScreenRingParts& atomParts,
                                           const QZScreenRingParts& bondParts) {
  QueryDistance apart(bondParts, a, n);
  return AnyElementPair(query, count, n, z1, z2, atomParts, apart, &QueryAtomFixes);
}

bool QZScreenHasRingElementWithBranch(const QZMolBase& mol, unsigned a, unsigned n, int z, int e,
                                      std::uint32_t count, const QZScreenRingParts& atomParts,
                                      const QZScreenRingParts& bondParts) {
  // z is the element of the ring atom and e that of the substituent. With n = 6, a = 1, z = 7 and
  // e = 17, 2-chloropyridine passes because the carbon with the chlorine is bonded to the
  // nitrogen. 3-Chloropyridine fails for a = 1 and passes for a = 2.
  MoleculeDistance apart(bondParts, a);
  return HasRingAtomWithBranch(
      mol, count, n, atomParts, apart, [z](const QZAtomBase& atom) { return IsElement(atom, z); },
      [e](const QZAtomBase& atom) { return IsElement(atom, e); });
}

bool QZScreenQueryHasRingElementWithBranch(const QZQMolBase& query, unsigned a, unsigned n, int z, int e,
                                           std::uint32_t count, const QZScreenRingParts& atomParts,
                                           const QZScreenRingParts& bondParts) {
  // Both the ring atom and the substituent must have their element fixed by the query; an open
  // atom in either place gives no hit.
  QueryDistance apart(bondParts, a, n);
  return HasRingAtomWithBranch(
      query, count, n, atomParts, apart, [z](const QZAtomBase& atom) { return QueryAtomFixes(atom, z); },
      [e](const QZAtomBase& atom) { return QueryAtomFixes(atom, e); });
}

}  // namespace QZChem
