/*
 * Turns the typed data items attached to an object into JSON members and back. On writing, items
 * are grouped by tag, each gets a form from its type id, and the number types and groupings that
 * JSON cannot show are recorded in a "qzhint" object after the values. On reading, each member
 * outside the reserved keys becomes an item, its hint choosing int or float over double and
 * separate items over one vector. Objects go to the handler found by their "type" member, and
 * those that cannot be read are kept as JSONString text. Containers are such a handled type, so
 * writing and reading recurse through the handler registered here.
 */
#include "chem/json/generic_data_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <type_traits>
#include <utility>
#include <memory>
#include <vector>

#include <rapidjson/document.h>

#include "chem/binary/record_framing.h"
#include "chem/json/json_document.h"
#include "chem/json/json_handler.h"
#include "system/error_handler.h"
#include "system/iterator.h"

namespace QZChem {

using QZSystem::QZBase;
using QZSystem::QZBaseData;
using QZSystem::QZBaseDataT;
using QZSystem::QZContainer;
using QZSystem::QZGlobalErrorHandler;
using QZSystem::QZTypeId;
using QZSystem::JSONString;

namespace {

// "qzhint" has to be on this list although no container data is named so: the reader passes over
// reserved members, and would otherwise take the hint object for data, while a tag of that name
// would be written as a second "qzhint" member. The keys are in byte order, which lets
// QZJSONReservedSet index them.
constexpr std::array<const char*, 3> kContainerReserved = {"qzhint", "type", "version"};

// Tags whose items are left out of the JSON silently, without the warning that an item without a
// form gets. Names are compared whole and with case, by a linear search, so the order here does
// not matter.
constexpr std::array<std::string_view, 13> kSkippedTags = {
    "snark",          "SDTagData",         "PDBTagData",         "__rotorTag__",    "QZ_unit_cell",
    "ReceptorData",   "QZStyleList2",      "Gaussian Grid",      "PLP Annotation",  "CIFBlockTagData",
    "QZUnknownQZBData", "MiniMolTagDataTag", "CDXAtomNumHydrogens"};

// Byte order of a list key (a C string) and a name, without measuring the key first:
// negative, zero or positive as the key sorts before, equal to or after the name.
int CompareKey(const char* key, std::string_view name) {
  // The key is read one byte at a time and the loop leaves at its NUL, so nothing beyond the key's
  // end is touched. With key "type" and name "types" the NUL at index 4 answers -1.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto k = static_cast<unsigned char>(key[i]);
    const auto n = static_cast<unsigned char>(name[i]);
    if (k == 0) return -1;
    if (k != n) return k < n ? -1 : 1;
  }
  // Reached only when the whole name matched, so this index is at most the key's terminator. Key
  // "type" and name "typ" find 'e' here, and the longer key sorts after the name.
  return key[name.size()] == '\0' ? 0 : 1;
}

bool OnList(QZJSONReservedKeys list, std::string_view name) {
  if (list.size() <= 8) {
    // A short list is scanned: most names differ from every entry in the first byte.
    return std::any_of(list.begin(), list.end(), [&](const char* key) { return CompareKey(key, name) == 0; });
  }
  // The binary search relies on the list being in the byte order of CompareKey; a longer list in
  // another order can miss keys that are on it.
  const auto it = std::lower_bound(list.begin(), list.end(), name,
                                   [](const char* key, std::string_view n) { return CompareKey(key, n) < 0; });
  return it != list.end() && CompareKey(*it, name) == 0;
}

// ---------------------------------------------------------------- writing

// How an item is written.
enum class Form {
  // The form fixes both the JSON shape of the value and its hint, so a new form needs a case in
  // PlanItem and WriteValue, and one in HintsOf unless it needs no hint.
  Int,
  Float,
  Double,
  Bool,
  String,
  Text,  // a JSONString item
  IntVector,
  FloatVector,
  DoubleVector,
  BoolVector,
  StringVector,
  Handled,
  HandledVector,
};

// The letters are what the reader searches for: 'i' for int, 'f' for float, 'm' for an array whose
// elements are separate items. A null pointer means no hint is needed.
struct Hints {
  const char* first;    // for the first item of a tag
  const char* further;  // for each further item of the tag
};

// Two int items 3 and 4 and one vector item {3, 4} both give the value [3,4]; the hint "mi"
// against "i" tells them apart. Doubles, bools and strings need no hint when single, because they
// are what the reader assumes for an unhinted value.
constexpr Hints HintsOf(Form form) {
  switch (form) {
    case Form::Int:
      return {"i", "mi"};
    case Form::Float:
      return {"f", "mf"};
    case Form::Double:
    case Form::Bool:
    case Form::String:
    case Form::Handled:
      return {nullptr, "m"};
    case Form::IntVector:
      return {"i", "i"};
    case Form::FloatVector:
      return {"f", "f"};
    default:
      return {nullptr, nullptr};
  }
}

// What is decided about an item before anything is written, so that items without a form or nested
// too deeply can be dropped while no key or array is open yet.
struct Planned {
  const QZBaseData* item;
  Form form;
  const QZJSONHandlerBase* handler = nullptr;
  unsigned depth = 0;       // the objects and arrays its value opens
  bool validText = true;    // a JSONString item holding exactly one JSON value
};

// The cast is unchecked: T must be the type whose id PlanItem matched for this item, otherwise the
// behavior is undefined.
template <class T>
const T& ValueOf(const QZBaseData& item) {
  return static_cast<const QZBaseDataT<T>&>(item).GetValue();
}

// The form of an item, or false when it has none.
bool PlanItem(const QZBaseData& item, Planned& plan) {
  // The built-in types are tested before the handler registries, so a handler registered for one
  // of them is not consulted here. On a false answer the plan holds the item but no meaningful
  // form.
  plan.item = &item;
  const std::uint64_t id = item.GetTypeId();
  if (id == QZTypeId<int>) {
    plan.form = Form::Int;
  } else if (id == QZTypeId<float>) {
    plan.form = Form::Float;
  } else if (id == QZTypeId<double>) {
    plan.form = Form::Double;
  } else if (id == QZTypeId<bool>) {
    plan.form = Form::Bool;
  } else if (id == QZTypeId<std::string>) {
    plan.form = Form::String;
  } else if (id == QZTypeId<JSONString>) {
    plan.form = Form::Text;
    plan.validText = QZJSONIsSingleValue(ValueOf<JSONString>(item).GetText(), plan.depth);
    // Text that is not one JSON value will be written as a plain string, which opens no level,
    // whatever depth the check had counted.
    if (!plan.validText) plan.depth = 0;
  } else if (id == QZTypeId<std::vector<int>>) {
    plan.form = Form::IntVector;
    plan.depth = 1;
  } else if (id == QZTypeId<std::vector<float>>) {
    plan.form = Form::FloatVector;
    plan.depth = 1;
  } else if (id == QZTypeId<std::vector<double>>) {
    plan.form = Form::DoubleVector;
    plan.depth = 1;
  } else if (id == QZTypeId<std::vector<bool>>) {
    plan.form = Form::BoolVector;
    plan.depth = 1;
  } else if (id == QZTypeId<std::vector<std::string>>) {
    plan.form = Form::StringVector;
    plan.depth = 1;
  } else if (const QZJSONHandlerBase* handler = QZGetJSONItemHandler(id)) {
    plan.form = Form::Handled;
    plan.handler = handler;
    plan.depth = handler->GetValueDepth();
  } else if (const QZJSONHandlerBase* vectorHandler = QZGetJSONVectorHandler(id)) {
    plan.form = Form::HandledVector;
    plan.handler = vectorHandler;
    // The extra level is the array that holds the vector's elements.
    plan.depth = 1 + vectorHandler->GetValueDepth();
  } else {
    return false;
  }
  return true;
}

// The type id is printed through %p as a pointer-sized number. The same message serves for items
// left out because they nest too deeply.
void WarnNoForm(const std::string& key, const QZBaseData& item) {
  QZGlobalErrorHandler.Warning("JSON: Can not write object with key: %s, no handler for internal generic data type: %p",
                               key.c_str(), reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.GetTypeId())));
}

