#pragma once
// qzmolistream: the molecule input stream.
//
// It reads a file, standard input or a string, each optionally through a gzip layer,
// in one format at a time. A new stream reads canonical SMILES from standard input.
// Readers reach the bytes through GetStream(); a reader that produced molecules ahead
// of the one asked for queues them here, with the byte offset of the record each came
// from, and the stream hands them out first. The stream also owns the conformer test
// that decides how records are gathered into multi-conformer molecules.
//
// openstring reuses one string stream for the life of the molecule stream (and keeps
// its private copy of the bytes in storage it reuses), so opening one string per
// molecule stays cheap.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "chem/io/cif_blocks.h"
#include "chem/io/mol_stream.h"
#include "chem/model/conf_test.h"
#include "chem/model/mol.h"
#include "platform/file_stream.h"
#include "platform/gzip_stream.h"
#include "platform/memory_stream.h"

namespace QZChem {

class QZTokenizerBase;

class qzmolistream : public qzmolstreambase {
 public:
  // Canonical SMILES from standard input, every readable format at its default flavor.
  qzmolistream();
  ~qzmolistream() override;

  // Files open from their extension's format; an unknown extension is warned about and
  // keeps the format. False when the file cannot be read.
  bool open(const char* name) override;
  // Reads a private copy of the bytes, through the gzip layer while the gzip flag is
  // set. An empty buffer fails without a message and leaves nothing to read.
  bool openstring(const char* data, std::size_t length);
  bool openstring(const std::string& text) { return openstring(text.data(), text.size()); }
  // Drops the pending molecules and the input; standard input is left open for others.
  void close() override;

  // A readable format becomes the stream's, else a warning and false.
  bool SetFormat(unsigned format) override;
  bool SetFlavor(unsigned format, std::uint32_t flavor) override;
  // Every readable format at its default flavor; true when each was accepted.
  bool SetDefaultFlavors();

  // Reads through a gzip layer (on) or directly from the source. The source defaults to
  // the stream read now (the one under the gzip layer); an owned source is deleted by
  // the molecule stream once it is no longer read. Nothing happens when the state is
  // already the one asked for and no source is given. False when no gzip layer could
  // be made.
  bool SetGzip(bool on, QZPlatform::qzistream* source = nullptr, bool owned = false);

  // Back to byte 0 (inside the buffered window without asking the device); drops the
  // pending molecules and the CSV column names.
  bool rewind();
  // To a byte offset of the data read (past a gzip layer, of the decoded bytes); drops
  // the pending molecules.
  bool seek(std::int64_t offset);
  // The offset of the first pending molecule's record, else of the next byte.
  std::int64_t tell();
  // Whether a format is set and a byte or a pending molecule remains.
  bool HasMoreInput() const;

  // The byte stream the readers read.
  QZPlatform::qzistream& GetStream() const { return *active_; }

  // The queue owns the molecules it holds; first in, first out.
  void PushPendingMol(std::unique_ptr<QZMolBase> mol, std::int64_t offset);
  std::unique_ptr<QZMolBase> PopPendingMol();
  QZMolBase* PeekPendingMol() const;
  void ClearPendingMols() { pending_.clear(); }
  std::size_t NumPendingMols() const { return pending_.size(); }

  // The header line of the next CIF data block when the byte stream could not take it
  // back (cif_blocks.h): it belongs to the input, so tell() answers its offset and the
  // input is not at its end while it is held. Opening, seeking and closing drop it.
  QZCIFHeldLine& GetCIFHeldLine() { return cifHeld_; }
  // The text of the CIF data block being read. Kept between blocks so that the next one is
  // cut into memory already in place rather than into a string grown afresh; released by
  // close().
  std::string& GetCIFBlockBuffer() { return cifBlock_; }

  const QZConfTestBase& GetConfTest() const { return *confTest_; }
  // Replaces the conformer test; null restores QZDefaultConfTest.
  void SetConfTest(std::unique_ptr<QZConfTestBase> test);

