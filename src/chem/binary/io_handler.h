#pragma once
// The registry that decides which function reads a record and which writes an object,
// and the two entry points through which everything is read and written.
//
// A record function is a small object identified by its tag (the record tag it reads or
// writes) and its type (the type id of the kind of object it reads into or writes
// from). A handler keeps ordered lists of clones of the functions registered with it:
// readers, writers and data writers (which write one generic-data item each), plus a
// default reader and writer. A new handler knows no record kinds; handler_setup.h fills
// it. The first reader registered for a tag and type, and the first writer registered
// for a type, are the ones used.
//
// Reading a record into an object of kind T (QZBinaryReadObject<T>): the first reader
// with the record's tag and T's type id consumes the payload; a record that no reader
// claims is kept on the object (QZUnknownQZBData) for a later write, unless the kind
// drops such records (QZBKeepsUnknownRecords).
//
// Handlers are filled once and then only read, by any number of threads. Limits of a
// handler: the largest outermost record it reads (1 GiB unless set) and how deeply
// records may nest (128 levels unless set), counted per thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "chem/binary/record_framing.h"
#include "chem/binary/unknown_record.h"
#include "platform/stream.h"
#include "system/base.h"
#include "system/base_data.h"
#include "system/type_id.h"

namespace QZChem {
class QZBinaryIOHandler;
}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZBinaryIOHandler, "class QZChem::QZBinaryIOHandler");

namespace QZChem {

// ---------------------------------------------------------------- record functions

// Readers derive from QZReadFxn<T>, whose type is the id of T, or from
// QZDefaultReadFxn, whose type is 0: the reading entry points take a reader of T's id
// for a QZReadFxn<T>.
class QZReadFxnBase {
 public:
  virtual ~QZReadFxnBase() = default;
  // The record tag, at most 1023 bytes.
  virtual const char* GetTag() const = 0;
  // The type id of the kind of object read into.
  virtual std::uint64_t GetType() const = 0;
  virtual std::unique_ptr<QZReadFxnBase> Clone() const = 0;

 protected:
  QZReadFxnBase() = default;
  QZReadFxnBase(const QZReadFxnBase&) = default;
  QZReadFxnBase& operator=(const QZReadFxnBase&) = default;
};

// Reads records into objects of kind T.
template <class T>
class QZReadFxn : public QZReadFxnBase {
 public:
  std::uint64_t GetType() const final { return QZSystem::QZTypeId<T>; }
  // Called with in at the first of the payload's length bytes, which is all in can
  // deliver; adds to the object and never clears it.
  virtual QZBReturn Read(QZPlatform::qzistream& in, T& object, std::uint64_t length,
                         const QZBinaryIOHandler& handler) const = 0;
};

// Writers derive from QZWriteFxn<T>, whose type is the id of T, from QZDataWriteFxn,
// whose type is that of the item values it writes, or from QZDefaultWriteFxn, whose type
// is 0: FindWriter takes a writer of T's id that is no data writer for a QZWriteFxn<T>.
class QZWriteFxnBase {
 public:
  virtual ~QZWriteFxnBase() = default;
  virtual const char* GetTag() const = 0;
  // The type id of the kind of object written (for data writers: of the item's value).
  virtual std::uint64_t GetType() const = 0;
  virtual std::unique_ptr<QZWriteFxnBase> Clone() const = 0;

 protected:
  QZWriteFxnBase() = default;
  QZWriteFxnBase(const QZWriteFxnBase&) = default;
  QZWriteFxnBase& operator=(const QZWriteFxnBase&) = default;
};

// Writes objects of kind T. A writer with nothing to say for an object writes nothing
// and answers true; false is a failure that stops the object's writing.
template <class T>
class QZWriteFxn : public QZWriteFxnBase {
 public:
  std::uint64_t GetType() const final { return QZSystem::QZTypeId<T>; }
  virtual bool Write(QZPlatform::qzostream& out, const T& object, const QZBinaryIOHandler& handler) const = 0;

