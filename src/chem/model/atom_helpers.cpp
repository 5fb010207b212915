/*
 * Answers small questions about an atom's bond orders and neighbours without changing the atom.
 * The yes/no tests and the bond lookups share FirstBond and stop at the first match, while the
 * counts walk the whole range. Neighbour walks own the iterator that GetAtoms allocates and free
 * it on return.
 */
#include "chem/model/atom_helpers.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"

namespace QZChem {

namespace {

// The first bond of the atom for which found(bond) holds, or null.
template <class Found>
QZBondBase* FirstBond(const QZAtomBase& atom, Found found) {
  // The range is a temporary, but the pointer returned is the bond itself and stays usable after
  // the walk.
  for (const QZNbrLink& link : QZAtomNbrs(atom))
    if (found(*link.bond)) return link.bond;
  return nullptr;
}

template <class Counted>
unsigned CountBonds(const QZAtomBase& atom, Counted counted) {
  unsigned count = 0;
  for (const QZNbrLink& link : QZAtomNbrs(atom))
    if (counted(*link.bond)) ++count;
  return count;
}

// Takes null because a bond may have no atom at its other end.
bool IsOxygen(const QZAtomBase* atom) { return atom != nullptr && atom->GetAtomicNum() == 8; }

// A missing bond and a bond without another end both give null.
QZAtomBase* Across(const QZBondBase* bond, const QZAtomBase& atom) {
  return bond != nullptr ? bond->GetNbr(&atom) : nullptr;
}

}  // namespace

unsigned QZAtomCountDoubleBonds(const QZAtomBase& atom) {
  return CountBonds(atom, [](const QZBondBase& b) { return b.GetOrder() == 2; });
}

unsigned QZAtomCountDoubleBondsToOxygen(const QZAtomBase& atom) {
  return CountBonds(atom, [&](const QZBondBase& b) { return b.GetOrder() == 2 && IsOxygen(b.GetNbr(&atom)); });
}

// In the editable atoms the degree includes implicit hydrogens: a carboxylate carbon counts 2, but
// a carboxylic acid carbon counts 1, since its hydroxyl oxygen has one bond plus one hydrogen.
unsigned QZAtomCountTerminalOxygens(const QZAtomBase& atom) {
  unsigned count = 0;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  // Relies on a fresh iterator already standing on its first neighbour.
  for (; nbrs->IsValid(); nbrs->Next())
    if (IsOxygen(nbrs->Target()) && nbrs->Target()->GetDegree() == 1) ++count;
  return count;
}

bool QZAtomHasDoubleBond(const QZAtomBase& atom) {
  return FirstBond(atom, [](const QZBondBase& b) { return b.GetOrder() == 2; }) != nullptr;
}

bool QZAtomHasTripleBond(const QZAtomBase& atom) {
  return FirstBond(atom, [](const QZBondBase& b) { return b.GetOrder() == 3; }) != nullptr;
}

bool QZAtomHasMultipleBond(const QZAtomBase& atom) {
  return FirstBond(atom, [](const QZBondBase& b) { return b.GetOrder() > 1; }) != nullptr;
}

bool QZAtomHasDoubleBondToOxygen(const QZAtomBase& atom) {
  return FirstBond(atom, [&](const QZBondBase& b) { return b.GetOrder() == 2 && IsOxygen(b.GetNbr(&atom)); }) !=
         nullptr;
}

// A carbon dioxide carbon has neither hydrogens nor single bonds and gives false; a methane carbon
// with implicit hydrogens gives true without a bond walk.
bool QZAtomHasImplicitHOrSingleBond(const QZAtomBase& atom) {
  if (atom.GetImplicitHCount() != 0) return true;
  return FirstBond(atom, [](const QZBondBase& b) { return b.GetOrder() == 1; }) != nullptr;
}

// With two double bonds, as on the middle carbon of allene, bond order in the list decides which
// neighbour is returned.
QZAtomBase* QZAtomGetDoubleBondNbr(const QZAtomBase& atom) {
  return Across(FirstBond(atom, [](const QZBondBase& b) { return b.GetOrder() == 2; }), atom);
}

QZAtomBase* QZAtomGetTripleBondNbr(const QZAtomBase& atom) {
  return Across(FirstBond(atom, [](const QZBondBase& b) { return b.GetOrder() == 3; }), atom);
}

QZBondBase* QZAtomGetFirstBond(const QZAtomBase& atom) {
  return FirstBond(atom, [](const QZBondBase&) { return true; });
}

QZAtomBase* QZAtomGetFirstNbr(const QZAtomBase& atom) {
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  return nbrs->IsValid() ? nbrs->Target() : nullptr;
}

// A null `other` excludes no real neighbour, so the first one is returned.
QZAtomBase* QZAtomGetNbrOtherThan(const QZAtomBase& atom, const QZAtomBase* other) {
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (nbrs->Target() != other) return nbrs->Target();
  return nullptr;
}

}  // namespace QZChem
