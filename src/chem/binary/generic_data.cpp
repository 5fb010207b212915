#include "chem/binary/generic_data.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "chem/binary/payload_stream.h"
#include "chem/binary/unknown_record.h"
#include "platform/half_float.h"
#include "platform/thread_local.h"
#include "system/base_data.h"
#include "system/error_handler.h"
#include "system/iterator.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using QZPlatform::QZHalfFloat;
using QZSystem::QZBase;
using QZSystem::QZBaseData;
using QZSystem::QZBaseDataT;
using QZSystem::QZBaseDataTPtr;
using QZSystem::QZGlobalErrorHandler;
using QZSystem::QZTypeId;

static_assert(std::endian::native == std::endian::little, "block values are written in the machine's order");

constexpr std::string_view kHandledPrefix = "!HandledQZBTag:";
constexpr std::string_view kUnknownCodePrefix = "UnknownQZB";
constexpr std::string_view kKeptRecordPrefix = "QZUnknownQZB";

// Value-type codes.
enum Code : std::uint8_t {
  kInt = 1,
  kTrue = 2,
  kBoolArray = 3,
  kFloat = 4,
  kFloatArray = 5,
  kCharArray = 6,
  kUCharArray = 7,
  kDouble = 8,
  kString = 16,
  kDoubleArray = 17,
  kHalfArray = 18,
  kIntArray = 32,
  kUIntArray = 64,
  kBoolVector = 80,
  kCharVector = 81,
  kUCharVector = 82,
  kShortVector = 83,
  kUShortVector = 84,
  kIntVector = 85,
  kUIntVector = 86,
  kFloatVector = 87,
  kDoubleVector = 88,
  kHandled = 96,
  kHalfVector = 97,
};

// The code of an item's value; 0 for a type without one (and for a false bool).
std::uint8_t CodeOf(const QZBaseData& item) {
  switch (item.GetTypeId()) {
    case QZTypeId<int>: return kInt;
    case QZTypeId<bool>: return static_cast<const QZBaseDataT<bool>&>(item).GetValue() ? kTrue : 0;
    case QZTypeId<bool*>: return kBoolArray;
    case QZTypeId<float>: return kFloat;
    case QZTypeId<float*>: return kFloatArray;
    case QZTypeId<char*>: return kCharArray;
    case QZTypeId<unsigned char*>: return kUCharArray;
    case QZTypeId<double>: return kDouble;
    case QZTypeId<std::string>: return kString;
    case QZTypeId<double*>: return kDoubleArray;
    case QZTypeId<QZHalfFloat*>: return kHalfArray;
    case QZTypeId<int*>: return kIntArray;
    case QZTypeId<unsigned int*>: return kUIntArray;
    case QZTypeId<std::vector<bool>>: return kBoolVector;
    case QZTypeId<std::vector<char>>: return kCharVector;
    case QZTypeId<std::vector<unsigned char>>: return kUCharVector;
    case QZTypeId<std::vector<short>>: return kShortVector;
    case QZTypeId<std::vector<unsigned short>>: return kUShortVector;
    case QZTypeId<std::vector<int>>: return kIntVector;
    case QZTypeId<std::vector<unsigned int>>: return kUIntVector;
    case QZTypeId<std::vector<float>>: return kFloatVector;
    case QZTypeId<std::vector<double>>: return kDoubleVector;
    case QZTypeId<std::vector<QZHalfFloat>>: return kHalfVector;
    default: return 0;
  }
}

// ---------------------------------------------------------------- writing

// The code byte that stands for "UnknownQZB" plus a number: the number when it is 1 to
// 127 without a built-in name and written as the reader writes it; else 0.
std::uint8_t UnknownNameCode(std::string_view name) {
  if (!name.starts_with(kUnknownCodePrefix)) return 0;
  const std::string_view digits = name.substr(kUnknownCodePrefix.size());
  if (digits.empty() || digits.size() > 3 || digits[0] == '0') return 0;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number > 127) return 0;
  return *QZBTagNameFromCode(static_cast<std::uint8_t>(number)) == '\0' ? static_cast<std::uint8_t>(number) : 0;
}

