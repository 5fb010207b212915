#pragma once
// Generic-data items: one typed value filed under a tag, owned by a QZBase's store.
// Items are made and released in great numbers (a flag or two on every atom and bond),
// so the small ones come from the shared pool.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "system/predicate.h"
#include "system/shared_pool.h"
#include "system/type_id.h"

namespace QZSystem {

class QZBaseData : public QZSharedPoolAllocated {
 public:
  explicit QZBaseData(unsigned tag) noexcept : tag_(tag) {}
  virtual ~QZBaseData() = default;

  // The 64-bit id of the value type (QZTypeId).
  virtual std::uint64_t GetTypeId() const = 0;
  // 1 for a single value, the element count for an array item.
  virtual std::uint32_t GetSize() const = 0;
  // A new item with the same tag and a copy of the value, owned by the caller.
  virtual QZBaseData* CreateCopy() const = 0;

  unsigned GetTag() const noexcept { return tag_; }

 protected:
  QZBaseData(const QZBaseData&) = default;
  QZBaseData& operator=(const QZBaseData&) = default;

 private:
  std::uint32_t tag_;
};

// `unsigned int` shares the id of `int`, so it is stored as int: one item class per id.
template <class T>
using QZStoredType = std::conditional_t<std::is_same_v<T, unsigned int>, int, T>;

template <class T>
class QZBaseDataT : public QZBaseData {
  static_assert(!std::is_same_v<T, unsigned int>, "unsigned int values are stored as QZBaseDataT<int>");

 public:
  QZBaseDataT(unsigned tag, const T& value) : QZBaseData(tag), value_(value) {}
  QZBaseDataT(unsigned tag, T&& value) : QZBaseData(tag), value_(std::move(value)) {}

  std::uint64_t GetTypeId() const override { return QZTypeId<T>; }
  std::uint32_t GetSize() const override { return 1; }
  QZBaseDataT* CreateCopy() const override { return new QZBaseDataT(*this); }

  T& GetValue() noexcept { return value_; }
  const T& GetValue() const noexcept { return value_; }

 private:
  T value_;
};

// Array items: see QZBaseDataTPtr.
template <class T>
class QZBaseDataT<T*> : public QZBaseData {
 public:
  std::uint64_t GetTypeId() const override { return QZTypeId<T*>; }

 protected:
  explicit QZBaseDataT(unsigned tag) noexcept : QZBaseData(tag) {}
  QZBaseDataT(const QZBaseDataT&) = default;
};

template <class T>
class QZBaseDataTPtr;

// An item owning an array of `count` elements of T (null when empty).
template <class T>
class QZBaseDataTPtr<T*> final : public QZBaseDataT<T*> {
 public:
  // Copies `count` elements from `source`; a null source leaves `count` zeroed elements
  // for the caller to fill.
  QZBaseDataTPtr(unsigned tag, const T* source, std::uint32_t count)
      : QZBaseDataT<T*>(tag), data_(MakeArray(source, count)), count_(data_ ? count : 0) {}
  QZBaseDataTPtr(const QZBaseDataTPtr& other)
      : QZBaseDataT<T*>(other), data_(MakeArray(other.data_.get(), other.count_)), count_(other.count_) {}
  QZBaseDataTPtr& operator=(const QZBaseDataTPtr&) = delete;

  std::uint32_t GetSize() const override { return count_; }
  QZBaseDataTPtr* CreateCopy() const override { return new QZBaseDataTPtr(*this); }

  T* GetArray() noexcept { return data_.get(); }
  const T* GetArray() const noexcept { return data_.get(); }

  // Replaces the array with a copy of `count` elements of `source`; a null source or a
  // zero count leaves the item empty. `source` may point into the current array.
  bool SetArray(const T* source, std::uint32_t count) {
    if (source == nullptr) count = 0;
    data_ = MakeArray(source, count);
    count_ = count;
    return true;
  }

 private:
  static std::unique_ptr<T[]> MakeArray(const T* source, std::uint32_t count) {
    if (count == 0) return nullptr;
    std::unique_ptr<T[]> array(new T[count]());
    if (source != nullptr) std::copy(source, source + count, array.get());
    return array;
  }

  std::unique_ptr<T[]> data_;
  std::uint32_t count_;
};

// Accepts the items filed under one tag.
class QZEqualTag final : public QZUnaryPredicate<QZBaseData> {
 public:
  explicit QZEqualTag(unsigned tag) noexcept : tag_(tag) {}
  bool operator()(const QZBaseData& item) const override { return item.GetTag() == tag_; }
  QZEqualTag* CreateCopy() const override { return new QZEqualTag(*this); }

 private:
  unsigned tag_;
};

}  // namespace QZSystem
