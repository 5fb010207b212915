#pragma once
// Anisotropic displacement values of PDB and mmCIF atoms: six integers under the fixed
// tag 67, in the order of the PDB ANISOU record (U11, U22, U33, U12, U13, U23), each in
// square angstrom times 10000, rounded.

#include <cstdint>

namespace QZChem {

class QZAtomBase;

struct QZAnisouRecord {
  std::int32_t u11 = 0;
  std::int32_t u22 = 0;
  std::int32_t u33 = 0;
  std::int32_t u12 = 0;
  std::int32_t u13 = 0;
  std::int32_t u23 = 0;
};

// Stores the six values; false (with the type-mismatch warning, nothing changed) when
// the tag holds an item of another type.
bool QZSetANISOU(QZAtomBase& atom, int u11, int u22, int u33, int u12, int u13, int u23);
// Appends the six values (in that order) as a new item without looking among the atom's
// items: for an atom known to carry none under the tag, such as one a reader has just made.
void QZAddANISOU(QZAtomBase& atom, const int (&values)[6]);
// The six values; false and zeros when the atom has none (or an item of another type,
// after the warning, or an array too short to hold them).
bool QZGetANISOU(QZAnisouRecord& out, const QZAtomBase& atom);
bool QZGetANISOU(const QZAtomBase& atom, int& u11, int& u22, int& u33, int& u12, int& u13, int& u23);

}  // namespace QZChem
