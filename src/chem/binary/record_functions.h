#pragma once
// Reusable record functions, parameterised by the kind of object they serve:
//
//   QZGroupReadFxn<T,U>      a record whose payload is a run of records, read as records
//                            of a U into the same object
//   QZBasePODReadFxn<T>      the "QZBasePOD" record: the object's generic-data block
//   QZBaseWriteFxn<T>        writes it (QZBasePODWriteFxn for plain QZBase objects)
//   QZCollectWriteFxn<T>     one record holding what its child writers write, in order,
//                            optionally compressed; no record when they write nothing
//   QZTransmogWriteFxn<T,U>  writes the object with the first writer of its base kind U
//   QZWriteOneFxn<T>         keeps the output of the first child that writes anything
//   QZUnknownDataWriteFxn<T> writes back the records kept unread while reading a T
//   QZBaseQZBReadFxn<T>,     a generic-data item whose value is an object: the record
//   QZBaseQZBWriteFxn<T>     holds the item's name and the value's own record
//
// Record kinds are assembled from these in handler_setup.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/binary/generic_data.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/record_framing.h"
#include "system/base.h"
#include "system/base_data.h"
#include "system/tags.h"

namespace QZChem {

// ---------------------------------------------------------------- readers

// Reads the nested records of its payload into the same object, as records of a U, as
// long as they succeed; answers the last code (0 for an empty payload).
template <class T, class U>
class QZGroupReadFxn final : public QZReadFxn<T> {
 public:
  // The tag is not copied: it must live as long as the function and its clones.
  explicit QZGroupReadFxn(const char* tag) : tag_(tag) {}

  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZGroupReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, T& object, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
      QZBReturn result = QZBSuccess;
      while (result == QZBSuccess && !payload.eof())
        result = QZBinaryReadObject<U>(payload, static_cast<U&>(object), handler);
      return result;
    });
  }

 private:
  const char* tag_;
};

// Appends the items of the "QZBasePOD" record's block to the object.
template <class T>
class QZBasePODReadFxn final : public QZReadFxn<T> {
 public:
  const char* GetTag() const override { return "QZBasePOD"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZBasePODReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, T& object, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    return QZBReadGenericData(in, object, length, handler);
  }
};

// How a typed-pair record makes, writes and reads a value of T. Kinds whose value is
// not itself the object written (molecule handles) specialise it.
template <class T>
struct QZBValueTraits {
  static T MakeEmpty() { return T(); }
  static bool Write(QZPlatform::qzostream& out, const T& value, const QZBinaryIOHandler& handler) {
    return QZBinaryWriteObject<T>(out, value, handler);
  }
  static QZBReturn Read(QZPlatform::qzistream& in, T& value, const QZBinaryIOHandler& handler) {
    return QZBinaryReadObject<T>(in, value, handler);
  }
};

// Reads a generic-data item whose value is a T: the item's name, then the value's
// record; the value is appended to the object under that name. A payload that ends
// after the name gives an empty value; a name that cannot be read gives 6; a value that
// cannot be read gives its code, and nothing is appended.
template <class T>
class QZBaseQZBReadFxn final : public QZReadFxn<QZSystem::QZBase> {
 public:
  explicit QZBaseQZBReadFxn(std::string tag) : tag_(std::move(tag)) {}

  const char* GetTag() const override { return tag_.c_str(); }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZBaseQZBReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZSystem::QZBase& object, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    if (length == 0) return QZBSuccess;
    return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
      std::string name;
      std::uint8_t code;
      const QZBTagRead tag = QZBReadTagEx(payload, name, code);
      if (tag == QZBTagRead::Failed) return QZBReadTagFailed;
      T value = QZBValueTraits<T>::MakeEmpty();
      if (tag == QZBTagRead::Read)
        if (const QZBReturn result = QZBValueTraits<T>::Read(payload, value, handler); result != QZBSuccess)
          return result;
      object.AddBaseData(
          std::make_unique<QZSystem::QZBaseDataT<T>>(QZSystem::QZGetTagIdFromString(name), std::move(value)));
      return QZBSuccess;
    });
  }

 private:
  std::string tag_;
};

