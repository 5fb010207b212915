#pragma once
// Walks a borrowed standard container with random access (vector, deque), handing out
// its elements as const. It must not outlive the container.

#include <cstdint>

#include "system/iterator.h"

namespace QZSystem {

template <class C>
class QZSTLIter final : public QZIterBase<const typename C::value_type> {
 public:
  using T = const typename C::value_type;
  using QZIterBase<T>::Advance;
  using QZIterBase<T>::Retreat;

  explicit QZSTLIter(const C* container) : container_(container) {}

  QZSTLIter* CreateCopy() const override { return new QZSTLIter(*this); }
  QZIterBase<T>& Next() override { ++index_; return *this; }
  QZIterBase<T>& Prev() override { --index_; return *this; }
  QZIterBase<T>& Advance(unsigned n) override { index_ += n; return *this; }
  QZIterBase<T>& Retreat(unsigned n) override { index_ -= n; return *this; }
  QZIterBase<T>& ToFirst() override { index_ = 0; return *this; }
  QZIterBase<T>& ToLast() override {
    index_ = IterDetail::LastOf(container_);
    return *this;
  }
  T* Target() const override { return &(*container_)[index_]; }
  bool IsValid() const override { return container_ != nullptr && index_ < container_->size(); }

 private:
  const C* container_;
  std::uint32_t index_ = 0;
};

}  // namespace QZSystem