  // Reading (read_molecule.cpp; QZReadMolecule there fills multi-conformer molecules).
  // The next single molecule: a pending one as it is, else the next readable record,
  // retrying past unreadable ones (each warned about and counted), then the aromaticity
  // of the format's flavor. False at the end of the input, for a format that cannot be
  // read, and when a failed attempt consumed nothing.
  bool ReadGraphMol(QZMolBase& mol);
  // One attempt on one record with the format's reader; no retry and no perception.
  bool ReadByFormat(QZMolBase& mol);
  // One record into a multi-conformer molecule: a pending molecule, else the next record
  // read into its active conformer.
  bool ReadSingleConfMol(QZMCMolBase& mol);
  // The next JSON molecule document (format 23) into a multi-conformer or a single
  // molecule (json_format.cpp); false at the end of the input and for a document that
  // does not read.
  bool ReadJSONMCMol(QZMCMolBase& mol);
  bool ReadJSONGraphMol(QZMolBase& mol);
  // Whether nothing remains: no format, or no byte left and nothing pending.
  bool AtEndOfInput() const {
    return format_ == QZFormat::UNDEFINED || (active_->eof() && pending_.empty() && !cifHeld_.held);
  }

  // Records the read path found unreadable; never reset.
  unsigned GetErrorCount() const { return errorCount_; }
  void CountUnreadableRecord() { ++errorCount_; }

  // A reader that refuses a broken record, with a warning that says why, marks it: the
  // record then counts as unreadable also where the input ends with it. The read entry
  // points clear the mark before each attempt.
  void RefuseRecord() { recordRefused_ = true; }

  // Line numbers for the reasons that line readers give. The number (from 1) of the
  // line that begins at the current offset, as far as line readers counted up to it with
  // LinesRead(); 0 when not known (after a seek elsewhere than the start, or after a
  // reader that keeps no count).
  std::uint64_t NextLineNumber();
  // A line reader that began at line `first` (0: not known) read `count` lines.
  void LinesRead(std::uint64_t first, std::uint64_t count);

  // Called by the read entry points after each attempt on a record, with the offset
  // (tell()) where the attempt began. A gzip member's bytes are handed out before its
  // trailer checks them; once the gzip layer has found damage, a record that holds
  // damaged bytes is refused: the reason and "Error reading molecule ..." are warned, the
  // record is counted, mol is cleared and the rest of the input is passed over. True when
  // the record was refused. Damage that spares every byte read (a trailer cut off after
  // complete data, text after the last member) is warned about once and refuses nothing.
  bool RefuseDamagedRecord(QZMolBase& mol, std::int64_t start);

 private:
  bool FileIsStdin() const { return file_ == &QZPlatform::qzstdin; }
  std::unique_ptr<std::string> ReadJSONRecord();
  // Reads from source, plain or through the gzip layer, which is made when missing;
  // false when none can be made.
  bool ReadFrom(QZPlatform::qzistream* source, bool gzip);

  // Members are destroyed from the last up: the gzip layer, which reads from the
  // streams declared before it, goes first.
  std::unique_ptr<QZConfTestBase> confTest_;
  std::unique_ptr<QZTokenizerBase> jsonTokenizer_;  // made on the first JSON read
  std::deque<std::pair<std::unique_ptr<QZMolBase>, std::int64_t>> pending_;
  QZCIFHeldLine cifHeld_;
  std::string cifBlock_;
  std::unique_ptr<QZPlatform::qzistream> ownedSource_;  // a source handed over to SetGzip
  std::unique_ptr<QZPlatform::qzifstream> ownedFile_;   // made by the first open of a file
  std::string stringBytes_;                              // what the string stream reads
  std::unique_ptr<QZPlatform::qzisstream> stringStream_;
  std::unique_ptr<QZPlatform::qzigzstream> gzLayer_;
  QZPlatform::qzifstream* file_ = nullptr;    // ownedFile_, qzstdin, or null once qzstdin is closed
  QZPlatform::qzistream* plain_ = nullptr;    // the stream read, under the gzip layer
  QZPlatform::qzistream* active_ = nullptr;   // gzLayer_ or plain_
  unsigned errorCount_ = 0;
  bool gzipDamageReported_ = false;  // the gzip layer's damage was warned about
  bool recordRefused_ = false;
  // The line number of the line at an offset of the active stream; -1: none known.
  std::int64_t lineOffset_ = -1;
  std::uint64_t lineNumber_ = 0;
};

}  // namespace QZChem
