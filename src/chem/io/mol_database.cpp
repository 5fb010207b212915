/*
 * Gives random access to molecules kept as raw records in a file, parsing one only when it is
 * asked for. The records come either from Open, which cuts an existing file with the format's
 * tokenizer and notes the offsets, or from AddMolecule, which appends written records to a
 * temporary file. Both fill the same table of starts, and GetMolecule turns an index into a byte
 * range, reads those bytes and parses them through a stream of the calling thread. Copies share
 * the underlying files but hold their own table. Format and flavor must match the stored bytes, as
 * nothing is converted later.
 */
#include "chem/io/mol_database.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/internal/record_table.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "platform/file_stream.h"
#include "platform/file_util.h"
#include "platform/thread_local.h"
#include "system/error_capture.h"
#include "system/error_handler.h"
#include "system/string_printf.h"
#include "system/tags.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

bool QZFindRecord(const QZRecordTable& table, std::uint32_t index, std::uint64_t& start, std::uint64_t& size) {
  const std::size_t count = table.starts.size();
  if (index >= count) {
    QZGlobalErrorHandler.Warning("Molecule index out of range (%u), should be less than (%zu)", index, count);
    return false;
  }
  if (table.deleted.IsBitOn(index)) return false;
  // With starts 0, 120, 300 and end 450, index 1 gives start 120 and size 180, and index 2, the
  // last, gives start 300 and size 150.
  start = table.starts[index] & QZRecordTable::kOffsetMask;
  const std::uint64_t end = index + 1 < count ? table.starts[index + 1] & QZRecordTable::kOffsetMask : table.end;
  if (end < start) {
    QZGlobalErrorHandler.Warning("Molecule (%u) size is corrupted (%lld)", index,
                                 static_cast<long long>(end) - static_cast<long long>(start));
    return false;
  }
  size = end - start;
  return true;
}

namespace {

// The file a database and its copies read; the last holder closes it.
struct SharedFile {
  QZPlatform::qzifstream stream;
};

// Reads size bytes at start into bytes; false when fewer arrive.
template <class Stream>
bool ReadBytesFrom(const Stream& file, std::uint64_t start, std::uint64_t size, std::string& bytes) {
  bytes.resize(size);
  // ReadAt is given a 32-bit count, so a large record is read in pieces of at most 1 GiB: 2.5 GiB
  // takes three reads.
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 30;
  for (std::uint64_t done = 0; done < size;) {
    const auto count = static_cast<std::uint32_t>(std::min(kChunk, size - done));
    const std::int64_t got = file.ReadAt(bytes.data() + done, count, static_cast<std::int64_t>(start + done));
    if (got != static_cast<std::int64_t>(count)) return false;
    done += count;
  }
  return true;
}

// At most 256 bytes of a record for a message, bytes that do not print as \xNN.
std::string Printable(const std::string& bytes) {
  std::string text;
  const std::size_t n = std::min<std::size_t>(bytes.size(), 256);
  for (std::size_t i = 0; i < n; ++i) {
    // isprint is undefined for negative values, which a plain char above 0x7F may be, hence the
    // cast. A line feed comes out as \x0A.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (std::isprint(c) != 0)
      text += static_cast<char>(c);
    else
      text += QZSystem::QZStringPrintf("\\x%02X", c);
  }
  return text;
}

// The file of the molecules added to a database: made on first use, deleted when the
// last database holding it lets go.
struct TemporaryFile {
  std::string name;
  QZPlatform::qziofstream stream;

  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    // Closed by hand because the members are destroyed only after this body, and the file is to be
    // closed before it is deleted.
    stream.close();
    if (!name.empty()) QZPlatform::QZDeleteFile(name);
  }
};

// Reads size bytes at start into bytes; false when fewer arrive.
template <class Stream>
bool ReadBytesFrom(const Stream& file, std::uint64_t start, std::uint64_t size, std::string& bytes);

// The molecule input stream of each thread reading a database.
struct RecordReader {
  qzmolistream stream;
  std::string bytes;
};

}  // namespace

// At most one of file and temporary is set: Open drops the temporary file, and AddMolecule refuses
// while an indexed file is held. The readers are per thread and mutable so that the const
// GetMolecule can use them, but scratch and table are shared, so calls that add, mark or reopen
// must not overlap with other calls on the same database.
struct QZMolDatabase::Impl {
  std::shared_ptr<SharedFile> file;
  std::string fileName;
  bool deleteOnClear = false;
  std::shared_ptr<TemporaryFile> temporary;
  QZRecordTable table;
  unsigned format = QZFormat::QZB;
  std::uint32_t flavor = QZGetDefaultIFlavor(QZFormat::QZB);
  std::vector<std::string> csvNames;
  mutable QZPlatform::QZThreadLocal<RecordReader> readers;
  mutable QZPlatform::QZThreadLocal<qzmolostream> writers;
  // The molecule added, copied: writers prepare what they write.
  QZGraphMol scratch{1};