// The tag of an entry, for a name of 1 to 1023 bytes.
void AppendEntryTag(std::string_view name, std::string& bytes) {
  std::uint8_t code = name[0] == 'U' ? UnknownNameCode(name) : 0;
  if (code == 0) code = QZBTagCodeFromName(name);
  bytes.push_back(static_cast<char>(code));
  if (code != 0) return;
  std::uint8_t length[10];
  bytes.append(reinterpret_cast<const char*>(length), QZBEncodeDataLength(name.size(), length));
  bytes.append(name);
}

}  // namespace

// The entry tags of the tag ids a thread wrote last: a tag id and its name never change.
class QZBEntryTags {
 public:
  struct Tag {
    unsigned id = 0;
    bool known = false;
    // Items under a tag without a name are not written.
    bool named = false;
    // An entry may carry the name: it has one, does not read as the second half of a
    // handled item and is short enough (for a handled item, with its second tag).
    bool plain = false;
    bool handled = false;
    std::string bytes;
  };

  const Tag& Get(unsigned id) {
    Tag& tag = tags_[static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 55)];
    if (tag.known && tag.id == id) return tag;
    const std::string_view name = QZSystem::QZGetTagName(id);
    const bool allowed = !name.empty() && !name.starts_with(kHandledPrefix);
    tag.id = id;
    tag.known = true;
    tag.named = !name.empty();
    tag.plain = allowed && name.size() <= QZBMaxTagNameLength;
    tag.handled = allowed && name.size() + kHandledPrefix.size() <= QZBMaxTagNameLength;
    tag.bytes.clear();
    if (tag.plain) AppendEntryTag(name, tag.bytes);
    return tag;
  }

 private:
  std::array<Tag, 512> tags_;
};

namespace {

// Writes entries into the scratch stream of a block.
class BlockWriter {
 public:
  // With withHead set the block's order bytes go out before its first entry.
  BlockWriter(QZBScratchStream& out, const QZBinaryIOHandler& handler, bool withHead = false)
      : BlockWriter(out, handler, QZPlatform::QZThreadValue<QZBEntryTags>::Get(), withHead) {}
  BlockWriter(QZBScratchStream& out, const QZBinaryIOHandler& handler, QZBEntryTags& tags, bool withHead)
      : out_(out), handler_(handler), tags_(tags), headPending_(withHead) {}

  // False abandons the block: a length would not fit in 32 bits.
  bool Item(const QZBaseData& item);

 private:
  bool Length(std::uint64_t n, unsigned tag) {
    if (n > QZBMaxDataLength) return QZBPayloadFits(n, QZSystem::QZGetTagName(tag));
    std::uint8_t code[10];
    out_.Append(code, QZBEncodeDataLength(n, code));
    return true;
  }
  bool Bytes(const void* data, std::uint64_t n, unsigned tag, bool ownFlag = false) {
    if (ownFlag) out_.AppendByte(QZBNativeByteOrderFlag());
    if (!Length(n, tag)) return false;
    out_.Append(data, static_cast<std::size_t>(n));
    return true;
  }
  template <class E>
  bool Array(const QZBaseData& item, bool ownFlag = false) {
    const auto& array = static_cast<const QZBaseDataTPtr<E*>&>(item);
    return Bytes(array.GetArray(), std::uint64_t{array.GetSize()} * sizeof(E), item.GetTag(), ownFlag);
  }
  template <class E>
  bool Vector(const QZBaseData& item, bool ownFlag = false) {
    const auto& vector = static_cast<const QZBaseDataT<std::vector<E>>&>(item).GetValue();
    return Bytes(vector.data(), std::uint64_t{vector.size()} * sizeof(E), item.GetTag(), ownFlag);
  }
  template <class T>
  bool Scalar(const QZBaseData& item) {
    const T value = static_cast<const QZBaseDataT<T>&>(item).GetValue();
    out_.Append(&value, sizeof value);
    return true;
  }
  bool Value(std::uint8_t code, const QZBaseData& item);
  // The two entries of a handled item; entries starts with the item's own tag.
  bool Handled(std::string entries, unsigned tag, std::string_view name, const void* record, std::uint64_t size);