// The text as written: with "<" and ">" escaped when the flags ask for it.
std::string_view Escaped(const std::string& text, unsigned flags, std::string& scratch) {
  // The view answered points into text or into scratch, so both must outlive its use, and a
  // further call with the same scratch invalidates it. WriteValue therefore hands each string to
  // the writer before escaping the next.
  if (!(flags & QZJSONFlagEscapeAngles) || text.find_first_of("<>") == std::string::npos) return text;
  scratch = text;
  QZJSONEscapeAngles(scratch);
  return scratch;
}

// Writes the value alone. The key, the array around a run of items and the hint belong to
// WriteGenericData.
void WriteValue(const Planned& plan, QZMolJSONWriter& writer, unsigned flags, std::string_view key) {
  const QZBaseData& item = *plan.item;
  std::string scratch;
  switch (plan.form) {
    case Form::Int:
      writer.Int(ValueOf<int>(item));
      break;
    case Form::Float:
      // Widening a float to double is exact, and the "f" hint makes the reader narrow it again, so
      // a finite value such as 0.1f can come back unchanged.
      writer.Double(ValueOf<float>(item));
      break;
    case Form::Double:
      writer.Double(ValueOf<double>(item));
      break;
    case Form::Bool:
      writer.Bool(ValueOf<bool>(item));
      break;
    case Form::String:
      writer.String(Escaped(ValueOf<std::string>(item), flags, scratch));
      break;
    case Form::Text: {
      const std::string& text = ValueOf<JSONString>(item).GetText();
      if (plan.validText) {
        // Raw text goes into the output unparsed, which is why it must have been checked as
        // exactly one value: text such as "1, 2" would break the structure around it.
        writer.RawValue(text);
      } else {
        QZGlobalErrorHandler.Warning("JSON: JSONString with key: %s is not one JSON value, written as a string",
                                     std::string(key).c_str());
        writer.String(Escaped(text, flags, scratch));
      }
      break;
    }
    case Form::IntVector:
      writer.StartArray();
      for (int value : ValueOf<std::vector<int>>(item)) writer.Int(value);
      writer.EndArray();
      break;
    case Form::FloatVector:
      writer.StartArray();
      for (float value : ValueOf<std::vector<float>>(item)) writer.Double(value);
      writer.EndArray();
      break;
    case Form::DoubleVector:
      writer.StartArray();
      for (double value : ValueOf<std::vector<double>>(item)) writer.Double(value);
      writer.EndArray();
      break;
    case Form::BoolVector:
      writer.StartArray();
      for (bool value : ValueOf<std::vector<bool>>(item)) writer.Bool(value);
      writer.EndArray();
      break;
    case Form::StringVector:
      writer.StartArray();
      for (const std::string& value : ValueOf<std::vector<std::string>>(item))
        writer.String(Escaped(value, flags, scratch));
      writer.EndArray();
      break;
    case Form::Handled:
      plan.handler->Write(item, writer, plan.handler->GetDefaultFlags());
      break;
    case Form::HandledVector:
      plan.handler->VWrite(item, writer, plan.handler->GetDefaultFlags());
      break;
  }
}

