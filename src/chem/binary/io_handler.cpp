/*
 * Holds the record functions registered with a handler, looks them up by tag and object type, and
 * reads single records through them. The owning lists decide precedence by their order, while side
 * indexes hold raw pointers into those lists, so a change to the reader or writer list must be
 * followed by an update of its index. ReadRecord takes a record's head, checks the nesting depth,
 * picks a reader and hands the payload to the caller's target, which also receives records that
 * nobody reads. A process-wide list of callbacks, guarded by its own mutex, fills handlers with
 * record kinds.
 */
#include "chem/binary/io_handler.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "chem/binary/payload_stream.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using QZSystem::QZGlobalErrorHandler;

// The hash of a record tag: tags are short and differ in their length, their first or
// their last bytes.
std::size_t TagHash(std::string_view tag) noexcept {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  // Tags under 8 bytes leave the rest of both words zero, and nothing outside the tag is read. For
  // the 9 bytes of QZConfPOD, head takes bytes 0 to 7 and tail bytes 1 to 8. Long tags of equal
  // length that differ only in the middle collide, which SlotOf resolves by comparing the tags
  // themselves.
  const std::size_t n = std::min<std::size_t>(tag.size(), 8);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n != 0) {
    std::memcpy(&head, tag.data(), n);
    std::memcpy(&tail, tag.data() + tag.size() - n, n);
  }
  const std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ tag.size()) * 0xFF51AFD7ED558CCDull;
  // Multiplying carries differences upwards, but SlotOf keeps only the low bits, so high bits are
  // folded back down.
  return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

// A record tag has at most 1023 bytes, as the tag readers take them.
bool TagFits(const char* tag, const char* kind) {
  if (std::strlen(tag) <= QZBMaxTagNameLength) return true;
  QZGlobalErrorHandler.Error("Attempt to register %s function which has a tag length of > 1024 bytes", kind);
  return false;
}

// Appends a clone of fxn to the list, or puts it in place of the default.
template <class Fxn, class Default>
bool Add(std::vector<std::unique_ptr<Fxn>>& list, std::unique_ptr<Default>& current, const Fxn& fxn, bool asDefault,
         const char* kind) {
  if (!TagFits(fxn.GetTag(), kind)) return false;
  if (!asDefault) {
    list.push_back(fxn.Clone());
    return true;
  }
  // Checked before cloning, so a function of the wrong class leaves the current default in place.
  // The static_cast below relies on Clone answering an object of fxn's own class.
  if (dynamic_cast<const Default*>(&fxn) == nullptr) return false;
  current.reset(static_cast<Default*>(fxn.Clone().release()));
  return true;
}

// Replaces in place, so the entry keeps its precedence over later ones. With tag "A" and a fxn
// tagged "B", the first "A" of fxn's type gives way to "B". The old function is destroyed, which
// leaves pointers in the caller's index dangling until it is rebuilt.
template <class Fxn>
bool Replace(std::vector<std::unique_ptr<Fxn>>& list, const Fxn& fxn, std::string_view tag) {
  const std::string_view wanted = tag.empty() ? std::string_view(fxn.GetTag()) : tag;
  for (auto& entry : list) {
    if (entry->GetType() != fxn.GetType() || wanted != entry->GetTag()) continue;
    // The clone exists before reset destroys the old entry, so fxn may be that very entry.
    entry.reset(static_cast<Fxn*>(fxn.Clone().release()));
    return true;
  }
  return false;
}

// Looks only through the given list: a function installed as the default is not found.
template <class Fxn>
bool Has(const std::vector<std::unique_ptr<Fxn>>& list, const Fxn& fxn) {
  for (const auto& entry : list)
    if (entry->GetType() == fxn.GetType() && std::strcmp(entry->GetTag(), fxn.GetTag()) == 0) return true;
  return false;
}

template <class Fxn>
void CloneInto(std::vector<std::unique_ptr<Fxn>>& to, const std::vector<std::unique_ptr<Fxn>>& from) {
  // With room reserved in an empty target, emplace_back does not reallocate, so no released
  // pointer can be lost to a failed allocation.
  to.reserve(from.size());
  for (const auto& fxn : from) to.emplace_back(static_cast<Fxn*>(fxn->Clone().release()));
}

