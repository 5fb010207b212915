#include "system/error_handler_stream_impl.h"

#include <cstdlib>

#include "platform/diagnostic.h"
#include "platform/file_stream.h"
#include "platform/stream.h"
#include "system/error_handler.h"

namespace QZSystem {
namespace {

// Set while the calling thread writes a message under a handler's lock. The
// platform streams report through the handler (below), so a stream that a
// handler writes to could report from inside that write: such a line must not
// come back to the handler, whose lock this thread holds.
thread_local bool writingMessage = false;

// The platform layer's diagnostic lines (platform/diagnostic.h): to the global
// handler at level Info, the text alone as before, now subject to the thread's
// threshold and kept by a QZErrorCapture on the thread. A line raised while this
// thread writes a message goes to qzstderr directly.
void DeliverDiagnostic(const std::string& line) {
  if (writingMessage) {
    QZPlatform::qzstderr << line.c_str() << QZPlatform::qzendl;
    return;
  }
  QZGlobalErrorHandler.InfoString(line);
}

// Registered at load; the platform layer writes to qzstderr until then.
[[maybe_unused]] const bool diagnosticsRouted = (QZPlatform::QZSetDiagnosticSink(&DeliverDiagnostic), true);

// Marks the calling thread as writing a message for the life of the object.
class WritingMessage {
 public:
  WritingMessage() noexcept : outer_(writingMessage) { writingMessage = true; }
  WritingMessage(const WritingMessage&) = delete;
  WritingMessage& operator=(const WritingMessage&) = delete;
  ~WritingMessage() { writingMessage = outer_; }

 private:
  bool outer_;
};

// Ends the process for the two levels that do so: after the lock is released,
// through the C library's normal exit so that exit handlers run.
void ExitIfFinal(std::uint32_t level) {
  if (level == QZErrorLevel::Fatal) std::exit(1);
  if (level == QZErrorLevel::Usage) std::exit(0);
}

}  // namespace

void QZErrorHandlerStreamImpl::Msg(std::uint32_t level, const std::string& text) {
  if (level < GetLevel()) {
    ExitIfFinal(level);
    return;
  }
  if (level == QZErrorLevel::Error) level = GetFatalOnError() ? QZErrorLevel::Fatal : QZErrorLevel::Warning;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const WritingMessage writing;
    if (out_ != nullptr && level != QZErrorLevel::Silent) {
      QZPlatform::qzostream& out = *out_;
      switch (level) {
        case QZErrorLevel::Debug: out << "Debug: "; break;
        case QZErrorLevel::Verbose:
        case QZErrorLevel::Info: break;
        case QZErrorLevel::Warning: out << "Warning: "; break;
        case QZErrorLevel::Fatal: out << "Fatal: "; break;
        case QZErrorLevel::Usage: out << "Usage: "; break;
        default: out << "Unknown Error Level(" << level << "): "; break;
      }
      // As a C string: the text ends at its first NUL.
      out << text.c_str();
      QZPlatform::qzendl(out);
    }
    Count(level);
  }
  ExitIfFinal(level);
}

QZErrorHandlerImplBase* QZErrorHandlerStreamImpl::CreateCopy() const {
  return new QZErrorHandlerStreamImpl(*this);
}

}  // namespace QZSystem
