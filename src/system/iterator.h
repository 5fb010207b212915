#pragma once
// The iterator interface through which every collection of the toolkit is handed out,
// with the kinds every user needs: positional base, concatenation, the empty iterator.
//
// An iterator is created by the collection's owner and owned by the receiver, who walks
// it (IsValid, Target, Next) and deletes it. A new iterator stands on its first valid
// element, or is invalid when there is none. Navigation returns the iterator itself.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "system/mem_pool.h"

namespace QZSystem {

template <class T>
class QZIterBase {
 public:
  using element_type = T;

  virtual ~QZIterBase() = default;
  virtual QZIterBase* CreateCopy() const = 0;
  // Chains `other` after this iterator. Takes ownership of both; the caller uses only the
  // result afterwards (a QZConcatIter). A null `other` leaves this iterator unchanged.
  virtual QZIterBase* Concat(QZIterBase* other);
  virtual QZIterBase& Next() = 0;
  virtual QZIterBase& Prev() = 0;
  virtual QZIterBase& Advance(unsigned n) = 0;
  virtual QZIterBase& Retreat(unsigned n) = 0;
  virtual QZIterBase& ToFirst() = 0;
  virtual QZIterBase& ToLast() = 0;
  // The current element; only meaningful while IsValid.
  virtual T* Target() const = 0;
  virtual bool IsValid() const = 0;

  QZIterBase& Advance(int n) { return n < 0 ? Retreat(0u - static_cast<unsigned>(n)) : Advance(static_cast<unsigned>(n)); }
  QZIterBase& Retreat(int n) { return n < 0 ? Advance(0u - static_cast<unsigned>(n)) : Retreat(static_cast<unsigned>(n)); }
  operator T*() const { return Target(); }

 protected:
  QZIterBase() = default;
  QZIterBase(const QZIterBase&) = default;
  QZIterBase& operator=(const QZIterBase&) = default;
};

// Positional kinds: an unsigned 32-bit offset. Prev from 0 wraps to 4294967295, which no
// container reaches, so the iterator turns invalid; Next from there wraps back to 0.
template <class T>
class QZOffsetIterBase : public QZIterBase<T> {
 public:
  using QZIterBase<T>::Advance;
  using QZIterBase<T>::Retreat;

  QZIterBase<T>& Next() override { ++offset_; return *this; }
  QZIterBase<T>& Prev() override { --offset_; return *this; }
  QZIterBase<T>& Advance(unsigned n) override { offset_ += n; return *this; }
  QZIterBase<T>& Retreat(unsigned n) override { offset_ -= n; return *this; }
  QZIterBase<T>& ToFirst() override { offset_ = 0; return *this; }

  std::uint32_t GetOffset() const { return offset_; }

 protected:
  explicit QZOffsetIterBase(std::uint32_t offset = 0) : offset_(offset) {}
  QZOffsetIterBase(const QZOffsetIterBase&) = default;

  std::uint32_t offset_;
};

namespace IterDetail {
// The offset of the last element of a container; an absent or empty one gives
// 4294967295, which no container reaches.
template <class C>
std::uint32_t LastOf(const C* container) {
  return container != nullptr ? static_cast<std::uint32_t>(container->size()) - 1 : 0xffffffffu;
}
}  // namespace IterDetail

// Reports "Dereferencing empty iterator" at error level (fatal by default).
void QZReportEmptyIteratorTarget();

// Stands for an empty or absent collection: never valid, navigation does nothing.
template <class T>
class QZEmptyIter final : public QZIterBase<T>, public QZPoolAllocated<QZEmptyIter<T>> {
 public:
  using QZIterBase<T>::Advance;
  using QZIterBase<T>::Retreat;

