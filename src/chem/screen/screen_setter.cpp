/*
 * Counts bond features in molecules and in queries, and turns each count into screen bits. Every
 * feature has a pair of counts: the molecule side reads the values stored on atoms and bonds, the
 * query side asks the expressions what they fix. The two sides must test the same condition, with
 * the query side free to count less but not more, or a matching molecule would be screened out.
 * Setters hold a feature's parameters, hand them to both counts, and pass the result to the shared
 * base, which compares it with the minimum of each bit.
 */
#include "chem/screen/screen_setter.h"

#include <memory>

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/counting.h"
#include "chem/screen/internal/query_count.h"
#include "chem/screen/screen_bits.h"
#include "chem/search/query_mol.h"

namespace QZChem {

using ScreenDetail::CountQueryAtoms;
using ScreenDetail::CountQueryBonds;
using ScreenDetail::CountWithSplit;
using ScreenDetail::FixesElement;
using ScreenDetail::FixesFlag;
using ScreenDetail::FixesValue;
using ScreenDetail::Split;

namespace {

// The atom's bonds of the order.
std::uint32_t CountBondsOfOrder(const QZAtomBase& atom, int order) {
  std::uint32_t n = 0;
  const std::unique_ptr<QZBondIter> bonds(atom.GetBonds(QZHasOrder(static_cast<unsigned>(order))));
  for (; bonds->IsValid(); bonds->Next()) ++n;
  return n;
}

// Molecule bonds passing the selection, of the order unless it is 0, joining the elements.
std::uint32_t CountSelectedBonds(const QZMolBase& mol, const QZBondPred& select, int order, int elementA,
                                 int elementB) {
  std::uint32_t n = 0;
  const std::unique_ptr<QZBondIter> bonds(mol.GetBonds(select));
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase& bond = *bonds->Target();
    // Order 0 switches this test off, so bonds of any order go on to the element test.
    if (order != 0 && bond.GetOrder() != static_cast<unsigned>(order)) continue;
    if (QZBondConnectsElements(bond, elementA, elementB)) ++n;
  }
  return n;
}

// Query bonds whose expressions fix the flag (analysis) to `flag`, the order unless it is
// 0, and join the elements.
std::uint32_t QueryCountFlaggedBonds(const QZQMolBase& query, QZImpliedFlagFn analysis, bool flag, int order,
                                     int elementA, int elementB) {
  // CountWithSplit may hand the lambda a sub-query, so the lambda must count q and not the outer
  // query. With recursive sub-queries counting 2 and 3, an OR gives 2, since a match may take
  // either branch, and an AND gives 3.
  return CountWithSplit(query, Split::OrAnd, [&](const QZQMolBase& q) {
    return CountQueryBonds(q, [&](const QZQBondBase& bond) {
      const QZExprBase* expr = bond.GetExpr();
      // All conditions must be fixed on the same bond. A bond fixed as double whose ring
      // membership is open is not counted as a chain bond, because a match may place it in a ring.
      return FixesFlag(analysis, expr, flag) && (order == 0 || FixesValue(&QZExprImpliedBondOrder, expr, order)) &&
             QZQueryBondConnectsElements(bond, elementA, elementB);
    });
  });
}

// Molecule atoms accepted by `element` with at least `minimum` bonds of the order.
template <class Element>
std::uint32_t CountBondOrderAtoms(const QZMolBase& mol, const Element& element, int order, int minimum) {
  std::uint32_t n = 0;
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    // With minimum 0 each accepted atom counts, whatever its bonds. The cast makes a negative
    // minimum a very large number that no atom reaches.
    if (element(atom) && CountBondsOfOrder(atom, order) >= static_cast<std::uint32_t>(minimum)) ++n;
  }
  return n;
}

// The query side of CountBondOrderAtoms: `element` is given the atom's expression instead of the
// atom. An atom with one bond fixed double and another left open has one double bond here, so it
// fails a minimum of 2 even though some matches may have two.
template <class Element>
std::uint32_t QueryCountBondOrderAtoms(const QZQMolBase& query, const Element& element, int order, int minimum) {
  return CountWithSplit(query, Split::OrAnd, [&](const QZQMolBase& q) {
    return CountQueryAtoms(q, [&](const QZQAtomBase& atom) {
      return element(atom.GetExpr()) &&
             QZQueryAtomCountBondsOfOrder(atom, order) >= static_cast<std::uint32_t>(minimum);
    });
  });
}

}  // namespace