// ---------------------------------------------------------------- writers

// Writes the object's generic data as a "QZBasePOD" record (nothing when it has none).
template <class T>
class QZBaseWriteFxn final : public QZWriteFxn<T> {
 public:
  const char* GetTag() const override { return "QZBasePOD"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZBaseWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const T& object, const QZBinaryIOHandler& handler) const override {
    return QZBWriteGenericData(out, object, "QZBasePOD", handler);
  }
};
using QZBasePODWriteFxn = QZBaseWriteFxn<QZSystem::QZBase>;

// Writes the payload gathered by a collecting writer as one record: nothing for an
// empty payload; the payload compressed with method when it is not null. False when
// compressing fails, the payload is too large or the stream took fewer bytes.
bool QZBWriteCollected(QZPlatform::qzostream& out, const char* tag, QZBScratchStream& payload, const char* method);

// One collecting write on this thread, while the object it writes does not change: its
// children may keep what they work out about the object under the span's number. A
// span's start and end both give a new number, so nothing kept outlives its span or is
// taken for a nested one's.
class QZBCollectSpan {
 public:
  QZBCollectSpan() noexcept;
  ~QZBCollectSpan();
  QZBCollectSpan(const QZBCollectSpan&) = delete;
  QZBCollectSpan& operator=(const QZBCollectSpan&) = delete;
};

// The number of this thread's innermost collecting write; 0 outside any.
std::uint64_t QZBCurrentCollectSpan() noexcept;

template <class T>
class QZCollectWriteFxn final : public QZWriteFxn<T> {
 public:
  // method is "gz" or "zstd"; it is used only when compress is set.
  explicit QZCollectWriteFxn(std::string tag, bool compress = false, std::string method = "gz")
      : compress_(compress), method_(std::move(method)), tag_(std::move(tag)), code_(QZBTagCodeFromName(tag_)) {}
  QZCollectWriteFxn(const QZCollectWriteFxn& other)
      : QZWriteFxn<T>(other), compress_(other.compress_), method_(other.method_), tag_(other.tag_), code_(other.code_) {
    for (const auto& child : other.children_) children_.push_back(child->CloneWriter());
  }
  QZCollectWriteFxn& operator=(const QZCollectWriteFxn&) = delete;

  // Appends a clone of child; children run in the order they were added.
  void AddChild(const QZWriteFxn<T>& child) { children_.push_back(child.CloneWriter()); }

  const char* GetTag() const override { return tag_.c_str(); }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZCollectWriteFxn>(*this); }
  // Stops at the first child that fails, and then writes nothing.
  bool Write(QZPlatform::qzostream& out, const T& object, const QZBinaryIOHandler& handler) const override {
    const QZBCollectSpan span;
    if (compress_) {
      QZBScratch payload;
      for (const auto& child : children_)
        if (!child->Write(*payload, object, handler)) return false;
      return QZBWriteCollected(out, tag_.c_str(), *payload, method_.c_str());
    }
    // Nested in a payload, the record goes straight into it.
    QZBRecordWriter record(out, tag_.c_str(), code_);
    for (const auto& child : children_)
      if (!child->Write(record.Payload(), object, handler)) return false;
    return record.Finish();
  }

 private:
  bool compress_;
  std::string method_;
  std::string tag_;
  std::uint8_t code_;  // the tag's built-in code, or 0
  std::vector<std::unique_ptr<QZWriteFxn<T>>> children_;
};

// Writes the object as a U, with the handler's first writer of that kind.
template <class T, class U>
class QZTransmogWriteFxn final : public QZWriteFxn<T> {
 public:
  const char* GetTag() const override { return ""; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZTransmogWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const T& object, const QZBinaryIOHandler& handler) const override {
    return QZBinaryWriteObject<U>(out, static_cast<const U&>(object), handler);
  }
};