// ---------------------------------------------------------------- reading

float NarrowToFloat(double value) {
  // Outside the float range the conversion is undefined; such values become infinite.
  constexpr double kMax = std::numeric_limits<float>::max();
  // A value of 1e39 becomes infinity. NaN fails both comparisons and passes through the cast as
  // NaN.
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// The number as an int: an int unchanged, any other number truncated toward zero when
// it lies in the int range. False outside it.
bool ToInt(const rapidjson::Value& number, int& value) {
  if (number.IsInt()) {
    value = number.GetInt();
    return true;
  }
  const double d = number.GetDouble();
  // The upper bound lies just below 2147483648, so 2147483647.5 still truncates to the largest int
  // while 3000000000 is refused. Writing the test as a negated range makes NaN fail too; the cast
  // below would be undefined for either.
  if (!(d >= -2147483648.0 && d <= 2147483647.999)) return false;
  value = static_cast<int>(d);
  return true;
}

void WarnOutOfRange(const char* key) {
  QZGlobalErrorHandler.Warning("JSON: Numeric value out of range for integer, key: %s, ignoring hint", key);
}

// The fallback for values no reader can take: the JSON is serialized again and kept, so the data
// survives and can be written out later as raw JSON.
void StoreAsText(QZBase& target, const std::string& key, const rapidjson::Value& value) {
  target.SetData<JSONString>(key, JSONString(QZJSONValueToString(value)));
}

// The common shape of the array readers.
template <class T, class Accepts, class Convert>
bool ReadArray(QZBase& target, const rapidjson::Value& array, const std::string& key, bool separate,
               const char* typeWord, Accepts accepts, Convert convert) {
  // Warns and answers false in one step. With separate items the elements before the offending one
  // are already stored and stay on the target; for a single vector nothing has been stored yet.
  const auto heterogeneous = [&] {
    QZGlobalErrorHandler.Warning("JSON: Heterogenous array of data found, key: %s, expected type: %s", key.c_str(),
                                 typeWord);
    return false;
  };
  const unsigned tag = QZSystem::QZGetTagIdFromString(key);
  if (separate) {
    bool first = true;
    for (const rapidjson::Value& element : array.GetArray()) {
      if (!accepts(element)) return heterogeneous();
      const T value = convert(element);
      // The first element goes through SetData and the others through AddData, since setting each
      // one would replace the one before. [1,2,3] thus gives three items under one tag.
      if (!(first ? target.SetData<T>(tag, value) : target.AddData<T>(tag, value))) return false;
      first = false;
    }
    return true;
  }
  std::vector<T> values;
  values.reserve(array.Size());
  for (const rapidjson::Value& element : array.GetArray()) {
    if (!accepts(element)) return heterogeneous();
    values.push_back(convert(element));
  }
  return target.SetData<std::vector<T>>(tag, values);
}

bool IsNumber(const rapidjson::Value& value) { return value.IsNumber(); }
double AsDouble(const rapidjson::Value& value) { return value.GetDouble(); }

// Stores the value under the tag: replaces the first item of the tag (false when it
// holds another type) or appends a new item, without copying the value.
template <class T>
bool Store(QZBase& target, unsigned tag, T&& value) {
  using S = std::decay_t<T>;
  // A key repeated in an object therefore replaces its earlier value when the types agree. For
  // {"a":1,"a":"x"} the tag already holds a double, the string is refused and the read fails.
  if (target.FindData(tag) != nullptr) return target.SetData<S>(tag, value);
  return target.AddBaseData(std::make_unique<QZBaseDataT<S>>(tag, std::forward<T>(value)));
}

bool ReadNumber(QZBase& target, unsigned tag, const char* key, const rapidjson::Value& value, std::string_view hint) {
  // The letters are searched for, not the whole hint compared, so "mi" works as "i" does. With "i"
  // the number 5 is stored as an int, without a hint as the double 5.0.
  if (hint.find('i') != std::string_view::npos) {
    int number = 0;
    if (ToInt(value, number) && Store(target, tag, number)) return true;
    WarnOutOfRange(key);
  } else if (hint.find('f') != std::string_view::npos) {
    if (Store(target, tag, NarrowToFloat(value.GetDouble()))) return true;
  }
  // Also the fallback when a hint could not be followed: 3000000000 hinted as int is warned about
  // and kept as a double.
  return Store(target, tag, value.GetDouble());
}

// The hint of a member: the string member of the "qzhint" object under the member's key
// as written. False, after the getter's message, when it is not a string.
bool HintOf(const rapidjson::Value& hints, std::string_view key, std::string_view& hint, bool& found) {
  // A plain scan over the hints; the first member of that name decides. When there is none, the
  // answer is still true, with hint and found left as the caller set them.
  for (auto it = hints.MemberBegin(); it != hints.MemberEnd(); ++it) {
    if (std::string_view(it->name.GetString(), it->name.GetStringLength()) != key) continue;
    if (!it->value.IsString()) {
      QZGlobalErrorHandler.Warning("JSON: expects type of: %s, key: %s", "string", std::string(key).c_str());
      return false;
    }
    hint = std::string_view(it->value.GetString(), it->value.GetStringLength());
    found = true;
    return true;
  }
  return true;
}

// The string "type" of an object: found with its text, absent, or (false) not a string.
bool ObjectType(const rapidjson::Value& object, QZJSONAttribute<std::string>& type) {
  type = QZJSONGetStringAttribute(object, "type", false);
  return !type.error;
}

// An array goes to a handler only when all its elements are objects with one and the same type;
// [{"type":"a"},{"type":"b"}] becomes text. The loop runs on after a mismatch, so that a "type"
// that is not a string in a later element still fails the read.
bool ReadObjectArray(QZBase& target, const std::string& key, const rapidjson::Value& array, bool separate) {
  std::string first;
  bool same = true;
  for (const rapidjson::Value& element : array.GetArray()) {
    if (!element.IsObject()) {
      same = false;
      continue;
    }
    QZJSONAttribute<std::string> type;
    if (!ObjectType(element, type)) return false;
    if (!type.found || (&element != &array[0] && type.value != first)) same = false;
    // The first element is recognized by its address. Its type is stored after the comparison
    // above, which skips that element because there is nothing to compare it with yet.
    if (&element == &array[0]) first = type.value;
  }
  if (same) {
    const QZJSONHandlerBase* handler = QZGetJSONHandler(first);
    // A missing handler and one that refuses the array end the same way: a warning, the text
    // stored and a successful read.
    if (handler != nullptr && handler->VRead(target, key, array, separate)) return true;
  }
  QZGlobalErrorHandler.Warning("JSON: Can not read JSON array of objects with key: %s, stored as JSONString",
                               key.c_str());
  StoreAsText(target, key, array);
  return true;
}

// The first element alone chooses the reader, which then checks the others: [1,"x"] goes to a
// number reader and fails there. Arrays starting with null or with another array have no reader
// and are kept as text.
bool ReadArrayMember(QZBase& target, const std::string& key, const rapidjson::Value& array, std::string_view hint,
                     bool hinted) {
  // Without an element there is nothing to tell the item type from, so no item is made, and the
  // read goes on.
  if (array.Empty()) {
    QZGlobalErrorHandler.Warning("JSON: Empty array ignored, key: %s", key.c_str());
    return true;
  }
  const bool separate = hinted && hint.find('m') != std::string_view::npos;
  const rapidjson::Value& first = array[0];
  if (first.IsString()) return QZReadJSONStringArray(target, array, key, separate);
  if (first.IsNumber()) {
    if (hint.find('i') != std::string_view::npos) return QZReadJSONIntArray(target, array, key, separate);
    if (hint.find('f') != std::string_view::npos) return QZReadJSONFloatArray(target, array, key, separate);
    return QZReadJSONDoubleArray(target, array, key, separate);
  }
  if (first.IsBool()) return QZReadJSONBoolArray(target, array, key, separate);
  if (first.IsObject()) return ReadObjectArray(target, key, array, separate);
  QZGlobalErrorHandler.Warning("JSON: Can not read JSON array with key: %s, stored as JSONString", key.c_str());
  StoreAsText(target, key, array);
  return true;
}

// ---------------------------------------------------------------- the container handler

class QZContainerJSONHandler final : public QZJSONHandlerBase {
 public:
  bool Read(QZBase& target, const std::string& key, const rapidjson::Value& object) const override {
    // The container is filled before the target is touched, so a container that cannot be read
    // leaves the target as it was.
    QZContainer container;
    if (!QZReadContainerJSON(container, object)) return false;
    return target.SetData<QZContainer>(key, container);
  }

  // The handler's counterpart of ReadArray: separate items or one vector. A failure part way
  // leaves the separate containers already stored, but stores no part of a vector.
  bool VRead(QZBase& target, const std::string& key, const rapidjson::Value& array, bool separate) const override {
    const unsigned tag = QZSystem::QZGetTagIdFromString(key);
    if (separate) {
      bool first = true;
      for (const rapidjson::Value& element : array.GetArray()) {
        QZContainer container;
        if (!QZReadContainerJSON(container, element)) return false;
        if (!(first ? target.SetData<QZContainer>(tag, container) : target.AddData<QZContainer>(tag, container)))
          return false;
        first = false;
      }
      return true;
    }
    std::vector<QZContainer> containers;
    containers.reserve(array.Size());
    for (const rapidjson::Value& element : array.GetArray())
      if (!QZReadContainerJSON(containers.emplace_back(), element)) return false;
    return target.SetData<std::vector<QZContainer>>(tag, containers);
  }

  void Write(const QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const override {
    QZWriteContainerJSON(ValueOf<QZContainer>(item), writer, flags);
  }

  void VWrite(const QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const override {
    writer.StartArray();
    for (const QZContainer& container : ValueOf<std::vector<QZContainer>>(item))
      QZWriteContainerJSON(container, writer, flags);
    writer.EndArray();
  }

  // The same word that QZWriteContainerJSON writes as "type"; reading looks a handler up by that
  // member, so the two must change together.
  std::string GetTypeName() const override { return "container"; }
  std::uint64_t GetItemTypeId() const override { return QZTypeId<QZContainer>; }
  std::uint64_t GetVectorTypeId() const override { return QZTypeId<std::vector<QZContainer>>; }
  std::uint32_t GetDefaultFlags() const override { return 0; }
};

// The constant is not read; its initializer registers the handler during static initialization.
// The order of such initializers across source files is not fixed, so one elsewhere may run before
// containers are known.
[[maybe_unused]] const bool kContainerHandlerRegistered =
    QZRegisterJSONHandler(std::make_unique<QZContainerJSONHandler>());

}  // namespace

// Leading underscores are ignored because the writer marks a reserved name with one more. If only
// "type" counted as reserved, a tag "type" and a tag "_type" would both be written as "_type"; as
// it is, they become "_type" and "__type", and the reader takes one off again. A name of
// underscores alone is not reserved.
bool QZJSONIsReservedKey(QZJSONReservedKeys list, std::string_view name) {
  if (list.empty()) return false;
  const std::size_t start = name.find_first_not_of('_');
  if (start == std::string_view::npos) return false;
  return OnList(list, name.substr(start));
}

QZJSONReservedSet::QZJSONReservedSet(QZJSONReservedKeys keys) : keys_(keys) {
  // A sorted list keeps the keys of one first byte together; an unsorted or very long
  // one is searched as the plain list is.
  indexed_ = QZJSONReservedKeysSorted(keys) && keys.size() < 0xffff;
  if (!indexed_) return;
  lengths_.reserve(keys.size());
  for (const char* key : keys) lengths_.push_back(static_cast<std::uint32_t>(std::strlen(key)));
  // Walking backwards, the first key met for a first byte fixes the end of its range and each
  // further one lowers the start. For "tag", "type", "version" the byte 'v' gets [2,3), and 't'
  // gets [1,2) and then [0,2). Equal bounds mean that no key starts with the byte.
  for (std::size_t i = keys.size(); i-- > 0;) {
    auto& range = ranges_[static_cast<unsigned char>(keys[i][0])];
    if (range.first == range.second) range.second = static_cast<std::uint16_t>(i + 1);
    range.first = static_cast<std::uint16_t>(i);
  }
}

// Matches the name exactly; leading underscores are not removed, unlike in QZJSONIsReservedKey.
bool QZJSONReservedSet::ContainsUnindexed(std::string_view name) const { return !keys_.empty() && OnList(keys_, name); }

// Looks for a neighboring pair out of order. Equal keys count as out of order, so a list with
// duplicates is not sorted, while an empty list or a single key is.
bool QZJSONReservedKeysSorted(QZJSONReservedKeys list) {
  return std::adjacent_find(list.begin(), list.end(), [](const char* a, const char* b) {
           return std::string_view(a) >= std::string_view(b);
         }) == list.end();
}

QZJSONReservedKeys QZJSONContainerReservedKeys() { return kContainerReserved; }

bool QZJSONSkipDataTag(std::string_view name) {
  if (name.empty()) return true;
  if (std::find(kSkippedTags.begin(), kSkippedTags.end(), name) != kSkippedTags.end()) return true;
  // The length is tested first, so a name longer than the limit is not looked up and counts as not
  // built in.
  return name.size() <= QZBMaxTagNameLength && QZBIsBuiltinTagName(name);
}

// Writes members only, so the caller must have an object open. Because planning and dropping come
// before the first Key call, every key written is followed by a value.
void QZMolJSONWriter::WriteGenericData(const QZBase& object, QZJSONReservedKeys reserved, unsigned flags) {
  std::vector<const QZBaseData*> items;
  {
    const std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> it(object.GetDataIter());
    for (; it->IsValid(); it->Next()) items.push_back(it->Target());
  }
  if (items.empty()) return;
  // Sorting brings the items of one tag together, which the run detection below depends on, and
  // being stable it keeps their order within the tag.
  std::stable_sort(items.begin(), items.end(),
                   [](const QZBaseData* a, const QZBaseData* b) { return a->GetTag() < b->GetTag(); });

  // The items that have a form, in order, each with the key of its tag: the tag's name
  // (which lives as long as the process) or a changed copy kept in changedKeys.
  std::vector<Planned> plan;
  std::vector<std::string_view> keys;
  // A deque does not move its elements when it grows, so the views in keys stay valid; in a
  // vector, growth would move short strings and leave the views dangling.
  std::deque<std::string> changedKeys;
  plan.reserve(items.size());
  keys.reserve(items.size());
  std::string_view key;
  bool skipTag = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const QZBaseData& item = *items[i];
    // The key and the decision to skip are worked out at the first item of a tag and carried over
    // to the rest of its run.
    if (i == 0 || item.GetTag() != items[i - 1]->GetTag()) {
      const std::string_view name = QZSystem::QZGetTagName(item.GetTag());
      skipTag = QZJSONSkipDataTag(name);
      key = name;
      const bool isReserved = QZJSONIsReservedKey(reserved, name);
      if (!skipTag && (isReserved || ((flags & QZJSONFlagEscapeAngles) && name.find_first_of("<>") != name.npos))) {
        // A reserved name gets one underscore in front, "type" becoming "_type". A name that only
        // contains angle brackets starts from the empty text and is just escaped.
        std::string& changed = changedKeys.emplace_back(isReserved ? "_" : "");
        changed += name;
        if (flags & QZJSONFlagEscapeAngles) QZJSONEscapeAngles(changed);
        key = changed;
      }
    }
    if (skipTag) continue;
    Planned planned{&item, Form::Int};
    if (!PlanItem(item, planned)) {
      WarnNoForm(std::string(key), item);
      continue;
    }
    plan.push_back(planned);
    keys.push_back(key);
  }

  // Items whose value would nest deeper than a reader accepts are left out: a run of
  // several items adds an array, and hints add the "qzhint" object.
  const bool deepItems = std::any_of(plan.begin(), plan.end(), [&](const Planned& planned) {
    // A cheap test that errs on the strict side: an item needs at most one level more than its own
    // depth, or one for the hints, and two are assumed. When no item exceeds it, the exact test
    // below, which counts a run for every item, can be skipped.
    return depth_ + 2 + planned.depth > QZJSONMaxDepth;
  });
  if (deepItems) {
    const auto runLength = [&](std::size_t i) {
      return std::count_if(plan.begin(), plan.end(),
                           [&](const Planned& p) { return p.item->GetTag() == plan[i].item->GetTag(); });
    };
    std::vector<Planned> kept;
    std::vector<std::string_view> keptKeys;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const Hints hints = HintsOf(plan[i].form);
      // The run is counted before anything is dropped, so the array is allowed for even if its
      // other items are left out.
      const unsigned array = runLength(i) > 1 ? 1 : 0;
      const unsigned hint = (hints.first != nullptr || hints.further != nullptr) ? 1 : 0;
      // The larger of the two counts, not their sum, because "qzhint" stands beside the value and
      // not inside it. A single int opens no level itself but still needs one for its hint.
      if (depth_ + std::max(array + plan[i].depth, hint) > QZJSONMaxDepth) {
        WarnNoForm(std::string(keys[i]), *plan[i].item);
        continue;
      }
      kept.push_back(plan[i]);
      keptKeys.push_back(keys[i]);
    }
    // Plan and keys are parallel lists and must be exchanged together.
    plan.swap(kept);
    keys.swap(keptKeys);
  }

  // The hint of each key; a later hint for the same key replaces an earlier one.
  std::vector<std::pair<std::string_view, const char*>> hints;
  bool openArray = false;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const unsigned tag = plan[i].item->GetTag();
    // Looks at the items that are left, so a tag reduced to one item is written as a bare value
    // without an array.
    const bool nextSame = i + 1 < plan.size() && plan[i + 1].item->GetTag() == tag;
    const bool first = !openArray;
    if (first) {
      Key(keys[i]);
      if (nextSame) {
        StartArray();
        openArray = true;
      }
    }
    WriteValue(plan[i], *this, flags, keys[i]);
    const Hints itemHints = HintsOf(plan[i].form);
    // For int items 3 and 4 the first adds "i" and the second replaces it by "mi". For two doubles
    // the first has no hint and the second adds "m".
    if (const char* hint = first ? itemHints.first : itemHints.further) {
      if (!first && !hints.empty() && hints.back().first == keys[i])
        hints.back().second = hint;
      else
        hints.emplace_back(keys[i], hint);
    }
    if (openArray && !nextSame) {
      EndArray();
      openArray = false;
    }
  }

  if (hints.empty()) return;
  // In key order; of one key (two tags may share a written key) the last hint holds.
  std::stable_sort(hints.begin(), hints.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Key("qzhint");
  StartObject();
  for (std::size_t i = 0; i < hints.size(); ++i) {
    // The sort is stable, so among equal keys the last one is the one written last; the others are
    // passed over to keep the member names in "qzhint" unique.
    if (i + 1 < hints.size() && hints[i + 1].first == hints[i].first) continue;
    Key(hints[i].first);
    String(hints[i].second);
  }
  EndObject();
}

