/*
 * Keeps an object's tagged items in a store that owns them and is made on demand. Copying clones
 * each item through CreateCopy, moving hands over the whole store, and clearing empties the store
 * without dropping it, so that its change count goes on from where it was.
 */
#include "system/base.h"

#include <algorithm>

#include "system/error_handler.h"
#include "system/filter_iterators.h"
#include "system/iterator.h"
#include "system/vector_iterators.h"

namespace QZSystem {

bool QZWarnDataTypeMismatch() {
  QZGlobalErrorHandler.Warning("data type mismatch found when using generic data");
  return false;
}

void QZBaseImpl::Append(std::unique_ptr<QZBaseData> item) {
  ++changes_;
  // Ownership is released only after push_back has succeeded; if that throws, the unique_ptr still
  // frees the item.
  items_.push_back(item.get());
  item.release();
}

void QZBaseImpl::AppendCopies(const QZBaseImpl& source, std::size_t count) {
  ++changes_;
  items_.reserve(items_.size() + count);
  // Indexing still works when the source is this store and reserve has moved the list. Each Append
  // counts too, so three copies raise the change count by four.
  for (std::size_t i = 0; i < count; ++i) Append(std::unique_ptr<QZBaseData>(source.items_[i]->CreateCopy()));
}

bool QZBaseImpl::Delete(unsigned tag) {
  // Matches are deleted inside the predicate, which remove_if applies once per item; the pointers
  // left from kept onwards must not be followed, only erased. Deleting tag 5 from 5, 7, 5 leaves
  // 7.
  const auto kept = std::remove_if(items_.begin(), items_.end(), [tag](QZBaseData* item) {
    if (item->GetTag() != tag) return false;
    delete item;
    return true;
  });
  if (kept == items_.end()) return false;
  ++changes_;
  items_.erase(kept, items_.end());
  return true;
}

void QZBaseImpl::ClearData() {
  if (!items_.empty()) ++changes_;
  for (QZBaseData* item : items_) delete item;
  items_.clear();
}

QZBase::QZBase(const QZBase& other) {
  if (other.store_) {
    store_ = std::make_unique<QZBaseImpl>();
    store_->AppendCopies(*other.store_, other.store_->GetItems().size());
  }
}

void QZBase::Assign(const QZBase& other) {
  if (this == &other) return;
  if (store_) store_->ClearData();
  if (other.store_) Store().AppendCopies(*other.store_, other.store_->GetItems().size());
}

QZBase& QZBase::operator=(QZBase&& other) noexcept {
  if (this == &other) return *this;
  // Read before the old store goes: a count of 7 here and 3 in the incoming store continues at 8.
  const std::uint64_t seen = GetDataChangeCount();
  if (other.store_) {
    store_ = std::move(other.store_);
    store_->ContinueCount(seen);
  } else if (store_) {
    store_->ClearData();
    // ClearData counts nothing for an empty store; this makes the assignment count either way.
    store_->CountChange();
  }
  return *this;
}

void QZBase::Clear() {
  if (store_) store_->ClearData();
}

QZBaseImpl& QZBase::Store() {
  if (!store_) store_ = std::make_unique<QZBaseImpl>();
  return *store_;
}

bool QZBase::SetFloatArrayData(unsigned tag, const float* values, std::uint32_t count) {
  return SetData<float>(tag, values, count);
}

QZIterBase<QZBaseData>* QZBase::GetDataIterByTag(unsigned tag) const {
  if (!store_) return new QZEmptyIter<QZBaseData>;
  return new QZPredVectorPtrIter<QZEqualTag, QZBaseData, QZBaseItems>(QZEqualTag(tag), &store_->GetItems());
}

QZIterBase<QZBaseData>* QZBase::GetDataIter() const {
  if (!store_) return new QZEmptyIter<QZBaseData>;
  return new QZVectorPtrIter<QZBaseData, QZBaseItems>(&store_->GetItems());
}

bool QZBase::AddBaseData(const QZBaseData& item) {
  AppendItem(std::unique_ptr<QZBaseData>(item.CreateCopy()));
  return true;
}

void QZBase::AppendData(const QZBase& other) {
  if (!other.store_) return;
  // Count first: the other may be this object.
  const std::size_t count = other.store_->GetItems().size();
  Store().AppendCopies(*other.store_, count);
}

void QZBase::ReplaceData(const QZBase& other) {
  // Clearing first would destroy the very items that are to be copied.
  if (this == &other) return;
  if (store_) store_->ClearData();
  AppendData(other);
}

}  // namespace QZSystem
