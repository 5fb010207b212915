/*
 * Counts rings of size n by the elements, bond orders and aromaticity found in them, and looks for
 * fused and bridged ring systems. The ring counts hand a test on one ring path to
 * QZScreenCountKeptRings, with true as its third argument for molecules and false for queries. The
 * query twins swap tests of actual values for tests of what an expression fixes, so an atom or
 * bond left open adds nothing. The element and hetero twins also go through CountWithSplit and can
 * credit a ring that the query only implies by a ring-size test.
 */
#include "chem/screen/ring_content.h"

#include <memory>
#include <vector>

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/rings.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/internal/query_count.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_pattern.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"

namespace QZChem {

using ScreenDetail::AsQueryAtom;
using ScreenDetail::CountWithSplit;
using ScreenDetail::ElementsWithin;
using ScreenDetail::FixedElement;
using ScreenDetail::FixesElement;
using ScreenDetail::FixesValue;
using ScreenDetail::Split;

namespace {

// Ring atoms (bonds) for which test(atom) holds.
template <class Test>
unsigned RingAtoms(const QZScreenRingPath& ring, const Test& test) {
  unsigned count = 0;
  for (const QZAtomBase* atom : ring.atoms) count += test(*atom) ? 1 : 0;
  return count;
}
template <class Test>
unsigned RingBonds(const QZScreenRingPath& ring, const Test& test) {
  unsigned count = 0;
  for (const QZBondBase* bond : ring.bonds) count += test(*bond) ? 1 : 0;
  return count;
}

bool IsElement(const QZAtomBase& atom, int element) { return static_cast<int>(atom.GetAtomicNum()) == element; }
// Anything but carbon and hydrogen counts, halogens included.
bool IsHetero(const QZAtomBase& atom) { return atom.GetAtomicNum() != 6 && atom.GetAtomicNum() != 1; }
bool IsSingle(const QZBondBase& bond) { return bond.GetOrder() == 1; }

// The expression of a query atom (bond); null for any other.
const QZExprBase* AtomExpr(const QZAtomBase& atom) {
  const QZQAtomBase* q = AsQueryAtom(&atom);
  return q != nullptr ? q->GetExpr() : nullptr;
}
const QZExprBase* BondExpr(const QZBondBase& bond) {
  // Ring paths hold base-class pointers, so the type is checked before the cast.
  if (!bond.IsOfType(QZSystem::QZTypeId<QZQBondBase>)) return nullptr;
  return static_cast<const QZQBondBase&>(bond).GetExpr();
}

// A query atom without an expression, or an atom that is no query atom, fixes nothing and answers
// false.
bool FixesAtomElement(const QZAtomBase& atom, int element) {
  const QZExprBase* expr = AtomExpr(atom);
  return expr != nullptr && FixesElement(expr, element);
}
bool FixesSingle(const QZBondBase& bond) {
  const QZExprBase* expr = BondExpr(bond);
  return expr != nullptr && FixesValue(&QZExprImpliedBondOrder, expr, 1);
}

// Works in two steps. A fixed element decides alone, so 7 or 17 passes while 6 and 1 fail. With no
// single element fixed, FixedElement gives 0 and the atom passes only if the elements it allows
// all lie within heteroElements. An atom that could also be carbon therefore does not count.
bool IsQueryHetero(const QZAtomBase& atom) {
  static const QZSystem::QZBitVector heteroElements = QZMakeNOPSElementSet();
  const QZExprBase* expr = AtomExpr(atom);
  if (expr == nullptr) return false;
  const int element = FixedElement(expr);
  if (element != 0) return element != 6 && element != 1;
  return ElementsWithin(expr, heteroElements);
}

// Whether the query atom cannot be of the element.
bool ExcludesElement(const QZAtomBase& atom, int element) {
  const QZExprBase* expr = AtomExpr(atom);
  if (expr == nullptr) return false;
  // Builds the set of all numbers from 0 to 127 but the given one; an expression confined to that
  // set cannot match the element. For element 7 the bits 0 to 6 and 8 to 127 are on. An atom
  // without an expression could be anything and was answered false above.
  QZSystem::QZBitVector others(128);
  for (unsigned z = 0; z < 128; ++z)
    if (static_cast<int>(z) != element) others.SetBitOn(z);
  return ElementsWithin(expr, others);
}

// 1 when an atom off the query graph's rings of n fixes ring size n and passes the test.
template <class Test>
std::uint32_t RingSizeAtom(const QZQMolBase& query, unsigned n, const Test& test) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZQAtomBase& atom = *atoms->Target();
    // Atoms on a query ring of size n are left to the ring count that the caller adds; taking them
    // here would count the same ring twice.
    if (QZAtomIsInRingOfSize(atom, n)) continue;
    // Stops at the first hit and answers 1 however many atoms qualify, because several of them may
    // share one ring in the molecule.
    if (FixesValue(&QZExprImpliedRingSize, atom.GetExpr(), static_cast<int>(n)) && test(atom)) return 1;
  }
  return 0;
}

