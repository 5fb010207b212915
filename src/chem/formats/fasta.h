#pragma once
// FASTA sequences: one-letter amino-acid sequences read as zwitterionic peptides built
// from the residue templates (a charged N-terminus, a terminal carboxylate), and
// peptides and nucleic acids written back as sequences, one record per chain.
//
// Residues in brackets are custom residues: a name registered by the embedding program,
// or, with the flavor bit for it, SMILES whose R atoms (atomic number 0) name by their
// map index the residue to attach to: 1 a backbone nitrogen of residue 1, k > 1 the
// backbone carbonyl carbon of residue k.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;
class QZResidue;

namespace QZIFlavor::FASTA {
inline constexpr std::uint32_t CustomResidues = 0x1;  // "[" names a registered residue
inline constexpr std::uint32_t SmilesResidues = 0x2;  // an unregistered "[...]" is read as SMILES
}  // namespace QZIFlavor::FASTA

// A residue an embedding program registers by name: its molecule and the atoms that
// bond to the previous residue (N side) and to the next one (C side).
struct QZCustomResidueTemplate {
  std::unique_ptr<QZMolBase> mol;
  unsigned nSide = 0;  // atom indices in `mol`
  unsigned cSide = 0;

  // Appends a copy to the target with the residue record (serial numbers counted on),
  // bonds `previous` to the copy's N-side atom (which loses an implicit hydrogen), and
  // answers the copy's C-side atom.
  QZAtomBase* AddTo(QZMolBase& target, QZAtomBase* previous, QZResidue& residue, int& serial) const;
};

// The registry of custom residues by name. The toolkit registers none. Not synchronised:
// register before reading on other threads.
std::map<std::string, QZCustomResidueTemplate>& QZGetCustomResidueRegistry();

// Reads one record (a ">" header line and the sequence up to the next ">") into the
// empty molecule. False without a message when there is no header line; false with a
// warning for a character that is not a residue, and for a custom residue that cannot be
// found, parsed or attached.
bool QZReadFASTA(QZPlatform::qzistream& in, QZMolBase& mol, bool customResidues, bool smilesResidues);

// Writes the residues of the molecule (atoms with residue data) as sequences: a header
// ">" + label + chain + " " + title per chain, 72 letters per line. Residues without a
// one-letter code are left out.
void QZWriteFASTA(QZPlatform::qzostream& out, const QZMolBase& mol, const char* label);

}  // namespace QZChem
