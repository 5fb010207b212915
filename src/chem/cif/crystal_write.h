#pragma once
// The writer of one small-molecule crystal data block.

#include <cstdint>
#include <string>

namespace QZChem {

class QZMolBase;
class qzmolostream;

// Writes the molecule's crystal data (crystal_data.h) as one block: crystal system and
// space group, the symmetry operations, the cell (angles in degrees) and one atom site
// per atom with fractional coordinates. Numbers are the shortest texts that read back to
// what the molecule holds: the cell's values, and fractional coordinates with the fewest
// decimals that give the atoms' coordinates again through the cell. No bonds,
// occupancies or extra fields. Blanks in the block name become '_' (an empty title gives
// "molecule"), an unnamed atom is labelled by its symbol and 1-based position, an atom
// without element has the type symbol "?". A cell too flat to invert writes no atom
// sites. The flavor is not consulted. False, with the warning "Unable to write %s to a
// %s" (title, format), when the molecule has no valid crystal data (nothing is written)
// or the stream fails.
bool QZWriteCifCrystalMolecule(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

// The block name the writer gives a title: blanks and control characters become '_';
// "molecule" for an empty title.
std::string QZCrystalBlockName(const std::string& title);

}  // namespace QZChem