// The set is built anew on each call, so a caller reading many objects against one list saves work
// by building it once and using the other overload.
bool QZReadJSONData(QZBase& target, const rapidjson::Value& object, QZJSONReservedKeys reserved) {
  return QZReadJSONData(target, object, QZJSONReservedSet(reserved));
}

bool QZReadJSONData(QZBase& target, const rapidjson::Value& object, const QZJSONReservedSet& reserved) {
  if (!object.IsObject()) return false;
  // Most atoms and bonds carry reserved members only, and no hints: then nothing is read.
  const bool anyToRead = std::any_of(object.MemberBegin(), object.MemberEnd(), [&](const auto& member) {
    return QZJSONIsDataMember(reserved, std::string_view(member.name.GetString(), member.name.GetStringLength()));
  });
  // An object without data members succeeds here before "qzhint" is looked at, so a malformed hint
  // object is noticed only when there is data to read.
  if (!anyToRead) return true;
  const QZJSONAttribute<const rapidjson::Value*> hints = QZJSONGetObjectAttribute(object, "qzhint", false);
  if (hints.error) return false;
  // Most atoms and bonds carry reserved members only: room for items is made at the
  // first member that becomes one.
  bool reservedRoom = false;
  for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
    const std::string_view written(member->name.GetString(), member->name.GetStringLength());
    if (reserved.Contains(written)) continue;
    if (!reservedRoom) {
      // The count of members from here to the end is an upper bound, since reserved ones among
      // them make no item.
      target.ReserveData(static_cast<std::size_t>(object.MemberEnd() - member));
      reservedRoom = true;
    }
    // The parser ends every string with a NUL, so the key's text is a C string.
    const char* key = member->name.GetString();
    // Undoes the writer's mark by skipping one underscore, and only when a reserved key follows
    // the underscores: "_type" becomes "type" and "__type" becomes "_type", while "_mass" keeps
    // its name if "mass" is not reserved.
    if (!written.empty() && written.front() == '_') {
      const std::size_t start = written.find_first_not_of('_');
      if (start != std::string_view::npos && reserved.Contains(written.substr(start))) ++key;
    }
    const unsigned tag = QZSystem::QZGetTagId(key);

    const rapidjson::Value& value = member->value;
    std::string_view hint;
    bool hinted = false;
    // Hints are looked up under the name as written, before the underscore is taken off, because
    // the writer files them under the written key. Other kinds of value tell their type themselves
    // and need no hint.
    if ((value.IsNumber() || value.IsArray()) && hints.found && !HintOf(*hints.value, written, hint, hinted))
      return false;
    if (value.IsNull()) {
      QZGlobalErrorHandler.Warning("JSON: Null value ignored, key: %s", key);
    } else if (value.IsString()) {
      // A false answer here, as for the other kinds below, ends the whole read; members stored
      // before it stay on the target.
      if (!Store(target, tag, std::string(value.GetString(), value.GetStringLength()))) return false;
    } else if (value.IsBool()) {
      if (!Store(target, tag, value.GetBool())) return false;
    } else if (value.IsNumber()) {
      if (!ReadNumber(target, tag, key, value, hint)) return false;
    } else if (value.IsObject()) {
      QZJSONAttribute<std::string> type;
      if (!ObjectType(value, type)) return false;
      const QZJSONHandlerBase* handler = type.found ? QZGetJSONHandler(type.value) : nullptr;
      // An object without a type, with an unknown one or refused by its handler is kept as text
      // and is no failure; only a "type" that is not a string fails the read.
      if (handler == nullptr || !handler->Read(target, key, value)) {
        QZGlobalErrorHandler.Warning("JSON: Can not read JSON object with key: %s, stored as JSONString", key);
        StoreAsText(target, key, value);
      }
    } else if (!ReadArrayMember(target, key, value, hint, hinted)) {
      return false;
    }
  }
  return true;
}

