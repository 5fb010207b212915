/*
 * Holds record payloads in memory for both directions. When reading, an outermost payload is
 * pulled in chunks into a pooled buffer, and windows then narrow one stream over it for each
 * nested record. When writing, bytes collect in a scratch stream's window and spill into a string,
 * and a record's length is filled in once its payload is complete. The pools and the nesting depth
 * live in one state per calling thread, so they need no locks.
 */
#include "chem/binary/payload_stream.h"

#include <algorithm>
#include <typeinfo>

#include "platform/thread_local.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

// Streams kept for reuse by one thread; a few cover the usual nesting.
constexpr std::size_t kPooledStreams = 4;
// A scratch stream or payload buffer that held more than this gives its memory back
// when returned.
constexpr std::size_t kKeptSpill = std::size_t{1} << 20;
// The first chunk of an outermost payload; later chunks double what arrived so far.
constexpr std::size_t kFirstChunk = std::size_t{1} << 16;

template <class Stream>
class StreamPool {
 public:
  // An empty pool makes a new stream, so nesting deeper than the pool size still works.
  std::unique_ptr<Stream> Take() {
    if (free_.empty()) return std::make_unique<Stream>();
    std::unique_ptr<Stream> stream = std::move(free_.back());
    free_.pop_back();
    return stream;
  }
  // When the pool is full, the stream is destroyed as the parameter goes out of scope.
  void Give(std::unique_ptr<Stream> stream) {
    if (free_.size() < kPooledStreams) free_.push_back(std::move(stream));
  }

 private:
  std::vector<std::unique_ptr<Stream>> free_;
};

}  // namespace

struct QZBScratch::Pool : StreamPool<QZBScratchStream> {};

namespace {

struct ThreadState {
  unsigned depth = 0;
  StreamPool<QZBOwnedPayload::Parts> payloads;
  QZBScratch::Pool scratch;
};

ThreadState& State() { return QZPlatform::QZThreadValue<ThreadState>::Get(); }

}  // namespace

// ---------------------------------------------------------------- QZBPayloadStream

void QZBPayloadStream::Open(const char* data, std::size_t length) {
  // The window only ever reads the data; the base keeps one pointer type for input and
  // output.
  start = cur = const_cast<char*>(data);
  end = cur + length;
  enclosingEnd_ = nullptr;
  position = 0;
  cachedSize = static_cast<int64_t>(length);
  sizeKnown = true;
  atEnd = true;  // nothing comes after the data
}

// Ends reading at the current payload's end. Moving past it would hand out bytes of the enclosing
// payload.
bool QZBPayloadStream::refill() {
  cur = end;
  atEnd = true;
  return false;
}

QZBPayloadWindow::QZBPayloadWindow(QZBPayloadStream& in, std::size_t length) noexcept
    : in_(in), outerEnd_(in.end), outerEnclosingEnd_(in.enclosingEnd_) {
  // With cur at 10, end at 100 and a length of 20, end becomes 30 and enclosingEnd_ 100, so
  // EnclosingRemaining() gives 70.
  in.enclosingEnd_ = in.end;
  in.end = in.cur + length;
}

QZBPayloadWindow::~QZBPayloadWindow() {
  // Must run before end is restored, or cur would jump to the end of the outer payload.
  in_.cur = in_.end;
  in_.end = outerEnd_;
  in_.enclosingEnd_ = outerEnclosingEnd_;
  in_.atEnd = true;
}

// ---------------------------------------------------------------- QZBOwnedPayload

QZBOwnedPayload::QZBOwnedPayload() : parts_(State().payloads.Take()) {}

QZBOwnedPayload::~QZBOwnedPayload() {
  // Drops the stream's pointers into the buffer before that memory may be freed and the parts are
  // reused.
  parts_->stream.Open(nullptr, 0);
  if (parts_->bytes.capacity() > kKeptSpill) std::vector<char>().swap(parts_->bytes);
  State().payloads.Give(std::move(parts_));
}

bool QZBOwnedPayload::Read(QZPlatform::qzistream& in, std::uint64_t length, std::uint64_t maxSize,
                           std::uint64_t* arrived) {
  if (arrived != nullptr) *arrived = 0;
  if (length > maxSize) {
    QZSystem::QZGlobalErrorHandler.Warning("QZB record of %llu bytes exceeds the maximum record size of %llu bytes",
                                           static_cast<unsigned long long>(length),
                                           static_cast<unsigned long long>(maxSize));
    return false;
  }
  const auto total = static_cast<std::size_t>(length);
  std::vector<char>& bytes = parts_->bytes;
  // The buffer grows with what arrives, not with what the length claims.
  std::size_t have = 0;
  while (have < total) {
    // A length of 200000 arrives as chunks of 65536, 65536 and 68928. A huge claimed length with
    // little data behind it costs only the first chunk.
    const std::size_t chunk = std::min(total - have, std::max(kFirstChunk, have));
    bytes.resize(have + chunk);
    const std::size_t got = in.read(bytes.data() + have, chunk);
    have += got;
    if (arrived != nullptr) *arrived = have;
    if (got < chunk) return false;
  }
  // Opened only after the last resize, which may move the buffer.
  parts_->stream.Open(bytes.data(), total);
  return true;
}