  void ClearRecords() {
    // This database's hold on the file goes first, then the file is deleted while fileName still
    // names it. The flag is cleared too, so a request to delete covers one clear only. Format and
    // flavor stay as they are.
    file.reset();
    if (deleteOnClear && !fileName.empty()) QZPlatform::QZDeleteFile(fileName);
    deleteOnClear = false;
    fileName.clear();
    temporary.reset();
    table.Clear();
  }

  bool ReadRecord(std::uint64_t start, std::uint64_t size, std::string& bytes) const {
    if (file != nullptr) return ReadBytesFrom(file->stream, start, size, bytes);
    return temporary != nullptr && ReadBytesFrom(temporary->stream, start, size, bytes);
  }
};

QZMolDatabase::QZMolDatabase() : impl_(std::make_unique<Impl>()) {}

QZMolDatabase::~QZMolDatabase() = default;

void QZMolDatabase::Clear() {
  QZBase::Clear();
  impl_->ClearRecords();
  // A new database starts with QZB, but a cleared one has no format, so SetFormat or Open has to
  // come before molecules are added again.
  impl_->format = QZFormat::UNDEFINED;
}

// The caller owns the result. The open file and the temporary file are shared, not duplicated, and
// stay alive until the last holder lets go. deleteOnClear is not carried over, so clearing the
// copy does not delete the indexed file, and the per-thread streams start afresh.
QZMolDatabase* QZMolDatabase::CreateCopy() const {
  auto copy = std::make_unique<QZMolDatabase>();
  static_cast<QZBase&>(*copy) = *this;
  Impl& to = *copy->impl_;
  to.file = impl_->file;
  to.fileName = impl_->fileName;
  to.temporary = impl_->temporary;
  to.table = impl_->table;
  to.format = impl_->format;
  to.flavor = impl_->flavor;
  to.csvNames = impl_->csvNames;
  return copy.release();
}

// Call this after Open, not before: Open clears the old records first, which would act on the flag
// for the previously opened file and then reset it.
void QZMolDatabase::SetDeleteOnClear(bool on) { impl_->deleteOnClear = on; }

bool QZMolDatabase::AddMolecule(const QZMolBase& mol) {
  Impl& impl = *impl_;
  if (impl.file != nullptr) {
    QZGlobalErrorHandler.Warning("QZMolDatabase cannot add molecules to the indexed file %s", impl.fileName.c_str());
    return false;
  }
  try {
    qzmolostream& out = impl.writers.Get();
    // Set on every call, since SetFormat may have changed the format after this thread's writer
    // was last used.
    if (!out.SetFormat(impl.format) || !out.openstring()) return false;
    impl.scratch->Assign(mol);
    // A record its writer refuses is not added (the writer says why).
    if (!out.WriteByFormat(*impl.scratch)) return false;
    const std::string bytes = out.GetString();
    if (bytes.empty()) return false;
    if (impl.temporary == nullptr) {
      auto made = std::make_shared<TemporaryFile>();
      if (!made->stream.openTemporary("qzmoldb-", made->name)) {
        QZGlobalErrorHandler.Warning("QZMolDatabase unable to create a temporary file");
        return false;
      }
      impl.temporary = std::move(made);
    }
    QZPlatform::qziofstream& stream = impl.temporary->stream;
    if (stream.write(bytes.data(), bytes.size()) != bytes.size() || !stream.flush()) {
      QZGlobalErrorHandler.Warning("QZMolDatabase unable to write the temporary file %s",
                                   impl.temporary->name.c_str());
      return false;
    }
    // The table grows only once the bytes are written and flushed, so a failed write adds no
    // entry. The new record starts where the last one ended: records of 100 and 80 bytes give
    // starts 0 and 100 and end 180.
    impl.table.starts.push_back(impl.table.end);
    impl.table.end += bytes.size();
    impl.table.deleted.Resize(impl.table.starts.size());
    return true;
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Not enough memory for QZMolDatabase::AddMolecule");
  }
  return false;
}

// Changes only how records are written and parsed from now on; the table and the bytes already
// stored stay as they are.
void QZMolDatabase::SetFormat(unsigned format, std::uint32_t flavor) {
  impl_->format = format;
  impl_->flavor = flavor;
}

unsigned QZMolDatabase::GetFormat() const { return impl_->format; }

std::uint32_t QZMolDatabase::GetFlavor() const { return impl_->flavor; }

std::size_t QZMolDatabase::NumRecords() const { return impl_->table.starts.size(); }

// The record's bytes and its place in the table remain, so other indexes do not shift and
// NumRecords still counts it; GetMolecule then answers false for it without a warning.
bool QZMolDatabase::MarkDeleted(std::uint32_t index) {
  return index < impl_->table.starts.size() && impl_->table.deleted.SetBitOn(index);
}

