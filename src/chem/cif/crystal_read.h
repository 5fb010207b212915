#pragma once
// The reader of one small-molecule crystal data block.

#include <cstdint>
#include <string>

namespace QZChem {

class QZMolBase;
class qzmolistream;

// Reads one block's text into the molecule: the atoms of the kept atom sites at their
// Cartesian positions, single bonds by distance, fragments that the cell cut apart joined
// across lattice translations, and the crystal data (crystal_data.h). The flavor's bits
// 0x100, 0x10 and 0x20 filter the sites (CifAtomSiteSets::FilterSites). The title is the
// block name without a leading "CSD_CIF_", or for a block named "global" or "I" the
// stream's file name up to its first '.'. A block that lists no symmetry operation is
// read with the identity ("x,y,z").
// True, the molecule untouched, for a block without all six cell items; false for text
// that is not CIF ("Failed to parse CIF file, file is potentially incomplete or
// corrupted: %s"), an unreadable or rejected cell (a length or angle not above zero,
// angles that close no volume), or atom sites that are unreadable or fail their checks
// (each with its warning). Nothing is thrown.
bool QZReadCifCrystalBlock(qzmolistream& stream, QZMolBase& mol, const std::string& blockName,
                           const std::string& blockText, std::uint32_t flavor);

}  // namespace QZChem