  std::unique_ptr<QZWriteFxn> CloneWriter() const {
    return std::unique_ptr<QZWriteFxn>(static_cast<QZWriteFxn*>(Clone().release()));
  }
};

// Data writers: each writes the generic-data items whose value type is its type.
template <>
class QZWriteFxn<QZSystem::QZBaseData> : public QZWriteFxnBase {
 public:
  virtual bool Write(QZPlatform::qzostream& out, const QZSystem::QZBaseData& item,
                     const QZBinaryIOHandler& handler) const = 0;
};
using QZDataWriteFxn = QZWriteFxn<QZSystem::QZBaseData>;

// The default functions of a handler, with the tag "" and the type 0; no reading path
// calls the default reader.
class QZDefaultReadFxn : public QZReadFxnBase {
 public:
  const char* GetTag() const override { return ""; }
  std::uint64_t GetType() const final { return 0; }
  virtual QZBReturn Read(QZPlatform::qzistream& in, std::uint64_t length) const = 0;
};

class QZDefaultWriteFxn : public QZWriteFxnBase {
 public:
  const char* GetTag() const override { return ""; }
  std::uint64_t GetType() const final { return 0; }
  virtual bool Write(QZPlatform::qzostream& out, const QZBinaryIOHandler& handler) const = 0;
};

// Skips the payload: 0, or QZBIncorrectSize when the input ends first.
class QZDefaultReader final : public QZDefaultReadFxn {
 public:
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZDefaultReader>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, std::uint64_t length) const override;
};

// Writes nothing: true.
class QZDefaultWriter final : public QZDefaultWriteFxn {
 public:
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZDefaultWriter>(*this); }
  bool Write(QZPlatform::qzostream&, const QZBinaryIOHandler&) const override { return true; }
};

// ---------------------------------------------------------------- the handler

class QZBinaryIOHandler final : public QZSystem::QZBase {
 public:
  static constexpr std::uint64_t kDefaultMaxRecordSize = std::uint64_t{1} << 30;
  static constexpr unsigned kDefaultMaxDepth = 128;

  QZBinaryIOHandler();
  QZBinaryIOHandler(const QZBinaryIOHandler&) = delete;
  QZBinaryIOHandler& operator=(const QZBinaryIOHandler&) = delete;
  ~QZBinaryIOHandler() override;

  // Empties the lists and installs a fresh default reader and writer; the limits stay.
  void Clear() override;
  std::uint64_t GetTypeId() const override { return QZSystem::QZTypeId<QZBinaryIOHandler>; }
  bool IsOfType(std::uint64_t id) const override { return id == GetTypeId() || IsBaseType(id); }
  // A new handler with clones of every function in the same order, and the same limits.
  QZBinaryIOHandler* CreateCopy() const override;

  // Registers a clone of fxn at the end of its list, or as the default when asDefault is
  // set (a default must be a QZDefaultReadFxn or QZDefaultWriteFxn: false otherwise). A
  // tag of 1024 bytes or more is refused at error level ("Attempt to register reader
  // function which has a tag length of > 1024 bytes", or writer): false, nothing
  // registered. Registering the same tag and type twice is allowed.
  bool AddReader(const QZReadFxnBase& fxn, bool asDefault = false);
  bool AddWriter(const QZWriteFxnBase& fxn, bool asDefault = false);
  bool AddDataWriter(const QZDataWriteFxn& fxn);

  // Puts a clone of fxn in place of the first function of its type whose tag equals tag,
  // or fxn's own tag when tag is empty; false, and nothing added, when there is none.
  bool ReplaceReader(const QZReadFxnBase& fxn, std::string_view tag = {});
  bool ReplaceWriter(const QZWriteFxnBase& fxn, std::string_view tag = {});

  // True when a function with fxn's tag and type is registered.
  bool HasReader(const QZReadFxnBase& fxn) const;
  bool HasWriter(const QZWriteFxnBase& fxn) const;

  const QZDefaultReadFxn& GetDefaultReader() const noexcept { return *defaultReader_; }
  const QZDefaultWriteFxn& GetDefaultWriter() const noexcept { return *defaultWriter_; }
  // The lists in registration order.
  const std::vector<std::unique_ptr<QZReadFxnBase>>& GetReaders() const noexcept { return readers_; }
  const std::vector<std::unique_ptr<QZWriteFxnBase>>& GetWriters() const noexcept { return writers_; }
  const std::vector<std::unique_ptr<QZDataWriteFxn>>& GetDataWriters() const noexcept { return dataWriters_; }

