#include "chem/perceive/aromatic_classes.h"

#include <cstdint>
#include <memory>

#include "chem/model/atom.h"
#include "chem/model/bond.h"

namespace QZChem {

namespace {

// One row of 31 bytes per model (1 to 5), indexed by class.
constexpr std::uint8_t kElectrons[5][kAromaticClassCount] = {
    {3, 1, 1, 0, 1, 2, 1, 0, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 3, 2, 1, 3, 3, 2},
    {3, 1, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 0, 2, 1, 3, 2, 1, 2, 1, 2},
    {3, 1, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {3, 1, 3, 3, 3, 3, 3, 3, 1, 2, 3, 3, 2, 1, 2, 3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {3, 1, 3, 3, 3, 3, 3, 3, 1, 3, 1, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
};

// What the class rules need to know about an atom's bonds.
struct BondSummary {
  unsigned doubles = 0;
  bool doubleInRing = false;
  bool doubleToCarbon = false;
  bool exoToOxygen = false;        // an exocyclic bond of any order to an oxygen
  bool exoDoubleToOxygen = false;  // an exocyclic double bond to an oxygen
};

BondSummary Summarise(const QZAtomBase& atom) {
  BondSummary s;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    const QZAtomBase* nbr = bond->GetNbr(&atom);
    const unsigned nbrElement = nbr != nullptr ? nbr->GetAtomicNum() : 0;
    const bool exo = !bond->IsInRing();
    if (bond->GetOrder() == 2) {
      ++s.doubles;
      s.doubleInRing = !exo;
      s.doubleToCarbon = nbrElement == 6;
      if (exo && nbrElement == 8) s.exoDoubleToOxygen = true;
    }
    if (exo && nbrElement == 8) s.exoToOxygen = true;
  }
  return s;
}

// Nitrogen and phosphorus share their rules; base is the class of the V3 D2 form.
unsigned PnictogenClass(int q, unsigned v, unsigned d, const BondSummary& s, unsigned base) {
  if (q == 0) {
    if (v == 3 && d == 2) return base;
    if (v == 3 && d == 3) return base + 1;
    if (v == 5 && d == 3 && s.exoToOxygen) return base + 2;
    return 0;
  }
  if (q == 1 && d == 3 && v == 4) return s.exoDoubleToOxygen ? base + 3 : base + 5;
  if (q == -1 && v == 2) return base + 4;
  return 0;
}

// Selenium and tellurium: neutral divalent, or a cation of valence 3 and degree 2.
unsigned ChalcogenClass(int q, unsigned v, unsigned d, unsigned neutral) {
  if (q == 0 && v == 2) return neutral;
  if (q == 1 && v == 3 && d == 2) return neutral + 1;
  return 0;
}

}  // namespace

unsigned QZAromaticAtomClass(const QZAtomBase& atom) {
  const unsigned d = atom.GetDegree();
  if (!atom.IsInRing() || d > 3) return 0;
  const int q = atom.GetFormalCharge();
  const unsigned v = atom.GetValence();
  switch (atom.GetAtomicNum()) {
    case 6: {
      if (q == 0) {
        const BondSummary s = Summarise(atom);
        if (s.doubles != 1) return 0;
        if (s.doubleInRing) return 1;
        return s.doubleToCarbon ? 2 : 3;
      }
      if (v != 3 || (q != 1 && q != -1)) return 0;
      if (d == 2) return q == -1 ? 4 : 6;
      if (d == 3) return q == -1 ? 5 : 7;
      return 0;
    }
    case 7:
      return PnictogenClass(q, v, d, Summarise(atom), 8);
    case 8:
      if (q == 0 && v == 2) return 14;
      if (q == 1 && v == 3 && d == 2) return 15;
      return 0;
    case 15:
      return PnictogenClass(q, v, d, Summarise(atom), 19);
    case 16:
      if (q == 0) {
        if (v == 2) return 16;
        if (d == 3 && v == 4 && Summarise(atom).exoDoubleToOxygen) return 18;
        return 0;
      }
      if (q == 1 && v == 3 && d == 2) return 17;
      return 0;
    case 33:
      return q == 0 && v == 3 && d == 3 ? 30 : 0;
    case 34:
      return ChalcogenClass(q, v, d, 26);
    case 52:
      return ChalcogenClass(q, v, d, 28);
    default:
      return 0;
  }
}

unsigned QZAromaticElectrons(unsigned model, unsigned atomClass) {
  if (model < 1 || model > 5 || atomClass >= kAromaticClassCount) return kAromaticExcluded;
  return kElectrons[model - 1][atomClass];
}

}  // namespace QZChem
