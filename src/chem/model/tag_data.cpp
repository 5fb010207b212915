/*
 * Reads and changes items that sit one level down, inside containers stored on an object. Nearly
 * every operation first gathers the containers through TagDataDetail::Containers, which checks
 * item types, and then works on the pointers it returns. Those pointers, and the item pointers
 * taken from them, belong to the object and end when QZMergeTagData replaces the containers, so
 * merging comes last in the operations that need it. Lookups go through the containers in store
 * order, while new pairs go to the last one.
 */
#include "chem/model/tag_data.h"

#include <memory>
#include <utility>

#include "system/tags.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

using QZSystem::QZBase;
using QZSystem::QZBaseData;

bool IsText(const QZBaseData& item) { return item.GetTypeId() == QZSystem::QZTypeId<std::string>; }

// The item must have passed IsText, since the cast itself checks nothing. The reference lives only
// as long as the item.
const std::string& TextOf(const QZBaseData& item) {
  return static_cast<const QZSystem::QZBaseDataT<std::string>&>(item).GetValue();
}

// Calls visit(item) for the items with the tag in store order until it answers false.
// The object's items are reachable for change through its iterators; the setters need
// that for the containers.
template <class Visit>
void ForEachItem(const QZBase& object, unsigned tag, Visit visit) {
  // Spares building an iterator in the common case that nothing is stored under the tag.
  if (object.FindData(tag) == nullptr) return;
  std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> items(object.GetDataIterByTag(tag));
  for (; items->IsValid(); items->Next())
    if (!visit(*items->Target())) return;
}

// The first text item with the tag; other items with it are passed over with a warning.
const QZBaseData* FirstText(const QZBase& container, unsigned itemTag) {
  // Usually the first item settles it: absent or a text. Otherwise the walk starts over from that
  // item, so an integer, an integer and a text give two warnings and then the text.
  const QZBaseData* first = container.FindData(itemTag);
  if (first == nullptr || IsText(*first)) return first;
  const QZBaseData* found = nullptr;
  ForEachItem(container, itemTag, [&](QZBaseData& item) {
    if (IsText(item)) {
      found = &item;
      return false;
    }
    QZSystem::QZWarnDataTypeMismatch();
    return true;
  });
  return found;
}

// The text items of every container, in order.
std::vector<QZBaseData*> PairItems(const QZBase& object, unsigned containerTag) {
  // The pointers are borrowed from the containers. Since only texts get in, callers may use TextOf
  // on each without checking again.
  std::vector<QZBaseData*> pairs;
  for (const QZTagData* container : TagDataDetail::Containers(object, containerTag)) {
    std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> items(container->GetDataIter());
    for (; items->IsValid(); items->Next()) {
      if (IsText(*items->Target()))
        pairs.push_back(items->Target());
      else
        QZSystem::QZWarnDataTypeMismatch();
    }
  }
  return pairs;
}

// A fresh iterator is valid only if there is a first item, so nothing needs counting.
bool HoldsAnyItem(const QZBase& object) {
  std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> items(object.GetDataIter());
  return items->IsValid();
}

}  // namespace

std::uint64_t QZTagData::GetTypeId() const { return QZSystem::QZTypeId<QZTagData>; }

bool QZTagData::IsOfType(std::uint64_t id) const { return id == QZSystem::QZTypeId<QZTagData> || IsBaseType(id); }

// The object is const, yet the containers returned can be changed through these pointers; the
// setters rely on that.
std::vector<QZTagData*> TagDataDetail::Containers(const QZBase& object, unsigned containerTag) {
  std::vector<QZTagData*> containers;
  ForEachItem(object, containerTag, [&](QZBaseData& item) {
    if (item.GetTypeId() == QZSystem::QZTypeId<QZTagData>)
      containers.push_back(&static_cast<QZSystem::QZBaseDataT<QZTagData>&>(item).GetValue());
    else
      QZSystem::QZWarnDataTypeMismatch();
    // Answering true keeps the walk going, so that containers behind an unexpected item are still
    // found.
    return true;
  });
  return containers;
}

QZTagData* QZGetLastTagData(const QZBase& object, unsigned containerTag) {
  const std::vector<QZTagData*> containers = TagDataDetail::Containers(object, containerTag);
  return containers.empty() ? nullptr : containers.back();
}

bool QZAddTagDataPair(QZBase& object, unsigned itemTag, const std::string& value, unsigned containerTag) {
  if (QZTagData* last = QZGetLastTagData(object, containerTag)) return last->AddData<std::string>(itemTag, value);
  // The pair goes in before the container is stored, because the object keeps its own container
  // and later additions to this local one would not reach it.
  QZTagData fresh;
  fresh.AddData<std::string>(itemTag, value);
  return object.SetData<QZTagData>(containerTag, fresh);
}

const std::string& QZGetSDData(const QZBase& object, unsigned itemTag, unsigned containerTag) {
  // Static, so that the reference returned for a missing pair stays valid after the call.
  static const std::string empty;
  for (const QZTagData* container : TagDataDetail::Containers(object, containerTag))
    if (const QZBaseData* item = FirstText(*container, itemTag)) return TextOf(*item);
  return empty;
}

