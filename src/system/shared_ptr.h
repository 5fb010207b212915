#pragma once
// QZSharedPtr: a reference-counted owning pointer whose counts change atomically, so
// copies may be released on different threads. Releasing the last use deletes the
// object through its (virtual) destructor. Molecules hold their groups through it.

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "system/type_id.h"

namespace QZSystem {

template <class T>
class QZSharedPtr {
 public:
  QZSharedPtr() noexcept = default;
  // Takes ownership of the object (which may be null).
  explicit QZSharedPtr(T* object) : ptr_(object) {}
  explicit QZSharedPtr(std::unique_ptr<T> object) : ptr_(std::move(object)) {}

  T* get() const noexcept { return ptr_.get(); }
  T& operator*() const noexcept { return *ptr_; }
  T* operator->() const noexcept { return ptr_.get(); }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  long use_count() const noexcept { return ptr_.use_count(); }
  void reset() noexcept { ptr_.reset(); }

  friend bool operator==(const QZSharedPtr& a, const QZSharedPtr& b) noexcept { return a.ptr_ == b.ptr_; }

 private:
  std::shared_ptr<T> ptr_;
};

template <class T>
struct QZTypeName<QZSharedPtr<T>> {
  static constexpr std::string_view kOpen = "class QZSystem::QZSharedPtr<";
  static constexpr std::string_view value =
      TypeNameDetail::Join<kOpen, QZTypeName<T>::value, TypeNameDetail::kCloseAfter<T>>::value;
};

}  // namespace QZSystem
