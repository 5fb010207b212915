#pragma once
// qzmolostream: the molecule output stream.
//
// It writes a file, standard output or its own string, each optionally through a gzip
// layer, in one format at a time. A new stream writes canonical SMILES to standard
// output. Writers write to GetStream(). A gzip layer compresses whole windows and
// finishes its member when it is closed: flushing it per record costs no compression.
//
// A stream flushes only the device it writes: its file, its string, or standard output
// while it writes there. Standard output is one byte stream of the process: one thread
// at a time may write to it, through any number of molecule streams; streams on other
// threads that write elsewhere never touch it.
//
// A write that the device refuses (a full disk, a closed pipe) fails the stream: it
// is no longer valid, the write call that met the failure says so, and a warning names
// the file and the system's reason once.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

#include "chem/io/mol_stream.h"
#include "platform/file_stream.h"
#include "platform/gzip_stream.h"
#include "platform/memory_stream.h"

namespace QZChem {

class QZMCMolBase;
class QZMolBase;

class qzmolostream : public qzmolstreambase {
 public:
  // Canonical SMILES to standard output, every writable format at its default flavor.
  qzmolostream();
  // Finishes the gzip member and closes what the stream opened; never throws.
  ~qzmolostream() override;

  // Creates or truncates a file, in its extension's format (an unknown extension is
  // warned about and keeps the format). False when it cannot be written.
  bool open(const char* name) override;
  // Writes into the stream's string from its start, compressed as one gzip member
  // with gzip.
  bool openstring(bool gzip = false);
  // The bytes written since openstring. With gzip the member is finished first and
  // the next bytes written start a new member after it.
  std::string GetString();
  // Finishes the gzip member and closes the file; standard output, while the stream
  // writes it, is only flushed. A failure of these last writes is warned about and
  // shows in AllWritten().
  void close() override;

  // A writable format becomes the stream's, else a warning and false.
  bool SetFormat(unsigned format) override;
  bool SetFlavor(unsigned format, std::uint32_t flavor) override;
  // Every writable format at its default flavor; true when each was accepted.
  bool SetDefaultFlavors();

  // Writes through a gzip layer (on) or directly to the target. The target defaults to
  // the stream written now (the one under the gzip layer); an owned target is deleted
  // by the molecule stream once it is no longer written. A gzip member in progress is
  // finished first. Nothing happens when the state is already the one asked for and no
  // target is given. False when gzip is asked for and no layer could be made.
  bool SetGzip(bool on, QZPlatform::qzostream* target = nullptr, bool owned = false);

  // False once the byte stream written has failed (or is closed).
  bool IsValid() const { return !active_->eof(); }
  // False once a write to the device has failed since the stream was opened (open,
  // openstring), also one met by close(): what the stream wrote is incomplete.
  bool AllWritten() const { return !failed_ && !DeviceFailed(); }
  // After a write: true while the stream is valid. The first failure of the device is
  // warned about here, with the file's name and the system's reason (the writing calls
  // check after every record).
  bool CheckWritten();

  // One record of the molecule as it stands, by the format's writer; an SD record ends
  // with the SD data block. The record is flushed to the byte stream. Nothing is written
  // while the stream is not valid (write_molecule.cpp; QZWriteMolecule there writes
  // multi-conformer molecules). False when the writer refused the molecule (it warns
  // why) or the device failed.
  bool WriteByFormat(QZMolBase& mol);

  // One JSON molecule document with the document flags (json_format.cpp); false when
  // nothing could be rendered or not every byte was taken.
  bool WriteJSONMCMol(const QZMCMolBase& mol, unsigned flags);
  bool WriteJSONGraphMol(const QZMolBase& mol, unsigned flags);

  // The byte stream the writers write.
  QZPlatform::qzostream& GetStream() const { return *active_; }

  // The names of the CIF data blocks written since the stream was opened, in lower case
  // (CIF compares block names so), by which the CIF writer keeps the names of one file
  // apart. Opening and closing empty it.
  std::unordered_set<std::string>& GetCIFBlockNames() { return cifBlockNames_; }

  // std::endl writes a line end and flushes, std::ends a NUL byte, std::flush flushes;
  // any other manipulator is taken as std::endl.
  qzmolostream& operator<<(std::ostream& (*manipulator)(std::ostream&));

 private:
  // Ends the gzip member in progress and frees the layer; a failure is noted.
  void FinishGzip();
  // The gzip layer or the device under it refused bytes.
  bool DeviceFailed() const;
  // Finishes the gzip member and flushes the stream's own device (its file, or standard
  // output while it writes there); a failure of these writes is noted.
  void FinishWriting();
  // Notes a failed device and warns about it, once per opening.
  void NoteFailure();
  // Writes to target, plain or through a new gzip layer; false when gzip is asked for
  // and no layer can be made.
  bool WriteTo(QZPlatform::qzostream* target, bool gzip);

  // Members are destroyed from the last up: the gzip layer, which writes to the
  // streams declared before it, goes first.
  std::unique_ptr<QZPlatform::qzostream> ownedTarget_;  // a target handed over to SetGzip
  std::unique_ptr<QZPlatform::qzofstream> ownedFile_;   // null while writing qzstdout
  std::unique_ptr<QZPlatform::qzosstream> stringStream_;
  std::unique_ptr<QZPlatform::qzogzstream> gzLayer_;
  QZPlatform::qzofstream* file_ = nullptr;   // ownedFile_ or qzstdout
  QZPlatform::qzostream* plain_ = nullptr;   // the stream written, under the gzip layer
  QZPlatform::qzostream* active_ = nullptr;  // gzLayer_ or plain_
  std::unordered_set<std::string> cifBlockNames_;
  bool failed_ = false;                      // a write to the device failed
};

}  // namespace QZChem