bool QZSetSDData(QZBase& object, unsigned itemTag, const std::string& value, unsigned containerTag) {
  return TagDataDetail::SetItem<std::string>(object, itemTag, value, containerTag);
}

bool QZSetTagDataFloatArray(QZBase& object, unsigned itemTag, const float* values, std::uint32_t count,
                            unsigned containerTag) {
  // SetItemWith runs the lambda exactly once before it returns, on the container it chose, so
  // capturing the arguments by reference is enough.
  return TagDataDetail::SetItemWith(object, itemTag, containerTag, [&](QZTagData& container) {
    return container.SetFloatArrayData(itemTag, values, count);
  });
}

bool QZDeleteTagData(QZBase& object, unsigned itemTag, unsigned containerTag) {
  const std::vector<QZTagData*> containers = TagDataDetail::Containers(object, containerTag);
  bool deleted = false;
  // The compound assignment calls DeleteData on every container, even after one has reported a
  // deletion; a short-circuiting || would stop at the first.
  for (QZTagData* container : containers) deleted |= container->DeleteData(itemTag);
  // Must follow the loop, as merging ends the pointers in containers. It happens even when nothing
  // was deleted, and a single container stays in place even if it is now empty.
  if (containers.size() >= 2) QZMergeTagData(object, containerTag);
  return deleted;
}

bool QZMergeTagData(QZBase& object, unsigned containerTag) {
  QZTagData merged;
  bool any = false;
  std::vector<std::unique_ptr<QZBaseData>> others;
  // This pass only copies. Removing items has to wait until the iterator over them is finished.
  ForEachItem(object, containerTag, [&](QZBaseData& item) {
    if (item.GetTypeId() == QZSystem::QZTypeId<QZTagData>) {
      merged.AppendData(static_cast<const QZSystem::QZBaseDataT<QZTagData>&>(item).GetValue());
      any = true;
    } else {
      // Not a container: kept as it is.
      others.emplace_back(item.CreateCopy());
    }
    return true;
  });
  // Leaves before anything is deleted, so an object without a container is unchanged.
  if (!any) return false;
  // Removes everything under the tag, which is why the other items were copied too. They go back
  // first and the merged container last: a container of two pairs, an integer and a container of
  // one pair become the integer and a container of three pairs.
  object.DeleteData(containerTag);
  for (const auto& item : others) object.AddBaseData(*item);
  // AddData rather than SetData, since items of other types may already be back under the same
  // tag.
  return object.AddData<QZTagData>(containerTag, merged);
}

bool QZCopyTagDataPairs(QZBase& destination, const QZBase& source, unsigned containerTag) {
  // Having nothing to copy counts as success, and the destination is not given an empty container.
  if (!source.HasData(containerTag)) return true;
  QZTagData* target = QZGetLastTagData(destination, containerTag);
  if (target == nullptr) {
    if (!destination.SetData<QZTagData>(containerTag, QZTagData())) return false;
    // Looked up again because the pairs must go into the stored container, not into the temporary
    // passed to SetData.
    target = QZGetLastTagData(destination, containerTag);
    if (target == nullptr) return false;
  }
  // Collected first: the source may be the destination.
  for (const QZBaseData* pair : PairItems(source, containerTag)) target->AddBaseData(*pair);
  return true;
}

QZSystem::QZIterBase<QZBaseData>* QZGetTagDataPairs(const QZBase& object, unsigned containerTag) {
  std::vector<QZBaseData*> pairs = PairItems(object, containerTag);
  // The caller gets an iterator even when there are no pairs, never null.
  if (pairs.empty()) return new QZSystem::QZEmptyIter<QZBaseData>;
  return new QZSystem::QZVectorPtrCacheIter<QZBaseData>(std::move(pairs));
}

QZSystem::QZIterBase<QZSDDataPair>* QZGetTagDataPairCopies(const QZBase& object, unsigned containerTag) {
  std::vector<QZSDDataPair> copies;
  // The tag id is turned back into its text here, so the copies can be used without the object or
  // the tag table.
  for (const QZBaseData* pair : PairItems(object, containerTag))
    copies.push_back({QZSystem::QZGetTagName(pair->GetTag()), TextOf(*pair)});
  return new QZSystem::QZVectorCacheIter<QZSDDataPair>(std::move(copies));
}

// An empty container does not count: after its last pair is deleted the container may remain, but
// the answer is false.
bool QZHasTagDataPairs(const QZBase& object, unsigned containerTag) {
  for (const QZTagData* container : TagDataDetail::Containers(object, containerTag))
    if (HoldsAnyItem(*container)) return true;
  return false;
}

// An item of any type counts, so this can be true where QZGetSDData finds no text and returns the
// empty string.
bool QZHasTagDataItem(const QZBase& object, unsigned itemTag, unsigned containerTag) {
  for (const QZTagData* container : TagDataDetail::Containers(object, containerTag))
    if (container->HasData(itemTag)) return true;
  return false;
}

}  // namespace QZChem
