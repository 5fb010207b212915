#pragma once
// The rotor record of a molecule, "QZMolRotor": which bonds carry a rotor tag
// (rotor_offset.h), and which end of each the tag keeps fixed.
//
// Payload: the count of entries, then per tagged bond in bond order its position (length
// codes) and one byte, "b" when the fixed atom is the bond's begin atom, "e" when it is
// the end atom.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/model/mol.h"

namespace QZChem {

// Stores a rotor tag on each bond named: 0 also when a named position has no bond (after
// the warning "rotor bond not found"; the next entries are still read); 4 when the
// payload ends before the count is reached (the tags stored stay); 2 for an end byte
// other than "b" or "e".
class QZMolRotorReadFxn final : public QZReadFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return "QZMolRotor"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMolRotorReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Nothing without rotor tags. False, with nothing written, after the warning "Corrupted
// rotor data" for a tag whose first index is neither atom of its bond: the molecule
// record then fails as a whole.
class QZMolRotorWriteFxn final : public QZWriteFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return "QZMolRotor"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZMolRotorWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler) const override;
};

}  // namespace QZChem