bool QZReadJSONStringArray(QZBase& target, const rapidjson::Value& array, const std::string& key, bool separate,
                           const char* typeWord) {
  return ReadArray<std::string>(
      target, array, key, separate, typeWord, [](const rapidjson::Value& v) { return v.IsString(); },
      [](const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); });
}

bool QZReadJSONBoolArray(QZBase& target, const rapidjson::Value& array, const std::string& key, bool separate,
                         const char* typeWord) {
  return ReadArray<bool>(
      target, array, key, separate, typeWord, [](const rapidjson::Value& v) { return v.IsBool(); },
      [](const rapidjson::Value& v) { return v.GetBool(); });
}

bool QZReadJSONIntArray(QZBase& target, const rapidjson::Value& array, const std::string& key, bool separate) {
  // The range is checked over the whole array before anything is stored, so one number too large
  // turns all of them into doubles: [1,3000000000] gives 1.0 and 3000000000.0. Elements that are
  // not numbers are passed over here and reported by ReadArray.
  for (const rapidjson::Value& element : array.GetArray()) {
    int value = 0;
    if (element.IsNumber() && !ToInt(element, value)) {
      WarnOutOfRange(key.c_str());
      return QZReadJSONDoubleArray(target, array, key, separate);
    }
  }
  return ReadArray<int>(target, array, key, separate, "number", IsNumber, [](const rapidjson::Value& v) {
    int value = 0;
    // The result can be ignored, because the pass above has shown that every number fits.
    ToInt(v, value);
    return value;
  });
}

