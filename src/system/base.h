#pragma once
// QZBase: the root of every model object. It carries any number of typed values, each
// filed under an integer tag (see tags.h; a tag name can stand for its id anywhere),
// and answers a 64-bit type id (see type_id.h).
//
// The store is made when the first item arrives, so an object without data costs one
// null pointer. Lookups scan the few items from the front and never allocate. Typed
// access checks the item's type id: a mismatch is reported as the warning "data type
// mismatch found when using generic data"; a set then fails and a get yields the
// default value.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "system/base_data.h"
#include "system/shared_pool.h"
#include "system/tags.h"
#include "system/type_id.h"

namespace QZSystem {
class QZBase;
template <class T>
class QZIterBase;
}  // namespace QZSystem

QZ_TYPE_NAME(QZSystem::QZBase, "class QZSystem::QZBase");

namespace QZSystem {

// Reports the type-mismatch warning; returns false.
bool QZWarnDataTypeMismatch();

// The value typed gets yield for a missing tag: 0, false, empty. Made once per type.
template <class T>
const T& QZDefaultValue() {
  static const T value{};
  return value;
}

// The items of a store, in insertion order. Most objects carry an item or two, so the
// store, its list and its small items all come from the shared pool.
using QZBaseItems = std::vector<QZBaseData*, QZSharedPoolAllocator<QZBaseData*>>;

// The store of a QZBase: its items in insertion order, owned. Several may share a tag.
class QZBaseImpl : public QZSharedPoolAllocated {
 public:
  QZBaseImpl() = default;
  QZBaseImpl(const QZBaseImpl&) = delete;
  QZBaseImpl& operator=(const QZBaseImpl&) = delete;
  ~QZBaseImpl() { ClearData(); }

  // The first item with the tag, or null.
  QZBaseData* GetData(unsigned tag) const {
    for (QZBaseData* item : items_)
      if (item->GetTag() == tag) return item;
    return nullptr;
  }
  const QZBaseItems& GetItems() const noexcept { return items_; }

  void Append(std::unique_ptr<QZBaseData> item);
  void Reserve(std::size_t count) { items_.reserve(count); }
  // Appends copies of the first `count` items of `source` (which may be this store).
  void AppendCopies(const QZBaseImpl& source, std::size_t count);
  bool Delete(unsigned tag);
  void ClearData();

  // Grows with every change of the items (see QZBase::GetDataChangeCount).
  std::uint64_t GetChangeCount() const noexcept { return changes_; }
  void CountChange() noexcept { ++changes_; }
  // Continues the count of a store this one replaces, so that it never goes back.
  void ContinueCount(std::uint64_t from) noexcept { changes_ = (changes_ > from ? changes_ : from) + 1; }

 private:
  QZBaseItems items_;
  std::uint64_t changes_ = 0;
};

class QZBase {
 public:
  QZBase() noexcept = default;
  QZBase(const QZBase& other);
  QZBase(QZBase&& other) noexcept : store_(std::move(other.store_)) {}
  // Between two objects without items (the common case of a copied atom or bond) there
  // is nothing to do.
  QZBase& operator=(const QZBase& other) {
    if (store_ || other.store_) Assign(other);
    return *this;
  }
  QZBase& operator=(QZBase&& other) noexcept;
  virtual ~QZBase() = default;

  // Deletes every item; the store stays.
  virtual void Clear();
  virtual std::uint64_t GetTypeId() const = 0;
  // True for the object's own type id and the ids of its bases; every implementation
  // ends its chain with IsBaseType.
  virtual bool IsOfType(std::uint64_t id) const = 0;
  // A new object of the same class with copies of all items, owned by the caller.
  virtual QZBase* CreateCopy() const = 0;

  static bool IsBaseType(std::uint64_t id) noexcept { return id == QZTypeId<QZBase>; }

  // Replaces the value of the first item with the tag, or appends a new item.
  template <class T>
  bool SetData(unsigned tag, const T& value);
  template <class T>
  bool SetData(const char* name, const T& value) { return SetData<T>(QZGetTagId(name), value); }
  template <class T>
  bool SetData(const std::string& name, const T& value) { return SetData<T>(QZGetTagIdFromString(name), value); }

  // Array items: the first item with the tag gets a copy of `count` elements of `source`
  // (a null source or zero count empties it), or a new item is appended.
  template <class T>
  bool SetData(unsigned tag, const T* source, std::uint32_t count);
  bool SetFloatArrayData(unsigned tag, const float* values, std::uint32_t count);

  // Appends a new item even when items with the tag exist.
  template <class T>
  bool AddData(unsigned tag, const T& value);
  template <class T>
  bool AddData(const char* name, const T& value) { return AddData<T>(QZGetTagId(name), value); }
  template <class T>
  bool AddData(const std::string& name, const T& value) { return AddData<T>(QZGetTagIdFromString(name), value); }

  // The value of the first item with the tag; the default value when there is none or
  // it holds another type. Callers must not modify the default.
  template <class T>
  const T& GetData(unsigned tag) const;
  template <class T>
  const T& GetData(const char* name) const { return GetData<T>(QZGetTagId(name)); }
  template <class T>
  const T& GetData(const std::string& name) const { return GetData<T>(QZGetTagIdFromString(name)); }

