#pragma once
// Iterators that hand out something other than the element they stand on: a functor's
// image of it, or the element seen as const.
//
// A mapping functor F is a QZUnaryFunction from a source element pointer to a result
// element pointer, held by value; it is called with the source pointer.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "system/iterator.h"
#include "system/mem_pool.h"

namespace QZSystem {

// Walks a borrowed vector of source pointers, handing out F's image of each.
template <class F>
class QZDerefVectorPtrIter final
    : public QZOffsetIterBase<std::remove_pointer_t<typename F::result_type>>,
      public QZPoolAllocated<QZDerefVectorPtrIter<F>> {
 public:
  using T = std::remove_pointer_t<typename F::result_type>;
  using Source = typename F::argument_type;

  QZDerefVectorPtrIter(const F& func, const std::vector<Source>* vec) : func_(func), vec_(vec) {}

  QZDerefVectorPtrIter* CreateCopy() const override { return new QZDerefVectorPtrIter(*this); }
  QZIterBase<T>& ToLast() override {
    this->offset_ = IterDetail::LastOf(vec_);
    return *this;
  }
  T* Target() const override { return func_((*vec_)[this->offset_]); }
  bool IsValid() const override { return vec_ != nullptr && this->offset_ < vec_->size(); }

 private:
  F func_;
  const std::vector<Source>* vec_;
};

// Maps the elements of another iterator, which it owns, through F.
template <class F>
class QZDerefPtrIter final : public QZIterBase<std::remove_pointer_t<typename F::result_type>>,
                             public QZPoolAllocated<QZDerefPtrIter<F>> {
 public:
  using T = std::remove_pointer_t<typename F::result_type>;
  using S = std::remove_pointer_t<typename F::argument_type>;
  using QZIterBase<T>::Advance;
  using QZIterBase<T>::Retreat;

  QZDerefPtrIter(const F& func, QZIterBase<S>* inner) : func_(func), inner_(inner) {}
  QZDerefPtrIter(const QZDerefPtrIter& other)
      : QZIterBase<T>(other), func_(other.func_),
        inner_(other.inner_ ? other.inner_->CreateCopy() : nullptr) {}
  QZDerefPtrIter& operator=(const QZDerefPtrIter&) = delete;

  QZDerefPtrIter* CreateCopy() const override { return new QZDerefPtrIter(*this); }
  QZIterBase<T>& Next() override { return Forward(&QZIterBase<S>::Next); }
  QZIterBase<T>& Prev() override { return Forward(&QZIterBase<S>::Prev); }
  QZIterBase<T>& ToFirst() override { return Forward(&QZIterBase<S>::ToFirst); }
  QZIterBase<T>& ToLast() override { return Forward(&QZIterBase<S>::ToLast); }
  QZIterBase<T>& Advance(unsigned n) override {
    if (inner_) inner_->Advance(n);
    return *this;
  }
  QZIterBase<T>& Retreat(unsigned n) override {
    if (inner_) inner_->Retreat(n);
    return *this;
  }
  T* Target() const override {
    S* source = inner_->Target();
    return func_(source);
  }
  bool IsValid() const override { return inner_ && inner_->IsValid(); }

 private:
  QZIterBase<T>& Forward(QZIterBase<S>& (QZIterBase<S>::*step)()) {
    if (inner_) ((*inner_).*step)();
    return *this;
  }

  F func_;
  std::unique_ptr<QZIterBase<S>> inner_;
};

// Hands out the elements of another iterator, which it owns, as const.
template <class T>
class QZConstIter final : public QZIterBase<const T> {
 public:
  using QZIterBase<const T>::Advance;
  using QZIterBase<const T>::Retreat;

  explicit QZConstIter(QZIterBase<T>* inner) : inner_(inner) {}
  QZConstIter(const QZConstIter& other)
      : QZIterBase<const T>(other), inner_(other.inner_ ? other.inner_->CreateCopy() : nullptr) {}
  QZConstIter& operator=(const QZConstIter&) = delete;

  QZConstIter* CreateCopy() const override { return new QZConstIter(*this); }
  QZIterBase<const T>& Next() override { return Forward(&QZIterBase<T>::Next); }
  QZIterBase<const T>& Prev() override { return Forward(&QZIterBase<T>::Prev); }
  QZIterBase<const T>& ToFirst() override { return Forward(&QZIterBase<T>::ToFirst); }
  QZIterBase<const T>& ToLast() override { return Forward(&QZIterBase<T>::ToLast); }
  QZIterBase<const T>& Advance(unsigned n) override {
    if (inner_) inner_->Advance(n);
    return *this;
  }
  QZIterBase<const T>& Retreat(unsigned n) override {
    if (inner_) inner_->Retreat(n);
    return *this;
  }
  const T* Target() const override { return inner_->Target(); }
  bool IsValid() const override { return inner_ && inner_->IsValid(); }

 private:
  QZIterBase<const T>& Forward(QZIterBase<T>& (QZIterBase<T>::*step)()) {
    if (inner_) ((*inner_).*step)();
    return *this;
  }

  std::unique_ptr<QZIterBase<T>> inner_;
};

}  // namespace QZSystem
