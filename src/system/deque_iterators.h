#pragma once
// Positional iterators over deques of element pointers. Target does not check the
// position: callers test IsValid first.

#include <cstdint>
#include <deque>
#include <memory>

#include "system/iterator.h"
#include "system/mem_pool.h"

namespace QZSystem {

// Walks a borrowed deque of element pointers.
template <class T>
class QZDequePtrIter final : public QZOffsetIterBase<T>, public QZPoolAllocated<QZDequePtrIter<T>> {
 public:
  explicit QZDequePtrIter(const std::deque<T*>* deq) : deq_(deq) {}

  QZDequePtrIter* CreateCopy() const override { return new QZDequePtrIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(deq_);
    return *this;
  }
  T* Target() const override { return (*deq_)[this->offset_]; }
  bool IsValid() const override { return deq_ != nullptr && this->offset_ < deq_->size(); }

 private:
  const std::deque<T*>* deq_;
};

// Walks a deque of element pointers that it owns, or borrows.
template <class T>
class QZDequePtrCacheIter final : public QZOffsetIterBase<T>,
                                  public QZPoolAllocated<QZDequePtrCacheIter<T>> {
 public:
  using Deque = std::deque<T*>;

  explicit QZDequePtrCacheIter(std::unique_ptr<Deque> owned)
      : deq_(owned.get()), owned_(std::move(owned)) {}
  explicit QZDequePtrCacheIter(const Deque* borrowed) : deq_(borrowed) {}
  // The copy owns a copy of the deque.
  QZDequePtrCacheIter(const QZDequePtrCacheIter& other)
      : QZOffsetIterBase<T>(other),
        owned_(other.deq_ != nullptr ? std::make_unique<Deque>(*other.deq_) : nullptr) {
    deq_ = owned_.get();
  }
  QZDequePtrCacheIter& operator=(const QZDequePtrCacheIter&) = delete;

  QZDequePtrCacheIter* CreateCopy() const override { return new QZDequePtrCacheIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(deq_);
    return *this;
  }
  T* Target() const override { return (*deq_)[this->offset_]; }
  bool IsValid() const override { return deq_ != nullptr && this->offset_ < deq_->size(); }

 private:
  const Deque* deq_;
  std::unique_ptr<Deque> owned_;
};

}  // namespace QZSystem