  // The bool under the tag; false when there is none or, after the type-mismatch
  // warning, when the first item with the tag holds another type. The false is shared
  // and read-only.
  const bool& GetBoolDataRef(unsigned tag) const { return GetData<bool>(tag); }

  // The string under the tag name; the empty string when there is none or, after the
  // type-mismatch warning, when the first item with the tag holds another type.
  const std::string& GetStringDataByName(const std::string& name) const { return GetData<std::string>(name); }

  // The first item with the tag, of any type, or null. The mutable form counts as a
  // change: the caller may edit the item.
  const QZBaseData* FindData(unsigned tag) const { return store_ ? store_->GetData(tag) : nullptr; }
  QZBaseData* FindData(unsigned tag) {
    if (!store_) return nullptr;
    store_->CountChange();
    return store_->GetData(tag);
  }

  // A number that grows with every change of this object's own items made through this
  // interface (set, add, delete, clear, assign, mutable look-up); equal numbers mean the
  // items are the ones seen before. Items nested in items keep their own count, and
  // values edited through an item pointer from an iterator are not counted.
  std::uint64_t GetDataChangeCount() const noexcept { return store_ ? store_->GetChangeCount() : 0; }

  bool HasData(unsigned tag) const { return FindData(tag) != nullptr; }
  bool HasData(const char* name) const { return HasData(QZGetTagId(name)); }
  bool HasData(const std::string& name) const { return HasData(QZGetTagIdFromString(name)); }

  // Deletes every item with the tag, keeping the others in order; true when any went.
  bool DeleteData(unsigned tag) { return store_ && store_->Delete(tag); }
  bool DeleteData(const char* name) { return DeleteData(QZGetTagId(name)); }
  bool DeleteData(const std::string& name) { return DeleteData(QZGetTagIdFromString(name)); }

  // The items with the tag, or all items, in store order; owned by the caller. The
  // iterator must not outlive this object's store.
  QZIterBase<QZBaseData>* GetDataIterByTag(unsigned tag) const;
  QZIterBase<QZBaseData>* GetDataIterByTag(const char* name) const { return GetDataIterByTag(QZGetTagId(name)); }
  QZIterBase<QZBaseData>* GetDataIterByTag(const std::string& name) const {
    return GetDataIterByTag(QZGetTagIdFromString(name));
  }
  QZIterBase<QZBaseData>* GetDataIter() const;
  // All items in store order, without an iterator; valid until the next change of items.
  std::span<QZBaseData* const> GetDataItems() const noexcept {
    return store_ ? std::span<QZBaseData* const>(store_->GetItems()) : std::span<QZBaseData* const>();
  }

  // Appends a copy of the item.
  bool AddBaseData(const QZBaseData& item);
  // Appends the item itself.
  bool AddBaseData(std::unique_ptr<QZBaseData> item) {
    AppendItem(std::move(item));
    return true;
  }
  // Makes room for count more items.
  void ReserveData(std::size_t count) {
    QZBaseImpl& store = Store();
    store.Reserve(store.GetItems().size() + count);
  }
  // Appends copies of all the other's items after this object's own.
  void AppendData(const QZBase& other);
  // Deletes all items, then appends copies of all the other's items.
  void ReplaceData(const QZBase& other);

 private:
  QZBaseImpl& Store();
  void Assign(const QZBase& other);
  void AppendItem(std::unique_ptr<QZBaseData> item) { Store().Append(std::move(item)); }

  std::unique_ptr<QZBaseImpl> store_;
};

template <class T>
bool QZBase::SetData(unsigned tag, const T& value) {
  using S = QZStoredType<T>;
  if (QZBaseData* item = FindData(tag)) {
    if (item->GetTypeId() != QZTypeId<S>) return QZWarnDataTypeMismatch();
    static_cast<QZBaseDataT<S>*>(item)->GetValue() = static_cast<const S&>(value);
    return true;
  }
  AppendItem(std::make_unique<QZBaseDataT<S>>(tag, static_cast<const S&>(value)));
  return true;
}

template <class T>
bool QZBase::SetData(unsigned tag, const T* source, std::uint32_t count) {
  if (QZBaseData* item = FindData(tag)) {
    if (item->GetTypeId() != QZTypeId<T*>) return QZWarnDataTypeMismatch();
    return static_cast<QZBaseDataTPtr<T*>*>(item)->SetArray(source, count);
  }
  AppendItem(std::make_unique<QZBaseDataTPtr<T*>>(tag, source, count));
  return true;
}

template <class T>
bool QZBase::AddData(unsigned tag, const T& value) {
  using S = QZStoredType<T>;
  AppendItem(std::make_unique<QZBaseDataT<S>>(tag, static_cast<const S&>(value)));
  return true;
}

template <class T>
const T& QZBase::GetData(unsigned tag) const {
  using S = QZStoredType<T>;
  if (const QZBaseData* item = FindData(tag)) {
    if (item->GetTypeId() == QZTypeId<S>)
      // An unsigned int is read from its int item (the pair may alias each other).
      return reinterpret_cast<const T&>(static_cast<const QZBaseDataT<S>*>(item)->GetValue());
    QZWarnDataTypeMismatch();
  }
  return QZDefaultValue<T>();
}

}  // namespace QZSystem
