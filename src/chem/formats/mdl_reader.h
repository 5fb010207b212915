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

// The lines of one record, as the molecule stream counts them.
struct QZMDLRecordLines {
  std::uint64_t first = 0;  // in: the number of the record's first line in the input; 0 when not known
  std::uint64_t read = 0;   // out: the lines the record took
  bool refused = false;     // out: a broken record (not the end of the input) was refused
};

// Reads the next record of format 2 (molfile), 8 (SD file) or 17 (RD file) into mol,
// which should be empty. True when a connection table was read; false at the end of the
// input and for a broken record. SD data items are added to mol in file order.
//
// A broken record is refused with the warning "Refused MDL record "TITLE" at line N:
// REASON" (with the line's text where it tells more): a counts line without counts, an
// atom or bond line too short or naming no atoms, a connection table without "M  END",
// a record cut off by the end of the input. The line is counted in the input when
// `lines` gives the record's first line, else in the record.
bool QZReadMDL(QZPlatform::qzistream& in, QZMolBase& mol, unsigned format, std::uint32_t flavor,
               QZMDLRecordLines* lines = nullptr);

}  // namespace QZChem
