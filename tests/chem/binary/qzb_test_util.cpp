/*
 * Compares the data items of two objects for the record tests. SameItems lists both sides in store
 * order and checks tag and type before SameValues picks a comparison by type id. Containers,
 * headers and annotations lead back to SameItems, so nesting is followed to any depth. A type
 * without a case counts as different.
 */
#include "qzb_test_util.h"

#include <cstring>
#include <string>
#include <vector>

#include "chem/binary/annotation.h"
#include "platform/half_float.h"
#include "system/container.h"

namespace QZChem::Testing {
namespace {

using QZSystem::QZBaseData;
using QZSystem::QZBaseDataT;
using QZSystem::QZBaseDataTPtr;
using QZSystem::QZTypeId;

// The cast is unchecked, so the caller must already know that the item holds a T.
template <class T>
const T& ValueOf(const QZBaseData& item) {
  return static_cast<const QZBaseDataT<T>&>(item).GetValue();
}

// An empty array or vector may give a null pointer, which memcmp must not receive even for zero
// bytes.
bool SameBytes(const void* a, const void* b, std::size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

// GetSize counts elements, so three doubles compare as 24 bytes. Sizes are compared first to keep
// memcmp within both arrays.
template <class E>
bool SameArrays(const QZBaseData& a, const QZBaseData& b) {
  const auto& x = static_cast<const QZBaseDataTPtr<E*>&>(a);
  const auto& y = static_cast<const QZBaseDataTPtr<E*>&>(b);
  return x.GetSize() == y.GetSize() && SameBytes(x.GetArray(), y.GetArray(), x.GetSize() * sizeof(E));
}

// Not usable for std::vector<bool>, which packs its bits and has no data(); that type is compared
// with == below.
template <class E>
bool SameVectors(const QZBaseData& a, const QZBaseData& b) {
  const auto& x = ValueOf<std::vector<E>>(a);
  const auto& y = ValueOf<std::vector<E>>(b);
  return x.size() == y.size() && SameBytes(x.data(), y.data(), x.size() * sizeof(E));
}

// Comparing bytes makes a NaN equal to its own copy and keeps 0.0 apart from -0.0, which == would
// not.
template <class T>
bool SameScalars(const QZBaseData& a, const QZBaseData& b) {
  return SameBytes(&ValueOf<T>(a), &ValueOf<T>(b), sizeof(T));
}

// Only the type of a is looked at; b must have the same type or the casts are invalid.
bool SameValues(const QZBaseData& a, const QZBaseData& b) {
  using QZPlatform::QZHalfFloat;
  switch (a.GetTypeId()) {
    case QZTypeId<int>: return SameScalars<int>(a, b);
    case QZTypeId<bool>: return ValueOf<bool>(a) == ValueOf<bool>(b);
    case QZTypeId<float>: return SameScalars<float>(a, b);
    case QZTypeId<double>: return SameScalars<double>(a, b);
    case QZTypeId<std::string>: return ValueOf<std::string>(a) == ValueOf<std::string>(b);
    case QZTypeId<bool*>: return SameArrays<bool>(a, b);
    case QZTypeId<float*>: return SameArrays<float>(a, b);
    case QZTypeId<char*>: return SameArrays<char>(a, b);
    case QZTypeId<unsigned char*>: return SameArrays<unsigned char>(a, b);
    case QZTypeId<double*>: return SameArrays<double>(a, b);
    case QZTypeId<QZHalfFloat*>: return SameArrays<QZHalfFloat>(a, b);
    case QZTypeId<int*>: return SameArrays<int>(a, b);
    case QZTypeId<unsigned int*>: return SameArrays<unsigned int>(a, b);
    case QZTypeId<std::vector<bool>>: return ValueOf<std::vector<bool>>(a) == ValueOf<std::vector<bool>>(b);
    case QZTypeId<std::vector<char>>: return SameVectors<char>(a, b);
    case QZTypeId<std::vector<unsigned char>>: return SameVectors<unsigned char>(a, b);
    case QZTypeId<std::vector<short>>: return SameVectors<short>(a, b);
    case QZTypeId<std::vector<unsigned short>>: return SameVectors<unsigned short>(a, b);
    case QZTypeId<std::vector<int>>: return SameVectors<int>(a, b);
    case QZTypeId<std::vector<unsigned int>>: return SameVectors<unsigned int>(a, b);
    case QZTypeId<std::vector<float>>: return SameVectors<float>(a, b);
    case QZTypeId<std::vector<double>>: return SameVectors<double>(a, b);
    case QZTypeId<std::vector<QZHalfFloat>>: return SameVectors<QZHalfFloat>(a, b);
    case QZTypeId<QZSystem::QZContainer>:
      return SameItems(ValueOf<QZSystem::QZContainer>(a), ValueOf<QZSystem::QZContainer>(b));
    case QZTypeId<QZSystem::QZHeader>: return SameItems(ValueOf<QZSystem::QZHeader>(a), ValueOf<QZSystem::QZHeader>(b));
    case QZTypeId<QZAnnotation>: return SameItems(ValueOf<QZAnnotation>(a), ValueOf<QZAnnotation>(b));
    case QZTypeId<QZUnknownQZBData>: return ValueOf<QZUnknownQZBData>(a) == ValueOf<QZUnknownQZBData>(b);
    // An item of an unlisted type is unequal even to itself, so a new stored type needs a case
    // here.
    default: return false;
  }
}

}  // namespace

bool SameItems(const QZSystem::QZBase& a, const QZSystem::QZBase& b) {
  const std::vector<const QZBaseData*> x = Items(a), y = Items(b);
  if (x.size() != y.size()) return false;
  // The order of the checks matters: SameValues runs only once the type ids agree.
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i]->GetTag() != y[i]->GetTag() || x[i]->GetTypeId() != y[i]->GetTypeId() || !SameValues(*x[i], *y[i]))
      return false;
  return true;
}

}  // namespace QZChem::Testing
