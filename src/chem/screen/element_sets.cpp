/*
 * Builds each fixed element set afresh, either from an empty set by switching the listed numbers
 * on or from a full one by switching them off. A size of n gives bits 0 to n - 1, so the 118-bit
 * sets have no bit for element 118 while the 119-bit ones do. Every listed number lies below the
 * size it is used with.
 */
#include "chem/screen/element_sets.h"

#include <initializer_list>

namespace QZChem {
namespace {

using QZSystem::QZBitVector;

// A set of the size holding exactly the listed numbers.
QZBitVector Only(unsigned size, std::initializer_list<unsigned> members) {
  QZBitVector set(size);
  for (const unsigned z : members) set.SetBitOn(z);
  return set;
}

// A set of the size holding every number but the listed ones.
QZBitVector AllBut(unsigned size, std::initializer_list<unsigned> excluded) {
  QZBitVector set(size);
  // Filling starts at 0, so atomic number 0 stays a member unless it is listed, as kNonMetals
  // does.
  for (unsigned z = 0; z < size; ++z) set.SetBitOn(z);
  for (const unsigned z : excluded) set.SetBitOff(z);
  return set;
}

constexpr std::initializer_list<unsigned> kCommonMetals = {11, 12, 26, 30};
// 0 (no element) and the 22 non-metals.
constexpr std::initializer_list<unsigned> kNonMetals = {0,  1,  2,  5,  6,  7,  8,  9,  10, 14, 15, 16,
                                                        17, 18, 33, 34, 35, 36, 52, 53, 54, 85, 86};

}  // namespace

QZBitVector QZMakeCommonMetalSet() { return Only(118, kCommonMetals); }
QZBitVector QZMakeNOElementSet() { return Only(118, {7, 8}); }
QZBitVector QZMakeNOSElementSet() { return Only(118, {7, 8, 16}); }
QZBitVector QZMakeNOPSElementSet() { return Only(118, {7, 8, 15, 16}); }
QZBitVector QZMakeOSElementSet() { return Only(118, {8, 16}); }
QZBitVector QZMakeNonHCElementSet() { return AllBut(119, {1, 6}); }
QZBitVector QZMakeNonHCNOElementSet() { return AllBut(119, {1, 6, 7, 8}); }
QZBitVector QZMakeNonHCNOSElementSet() { return AllBut(119, {1, 6, 7, 8, 16}); }
QZBitVector QZMakeNonOrganicElementSet() { return AllBut(120, {1, 5, 6, 7, 8, 9, 15, 16, 17, 35, 53}); }
QZBitVector QZMakeMetalElementSet() { return AllBut(119, kNonMetals); }

// Starting from the metal set keeps the two consistent: common and uncommon metals never overlap
// and together make up the metals.
QZBitVector QZMakeUncommonMetalSet() {
  QZBitVector set = QZMakeMetalElementSet();
  for (const unsigned z : kCommonMetals) set.SetBitOff(z);
  return set;
}

}  // namespace QZChem
