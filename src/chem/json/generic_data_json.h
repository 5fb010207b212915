#pragma once
// Generic data as JSON: the items of one object become members of an open JSON object
// (QZMolJSONWriter::WriteGenericData) and such members become items again
// (QZReadJSONData). JSON has one kind of number and uses arrays both for vector items
// and for several items under one tag, so the writer adds a member "qzhint" that tells
// the reader, per key, how to rebuild the items:
//
//   "i"   an int item; an int vector item          "mi"  several int items, one per element
//   "f"   a float item; a float vector item        "mf"  several float items
//   "m"   several items (double, bool, string or a handler's type), one per element
//
// A number without hint reads as a double, an array without hint as one vector item.
// Items of other types go through the JSON handlers (json_handler.h); JSON values that
// map to no item are kept as JSONString items holding their compact text, and are
// written back unchanged.
//
// Nested QZContainer items are written as objects {"type":"container","version":"0.91",
// ...their generic data...}; the "container" handler is registered when the library
// loads.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/fwd.h>

#include "chem/json/json_writer.h"
#include "system/base.h"
#include "system/container.h"

namespace QZChem {

// True when the name, without its leading underscores, is on the sorted list; false for
// an empty list and for a name that is empty or only underscores.
bool QZJSONIsReservedKey(QZJSONReservedKeys list, std::string_view name);
// True when the list is sorted in strictly ascending byte order, as the searches need.
bool QZJSONReservedKeysSorted(QZJSONReservedKeys list);
// The keys a "container" object uses itself: "qzhint", "type", "version".
QZJSONReservedKeys QZJSONContainerReservedKeys();

// A sorted reserved-key list prepared for quick membership tests: the keys that share
// a first byte, and their lengths, are found without a search.
class QZJSONReservedSet {
 public:
  explicit QZJSONReservedSet(QZJSONReservedKeys keys);
  // True when the name is exactly one of the keys.
  bool Contains(std::string_view name) const {
    if (!indexed_) return ContainsUnindexed(name);
    // (An empty list is indexed: every range is empty.)
    const auto [first, last] = ranges_[name.empty() ? 0 : static_cast<unsigned char>(name.front())];
    for (std::size_t i = first; i < last; ++i) {
      if (lengths_[i] != name.size()) continue;
      // Keys are short: compared in place rather than through a call.
      const char* key = keys_[i];
      std::size_t j = 1;
      while (j < name.size() && key[j] == name[j]) ++j;
      if (j >= name.size()) return true;
    }
    return false;
  }

 private:
  bool ContainsUnindexed(std::string_view name) const;

  QZJSONReservedKeys keys_;
  bool indexed_ = false;
  std::vector<std::uint32_t> lengths_;
  // Per first byte, the keys [first, last) that begin with it.
  std::array<std::pair<std::uint16_t, std::uint16_t>, 256> ranges_{};
};

// Tags whose items are never written as JSON: the empty name, the names of data kept
// elsewhere in a document (SD and PDB data, styles, grids, unknown records, ...) and
// every name with a built-in binary record code.
bool QZJSONSkipDataTag(std::string_view name);

// Reads the object's members, except the reserved ones, into the target's generic
// data; a key "_" + a reserved name comes back as that name. False at the first hard
// failure (a setter refusing a value, an array of mixed kinds, a "qzhint" or "type"
// member of the wrong kind); the items stored before it stay.
bool QZReadJSONData(QZSystem::QZBase& target, const rapidjson::Value& object, QZJSONReservedKeys reserved);
bool QZReadJSONData(QZSystem::QZBase& target, const rapidjson::Value& object, const QZJSONReservedSet& reserved);
// True when QZReadJSONData has something to do with a member of this name: it is not
// reserved, or it holds the hints. An object without such members reads as nothing.
inline bool QZJSONIsDataMember(const QZJSONReservedSet& reserved, std::string_view name) {
  return name == "qzhint" || !reserved.Contains(name);
}

// Array readers: every element must have the reader's kind, else the warning "JSON:
// Heterogenous array of data found, key: %s, expected type: %s" and false. Without
// separate the elements become one vector item under the key's tag (nothing is stored
// on failure); with separate, element 0 replaces the first item of the tag and every
// later element is appended. Int elements that are not integers are truncated toward
// zero; an int array holding a number outside the int range is read as doubles, after
// the warning "JSON: Numeric value out of range for integer, key: %s, ignoring hint".
bool QZReadJSONStringArray(QZSystem::QZBase& target, const rapidjson::Value& array, const std::string& key,
                           bool separate, const char* typeWord = "string");
bool QZReadJSONBoolArray(QZSystem::QZBase& target, const rapidjson::Value& array, const std::string& key,
                         bool separate, const char* typeWord = "boolean");
bool QZReadJSONIntArray(QZSystem::QZBase& target, const rapidjson::Value& array, const std::string& key,
                        bool separate);
bool QZReadJSONFloatArray(QZSystem::QZBase& target, const rapidjson::Value& array, const std::string& key,
                          bool separate);
bool QZReadJSONDoubleArray(QZSystem::QZBase& target, const rapidjson::Value& array, const std::string& key,
                           bool separate);

// Writes the container as one "container" object.
void QZWriteContainerJSON(const QZSystem::QZContainer& container, QZMolJSONWriter& writer, unsigned flags);
// Reads a "container" object into the container: a required string "version" whose
// major part is 0, then its members as generic data. The "type" member is not read.
bool QZReadContainerJSON(QZSystem::QZContainer& container, const rapidjson::Value& object);

}  // namespace QZChem
