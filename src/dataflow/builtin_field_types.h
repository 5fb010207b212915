#pragma once
// The names of the field types that records encode themselves; values of any other type
// are encoded by the handler registered for its name.

#include <array>
#include <string_view>

namespace QZDataFlow {

inline constexpr std::array<std::string_view, 15> QZBuiltinFieldTypeNames = {
    "Int",       "String",  "Float",  "Blob",      "Bool",      "IntVec", "StringVec", "FloatVec",
    "BlobVec",   "BoolVec", "Record", "RecordVec", "Range",     "JSONObject", "Link"};

}  // namespace QZDataFlow
