#include "chem/perceive/implicit_hydrogens.h"

#include <cstdint>
#include <memory>
#include <span>

#include "chem/model/atom.h"
#include "chem/model/atom_helpers.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/valence.h"

namespace QZChem {

namespace {

struct Neighbourhood {
  unsigned count = 0;
  const QZAtomBase* only = nullptr;  // the neighbour, when there is exactly one
  unsigned onlyOrder = 0;            // the order of the bond to it
  bool hasHydrogen = false;
  bool multiple = false;            // some bond of order above 1
};

Neighbourhood Look(const QZAtomBase& atom) {
  Neighbourhood n;
  for (const QZNbrLink& link : QZAtomNbrs(atom)) {
    const QZBondBase* bond = link.bond;
    const QZAtomBase* nbr = link.nbr;
    ++n.count;
    n.only = nbr;
    n.onlyOrder = bond->GetOrder();
    if (bond->GetOrder() > 1) n.multiple = true;
    const unsigned z = nbr != nullptr ? nbr->GetAtomicNum() : 0;
    if (z == 1) n.hasHydrogen = true;
  }
  if (n.count != 1) {
    n.only = nullptr;
    n.onlyOrder = 0;
  }
  return n;
}

// Every neighbour a hydrogen or a carbon without double bond.
bool AllHydrogenOrSaturatedCarbon(const QZAtomBase& atom) {
  for (const QZNbrLink& link : QZAtomNbrs(atom)) {
    const unsigned z = link.nbr != nullptr ? link.nbr->GetAtomicNum() : 0;
    if (!(z == 1 || (z == 6 && !QZAtomHasDoubleBond(*link.nbr)))) return false;
  }
  return true;
}

unsigned Remaining(unsigned full, unsigned used) { return full > used ? full - used : 0; }

// The lowest default valence of the element at the charge the model gives the atom.
unsigned Lowest(unsigned atomicNum, int charge) { return QZDefaultValence(atomicNum, charge, 0); }

}  // namespace

unsigned QZAtomDefaultImplicitHCount(const QZAtomBase& atom) {
  const Neighbourhood n = Look(atom);
  if (n.hasHydrogen) return 0;
  const unsigned a = atom.GetExplicitValence();
  const unsigned z = atom.GetAtomicNum();
  switch (z) {
    case 6: {
      // An isocyanide carbon (a carbanion): its only bond is a triple bond to a nitrogen
      // that has another neighbour.
      const bool isocyanide = n.only != nullptr && n.onlyOrder == 3 && n.only->GetAtomicNum() == 7 &&
                              n.only->GetExplicitDegree() > 1;
      return Remaining(Lowest(z, isocyanide ? -1 : 0), a);
    }
    case 7: {
      const bool terminalDouble = n.only != nullptr && n.onlyOrder == 2;
      if (terminalDouble && n.only->GetAtomicNum() == 7 && n.only->GetExplicitValence() == 4)
        return Remaining(Lowest(z, -1), a);  // terminal azide nitrogen
      if (n.multiple) {
        // The terminal =N of an amidine or guanidine, protonated.
        const bool amidine = terminalDouble && n.only->GetAtomicNum() == 6 && n.only->GetExplicitDegree() > 2;
        return Remaining(Lowest(z, amidine ? 1 : 0), a);
      }
      // An amine, protonated.
      return Remaining(Lowest(z, AllHydrogenOrSaturatedCarbon(atom) ? 1 : 0), a);
    }
    case 8: {
      // The single-bonded oxygen of a carboxylic, sulfonic or phosphonic acid.
      if (a == 1) {
        const QZAtomBase* first = QZAtomGetFirstNbr(atom);
        if (first != nullptr && QZAtomHasDoubleBondToOxygen(*first)) return 0;
      }
      return Remaining(Lowest(z, 0), a);
    }
    case 15: {
      // Pentavalent with a multiple bond, else trivalent.
      const std::span<const std::uint8_t> valences = QZDefaultValences(z, 0);
      return Remaining(n.multiple ? valences.back() : valences.front(), a);
    }
    case 16: case 34: case 52:
      return Remaining(Lowest(z, 0), a);
    default:
      return 0;
  }
}

namespace {

// The elements the model has a rule for.
bool HasRule(unsigned atomicNum) {
  switch (atomicNum) {
    case 6: case 7: case 8: case 15: case 16: case 34: case 52:
      return true;
    default:
      return false;
  }
}

// The count of an atom whose formal charge is given: what the default valence at that
// charge leaves, for the model's elements.
unsigned CountAtGivenCharge(const QZAtomBase& atom) {
  const unsigned z = atom.GetAtomicNum();
  if (!HasRule(z) || Look(atom).hasHydrogen) return QZAtomDefaultImplicitHCount(atom);
  const unsigned a = atom.GetExplicitValence();
  return Remaining(QZDefaultValence(z, atom.GetFormalCharge(), a), a);
}

}  // namespace

bool QZAssignImplicitHydrogenCounts(QZMolBase& mol) { return QZAssignImplicitHydrogenCounts(mol, {}); }

bool QZAssignImplicitHydrogenCounts(QZMolBase& mol, std::span<const std::uint8_t> chargeKept) {
  bool changed = false;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    const unsigned idx = atom->GetIdx();
    const bool kept = idx < chargeKept.size() && chargeKept[idx] != 0;
    const unsigned count = kept ? CountAtGivenCharge(*atom) : QZAtomDefaultImplicitHCount(*atom);
    if (count == atom->GetImplicitHCount()) continue;
    atom->SetImplicitHCount(count);
    changed = true;
  }
  return changed;
}

bool QZHasExplicitHydrogens(const QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (atoms->Target()->GetAtomicNum() == 1) return true;
  return false;
}

bool QZHasImplicitHydrogens(const QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (atoms->Target()->GetImplicitHCount() != 0) return true;
  return false;
}

}  // namespace QZChem
