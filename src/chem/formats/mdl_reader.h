#pragma once
// Reading MDL molfile, SD and RD records (V2000 and V3000 connection tables).
//
// One call reads one record from the byte stream into the molecule: the header lines
// (with the '$' lines of RD files and R-group query files before them), the connection
// table up to "M  END", and what follows it: SD data items up to "$$$$" in SD files, in
// molfiles only data items that follow at once. Implicit hydrogens come from the MDL
// valence model (model/mdl_valence.h); ring flags, MDL aromaticity and stereo from
// wedges, parities or coordinates are perceived before the call returns. Problems are
// warned about on the error handler; a broken record of an SD file is passed over up to
// its "$$$$", so that the next call reads the next record.
//
// Counts in the file size nothing: tables grow with the lines actually read, so a
// record that claims more atoms than it holds fails at the end of its input.

#include <cstdint>

#include "platform/stream.h"

namespace QZChem {

class QZMolBase;

// Input flavor bits of the MDL formats (the format-specific bits 0-13 of the flavor).
namespace QZIFlavor::MDL {
enum : std::uint32_t {
  RepairWedges = 0x1,       // wedges that contradict the drawing are mended and marked anew
  NoV3000StereoGroup = 0x2, // V3000: stereo atoms outside the file's collections stay ungrouped
  KeepEmpty = 0x4,          // records without atoms are molecules too (applied by the caller)
  V2000StereoGroup = 0x8,   // V2000: the stereo atoms are grouped by the chiral flag
};
}  // namespace QZIFlavor::MDL

// Reads the next record of format 2 (molfile), 8 (SD file) or 17 (RD file) into mol,
// which should be empty. True when a connection table was read; false at the end of the
// input and for a broken record. SD data items are added to mol in file order.
bool QZReadMDL(QZPlatform::qzistream& in, QZMolBase& mol, unsigned format, std::uint32_t flavor);

}  // namespace QZChem
