#pragma once
// The atom classes of aromaticity perception and the pi electrons each class
// contributes to a ring under each aromaticity model.

namespace QZChem {

class QZAtomBase;

// Electrons value meaning that the atom cannot be part of an aromatic ring.
inline constexpr unsigned kAromaticExcluded = 3;

// The classes of ring atoms of degree at most 3 (implicit hydrogens counted). V is the
// valence and D the degree, both with implicit hydrogens; "exo" bonds are not in a ring.
namespace AromaticClass {
enum : unsigned {
  None = 0,                       // every atom without a class below
  CarbonRingDouble = 1,           // C, one double bond, in the ring
  CarbonExoDoubleToCarbon = 2,    // C, one double bond, exo, to a carbon
  CarbonExoDoubleToHetero = 3,    // C, one double bond, exo, to another element
  CarbanionTwoBonds = 4,          // C-, V3 D2
  CarbanionThreeBonds = 5,        // C-, V3 D3
  CarbocationTwoBonds = 6,        // C+, V3 D2
  CarbocationThreeBonds = 7,      // C+, V3 D3
  NitrogenTwoBonds = 8,           // N, V3 D2 (pyridine)
  NitrogenThreeBonds = 9,         // N, V3 D3 (pyrrole)
  NitrogenOxide = 10,             // N, V5 D3, an exo bond to an oxygen
  NitrogenCationExoDoubleO = 11,  // N+, V4 D3, an exo double bond to an oxygen
  NitrogenAnion = 12,             // N-, V2
  NitrogenCation = 13,            // N+, V4 D3, no exo double bond to an oxygen
  Oxygen = 14,                    // O, V2
  OxygenCation = 15,              // O+, V3 D2
  Sulfur = 16,                    // S, V2
  SulfurCation = 17,              // S+, V3 D2
  SulfurOxide = 18,               // S, V4 D3, an exo double bond to an oxygen
  PhosphorusTwoBonds = 19,        // the phosphorus classes follow the nitrogen ones
  PhosphorusThreeBonds = 20,
  PhosphorusOxide = 21,
  PhosphorusCationExoDoubleO = 22,
  PhosphorusAnion = 23,
  PhosphorusCation = 24,
  Unused = 25,                    // no atom is given this class
  Selenium = 26,                  // Se, V2
  SeleniumCation = 27,            // Se+, V3 D2
  Tellurium = 28,                 // Te, V2
  TelluriumCation = 29,           // Te+, V3 D2
  Arsenic = 30,                   // As, V3 D3
};
}  // namespace AromaticClass

inline constexpr unsigned kAromaticClassCount = 31;

// The class (0 to 30) of an atom, from its element, charge, valence, degree and double
// bonds; 0 for every atom that is not a ring atom of degree at most 3 (implicit
// hydrogens counted) and for every combination without a class. Reads the stored ring
// flags of the atom and its bonds.
unsigned QZAromaticAtomClass(const QZAtomBase& atom);

// The pi electrons (0, 1 or 2) that an atom of the class contributes under the model
// (1 to 5), or kAromaticExcluded. Any other model or class gives kAromaticExcluded.
unsigned QZAromaticElectrons(unsigned model, unsigned atomClass);

}  // namespace QZChem