// One count is held against all the records, so a feature with minimums 1, 2 and 4 and a count of
// 3 sets the first two bits.
std::uint32_t QZScreenSetterBase::Apply(QZSubSearchScreen& screen, std::uint32_t count) const {
  for (const QZScreenFeatureBit& bit : bits_)
    QZScreenSetBitIfAtLeast(screen, bit.bit, count, static_cast<std::uint32_t>(bit.minimum));
  return count;
}

std::uint32_t QZScreenSetterBase::ApplyToMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  return Apply(screen, CountInMolecule(mol));
}

std::uint32_t QZScreenSetterBase::ApplyToQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  return Apply(screen, CountInQuery(query));
}

namespace {

// Takes 0 in elementA or elementB as "any". For the pair 6 and 8, ends 8 and 6 pass through the
// swapped comparison and ends 6 and 6 fail; for 6 and 0, ends 8 and 6 pass because one end is 6.
bool EndsAre(int a, int b, int elementA, int elementB) {
  if (elementA == 0 && elementB == 0) return true;
  if (elementA == 0 || elementB == 0) {
    const int x = elementA != 0 ? elementA : elementB;
    return a == x || b == x;
  }
  return (a == elementA && b == elementB) || (a == elementB && b == elementA);
}

}  // namespace

bool QZBondConnectsElements(const QZBondBase& bond, int elementA, int elementB) {
  if (elementA == 0 && elementB == 0) return true;
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr) return false;
  return EndsAre(static_cast<int>(begin->GetAtomicNum()), static_cast<int>(end->GetAtomicNum()), elementA,
                 elementB);
}

bool QZQueryBondConnectsElements(const QZQBondBase& bond, int elementA, int elementB) {
  if (elementA == 0 && elementB == 0) return true;
  const QZQAtomBase* begin = ScreenDetail::AsQueryAtom(bond.GetBeginAtom());
  const QZQAtomBase* end = ScreenDetail::AsQueryAtom(bond.GetEndAtom());
  if (begin == nullptr || end == nullptr) return false;
  const int a = ScreenDetail::FixedElement(begin->GetExpr());
  const int b = ScreenDetail::FixedElement(end->GetExpr());
  // An end that does not fix its element is 0 here, which equals no element asked for. With ends 0
  // and 8, a request for 8 alone passes, but one for 6 and 8 fails, since the open end might be
  // something else.
  if (a == 0 && b == 0) return false;
  return EndsAre(a, b, elementA, elementB);
}

