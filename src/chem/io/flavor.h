#pragma once
// Flavors: the option bits a molecule stream holds for each format.
//
// A flavor is one 32-bit word, laid out the same way for input and output:
//   bits 0-13   format-specific; their meaning belongs to the format's reader or writer;
//   bit 14      perceive ring membership before aromaticity;
//   bits 15-19  the aromaticity model, at most one of them (none: the caller's default);
//   bits 20-31  unused.

#include <cstdint>

namespace QZChem {

class QZMolBase;

namespace QZGenericFlavor {
enum : std::uint32_t {
  FormatMask = 0x3FFF,
  PerceiveRings = 0x4000,
  MDLAromaticity = 0x8000,
  MMFFAromaticity = 0x10000,
  TriposAromaticity = 0x20000,
  KorvaneAromaticity = 0x40000,
  DaylightAromaticity = 0x80000,
  AromaticityMask = 0xF8000,
};
}  // namespace QZGenericFlavor

// The default input flavor of a format: its own for PDB, MOL2 with H, XYZ, CDX, CSV, CIF
// and mmCIF, 0x4000 for every other code (unreadable ones included).
std::uint32_t QZGetDefaultIFlavor(unsigned format);
// The default output flavor of a writable format; 0 for any other code.
std::uint32_t QZGetDefaultOFlavor(unsigned format);

// Whether a molecule input (output) stream accepts the flavor for the format: the
// format's table record decides, and for output the format itself may refuse more. They
// print nothing but what a format says when it refuses an output flavor (XYZ warns about
// asking for single and double precision at once).
bool QZIsValidIFlavor(unsigned format, std::uint32_t flavor);
bool QZIsValidOFlavor(unsigned format, std::uint32_t flavor);

// Applies the generic bits of a flavor to a molecule: with bit 14 ring membership is
// perceived first; then aromaticity is perceived under the flavor's model: MDL, Tripos,
// Korvane and Daylight with the caller's overwrite, no ring size limit and no
// iteration; MMFF with the caller's overwrite, rings of up to 6 atoms and iteration. A
// flavor naming no model, or several, uses the caller's default model and the caller's
// options unchanged.
void QZApplyAromaticityFlavor(QZMolBase& mol, std::uint32_t flavor, unsigned defaultModel, bool overwrite,
                              unsigned maxRingSize, bool iterate);

}  // namespace QZChem
