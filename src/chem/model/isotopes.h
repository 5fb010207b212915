#pragma once
// Isotope masses: the exact mass of an isotope, or the average atomic weight of an
// element, for molecular weights and formulas.

namespace QZChem {

// Mass number 0 gives the element's average atomic weight (0.0 beyond the element
// table); otherwise the exact isotopic mass in daltons, 0.0 for an isotope not listed.
double QZGetIsotopicWeight(unsigned atomicNum, unsigned massNumber);

// True when the isotope is listed; false for mass number 0.
bool QZIsKnownIsotope(unsigned atomicNum, unsigned massNumber);

}  // namespace QZChem