// ---------------------------------------------------------------- QZBScratchStream

bool QZBScratchStream::flush() {
  // Size() stays the same, because the bytes only move from the window to the string. Offsets
  // taken earlier therefore stay valid.
  const auto count = static_cast<std::size_t>(cur - start);
  spilled_.append(start, count);
  position += static_cast<int64_t>(count);
  cur = start;
  return true;
}

bool QZBScratchStream::WriteTo(QZPlatform::qzostream& out) const {
  return QZBWriteBytes(out, spilled_.data(), spilled_.size()) &&
         QZBWriteBytes(out, start, static_cast<std::size_t>(cur - start));
}

// The reference shows later writes only after another flush, and Reset or Truncate changes what it
// holds.
const std::string& QZBScratchStream::Bytes() {
  flush();
  return spilled_;
}

void QZBScratchStream::Reset() {
  if (spilled_.capacity() > kKeptSpill)
    std::string().swap(spilled_);
  else
    spilled_.clear();
  cur = start;
  position = 0;
}

void QZBScratchStream::Truncate(std::uint64_t size) {
  const std::size_t spilled = spilled_.size();
  // With 100 bytes spilled and 20 in the window, a size of 110 keeps 10 window bytes, while a size
  // of 60 cuts the string and empties the window.
  if (size >= spilled) {
    cur = start + static_cast<std::size_t>(size - spilled);
    return;
  }
  spilled_.resize(static_cast<std::size_t>(size));
  position = static_cast<int64_t>(spilled_.size());
  cur = start;
}

// The kept byte must already be written at this offset. Only bytes after it move, so the length
// offsets of enclosing records, which lie earlier, stay right.
void QZBScratchStream::PutLength(std::uint64_t at) {
  const std::uint64_t length = Size() - at - 1;
  std::uint8_t code[10];
  const std::size_t n = QZBEncodeDataLength(length, code);
  const std::size_t spilled = spilled_.size();
  // Works inside the window only if the kept byte has not been spilled and the n - 1 extra code
  // bytes fit.
  if (at >= spilled && static_cast<std::size_t>(end - cur) >= n - 1) {
    char* place = start + static_cast<std::size_t>(at - spilled);
    if (n > 1) std::memmove(place + n, place + 1, static_cast<std::size_t>(length));
    std::memcpy(place, code, n);
    cur += n - 1;
    return;
  }
  // Brings the whole record into the string, since it may straddle string and window.
  flush();
  if (n > 1) spilled_.insert(static_cast<std::size_t>(at) + 1, n - 1, '\0');
  std::memcpy(spilled_.data() + at, code, n);
  position = static_cast<int64_t>(spilled_.size());
}

QZBScratch::QZBScratch() : pool_(State().scratch), stream_(pool_.Take()) {}

QZBScratch::~QZBScratch() {
  // Take hands streams out as they are, so they must be emptied before they go back.
  stream_->Reset();
  pool_.Give(std::move(stream_));
}

// ---------------------------------------------------------------- QZBRecordWriter

QZBRecordWriter::QZBRecordWriter(QZPlatform::qzostream& out, const char* tag, std::uint8_t code)
    : tag_(tag), out_(out), code_(code) {
  // The class is final: its type id tells it without a walk through the hierarchy.
  if (typeid(out) == typeid(QZBScratchStream)) {
    payload_ = &static_cast<QZBScratchStream&>(out);
    BeginInPlace();
    return;
  }
  gathered_.emplace();
  payload_ = &**gathered_;
}

bool QZBRecordWriter::Finish() {
  // Set first because from here on Finish itself drops a failed record in place, and the
  // destructor must not truncate again.
  finished_ = true;
  if (gathered_) {
    if (payload_->Empty()) return true;
    const bool tag = code_ != 0 ? QZBWriteBytes(out_, &code_, 1) : QZBWriteTag(out_, tag_);
    return tag && QZBWritePayloadLength(out_, payload_->Size(), tag_) && payload_->WriteTo(out_);
  }
  const std::uint64_t size = payload_->Size();
  // If the record starts at 10 with a one-byte code, the length byte is at 11 and a size of 12
  // means an empty payload. Without a tag lengthAt_ is meaningless, so that test comes first.
  if (!tagWritten_ || size == lengthAt_ + 1 || !QZBPayloadFits(size - lengthAt_ - 1, tag_)) {
    // Without a tag, nothing but payload can follow mark_, so any growth counts as a failure.
    const bool empty = tagWritten_ ? size == lengthAt_ + 1 : size == mark_;
    payload_->Truncate(mark_);
    return empty;
  }
  payload_->PutLength(lengthAt_);
  return true;
}

// ---------------------------------------------------------------- QZBNestingLevel

QZBNestingLevel::QZBNestingLevel(unsigned maxDepth) : depth_(State().depth), exceeded_(++depth_ > maxDepth) {
  if (exceeded_) QZSystem::QZGlobalErrorHandler.Warning("QZB records nested deeper than %u levels", maxDepth);
}

// Runs for exceeded levels too, as the constructor raises the depth either way.
QZBNestingLevel::~QZBNestingLevel() { --depth_; }

}  // namespace QZChem
