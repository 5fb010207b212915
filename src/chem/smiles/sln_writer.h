#pragma once
// The SLN writer: a molecule as one line of SLN line notation. Element symbols carry
// bracketed attributes (ring label, charge, isotope, partial charge) and a trailing
// hydrogen count ("N[1:+]H2"); a ring closes on a labelled atom with "@" and the label;
// branches go in parentheses, components are separated by "."; aromatic bonds are ":".
// The title may follow as a name attribute ("<name=aspirin>"). No stereo, map indices
// or reaction notation are written.

#include <cstdint>
#include <string>

namespace QZChem {

class QZMolBase;

namespace QZSLNFlag {
enum : std::uint32_t {
  Isotopes = 0x1,        // isotopes as "I=13"; isotopic hydrogens stay atoms
  Hydrogens = 0x2,       // hydrogen atoms stay atoms (written "-H"); otherwise folded into counts
  Canonical = 0x4,       // atoms ranked canonically before the walk; otherwise input order
  Kekule = 0x8,          // aromatic bonds by their order instead of ":"; hydrogens of
                         // stereocentres that differ by isotope stay atoms
  Name = 0x10,           // the title as "<name=...>"; hydrogens that mark a stereo double
                         // bond stay atoms
  PartialCharges = 0x20, // non-zero partial charges as "fcharge=0.1234"; hydrogens with a
                         // map index stay atoms
  All = 0x3F,            // the bits that mean something; others are ignored
};
}  // namespace QZSLNFlag

// Replaces the text with the SLN of the molecule (empty, but for the name attribute, for
// a molecule without atoms). The molecule is only read. Long chains are walked in loops.
void QZWriteSLN(std::string& text, const QZMolBase& mol, std::uint32_t flags);

}  // namespace QZChem
