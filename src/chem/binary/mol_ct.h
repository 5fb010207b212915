#pragma once
// The connection table of a graph molecule, the "QZMolCT" record: the atoms as one text
// of SMILES-like tokens without bonds, then the bonds as a table of atom positions with
// one flag byte each.
//
// Payload: the atom text's length (length code) and the text; the bond count (length
// code); with more than 65535 atoms the order flag 1; per bond its begin and end
// positions (1 byte each up to 255 atoms, 2 up to 65535, else 4, little-endian) and a
// flag byte; with 256 to 65535 atoms the order flag 1 after the table.
//
// Flag byte: the order as one bit (0x01 single, 0x02 double, 0x04 triple, 0x08
// quadruple; anything else is order 0), 0x10 cis, 0x20 trans (relative to the lowest
// positioned neighbour on each side), 0x40 aromatic, 0x80 in a ring.
//
// Tokens: a bare symbol ("C", "c", "Cl", "*") whose hydrogens the reader gives back from
// the bond orders (QZCTImplicitHTarget), or a bracket token "[13CH3@@+:7]", "[R3]",
// "[#6]" that carries everything itself. At signs are relative to the neighbours in
// ascending position order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/model/mol.h"

namespace QZChem {

class QZAtomBase;

class QZMolCTReadFxn final : public QZReadFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return "QZMolCT"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMolCTReadFxn>(*this); }
  // 11 (and nothing changed) for a molecule that has had atoms; 4 for a cut payload, an
  // empty atom text, a bond naming a missing atom or a bad order flag; 2 for a token
  // that cannot be read or a bond from an atom to itself. What was made before a
  // failure stays, and hydrogens and stereo are still applied to it.
  QZBReturn Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

class QZMolCTWriteFxn final : public QZWriteFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return "QZMolCT"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZMolCTWriteFxn>(*this); }
  // Nothing for a molecule without atoms.
  bool Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler) const override;
};

// Options of QZCTAppendAtomToken.
namespace QZCTOption {
enum : unsigned {
  Isotopes = 0x01,     // write isotopes
  RGroups = 0x04,      // an atom of number 0 with a map index is "[R<map>]"
  MapIndices = 0x20,   // write map indices
  NoAromatic = 0x80,   // no lower-case aromatic symbols
  Table = 0x65,        // what the connection table uses
};
}  // namespace QZCTOption

// Appends one token for the atom; tetra is its at-sign value (StereoValue::Clockwise,
// Anticlockwise, or 0 for none).
void QZCTAppendAtomToken(std::string& out, const QZAtomBase& atom, unsigned tetra, unsigned options);

// The hydrogen target of an atom written as a bare symbol: the reader sets its implicit
// hydrogen count to target - bondOrderSum when that is positive. The target is the
// neutral element's lowest default valence at or above the sum, else its highest
// (model/valence.h); an
// aromatic N or P has target 0, an aromatic S its lowest valence, 2.
unsigned QZCTImplicitHTarget(unsigned atomicNum, bool aromatic, unsigned bondOrderSum);

// Creates one atom per token of text (atom i gets index i) and records per atom
// whether it came from a bracket token and its at-sign code (2 for "@@", 3 for "@").
// False at the first token that cannot be read; the atoms made before it stay.
bool QZCTParseAtomString(QZMolBase& mol, std::string_view text, std::vector<std::uint8_t>& bracket,
                         std::vector<std::uint8_t>& chirality);

}  // namespace QZChem
