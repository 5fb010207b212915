#include "chem/io/mol_stream.h"

#include <cstring>

#include "system/error_handler.h"

namespace QZChem {

qzmolstreambase::~qzmolstreambase() = default;

void qzmolstreambase::close() { ForgetName(); }

void qzmolstreambase::ForgetName() {
  name_.clear();
  csvHeader_.clear();
}

bool qzmolstreambase::IsStandardStreamName(const char* name) {
  return name == nullptr || std::strcmp(name, "-") == 0 || QZIsStdinName(name);
}

unsigned qzmolstreambase::FormatOfName(const char* name) {
  if (name == nullptr || std::strcmp(name, "-") == 0) return QZFormat::SMI;
  return QZGetFileFormat(QZGetFileExtension(name));
}

bool qzmolstreambase::SetDefaultsOf(bool (*handles)(unsigned), std::uint32_t (*defaultFlavor)(unsigned)) {
  bool all = true;
  for (unsigned format = 0; format < QZFormat::MAXFORMAT; ++format)
    if (handles(format)) all = SetFlavor(format, defaultFlavor(format)) && all;
  return all;
}

void qzmolstreambase::WarnGzipRefused(const char* name, bool gzip) {
  if (gzip)
    QZSystem::QZGlobalErrorHandler.Warning("Unable to open %s as gzipped stream.", name);
  else
    QZSystem::QZGlobalErrorHandler.Warning("Unable to disable gzip output.");
}

std::uint32_t qzmolstreambase::GetFormatFlavor(unsigned format) const {
  if (format >= QZFormat::MAXFORMAT) {
    QZSystem::QZGlobalErrorHandler.Warning("format (%d) is larger than QZFormat::MAXFORMAT", static_cast<int>(format));
    return 0;
  }
  return flavors_[format];
}

}  // namespace QZChem
