#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace QZSystem {

class QZErrorHandlerImplBase;

// Message levels. Error is raised to Fatal while the handler's error-is-fatal
// switch is on (the default) and lowered to Warning otherwise; Fatal ends the
// process with status 1, Usage with status 0. Levels 0 and 9 upwards are printed
// as unknown levels.
struct QZErrorLevel {
  enum : std::uint32_t {
    Debug = 1,
    Verbose = 2,
    Info = 3,
    Warning = 4,
    Error = 5,
    Fatal = 6,
    Usage = 7,
    Silent = 8,
  };
};

// The front through which all code reports: it formats printf-style messages and
// hands them to an exchangeable implementation, which filters them by the calling
// thread's threshold, prints, counts and, for fatal and usage messages, exits. While
// the calling thread holds a QZErrorCapture for the front (system/error_capture.h),
// the messages that pass the threshold are kept there instead.
class QZErrorHandler {
 public:
  // A front over the process's standard implementation, which writes to qzstderr
  // and is created on first use. Constant-initialisable, so the global front is
  // usable from any static initialiser.
  constexpr QZErrorHandler() noexcept = default;
  // A front over impl; with owned set the front deletes impl when destroyed.
  QZErrorHandler(QZErrorHandlerImplBase* impl, bool owned) noexcept : impl_(impl), owned_(owned) {}
  QZErrorHandler(const QZErrorHandler&) = delete;
  QZErrorHandler& operator=(const QZErrorHandler&) = delete;
  ~QZErrorHandler();

  void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WarningString(const std::string& text);
  // The text at level Info (printed alone, without a prefix), unformatted. The
  // platform layer's diagnostic lines come this way (platform/diagnostic.h).
  void InfoString(const std::string& text);

  // The calling thread's threshold: messages of a lower level are dropped.
  std::uint32_t GetLevel() const;
  void SetLevel(std::uint32_t level);

  bool GetFatalOnError() const;
  void SetFatalOnError(bool fatal);

  QZErrorHandlerImplBase& GetImpl() const;

 private:
  // Formats a message that passes the calling thread's threshold and reports it.
  void Send(std::uint32_t level, const char* format, std::va_list args) __attribute__((format(printf, 3, 0)));
  // A message that passed the threshold: to the thread's capture, else to the implementation.
  void Report(std::uint32_t level, std::string text);

  QZErrorHandlerImplBase* impl_ = nullptr;
  bool owned_ = false;
};

// The process-wide front. It is constant-initialised and never destroyed, so
// static initialisers and exit handlers of every translation unit may report.
extern QZErrorHandler& QZGlobalErrorHandler;

}  // namespace QZSystem