// The element and hetero twins: split, the ring-size atom when k = 1, then the rings.
template <class Test>
std::uint32_t QueryRingsWithAtoms(const QZQMolBase& query, unsigned n, unsigned k, const Test& test) {
  // The lambda must work on q, the query CountWithSplit hands it, and not on the outer query.
  return CountWithSplit(query, Split::OrOnly, [&](const QZQMolBase& q) {
    // One atom proves just one passing ring atom, so it helps only when k = 1. With n = 6 and k =
    // 1, a nitrogen that fixes ring size 6 but lies off a drawn six-ring holding another nitrogen
    // gives 1 + 1 = 2: the atom is not on the drawn ring, so its own ring is a different one.
    const std::uint32_t single = k == 1 ? RingSizeAtom(q, n, test) : 0;
    return single + QZScreenCountKeptRings(q, n, false,
                                           [&](const QZScreenRingPath& ring) { return RingAtoms(ring, test) >= k; });
  });
}

// Aromatic rings of the molecule whose number of atoms of the element passes the test.
template <class Test>
std::uint32_t AromaticRingsWithElement(const QZMolBase& mol, unsigned n, int element, int mode, const Test& test) {
  return QZScreenCountKeptRings(mol, n, true, [&](const QZScreenRingPath& ring) {
    // The ring must be aromatic under the given mode before its atoms are counted; test then gets
    // that count, which lets the "at least" and "exactly" forms share this code.
    return QZScreenIsAromaticRing(ring, mode) &&
           test(RingAtoms(ring, [&](const QZAtomBase& a) { return IsElement(a, element); }));
  });
}

const QZScreenPattern* const* TopologyPatterns() {
  // Three bridges between two bridgeheads: (2,2,1), (3,1,1), (2,1,1), (2,2,2), (3,2,1),
  // (4,3,1). Some bonds are left to the SMARTS default on purpose.
  static const QZScreenPattern p1("*1~*~*~2~*~*~*~1~*~2");
  static const QZScreenPattern p2("*1~*2~*~*(~*~2)~*~*1");
  // Worked through, this is (2,1,1): the third and fifth atoms are the bridgeheads, joined by the
  // second and first atoms, by the fourth, and by the sixth. That makes six atoms and seven bonds.
  static const QZScreenPattern p3("*1~*~*~2*~*~1~*~2");
  static const QZScreenPattern p4("*1~*~*~2~*~*~*~1~*~*~2");
  static const QZScreenPattern p5("*1~*~*~2~*~*~*(~*~1)~*~2");
  static const QZScreenPattern p6("*1~*~*~*~~2*~*~*~*(~*~1)~*~2");
  // The null at the end stops the loops of both callers, so it must stay last when a pattern is
  // added. The patterns are static, built on the first call and shared by molecules and queries.
  static const QZScreenPattern* const patterns[] = {&p1, &p2, &p3, &p4, &p5, &p6, nullptr};
  return patterns;
}

}  // namespace

std::uint32_t QZScreenCountRingsWithCarbons(const QZMolBase& mol, unsigned n, unsigned k) {
  return QZScreenCountRingsWithElement(mol, n, 6, k);
}

std::uint32_t QZScreenCountRingsWithElement(const QZMolBase& mol, unsigned n, int element, unsigned k) {
  return QZScreenCountKeptRings(mol, n, true, [&](const QZScreenRingPath& ring) {
    return RingAtoms(ring, [&](const QZAtomBase& a) { return IsElement(a, element); }) >= k;
  });
}

