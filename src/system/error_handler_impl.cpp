/*
 * Holds the state that error handlers of each kind share: a threshold per thread, atomic counters
 * per level and the error-is-fatal switch. The stream handler's Msg reads the threshold and the
 * switch, then calls Count with the level it settled on.
 */
#include "system/error_handler_impl.h"

namespace QZSystem {

QZErrorHandlerImplBase::QZErrorHandlerImplBase(const QZErrorHandlerImplBase& other)
    : fatalOnError_(other.GetFatalOnError()) {
  for (std::uint32_t i = 0; i < kCounters; ++i)
    counters_[i].store(other.counters_[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
  level_.Get().level = other.GetLevel();
}

bool QZErrorHandlerImplBase::GetFatalOnError() const {
  return fatalOnError_.load(std::memory_order_relaxed);
}

std::uint32_t QZErrorHandlerImplBase::GetLevel() const { return level_.Get().level; }

std::uint32_t QZErrorHandlerImplBase::GetCount(std::uint32_t level) const {
  if (level == 0) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 1; i < kCounters; ++i) sum += counters_[i].load(std::memory_order_relaxed);
    return sum;
  }
  return counters_[level < kCounters ? level : 0].load(std::memory_order_relaxed);
}

void QZErrorHandlerImplBase::SetFatalOnError(bool fatal) { fatalOnError_.exchange(fatal); }

void QZErrorHandlerImplBase::SetLevel(std::uint32_t level) { level_.Get().level = level; }

void QZErrorHandlerImplBase::Count(std::uint32_t level) {
  // Slot 0 gathers level 0 and the levels from 9 up, so a level of 12 cannot index past the array.
  const std::uint32_t slot = (level >= 1 && level < kCounters) ? level : 0;
  counters_[slot].fetch_add(1, std::memory_order_relaxed);
}

void QZErrorHandlerImplBase::ClearCounts() {
  for (std::uint32_t i = 1; i < kCounters; ++i) counters_[i].exchange(0);
}

}  // namespace QZSystem
