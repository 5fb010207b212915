#pragma once
// Writing MDL molfile records (the connection table of SD files too): the three header
// lines, a V2000 or V3000 connection table and "M  END". A molecule that V2000 cannot
// tell (more than 999 atoms or bonds, stereo groups the chiral flag cannot express) is
// written as V3000. Hydrogens that the MDL valence model would not infer are kept by
// valence fields and radical codes, so that a reader of the format gets them back.

#include <cstdint>

#include "platform/stream.h"

namespace QZChem {

class QZMolBase;

// Output flavor bits of the MDL formats (the format-specific bits 0-13 of the flavor).
namespace QZOFlavor::MDL {
enum : std::uint32_t {
  ChargeLines = 0x1,            // "M  CHG" and "M  RAD" lines
  IsotopeLines = 0x2,           // "M  ISO" lines
  RGroupLines = 0x4,            // "M  RGP" lines
  ForceV3000 = 0x8,
  AssignParity = 0x10,          // parities and the chiral flag computed before writing, when needed
  ClearParity = 0x20,           // without AssignParity: parities and the chiral flag removed
  KeepParity = 0x40,            // neither: the stored parities and chiral flag are written
  Layout2D = 0x100,             // a molecule without a usable 2D drawing gets one
  ClearMisleadingStereo = 0x200,// with Layout2D: stereo a new drawing cannot show is cleared
  NoUngroupedCollection = 0x400,// V3000: no collection of the stereo atoms outside every group
  NoDate = 0x800,               // the program line carries no date and time
  WriterMask = 0xC0F,           // the bits the writer itself reads
};
}  // namespace QZOFlavor::MDL

// Whether the molecule needs V3000: more than 999 atoms or bonds, two or more MDL stereo
// groups, or one that the chiral flag and the ungrouped stereo atoms cannot stand for.
bool QZMDLNeedsV3000(const QZMolBase& mol);

// Writes one molfile record as the molecule stands, with the writer's bits of the flavor
// (others are ignored). Over-long titles and comments are cut at 80 characters with a
// warning.
void QZWriteMDL(QZPlatform::qzostream& out, const QZMolBase& mol, std::uint32_t flavor);

// Prepares the molecule for a molfile the way the flavor asks (aromatic flags cleared,
// parities computed or removed, small-ring cis/trans cleared, a 2D drawing where one is
// needed) and writes it. The molecule keeps what the preparation changed.
void QZWriteMDLRecord(QZPlatform::qzostream& out, QZMolBase& mol, std::uint32_t flavor);

// Before a molecule without a dimension gets a 2D drawing for writing: warns when it has
// coordinates after all (its reader should have set its dimension).
void QZWarnIfUndimensionedWithCoords(const QZMolBase& mol);

// Gives the molecule a 2D drawing for writing: with `hydrogensOnly` and a 2D drawing only
// hydrogens are placed, otherwise the registered layout draws it (QZSetLayoutForWriting).
// A drawing that shows the stored stereo gets wedge and hash marks perceived; one that
// hides or misstates it is dropped (dimension 0, all coordinates 0, no marks), so that
// parities carry the stereo. With `clearMisleadingStereo` the stereo the drawing misstates
// is cleared instead, with a warning, and the drawing kept. Without a registered layout a
// molecule that needs a full drawing takes the dropped-drawing path. True when the
// drawing was dropped: the caller's record then tells the stereo without one. (The MDL
// preparation keeps each stereocentre as its parity, or "either", and marks each E/Z
// double bond "either", with a warning that says so.)
bool QZGenerate2DForWriting(QZMolBase& mol, bool clearMisleadingStereo, bool hydrogensOnly);

// The layout the writers use: it gives the molecule 2D coordinates and answers whether
// the drawing shows its stereo. The 2D depiction folder registers its layout when the
// library loads; nullptr unregisters.
using QZLayoutForWriting = bool (*)(QZMolBase&);
void QZSetLayoutForWriting(QZLayoutForWriting layout);

}  // namespace QZChem
