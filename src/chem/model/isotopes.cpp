/*
 * Looks up isotope masses by binary search in the sorted table kIsotopes; both public functions
 * handle mass number 0 before FindIsotope runs.
 */
#include "chem/model/isotopes.h"

#include <algorithm>
#include <iterator>

#include "chem/model/elements.h"
#include "chem/model/isotope_table.h"

namespace QZChem {

namespace {

using IsotopeDetail::IsotopeRecord;

const IsotopeRecord* FindIsotope(unsigned atomicNum, unsigned massNumber) {
  // Must agree with the table's sort, mass number first: the key for carbon-13 (6, 13) comes after
  // all records of mass number 12 and before nitrogen-13 (7, 13).
  const auto before = [](const IsotopeRecord& r, const IsotopeRecord& key) {
    return r.massNumber != key.massNumber ? r.massNumber < key.massNumber : r.atomicNum < key.atomicNum;
  };
  const IsotopeRecord key{atomicNum, massNumber, 0.0};
  const IsotopeRecord* end = std::end(IsotopeDetail::kIsotopes);
  const IsotopeRecord* found = std::lower_bound(std::begin(IsotopeDetail::kIsotopes), end, key, before);
  // lower_bound gives the first record not below the key, which for an unlisted isotope is a
  // neighbour or the end.
  if (found == end || found->atomicNum != atomicNum || found->massNumber != massNumber) return nullptr;
  return found;
}

}  // namespace

double QZGetIsotopicWeight(unsigned atomicNum, unsigned massNumber) {
  if (massNumber == 0) return QZGetAverageWeight(atomicNum);
  const IsotopeRecord* found = FindIsotope(atomicNum, massNumber);
  return found != nullptr ? found->mass : 0.0;
}

bool QZIsKnownIsotope(unsigned atomicNum, unsigned massNumber) {
  return massNumber != 0 && FindIsotope(atomicNum, massNumber) != nullptr;
}

}  // namespace QZChem
