#pragma once

#include "runtime/type_table.h"

namespace QZPython::Desalt {

// The wrapped types of _qzdesalt, in the order of Table() below.
enum TypeIndex : std::size_t {
  kMolBase,
  kDesalter,
  kStringVector,
  kAllocator,
  kIterator,
  kInvalidArgument,
  kChar,
  kSignedChar,
  kUnsignedChar,
  kShort,
  kUnsignedShort,
  kInt,
  kUnsignedInt,
  kLong,
  kUnsignedLong,
  kLongLong,
  kUnsignedLongLong,
  kPyObjectPtr,
  kSizeType,
  kDifferenceType,
  kValueType,
  kAllocatorType,
};

ModuleTypeTable& Table();
inline TypeInfo* Type(TypeIndex i) { return Table().Get(i); }

}  // namespace QZPython::Desalt
