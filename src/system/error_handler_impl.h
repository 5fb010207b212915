#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/thread_local.h"

namespace QZSystem {

// One thread's message threshold.
struct QZDefaultErrorLevel {
  std::uint32_t level = 3;
};

// The exchangeable part of the error handler: per-thread thresholds, per-level
// counters and the error-is-fatal switch. Kinds differ in how they deliver messages.
class QZErrorHandlerImplBase {
 public:
  QZErrorHandlerImplBase() = default;
  // The copy gets its own thresholds, with only the calling thread's preset to the
  // source's; counters and the switch are copied.
  QZErrorHandlerImplBase(const QZErrorHandlerImplBase& other);
  QZErrorHandlerImplBase& operator=(const QZErrorHandlerImplBase&) = delete;
  virtual ~QZErrorHandlerImplBase() = default;

  virtual bool GetFatalOnError() const;
  virtual std::uint32_t GetLevel() const;
  // Level 0 gives the sum of levels 1 to 8; levels above 8 give the counter of
  // unknown levels, which is kept out of that sum.
  virtual std::uint32_t GetCount(std::uint32_t level) const;
  virtual void SetFatalOnError(bool fatal);
  virtual void SetLevel(std::uint32_t level);
  virtual void Count(std::uint32_t level);
  // Resets levels 1 to 8; the counter of unknown levels keeps its value.
  virtual void ClearCounts();
  virtual void Msg(std::uint32_t level, const std::string& text) = 0;
  virtual QZErrorHandlerImplBase* CreateCopy() const = 0;

 private:
  static constexpr std::uint32_t kCounters = 9;

  mutable QZPlatform::QZThreadLocal<QZDefaultErrorLevel> level_;
  std::atomic<std::uint32_t> counters_[kCounters] = {};
  std::atomic<bool> fatalOnError_{true};
};

}  // namespace QZSystem
