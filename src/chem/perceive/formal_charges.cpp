/*
 * Derives formal charges from element and valence, and separately sums a molecule's net charge.
 * Assignment runs in two passes: the first charges the uncharged atoms one by one and collects
 * carbons of valence 3, the second turns bonded carbanions among them into double bonds. Bonds and
 * their orders must be in place beforehand, since valence drives the choice; for many unbonded
 * metals the partial charge or the residue decides too.
 */
#include "chem/perceive/formal_charges.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"

namespace QZChem {

namespace {

// Cuts toward zero, so 1.9 gives 1 and -0.7 gives 0. NaN, infinite and out-of-range values give 0,
// because converting them to int would be undefined.
int TruncatedPartialCharge(const QZAtomBase& atom) {
  const double q = atom.GetPartialCharge();
  return std::isfinite(q) && std::fabs(q) < 2147483647.0 ? static_cast<int>(q) : 0;
}

bool HasNeighbour(const QZAtomBase& atom, bool (*test)(unsigned atomicNum)) {
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (test(nbrs->Target()->GetAtomicNum())) return true;
  return false;
}

// True for an atom without neighbours, so callers must rule that case out by valence.
bool AllNeighbours(const QZAtomBase& atom, bool (*test)(unsigned atomicNum)) {
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (!test(nbrs->Target()->GetAtomicNum())) return false;
  return true;
}

// A metal ion whose charge depends on its residue name: `residueCharge` in the residue
// of the given index, `otherCharge` elsewhere; a non-zero truncated partial charge wins.
int ResidueIon(const QZAtomBase& atom, unsigned residue, int residueCharge, int otherCharge) {
  if (const int q = TruncatedPartialCharge(atom); q != 0) return q;
  return QZGetResidueIndex(atom) == residue ? residueCharge : otherCharge;
}

// The charge of an uncharged atom of valence v; 0 for none.
int ChargeFromValence(const QZAtomBase& atom, unsigned v) {
  // Elements listed here are settled by valence alone or with their neighbours; the rest fall
  // through to the bare-ion table below.
  switch (atom.GetAtomicNum()) {
    case 1:
      return v != 1 ? 1 : 0;
    case 3: case 11: case 19: case 37: case 47: case 55: case 81: case 87: case 113:
      return v == 0 ? 1 : 0;
    case 4:
      return v == 0 ? 2 : (v == 3 ? -1 : 0);
    case 5:
      return v == 4 ? -1 : 0;
    case 6:
      if (v != 3) return 0;
      // The degree test separates a carbon with several neighbours, one of them N, O or S, which
      // gets +1, from a terminal one: in C#N the carbon has valence 3 but degree 1 and gets -1.
      return HasNeighbour(atom, [](unsigned z) { return z == 7 || z == 8 || z == 16; }) && atom.GetDegree() != 1 ? 1
                                                                                                               : -1;
    case 7: case 15:
      return v == 2 ? -1 : (v == 4 ? 1 : 0);
    case 8:
      return v == 1 ? -1 : (v == 3 ? 1 : 0);
    case 9: case 35: case 53:
      return v == 0 ? -1 : 0;
    case 12: case 20: case 30: case 38: case 46: case 48: case 56: case 82: case 88: case 114:
      return v == 0 ? 2 : 0;
    case 13:
      return v == 0 ? 3 : (v == 4 ? -1 : 0);
    case 16:
      if (v == 1 || v == 5) return -1;
      // A sulfur bonded only to iron stays neutral at valence 3; with any other neighbour it
      // counts as a sulfonium, +1.
      if (v == 3) return AllNeighbours(atom, [](unsigned z) { return z == 26; }) ? 0 : 1;
      // Four single bonds give +2, while a sulfoxide sulfur, valence 4 with degree 3, stays
      // neutral.
      return v == 4 && atom.GetDegree() == 4 ? 2 : 0;
    case 17:
      return v == 0 ? -1 : (v == 4 ? 3 : 0);
    case 22: case 40: case 90: case 94:
      return v == 0 ? 4 : 0;
    case 24: case 31: case 44: case 45: case 49: case 51: case 57: case 58: case 59: case 62:
    case 64: case 65: case 66: case 68: case 71: case 83: case 95: case 96: case 98: case 115:
      return v == 0 ? 3 : 0;
    case 74:
      return v == 0 ? 6 : 0;
    case 75:
      return v == 0 ? 7 : 0;
    default:
      break;
  }
  // The remaining elements are charged only as bare ions; one bond is enough to leave them at 0.
  if (v != 0) return 0;
  switch (atom.GetAtomicNum()) {
    case 80: return TruncatedPartialCharge(atom) == 2 ? 2 : 1;
    case 23: return QZGetResidueIndex(atom) == 131 ? 3 : 5;
    // With a partial charge of 0.4, which truncates to 0, the residue decides between 3 and 2;
    // with 2.0 the result is 2 in either residue.
    case 25: return ResidueIon(atom, 133, 3, 2);
    case 26: return ResidueIon(atom, 134, 3, 2);
    case 27: return ResidueIon(atom, 137, 3, 2);
    case 28: return ResidueIon(atom, 139, 3, 2);
    case 29: return ResidueIon(atom, 141, 2, 1);
    case 39: return ResidueIon(atom, 142, 2, 3);
    case 42: return ResidueIon(atom, 145, 6, 4);
    case 63: return ResidueIon(atom, 147, 3, 2);
    case 70: return ResidueIon(atom, 157, 2, 3);
    case 76: return ResidueIon(atom, 154, 3, 4);
    case 77: return ResidueIon(atom, 153, 4, 3);
    case 78: return ResidueIon(atom, 150, 4, 2);
    case 79: return ResidueIon(atom, 148, 1, 3);
    default: return TruncatedPartialCharge(atom);
  }
}

}  // namespace

void QZAssignFormalChargesFromValence(QZMolBase& mol) { QZAssignFormalChargesFromValence(mol, {}); }

// kept is indexed by atom index, and a non-zero entry exempts that atom from the valence rules;
// atoms beyond its end are not exempt, so an empty span exempts none.
void QZAssignFormalChargesFromValence(QZMolBase& mol, std::span<const std::uint8_t> kept) {
  std::vector<QZAtomBase*> carbons;  // carbons of valence 3, for the pair rule
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase& atom = *atoms->Target();
    if (atom.GetFormalCharge() != 0) continue;
    if (const unsigned idx = atom.GetIdx(); idx < kept.size() && kept[idx] != 0) continue;
    const unsigned v = atom.GetValence();
    if (const int charge = ChargeFromValence(atom, v); charge != 0) atom.SetFormalCharge(charge);
    // Pairing waits until the loop ends, because a neighbour later in the order has no charge yet
    // and a raised bond order would change the valences still to be read.
    if (atom.GetAtomicNum() == 6 && v == 3) carbons.push_back(&atom);
  }
  if (carbons.size() < 2) return;
  // Bonded carbanion pairs become double bonds.
  std::vector<std::uint8_t> paired(mol.GetMaxAtomIdx(), 0);
  for (QZAtomBase* carbon : carbons) {
    // Carbons that got +1 are in the list too and are passed over here.
    if (paired[carbon->GetIdx()] || carbon->GetFormalCharge() != -1) continue;
    std::unique_ptr<QZAtomIter> nbrs(carbon->GetAtoms());
    for (; nbrs->IsValid(); nbrs->Next()) {
      QZAtomBase* other = nbrs->Target();
      if (other->GetAtomicNum() != 6 || other->GetFormalCharge() != -1) continue;
      // Two bonded CH2 carbons of valence 3 each reach valence 4 with the double bond, so neither
      // needs its charge any longer.
      if (QZBondBase* bond = mol.GetBond(carbon, other)) bond->SetOrder(2);
      carbon->SetFormalCharge(0);
      other->SetFormalCharge(0);
      paired[carbon->GetIdx()] = 1;
      paired[other->GetIdx()] = 1;
    }
  }
}