std::uint32_t QZScreenCountRingsWithHetero(const QZMolBase& mol, unsigned n, unsigned k) {
  return QZScreenCountKeptRings(mol, n, true,
                                [&](const QZScreenRingPath& ring) { return RingAtoms(ring, IsHetero) >= k; });
}

std::uint32_t QZScreenCountCarbocycles(const QZMolBase& mol, unsigned n) {
  // Asking for n carbons in a ring of n atoms leaves room for no other element.
  return QZScreenCountRingsWithElement(mol, n, 6, n);
}

std::uint32_t QZScreenCountSaturatedRings(const QZMolBase& mol, unsigned n) {
  // Equality with n means that each ring bond is single: cyclohexane has 6 of 6 and counts,
  // cyclohexene has 5 and does not.
  return QZScreenCountKeptRings(mol, n, true,
                                [&](const QZScreenRingPath& ring) { return RingBonds(ring, IsSingle) == n; });
}

std::uint32_t QZScreenCountSaturatedRingsWithElement(const QZMolBase& mol, unsigned n, int element, unsigned k) {
  return QZScreenCountKeptRings(mol, n, true, [&](const QZScreenRingPath& ring) {
    // Both conditions must hold for the same ring; a saturated ring beside another ring with the
    // element does not count.
    return RingBonds(ring, IsSingle) == n &&
           RingAtoms(ring, [&](const QZAtomBase& a) { return IsElement(a, element); }) >= k;
  });
}

std::uint32_t QZScreenCountAromaticRingsWithElement(const QZMolBase& mol, unsigned n, int element, unsigned k,
                                                    int mode) {
  // With k = 0 the comparison holds for any count, so the answer is the number of aromatic rings
  // of size n.
  return AromaticRingsWithElement(mol, n, element, mode, [k](unsigned atoms) { return atoms >= k; });
}

std::uint32_t QZScreenCountAromaticRingsWithElementExactly(const QZMolBase& mol, unsigned n, int element,
                                                           unsigned k, int mode) {
  // Here k = 0 asks for aromatic rings without the element, and a ring with two such atoms no
  // longer counts for k = 1.
  return AromaticRingsWithElement(mol, n, element, mode, [k](unsigned atoms) { return atoms == k; });
}

namespace {
// Counts ring atoms with strictly more than the given number of ring bonds. An atom in a single
// ring has two, so bonds to substituents must be left out of the sum, or any substituted ring atom
// would pass.
std::uint32_t RingAtomsWithRingBonds(const QZMolBase& target, unsigned more) {
  std::uint32_t count = 0;
  const std::unique_ptr<QZAtomIter> atoms(target.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    if (!atom.IsInRing()) continue;
    unsigned ringBonds = 0;
    const std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) ringBonds += bonds->Target()->IsInRing() ? 1 : 0;
    if (ringBonds > more) ++count;
  }
  return count;
}
}  // namespace

// Three ring bonds or more: naphthalene gives 2 for its shared atoms, a lone benzene ring 0.
std::uint32_t QZScreenCountFusionAtoms(const QZMolBase& target) { return RingAtomsWithRingBonds(target, 2); }
// Four ring bonds or more, as at the shared atom of two spiro rings; the shared atoms of
// naphthalene have three and do not count.
std::uint32_t QZScreenCountBridgeAtoms(const QZMolBase& target) { return RingAtomsWithRingBonds(target, 3); }

bool QZScreenHasComplexRingFramework(const QZMolBase& target) {
  // One atom passing the predicate settles the answer before any pattern search. The count below
  // is a second cheap exit: benzene has no fusion atoms, so none of the patterns is tried on it.
  if (target.GetAtom(QZHighDegreeRingAtom()) != nullptr) return true;
  // Each pattern joins two bridgeheads by three bridges, and a match keeps them on three
  // ring bonds each.
  if (QZScreenCountFusionAtoms(target) < 2) return false;
  for (const QZScreenPattern* const* p = TopologyPatterns(); *p != nullptr; ++p)
    if ((*p)->Matches(target)) return true;
  return false;
}

// Goes from the atom predicate straight to the patterns, without the fusion atom count used for
// molecules, and calls MatchesQuery in place of Matches.
bool QZScreenQueryHasComplexRingFramework(const QZQMolBase& query) {
  if (query.GetAtom(QZHighDegreeRingAtom()) != nullptr) return true;
  for (const QZScreenPattern* const* p = TopologyPatterns(); *p != nullptr; ++p)
    if ((*p)->MatchesQuery(query)) return true;
  return false;
}