  // Called before an entry's first byte.
  void BeginEntry() {
    if (!headPending_) return;
    headPending_ = false;
    out_.AppendByte(QZBNativeByteOrderFlag());
    out_.AppendByte(QZBNativeByteOrderMarker());
  }

  QZBScratchStream& out_;
  const QZBinaryIOHandler& handler_;
  QZBEntryTags& tags_;
  bool headPending_;
};

bool BlockWriter::Handled(std::string entries, unsigned tag, std::string_view name, const void* record,
                          std::uint64_t size) {
  entries.push_back(static_cast<char>(kHandled));
  AppendEntryTag(std::string(kHandledPrefix).append(name), entries);
  entries.push_back(static_cast<char>(kCharVector));
  BeginEntry();
  out_.Append(entries.data(), entries.size());
  return Bytes(record, size, tag);
}

bool BlockWriter::Value(std::uint8_t code, const QZBaseData& item) {
  switch (code) {
    case kInt: return Scalar<int>(item);
    case kTrue: out_.AppendByte(1); return true;
    case kBoolArray: return Array<bool>(item);
    case kFloat: return Scalar<float>(item);
    case kFloatArray: return Array<float>(item);
    case kCharArray: return Array<char>(item);
    case kUCharArray: return Array<unsigned char>(item);
    case kDouble: return Scalar<double>(item);
    case kString: {
      const std::string& text = static_cast<const QZBaseDataT<std::string>&>(item).GetValue();
      return Bytes(text.data(), text.size(), item.GetTag());
    }
    case kDoubleArray: return Array<double>(item);
    case kHalfArray: return Array<QZHalfFloat>(item, true);
    case kIntArray: return Array<int>(item);
    case kUIntArray: return Array<unsigned int>(item);
    case kBoolVector: {
      const auto& flags = static_cast<const QZBaseDataT<std::vector<bool>>&>(item).GetValue();
      const std::vector<std::uint8_t> bytes(flags.begin(), flags.end());
      return Bytes(bytes.data(), bytes.size(), item.GetTag());
    }
    case kCharVector: return Vector<char>(item);
    case kUCharVector: return Vector<unsigned char>(item);
    case kShortVector: return Vector<short>(item, true);
    case kUShortVector: return Vector<unsigned short>(item, true);
    case kIntVector: return Vector<int>(item);
    case kUIntVector: return Vector<unsigned int>(item);
    case kFloatVector: return Vector<float>(item);
    case kDoubleVector: return Vector<double>(item);
    case kHalfVector: return Vector<QZHalfFloat>(item, true);
    default: return true;
  }
}

bool BlockWriter::Item(const QZBaseData& item) {
  const QZBEntryTags::Tag& tag = tags_.Get(item.GetTag());
  if (!tag.named) return true;
  const std::uint8_t code = CodeOf(item);
  if (code != 0 && tag.plain) {
    BeginEntry();
    out_.Append(tag.bytes.data(), tag.bytes.size());
    out_.AppendByte(code);
    return Value(code, item);
  }
  const std::string_view name = QZSystem::QZGetTagName(item.GetTag());
  if (name.empty()) return true;
  const std::uint64_t type = item.GetTypeId();
  // Kept records of the record readers belong to the unknown-data writers.
  if (type == QZTypeId<QZUnknownQZBData> && name.starts_with(kKeptRecordPrefix)) return true;
  const QZDataWriteFxn* writer = nullptr;
  if (code == 0 && type != QZTypeId<QZUnknownQZBData>) {
    writer = handler_.FindDataWriter(type);
    if (writer == nullptr) return true;
  }
  if (code != 0 ? !tag.plain : !tag.handled) {
    QZGlobalErrorHandler.Warning("Generic data \"%s\" cannot be written to QZB: its tag name is reserved or too long",
                                 name.data());
    return true;
  }
  if (writer == nullptr) {
    const auto& kept = static_cast<const QZBaseDataT<QZUnknownQZBData>&>(item).GetValue();
    return !kept.IsValid() || Handled(tag.bytes, item.GetTag(), name, kept.GetPayload().data(), kept.GetPayload().size());
  }
  // The data writer may write blocks of its own, which reuse the cached tags: keep a copy.
  std::string itemTag = tag.bytes;
  QZBScratch record;
  if (!writer->Write(*record, item, handler_)) {
    QZGlobalErrorHandler.Warning("Warning: Failed to write QZBase data for tag %s.  Skipping...", name.data());
    return true;
  }
  const std::string& bytes = record->Bytes();
  return Handled(std::move(itemTag), item.GetTag(), name, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- reading

// "UnknownQZB" and the number, the name of an entry whose tag is a code byte without a
// built-in name.
std::string_view UnknownCodeName(std::uint8_t code) {
  static const auto names = [] {
    std::array<std::string, 128> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = std::string(kUnknownCodePrefix) + std::to_string(i);
    return texts;
  }();
  return names[code];
}

// The tag ids of the names a thread met last: blocks repeat their names from object to
// object, and a tag id never changes. A name counts up to a first NUL byte.
class TagIds {
 public:
  unsigned Get(std::string_view name) {
    Entry& entry = entries_[Slot(name)];
    if (!entry.known || entry.name != name) {
      entry.name.assign(name);
      entry.id = QZSystem::QZGetTagIdFromString(entry.name);
      entry.known = true;
    }
    return entry.id;
  }

 private:
  struct Entry {
    std::string name;
    unsigned id = 0;
    bool known = false;
  };
  static constexpr std::size_t kSlots = 512;

  static std::size_t Slot(std::string_view name) {
    if (name.empty()) return 0;
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = std::min<std::size_t>(name.size(), 8);
    std::memcpy(&head, name.data(), n);
    std::memcpy(&tail, name.data() + name.size() - n, n);
    const std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ name.size()) * 0xFF51AFD7ED558CCDull;
    return static_cast<std::size_t>(mixed >> 55);  // 9 bits: kSlots
  }

  std::array<Entry, kSlots> entries_;
};

// What a thread's block readers keep: the tag ids of the names met last, and the items
// waiting to join their object.
struct ReaderCaches {
  TagIds tagIds;
  std::vector<std::unique_ptr<QZBaseData>> staged;
};

class BlockReader {
 public:
  BlockReader(QZBPayloadStream& in, QZBase& object, const QZBinaryIOHandler& handler)
      : in_(in), object_(object), handler_(handler) {}
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  ~BlockReader() { staged_.clear(); }

  QZBReturn Run();

 private:
  QZBReturn Entry();
  QZBReturn Value(std::uint8_t code, unsigned tag);

  bool Byte(std::uint8_t& byte) { return in_.TakeByte(byte); }
  // The length of a value that must lie within the block.
  bool Length(std::uint64_t& n) { return in_.ParseLength(n) && n <= in_.Remaining(); }
  // Items wait in the thread's staging list and join the object together, before a
  // handled item (whose reader adds to the object itself) and at the end.
  void Append(std::unique_ptr<QZBaseData> item) { staged_.push_back(std::move(item)); }
  void Flush() {
    object_.ReserveData(staged_.size());
    for (auto& item : staged_) object_.AddBaseData(std::move(item));
    staged_.clear();
  }
  QZBReturn Handled() {
    Flush();
    return QZBReadHandledItem(in_, object_, handler_);
  }

  template <class T>
  QZBReturn Scalar(unsigned tag, bool swap);
  template <class E>
  QZBReturn Array(unsigned tag, bool swap);
  template <class E>
  QZBReturn Vector(unsigned tag, bool swap);
  QZBReturn Flags(unsigned tag, bool vector);
  // Reads an item's own order flag: false at the end of the block.
  bool OwnSwap(bool& swap) {
    std::uint8_t flag;
    if (!Byte(flag)) return false;
    swap = QZBNeedsByteSwapFlag(flag);
    return true;
  }

  QZBPayloadStream& in_;
  QZBase& object_;
  const QZBinaryIOHandler& handler_;
  ReaderCaches& caches_ = QZPlatform::QZThreadValue<ReaderCaches>::Get();
  TagIds& tagIds_ = caches_.tagIds;
  std::vector<std::unique_ptr<QZBaseData>>& staged_ = caches_.staged;
  bool swapInt_ = false;
  bool swapFloat_ = false;
};

QZBReturn BlockReader::Run() {
  std::uint8_t flag, marker;
  if (!Byte(flag) || !Byte(marker)) return QZBIncorrectSize;
  swapInt_ = QZBNeedsByteSwapFlag(flag);
  swapFloat_ = QZBNeedsByteSwap(marker);
  QZBReturn result = QZBSuccess;
  while (result == QZBSuccess && !in_.eof()) result = Entry();
  Flush();
  return result;
}

QZBReturn BlockReader::Entry() {
  std::string_view name;
  std::uint8_t code;
  // Most entries are named in the long form with fewer than 128 bytes: read in place.
  // The name is not cut at a NUL byte here, which gives it the same tag id.
  const char* at = in_.Data();
  const std::size_t left = in_.Remaining();
  const std::size_t length = left >= 3 && at[0] == 0 ? static_cast<std::uint8_t>(at[1]) ^ 0x80u : 0;
  if (length > 0 && length < 0x80 && length + 2 < left) {
    name = std::string_view(at + 2, length);
    in_.Consume(length + 2);
  } else {
    std::uint8_t tagCode;
    if (in_.ParseTag(name, tagCode) != QZBTagRead::Read) return QZBReadTagFailed;
    if (tagCode != 0 && name.empty()) {
      if (tagCode > 127) return QZBReadTagFailed;
      name = UnknownCodeName(tagCode);
    }
  }
  if (!Byte(code)) return QZBIncorrectSize;
  if (!name.empty() && name[0] == '!' && name.starts_with(kHandledPrefix)) return Handled();
  if (code == kHandled) {
    std::string_view partner;
    std::uint8_t partnerCode;
    if (in_.ParseTag(partner, partnerCode) != QZBTagRead::Read) return QZBReadTagFailed;
    if (!Byte(partnerCode)) return QZBIncorrectSize;
    if (partnerCode != kCharVector) return QZBReadTagFailed;
    return Handled();
  }
  return Value(code, tagIds_.Get(name));
}

QZBReturn BlockReader::Value(std::uint8_t code, unsigned tag) {
  bool swap = false;
  switch (code) {
    case kInt: return Scalar<int>(tag, swapInt_);
    case kTrue: {
      std::uint8_t byte;
      if (!Byte(byte)) return QZBIncorrectSize;
      Append(std::make_unique<QZBaseDataT<bool>>(tag, byte != 0));
      return QZBSuccess;
    }
    case kBoolArray: return Flags(tag, false);
    case kFloat: return Scalar<float>(tag, swapFloat_);
    case kFloatArray: return Array<float>(tag, swapFloat_);
    case kCharArray: return Array<char>(tag, false);
    case kUCharArray: return Array<unsigned char>(tag, false);
    case kDouble: return Scalar<double>(tag, swapFloat_);
    case kString: {
      std::uint64_t n;
      if (!Length(n)) return QZBIncorrectSize;
      Append(std::make_unique<QZBaseDataT<std::string>>(tag, std::string(in_.Data(), n)));
      in_.Consume(n);
      return QZBSuccess;
    }
    case kDoubleArray: return Array<double>(tag, swapFloat_);
    case kHalfArray: return OwnSwap(swap) ? Array<QZHalfFloat>(tag, swap) : QZBIncorrectSize;
    case kIntArray: return Array<int>(tag, swapInt_);
    case kUIntArray: return Array<unsigned int>(tag, swapInt_);
    case kBoolVector: return Flags(tag, true);
    case kCharVector: return Vector<char>(tag, false);
    case kUCharVector: return Vector<unsigned char>(tag, false);
    case kShortVector: return OwnSwap(swap) ? Vector<short>(tag, swap) : QZBIncorrectSize;
    case kUShortVector: return OwnSwap(swap) ? Vector<unsigned short>(tag, swap) : QZBIncorrectSize;
    case kIntVector: return Vector<int>(tag, swapInt_);
    case kUIntVector: return Vector<unsigned int>(tag, swapInt_);
    case kFloatVector: return Vector<float>(tag, swapFloat_);
    case kDoubleVector: return Vector<double>(tag, swapFloat_);
    case kHalfVector: return OwnSwap(swap) ? Vector<QZHalfFloat>(tag, swap) : QZBIncorrectSize;
    default:
      // Not a value type: the next byte starts the next entry.
      return QZBSuccess;
  }
}

template <class T>
QZBReturn BlockReader::Scalar(unsigned tag, bool swap) {
  if (in_.Remaining() < sizeof(T)) return QZBIncorrectSize;
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, in_.Data(), sizeof(T));
  in_.Consume(sizeof(T));
  if (swap) QZBSwapUnits(bytes, sizeof(T), sizeof(T));
  Append(std::make_unique<QZBaseDataT<T>>(tag, std::bit_cast<T>(bytes)));
  return QZBSuccess;
}

// Pointer arrays hold as many whole elements as the length has room for.
template <class E>
QZBReturn BlockReader::Array(unsigned tag, bool swap) {
  std::uint64_t n;
  if (!Length(n)) return QZBIncorrectSize;
  const auto count = static_cast<std::uint32_t>(n / sizeof(E));
  auto item = std::make_unique<QZBaseDataTPtr<E*>>(tag, nullptr, count);
  if (count > 0) {
    std::memcpy(static_cast<void*>(item->GetArray()), in_.Data(), count * sizeof(E));
    if (swap && sizeof(E) > 1) QZBSwapUnits(item->GetArray(), count * sizeof(E), sizeof(E));
  }
  in_.Consume(n);
  Append(std::move(item));
  return QZBSuccess;
}

template <class E>
QZBReturn BlockReader::Vector(unsigned tag, bool swap) {
  std::uint64_t n;
  if (!Length(n) || n % sizeof(E) != 0) return QZBIncorrectSize;
  std::vector<E> values(n / sizeof(E));
  if (n > 0) {
    std::memcpy(static_cast<void*>(values.data()), in_.Data(), n);
    if (swap && sizeof(E) > 1) QZBSwapUnits(values.data(), n, sizeof(E));
  }
  in_.Consume(n);
  Append(std::make_unique<QZBaseDataT<std::vector<E>>>(tag, std::move(values)));
  return QZBSuccess;
}

// One byte per flag, true when not 0.
QZBReturn BlockReader::Flags(unsigned tag, bool vector) {
  std::uint64_t n;
  if (!Length(n)) return QZBIncorrectSize;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in_.Data());
  if (vector) {
    std::vector<bool> flags(n);
    for (std::uint64_t i = 0; i < n; ++i) flags[i] = bytes[i] != 0;
    Append(std::make_unique<QZBaseDataT<std::vector<bool>>>(tag, std::move(flags)));
  } else {
    auto item = std::make_unique<QZBaseDataTPtr<bool*>>(tag, nullptr, static_cast<std::uint32_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) item->GetArray()[i] = bytes[i] != 0;
    Append(std::move(item));
  }
  in_.Consume(n);
  return QZBSuccess;
}

