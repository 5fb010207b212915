#pragma once
// What the rings of one size are made of, for the screen features: rings holding carbons,
// an element or hetero atoms, all-carbon and saturated rings, aromatic rings with an
// element; fusion and bridge atoms; and whether the ring framework is complex (bridged or
// crowded). Rings are those of ring_searches.h. Each molecule count has a query twin that
// every match of the query reaches; the fusion, bridge and framework tests apply to a
// query graph unchanged.

#include <cstdint>

#include "chem/model/atom.h"

namespace QZChem {

class QZMolBase;
class QZQMolBase;

// Rings of n atoms with at least k carbons (atoms of Z; atoms neither carbon nor hydrogen).
std::uint32_t QZScreenCountRingsWithCarbons(const QZMolBase& mol, unsigned n, unsigned k);
std::uint32_t QZScreenCountRingsWithElement(const QZMolBase& mol, unsigned n, int element, unsigned k);
std::uint32_t QZScreenCountRingsWithHetero(const QZMolBase& mol, unsigned n, unsigned k);
// Rings of n carbons; rings of n single bonds (with at least k atoms of Z).
std::uint32_t QZScreenCountCarbocycles(const QZMolBase& mol, unsigned n);
std::uint32_t QZScreenCountSaturatedRings(const QZMolBase& mol, unsigned n);
std::uint32_t QZScreenCountSaturatedRingsWithElement(const QZMolBase& mol, unsigned n, int element, unsigned k);
// Aromatic rings of n atoms in the mode with at least (exactly) k atoms of Z.
std::uint32_t QZScreenCountAromaticRingsWithElement(const QZMolBase& mol, unsigned n, int element, unsigned k,
                                                    int mode);
std::uint32_t QZScreenCountAromaticRingsWithElementExactly(const QZMolBase& mol, unsigned n, int element,
                                                           unsigned k, int mode);
// Ring atoms with more than two (three) ring bonds.
std::uint32_t QZScreenCountFusionAtoms(const QZMolBase& target);
std::uint32_t QZScreenCountBridgeAtoms(const QZMolBase& target);
// A ring atom with more than four heavy neighbours, or one of six bridged ring topologies.
bool QZScreenHasComplexRingFramework(const QZMolBase& target);
// The same on a query graph, where a topology counts only when every molecule the query
// matches has it (QZScreenPatternBase::MatchesQuery).
bool QZScreenQueryHasComplexRingFramework(const QZQMolBase& query);

// The query twins over the rings of the query graph, with atoms fixed to an element and
// bonds fixed to order 1. The element and hetero counts take alternatives of recursive
// atoms at their smallest, and with k = 1 also count one atom outside the graph's rings
// of n that fixes ring size n and passes the atom test. A query hetero atom fixes an
// element other than carbon and hydrogen, or allows only N, O, P and S. The exact count
// takes a ring only when its other atoms cannot be Z.
std::uint32_t QZScreenQueryCountRingsWithCarbons(const QZQMolBase& query, unsigned n, unsigned k);
std::uint32_t QZScreenQueryCountRingsWithElement(const QZQMolBase& query, unsigned n, int element, unsigned k);
std::uint32_t QZScreenQueryCountRingsWithHetero(const QZQMolBase& query, unsigned n, unsigned k);
std::uint32_t QZScreenQueryCountCarbocycles(const QZQMolBase& query, unsigned n);
std::uint32_t QZScreenQueryCountSaturatedRings(const QZQMolBase& query, unsigned n);
std::uint32_t QZScreenQueryCountSaturatedRingsWithElement(const QZQMolBase& query, unsigned n, int element,
                                                          unsigned k);
std::uint32_t QZScreenQueryCountAromaticRingsWithElement(const QZQMolBase& query, unsigned n, int element,
                                                         unsigned k, int mode);
std::uint32_t QZScreenQueryCountAromaticRingsWithElementExactly(const QZQMolBase& query, unsigned n, int element,
                                                                unsigned k, int mode);
// Query atoms that pass the predicate and fix the element.
std::uint32_t QZScreenQueryCountFixedElementAtoms(const QZQMolBase& query, const QZAtomPred& pred, int element);

}  // namespace QZChem
