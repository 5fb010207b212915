/*
 * Steps through sequences while showing callers just the accepted elements. One iterator moves an
 * index over a borrowed vector, the other drives an inner iterator that it owns; both skip
 * rejected elements when built and on moves, and IsValid tests the current element again. Running
 * off either end is no error: the iterator turns invalid, so callers check IsValid before they use
 * Target.
 */
#pragma once
// Iterators that pass over the elements a predicate rejects. The predicate is the
// iterator's own copy: a concrete predicate class is held by value, the abstract
// QZUnaryPredicate<T> through a copy made with CreateCopy.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "system/iterator.h"
#include "system/predicate.h"

namespace QZSystem {

namespace IterDetail {

// Left undefined: the flag picks one of the two specialisations below, since an abstract class
// cannot be held as a member.
template <class P, bool Abstract = std::is_abstract_v<P>>
class PredicateCopy;

template <class P>
class PredicateCopy<P, true> {
 public:
  explicit PredicateCopy(const P& pred) : pred_(pred.CreateCopy()) {}
  // A unique_ptr cannot be copied, so the predicate is cloned and each iterator copy owns a
  // separate one.
  PredicateCopy(const PredicateCopy& other) : pred_(other.pred_->CreateCopy()) {}
  PredicateCopy& operator=(const PredicateCopy&) = delete;
  template <class T>
  bool operator()(const T& x) const { return (*pred_)(x); }

 private:
  std::unique_ptr<P> pred_;
};

template <class P>
class PredicateCopy<P, false> {
 public:
  explicit PredicateCopy(const P& pred) : pred_(pred) {}
  template <class T>
  bool operator()(const T& x) const { return pred_(x); }

 private:
  P pred_;
};

}  // namespace IterDetail

// Walks a borrowed vector of element pointers, standing only on elements the predicate
// accepts. A null entry ends the walk in either direction. The vector may hold pointers
// to a class derived from the predicate's argument type (Elem), and have any allocator.
template <class P, class Elem = typename P::argument_type, class Vec = std::vector<Elem*>>
class QZPredVectorPtrIter final : public QZIterBase<typename P::argument_type> {
 public:
  using T = typename P::argument_type;
  using QZIterBase<T>::Advance;
  using QZIterBase<T>::Retreat;

  QZPredVectorPtrIter(const P& pred, const Vec* vec) : vec_(vec), pred_(pred) {
    const std::uint32_t size = Size();
    while (index_ < size && (*vec_)[index_] != nullptr && !pred_(*(*vec_)[index_])) ++index_;
    // With nothing accepted, the index falls back from size to the last entry, which the predicate
    // rejects, so IsValid is false. For an empty or null vector, 0 - 1 wraps to 4294967295, which
    // is also out of range.
    if (index_ >= size) index_ = size - 1;
  }

  QZPredVectorPtrIter* CreateCopy() const override { return new QZPredVectorPtrIter(*this); }

  QZIterBase<T>& Next() override {
    const std::uint32_t size = Size();
    do {
      // The range test and the null test come before the predicate is given the element. Past the
      // end the index keeps counting: with three entries, two calls from index 2 leave 4, and Prev
      // must run twice to reach index 2 again.
      if (++index_ >= size || (*vec_)[index_] == nullptr) break;
    } while (!pred_(*(*vec_)[index_]));
    return *this;
  }
  QZIterBase<T>& Prev() override {
    const std::uint32_t size = Size();
    do {
      // Stepping back from index 0 wraps to 4294967295, which the range test catches; a following
      // Next wraps to 0 again.
      if (--index_ >= size || (*vec_)[index_] == nullptr) break;
    } while (!pred_(*(*vec_)[index_]));
    return *this;
  }
  QZIterBase<T>& Advance(unsigned n) override {
    for (; n != 0; --n) Next();
    return *this;
  }
  QZIterBase<T>& Retreat(unsigned n) override {
    for (; n != 0; --n) Prev();
    return *this;
  }
  QZIterBase<T>& ToFirst() override {
    const std::uint32_t size = Size();
    index_ = 0;
    while (index_ < size && (*vec_)[index_] != nullptr && !pred_(*(*vec_)[index_])) ++index_;
    return *this;
  }
  QZIterBase<T>& ToLast() override {
    const std::uint32_t size = Size();
    index_ = size - 1;
    while (index_ < size && (*vec_)[index_] != nullptr && !pred_(*(*vec_)[index_])) --index_;
    return *this;
  }

