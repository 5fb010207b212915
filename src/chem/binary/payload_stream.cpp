#include "chem/binary/payload_stream.h"

#include <algorithm>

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
  std::unique_ptr<Stream> Take() {
    if (free_.empty()) return std::make_unique<Stream>();
    std::unique_ptr<Stream> stream = std::move(free_.back());
    free_.pop_back();
    return stream;
  }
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

bool QZBPayloadStream::refill() {
  cur = end;
  atEnd = true;
  return false;
}

QZBPayloadWindow::QZBPayloadWindow(QZBPayloadStream& in, std::size_t length) noexcept
    : in_(in), outerEnd_(in.end), outerEnclosingEnd_(in.enclosingEnd_) {
  in.enclosingEnd_ = in.end;
  in.end = in.cur + length;
}

QZBPayloadWindow::~QZBPayloadWindow() {
  in_.cur = in_.end;
  in_.end = outerEnd_;
  in_.enclosingEnd_ = outerEnclosingEnd_;
  in_.atEnd = true;
}

// ---------------------------------------------------------------- QZBOwnedPayload

QZBOwnedPayload::QZBOwnedPayload() : parts_(State().payloads.Take()) {}

QZBOwnedPayload::~QZBOwnedPayload() {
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
    const std::size_t chunk = std::min(total - have, std::max(kFirstChunk, have));
    bytes.resize(have + chunk);
    const std::size_t got = in.read(bytes.data() + have, chunk);
    have += got;
    if (arrived != nullptr) *arrived = have;
    if (got < chunk) return false;
  }
  parts_->stream.Open(bytes.data(), total);
  return true;
}

// ---------------------------------------------------------------- QZBScratchStream

bool QZBScratchStream::flush() {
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

QZBScratch::QZBScratch() : pool_(State().scratch), stream_(pool_.Take()) {}

QZBScratch::~QZBScratch() {
  stream_->Reset();
  pool_.Give(std::move(stream_));
}

// ---------------------------------------------------------------- QZBNestingLevel

QZBNestingLevel::QZBNestingLevel(unsigned maxDepth) : depth_(State().depth), exceeded_(++depth_ > maxDepth) {
  if (exceeded_) QZSystem::QZGlobalErrorHandler.Warning("QZB records nested deeper than %u levels", maxDepth);
}

QZBNestingLevel::~QZBNestingLevel() { --depth_; }

}  // namespace QZChem
