#pragma once

#include <mutex>

#include "system/error_handler_impl.h"

namespace QZPlatform {
class qzostream;
}

namespace QZSystem {

// The error handler that writes each message as one line to a stream. A mutex
// keeps lines from different threads apart and serialises the counting.
class QZErrorHandlerStreamImpl : public QZErrorHandlerImplBase {
 public:
  // The stream is not owned and must outlive the handler's use.
  explicit QZErrorHandlerStreamImpl(QZPlatform::qzostream* out) noexcept : out_(out) {}
  // A copy writes to the same stream, under a mutex of its own.
  QZErrorHandlerStreamImpl(const QZErrorHandlerStreamImpl& other)
      : QZErrorHandlerImplBase(other), out_(other.out_) {}
  QZErrorHandlerStreamImpl& operator=(const QZErrorHandlerStreamImpl&) = delete;

  void Msg(std::uint32_t level, const std::string& text) override;
  QZErrorHandlerImplBase* CreateCopy() const override;

 private:
  QZPlatform::qzostream* out_;
  std::mutex lock_;
};

}  // namespace QZSystem
