#pragma once
// ChemDraw CDX documents: one molecule per document, read from every fragment of the
// document (fragments nested in abbreviation nodes too) and written as one page with
// one fragment. Lengths, counts and ids come from the file and are bounded before use:
// a property never reads past its own length, nesting stops at 64 levels, and strings
// and records grow only with the bytes that arrive.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace QZChem {

class QZMolBase;

// Format bit of the CDX input and output flavors. Input: a fragment nested in a node
// takes the node's position and its external connection point. Output: a molecule that
// is not 2D gets a 2D drawing first.
namespace QZIFlavor::CDX {
inline constexpr std::uint32_t Default = 0x1;
}
namespace QZOFlavor::CDX {
inline constexpr std::uint32_t Layout2D = 0x1;
inline constexpr std::uint32_t ClearMisleadingStereo = 0x2;
}

// Reads one document into the empty molecule: atoms, bonds, hydrogens, bond orders,
// wedge and CIP stereo and cis/trans stereo from the drawing. False, with a message, on
// a bad header or a truncated object; the molecule keeps what was read.
bool QZReadCDXDocument(QZPlatform::qzistream& in, QZMolBase& mol, std::uint32_t flavor);

// Writes the molecule as a document. False, with a message, for a molecule without atoms,
// a coordinate that does not fit the format (not finite, or beyond 32 bits once scaled),
// or a failed write. The document is built whole before any byte of it goes out: a
// refused molecule writes nothing.
bool QZWriteCDXFile(QZPlatform::qzostream& out, const QZMolBase& mol);

// The bytes of the next whole document (header to final end tag; a document cut off
// where a tag should start is taken as it is), or null at the end of the input or when
// the document is cut off elsewhere.
std::unique_ptr<std::string> QZCDXReadRecord(QZPlatform::qzistream& in);

// The document name of one record into `title` (left alone when the record has none).
// False when the header is bad or a length, id or name cannot be read.
bool QZCDXGetTitle(QZPlatform::qzistream& in, std::string& title);

// Mirrors the y coordinates of a 2D molecule about their mean (in single precision), as
// the format's y axis points down.
void QZCDXMirrorY(QZMolBase& mol);

}  // namespace QZChem