std::uint32_t QZQueryAtomCountBondsOfOrder(const QZQAtomBase& atom, int order) {
  std::uint32_t n = 0;
  const std::unique_ptr<QZQBondIter> bonds(atom.GetQBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (FixesValue(&QZExprImpliedBondOrder, bonds->Target()->GetExpr(), order)) ++n;
  return n;
}

std::uint32_t QZScreenCountTripleBonds(const QZMolBase& mol) { return QZCountBonds(mol, QZHasOrder(3)); }

std::uint32_t QZScreenQueryCountTripleBonds(const QZQMolBase& query) {
  return CountWithSplit(query, Split::OrAnd, [](const QZQMolBase& q) {
    return CountQueryBonds(q, [](const QZQBondBase& bond) {
      return FixesValue(&QZExprImpliedBondOrder, bond.GetExpr(), 3);
    });
  });
}

// Selects by the aromatic flag, where the chain count below selects by ring membership, so the
// molecule must have been perceived first. The six ring bonds of cyclohexane all count here and
// none of them counts as a chain bond.
std::uint32_t QZScreenCountAliphaticBonds(const QZMolBase& mol, int order, int elementA, int elementB) {
  return CountSelectedBonds(mol, QZSystem::QZNot<QZBondBase>(QZIsAromaticBond()), order, elementA, elementB);
}

std::uint32_t QZScreenCountChainBonds(const QZMolBase& mol, int order, int elementA, int elementB) {
  return CountSelectedBonds(mol, QZBondIsInChain(), order, elementA, elementB);
}

// The false passed on asks for bonds fixed not aromatic; a bond that leaves its aromaticity open
// is not counted. The chain count below does the same with ring membership.
std::uint32_t QZScreenQueryCountAliphaticBonds(const QZQMolBase& query, int order, int elementA, int elementB) {
  return QueryCountFlaggedBonds(query, &QZExprImpliedAromaticity, false, order, elementA, elementB);
}

std::uint32_t QZScreenQueryCountChainBonds(const QZQMolBase& query, int order, int elementA, int elementB) {
  return QueryCountFlaggedBonds(query, &QZExprImpliedRingMembership, false, order, elementA, elementB);
}

std::uint32_t QZScreenCountElementBondOrderAtoms(const QZMolBase& mol, int element, int order, int minimum) {
  const auto isElement = [&](const QZAtomBase& atom) { return atom.GetAtomicNum() == static_cast<unsigned>(element); };
  return CountBondOrderAtoms(mol, isElement, order, minimum);
}

std::uint32_t QZScreenQueryCountElementBondOrderAtoms(const QZQMolBase& query, int element, int order, int minimum) {
  const auto fixes = [&](const QZExprBase* expr) { return FixesElement(expr, element); };
  return QueryCountBondOrderAtoms(query, fixes, order, minimum);
}

std::uint32_t QZScreenCountElementSetBondOrderAtoms(const QZMolBase& mol, const QZSystem::QZBitVector& elements,
                                                    int order, int minimum) {
  // The set is indexed by atomic number: bit 7 on accepts nitrogen.
  const auto inSet = [&](const QZAtomBase& atom) { return elements.IsBitOn(atom.GetAtomicNum()); };
  return CountBondOrderAtoms(mol, inSet, order, minimum);
}

std::uint32_t QZScreenQueryCountElementSetBondOrderAtoms(const QZQMolBase& query,
                                                         const QZSystem::QZBitVector& elements, int order,
                                                         int minimum) {
  // The expression is judged against the whole set, not against one element as in the count above.
  const auto within = [&](const QZExprBase* expr) { return ScreenDetail::ElementsWithin(expr, elements); };
  return QueryCountBondOrderAtoms(query, within, order, minimum);
}

std::uint32_t QZScreenCountElementHBondOrderAtoms(const QZMolBase& mol, int element, int order, int minimumH) {
  std::uint32_t n = 0;
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms(QZHasAtomicNum(static_cast<unsigned>(element))));
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    // Both conditions must hold on the same atom. For element 6, order 2 and minimumH 1,
    // acetaldehyde counts 1: its CHO carbon has a hydrogen and the double bond, while the methyl
    // carbon has three hydrogens but no double bond.
    if (atom.GetTotalHCount() >= static_cast<unsigned>(minimumH) && CountBondsOfOrder(atom, order) != 0) ++n;
  }
  return n;
}

std::uint32_t QZScreenQueryCountElementHBondOrderAtoms(const QZQMolBase& query, int element, int order,
                                                       int minimumH) {
  return CountWithSplit(query, Split::OrAnd, [&](const QZQMolBase& q) {
    return CountQueryAtoms(q, [&](const QZQAtomBase& atom) {
      const QZExprBase* expr = atom.GetExpr();
      int fixedMinimum = 0;
      // fixedMinimum is read only once the analysis has answered True. It is the number of
      // hydrogens each match has at least, so a fixed minimum of 2 also meets a minimumH of 1,
      // while an atom that fixes none is left out.
      return FixesElement(expr, element) && QZExprImpliedMinHCount(expr, fixedMinimum).IsTrue() &&
             static_cast<unsigned>(fixedMinimum) >= static_cast<unsigned>(minimumH) &&
             QZQueryAtomCountBondsOfOrder(atom, order) != 0;
    });
  });
}

std::uint32_t QZScreenTripleBondSetter::CountInMolecule(const QZMolBase& mol) const {
  return QZScreenCountTripleBonds(mol);
}
std::uint32_t QZScreenTripleBondSetter::CountInQuery(const QZQMolBase& query) const {
  return QZScreenQueryCountTripleBonds(query);
}

// Both counts of a setter get the same element_, order_ and minimum_. If they differed, a query
// could set a bit for a feature that the molecule side had counted by another rule, and hits would
// be lost.
std::uint32_t QZScreenBondOrderElementSetter::CountInMolecule(const QZMolBase& mol) const {
  return QZScreenCountElementBondOrderAtoms(mol, element_, order_, minimum_);
}
std::uint32_t QZScreenBondOrderElementSetter::CountInQuery(const QZQMolBase& query) const {
  return QZScreenQueryCountElementBondOrderAtoms(query, element_, order_, minimum_);
}

std::uint32_t QZScreenBondOrderElementSetSetter::CountInMolecule(const QZMolBase& mol) const {
  return QZScreenCountElementSetBondOrderAtoms(mol, elements_, order_, minimum_);
}
std::uint32_t QZScreenBondOrderElementSetSetter::CountInQuery(const QZQMolBase& query) const {
  return QZScreenQueryCountElementSetBondOrderAtoms(query, elements_, order_, minimum_);
}

}  // namespace QZChem