struct DefaultInitializers {
  std::mutex lock;
  std::vector<QZBinaryDefaultInitializer> callbacks;
};

DefaultInitializers& Initializers() {
  // Built on the first call, so a static initialiser in another translation unit can register
  // whatever the order of initialisation.
  static DefaultInitializers list;
  return list;
}

}  // namespace

QZBReturn QZDefaultReader::Read(QZPlatform::qzistream& in, std::uint64_t length) const {
  return in.skip(static_cast<int64_t>(length)) ? QZBSuccess : QZBIncorrectSize;
}

// ---------------------------------------------------------------- QZBinaryIOHandler

QZBinaryIOHandler::QZBinaryIOHandler()
    : defaultReader_(std::make_unique<QZDefaultReader>()), defaultWriter_(std::make_unique<QZDefaultWriter>()) {}

QZBinaryIOHandler::~QZBinaryIOHandler() = default;

void QZBinaryIOHandler::Clear() {
  readers_.clear();
  readerIndex_.clear();
  tagSlots_.clear();
  // Goes back to zero together with the table, because IndexReader decides from both whether to
  // grow.
  taggedSlots_ = 0;
  writers_.clear();
  writerIndex_.clear();
  dataWriters_.clear();
  defaultReader_ = std::make_unique<QZDefaultReader>();
  defaultWriter_ = std::make_unique<QZDefaultWriter>();
}

QZBinaryIOHandler* QZBinaryIOHandler::CreateCopy() const {
  auto copy = std::make_unique<QZBinaryIOHandler>();
  copy->ReplaceData(*this);
  CloneInto(copy->readers_, readers_);
  // The index is rebuilt from the clones; copied entries would point at the functions of the
  // source handler.
  copy->IndexReaders();
  CloneInto(copy->writers_, writers_);
  copy->IndexWriters();
  CloneInto(copy->dataWriters_, dataWriters_);
  copy->defaultReader_.reset(static_cast<QZDefaultReadFxn*>(defaultReader_->Clone().release()));
  copy->defaultWriter_.reset(static_cast<QZDefaultWriteFxn*>(defaultWriter_->Clone().release()));
  copy->maxRecordSize_ = maxRecordSize_;
  copy->maxDepth_ = maxDepth_;
  return copy.release();
}

bool QZBinaryIOHandler::AddReader(const QZReadFxnBase& fxn, bool asDefault) {
  // Add also succeeds when it only exchanges the default. A grown list is the sign that there is a
  // new entry to index.
  const std::size_t before = readers_.size();
  if (!Add(readers_, defaultReader_, fxn, asDefault, "reader")) return false;
  if (readers_.size() != before) {
    const QZReadFxnBase* added = readers_.back().get();
    IndexReader(*added);
  }
  return true;
}

bool QZBinaryIOHandler::AddWriter(const QZWriteFxnBase& fxn, bool asDefault) {
  const std::size_t before = writers_.size();
  if (!Add(writers_, defaultWriter_, fxn, asDefault, "writer")) return false;
  if (writers_.size() != before) writerIndex_.push_back(Indexed(*writers_.back()));
  return true;
}

bool QZBinaryIOHandler::AddDataWriter(const QZDataWriteFxn& fxn) {
  if (!TagFits(fxn.GetTag(), "writer")) return false;
  dataWriters_.emplace_back(static_cast<QZDataWriteFxn*>(fxn.Clone().release()));
  return true;
}

bool QZBinaryIOHandler::ReplaceReader(const QZReadFxnBase& fxn, std::string_view tag) {
  if (!Replace(readers_, fxn, tag)) return false;
  IndexReaders();  // the new reader may have another tag than the one it replaces
  return true;
}

// Files the readers in list order, on which the precedence within a tag rests. The cleared table
// has size 0, so the first IndexReader call allocates it anew.
void QZBinaryIOHandler::IndexReaders() {
  readerIndex_.clear();
  tagSlots_.clear();
  taggedSlots_ = 0;
  for (const auto& reader : readers_) IndexReader(*reader);
}

