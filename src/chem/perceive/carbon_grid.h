#pragma once
// Recognising square lattices of carbons, on which ring searches of the matcher are
// hopeless (the number of rings grows without bound).

namespace QZChem {

class QZMolBase;

// True for a molecule of more than 120 atoms whose heavy atoms are all carbons of heavy
// degree 2, 3 or 4, four of degree 2 (the corners), and whose degree-4 count is within
// ten percent of the square of a quarter of the degree-3 count (k edge atoms per side,
// k * k inner atoms).
bool QZIsCarbonGridMolecule(const QZMolBase& mol);

// True, after the warning "Skipping subsearch for ring in 2D grid shaped molecule", when
// the target is such a lattice and the query has a ring system (by its atoms' stored
// ring flags): the matcher then reports no match without searching.
bool QZSkipRingSubSearchForGrid(const QZMolBase& target, const QZMolBase& query);

}  // namespace QZChem