  // The first reader with the tag and type, the first data writer of the item type; or
  // null.
  const QZReadFxnBase* FindReader(std::string_view tag, std::uint64_t type) const;
  const QZDataWriteFxn* FindDataWriter(std::uint64_t itemType) const;
  // The first writer of kind T, or null.
  template <class T>
  const QZWriteFxn<T>* FindWriter() const;

  std::uint64_t GetMaxRecordSize() const noexcept { return maxRecordSize_; }
  void SetMaxRecordSize(std::uint64_t bytes) noexcept { maxRecordSize_ = bytes; }
  unsigned GetMaxDepth() const noexcept { return maxDepth_; }
  void SetMaxDepth(unsigned levels) noexcept { maxDepth_ = levels; }

  // Registers everything the chemistry layer reads and writes (handler_setup.cpp).
  // Writers of multi-conformer molecules compress when compress is set, with zstd when
  // zstd is also set, else with gzip.
  static bool SetupChemHandlers(QZBinaryIOHandler& handler, bool compress, bool zstd);
  // The same, switched by two feature sets given as hexadecimal bit-vector texts.
  static bool SetupChemHandlersFromFeatures(QZBinaryIOHandler& handler, const std::string& readerFeatures,
                                            const std::string& writerFeatures);
  // Registers the data writer and then the reader of one typed-pair record
  // (record_functions.h).
  template <class T>
  static bool AddDataFunctions(QZBinaryIOHandler& handler, const char* tag);
  // Registers the functions of annotation items (annotation.cpp).
  static bool AddAnnotationFunctions(QZBinaryIOHandler& handler);

 private:
  // A reader with its tag and type, which never change, and the place in readerIndex_
  // of the next reader of its tag (kNoReader: none).
  struct IndexedReader {
    std::string_view tag;
    std::uint64_t type;
    const QZReadFxnBase* reader;
    std::uint32_t next;
  };
  static constexpr std::uint32_t kNoReader = 0xffffffffu;
  // The slot of the tag in tagSlots_, or the free slot where it goes.
  std::size_t SlotOf(std::string_view tag) const noexcept;
  // Files a reader under its tag.
  void IndexReader(const QZReadFxnBase& reader);
  // A writer with its type, which never changes.
  struct IndexedWriter {
    std::uint64_t type;
    const QZWriteFxnBase* writer;
    bool data;  // a data writer, whose type is that of item values
  };
  static IndexedWriter Indexed(const QZWriteFxnBase& writer);
  // Rebuilds the reader index from readers_ and writerIndex_ from writers_.
  void IndexReaders();
  void IndexWriters();

  std::vector<std::unique_ptr<QZReadFxnBase>> readers_;
  // FindReader's index into readers_: the readers in registration order, each linked
  // to the next of its tag, and an open-addressed table of the tags, a power of two in
  // size and at most half full, probed from the hash of the tag's ends, that holds one
  // more than the place of the tag's first reader (0: a free slot).
  std::vector<IndexedReader> readerIndex_;
  std::vector<std::uint32_t> tagSlots_;
  std::size_t taggedSlots_ = 0;
  std::vector<std::unique_ptr<QZWriteFxnBase>> writers_;
  // The writers in registration order: FindWriter's index into writers_.
  std::vector<IndexedWriter> writerIndex_;
  std::vector<std::unique_ptr<QZDataWriteFxn>> dataWriters_;
  std::unique_ptr<QZDefaultReadFxn> defaultReader_;
  std::unique_ptr<QZDefaultWriteFxn> defaultWriter_;
  std::uint64_t maxRecordSize_ = kDefaultMaxRecordSize;
  unsigned maxDepth_ = kDefaultMaxDepth;
};

template <class T>
const QZWriteFxn<T>* QZBinaryIOHandler::FindWriter() const {
  // A writer of T's id that is no data writer is a QZWriteFxn<T> (see QZWriteFxnBase).
  for (const IndexedWriter& entry : writerIndex_)
    if (entry.type == QZSystem::QZTypeId<T> && !entry.data) return static_cast<const QZWriteFxn<T>*>(entry.writer);
  return nullptr;
}

// ---------------------------------------------------------------- default initialisers

// Callbacks that fill a handler with every record kind the process knows: the
// chemistry setup first, then what other parts of the toolkit register.
using QZBinaryDefaultInitializer = bool (*)(QZBinaryIOHandler& handler);