bool QZBinaryIOHandler::ReplaceWriter(const QZWriteFxnBase& fxn, std::string_view tag) {
  if (!Replace(writers_, fxn, tag)) return false;
  IndexWriters();
  return true;
}

// A data writer for values of type X carries the same type id as a writer of objects of kind X.
// The flag lets FindWriter pass over the former before its static_cast.
QZBinaryIOHandler::IndexedWriter QZBinaryIOHandler::Indexed(const QZWriteFxnBase& writer) {
  return {writer.GetType(), &writer, dynamic_cast<const QZDataWriteFxn*>(&writer) != nullptr};
}

void QZBinaryIOHandler::IndexWriters() {
  writerIndex_.clear();
  for (const auto& writer : writers_) writerIndex_.push_back(Indexed(*writer));
}

bool QZBinaryIOHandler::HasReader(const QZReadFxnBase& fxn) const { return Has(readers_, fxn); }

bool QZBinaryIOHandler::HasWriter(const QZWriteFxnBase& fxn) const { return Has(writers_, fxn); }

const QZReadFxnBase* QZBinaryIOHandler::FindReader(std::string_view tag, std::uint64_t type) const {
  // SlotOf needs a table with at least one free slot, so an empty one must be caught here.
  if (tagSlots_.empty()) return nullptr;
  const std::uint32_t first = tagSlots_[SlotOf(tag)];
  if (first == 0) return nullptr;
  // The chain links the readers of one tag in registration order, whatever their types, so the
  // first match is the earliest registered.
  for (std::uint32_t k = first - 1; k != kNoReader; k = readerIndex_[k].next)
    if (readerIndex_[k].type == type) return readerIndex_[k].reader;
  return nullptr;
}

std::size_t QZBinaryIOHandler::SlotOf(std::string_view tag) const noexcept {
  // The mask works because the size is a power of two, and the probing ends because at least half
  // the slots are free. With 256 slots, a tag that hashes to a taken slot 255 goes on at slot 0.
  const std::size_t mask = tagSlots_.size() - 1;
  std::size_t at = TagHash(tag) & mask;
  while (tagSlots_[at] != 0 && readerIndex_[tagSlots_[at] - 1].tag != tag) at = (at + 1) & mask;
  return at;
}

void QZBinaryIOHandler::IndexReader(const QZReadFxnBase& reader) {
  const std::string_view tag = reader.GetTag();
  // Keeps the table at most half full: with 256 slots, the check passes for 127 tags and doubles
  // the table once 128 are filed.
  if (2 * (taggedSlots_ + 1) > tagSlots_.size()) {
    // Twice the size, the tags filed again. The first table holds the tags of the
    // standard setup (about a hundred) without growing: every stream builds a handler,
    // and filing them again through four smaller tables took a tenth of a first read.
    std::vector<std::uint32_t> old(std::max<std::size_t>(256, 2 * tagSlots_.size()), 0);
    old.swap(tagSlots_);
    for (const std::uint32_t first : old)
      if (first != 0) tagSlots_[SlotOf(readerIndex_[first - 1].tag)] = first;
  }
  // Room for the readers of the standard setup at once.
  if (readerIndex_.empty()) readerIndex_.reserve(std::max<std::size_t>(128, readers_.size()));
  const auto place = static_cast<std::uint32_t>(readerIndex_.size());
  readerIndex_.push_back({tag, reader.GetType(), &reader, kNoReader});
  // Taken only after the table may have grown, since growing would leave the reference dangling.
  std::uint32_t& slot = tagSlots_[SlotOf(tag)];
  if (slot == 0) {
    slot = place + 1;
    ++taggedSlots_;
    return;
  }
  // A known tag: the reader goes to the end of its chain. If places 3 and 7 share a tag, the slot
  // holds 4 and entry 3 links to 7.
  std::uint32_t last = slot - 1;
  while (readerIndex_[last].next != kNoReader) last = readerIndex_[last].next;
  readerIndex_[last].next = place;
}

