/*
 * Keeps the state that molecule input and output streams share and builds their binary format
 * handler lazily. The handler is made on first request, and made again when the compression choice
 * changes or when an update finds a different number of registered default initialisers. Static
 * helpers turn a file name into a format code or a warning, so an open can choose its format
 * before reading or writing.
 */
#include "chem/io/mol_stream.h"

#include <cstring>

#include "chem/binary/io_handler.h"
#include "system/error_handler.h"

namespace QZChem {

// Defined here, where QZBinaryIOHandler is complete: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
qzmolstreambase::qzmolstreambase() = default;
qzmolstreambase::~qzmolstreambase() = default;

QZBinaryIOHandler& qzmolstreambase::GetBinaryIOHandler() {
  if (!binaryHandler_) ResetBinaryIOHandler();
  return *binaryHandler_;
}

bool qzmolstreambase::ResetBinaryIOHandler() {
  // Counted before the initialisers run, so one registered during the build leaves the counts
  // unequal and the next UpdateBinaryIOHandler builds again.
  binaryInitializers_ = QZGetNumBinaryDefaultInitializers();
  auto handler = std::make_unique<QZBinaryIOHandler>();
  // The first registration of a kind wins: the zstd writer of multi-conformer molecules
  // goes before the plain one of the standard setup.
  if (binaryZstd_) QZBinaryIOHandler::SetupChemHandlers(*handler, true, true);
  QZRunBinaryDefaultInitializers(*handler);
  // Replaces the old handler only once the new one is set up; references from earlier
  // GetBinaryIOHandler calls dangle from here on.
  binaryHandler_ = std::move(handler);
  return true;
}

void qzmolstreambase::UpdateBinaryIOHandler() {
  if (binaryHandler_ && binaryInitializers_ != QZGetNumBinaryDefaultInitializers()) ResetBinaryIOHandler();
}

void qzmolstreambase::SetBinaryCompression(bool zstd) {
  binaryZstd_ = zstd;
  ResetBinaryIOHandler();
}

void qzmolstreambase::close() { ForgetName(); }

void qzmolstreambase::ForgetName() {
  name_.clear();
  csvHeader_.clear();
}

bool qzmolstreambase::IsStandardStreamName(const char* name) {
  // Null is tested first because strcmp must not receive it.
  return name == nullptr || std::strcmp(name, "-") == 0 || QZIsStdinName(name);
}

unsigned qzmolstreambase::FormatOfName(const char* name) {
  if (name == nullptr || std::strcmp(name, "-") == 0) return QZFormat::SMI;
  return QZGetFileFormat(QZGetFileExtension(name));
}

bool qzmolstreambase::SetDefaultsOf(bool (*handles)(unsigned), std::uint32_t (*defaultFlavor)(unsigned)) {
  // SetFlavor stands left of the && below, so one refused format turns the result false without
  // skipping the formats after it.
  bool all = true;
  for (unsigned format = 0; format < QZFormat::MAXFORMAT; ++format)
    if (handles(format)) all = SetFlavor(format, defaultFlavor(format)) && all;
  return all;
}

void qzmolstreambase::WarnFormatOfName(const char* name) {
  const char* extension = QZGetFileExtension(name);
  if (extension == nullptr)
    QZSystem::QZGlobalErrorHandler.Warning("\"%s\" has no file extension that names a molecule format.", name);
  else
    QZSystem::QZGlobalErrorHandler.Warning("The extension \"%s\" of \"%s\" names no molecule format this stream can use.",
                                           extension, name);
}

void qzmolstreambase::WarnGzipRefused(const char* name, bool gzip) {
  if (gzip)
    QZSystem::QZGlobalErrorHandler.Warning("Unable to open %s as gzipped stream.", name);
  else
    QZSystem::QZGlobalErrorHandler.Warning("Unable to disable gzip output.");
}

std::uint32_t qzmolstreambase::GetFormatFlavor(unsigned format) const {
  // Keeps the index inside flavors_, which holds MAXFORMAT entries: MAXFORMAT - 1 is the last
  // valid code.
  if (format >= QZFormat::MAXFORMAT) {
    QZSystem::QZGlobalErrorHandler.Warning("format (%d) is larger than QZFormat::MAXFORMAT", static_cast<int>(format));
    return 0;
  }
  return flavors_[format];
}

}  // namespace QZChem
