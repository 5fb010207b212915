/*
 * Derives a hybridisation code for each atom from its place in the bond graph, without using
 * coordinates. QZAssignHybridization makes sure aromaticity is known, then stores the result of
 * QZAtomHybridizationFromGraph on the atoms. That function settles aromatic and highly connected
 * atoms first and passes the rest to a rule for their element group, which decides by charge,
 * valence and degree. Combinations that no rule covers give 0. Nitrogen also looks at its
 * neighbours, through QZNitrogenIsConjugated, to tell sp2 from sp3.
 */
#include "chem/perceive/hybridization.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/perceive/aromaticity.h"

namespace QZChem {

namespace {

enum Group { kOther, kBoron, kCarbon, kNitrogen, kOxygen, kSulfur, kHalogen };

// Heavier elements share the rules of the lighter one in their column, so silicon is judged as
// carbon and phosphorus as nitrogen; boron and oxygen have a group to themselves.
Group GroupOf(unsigned z) {
  switch (z) {
    case 5: return kBoron;
    case 6: case 14: case 32: case 50: case 82: return kCarbon;
    case 7: case 15: case 33: case 51: case 83: return kNitrogen;
    case 8: return kOxygen;
    case 16: case 34: case 52: case 84: return kSulfur;
    case 17: case 35: case 53: case 85: return kHalogen;
    default: return kOther;
  }
}

// Main-group rows past calcium: gallium to krypton, indium to barium, thallium to radium.
bool MainGroup(unsigned z) {
  return z <= 20 || (z >= 31 && z <= 38) || (z >= 49 && z <= 56) || (z >= 81 && z <= 88);
}

// The code for degree 1, 2 or 3 from a row of three (0 for any other degree).
unsigned ByDegree(unsigned d, unsigned one, unsigned two, unsigned three) {
  return d == 1 ? one : d == 2 ? two : d == 3 ? three : 0;
}

// For a neutral carbon of valence 4 the degree shows the multiple bonds: 2 neighbours (a nitrile
// carbon) give sp, 3 (a carbonyl carbon) sp2. At valence 3 and degree 3 the charge decides: -1
// gives sp3, +1 sp2.
unsigned CarbonGroup(int q, unsigned v, unsigned d) {
  if (q == 0) {
    if (v == 3 || v == 4) return ByDegree(d, 0, 1, 2);
    if (v == 5 && d == 3) return 2;
    return 0;
  }
  if (q == -1 && v == 3) return ByDegree(d, 1, 2, 3);
  if (q == 1 && v == 3) return ByDegree(d, 0, 1, 2);
  return 0;
}

unsigned NitrogenGroup(const QZAtomBase& atom, int q, unsigned v, unsigned d) {
  if (q == 0) {
    if (v == 3) {
      if (d == 3) return QZNitrogenIsConjugated(atom) ? 2 : 3;
      return ByDegree(d, 1, 2, 0);
    }
    if (v == 4 || v == 5) return ByDegree(d, 0, 1, 2);
    return 0;
  }
  if (q == -1 && v == 2) {
    if (d == 1) return 2;
    if (d == 2) return QZNitrogenIsConjugated(atom) ? 2 : 3;
    return 0;
  }
  if (q == 1 && v == 4) return ByDegree(d, 0, 1, 2);
  return 0;
}

unsigned OxygenGroup(int q, unsigned v, unsigned d) {
  if (q == 0 && v == 2) return ByDegree(d, 2, 3, 0);
  if ((q == 0 || q == 1) && v == 3) return ByDegree(d, 1, 2, 3);
  if (q == 0 && v == 4) return ByDegree(d, 0, 1, 2);
  return 0;
}

// A neutral sulfur with two or three neighbours is sp3 whatever its valence, so a sulfoxide sulfur
// (valence 4, degree 3) gets 3, as a thioether does.
unsigned SulfurGroup(int q, unsigned v, unsigned d) {
  if (q == 0) {
    if (v == 2 && d == 1) return 2;
    if (d == 2 || d == 3) return 3;
    return 0;
  }
  if (q == 1) {
    if (v == 3) return ByDegree(d, 1, 2, 3);
    if (v == 5) return 3;
    return 0;
  }
  if (q == 2) return v == 3 ? 2 : (v == 4 || v == 5) ? 3 : 0;
  return 0;
}

unsigned HalogenGroup(int q, unsigned v) {
  if (q == -1 && v == 2) return 4;
  if (q == 0 && (v == 3 || v == 5)) return 4;
  if (q == 0 && v == 7) return 5;
  if (q == 1 && v == 2) return 3;
  return 0;
}

}  // namespace

// One C=O, C=N or C=S neighbour is enough, so an amide nitrogen returns at once. Weaker partners
// only add to count, which must reach 2: a plain aniline nitrogen has one aromatic neighbour,
// scores 1 and is not conjugated, while diphenylamine scores 2.
bool QZNitrogenIsConjugated(const QZAtomBase& atom) {
  unsigned count = 0;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    const QZAtomBase* nbr = bond->GetNbr(&atom);
    if (nbr == nullptr) continue;
    const unsigned z = nbr->GetAtomicNum();
    if (z == 6 && nbr->GetFormalCharge() == 1 && nbr->GetValence() == 3) return true;
    if (z != 6 && z > 8) continue;
    if (nbr->IsAromatic()) {
      ++count;
      std::unique_ptr<QZAtomIter> around(nbr->GetAtoms());
      for (; around->IsValid(); around->Next()) {
        const QZAtomBase* x = around->Target();
        if (x != nullptr && x->GetAtomicNum() == 7 && x->GetFormalCharge() == 1) return true;
      }
      continue;
    }
    unsigned multiple = 0;
    std::unique_ptr<QZBondIter> next(nbr->GetBonds());
    for (; next->IsValid(); next->Next()) {
      const QZBondBase* other = next->Target();
      if (other == bond || other->GetOrder() <= 1) continue;
      const QZAtomBase* far = other->GetNbr(nbr);
      const unsigned fz = far != nullptr ? far->GetAtomicNum() : 0;
      if (fz == 7 || fz == 8 || fz == 16) return true;
      ++multiple;
    }
    count += multiple;
  }
  return count >= 2;
}

