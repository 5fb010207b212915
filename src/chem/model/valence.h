#pragma once
// Default valences: the valences an atom of a main-group element takes in ordinary
// compounds, by element and formal charge (-1, 0, +1). The toolkit's one table of them:
// SMILES implicit hydrogens, the implicit-hydrogen model of structures read without
// hydrogens and Kekulé assignment all read it and add their own rules on top.
//
// Charged atoms take the valences of the isoelectronic neutral atom (N+ those of carbon,
// N- those of oxygen, B- those of carbon).

#include <cstdint>
#include <span>

namespace QZChem {

// The default valences of the element at the charge, lowest first; empty when the table
// has no row for them (hydrogen, metals, noble gases, charges beyond one).
std::span<const std::uint8_t> QZDefaultValences(unsigned atomicNum, int charge);

// The lowest default valence at or above `valence`, or the highest when `valence` is
// above them all; 0 when the table has no row. With `valence` 0, the lowest.
unsigned QZDefaultValence(unsigned atomicNum, int charge, unsigned valence);

}  // namespace QZChem
