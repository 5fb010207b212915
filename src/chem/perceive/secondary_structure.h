#pragma once
// Protein secondary structure from 3D coordinates: 3-10, alpha and pi helices, turns,
// and strands grouped into sheets, found from the backbone hydrogen bonds of the
// residues in the manner of DSSP. The result is one packed value per residue, stored in
// the secondary-structure field of the residue record of every atom of the residue.
//
// Residue positions are the alpha carbons (QZIsCAlpha) in atom order; positions i and
// i + 1 count as sequence neighbours whatever their chains. A residue's backbone is
// found around its alpha carbon: N and C by their standard atom names, the last
// hydrogen on N and the last oxygen on C. Hydrogens on N are where making the hydrogens
// of hetero atoms explicit and placing them in 3D would put them; the molecule is not
// changed for it.
//
// Packed value: kind in bits 0-7, serial in bits 8-23, extra in bits 24-31. Kinds:
//   0                        none
//   9, 10, 12 (+128)         helix of 3-, 4-, 5-turns (left-handed); serial the helix number
//   17, 18, 20               3-, 4-, 5-turn; serial the turn number
//   32, 96                   strand, 96 with the sense bit; serial the sheet number,
//                            extra the strand number in the sheet (the first strand is 1)
// Helix, turn and sheet numbers count from 1 over the whole molecule.

#include <cstdint>

namespace QZChem {

class QZMolBase;

// The bits of a secondary-structure kind.
namespace QZSecondaryStructureKind {
enum : std::uint32_t {
  Turn3 = 1,       // with Helix or Turn: made of 3-turns
  Turn4 = 2,       // 4-turns
  Turn5 = 4,       // 5-turns
  Helix = 8,
  Turn = 16,
  Strand = 32,
  Sense = 64,      // strand sense
  LeftHanded = 128,
};
}  // namespace QZSecondaryStructureKind

// (serial << 8, cut to 24 bits) | (kind cut to 8 bits) | (extra << 24).
std::uint32_t QZPackSecondaryStructure(std::uint32_t kind, std::uint32_t serial, std::uint32_t extra);

// Perceives the secondary structure and stores it on the residues of the molecule's
// atoms, then sets PerceivedFlag::SecondaryStructure. Without force a molecule whose
// flag is set answers true at once. False when no residue got any secondary structure
// (no alpha carbons, no residue data, no helix, turn or strand): then nothing changes.
// The molecule keeps no data of the call but the residue values.
bool QZPerceiveSecondaryStructure(QZMolBase& mol, bool force);

}  // namespace QZChem