namespace {

// Whether the CSV reader takes the file's first line as a header: reading the first
// molecule then consumes more than the first record.
bool FirstCSVLineIsHeader(const std::string& name, std::uint32_t flavor, std::uint64_t firstRecordEnd,
                          std::vector<std::string>& names) {
  QZSystem::QZErrorCapture quiet;  // the record is read and reported again when asked for
  const auto in = std::make_unique<qzmolistream>();
  const std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  if (!in->SetFormat(QZFormat::CSV) || !in->SetFlavor(QZFormat::CSV, flavor) || !in->open(name.c_str())) return false;
  // The result is ignored because only the stream position decides. If the first line ends at byte
  // 20 and the second at 55, a reader that took a header stands at 55, past 20; one that read the
  // first line as data stands at 20.
  in->ReadByFormat(*mol);
  names = in->GetCSVHeader();
  return in->tell() > static_cast<std::int64_t>(firstRecordEnd);
}

}  // namespace

bool QZMolDatabase::Open(const std::string& name, unsigned format, std::uint32_t flavor) {
  Impl& impl = *impl_;
  // The earlier records go before anything is checked, so an Open that fails leaves the database
  // empty rather than with its old contents.
  impl.ClearRecords();
  impl.format = format;
  impl.flavor = flavor;
  if (QZIsGzipName(name.c_str())) {
    QZGlobalErrorHandler.Warning("QZMolDatabase cannot index the compressed file %s", name.c_str());
    return false;
  }
  const std::unique_ptr<QZTokenizerBase> tokenizer =
      QZIsReadableFormat(format) ? QZCreateTokenizer(format, QZPDBTokenizer::EndAtEND) : nullptr;
  if (tokenizer == nullptr) {
    QZGlobalErrorHandler.Warning("QZMolDatabase cannot index records of format %u", format);
    return false;
  }
  impl.fileName = name;
  auto file = std::make_shared<SharedFile>();
  if (!file->stream.open(name.c_str())) {
    QZGlobalErrorHandler.Warning("QZMolDatabase unable to open %s", name.c_str());
    return false;
  }
  // Built locally and moved in at the end, so a failure on the way leaves no half-filled table
  // behind.
  QZRecordTable table;
  while (tokenizer->ReadRecord(file->stream) != nullptr) {
    table.starts.push_back(static_cast<std::uint64_t>(tokenizer->GetRecordStart()));
    table.end = static_cast<std::uint64_t>(file->stream.tell());
  }
  if (format == QZFormat::CSV && !table.starts.empty()) {
    const std::uint64_t firstEnd = table.starts.size() > 1 ? table.starts[1] : table.end;
    // The tokenizer counts a header line as a record, so its start is dropped here, before the
    // deleted bits are sized to the number of records. The other offsets are unaffected.
    if (FirstCSVLineIsHeader(name, flavor, firstEnd, impl.csvNames)) table.starts.erase(table.starts.begin());
  }
  if (!table.deleted.Resize(table.starts.size())) return false;
  impl.table = std::move(table);
  impl.file = std::move(file);
  return true;
}

bool QZMolDatabase::GetMolecule(QZMolBase& mol, std::uint32_t index) const {
  try {
    const Impl& impl = *impl_;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    if (!QZFindRecord(impl.table, index, start, size)) return false;
    RecordReader& reader = impl.readers.Get();
    if (!impl.ReadRecord(start, size, reader.bytes)) {
      QZGlobalErrorHandler.Warning(
          "QZMolDatabase failed to read all the data for index (%u), stale file handle?", index);
      return false;
    }
    qzmolistream& in = reader.stream;
    in.UpdateBinaryIOHandler();
    if (!in.openstring(reader.bytes)) {
      QZGlobalErrorHandler.Warning("Unable to qzmolistream::openstring on: %s", Printable(reader.bytes).c_str());
      return false;
    }
    // A record is parsed apart from the rest of its file, so the reader cannot see the header
    // line; the column names kept by Open are handed to it instead.
    if (impl.format == QZFormat::CSV) in.GetCSVHeader() = impl.csvNames;
    const bool read = in.SetFormat(impl.format) && in.SetFlavor(impl.format, impl.flavor) && in.ReadGraphMol(mol);
    // Set even when the read failed, so the tag alone does not show that mol holds a molecule; the
    // return value does.
    mol.SetData<unsigned>(QZSystem::QZTagMolDatabaseIdx, index);
    return read;
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Not enough memory for QZMolDatabase::GetMolecule to retrieve index %u", index);
  } catch (const std::exception& e) {
    QZGlobalErrorHandler.Warning("QZMolDatabase::GetMolecule(): %s", e.what());
  }
  return false;
}

}  // namespace QZChem