  T* Target() const override { return (*vec_)[index_]; }
  bool IsValid() const override {
    return index_ < Size() && (*vec_)[index_] != nullptr && pred_(*(*vec_)[index_]);
  }

 private:
  std::uint32_t Size() const { return vec_ != nullptr ? static_cast<std::uint32_t>(vec_->size()) : 0; }

  const Vec* vec_;
  std::uint32_t index_ = 0;
  IterDetail::PredicateCopy<P> pred_;
};

// Filters another iterator, which it owns.
template <class P>
class QZPredIter final : public QZIterBase<typename P::argument_type> {
 public:
  using T = typename P::argument_type;
  using QZIterBase<T>::Advance;
  using QZIterBase<T>::Retreat;

  QZPredIter(const P& pred, QZIterBase<T>* inner) : inner_(inner), pred_(pred) { SkipForward(); }
  // The inner iterator is cloned too, so original and copy move independently.
  QZPredIter(const QZPredIter& other)
      : QZIterBase<T>(other), inner_(other.inner_ ? other.inner_->CreateCopy() : nullptr),
        pred_(other.pred_) {}
  QZPredIter& operator=(const QZPredIter&) = delete;

  QZPredIter* CreateCopy() const override { return new QZPredIter(*this); }

  QZIterBase<T>& Next() override {
    if (inner_) inner_->Next(), SkipForward();
    return *this;
  }
  QZIterBase<T>& Prev() override {
    if (inner_) inner_->Prev(), SkipBackward();
    return *this;
  }
  QZIterBase<T>& ToFirst() override {
    if (inner_) inner_->ToFirst(), SkipForward();
    return *this;
  }
  QZIterBase<T>& ToLast() override {
    if (inner_) inner_->ToLast(), SkipBackward();
    return *this;
  }
  // Moves over n accepted elements, stopping early at the end.
  QZIterBase<T>& Advance(unsigned n) override {
    if (!inner_) return *this;
    // Rejected elements are passed without counting. On 2, 3, 4, 5, 6 with a predicate for even
    // numbers, Advance(2) from 2 passes 3, counts 4, passes 5 and stops on 6.
    for (unsigned count = 0; count < n;) {
      if (!inner_->Next().IsValid()) break;
      if (Accepts()) ++count;
    }
    return *this;
  }
  QZIterBase<T>& Retreat(unsigned n) override {
    if (!inner_) return *this;
    for (unsigned count = 0; count < n;) {
      if (!inner_->Prev().IsValid()) break;
      if (Accepts()) ++count;
    }
    return *this;
  }

  T* Target() const override { return inner_->Target(); }
  bool IsValid() const override { return inner_ && inner_->IsValid() && Accepts(); }

 private:
  bool Accepts() const {
    const T* element = inner_->Target();
    // A null element counts as rejected, so the skip loops step over it, whereas a step of the
    // vector iterator stops there.
    return element != nullptr && pred_(*element);
  }
  void SkipForward() {
    while (inner_ && inner_->IsValid() && !Accepts()) inner_->Next();
  }
  void SkipBackward() {
    while (inner_ && inner_->IsValid() && !Accepts()) inner_->Prev();
  }

  std::unique_ptr<QZIterBase<T>> inner_;
  IterDetail::PredicateCopy<P> pred_;
};

}  // namespace QZSystem