const QZDataWriteFxn* QZBinaryIOHandler::FindDataWriter(std::uint64_t itemType) const {
  for (const auto& writer : dataWriters_)
    if (writer->GetType() == itemType) return writer.get();
  return nullptr;
}

// ---------------------------------------------------------------- default initialisers

void QZRegisterBinaryDefaultInitializer(QZBinaryDefaultInitializer callback) {
  DefaultInitializers& list = Initializers();
  std::lock_guard<std::mutex> guard(list.lock);
  list.callbacks.push_back(callback);
}

unsigned QZGetNumBinaryDefaultInitializers() {
  DefaultInitializers& list = Initializers();
  std::lock_guard<std::mutex> guard(list.lock);
  return static_cast<unsigned>(list.callbacks.size());
}

void QZRunBinaryDefaultInitializers(QZBinaryIOHandler& handler) {
  // The callbacks run on a copy, without the lock, so one of them may register another without
  // deadlock. A callback added meanwhile is not run for this handler.
  std::vector<QZBinaryDefaultInitializer> callbacks;
  {
    DefaultInitializers& list = Initializers();
    std::lock_guard<std::mutex> guard(list.lock);
    callbacks = list.callbacks;
  }
  // A callback that needs one registered after it succeeds on the second pass.
  std::vector<QZBinaryDefaultInitializer> failed;
  for (QZBinaryDefaultInitializer callback : callbacks)
    if (!callback(handler)) failed.push_back(callback);
  for (QZBinaryDefaultInitializer callback : failed)
    if (!callback(handler)) QZGlobalErrorHandler.Warning("Default Initializer failed during setup.");
}

// ---------------------------------------------------------------- reading one record

namespace QZBDetail {

namespace {

// QZBReadRecordHead for a payload read in place: the tag stays where it stands.
QZBReturn ParseRecordHead(QZBPayloadStream& in, std::string_view& tag, std::uint8_t& code, std::uint64_t& length) {
  if (in.ParseTag(tag, code) != QZBTagRead::Read || (code == 0 && tag.empty())) return QZBReadTagFailed;
  // A length of 0 is refused like an unreadable one; the stream's end state picks the code.
  if (!in.ParseLength(length) || length == 0) return in.eof() ? QZBEndOfFile : QZBReadLengthFailed;
  return QZBSuccess;
}

}  // namespace

QZBReturn ReadRecord(QZPlatform::qzistream& in, std::uint64_t type, const QZBinaryIOHandler& handler,
                     RecordTarget& target, const QZReadFxnBase* known) {
  std::string_view tag;
  // Owns the tag's bytes when the input is no in-memory payload; tag then views it.
  std::string tagStorage;
  std::uint8_t code;
  std::uint64_t length;
  QZBReturn head;
  // Nested records are read from a payload in memory (the class is final).
  if (typeid(in) == typeid(QZBPayloadStream)) {
    head = ParseRecordHead(static_cast<QZBPayloadStream&>(in), tag, code, length);
  } else {
    head = QZBReadRecordHead(in, tagStorage, code, length);
    tag = tagStorage;
  }
  if (head != QZBSuccess) return head;
  // Must stay in scope until the payload is handled, so that records nested in it count as deeper.
  const QZBNestingLevel level(handler.GetMaxDepth());
  if (level.Exceeded()) return QZBCheckFailed;
  // Only the tag is compared here; the target checks that the reader suits its kind of object.
  const bool isKnown = known != nullptr && tag == std::string_view(known->GetTag());
  if (const QZReadFxnBase* reader = isKnown ? known : handler.FindReader(tag, type))
    return QZBWithPayload(in, length, handler.GetMaxRecordSize(),
                          [&](QZBPayloadStream& payload) { return target.Read(*reader, payload, length); });
  // Nobody reads it: keep it whole.
  const QZBReturn kept = QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    target.Keep(QZUnknownQZBData(std::string(payload.Data(), payload.Remaining()), type, std::string(tag), code));
    return QZBSuccess;
  });
  // The lambda itself answers success, so any other code means that the payload could not be
  // fetched.
  return kept == QZBSuccess ? QZBSuccess : QZBReadLengthFailed;
}

}  // namespace QZBDetail

}  // namespace QZChem
