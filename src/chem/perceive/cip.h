#pragma once
// Cahn-Ingold-Prelog ordering of a stereocentre's neighbours, for files that store R/S
// labels instead of a neighbour order: the neighbours are ranked by atomic number, then
// by mass, sphere by sphere over the hierarchical digraph (ring closures and multiple
// bonds give duplicate atoms), until no two of them tie.

#include <vector>

namespace QZChem {

class QZAtomBase;

// Appends the centre's explicit neighbours to `order`, highest priority first, and
// toggles `parity` when the centre's implicit hydrogen ranks where moving it to the end
// of the order is an odd permutation. Nitrogen and phosphorus need three or four
// neighbours counting implicit hydrogens, other atoms three or four bonds. False (with a
// warning for an internal limit) when the centre is not eligible or two neighbours tie.
bool QZCIPOrderNeighbours(const QZAtomBase& atom, std::vector<QZAtomBase*>& order, bool& parity);

// Stores tetrahedral stereo from a CIP label: 1 is S, 2 is R. False for another label
// and when the neighbours cannot be ranked; nothing is stored then.
bool QZSetCIPStereo(QZAtomBase& atom, unsigned label);

}  // namespace QZChem
