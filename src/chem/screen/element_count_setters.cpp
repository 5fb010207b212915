/*
 * Counts the atoms of an element, or of an element set, that also pass a numeric test on
 * hydrogens, bonds or valence. On the molecule side the test reads the atom's own numbers; on the
 * query side it asks what the atom's expression or bonds fix, so an atom that leaves the number
 * open does not count. Two templates hold the loops and the functions supply the tests. The setter
 * classes bind an element or set and a number to one function of each side.
 */
#include "chem/screen/element_count_setters.h"

#include <memory>

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/query_mol.h"

namespace QZChem {

using ScreenDetail::CountQueryAtoms;
using ScreenDetail::CountWithSplit;
using ScreenDetail::FixesElement;
using ScreenDetail::FixesValue;
using ScreenDetail::Split;

namespace {

// Atoms of the element for which the test holds.
template <class Test>
std::uint32_t CountElementAtoms(const QZMolBase& mol, int element, const Test& test) {
  std::uint32_t n = 0;
  // The predicate restricts the iteration to the element, so the test sees no other atoms.
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms(QZHasAtomicNum(static_cast<unsigned>(element))));
  for (; atoms->IsValid(); atoms->Next())
    if (test(*atoms->Target())) ++n;
  return n;
}

// Query atoms fixed to the element for which the test holds, under the split rule.
template <class Test>
std::uint32_t QueryCountElementAtoms(const QZQMolBase& query, int element, Split rule, const Test& test) {
  // The count runs inside the callback because the split may apply it to alternatives of the query
  // instead of the query itself.
  return CountWithSplit(query, rule, [&](const QZQMolBase& q) {
    return CountQueryAtoms(q,
                           [&](const QZQAtomBase& atom) { return FixesElement(atom.GetExpr(), element) && test(atom); });
  });
}

// The comparison is unsigned, so n should not be negative: -1 would turn into the largest unsigned
// value and hardly any count could reach it.
bool AtLeast(unsigned value, int n) { return value >= static_cast<unsigned>(n); }

bool FixesMinHCount(const QZQAtomBase& atom, int n) {
  int minimum = 0;
  // The minimum is used only when the analysis answers true; otherwise the atom fails, even for n
  // = 0.
  return QZExprImpliedMinHCount(atom.GetExpr(), minimum).IsTrue() && AtLeast(static_cast<unsigned>(minimum), n);
}

// The orders the query atom's bonds fix (1 for a bond that fixes none), added up.
std::uint32_t BondSum(const QZQAtomBase& atom) {
  std::uint32_t sum = 0;
  const std::unique_ptr<QZQBondIter> bonds(atom.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    int order = 0;
    // A bond that fixes order 2 and one that fixes no order add up to 2 + 1 = 3. The order is read
    // only after a true answer, as it means nothing otherwise.
    sum += QZExprImpliedBondOrder(bonds->Target()->GetExpr(), order).IsTrue() ? static_cast<std::uint32_t>(order) : 1;
  }
  return sum;
}

}  // namespace

std::uint32_t QZScreenCountElementConnections(const QZMolBase& mol, int element, int n) {
  // GetDegree takes in implicit hydrogens, unlike GetExplicitDegree in the next function. A methyl
  // carbon with three implicit hydrogens has 4 connections but a degree of 1.
  return CountElementAtoms(mol, element,
                           [&](const QZAtomBase& a) { return a.GetDegree() == static_cast<unsigned>(n); });
}

std::uint32_t QZScreenCountElementDegree(const QZMolBase& mol, int element, int n) {
  return CountElementAtoms(mol, element,
                           [&](const QZAtomBase& a) { return a.GetExplicitDegree() == static_cast<unsigned>(n); });
}

std::uint32_t QZScreenCountElementHCount(const QZMolBase& mol, int element, int n) {
  // An exact match: an atom with three hydrogens does not count for n = 2, though it does in the
  // minimum variant below.
  return CountElementAtoms(mol, element,
                           [&](const QZAtomBase& a) { return a.GetTotalHCount() == static_cast<unsigned>(n); });
}

std::uint32_t QZScreenCountElementMinHCount(const QZMolBase& mol, int element, int n) {
  return CountElementAtoms(mol, element, [&](const QZAtomBase& a) { return AtLeast(a.GetTotalHCount(), n); });
}