const QZBinaryIOHandler& ReaderlessHandler() {
  static const QZBinaryIOHandler handler;
  return handler;
}

}  // namespace

QZBBlockWriter::QZBBlockWriter(const QZBinaryIOHandler& handler)
    : handler_(handler), tags_(QZPlatform::QZThreadValue<QZBEntryTags>::Get()) {}

bool QZBBlockWriter::Append(QZBScratchStream& out, const QZBase& object) const {
  // The order bytes go out with the first entry.
  BlockWriter writer(out, handler_, tags_, true);
  for (const QZBaseData* item : object.GetDataItems())
    if (!writer.Item(*item)) return false;
  return true;
}

bool QZBWriteGenericData(QZPlatform::qzostream& out, const QZBase& object, const char* tag,
                         const QZBinaryIOHandler& handler) {
  // A block without a record goes straight into a scratch stream, its order bytes with
  // its first entry (the class is final).
  if ((tag == nullptr || *tag == '\0') && typeid(out) == typeid(QZBScratchStream))
    return QZBBlockWriter(handler).Append(static_cast<QZBScratchStream&>(out), object);
  QZBScratch entries;
  {
    BlockWriter writer(*entries, handler);
    for (const QZBaseData* item : object.GetDataItems())
      if (!writer.Item(*item)) return false;
  }
  if (entries->Empty()) return true;
  if (tag != nullptr && *tag != '\0' && !QZBPayloadFits(entries->Size() + 2, tag)) return false;
  // The record's tag and length and the order bytes go out in one piece.
  std::string head;
  if (tag != nullptr && *tag != '\0') {
    if (const std::uint8_t code = QZBTagCodeFromName(tag); code != 0) {
      head.push_back(static_cast<char>(code));
    } else if (!QZBWriteTag(out, tag)) {
      return false;
    }
    std::uint8_t length[10];
    head.append(reinterpret_cast<const char*>(length), QZBEncodeDataLength(entries->Size() + 2, length));
  }
  head.push_back(static_cast<char>(QZBNativeByteOrderFlag()));
  head.push_back(static_cast<char>(QZBNativeByteOrderMarker()));
  return QZBWriteBytes(out, head.data(), head.size()) && entries->WriteTo(out);
}

