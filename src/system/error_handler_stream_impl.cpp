#include "system/error_handler_stream_impl.h"

#include <cstdlib>

#include "platform/stream.h"
#include "system/error_handler.h"

namespace QZSystem {
namespace {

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
