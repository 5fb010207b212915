#include "chem/perceive/aromatic_classes.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol_elements.h"

namespace QZChem {

namespace {

using namespace AromaticClass;

// The electrons of the classes under one model; a class left out is excluded.
using ElectronRow = std::array<std::uint8_t, kAromaticClassCount>;

struct Contribution {
  unsigned atomClass;
  std::uint8_t electrons;
};

// The row with the contributions set on top of a base row (all excluded by default).
constexpr ElectronRow Row(std::initializer_list<Contribution> contributions, ElectronRow base = [] {
  ElectronRow excluded{};
  excluded.fill(kAromaticExcluded);
  return excluded;
}()) {
  for (const Contribution& c : contributions) base[c.atomClass] = c.electrons;
  return base;
}

constexpr ElectronRow kDaylight = Row({
    {CarbonRingDouble, 1}, {CarbonExoDoubleToCarbon, 1}, {CarbonExoDoubleToHetero, 0},
    {CarbanionTwoBonds, 1}, {CarbanionThreeBonds, 2}, {CarbocationTwoBonds, 1}, {CarbocationThreeBonds, 0},
    {NitrogenTwoBonds, 1}, {NitrogenThreeBonds, 2}, {NitrogenOxide, 1}, {NitrogenCationExoDoubleO, 1},
    {NitrogenAnion, 2}, {NitrogenCation, 1},
    {Oxygen, 2}, {OxygenCation, 1}, {Sulfur, 2}, {SulfurCation, 1}, {SulfurOxide, 2},
    {PhosphorusTwoBonds, 1}, {PhosphorusThreeBonds, 2}, {PhosphorusOxide, 1}, {PhosphorusCationExoDoubleO, 1},
    {PhosphorusAnion, 2}, {PhosphorusCation, 1},
    {Selenium, 2}, {SeleniumCation, 1}, {Arsenic, 2},
});

// Daylight's, but an exocyclic N+=O or P+=O gives no electron, and tellurium counts.
constexpr ElectronRow kKorvane = Row(
    {{NitrogenCationExoDoubleO, 0}, {PhosphorusCationExoDoubleO, 0}, {Tellurium, 2}, {TelluriumCation, 1}},
    kDaylight);

constexpr ElectronRow kTripos = Row({{CarbonRingDouble, 1}, {NitrogenTwoBonds, 1}, {NitrogenCation, 1}});

constexpr ElectronRow kMmff = Row({
    {CarbonRingDouble, 1}, {NitrogenTwoBonds, 1}, {NitrogenThreeBonds, 2}, {NitrogenAnion, 2},
    {NitrogenCation, 1}, {Oxygen, 2}, {Sulfur, 2},
});

constexpr ElectronRow kMdl = Row({{CarbonRingDouble, 1}, {NitrogenTwoBonds, 1}, {NitrogenOxide, 1}, {NitrogenCation, 1}});

// Indexed by model - 1.
constexpr const ElectronRow* kRows[] = {&kDaylight, &kKorvane, &kTripos, &kMmff, &kMdl};

// What the class rules need to know about an atom's bonds.
struct BondSummary {
  unsigned doubles = 0;
  bool doubleInRing = false;
  bool doubleToCarbon = false;
  bool exoToOxygen = false;        // an exocyclic bond of any order to an oxygen
  bool exoDoubleToOxygen = false;  // an exocyclic double bond to an oxygen
};

// Atom is QZAtomBase, or the graph atom class whose calls need no virtual dispatch.
template <class Atom>
BondSummary Summarise(const Atom& atom) {
  using Bond = QZBondOf<Atom>;
  BondSummary s;
  for (const QZNbrLink& link : QZAtomNbrs(atom)) {
    const Bond* bond = static_cast<const Bond*>(link.bond);
    const Atom* nbr = static_cast<const Atom*>(link.nbr);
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

// Nitrogen and phosphorus share their rules; base is the class of the V3 D2 form, the
// others follow it in the order of the nitrogen classes.
unsigned PnictogenClass(int q, unsigned v, unsigned d, const BondSummary& s, unsigned base) {
  constexpr unsigned kThreeBonds = NitrogenThreeBonds - NitrogenTwoBonds;
  constexpr unsigned kOxide = NitrogenOxide - NitrogenTwoBonds;
  constexpr unsigned kCationExoDoubleO = NitrogenCationExoDoubleO - NitrogenTwoBonds;
  constexpr unsigned kAnion = NitrogenAnion - NitrogenTwoBonds;
  constexpr unsigned kCation = NitrogenCation - NitrogenTwoBonds;
  if (q == 0) {
    if (v == 3 && d == 2) return base;
    if (v == 3 && d == 3) return base + kThreeBonds;
    if (v == 5 && d == 3 && s.exoToOxygen) return base + kOxide;
    return None;
  }
  if (q == 1 && d == 3 && v == 4) return base + (s.exoDoubleToOxygen ? kCationExoDoubleO : kCation);
  if (q == -1 && v == 2) return base + kAnion;
  return None;
}

// Selenium and tellurium: neutral divalent, or a cation of valence 3 and degree 2.
unsigned ChalcogenClass(int q, unsigned v, unsigned d, unsigned neutral, unsigned cation) {
  if (q == 0 && v == 2) return neutral;
  if (q == 1 && v == 3 && d == 2) return cation;
  return None;
}

template <class Atom>
unsigned AtomClass(const Atom& atom) {
  const unsigned d = atom.GetDegree();
  if (!atom.IsInRing() || d > 3) return None;
  const int q = atom.GetFormalCharge();
  const unsigned element = atom.GetAtomicNum();
  // A neutral carbon, the most common ring atom, is classed by its bonds alone.
  if (element == 6 && q == 0) {
    const BondSummary s = Summarise(atom);
    if (s.doubles != 1) return None;
    if (s.doubleInRing) return CarbonRingDouble;
    return s.doubleToCarbon ? CarbonExoDoubleToCarbon : CarbonExoDoubleToHetero;
  }
  const unsigned v = atom.GetValence();
  switch (element) {
    case 6: {
      if (v != 3 || (q != 1 && q != -1)) return None;
      if (d == 2) return q == -1 ? CarbanionTwoBonds : CarbocationTwoBonds;
      if (d == 3) return q == -1 ? CarbanionThreeBonds : CarbocationThreeBonds;
      return None;
    }
    case 7:
      return PnictogenClass(q, v, d, Summarise(atom), NitrogenTwoBonds);
    case 8:
      if (q == 0 && v == 2) return Oxygen;
      if (q == 1 && v == 3 && d == 2) return OxygenCation;
      return None;
    case 15:
      return PnictogenClass(q, v, d, Summarise(atom), PhosphorusTwoBonds);
    case 16:
      if (q == 0) {
        if (v == 2) return Sulfur;
        if (d == 3 && v == 4 && Summarise(atom).exoDoubleToOxygen) return SulfurOxide;
        return None;
      }
      if (q == 1 && v == 3 && d == 2) return SulfurCation;
      return None;
    case 33:
      return q == 0 && v == 3 && d == 3 ? Arsenic : None;
    case 34:
      return ChalcogenClass(q, v, d, Selenium, SeleniumCation);
    case 52:
      return ChalcogenClass(q, v, d, Tellurium, TelluriumCation);
    default:
      return None;
  }
}

}  // namespace

unsigned QZAromaticAtomClass(const QZAtomBase& atom) {
  if (atom.GetTypeId() == QZGraphAtom::TypeId()) return AtomClass(static_cast<const QZGraphAtom&>(atom));
  return AtomClass(atom);
}

unsigned QZAromaticElectrons(unsigned model, unsigned atomClass) {
  if (model < 1 || model > std::size(kRows) || atomClass >= kAromaticClassCount) return kAromaticExcluded;
  return (*kRows[model - 1])[atomClass];
}

}  // namespace QZChem
