#include "chem/binary/generic_data.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chem/binary/payload_stream.h"
#include "chem/binary/unknown_record.h"
#include "platform/half_float.h"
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

class BlockWriter {
 public:
  BlockWriter(QZPlatform::qzostream& out, const QZBinaryIOHandler& handler) : out_(out), handler_(handler) {}

  // False abandons the block: a length would not fit in 32 bits.
  bool Item(std::string_view name, const QZBaseData& item);

 private:
  bool Byte(std::uint8_t byte) { return QZBWriteBytes(out_, &byte, 1); }
  bool Length(std::uint64_t n, std::string_view name) { return QZBWritePayloadLength(out_, n, name.data()); }
  bool Bytes(const void* data, std::uint64_t n, std::string_view name, bool ownFlag = false) {
    return (!ownFlag || Byte(QZBNativeByteOrderFlag())) && Length(n, name) &&
           QZBWriteBytes(out_, data, static_cast<std::size_t>(n));
  }
  template <class E>
  bool Array(const QZBaseData& item, std::string_view name, bool ownFlag = false) {
    const auto& array = static_cast<const QZBaseDataTPtr<E*>&>(item);
    return Bytes(array.GetArray(), std::uint64_t{array.GetSize()} * sizeof(E), name, ownFlag);
  }
  template <class E>
  bool Vector(const QZBaseData& item, std::string_view name, bool ownFlag = false) {
    const auto& vector = static_cast<const QZBaseDataT<std::vector<E>>&>(item).GetValue();
    return Bytes(vector.data(), std::uint64_t{vector.size()} * sizeof(E), name, ownFlag);
  }
  template <class T>
  bool Scalar(const QZBaseData& item) {
    const T value = static_cast<const QZBaseDataT<T>&>(item).GetValue();
    return QZBWriteBytes(out_, &value, sizeof value);
  }
  bool Value(std::uint8_t code, const QZBaseData& item, std::string_view name);
  bool Tag(std::string_view name);
  bool Handled(std::string_view name, const void* record, std::uint64_t size);

  QZPlatform::qzostream& out_;
  const QZBinaryIOHandler& handler_;
};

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

bool BlockWriter::Tag(std::string_view name) {
  if (const std::uint8_t code = UnknownNameCode(name); code != 0) return Byte(code);
  return QZBWriteTag(out_, name.data());
}

bool BlockWriter::Handled(std::string_view name, const void* record, std::uint64_t size) {
  const std::string partner = std::string(kHandledPrefix).append(name);
  return Tag(name) && Byte(kHandled) && QZBWriteTag(out_, partner.c_str()) && Byte(kCharVector) &&
         Bytes(record, size, name);
}

bool BlockWriter::Value(std::uint8_t code, const QZBaseData& item, std::string_view name) {
  switch (code) {
    case kInt: return Scalar<int>(item);
    case kTrue: return Byte(1);
    case kBoolArray: return Array<bool>(item, name);
    case kFloat: return Scalar<float>(item);
    case kFloatArray: return Array<float>(item, name);
    case kCharArray: return Array<char>(item, name);
    case kUCharArray: return Array<unsigned char>(item, name);
    case kDouble: return Scalar<double>(item);
    case kString: {
      const std::string& text = static_cast<const QZBaseDataT<std::string>&>(item).GetValue();
      return Bytes(text.data(), text.size(), name);
    }
    case kDoubleArray: return Array<double>(item, name);
    case kHalfArray: return Array<QZHalfFloat>(item, name, true);
    case kIntArray: return Array<int>(item, name);
    case kUIntArray: return Array<unsigned int>(item, name);
    case kBoolVector: {
      const auto& flags = static_cast<const QZBaseDataT<std::vector<bool>>&>(item).GetValue();
      const std::vector<std::uint8_t> bytes(flags.begin(), flags.end());
      return Bytes(bytes.data(), bytes.size(), name);
    }
    case kCharVector: return Vector<char>(item, name);
    case kUCharVector: return Vector<unsigned char>(item, name);
    case kShortVector: return Vector<short>(item, name, true);
    case kUShortVector: return Vector<unsigned short>(item, name, true);
    case kIntVector: return Vector<int>(item, name);
    case kUIntVector: return Vector<unsigned int>(item, name);
    case kFloatVector: return Vector<float>(item, name);
    case kDoubleVector: return Vector<double>(item, name);
    case kHalfVector: return Vector<QZHalfFloat>(item, name, true);
    default: return true;
  }
}

