#include "system/error_handler.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "platform/file_stream.h"
#include "system/error_capture.h"
#include "system/error_handler_impl.h"
#include "system/error_handler_stream_impl.h"

namespace QZSystem {
namespace {

// Formats into a stack buffer in the common case; a longer message is formatted
// again into a string of its full length, so nothing is cut.
__attribute__((format(printf, 1, 0))) std::string FormatMessage(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  char buffer[8192];
  va_list attempt;
  va_copy(attempt, args);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, attempt);
  va_end(attempt);
  if (length < 0) return std::string();
  if (static_cast<std::size_t>(length) < sizeof buffer) return std::string(buffer, length);
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

// The standard implementation on qzstderr. Built on first use and never destroyed:
// reports from other objects' destructors at process exit still find it.
QZErrorHandlerImplBase& DefaultImpl() {
  // The standard streams may not be built yet when a static initialiser reports
  // before this file's own initialisers ran.
  static const QZPlatform::QZStdStreamsInit streams;
  static QZErrorHandlerImplBase* const impl = new QZErrorHandlerStreamImpl(&QZPlatform::qzstderr);
  return *impl;
}

// Storage that keeps the global front alive for the whole life of the process.
union GlobalFrontStorage {
  constexpr GlobalFrontStorage() : front() {}
  ~GlobalFrontStorage() {}
  QZErrorHandler front;
};
constinit GlobalFrontStorage globalFront;

}  // namespace

constinit QZErrorHandler& QZGlobalErrorHandler = globalFront.front;

QZErrorHandler::~QZErrorHandler() {
  if (owned_) delete impl_;
}

QZErrorHandlerImplBase& QZErrorHandler::GetImpl() const {
  return impl_ != nullptr ? *impl_ : DefaultImpl();
}

// A message below the thread's threshold would be neither printed nor counted,
// and the levels sent from here never end the process: drop it before formatting.
void QZErrorHandler::Send(std::uint32_t level, const char* format, va_list args) {
  if (level < GetLevel()) return;
  Report(level, FormatMessage(format, args));
}

void QZErrorHandler::Report(std::uint32_t level, std::string text) {
  if (QZErrorCapture* capture = QZErrorCapture::Innermost(*this)) {
    capture->messages_.push_back({level, std::move(text)});
  } else {
    GetImpl().Msg(level, text);
  }
}

void QZErrorHandler::Debug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Send(QZErrorLevel::Debug, format, args);
  va_end(args);
}

void QZErrorHandler::Warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Send(QZErrorLevel::Warning, format, args);
  va_end(args);
}

void QZErrorHandler::Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Send(QZErrorLevel::Error, format, args);
  va_end(args);
}

void QZErrorHandler::WarningString(const std::string& text) {
  if (QZErrorLevel::Warning >= GetLevel()) Report(QZErrorLevel::Warning, text);
}

void QZErrorHandler::InfoString(const std::string& text) {
  if (QZErrorLevel::Info >= GetLevel()) Report(QZErrorLevel::Info, text);
}

std::uint32_t QZErrorHandler::GetLevel() const { return GetImpl().GetLevel(); }
void QZErrorHandler::SetLevel(std::uint32_t level) { GetImpl().SetLevel(level); }
bool QZErrorHandler::GetFatalOnError() const { return GetImpl().GetFatalOnError(); }
void QZErrorHandler::SetFatalOnError(bool fatal) { GetImpl().SetFatalOnError(fatal); }

}  // namespace QZSystem