bool QZReadJSONFloatArray(QZBase& target, const rapidjson::Value& array, const std::string& key, bool separate) {
  return ReadArray<float>(target, array, key, separate, "number", IsNumber,
                          [](const rapidjson::Value& v) { return NarrowToFloat(v.GetDouble()); });
}

bool QZReadJSONDoubleArray(QZBase& target, const rapidjson::Value& array, const std::string& key, bool separate) {
  return ReadArray<double>(target, array, key, separate, "number", IsNumber, AsDouble);
}

// An empty container still gives an object with its type and version. Data tags named like these
// two members are written with an underscore in front, so they do not collide.
void QZWriteContainerJSON(const QZContainer& container, QZMolJSONWriter& writer, unsigned flags) {
  writer.StartObject();
  writer.Key("type");
  writer.String("container");
  writer.Key("version");
  writer.String(QZJSONVersion);
  writer.WriteGenericData(container, kContainerReserved, flags);
  writer.EndObject();
}

bool QZReadContainerJSON(QZContainer& container, const rapidjson::Value& object) {
  const QZJSONAttribute<std::string> version = QZJSONGetStringAttribute(object, "version", true);
  // The version is checked before any data is read, so a refused version leaves the container
  // untouched. The type is not checked here; callers reach this through the handler chosen by it,
  // or must know it themselves.
  if (version.error || !QZJSONCheckVersion(version.value)) return false;
  return QZReadJSONData(container, object, kContainerReserved);
}

}  // namespace QZChem
