/*
 * Sends molecule output to a file, standard output, a string or a handed-over target, with an
 * optional gzip layer above it, and warns once per opening about a failed write. active_ is the
 * stream written through, either plain_ or the layer; WriteTo sets both, after ending the current
 * gzip member in the target it belongs to. Each layer object is made by WriteTo and dropped by
 * FinishGzip. FinishWriting completes the output for close and the destructor, and failures gather
 * in NoteFailure, whose failed_ flag holds until the next open or openstring.
 */
#include "chem/io/mol_ostream.h"

#include <new>
#include <string>
#include <system_error>

#include "chem/io/flavor.h"
#include "chem/io/format_descriptor.h"
#include "platform/io_error.h"
#include "system/error_handler.h"

namespace QZChem {

using QZPlatform::qzofstream;
using QZPlatform::qzogzstream;
using QZPlatform::qzostream;
using QZPlatform::qzosstream;
using QZPlatform::qzstdout;
using QZSystem::QZGlobalErrorHandler;

qzmolostream::qzmolostream()
    : stringStream_(std::make_unique<qzosstream>()), file_(&qzstdout), plain_(file_), active_(file_) {
  format_ = QZFormat::SMI;
  SetDefaultFlavors();
}

// A destructor is noexcept by default, so a QZIOError escaping from the last writes would end the
// program; it is printed to standard error instead. FinishWriting comes before ForgetName because
// a failure warning prints name_.
qzmolostream::~qzmolostream() {
  try {
    FinishWriting();
    ForgetName();
    if (ownedFile_) ownedFile_->close();
    stringStream_->close();
    if (ownedTarget_) ownedTarget_->close();
  } catch (const QZPlatform::QZIOError& e) {
    QZPlatform::qzstderr << "Caught QZIOError during qzmolostream destruction: " << e.what() << QZPlatform::qzendl;
  }
}

void qzmolostream::FinishGzip() {
  if (!gzLayer_) return;
  gzLayer_->close();
  // Closing can itself bring out an error, so the check follows it; it must precede the reset
  // because DeviceFailed also asks the layer.
  if (DeviceFailed()) NoteFailure();
  gzLayer_.reset();
}

void qzmolostream::FinishWriting() {
  // The member's last block and trailer go out before the file closes.
  if (gzLayer_) gzLayer_->close();
  // Only the stream's own device: its file (or standard output while it writes there),
  // or the target handed to it.
  if (plain_ == file_ || plain_ == ownedTarget_.get()) plain_->flush();
  if (DeviceFailed()) NoteFailure();
}

// The layer can fail while the device reports 0; NoteFailure then gives "compression failed" as
// the reason.
bool qzmolostream::DeviceFailed() const {
  return (gzLayer_ && gzLayer_->failed()) || plain_->deviceError() != 0;
}

void qzmolostream::NoteFailure() {
  if (failed_) return;
  failed_ = true;
  const int error = plain_->deviceError();
  const std::string reason =
      error != 0 ? std::error_code(error, std::generic_category()).message() : std::string("compression failed");
  if (plain_ == &qzstdout)
    QZGlobalErrorHandler.Warning("Unable to write molecules to standard output: %s", reason.c_str());
  else
    QZGlobalErrorHandler.Warning("Unable to write molecules to \"%s\": %s", name_.c_str(), reason.c_str());
}

// False can come without a warning: when IsValid() fails but neither the layer nor the device
// reports an error, nothing is noted.
bool qzmolostream::CheckWritten() {
  if (IsValid()) return true;
  if (DeviceFailed()) NoteFailure();
  return false;
}

bool qzmolostream::WriteTo(qzostream* target, bool gzip) {
  // Must run while plain_ is still the old target, since the failure check and its message look at
  // plain_.
  FinishGzip();
  if (ownedTarget_ && ownedTarget_.get() != target) ownedTarget_.reset();
  plain_ = active_ = target;
  // A target already at its end takes no layer: plain output still gives true, gzip gives false,
  // and active_ stays on the target in both cases.
  if (!gzip || target->eof()) return !gzip;
  gzLayer_.reset(new (std::nothrow) qzogzstream(target, false));
  if (!gzLayer_) {
    QZGlobalErrorHandler.Warning("Failed to allocate gzstream");
    return false;
  }
  active_ = gzLayer_.get();
  return true;
}

bool qzmolostream::open(const char* name) {
  const std::string requested = name != nullptr ? name : "";  // name may be GetName()
  if (name != nullptr) name = requested.c_str();
  FinishGzip();  // its member ends in the stream it was written to
  ForgetName();
  cifBlockNames_.clear();
  failed_ = false;
  if (IsStandardStreamName(name)) {
    ownedFile_.reset();
    file_ = &qzstdout;
  } else {
    // file_ points at ownedFile_ for as long as that exists, because the standard stream branch
    // frees it; a later open of a file thus reuses the same object.
    if (!ownedFile_) {
      ownedFile_ = std::make_unique<qzofstream>();
      file_ = ownedFile_.get();
    }
    file_->open(name);
  }
  if (!SetFormat(FormatOfName(name))) WarnFormatOfName(name);
  const bool gzip = QZIsGzipName(name);
  if (!SetGzip(gzip, file_, false)) {
    WarnGzipRefused(name, gzip);
    return false;
  }
  // The result of file_->open is not looked at above; a failed open shows here as a stream at its
  // end. With a gzip name, WriteTo has already refused such a file, so that case leaves through
  // the earlier return.
  if (active_->eof()) {
    QZGlobalErrorHandler.Warning("Unable to open \"%s\" for writing molecules.", name != nullptr ? name : "-");
    return false;
  }
  if (file_ != &qzstdout) name_ = name;
  return true;
}

bool qzmolostream::openstring(bool gzip) {
  FinishGzip();  // before the string it may be writing is emptied
  ForgetName();
  cifBlockNames_.clear();
  failed_ = false;
  stringStream_->clear();
  // WriteTo, unlike SetGzip, does not store the flag, so it is set here.
  gzip_ = gzip;
  if (!WriteTo(stringStream_.get(), gzip)) {
    QZGlobalErrorHandler.Warning("Unable to openstring with gzip");
    return false;
  }
  return true;
}

// The string is not emptied, so with gzip a second call returns the first member followed by the
// next one. Without openstring it warns and still returns what the string stream holds.
std::string qzmolostream::GetString() {
  if (plain_ != stringStream_.get()) {
    QZGlobalErrorHandler.Warning("Called qzmolostream::GetString without qzmolostream::openstring.");
  } else if (gzLayer_) {
    // Ends the member in the string; what is written next starts another one.
    WriteTo(stringStream_.get(), true);
  }
  return stringStream_->str();
}

void qzmolostream::close() {
  FinishWriting();
  qzmolstreambase::close();
  cifBlockNames_.clear();
  // Standard output, when written to, is flushed by FinishWriting but not closed here.
  if (ownedFile_) ownedFile_->close();
  stringStream_->close();
  if (ownedTarget_) {
    ownedTarget_->close();
    // Nothing is written any more: the closed string stream takes the place of the
    // target let go.
    if (plain_ == ownedTarget_.get()) plain_ = stringStream_.get();
    if (active_ == ownedTarget_.get()) active_ = plain_;
    ownedTarget_.reset();
  }
}

bool qzmolostream::SetFormat(unsigned format) {
  if (!QZIsWritableFormat(format)) {
    QZGlobalErrorHandler.Warning("Unable to set unknown write format (%s) in output stream, using existing format (%s)",
                                 QZGetFormatString(format), QZGetFormatString(format_));
    return false;
  }
  // Setting the current format again leaves the binary compression as it is, so a choice made
  // since through SetBinaryCompression survives.
  if (format == format_) return true;
  // The binary formats differ in how multi-conformer records are compressed.
  if (const QZFormatDescriptor* descriptor = QZFindFormat(format);
      descriptor != nullptr && descriptor->outputCompression != QZRecordCompression::Unchanged)
    SetBinaryCompression(descriptor->outputCompression == QZRecordCompression::Zstd);
  format_ = format;
  return true;
}

bool qzmolostream::SetFlavor(unsigned format, std::uint32_t flavor) {
  if (!QZIsWritableFormat(format)) {
    QZGlobalErrorHandler.Warning("Unknown file format (%s) in set oflavor.", QZGetFormatString(format));
    return false;
  }
  if (!QZIsValidOFlavor(format, flavor)) {
    QZGlobalErrorHandler.Warning("Unknown flavor (%x) for format(%s) in set oflavor .", flavor,
                                 QZGetFormatString(format));
    return false;
  }
  flavors_[format] = flavor;
  return true;
}

bool qzmolostream::SetDefaultFlavors() {
  return SetDefaultsOf(QZIsWritableFormat, QZGetDefaultOFlavor);
}

bool qzmolostream::SetGzip(bool on, qzostream* target, bool owned) {
  if (on == gzip_ && target == nullptr) return true;
  gzip_ = on;
  if (target == nullptr) target = plain_;
  // The member has to end before the next line, which may delete the target the layer writes to.
  // With gzip on, SetGzip(true) does nothing, while SetGzip(true, target) with the current target
  // ends the member and starts a new one.
  FinishGzip();
  if (owned && target != ownedTarget_.get()) ownedTarget_.reset(target);
  return WriteTo(target, on);
}

qzmolostream& qzmolostream::operator<<(std::ostream& (*manipulator)(std::ostream&)) {
  using Manipulator = std::ostream& (*)(std::ostream&);
  // std::ends and std::flush are templates, so the cast picks the char version to compare
  // addresses with. Any other manipulator, not just std::endl, is treated as std::endl.
  if (manipulator == static_cast<Manipulator>(std::ends))
    QZPlatform::qzends(*active_);
  else if (manipulator == static_cast<Manipulator>(std::flush))
    QZPlatform::qzflush(*active_);
  else
    QZPlatform::qzendl(*active_);
  return *this;
}

}  // namespace QZChem