bool QZHasPartialCharges(const QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const double q = atoms->Target()->GetPartialCharge();
    // One usable value settles it; NaN counts as unset, an infinite value as set.
    if (q != 0.0 && !std::isnan(q)) return true;
  }
  return false;
}

// Both sums are gathered in one pass, and a single non-zero partial charge makes the partial sum
// win over the formal one.
int QZNetCharge(const QZMolBase& mol) {
  double partial = 0.0;
  long formal = 0;
  bool hasPartial = false;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const double q = atoms->Target()->GetPartialCharge();
    // A NaN let into the sum would make the whole total NaN.
    if (q != 0.0 && !std::isnan(q)) {
      partial += q;
      hasPartial = true;
    }
    formal += atoms->Target()->GetFormalCharge();
  }
  if (!hasPartial) return static_cast<int>(formal);
  // Rounds halves away from zero: 0.5 becomes 1, -1.5 becomes -2 and -0.4 becomes 0.
  const double rounded = std::trunc(partial >= 0.0 ? partial + 0.5 : partial - 0.5);
  // An infinite or huge sum saturates rather than overflow the conversion.
  if (!(rounded < 2147483647.0)) return rounded > 0.0 ? 2147483647 : 0;
  // Both comparisons are negated so that NaN, as from infinities of opposite sign, fails the first
  // one and returns 0; negative infinity gets here and yields the smallest int.
  if (!(rounded > -2147483648.0)) return -2147483647 - 1;
  return static_cast<int>(rounded);
}

}  // namespace QZChem
