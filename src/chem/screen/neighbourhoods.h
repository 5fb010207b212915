#pragma once
// Neighbourhood features for the screens: the atoms within r bonds of an atom (the atom
// itself never among them), atoms with many non-carbon atoms nearby, atoms of an element
// with ring atoms nearby, and the histogram of neighbourhood sizes. Each count has a
// query twin over what the query's expressions fix, so that it never exceeds the count
// of a molecule the query matches. Molecules and queries come prepared as
// screen_setter.h says.

#include <cstdint>
#include <map>
#include <set>

#include "chem/model/atom.h"

namespace QZChem {

class QZMolBase;
class QZQAtomBase;
class QZQMolBase;

// Fills `out` with the atoms within r bonds of the atom, the atom excluded, that pass
// the predicate (the walk itself follows every bond); r = 0 gives none. Its size.
std::size_t QZScreenNeighbourhood(std::set<const QZAtomBase*>& out, const QZAtomBase& atom, unsigned r,
                                  const QZAtomPred& pred);

// Atoms other than carbon within r bonds (hydrogens included); on the query side, atoms
// whose expressions fix an element other than carbon, a halogen, or elements that are
// neither hydrogen nor carbon.
std::uint32_t QZScreenCountNonCarbonWithinRadius(const QZAtomBase& atom, unsigned r);
std::uint32_t QZScreenQueryCountNonCarbonWithinRadius(const QZQAtomBase& atom, unsigned r);

// Atoms with at least k non-carbon atoms within r bonds.
std::uint32_t QZScreenCountAtomsWithNonCarbonNeighbours(const QZMolBase& mol, unsigned k, unsigned r);
std::uint32_t QZScreenQueryCountAtomsWithNonCarbonNeighbours(const QZQMolBase& query, unsigned k, unsigned r);

// Atoms of the element with at least k ring atoms within r bonds; on the query side,
// atoms fixed to the element, with the ring flags of the query.
std::uint32_t QZScreenCountElementNearRingAtoms(const QZMolBase& mol, int element, unsigned k, unsigned r);
std::uint32_t QZScreenQueryCountElementNearRingAtoms(const QZQMolBase& query, int element, unsigned k,
                                                     unsigned r);

// Clears the histogram, then counts each atom under the number of atoms passing the
// predicate within r bonds of it. The number of distinct sizes. Serves queries too.
std::size_t QZScreenNeighbourhoodSizeHistogram(std::map<unsigned, int>& histogram, const QZMolBase& target,
                                               unsigned r, const QZAtomPred& pred);

}  // namespace QZChem