// Uses the drawn rings only, with no split and no ring-size atom, unlike the general element twin
// below. A six-ring with five fixed carbons and one open atom counts for k = 5 but not for k = 6.
std::uint32_t QZScreenQueryCountRingsWithCarbons(const QZQMolBase& query, unsigned n, unsigned k) {
  return QZScreenCountKeptRings(query, n, false, [&](const QZScreenRingPath& ring) {
    return RingAtoms(ring, [](const QZAtomBase& a) { return FixesAtomElement(a, 6); }) >= k;
  });
}

std::uint32_t QZScreenQueryCountRingsWithElement(const QZQMolBase& query, unsigned n, int element, unsigned k) {
  // The lambda captures element by value and serves both the ring-size atom and the ring count.
  return QueryRingsWithAtoms(query, n, k, [element](const QZAtomBase& a) { return FixesAtomElement(a, element); });
}

std::uint32_t QZScreenQueryCountRingsWithHetero(const QZQMolBase& query, unsigned n, unsigned k) {
  return QueryRingsWithAtoms(query, n, k, IsQueryHetero);
}

std::uint32_t QZScreenQueryCountCarbocycles(const QZQMolBase& query, unsigned n) {
  // As k equals n, a single atom not fixed to carbon drops the ring.
  return QZScreenQueryCountRingsWithCarbons(query, n, n);
}

std::uint32_t QZScreenQueryCountSaturatedRings(const QZQMolBase& query, unsigned n) {
  // Each ring bond must fix order 1; one bond without an expression, or with its order open,
  // brings the sum below n.
  return QZScreenCountKeptRings(query, n, false,
                                [&](const QZScreenRingPath& ring) { return RingBonds(ring, FixesSingle) == n; });
}

std::uint32_t QZScreenQueryCountSaturatedRingsWithElement(const QZQMolBase& query, unsigned n, int element,
                                                          unsigned k) {
  return QZScreenCountKeptRings(query, n, false, [&](const QZScreenRingPath& ring) {
    return RingBonds(ring, FixesSingle) == n &&
           RingAtoms(ring, [&](const QZAtomBase& a) { return FixesAtomElement(a, element); }) >= k;
  });
}

std::uint32_t QZScreenQueryCountAromaticRingsWithElement(const QZQMolBase& query, unsigned n, int element,
                                                         unsigned k, int mode) {
  // Open atoms are simply not counted. They could only raise the number of matching atoms in the
  // molecule, so the "at least k" test still holds there.
  return QZScreenCountKeptRings(query, n, false, [&](const QZScreenRingPath& ring) {
    return QZScreenIsQueryAromaticRing(ring, mode) &&
           RingAtoms(ring, [&](const QZAtomBase& a) { return FixesAtomElement(a, element); }) >= k;
  });
}

std::uint32_t QZScreenQueryCountAromaticRingsWithElementExactly(const QZQMolBase& query, unsigned n, int element,
                                                                unsigned k, int mode) {
  return QZScreenCountKeptRings(query, n, false, [&](const QZScreenRingPath& ring) {
    if (!QZScreenIsQueryAromaticRing(ring, mode)) return false;
    const unsigned fixed = RingAtoms(ring, [&](const QZAtomBase& a) { return FixesAtomElement(a, element); });
    const unsigned excluded = RingAtoms(ring, [&](const QZAtomBase& a) { return ExcludesElement(a, element); });
    // An exact count needs every ring atom decided one way or the other. For n = 6, k = 1 and
    // nitrogen, one fixed nitrogen and five fixed carbons give 1 + 5 = 6 and the ring counts. If
    // one carbon is open instead, 1 + 4 = 5 and it does not, because the molecule might have a
    // second nitrogen there.
    return fixed == k && fixed + excluded == n;
  });
}

// Both conditions apply to the same atom: the predicate sees the query atom itself, and the
// expression must fix the element, so an atom that merely allows it among others is left out.
std::uint32_t QZScreenQueryCountFixedElementAtoms(const QZQMolBase& query, const QZAtomPred& pred, int element) {
  return ScreenDetail::CountQueryAtoms(
      query, [&](const QZQAtomBase& atom) { return pred(atom) && FixesElement(atom.GetExpr(), element); });
}

}  // namespace QZChem
