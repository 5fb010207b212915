/*
 * Passes each line to one process-wide sink, or to qzstderr while none is set.
 */
#include "platform/diagnostic.h"

#include <atomic>

#include "platform/file_stream.h"

namespace QZPlatform {

namespace {

constinit std::atomic<QZDiagnosticSink> installedSink{nullptr};

}  // namespace

QZDiagnosticSink QZSetDiagnosticSink(QZDiagnosticSink sink) noexcept { return installedSink.exchange(sink); }

void QZDiagnostic(const std::string& line) {
  // One load serves both test and call, so a concurrent exchange cannot make the pointer null
  // between them.
  if (const QZDiagnosticSink sink = installedSink.load()) {
    sink(line);
    return;
  }
  qzstderr << line.c_str() << qzendl;
}

}  // namespace QZPlatform
