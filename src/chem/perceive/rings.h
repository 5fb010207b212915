#pragma once
// Ring membership, ring systems and ring sizes.
//
// QZAssignRingFlags stores an in-ring flag on every atom and bond and marks the
// molecule's ring perception (perceived flag 1). The other functions only read those
// stored flags: on a molecule whose rings were never perceived they report no rings.

#include <cstdint>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

// Marks every live atom and bond as ring or chain (a bond is a ring bond exactly when
// it is not a bridge). Does nothing while the molecule's ring flag is perceived.
void QZAssignRingFlags(QZMolBase& mol);

// Numbers the ring systems (ring atoms joined by ring bonds) 1, 2, ... in atom order and
// writes each ring atom's number at its index; chain atoms and unused indices get 0.
// Fills the first GetMaxAtomIdx entries; answers the number of ring systems.
unsigned QZDetermineRingSystems(const QZMolBase& mol, int* systems);
unsigned QZDetermineRingSystems(const QZMolBase& mol, unsigned* systems);

// Size of the smallest ring through the atom or bond; 0 for a chain atom or bond.
unsigned QZAtomSmallestRingSize(const QZAtomBase& atom);
unsigned QZBondSmallestRingSize(const QZBondBase& bond);

// Whether some simple ring of exactly size atoms passes through the atom or bond.
bool QZAtomIsInRingOfSize(const QZAtomBase& atom, unsigned size);
bool QZBondIsInRingOfSize(const QZBondBase& bond, unsigned size);

// Finds one ring of exactly size atoms through the atom: true and the ring's atoms in
// path order, the given atom first; false and an empty vector otherwise (also for a
// null atom).
bool QZAtomFindRingOfSize(const QZAtomBase* atom, unsigned size, std::vector<QZAtomBase*>& ring);
// The same search bounded by a number of steps (atoms entered on the path): when they
// run out before an answer, false, an empty vector and exhausted set.
bool QZAtomFindRingOfSize(const QZAtomBase* atom, unsigned size, std::vector<QZAtomBase*>& ring,
                          std::uint64_t maxSteps, bool& exhausted);

}  // namespace QZChem
