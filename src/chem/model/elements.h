#pragma once
// The periodic table the molecule model and the formats share: element symbols and the
// reverse lookup from symbol text, average atomic weights, the mass number of the most
// abundant isotope and covalent radii, for atomic numbers 0 to 118 (row 0 is "no
// element": wildcard atoms and atoms without an element).

namespace QZChem {

inline constexpr unsigned QZMaxAtomicNum = 118;

// The symbol ("C", "Cl"); the empty text for 0 and for numbers beyond the table. The
// text is owned by the table.
const char* QZGetAtomicSymbol(unsigned atomicNum);
// The standard atomic weight in daltons (for elements without a stable isotope, the
// mass number of a long-lived one); 0.0 beyond the table.
double QZGetAverageWeight(unsigned atomicNum);
// The mass number of the most abundant (or a long-lived) isotope; 0 beyond the table.
unsigned QZGetMostAbundantMass(unsigned atomicNum);
// The covalent radius in angstroms used for bond perception; 0.0 beyond the table.
double QZGetCovalentRadius(unsigned atomicNum);

// The atomic number of the symbol at the start of the text, after leading blanks; the
// symbol ends at the end of the text or at a blank. Letter case is ignored. D and T read
// as hydrogen; three-letter systematic symbols (Uuo, Ube) give 100 to 129. Anything else,
// a null text included, gives 0.
unsigned QZGetAtomicNumFromSymbol(const char* text);

}  // namespace QZChem