unsigned QZAtomHybridizationFromGraph(const QZAtomBase& atom) {
  const unsigned v = atom.GetValence();
  if (v < 2) return 0;
  if (atom.IsAromatic()) return 2;
  const unsigned z = atom.GetAtomicNum();
  if (!MainGroup(z)) return 0;
  const Group group = GroupOf(z);
  const unsigned d = atom.GetDegree();
  // Four or more neighbours mean sp3 before charge is looked at, as for ammonium. Halogens go on
  // to HalogenGroup, which goes by valence and can answer 4 or 5.
  if (d >= 4 && group != kHalogen) return 3;
  const int q = atom.GetFormalCharge();
  switch (group) {
    case kBoron:
      if (q == 1 && v == 2) return 1;
      if (q == 0 && v == 3) return 2;
      return v == 4 ? 3 : 0;
    case kCarbon: return CarbonGroup(q, v, d);
    case kNitrogen: return NitrogenGroup(atom, q, v, d);
    case kOxygen: return OxygenGroup(q, v, d);
    case kSulfur: return SulfurGroup(q, v, d);
    case kHalogen: return HalogenGroup(q, v);
    case kOther: return 0;
  }
  return 0;
}

bool QZAssignHybridization(QZMolBase& mol) {
  if (mol.IsPerceived(PerceivedFlag::Hybridization)) return true;
  // Aromatic flags have to be there first, because they override the element rules. The codes do
  // not depend on one another, so the order of the walk does not matter.
  if (!mol.IsPerceived(PerceivedFlag::Aromaticity)) QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true, 0, false);
  mol.SetPerceived(PerceivedFlag::Hybridization, true);
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    atom->SetHyb(QZAtomHybridizationFromGraph(*atom));
  }
  return true;
}

}  // namespace QZChem