  QZEmptyIter* CreateCopy() const override { return new QZEmptyIter; }
  QZIterBase<T>& Next() override { return *this; }
  QZIterBase<T>& Prev() override { return *this; }
  QZIterBase<T>& Advance(unsigned) override { return *this; }
  QZIterBase<T>& Retreat(unsigned) override { return *this; }
  QZIterBase<T>& ToFirst() override { return *this; }
  QZIterBase<T>& ToLast() override { return *this; }
  T* Target() const override {
    QZReportEmptyIteratorTarget();
    return nullptr;
  }
  bool IsValid() const override { return false; }
};

// Walks its parts one after the other; owns every part.
template <class T>
class QZConcatIter final : public QZIterBase<T> {
 public:
  using QZIterBase<T>::Advance;
  using QZIterBase<T>::Retreat;

  QZConcatIter(QZIterBase<T>* first, QZIterBase<T>* second) {
    parts_.emplace_back(first);
    parts_.emplace_back(second);
    if (!IsValid()) Next();
  }
  QZConcatIter(const QZConcatIter& other) : QZIterBase<T>(other), current_(other.current_) {
    parts_.reserve(other.parts_.size());
    for (const auto& part : other.parts_) parts_.emplace_back(part ? part->CreateCopy() : nullptr);
  }
  QZConcatIter& operator=(const QZConcatIter&) = delete;

  QZConcatIter* CreateCopy() const override { return new QZConcatIter(*this); }

  QZIterBase<T>* Concat(QZIterBase<T>* other) override {
    if (other == nullptr) return this;
    parts_.emplace_back(other);
    if (!IsValid()) Next();
    return this;
  }

  QZIterBase<T>& Next() override {
    if (parts_.empty() || !parts_[current_]) return *this;
    parts_[current_]->Next();
    if (parts_[current_]->IsValid()) return *this;
    while (current_ + 1 < parts_.size()) {
      ++current_;
      if (parts_[current_] && parts_[current_]->ToFirst().IsValid()) break;
    }
    return *this;
  }

  QZIterBase<T>& Prev() override {
    if (parts_.empty() || !parts_[current_]) return *this;
    parts_[current_]->Prev();
    if (parts_[current_]->IsValid()) return *this;
    while (current_ > 0) {
      --current_;
      if (parts_[current_] && parts_[current_]->ToLast().IsValid()) break;
    }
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
    for (current_ = 0; current_ < parts_.size(); ++current_)
      if (parts_[current_] && parts_[current_]->ToFirst().IsValid()) return *this;
    current_ = 0;
    return *this;
  }

  QZIterBase<T>& ToLast() override {
    for (current_ = static_cast<std::uint32_t>(parts_.size()); current_-- > 0;)
      if (parts_[current_] && parts_[current_]->ToLast().IsValid()) return *this;
    current_ = parts_.empty() ? 0 : static_cast<std::uint32_t>(parts_.size() - 1);
    return *this;
  }

  T* Target() const override { return parts_[current_]->Target(); }

  bool IsValid() const override {
    return current_ < parts_.size() && parts_[current_] && parts_[current_]->IsValid();
  }

 private:
  std::vector<std::unique_ptr<QZIterBase<T>>> parts_;
  std::uint32_t current_ = 0;
};

template <class T>
QZIterBase<T>* QZIterBase<T>::Concat(QZIterBase* other) {
  if (other == nullptr) return this;
  return new QZConcatIter<T>(this, other);
}

// The elements of `iter` from where it stands, in order; then deletes it (null gives none).
template <class T>
std::vector<T*> QZDrainIter(QZIterBase<T>* iter) {
  std::vector<T*> out;
  if (iter == nullptr) return out;
  const std::unique_ptr<QZIterBase<T>> owned(iter);
  for (; iter->IsValid(); iter->Next()) out.push_back(iter->Target());
  return out;
}

// Counts the elements of `iter` from its first, then deletes it (null counts 0).
template <class T>
std::uint32_t QZCountIter(QZIterBase<T>* iter) {
  if (iter == nullptr) return 0;
  const std::unique_ptr<QZIterBase<T>> owned(iter);
  std::uint32_t count = 0;
  for (iter->ToFirst(); iter->IsValid(); iter->Next()) ++count;
  iter->ToFirst();
  return count;
}

}  // namespace QZSystem
