#pragma once
// Record tokenizers: they cut an input stream into the raw records of one format, one
// text (or byte string) per molecule, without parsing them, and find a record's title.
// A record holds exactly the bytes the format's reader reads for one molecule, so that
// records can be parsed elsewhere (another thread, an index into the file).
//
// Line-based records keep each line whole, however long, and end every line with a
// line feed (line ends in the input may be LF, CR or CR LF; other control bytes but TAB
// are dropped, as the stream's line reader does).
//
// A tokenizer belongs to one thread at a time; it may serve any number of streams.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chem/io/cif_blocks.h"
#include "platform/stream.h"

namespace QZChem {

class QZTokenizerBase {
 public:
  QZTokenizerBase(const QZTokenizerBase&) = delete;
  QZTokenizerBase& operator=(const QZTokenizerBase&) = delete;
  virtual ~QZTokenizerBase();

  // The next record, or null at the end of the input or when no record can be cut.
  virtual std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) = 0;
  // The record's title; empty when it has none. Never fails.
  virtual std::string GetTitle(const std::string& record) const = 0;
  // Reads the next record and drops it; whether there was one.
  virtual bool SkipRecord(QZPlatform::qzistream& in);

  // The input offset (qzstream::tell) of the first byte of the last record read: the
  // bytes a tokenizer passes over between records are no part of either. Every
  // ReadRecord that gives a record sets it.
  std::int64_t GetRecordStart() const { return recordStart_; }

 protected:
  QZTokenizerBase() = default;

  void SetRecordStart(std::int64_t offset) { recordStart_ = offset; }

  // The record being assembled, reused from record to record.
  std::string& Lines() { return lines_; }
  // Appends the next whole line and a line feed to Lines(); false at the end of the input.
  bool AppendLine(QZPlatform::qzistream& in) {
    lineStart_ = lines_.size();
    if (!in.appendline(lines_)) return false;
    lines_ += '\n';
    return true;
  }
  // The line AppendLine appended last, without its line feed.
  std::string_view LastLine() const {
    return std::string_view(lines_).substr(lineStart_, lines_.size() - lineStart_ - 1);
  }
  void DropLastLine() { lines_.resize(lineStart_); }
  // Lines() as a new record (null when empty), and Lines() emptied for the next one.
  std::unique_ptr<std::string> TakeLines();

 private:
  std::string lines_;
  std::size_t lineStart_ = 0;
  std::int64_t recordStart_ = -1;
};

// Codes 1, 5, 6, 9, 27 (SMILES): one line per record; lines that are empty or begin with
// '#', a blank or a TAB are skipped. Title: the text after the first blank or TAB.
class QZSMILESTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// Code 20: the next line that begins "InChI="; titled as SMILES.
class QZINCHITokenizer : public QZSMILESTokenizer {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
};

// Code 22: every line is a record (a header line too). Title: the second field.
class QZCSVTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// Code 23: one JSON object per record; white space, '[', ']' and ',' between objects
// are skipped, so a top-level array gives one record per element. Anything else that
// starts a record is consumed with the warning "invalid json document". Title: the
// string value of the object's own "title" key, empty without one.
class QZJSONTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// Code 8: lines up to and including "$$$$", or "M  END" when no data item or separator
// follows. Title: the first line.
class QZSDFTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// Code 3: lines up to and including the first one that ends a record under the flags,
// else to the end of the input. Title: from the COMPND lines.
class QZPDBTokenizer : public QZTokenizerBase {
 public:
  enum : std::uint32_t {
    EndAtTER = 0x1,   // "TER" alone or followed by a blank
    EndAtEND = 0x2,   // any line beginning "END"
    EndAtENDM = 0x4,  // a line beginning "ENDM"
  };
  explicit QZPDBTokenizer(std::uint32_t flags) : flags_(flags) {}
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;

 private:
  std::uint32_t flags_;
};

// Code 11: a count line, the comment line and as many atom lines as counted (fewer at
// the end of the input). Title: the comment line.
class QZXYZTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// Code 15: the header line and the atom lines it counts (each of at least 4 characters,
// else no record); with count 0, lines up to one shorter than 4 characters, which ends
// the record without a line feed. Title: the header from its ninth character on.
class QZMMODTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// Codes 4, 7: from one "@<TRIPOS>MOLECULE" line to the next. A byte above 127 at the
// start of a line ends the record with a warning. Title: the line after the header.
class QZMOL2Tokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;

 private:
  // The last record ended by reading the head of the next one's "@<TRIPOS>MOLECULE".
  bool headTaken_ = false;
};

// Codes 24, 26: one data block as the CIF reader cuts it (cif_blocks.h). Title: the
// block name.
class QZCIFTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;

 private:
  // The header line of the next record when the stream could not take it back.
  QZCIFHeldLine held_;
};

// Code 18: one whole ChemDraw document. Title: the document's name. Both need the CDX
// record functions (registered by the CDX format); without them there is no record.
class QZCDXTokenizer : public QZTokenizerBase {
 public:
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// Codes 14, 25: one top-level binary record, its length code rewritten in the shortest
// form (as the standard writers write it). Payloads are read as their bytes arrive, up to
// the largest record a handler reads; the claimed length never sizes a buffer. Title:
// the molecule's as the title handler reads it (chem/binary/title_records.h). A record
// cut short gives "Failed to read the required number of bytes" and null.
class QZQZBTokenizer : public QZTokenizerBase {
 public:
  QZQZBTokenizer() = default;
  std::unique_ptr<std::string> ReadRecord(QZPlatform::qzistream& in) override;
  std::string GetTitle(const std::string& record) const override;
};

// The functions that cut ChemDraw documents, which the CDX format owns: the bytes of the
// next whole document (null at the end or for a cut-off document), and the document
// name of one record (false when it cannot be read).
struct QZCDXRecordFunctions {
  std::unique_ptr<std::string> (*read)(QZPlatform::qzistream& in) = nullptr;
  bool (*title)(QZPlatform::qzistream& in, std::string& title) = nullptr;
};
// Registered once at start-up, before any tokenizer runs on another thread.
void QZSetCDXRecordFunctions(QZCDXRecordFunctions functions);

// A new tokenizer for the format code, as its descriptor makes it (format_descriptor.h),
// or null for a code without one (codes that cannot be read, and 2, 12, 17, 19). The
// flags matter to PDB only.
std::unique_ptr<QZTokenizerBase> QZCreateTokenizer(unsigned format, std::uint32_t flags);

}  // namespace QZChem
