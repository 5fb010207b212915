/*
 * Counts atoms by charge and element, once for molecules and once for queries, and lets the
 * setters forward to these counts. The molecule side combines atom predicates and hands them to
 * QZCountAtoms. The query side tests each atom's expression and counts it only when the expression
 * fixes the property, so an atom that leaves it open adds nothing. Recursive SMARTS go through
 * CountWithSplit under a split rule, except in QZScreenQueryCountAtomsWhere, which descends by
 * itself.
 */
#include "chem/screen/element_setters.h"

#include <memory>

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/counting.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/expr_recursive.h"
#include "chem/search/query_mol.h"

namespace QZChem {

using ScreenDetail::CountQueryAtoms;
using ScreenDetail::CountWithSplit;
using ScreenDetail::FixesElement;
using ScreenDetail::FixesFlag;
using ScreenDetail::FixesValue;
using ScreenDetail::Split;

namespace {

using AtomAnd = QZSystem::QZAnd<QZAtomBase>;

QZHasAtomicNum Element(int element) { return QZHasAtomicNum(static_cast<unsigned>(element)); }

// Query atoms whose expressions pass the test, under the split rule.
template <class Test>
std::uint32_t QueryCount(const QZQMolBase& query, Split rule, const Test& test) {
  // The test sees only the expression, never the atom; a count that needs the atom's own flags,
  // such as the ring count, has to call CountWithSplit itself.
  return CountWithSplit(query, rule, [&](const QZQMolBase& q) {
    return CountQueryAtoms(q, [&](const QZQAtomBase& atom) { return test(atom.GetExpr()); });
  });
}

}  // namespace

std::uint32_t QZScreenCountChargeAtoms(const QZMolBase& mol, int charge, int element) {
  // Element 0 means any element here, so atoms of atomic number 0 cannot be counted on their own.
  // With charge 1 and element 7 only nitrogens of charge +1 count.
  if (element == 0) return QZCountAtoms(mol, QZHasFormalCharge(charge));
  return QZCountAtoms(mol, AtomAnd(QZHasFormalCharge(charge), Element(element)));
}

std::uint32_t QZScreenCountElement(const QZMolBase& mol, int element) { return QZCountAtoms(mol, Element(element)); }

std::uint32_t QZScreenCountAromaticElement(const QZMolBase& mol, int element) {
  return QZCountAtoms(mol, AtomAnd(Element(element), QZIsAromaticAtom()));
}

std::uint32_t QZScreenCountAliphaticElement(const QZMolBase& mol, int element) {
  // Being the plain negation of the aromatic test, this count and the aromatic one add up to the
  // full element count of a molecule. The query twins need not add up that way.
  return QZCountAtoms(mol, AtomAnd(Element(element), QZSystem::QZNot<QZAtomBase>(QZIsAromaticAtom())));
}

std::uint32_t QZScreenCountRingElement(const QZMolBase& mol, int element) {
  return QZCountAtoms(mol, AtomAnd(Element(element), QZAtomIsInRing()));
}

std::uint32_t QZScreenQueryCountChargedAtoms(const QZQMolBase& query) {
  return QueryCount(query, Split::OrAnd, [](const QZExprBase* expr) {
    int charge = 0;
    // The charge is read only after the analysis answers True. An atom fixed to charge 0 is left
    // out, and so is one whose charge is open.
    return QZExprImpliedCharge(expr, charge).IsTrue() && charge != 0;
  });
}

std::uint32_t QZScreenQueryCountChargeAtoms(const QZQMolBase& query, int charge, int element) {
  return QueryCount(query, Split::OrAnd, [&](const QZExprBase* expr) {
    // The element test is skipped for 0, as on the molecule side, so both sides count the same
    // feature.
    return (element == 0 || FixesElement(expr, element)) && FixesValue(&QZExprImpliedCharge, expr, charge);
  });
}

std::uint32_t QZScreenQueryCountElement(const QZQMolBase& query, int element) {
  return QueryCount(query, Split::OrAnd, [&](const QZExprBase* expr) { return FixesElement(expr, element); });
}

std::uint32_t QZScreenQueryCountElementSet(const QZQMolBase& query, const QZSystem::QZBitVector& elements) {
  return QueryCount(query, Split::OrAnd,
                    [&](const QZExprBase* expr) { return ScreenDetail::ElementsWithin(expr, elements); });
}

std::uint32_t QZScreenQueryCountElementAromaticity(const QZQMolBase& query, int element, bool aromatic) {
  return QueryCount(query, Split::OrAnd, [&](const QZExprBase* expr) {
    // Both must be fixed. The SMARTS atom [#6] leaves aromaticity open, so it counts neither as
    // aromatic nor as aliphatic carbon, while c counts as aromatic.
    return FixesElement(expr, element) && FixesFlag(&QZExprImpliedAromaticity, expr, aromatic);
  });
}

std::uint32_t QZScreenQueryCountAromaticElement(const QZQMolBase& query, int element) {
  return QZScreenQueryCountElementAromaticity(query, element, true);
}

std::uint32_t QZScreenQueryCountAliphaticElement(const QZQMolBase& query, int element) {
  return QZScreenQueryCountElementAromaticity(query, element, false);
}

std::uint32_t QZScreenQueryCountRingElement(const QZQMolBase& query, int element) {
  return CountWithSplit(query, Split::OrOnly, [&](const QZQMolBase& q) {
    // Ring membership comes from the atom's flag and the element from its expression; both must
    // hold.
    return CountQueryAtoms(
        q, [&](const QZQAtomBase& atom) { return atom.IsInRing() && FixesElement(atom.GetExpr(), element); });
  });
}

std::uint32_t QZScreenQueryCountAtomsWhere(const QZQMolBase& query, QZExprPropertyFn test) {
  const QZQMolBase* current = &query;
  for (;;) {
    // The count starts again at each level, which is how atoms counted before a recursive one are
    // dropped. For atoms A, recursive, B the answer is the sub-query's count alone: A is forgotten
    // and B never tested.
    std::uint32_t n = 0;
    const QZQMolBase* sub = nullptr;
    const std::unique_ptr<QZQAtomIter> atoms(current->GetQAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      const QZExprBase* expr = atoms->Target()->GetExpr();
      // Only an atom whose whole expression is recursive leads down; one with a recursive part
      // inside a larger expression goes to the test as it is. A null expression also reaches the
      // test, which must accept it.
      if (expr != nullptr && expr->GetKind() == QZExprKind::Recurs) {
        sub = static_cast<const QZRecursExprBase*>(expr)->GetQueryMol();
        // A recursive SMARTS without its query fixes nothing.
        if (sub == nullptr) return 0;
        break;
      }
      if (test(expr).IsTrue()) ++n;
    }
    if (sub == nullptr) return n;
    // Looping instead of recursing follows nested recursive SMARTS to any depth.
    current = sub;
  }
}

std::uint32_t QZScreenAnyChargeSetter::CountInMolecule(const QZMolBase& mol) const {
  // Counts atoms, not net charge: a zwitterion with one +1 and one -1 atom gives 2.
  return QZCountAtoms(mol, QZSystem::QZNot<QZAtomBase>(QZHasFormalCharge(0)));
}
std::uint32_t QZScreenAnyChargeSetter::CountInQuery(const QZQMolBase& query) const {
  return QZScreenQueryCountChargedAtoms(query);
}

std::uint32_t QZScreenChargeSetter::CountInMolecule(const QZMolBase& mol) const {
  return QZScreenCountChargeAtoms(mol, charge_, element_);
}
std::uint32_t QZScreenChargeSetter::CountInQuery(const QZQMolBase& query) const {
  return QZScreenQueryCountChargeAtoms(query, charge_, element_);
}

std::uint32_t QZScreenElementSetSetter::CountInMolecule(const QZMolBase& mol) const {
  std::uint32_t n = 0;
  // Numbers at or beyond the set's size are not members, so such atoms are passed over.
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (elements_.IsBitOn(atoms->Target()->GetAtomicNum())) ++n;
  return n;
}
std::uint32_t QZScreenElementSetSetter::CountInQuery(const QZQMolBase& query) const {
  // Every element the atom allows must be in the set: for N and O, [N,O] counts but [N,C] does
  // not.
  return QZScreenQueryCountElementSet(query, elements_);
}

std::uint32_t QZScreenHalideSetter::CountInMolecule(const QZMolBase& mol) const {
  return QZCountAtoms(mol, QZIsHalide());
}
std::uint32_t QZScreenHalideSetter::CountInQuery(const QZQMolBase& query) const {
  // Unlike the other setters here, this one follows the descent rule of
  // QZScreenQueryCountAtomsWhere, so a single recursive atom replaces the whole count.
  return QZScreenQueryCountAtomsWhere(query, &QZExprImpliesHalogen);
}

}  // namespace QZChem
