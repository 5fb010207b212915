#pragma once
// Positional iterators over vectors and pointer arrays.
//
// Borrowing kinds hold the address of the container and re-read its size and storage at
// every step, so elements appended while walking are reached; they must not outlive the
// container. Cache kinds own their container. Target does not check the position:
// callers test IsValid first.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "system/iterator.h"
#include "system/mem_pool.h"

namespace QZSystem {

// Walks a borrowed vector of element pointers (of any allocator).
template <class T, class Vec = std::vector<T*>>
class QZVectorPtrIter final : public QZOffsetIterBase<T>, public QZPoolAllocated<QZVectorPtrIter<T, Vec>> {
 public:
  explicit QZVectorPtrIter(const Vec* vec, std::uint32_t offset = 0)
      : QZOffsetIterBase<T>(offset), vec_(vec) {}

  QZVectorPtrIter* CreateCopy() const override { return new QZVectorPtrIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(vec_);
    return *this;
  }
  T* Target() const override { return (*vec_)[this->offset_]; }
  bool IsValid() const override { return this->offset_ < vec_->size(); }

 private:
  const Vec* vec_;
};

// Walks a borrowed array of `count` element pointers.
template <class T>
class QZPtrArrayIter final : public QZOffsetIterBase<T>, public QZPoolAllocated<QZPtrArrayIter<T>> {
 public:
  QZPtrArrayIter(T* const* array, std::uint32_t count) : array_(array), count_(count) {}

  QZPtrArrayIter* CreateCopy() const override { return new QZPtrArrayIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = count_ - 1;
    return *this;
  }
  T* Target() const override { return array_[this->offset_]; }
  bool IsValid() const override { return array_ != nullptr && this->offset_ < count_; }

 private:
  T* const* array_;
  std::uint32_t count_;
};

// Walks a borrowed vector of values, handing out the address of each.
template <class T>
class QZVectorIter final : public QZOffsetIterBase<T> {
 public:
  using Vector = std::conditional_t<std::is_const_v<T>, const std::vector<std::remove_const_t<T>>,
                                    std::vector<T>>;

  explicit QZVectorIter(Vector* vec) : vec_(vec) {}

  QZVectorIter* CreateCopy() const override { return new QZVectorIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(vec_);
    return *this;
  }
  T* Target() const override { return &(*vec_)[this->offset_]; }
  bool IsValid() const override { return vec_ != nullptr && this->offset_ < vec_->size(); }

 private:
  Vector* vec_;
};

// Walks its own copy of a vector of element pointers (the elements stay borrowed).
template <class T>
class QZVectorPtrCacheIter final : public QZOffsetIterBase<T>,
                                   public QZPoolAllocated<QZVectorPtrCacheIter<T>> {
 public:
  explicit QZVectorPtrCacheIter(std::vector<T*> vec) : vec_(std::move(vec)) {}

  QZVectorPtrCacheIter* CreateCopy() const override { return new QZVectorPtrCacheIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(&vec_);
    return *this;
  }
  T* Target() const override { return vec_[this->offset_]; }
  bool IsValid() const override { return this->offset_ < vec_.size(); }

 private:
  std::vector<T*> vec_;
};

// Walks its own vector of values, handing out the address of each.
template <class T>
class QZVectorCacheIter final : public QZOffsetIterBase<T> {
 public:
  using Vector = std::vector<std::remove_const_t<T>>;

  explicit QZVectorCacheIter(Vector vec) : vec_(std::make_unique<Vector>(std::move(vec))) {}
  QZVectorCacheIter(const QZVectorCacheIter& other)
      : QZOffsetIterBase<T>(other), vec_(std::make_unique<Vector>(*other.vec_)) {}
  QZVectorCacheIter& operator=(const QZVectorCacheIter&) = delete;

  QZVectorCacheIter* CreateCopy() const override { return new QZVectorCacheIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(vec_.get());
    return *this;
  }
  T* Target() const override { return &(*vec_)[this->offset_]; }
  bool IsValid() const override { return this->offset_ < vec_->size(); }

 private:
  std::unique_ptr<Vector> vec_;
};

// Walks a vector of elements it owns; they are deleted with the iterator. A copy holds
// copies of the elements (each element's CreateCopy) and starts on the first.
template <class T>
class QZVectorOwnedPtrIter final : public QZOffsetIterBase<T> {
 public:
  explicit QZVectorOwnedPtrIter(std::vector<std::unique_ptr<T>> elements)
      : elements_(std::move(elements)) {}
  QZVectorOwnedPtrIter(const QZVectorOwnedPtrIter& other) : QZOffsetIterBase<T>(0) {
    elements_.reserve(other.elements_.size());
    for (const auto& element : other.elements_)
      elements_.emplace_back(element ? element->CreateCopy() : nullptr);
  }
  QZVectorOwnedPtrIter& operator=(const QZVectorOwnedPtrIter&) = delete;

  QZVectorOwnedPtrIter* CreateCopy() const override { return new QZVectorOwnedPtrIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(&elements_);
    return *this;
  }
  T* Target() const override { return elements_[this->offset_].get(); }
  bool IsValid() const override { return this->offset_ < elements_.size(); }

 private:
  std::vector<std::unique_ptr<T>> elements_;
};

}  // namespace QZSystem
