#pragma once
// Work buffers a step of reading or perception keeps on each thread between calls, so
// that reading record after record does not fault fresh pages in for every one. The
// buffers belong to the thread and are freed when it ends; a call made while the
// thread's buffers are in use (a handler that reads or perceives again) gets fresh ones
// of its own.
//
// T is default-constructible and has Trim(), called when a lease ends, which frees
// whatever an unusually large molecule made grow beyond what is worth keeping.

#include <memory>

#include "platform/thread_local.h"

namespace QZPlatform {

template <class T>
class ThreadScratch {
 public:
  ThreadScratch() : held_(&QZThreadValue<Held>::Get()) {
    if (held_->busy) {
      own_ = std::make_unique<T>();
      held_ = nullptr;
      return;
    }
    held_->busy = true;
  }
  ThreadScratch(const ThreadScratch&) = delete;
  ThreadScratch& operator=(const ThreadScratch&) = delete;
  ~ThreadScratch() {
    if (held_ == nullptr) return;
    held_->value.Trim();
    held_->busy = false;
  }

  T& operator*() const noexcept { return held_ != nullptr ? held_->value : *own_; }
  T* operator->() const noexcept { return &**this; }

 private:
  struct Held {
    T value;
    bool busy = false;
  };
  Held* held_;
  std::unique_ptr<T> own_;
};

}  // namespace QZPlatform