bool BlockWriter::Item(std::string_view name, const QZBaseData& item) {
  const std::uint64_t type = item.GetTypeId();
  // Kept records of the record readers belong to the unknown-data writers.
  if (type == QZTypeId<QZUnknownQZBData> && name.starts_with(kKeptRecordPrefix)) return true;
  const std::uint8_t code = CodeOf(item);
  const QZDataWriteFxn* writer = nullptr;
  if (code == 0 && type != QZTypeId<QZUnknownQZBData>) {
    writer = handler_.FindDataWriter(type);
    if (writer == nullptr) return true;
  }
  // A reader takes every entry named "!HandledQZBTag:..." for the second half of a
  // handled item, and a handled item's second tag must fit too.
  const bool handled = code == 0;
  if (name.starts_with(kHandledPrefix) || name.size() > QZBMaxTagNameLength - (handled ? kHandledPrefix.size() : 0)) {
    QZGlobalErrorHandler.Warning("Generic data \"%s\" cannot be written to QZB: its tag name is reserved or too long",
                                 name.data());
    return true;
  }
  if (!handled) return Tag(name) && Byte(code) && Value(code, item, name);
  if (writer == nullptr) {
    const auto& kept = static_cast<const QZBaseDataT<QZUnknownQZBData>&>(item).GetValue();
    return !kept.IsValid() || Handled(name, kept.GetPayload().data(), kept.GetPayload().size());
  }
  QZBScratch record;
  if (!writer->Write(*record, item, handler_)) {
    QZGlobalErrorHandler.Warning("Warning: Failed to write QZBase data for tag %s.  Skipping...", name.data());
    return true;
  }
  const std::string& bytes = record->Bytes();
  return Handled(name, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- reading

class BlockReader {
 public:
  BlockReader(QZBPayloadStream& in, QZBase& object, const QZBinaryIOHandler& handler)
      : in_(in), object_(object), handler_(handler) {}

  QZBReturn Run();

 private:
  QZBReturn Entry();
  QZBReturn Value(std::uint8_t code, unsigned tag);

  bool Byte(std::uint8_t& byte) { return in_.read(&byte, 1) == 1; }
  // The length of a value that must lie within the block.
  bool Length(std::uint64_t& n) { return QZBReadDataLength(in_, QZBMaxDataLength, n) && n <= in_.Remaining(); }
  void Append(std::unique_ptr<QZBaseData> item) { object_.AddBaseData(std::move(item)); }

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
  bool swapInt_ = false;
  bool swapFloat_ = false;
  std::string name_;
};

QZBReturn BlockReader::Run() {
  std::uint8_t flag, marker;
  if (!Byte(flag) || !Byte(marker)) return QZBIncorrectSize;
  swapInt_ = QZBNeedsByteSwapFlag(flag);
  swapFloat_ = QZBNeedsByteSwap(marker);
  QZBReturn result = QZBSuccess;
  while (result == QZBSuccess && !in_.eof()) result = Entry();
  return result;
}

QZBReturn BlockReader::Entry() {
  std::uint8_t tagCode, code;
  if (!QZBReadTag(in_, name_, tagCode)) return QZBReadTagFailed;
  if (tagCode != 0 && name_.empty()) {
    if (tagCode > 127) return QZBReadTagFailed;
    name_ = std::string(kUnknownCodePrefix).append(std::to_string(tagCode));
  }
  if (!Byte(code)) return QZBIncorrectSize;
  if (std::string_view(name_).starts_with(kHandledPrefix)) return QZBReadHandledItem(in_, object_, handler_);
  if (code == kHandled) {
    std::string partner;
    std::uint8_t partnerCode;
    if (!QZBReadTag(in_, partner)) return QZBReadTagFailed;
    if (!Byte(partnerCode)) return QZBIncorrectSize;
    if (partnerCode != kCharVector) return QZBReadTagFailed;
    return QZBReadHandledItem(in_, object_, handler_);
  }
  return Value(code, QZSystem::QZGetTagIdFromString(name_));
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

bool QZBWriteGenericData(QZPlatform::qzostream& out, const QZBase& object, const char* tag,
                         const QZBinaryIOHandler& handler) {
  QZBScratch entries;
  {
    BlockWriter writer(*entries, handler);
    const std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> items(object.GetDataIter());
    for (; items->IsValid(); items->Next()) {
      const QZBaseData& item = *items->Target();
      const char* name = QZSystem::QZGetTagName(item.GetTag());
      if (*name != '\0' && !writer.Item(name, item)) return false;
    }
  }
  if (entries->Empty()) return true;
  if (tag != nullptr && *tag != '\0' &&
      !(QZBWriteTag(out, tag) && QZBWritePayloadLength(out, entries->Size() + 2, tag)))
    return false;
  const std::uint8_t order[2] = {QZBNativeByteOrderFlag(), QZBNativeByteOrderMarker()};
  return QZBWriteBytes(out, order, sizeof order) && entries->WriteTo(out);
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
    if (!QZBReadTag(value, tag, code) || (code == 0 && tag.empty())) return QZBReadTagFailed;
    std::uint64_t recordLength;
    if (!QZBReadDataLength(value, QZBMaxDataLength, recordLength) || recordLength == 0)
      return value.eof() ? QZBEndOfFile : QZBReadLengthFailed;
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
