#pragma once
// Kekulé assignment: concrete single and double orders for aromatic bonds.
//
// Readers record each bond's integer type (1 to 4 the order, QZAromaticBondIntType
// aromatic) and call QZKekulize, which gives every aromatic bond order 1 or 2 so that each atom of an
// aromatic system carries at most one double bond and every atom that can take one
// gets exactly one. Aromatic flags are not touched (aromaticity perception sets them).

#include <cstdint>

namespace QZChem {

class QZBondBase;
class QZMolBase;

// The integer bond type of an aromatic bond; 1 to 4 are the orders.
inline constexpr int QZAromaticBondIntType = 5;

// Turns integer bond types into orders. True when there was nothing to assign or every
// aromatic bond got an order consistently. False, after the warning "QZKekulize invalid
// integer bond type!", for a type outside 1..5 (bonds met before it keep their new
// orders); false without a message when some aromatic system has no Kekulé structure
// (every aromatic bond still gets an order: 1 where no double bond could be placed).
bool QZKekulize(QZMolBase& mol);

// The search behind QZKekulize, for callers with their own free and fixed bonds. By
// bond index (bondBound entries): bonds[i] is a bond to assign or null; levels[i] is 0
// for a free bond, 1 for a fixed one; orders[i] starts at 1 for a free bond and holds
// the chosen order afterwards. By atom index (atomBound entries): atomStates[i] is 0
// for an atom that needs exactly one double bond among the free bonds, 1 for one that
// can take none. Each connected system of free bonds is solved on its own, so one that
// cannot be assigned does not keep the others from being assigned. True when every
// system was assigned.
bool QZKekuleSearchBySystem(QZBondBase* const* bonds, std::int32_t* atomStates, unsigned atomBound,
                            std::int32_t* levels, unsigned bondBound, std::uint8_t* orders);

}  // namespace QZChem
