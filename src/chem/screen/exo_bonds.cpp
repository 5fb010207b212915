/*
 * Finds atoms with a bond of a given order to a ring atom that has two more ring bonds, and counts
 * them. Molecules and queries share one walk over the atom's bonds, HasExoBond, and differ in how
 * they establish the order and in a shortcut for aromatic query atoms. The counting functions
 * first pick atoms by element, then ask that walk. When a ring size is given, the atoms on such
 * rings are marked first and the walk accepts only marked neighbours.
 */
#include "chem/screen/exo_bonds.h"

#include <memory>

#include "chem/model/mol.h"
#include "chem/screen/internal/query_count.h"
#include "chem/screen/ring_searches.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"

namespace QZChem {

using ScreenDetail::AsQueryAtom;
using ScreenDetail::CountQueryAtoms;
using ScreenDetail::ElementsWithin;
using ScreenDetail::FixesElement;
using ScreenDetail::FixesFlag;
using ScreenDetail::FixesValue;

namespace {

// Passed along with useSet 0, in which case the walk never reads it.
const QZSystem::QZBitVector kNoSet;

// The shared test: has(bond, order) says whether the bond has (fixes) the order;
// aromaticRing(neighbour, bond) whether the neighbour surely has two ring bonds besides it.
template <class HasOrder, class AromaticRing>
bool HasExoBond(const QZAtomBase& atom, unsigned useSet, const QZSystem::QZBitVector& atomSet,
                const HasOrder& hasOrder, const AromaticRing& aromaticRing) {
  const std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase& bond = *bonds->Target();
    const QZAtomBase* neighbour = bond.GetNbr(&atom);
    if (neighbour == nullptr || !neighbour->IsInRing()) continue;
    // Bits are looked up by the neighbour's index, so the set must have been filled from the same
    // molecule or query as the atom.
    if (useSet != 0 && !atomSet.IsBitOn(neighbour->GetIdx())) continue;
    if (!hasOrder(bond)) continue;
    // A query may draw only part of a ring, so counting its drawn bonds can fall short; this
    // shortcut accepts a neighbour whose ring bonds are certain anyway. It comes after the ring
    // flag, set and order checks and does not replace them.
    if (aromaticRing(*neighbour, bond)) return true;
    unsigned ringBonds = 0;
    const std::unique_ptr<QZBondIter> around(neighbour->GetBonds());
    for (; around->IsValid(); around->Next()) ringBonds += around->Target()->IsInRing() ? 1 : 0;
    // A bond that is itself in a ring was counted too, hence 3 instead of 2. The carbonyl carbon
    // of cyclohexanone has 2 ring bonds and its C=O lies outside the ring, so the oxygen passes.
    // In decalin a fusion carbon has 3, so its ring neighbours pass; a plain ring carbon has 2, so
    // a ring neighbour fails there.
    if (ringBonds >= (bond.IsInRing() ? 3u : 2u)) return true;
  }
  return false;
}

bool FixesOrder(const QZBondBase& bond, int order) {
  // The type check must come before the cast; a bond that is not a query bond fixes no order.
  if (!bond.IsOfType(QZSystem::QZTypeId<QZQBondBase>)) return false;
  return FixesValue(&QZExprImpliedBondOrder, static_cast<const QZQBondBase&>(bond).GetExpr(), order);
}

// On a query: a neighbour fixed aromatic lies on an aromatic ring of every match, with two
// aromatic ring bonds besides a bond fixed not aromatic.
bool QueryAromaticRing(const QZAtomBase& neighbour, const QZBondBase& bond) {
  const QZQAtomBase* atom = AsQueryAtom(&neighbour);
  if (atom == nullptr || !bond.IsOfType(QZSystem::QZTypeId<QZQBondBase>)) return false;
  // Both flags are needed. If the bond were open or aromatic, it could itself be one of the
  // neighbour's two aromatic ring bonds, leaving only one certain bond besides it.
  return FixesFlag(&QZExprImpliedAromaticity, atom->GetExpr(), true) &&
         FixesFlag(&QZExprImpliedAromaticity, static_cast<const QZQBondBase&>(bond).GetExpr(), false);
}

// On a molecule all bonds are present, so the plain count of ring bonds decides.
bool NoAromaticRing(const QZAtomBase&, const QZBondBase&) { return false; }

}  // namespace

