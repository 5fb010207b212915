#pragma once
// Writing molecules to a molecule output stream.
//
// QZWriteMolecule writes a multi-conformer molecule in the stream's format: the line
// formats (SMILES, formula, FASTA, InChI) write the active conformer once; MDL, SD and
// CSV write one record per conformer, each carrying the molecule's SD data followed by
// the conformer's; the binary and JSON formats write the whole molecule once; every
// other format writes one record per conformer. Each record is written with the
// conformer active, under the conformer's own title and comment when it has them, and
// with the conformer's chiral flag. Title, comment, active conformer, chiral flag, SD
// data and the stream's flavor are restored afterwards, also when a writer throws.
// Each record is flushed to the byte stream once it is complete; a device that refuses
// it (a full disk, a closed pipe) fails the stream and the call (code 13), and the
// stream warns with the system's reason.

#include <cstdint>

namespace QZPlatform {
class qzostream;
}

namespace QZChem {

class QZMolBase;
class QZMCMolBase;
class qzmolostream;

namespace QZWriteCode {
enum : unsigned {
  Written = 0,
  NoActiveConformer = 1,    // "Unable to write an QZMCMolBase without an active conformer specified."
  TooManyPDBAtoms = 12,     // PDB: 100000 atoms or more, written nonetheless; MacroModel: more
                            // than 99999 atoms, not written (the writer warns)
  StreamNotValid = 13,      // not valid at entry (no message), or failed by the write (the stream
                            // warns with the system's reason); also a whole-molecule (binary,
                            // JSON) writer that failed
  NotWritable = 14,         // "Format <name> was not writable"
  NoConformers = 15,        // "QZWriteMolecule() : unable to write QZMCMolBase without any conformers!"
  RecordNotWritten = 16,    // a record writer refused the molecule, or the record of one of its
                            // conformers (the writer warns why); the stream stays valid and
                            // the other conformers' records are written
};
}  // namespace QZWriteCode

// Writes the molecule and answers a QZWriteCode. Writing leaves the preparations of the
// format's flavor (aromaticity, stereo, ...) on the molecule.
unsigned QZWriteMolecule(qzmolostream& out, QZMCMolBase& mol);
// The same for a molecule that must not change: it writes a copy (with float
// coordinates) and answers the same codes; its message for a molecule without
// conformers names QZWriteConstMolecule.
unsigned QZWriteConstMolecule(qzmolostream& out, const QZMCMolBase& mol);

// The SD data block of an SD record: for each SD data pair "> <tag>", the value, an empty
// line; then "$$$$". A value keeps its line breaks, but never as an empty line (which
// would end the item): line ends at its start and end are dropped and each run of line
// ends (LF, CR LF, CR) inside is written as one LF; a value that is empty then writes
// no line.
void QZWriteSDDataBlock(QZPlatform::qzostream& os, const QZMolBase& mol);

// Stereo from 3D coordinates before a writer reads it: for a molecule of dimension 3
// chirality is perceived (again, with clearChiralFlag) and bond and atom stereo taken
// from the coordinates; a problem is warned about naming the caller and the molecule's
// title. Any other dimension changes nothing.
void QZ3DToStereoForWriting(QZMolBase& mol, bool clearChiralFlag, const char* caller);

}  // namespace QZChem