QZBReturn QZBReadGenericData(QZPlatform::qzistream& in, QZBase& object, std::uint64_t length,
                             const QZBinaryIOHandler& handler) {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(),
                        [&](QZBPayloadStream& block) { return BlockReader(block, object, handler).Run(); });
}

QZBReturn QZBReadGenericDataOwnHandler(QZPlatform::qzistream& in, QZBase& object, std::uint64_t length) {
  return QZBReadGenericData(in, object, length, ReaderlessHandler());
}

QZBReturn QZBReadHandledItem(QZPlatform::qzistream& in, QZBase& object, const QZBinaryIOHandler& handler) {
  std::uint64_t length;
  if (!QZBReadDataLength(in, QZBMaxDataLength, length)) return QZBIncorrectSize;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& value) -> QZBReturn {
    const char* const start = value.Data();
    const std::size_t size = value.Remaining();
    std::string tag;
    std::uint8_t code;
    std::uint64_t recordLength;
    if (const QZBReturn head = QZBReadRecordHead(value, tag, code, recordLength); head != QZBSuccess) return head;
    if (recordLength > value.Remaining()) return QZBIncorrectSize;

    const QZBNestingLevel level(handler.GetMaxDepth());
    if (level.Exceeded()) return QZBCheckFailed;
    const QZBPayloadWindow record(value, static_cast<std::size_t>(recordLength));
    if (const QZReadFxnBase* reader = handler.FindReader(tag, QZTypeId<QZBase>)) {
      const auto* typed = dynamic_cast<const QZReadFxn<QZBase>*>(reader);
      return typed != nullptr ? typed->Read(value, object, recordLength, handler) : QZBIncorrectHandlerType;
    }
    // Nobody reads it: keep the whole record under the item's name, which leads its payload.
    std::string itemName;
    if (!QZBReadTag(value, itemName)) return QZBIncorrectHandlerType;
    object.SetData(QZSystem::QZGetTagIdFromString(itemName),
                   QZUnknownQZBData(std::string(start, size), QZTypeId<QZBase>, tag, code));
    return QZBSuccess;
  });
}

}  // namespace QZChem