std::uint32_t QZScreenCountRingElementMinHCount(const QZMolBase& mol, int element, int n) {
  return CountElementAtoms(mol, element,
                           [&](const QZAtomBase& a) { return a.IsInRing() && AtLeast(a.GetTotalHCount(), n); });
}

std::uint32_t QZScreenCountElementMinHvyValence(const QZMolBase& mol, int element, int n) {
  return CountElementAtoms(mol, element, [&](const QZAtomBase& a) { return AtLeast(a.GetHvyValence(), n); });
}

std::uint32_t QZScreenQueryCountElementConnections(const QZQMolBase& query, int element, int n) {
  // OrAnd is the split rule for the exact-number twins and the valence twins here; the
  // minimum-hydrogen twins pass None.
  return QueryCountElementAtoms(query, element, Split::OrAnd, [&](const QZQAtomBase& atom) {
    return FixesValue(&QZExprImpliedConnectivity, atom.GetExpr(), n);
  });
}

std::uint32_t QZScreenQueryCountElementDegree(const QZQMolBase& query, int element, int n) {
  return QueryCountElementAtoms(query, element, Split::OrAnd, [&](const QZQAtomBase& atom) {
    return FixesValue(&QZExprImpliedDegree, atom.GetExpr(), n);
  });
}

std::uint32_t QZScreenQueryCountElementHCount(const QZQMolBase& query, int element, int n) {
  // The bare "H" answers a count of 1.
  return QueryCountElementAtoms(query, element, Split::OrAnd, [&](const QZQAtomBase& atom) {
    // The lambda gives FixesValue a callable with just an expression and a number to fill in. Its
    // return type is spelled out because a deduced one would drop the reference.
    return FixesValue([](const QZExprBase* expr, int& count) -> const QZTriState& {
      return QZExprImpliedHCount(expr, count);
    }, atom.GetExpr(), n);
  });
}

std::uint32_t QZScreenQueryCountElementMinHCount(const QZQMolBase& query, int element, int n) {
  // With Split::None the query's own atoms are what counts. An atom whose expression fixes at
  // least 2 hydrogens passes for n = 1 and n = 2, but not for n = 3.
  return QueryCountElementAtoms(query, element, Split::None,
                                [&](const QZQAtomBase& atom) { return FixesMinHCount(atom, n); });
}

std::uint32_t QZScreenQueryCountRingElementMinHCount(const QZQMolBase& query, int element, int n) {
  // The ring test reads the query atom's own ring state, not its expression, so that state must be
  // set before the count.
  return QueryCountElementAtoms(query, element, Split::None,
                                [&](const QZQAtomBase& atom) { return atom.IsInRing() && FixesMinHCount(atom, n); });
}

std::uint32_t QZScreenQueryCountElementMinHvyValence(const QZQMolBase& query, int element, int n) {
  // The bond sum comes from the bonds drawn in the query; a valence stated in the atom's
  // expression plays no part.
  return QueryCountElementAtoms(query, element, Split::OrAnd,
                                [&](const QZQAtomBase& atom) { return AtLeast(BondSum(atom), n); });
}

std::uint32_t QZScreenQueryCountElementSetMinHvyValence(const QZQMolBase& query,
                                                        const QZSystem::QZBitVector& elements, int n) {
  // Does not go through QueryCountElementAtoms, which demands one fixed element. Here an atom that
  // allows several elements still counts if all of them are in the set.
  return CountWithSplit(query, Split::OrAnd, [&](const QZQMolBase& q) {
    return CountQueryAtoms(q, [&](const QZQAtomBase& atom) {
      return ScreenDetail::ElementsWithin(atom.GetExpr(), elements) && AtLeast(BondSum(atom), n);
    });
  });
}

std::uint32_t QZScreenMinHvyValenceElementSetSetter::CountInMolecule(const QZMolBase& mol) const {
  std::uint32_t n = 0;
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    // Set membership and valence are tested on the same atom, so each atom adds at most 1 however
    // far its valence exceeds the minimum.
    if (elements_.IsBitOn(atom.GetAtomicNum()) && AtLeast(atom.GetHvyValence(), minimum_)) ++n;
  }
  return n;
}
std::uint32_t QZScreenMinHvyValenceElementSetSetter::CountInQuery(const QZQMolBase& query) const {
  // Passes the same set and minimum as the molecule count uses, which keeps the two counts about
  // the same feature.
  return QZScreenQueryCountElementSetMinHvyValence(query, elements_, minimum_);
}

}  // namespace QZChem
