#pragma once
// Fragment features for the screens: the size of the largest connected set of atoms of a
// kind joined by bonds of a kind (carbon atoms by any bonds, ring carbons by ring bonds,
// carbons by single bonds, any atoms by single bonds) and of the largest ring system.
// Each molecule count has a query twin over the query atoms and bonds whose expressions
// fix the kind, so that it never exceeds the count of a molecule the query matches.
// Molecules and queries come prepared as screen_setter.h says.

#include <cstdint>
#include <span>

#include "chem/model/atom.h"
#include "system/bit_vector.h"

namespace QZChem {

class QZMolBase;
class QZQMolBase;

// The atoms reached from the start over neighbours that pass the atom predicate by bonds
// that pass the bond predicate, not yet marked in `visited` (a flag per atom index); each
// is marked. The start atom is taken as it is; an unmarked start gives the size of its
// fragment.
std::uint32_t QZScreenFragmentSize(const QZAtomBase& start, std::span<unsigned char> visited,
                                   const QZAtomPred& atomPred, const QZBondPred& bondPred);
// The largest such fragment of the molecule; 0 when no atom passes.
std::uint32_t QZScreenLargestFragment(const QZMolBase& mol, const QZAtomPred& atomPred, const QZBondPred& bondPred);

std::uint32_t QZScreenLargestCarbonFragment(const QZMolBase& mol);
std::uint32_t QZScreenLargestCarbonRingFragment(const QZMolBase& mol);
std::uint32_t QZScreenLargestSaturatedCarbonFragment(const QZMolBase& mol);
std::uint32_t QZScreenLargestSaturatedFragment(const QZMolBase& mol);
// Atoms of the largest ring system; 0 without rings. Serves queries too, on their own
// ring flags.
std::uint32_t QZScreenLargestRingSystem(const QZMolBase& target);

// The query side: masks by atom and bond index (sized to the query's largest index).
// The largest fragment of query atoms of the atom mask joined by query bonds of the bond
// mask.
std::uint32_t QZScreenQueryLargestFragment(const QZQMolBase& query, const QZSystem::QZBitVector& atomMask,
                                           const QZSystem::QZBitVector& bondMask);
// Sets the bits of the query atoms whose expressions fix carbon; the number set.
std::uint32_t QZScreenQueryCarbonAtomMask(const QZQMolBase& query, QZSystem::QZBitVector& atomMask);
// Sets the bits of the query bonds fixed to order 1, and of the default bonds between two
// atoms fixed non-aromatic; the number set.
std::uint32_t QZScreenQuerySingleBondMask(const QZQMolBase& query, QZSystem::QZBitVector& bondMask);

std::uint32_t QZScreenQueryLargestCarbonFragment(const QZQMolBase& query);
// Carbons of the mask that are ring atoms of the query, joined by its ring bonds.
std::uint32_t QZScreenQueryLargestCarbonRingFragment(const QZQMolBase& query);
std::uint32_t QZScreenQueryLargestSaturatedCarbonFragment(const QZQMolBase& query);
std::uint32_t QZScreenQuerySaturatedFragment(const QZQMolBase& query);

}  // namespace QZChem
