#pragma once
// Tag-data containers: text pairs (SD data, PDB header data, CIF blocks) and the group
// vector live in a QZTagData container stored on an object under a container tag,
// never directly among the object's own generic data, where a tag text chosen by a file
// could collide with the model's own tags.
//
// Inside a container each pair is a string item whose tag is the pair's tag text
// interned as a tag id (case-sensitive; the empty text is id 0). Pairs keep insertion
// order and a tag text may occur more than once. An object normally holds at most one
// container under a tag; two or more appear when the generic data of two objects is put
// together, and the setters merge them. Readers walk the containers in store order.
//
// Generic data is read from files by name, so an item under a container tag need not
// be a container, nor an item inside a container a text: every operation here checks
// the type of each item it uses and passes over an unexpected one with the type-
// mismatch warning. Such items are never cast, and never changed or dropped by the
// setters.

#include <cstdint>
#include <string>
#include <vector>

#include "system/base.h"
#include "system/iterator.h"
#include "system/type_id.h"

namespace QZChem {

// A bag of generic data used as a container.
class QZTagData : public QZSystem::QZBase {
 public:
  std::uint64_t GetTypeId() const override;
  bool IsOfType(std::uint64_t id) const override;
  QZTagData* CreateCopy() const override { return new QZTagData(*this); }
};

// A copy of one text pair, for iteration.
struct QZSDDataPair {
  std::string tag;
  std::string value;
};

// The last container under the tag, or null.
QZTagData* QZGetLastTagData(const QZSystem::QZBase& object, unsigned containerTag);

// Appends a text pair to the last container (one is made when there is none). False
// when a container cannot be stored (an item of another type holds the tag).
bool QZAddTagDataPair(QZSystem::QZBase& object, unsigned itemTag, const std::string& value, unsigned containerTag);

// The text of the first pair with the item tag, from the first container that has one;
// a process-wide empty string when there is none.
const std::string& QZGetSDData(const QZSystem::QZBase& object, unsigned itemTag, unsigned containerTag);

// Sets the text of the first pair with the item tag (in the first container that has
// one), or appends the pair to the last container (making one when there is none).
// When the search passed over two or more containers, the containers are merged.
bool QZSetSDData(QZSystem::QZBase& object, unsigned itemTag, const std::string& value, unsigned containerTag);

// The typed twins of QZGetSDData and QZSetSDData, for a value of another type: the first
// item with the item tag in the first container that has one (the default value when
// there is none, or, after the type-mismatch warning, when it holds another type), and
// the setter rule. QZSetTagDataFloatArray stores a float array item by the same rule
// (QZBase::SetFloatArrayData).
template <class T>
const T& QZGetTagDataValue(const QZSystem::QZBase& object, unsigned itemTag, unsigned containerTag);
template <class T>
bool QZSetTagDataValue(QZSystem::QZBase& object, unsigned itemTag, const T& value, unsigned containerTag);
bool QZSetTagDataFloatArray(QZSystem::QZBase& object, unsigned itemTag, const float* values, std::uint32_t count,
                            unsigned containerTag);

// Deletes every item with the item tag from every container; true when any went. Two
// or more containers are then merged.
bool QZDeleteTagData(QZSystem::QZBase& object, unsigned itemTag, unsigned containerTag);

// Replaces the containers under the tag by one holding copies of all their items, in
// order. False when there was no container.
bool QZMergeTagData(QZSystem::QZBase& object, unsigned containerTag);

// Appends copies of the source's pairs to the destination's last container (made when
// there is none); the destination's own pairs stay, equal tags are not merged.
bool QZCopyTagDataPairs(QZSystem::QZBase& destination, const QZSystem::QZBase& source, unsigned containerTag);

// The pair items of every container, in order (each a string item: its tag is the pair's
// tag id, its value the text). Owned by the caller; valid while the object's containers
// are not changed.
QZSystem::QZIterBase<QZSystem::QZBaseData>* QZGetTagDataPairs(const QZSystem::QZBase& object, unsigned containerTag);

// Copies of the pairs, with tag texts; later changes to the object do not change them.
QZSystem::QZIterBase<QZSDDataPair>* QZGetTagDataPairCopies(const QZSystem::QZBase& object, unsigned containerTag);

// Some container holds an item (any item; with the item tag).
bool QZHasTagDataPairs(const QZSystem::QZBase& object, unsigned containerTag);
bool QZHasTagDataItem(const QZSystem::QZBase& object, unsigned itemTag, unsigned containerTag);

namespace TagDataDetail {

// The containers under the tag in store order; another item under the tag is passed
// over with the type-mismatch warning.
std::vector<QZTagData*> Containers(const QZSystem::QZBase& object, unsigned containerTag);

// The setter rule of QZSetSDData: store(container) puts the item into the container
// chosen, a new one when the object has none.
template <class Store>
bool SetItemWith(QZSystem::QZBase& object, unsigned itemTag, unsigned containerTag, Store store) {
  const std::vector<QZTagData*> containers = Containers(object, containerTag);
  std::size_t passed = 0;
  QZTagData* holder = nullptr;
  for (QZTagData* container : containers) {
    if (container->HasData(itemTag)) {
      holder = container;
      break;
    }
    ++passed;
  }
  bool result;
  if (holder != nullptr) {
    result = store(*holder);
  } else if (!containers.empty()) {
    result = store(*containers.back());
  } else {
    QZTagData fresh;
    store(fresh);
    result = object.SetData<QZTagData>(containerTag, fresh);
  }
  if (passed >= 2) QZMergeTagData(object, containerTag);
  return result;
}

// The setter rule of QZSetSDData for a value of any type.
template <class T>
bool SetItem(QZSystem::QZBase& object, unsigned itemTag, const T& value, unsigned containerTag) {
  return SetItemWith(object, itemTag, containerTag,
                     [&](QZTagData& container) { return container.SetData<T>(itemTag, value); });
}

}  // namespace TagDataDetail

template <class T>
const T& QZGetTagDataValue(const QZSystem::QZBase& object, unsigned itemTag, unsigned containerTag) {
  for (const QZTagData* container : TagDataDetail::Containers(object, containerTag))
    if (container->HasData(itemTag)) return container->GetData<T>(itemTag);
  return QZSystem::QZDefaultValue<T>();
}

template <class T>
bool QZSetTagDataValue(QZSystem::QZBase& object, unsigned itemTag, const T& value, unsigned containerTag) {
  return TagDataDetail::SetItem<T>(object, itemTag, value, containerTag);
}

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZTagData, "class QZChem::QZTagData");
