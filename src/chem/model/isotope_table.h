#pragma once
// The exact isotope masses (generated into isotope_table.cpp by
// scripts/gen_isotope_table.py). Internal to the isotope lookups.

#include <cstddef>

namespace QZChem::IsotopeDetail {

struct IsotopeRecord {
  unsigned atomicNum;
  unsigned massNumber;
  double mass;  // daltons
};

inline constexpr std::size_t kIsotopeCount = 2931;

// Sorted by mass number, then atomic number. Atomic number 0 is the neutron.
extern const IsotopeRecord kIsotopes[kIsotopeCount];

}  // namespace QZChem::IsotopeDetail
