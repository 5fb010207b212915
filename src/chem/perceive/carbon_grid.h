#pragma once
// Recognising square lattices of carbons, on which ring searches of the matcher are
// hopeless (the number of rings grows without bound).

#include <span>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// True for a molecule of more than 120 atoms whose heavy atoms are all carbons of heavy
// degree 2, 3 or 4, four of degree 2 (the corners), and whose degree-4 count is within
// ten percent of the square of a quarter of the degree-3 count (k edge atoms per side,
// k * k inner atoms).
bool QZIsCarbonGridMolecule(const QZMolBase& mol);
// The same test for the listed atoms taken as a molecule of their own: whole connected
// components of their molecule, so that their heavy degrees are those of that molecule.
bool QZIsCarbonGridPart(std::span<const QZAtomBase* const> atoms);

// True, after the warning "Skipping subsearch for ring in 2D grid shaped molecule", when
// the target is such a lattice and the query has a ring system (by its atoms' stored
// ring flags): the matcher then reports no match without searching.
bool QZSkipRingSubSearchForGrid(const QZMolBase& target, const QZMolBase& query);
// The same for a part of a target, as QZIsCarbonGridPart takes it.
bool QZSkipRingSubSearchForGrid(std::span<const QZAtomBase* const> part, const QZMolBase& query);

}  // namespace QZChem
