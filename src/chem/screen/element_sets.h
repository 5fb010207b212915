#pragma once
// The fixed element sets that screen features speak of: bit Z set means element Z is in
// the set. Testing a number at or beyond a set's size answers false (QZBitVector). Each
// maker returns a new set; the sizes are part of the sets (118, 119 or 120 bits), and
// atomic number 0 (an atom of no element) belongs to the sets that exclude elements but
// to neither metal set.

#include "system/bit_vector.h"

namespace QZChem {

// Na, Mg, Fe, Zn (118 bits).
QZSystem::QZBitVector QZMakeCommonMetalSet();
// N, O (118 bits).
QZSystem::QZBitVector QZMakeNOElementSet();
// N, O, S (118 bits).
QZSystem::QZBitVector QZMakeNOSElementSet();
// N, O, P, S (118 bits).
QZSystem::QZBitVector QZMakeNOPSElementSet();
// O, S (118 bits).
QZSystem::QZBitVector QZMakeOSElementSet();
// 0 to 118 but H and C (119 bits).
QZSystem::QZBitVector QZMakeNonHCElementSet();
// 0 to 118 but H, C, N, O (119 bits).
QZSystem::QZBitVector QZMakeNonHCNOElementSet();
// 0 to 118 but H, C, N, O, S (119 bits).
QZSystem::QZBitVector QZMakeNonHCNOSElementSet();
// 0 to 119 but H, B, C, N, O, F, P, S, Cl, Br, I (120 bits).
QZSystem::QZBitVector QZMakeNonOrganicElementSet();
// 1 to 118 but the 22 non-metals H, He, B, C, N, O, F, Ne, Si, P, S, Cl, Ar, As, Se, Br,
// Kr, Te, I, Xe, At, Rn (119 bits).
QZSystem::QZBitVector QZMakeMetalElementSet();
// The metal set without the common metals Na, Mg, Fe, Zn (119 bits).
QZSystem::QZBitVector QZMakeUncommonMetalSet();

}  // namespace QZChem
