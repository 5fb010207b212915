#pragma once
// Connected components of a molecule graph.

#include <cstdint>

namespace QZChem {

class QZMolBase;

// Numbers the connected components of the molecule's live atoms 1, 2, ... in the order
// of each component's first atom (the molecule's atom order) and writes each atom's
// number at its index. The first GetMaxAtomIdx entries are written: entries of deleted
// or absent atom indices are 0. Answers the number of components (0 without atoms).
unsigned QZDetermineComponents(const QZMolBase& mol, int* parts);
unsigned QZDetermineComponents(const QZMolBase& mol, unsigned* parts);

}  // namespace QZChem