// Tries its children in order and writes the output of the first that writes anything;
// a child that fails ends the call with false and nothing written.
template <class T>
class QZWriteOneFxn final : public QZWriteFxn<T> {
 public:
  // Appends a clone of child, shared with this function's clones.
  bool Add(const QZWriteFxn<T>& child) {
    children_.push_back(std::shared_ptr<const QZWriteFxn<T>>(child.CloneWriter()));
    return true;
  }

  const char* GetTag() const override { return "This tag should never end up in a file"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZWriteOneFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const T& object, const QZBinaryIOHandler& handler) const override {
    for (const auto& child : children_) {
      QZBScratch output;
      if (!child->Write(*output, object, handler)) return false;
      if (!output->Empty()) return output->WriteTo(out);
    }
    return true;
  }

 private:
  std::vector<std::shared_ptr<const QZWriteFxn<T>>> children_;
};

// Writes each QZUnknownQZBData item under "QZUnknownQZBData" whose object type is type,
// in the order they were kept, with its tag, length and payload as read. False when the
// stream took fewer bytes.
bool QZBWriteUnknownRecords(QZPlatform::qzostream& out, const QZSystem::QZBase& object, std::uint64_t type);

template <class T>
class QZUnknownDataWriteFxn final : public QZWriteFxn<T> {
 public:
  const char* GetTag() const override { return ""; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZUnknownDataWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const T& object, const QZBinaryIOHandler&) const override {
    return QZBWriteUnknownRecords(out, object, QZSystem::QZTypeId<T>);
  }
};

// Writes a generic-data item whose value is a T as one record: the item's name, then
// the value written by the handler's first writer of its kind.
template <class T>
class QZBaseQZBWriteFxn final : public QZDataWriteFxn {
 public:
  explicit QZBaseQZBWriteFxn(std::string tag) : tag_(std::move(tag)) {}

  const char* GetTag() const override { return tag_.c_str(); }
  std::uint64_t GetType() const override { return QZSystem::QZTypeId<T>; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZBaseQZBWriteFxn>(*this); }
  // Writes nothing for an item of another type.
  bool Write(QZPlatform::qzostream& out, const QZSystem::QZBaseData& item,
             const QZBinaryIOHandler& handler) const override {
    if (item.GetTypeId() != GetType()) return true;
    QZBScratch payload;
    return QZBWriteTag(*payload, QZSystem::QZGetTagName(item.GetTag())) &&
           QZBValueTraits<T>::Write(*payload, static_cast<const QZSystem::QZBaseDataT<T>&>(item).GetValue(),
                                    handler) &&
           QZBWriteTag(out, tag_.c_str()) && QZBWritePayloadLength(out, payload->Size(), tag_.c_str()) &&
           payload->WriteTo(out);
  }

 private:
  std::string tag_;
};

// Registers the functions of a kind stored as nothing but its generic data: a
// collecting writer of the tag whose one child writes the "QZBasePOD" record, a group
// reader of the tag that reads nested records as the same kind, and the "QZBasePOD"
// reader of the kind. The tag must live as long as the handler.
template <class T>
void QZBAddDataObjectFunctions(QZBinaryIOHandler& handler, const char* tag) {
  QZCollectWriteFxn<T> writer(tag);
  writer.AddChild(QZBaseWriteFxn<T>());
  handler.AddWriter(writer);
  handler.AddReader(QZGroupReadFxn<T, T>(tag));
  handler.AddReader(QZBasePODReadFxn<T>());
}

template <class T>
bool QZBinaryIOHandler::AddDataFunctions(QZBinaryIOHandler& handler, const char* tag) {
  const bool writer = handler.AddDataWriter(QZBaseQZBWriteFxn<T>(tag));
  const bool reader = handler.AddReader(QZBaseQZBReadFxn<T>(tag));
  return writer && reader;
}

}  // namespace QZChem