bool QZScreenAtomHasExoBond(const QZMolBase&, const QZAtomBase& atom, int order, unsigned useSet,
                            const QZSystem::QZBitVector& atomSet) {
  return HasExoBond(atom, useSet, atomSet,
                    [order](const QZBondBase& bond) { return static_cast<int>(bond.GetOrder()) == order; },
                    NoAromaticRing);
}

bool QZScreenQueryAtomHasExoBond(const QZQMolBase&, const QZQAtomBase& atom, int order, unsigned useSet,
                                 const QZSystem::QZBitVector& atomSet) {
  return HasExoBond(
      atom, useSet, atomSet, [order](const QZBondBase& bond) { return FixesOrder(bond, order); }, QueryAromaticRing);
}

std::uint32_t QZScreenCountExoBondAtomsInSet(const QZMolBase& mol, int element, int order, unsigned useSet,
                                             const QZSystem::QZBitVector& atomSet) {
  std::uint32_t count = 0;
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    // Atoms are counted, not bonds: the oxygen of diphenyl ether has two fitting single bonds but
    // adds 1. Element 0 matches only atomic number 0 here; it does not mean any element.
    if (static_cast<int>(atom.GetAtomicNum()) == element && QZScreenAtomHasExoBond(mol, atom, order, useSet, atomSet))
      ++count;
  }
  return count;
}

std::uint32_t QZScreenQueryCountExoBondAtomsInSet(const QZQMolBase& query, int element, int order, unsigned useSet,
                                                  const QZSystem::QZBitVector& atomSet) {
  // Calls CountQueryAtoms directly, so recursive SMARTS are not split for this feature.
  return CountQueryAtoms(query, [&](const QZQAtomBase& atom) {
    return FixesElement(atom.GetExpr(), element) && QZScreenQueryAtomHasExoBond(query, atom, order, useSet, atomSet);
  });
}

std::uint32_t QZScreenCountExoBondAtoms(const QZMolBase& mol, int element, int order, unsigned ringSize) {
  QZSystem::QZBitVector ringAtoms;
  // The ring size doubles as useSet: non-zero both fills the set and switches the filter on, while
  // 0 leaves the set empty and unread. Without a ring of that size no neighbour could pass, so the
  // walk is skipped.
  if (ringSize != 0 && !QZScreenHasRingOfSize(mol, ringSize, ringAtoms)) return 0;
  return QZScreenCountExoBondAtomsInSet(mol, element, order, ringSize, ringAtoms);
}

std::uint32_t QZScreenQueryCountExoBondAtoms(const QZQMolBase& query, int element, int order, unsigned ringSize) {
  QZSystem::QZBitVector ringAtoms;
  // The marks come from the query's own rings and index its atoms.
  if (ringSize != 0 && !QZScreenHasRingOfSize(query, ringSize, ringAtoms)) return 0;
  return QZScreenQueryCountExoBondAtomsInSet(query, element, order, ringSize, ringAtoms);
}

std::uint32_t QZScreenExoElementSetSetter::CountInMolecule(const QZMolBase& mol) const {
  std::uint32_t count = 0;
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    // The size check keeps the lookup within the set: with 118 bits, element 118 is simply not a
    // member.
    if (atom.GetAtomicNum() < elements_.GetSize() && elements_.IsBitOn(atom.GetAtomicNum()) &&
        QZScreenAtomHasExoBond(mol, atom, order_, 0, kNoSet))
      ++count;
  }
  return count;
}

std::uint32_t QZScreenExoElementSetSetter::CountInQuery(const QZQMolBase& query) const {
  return CountQueryAtoms(query, [&](const QZQAtomBase& atom) {
    // The atom may leave its element open within the set: [O,S] counts for a set of O and S, but
    // an atom that also allows N does not. No ring size applies, so any ring neighbour will do.
    return ElementsWithin(atom.GetExpr(), elements_) && QZScreenQueryAtomHasExoBond(query, atom, order_, 0, kNoSet);
  });
}

}  // namespace QZChem
