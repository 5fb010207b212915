/*
 * Switches a molecule reader between its byte sources and keeps its position, queue and damage
 * state in step with the one being read. plain_ is the source itself and active_ is either plain_
 * or the gzip layer on top of it; open, openstring and SetGzip change both through ReadFrom, which
 * also drops what was known about the former input. The layer is detached before the source it
 * reads is closed, replaced or freed. Queued molecules and a held CIF line come from bytes that
 * active_ has already passed, which is why tell and HasMoreInput take them into account.
 */
#include "chem/io/mol_istream.h"

#include <limits>
#include <new>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/tokenizer.h"
#include "system/error_handler.h"

namespace QZChem {

using QZPlatform::qzifstream;
using QZPlatform::qzigzstream;
using QZPlatform::qzistream;
using QZPlatform::qzisstream;
using QZPlatform::qzstdin;
using QZSystem::QZGlobalErrorHandler;

// open is virtual, yet inside the constructor the call reaches this class's version, so an
// override in a derived class takes no part in the setup.
qzmolistream::qzmolistream()
    : confTest_(std::make_unique<QZDefaultConfTest>()), file_(&qzstdin), plain_(file_), active_(file_) {
  open(nullptr);  // standard input, as SMILES
  SetDefaultFlavors();
}

qzmolistream::~qzmolistream() {
  ForgetName();
  // The layer must let go first: the file, string stream or owned source it may be reading is
  // freed below.
  if (gzLayer_) gzLayer_->Detach();
  ClearPendingMols();
  gzLayer_.reset();
  ownedFile_.reset();
  stringStream_.reset();
  ownedSource_.reset();
}

bool qzmolistream::ReadFrom(qzistream* source, bool gzip) {
  cifHeld_.Clear();
  gzipDamageReported_ = false;
  lineOffset_ = -1;
  if (gzLayer_) gzLayer_->Detach();
  // SetGzip without a source passes plain_ back in, which may be the owned source itself; freeing
  // it then would leave plain_ dangling.
  if (ownedSource_ && ownedSource_.get() != source) ownedSource_.reset();
  plain_ = active_ = source;
  if (!gzip) return true;
  // The layer object is kept and attached again for later gzip inputs. If it cannot be made,
  // active_ stays on the bare source.
  if (!gzLayer_) {
    gzLayer_.reset(new (std::nothrow) qzigzstream(nullptr, false));
    if (!gzLayer_) return false;
    gzLayer_->reportDamage(false);  // RefuseDamagedRecord says it with the record
  }
  gzLayer_->Attach(source, false);
  active_ = gzLayer_.get();
  return true;
}

bool qzmolistream::open(const char* name) {
  const std::string requested = name != nullptr ? name : "";  // name may be GetName()
  if (name != nullptr) name = requested.c_str();
  ForgetName();
  ClearPendingMols();
  if (gzLayer_) gzLayer_->Detach();  // before the file it reads is closed or freed
  bool opened = true;
  if (IsStandardStreamName(name)) {
    ownedFile_.reset();
    file_ = &qzstdin;
    if (!SetFormat(FormatOfName(name))) WarnFormatOfName(name);
  } else {
    if (!ownedFile_) ownedFile_ = std::make_unique<qzifstream>();
    file_ = ownedFile_.get();
    if (!SetFormat(FormatOfName(name))) WarnFormatOfName(name);
    opened = file_->open(name);
  }
  const bool gzip = QZIsGzipName(name);
  // Passing file_ explicitly bypasses the shortcut in SetGzip, so plain_ and active_ move to the
  // new file even when the gzip flag does not change. This happens after a failed open too, so the
  // former input is not read on.
  if (!SetGzip(gzip, file_, false)) {
    WarnGzipRefused(name, gzip);
    return false;
  }
  // A file at its end right after opening counts as unreadable, while bare standard input is
  // exempt from that test.
  if (!opened || (active_ != &qzstdin && active_->eof())) {
    QZGlobalErrorHandler.Warning("Unable to open \"%s\" for reading molecules.", name != nullptr ? name : "-");
    return false;
  }
  if (!FileIsStdin()) name_ = name;
  return true;
}

bool qzmolistream::openstring(const char* data, std::size_t length) {
  ForgetName();
  ClearPendingMols();
  if (!stringStream_) stringStream_ = std::make_unique<qzisstream>();
  if (gzLayer_) gzLayer_->Detach();
  stringStream_->reset();  // it may still read the copy about to be replaced
  bool opened = false;
  if (data != nullptr && length != 0) {
    stringBytes_.assign(data, length);
    opened = stringStream_->open(stringBytes_.data(), length, false);
  }
  // A failed open leaves the closed string stream to read: nothing of the input read
  // before remains.
  const bool layered = ReadFrom(stringStream_.get(), gzip_);
  if (!opened) {
    if (length != 0) QZGlobalErrorHandler.Warning("Unable to open qzmolistream string from buffer");
    return false;
  }
  if (!layered) {
    QZGlobalErrorHandler.Warning("Unable to open qzmolistream string as gzipped stream.");
    return false;
  }
  return true;
}

void qzmolistream::close() {
  qzmolstreambase::close();
  ClearPendingMols();
  cifHeld_.Clear();
  std::string().swap(cifBlock_);
  if (gzLayer_) gzLayer_->Detach();
  if (FileIsStdin()) {
    // Standard input stays open for everyone else; this stream reads nothing more: it
    // reads its closed string stream, which a later openstring uses, until an open.
    file_ = nullptr;
    if (!stringStream_) stringStream_ = std::make_unique<qzisstream>();
    // With a gzip layer over standard input, active_ is the layer, already detached above, so just
    // plain_ moves here.
    if (plain_ == &qzstdin) plain_ = stringStream_.get();
    if (active_ == &qzstdin) active_ = stringStream_.get();
  } else if (file_ != nullptr) {
    file_->close();
  }
  if (stringStream_) stringStream_->reset();
  if (ownedSource_) ownedSource_->rawclose();
}

bool qzmolistream::SetFormat(unsigned format) {
  if (!QZIsReadableFormat(format)) {
    QZGlobalErrorHandler.Warning("Unable to set unknown read format (%s) in input stream, using existing format (%s)",
                                 QZGetFormatString(format), QZGetFormatString(format_));
    return false;
  }
  format_ = format;
  return true;
}

bool qzmolistream::SetFlavor(unsigned format, std::uint32_t flavor) {
  if (!QZIsReadableFormat(format)) {
    QZGlobalErrorHandler.Warning("Unknown file format (%d) in set iflavor.", static_cast<int>(format));
    return false;
  }
  if (!QZIsValidIFlavor(format, flavor)) {
    QZGlobalErrorHandler.Warning("Unknown flavor (%d) for format (%d) in set iflavor.", static_cast<int>(flavor),
                                 static_cast<int>(format));
    return false;
  }
  flavors_[format] = flavor;
  return true;
}

bool qzmolistream::SetDefaultFlavors() {
  return SetDefaultsOf(QZIsReadableFormat, QZGetDefaultIFlavor);
}

bool qzmolistream::SetGzip(bool on, qzistream* source, bool owned) {
  if (on == gzip_ && source == nullptr) return true;
  gzip_ = on;
  // The default is plain_, not active_: with the layer on, active_ is the layer, which would then
  // be attached to itself.
  if (source == nullptr) source = plain_;
  if (gzLayer_) gzLayer_->Detach();
  // Resetting to the pointer already owned would delete the source about to be read, hence the
  // comparison.
  if (owned && source != ownedSource_.get()) ownedSource_.reset(source);
  return ReadFrom(source, on);
}

bool qzmolistream::rewind() {
  csvHeader_.clear();
  return seek(0);
}

// The line count is left alone: it is tied to an offset, so NextLineNumber rejects it by itself
// after a jump elsewhere.
bool qzmolistream::seek(std::int64_t offset) {
  ClearPendingMols();
  cifHeld_.Clear();
  // A backward seek through gzip decodes again and finds the damage again.
  gzipDamageReported_ = false;
  return active_->seek(offset);
}

std::uint64_t qzmolistream::NextLineNumber() {
  const std::int64_t here = active_->tell();
  if (here == 0) return 1;
  return here == lineOffset_ ? lineNumber_ : 0;
}

// Call it once the lines have been consumed, as it ties the count to the current offset. An
// unknown start stays unknown: 0 plus count would pass for a real line number.
void qzmolistream::LinesRead(std::uint64_t first, std::uint64_t count) {
  lineOffset_ = active_->tell();
  lineNumber_ = first != 0 ? first + count : 0;
}

bool qzmolistream::RefuseDamagedRecord(QZMolBase& mol, std::int64_t start) {
  if (active_ != gzLayer_.get() || gzipDamageReported_ || !gzLayer_->failed()) return false;
  const std::int64_t damagedFrom = gzLayer_->damagedFrom();
  const bool spared = damagedFrom == std::numeric_limits<std::int64_t>::max();
  const std::int64_t end = active_->tell();
  // The record covers start up to but not including end. With start 100 and end 180, damage from
  // 150 refuses the record; damage from 180 does not touch it and is left for the next attempt, or
  // reported as following the kept records if the input ends here. An attempt that consumed
  // nothing is not refused.
  const bool reached = !spared && damagedFrom < end && start < end;
  // Damage ahead of the record is the next record's, unless nothing more comes.
  if (!reached && !spared && !active_->eof()) return false;
  gzipDamageReported_ = true;
  const char* reason = gzLayer_->failure().c_str();
  if (!reached) {
    QZGlobalErrorHandler.Warning("The gzip input is damaged after the records read (%s); they are kept.", reason);
    return false;
  }
  QZGlobalErrorHandler.Warning(
      "Damaged gzip input (%s): the record that holds damaged data is refused and nothing after it is read.", reason);
  // The title has to be printed before mol.Clear() below.
  QZGlobalErrorHandler.Warning("Error reading molecule \"%s\" in %s format.", mol.GetTitle(),
                               QZGetFormatString(format_));
  CountUnreadableRecord();
  mol.Clear();
  ClearPendingMols();
  cifHeld_.Clear();
  // Skipping to the end leaves no bytes for a further attempt, and the queue and held line are
  // already empty.
  active_->skip(std::numeric_limits<std::int64_t>::max());
  return true;
}

std::int64_t qzmolistream::tell() {
  if (!pending_.empty()) return pending_.front().second;
  return cifHeld_.held ? cifHeld_.offset : active_->tell();
}

bool qzmolistream::HasMoreInput() const {
  return format_ != QZFormat::UNDEFINED && (!active_->eof() || !pending_.empty() || cifHeld_.held);
}

void qzmolistream::PushPendingMol(std::unique_ptr<QZMolBase> mol, std::int64_t offset) {
  pending_.emplace_back(std::move(mol), offset);
}

std::unique_ptr<QZMolBase> qzmolistream::PopPendingMol() {
  if (pending_.empty()) return nullptr;
  // The pointer is moved out before pop_front destroys its slot; the caller owns the molecule from
  // here on.
  std::unique_ptr<QZMolBase> mol = std::move(pending_.front().first);
  pending_.pop_front();
  return mol;
}

void qzmolistream::SetConfTest(std::unique_ptr<QZConfTestBase> test) {
  confTest_ = test ? std::move(test) : std::make_unique<QZDefaultConfTest>();
}

QZMolBase* qzmolistream::PeekPendingMol() const { return pending_.empty() ? nullptr : pending_.front().first.get(); }

}  // namespace QZChem