// Appends a callback; called during static initialisation. Entries are never removed.
void QZRegisterBinaryDefaultInitializer(QZBinaryDefaultInitializer callback);
unsigned QZGetNumBinaryDefaultInitializers();
// Runs every callback in registration order, then once more each that answered false;
// one that fails again gives the warning "Default Initializer failed during setup.".
void QZRunBinaryDefaultInitializers(QZBinaryIOHandler& handler);

// ---------------------------------------------------------------- entry points

// Whether a read into an object of kind T keeps the records that no reader claims
// (the default) or consumes and drops them.
template <class T>
struct QZBKeepsUnknownRecords : std::true_type {};

namespace QZBDetail {

// What a record read does with its payload.
class RecordTarget {
 public:
  // Runs reader on the payload.
  virtual QZBReturn Read(const QZReadFxnBase& reader, QZPlatform::qzistream& payload, std::uint64_t length) = 0;
  // Takes a record that no reader claimed.
  virtual void Keep(const QZUnknownQZBData& record) = 0;

 protected:
  ~RecordTarget() = default;
};

QZBReturn ReadRecord(QZPlatform::qzistream& in, std::uint64_t type, const QZBinaryIOHandler& handler,
                     RecordTarget& target, const QZReadFxnBase* known = nullptr);

// Reads one record into an object of kind T. typedKnown, when given, is known as a
// reader of kind T: its records skip the check of the reader's kind.
template <class T>
QZBReturn ReadObject(QZPlatform::qzistream& in, T& object, const QZBinaryIOHandler& handler,
                     const QZReadFxnBase* known, const QZReadFxn<T>* typedKnown) {
  class Target final : public RecordTarget {
   public:
    Target(T& object, const QZBinaryIOHandler& handler, const QZReadFxn<T>* typedKnown)
        : object_(object), handler_(handler), typedKnown_(typedKnown) {}
    QZBReturn Read(const QZReadFxnBase& reader, QZPlatform::qzistream& payload, std::uint64_t length) override {
      // A reader of T's id is a QZReadFxn<T> (see QZReadFxnBase).
      const QZReadFxn<T>* typed = &reader == typedKnown_ ? typedKnown_
                                  : reader.GetType() == QZSystem::QZTypeId<T>
                                      ? static_cast<const QZReadFxn<T>*>(&reader)
                                      : nullptr;
      return typed != nullptr ? typed->Read(payload, object_, length, handler_) : QZBIncorrectHandlerType;
    }
    void Keep(const QZUnknownQZBData& record) override {
      if constexpr (QZBKeepsUnknownRecords<T>::value) QZBAttachUnknownData(record, object_);
    }

   private:
    T& object_;
    const QZBinaryIOHandler& handler_;
    const QZReadFxn<T>* typedKnown_;
  } target(object, handler, typedKnown);
  return ReadRecord(in, QZSystem::QZTypeId<T>, handler, target, known);
}

}  // namespace QZBDetail

// Reads one record into an object of kind T: 6 when no tag can be read (or the code 0
// comes with an empty name), 8 when the length is missing at the end of the input, 9
// for an empty payload, 2 past the nesting limit; else the reader's code, or 0 for a
// kept record (9 when its payload cannot be read whole). A caller that reads many
// records of one tag may pass known, the handler's first reader of that tag for T, and
// save the look-up; records of other tags are looked up as usual.
template <class T>
QZBReturn QZBinaryReadObject(QZPlatform::qzistream& in, T& object, const QZBinaryIOHandler& handler,
                             const QZReadFxnBase* known = nullptr) {
  return QZBDetail::ReadObject<T>(in, object, handler, known, nullptr);
}

// The same with the known reader already of kind T.
template <class T>
QZBReturn QZBinaryReadObject(QZPlatform::qzistream& in, T& object, const QZBinaryIOHandler& handler,
                             const QZReadFxn<T>& known) {
  return QZBDetail::ReadObject<T>(in, object, handler, &known, &known);
}

// Writes an object of kind T with the first writer of that kind, else with the default
// writer, and answers its result: false when it failed or the stream took fewer bytes.
template <class T>
bool QZBinaryWriteObject(QZPlatform::qzostream& out, const T& object, const QZBinaryIOHandler& handler) {
  if (const QZWriteFxn<T>* writer = handler.FindWriter<T>()) return writer->Write(out, object, handler);
  return handler.GetDefaultWriter().Write(out, handler);
}

}  // namespace QZChem
