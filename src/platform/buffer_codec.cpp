#include "platform/buffer_codec.h"

#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/gzip_stream.h"
#include "platform/memory_stream.h"
#include "platform/thread_local.h"

namespace QZPlatform {

namespace {

constexpr int ZstdLevel = 7;
// Decoded "gz" bytes are read straight into the output in steps of this size.
constexpr std::size_t GzReadStep = 65536;

// Input says how large its output will be (the zstd frame header, the gzip
// trailer), but it may lie: the claim sizes the output at once only as far as
// input of its length could plausibly expand.
constexpr std::size_t PlausibleRatio = 32;

enum class Method { Unknown, Gz, Zstd };

Method methodOf(const char* name) {
  if (name == nullptr) return Method::Unknown;
  if (std::strcmp(name, "gz") == 0) return Method::Gz;
  if (std::strcmp(name, "zstd") == 0) return Method::Zstd;
  return Method::Unknown;
}

// A zstd stream of one kind and its output buffer: one of each kind per thread.
template <class Stream, Stream* (*Create)(), std::size_t (*Free)(Stream*), std::size_t (*OutSize)()>
struct ZstdContext {
  Stream* stream = Create();
  std::size_t outSize = OutSize();
  std::unique_ptr<char[]> out{new char[outSize]};

  ZstdContext() = default;
  ZstdContext(const ZstdContext&) = delete;
  ZstdContext& operator=(const ZstdContext&) = delete;
  ~ZstdContext() { Free(stream); }
};

using ZstdCompressor = ZstdContext<ZSTD_CStream, ZSTD_createCStream, ZSTD_freeCStream, ZSTD_CStreamOutSize>;
using ZstdDecompressor = ZstdContext<ZSTD_DStream, ZSTD_createDStream, ZSTD_freeDStream, ZSTD_DStreamOutSize>;

template <class Context>
Context& threadContext() {
  static QZThreadLocal<Context> contexts;
  return contexts.Get();
}

bool compressGz(std::string& out, const void* data, std::size_t length) {
  // Both streams hold a 64 KB window: keep them off the caller's stack.
  auto text = std::make_unique<qzosstream>();
  auto gz = std::make_unique<qzogzstream>(text.get(), false);
  if (length > 0 && gz->write(data, length) != length) return false;
  gz->Detach();  // finishes the member
  if (gz->failed()) return false;
  out = text->str();
  return true;
}

bool compressZstd(std::string& out, const void* data, std::size_t length) {
  ZstdCompressor& context = threadContext<ZstdCompressor>();
  if (context.stream == nullptr) return false;
  // A fresh frame, whatever an earlier failed call left behind. The frame ends
  // with the content checksum (XXH64), which every zstd decoder checks: a
  // damaged frame then fails to decode instead of giving other bytes. Frames
  // written without it (before) still decode.
  if (ZSTD_isError(ZSTD_initCStream(context.stream, ZstdLevel))) return false;
  if (ZSTD_isError(ZSTD_CCtx_setParameter(context.stream, ZSTD_c_checksumFlag, 1))) return false;
  std::string result;
  ZSTD_inBuffer in{data, length, 0};
  while (in.pos < in.size) {
    ZSTD_outBuffer chunk{context.out.get(), context.outSize, 0};
    if (ZSTD_isError(ZSTD_compressStream(context.stream, &chunk, &in))) return false;
    result.append(context.out.get(), chunk.pos);
  }
  for (;;) {
    ZSTD_outBuffer chunk{context.out.get(), context.outSize, 0};
    const std::size_t left = ZSTD_endStream(context.stream, &chunk);
    if (ZSTD_isError(left)) return false;
    result.append(context.out.get(), chunk.pos);
    if (left == 0) break;
  }
  out = std::move(result);
  return true;
}

// `slack`: what the decoder may ask for beyond the final size.
void reserveClaimed(std::string& out, uint64_t claimed, std::size_t length, std::size_t maxOutput,
                    std::size_t slack) {
  const uint64_t plausible = std::min<uint64_t>(static_cast<uint64_t>(length) * PlausibleRatio, maxOutput);
  if (claimed > 0) out.reserve(out.size() + static_cast<std::size_t>(std::min(claimed, plausible)) + slack);
}

// The length of the last gzip member, from its trailer.
uint64_t claimedGzSize(const unsigned char* bytes, std::size_t length) {
  if (length < 18 || bytes[0] != 0x1F || bytes[1] != 0x8B) return 0;
  const unsigned char* size = bytes + length - 4;
  return static_cast<uint64_t>(size[0]) | static_cast<uint64_t>(size[1]) << 8 |
         static_cast<uint64_t>(size[2]) << 16 | static_cast<uint64_t>(size[3]) << 24;
}

uint64_t claimedZstdSize(const void* data, std::size_t length) {
  const unsigned long long size = ZSTD_getFrameContentSize(data, length);
  return size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR ? 0 : size;
}

// Appends to out (the caller restores it on false).
bool decompressGz(std::string& out, const void* data, std::size_t length, std::size_t maxOutput) {
  auto bytes = std::make_unique<qzisstream>();
  if (!bytes->open(data, length, false)) return true;
  auto gz = std::make_unique<qzigzstream>(bytes.get(), false);
  const uint64_t claimed = claimedGzSize(static_cast<const unsigned char*>(data), length);
  reserveClaimed(out, claimed, length, maxOutput, claimed < GzReadStep ? 1 : GzReadStep);
  // The first step reads what the trailer claims and one byte more, so that a small
  // record is not read through a zero-filled step of the full size; a claim that falls
  // short only costs more steps.
  std::size_t wanted =
      claimed > 0 ? static_cast<std::size_t>(std::min<uint64_t>(claimed, GzReadStep - 1)) + 1 : GzReadStep;
  std::size_t produced = 0;
  for (;;) {
    // One byte beyond the limit is enough to know it was passed.
    const std::size_t left = maxOutput - produced;
    const std::size_t step = left < wanted ? left + 1 : wanted;
    wanted = GzReadStep;
    const std::size_t before = out.size();
    out.resize(before + step);
    const std::size_t got = gz->read(out.data() + before, step);
    out.resize(before + got);
    produced += got;
    if (produced > maxOutput) return false;
    if (got < step) break;
  }
  return !gz->failed();
}

bool decompressZstd(std::string& out, const void* data, std::size_t length, std::size_t maxOutput) {
  ZstdDecompressor& context = threadContext<ZstdDecompressor>();
  if (context.stream == nullptr) return false;
  // A fresh frame: an earlier call may have stopped inside one.
  if (ZSTD_isError(ZSTD_initDStream(context.stream))) return false;
  reserveClaimed(out, claimedZstdSize(data, length), length, maxOutput, 0);
  ZSTD_inBuffer in{data, length, 0};
  std::size_t produced = 0;
  for (;;) {
    ZSTD_outBuffer chunk{context.out.get(), context.outSize, 0};
    const std::size_t consumedBefore = in.pos;
    const std::size_t hint = ZSTD_decompressStream(context.stream, &chunk, &in);
    if (ZSTD_isError(hint)) return false;
    if (chunk.pos > maxOutput - produced) return false;
    out.append(context.out.get(), chunk.pos);
    produced += chunk.pos;
    // 0: a frame is complete and flushed; with all input used, the data is whole.
    if (hint == 0 && in.pos == in.size) return true;
    // Input used up inside a frame: the next call can do nothing, so the
    // frame was cut.
    if (in.pos == consumedBefore && chunk.pos == 0) return false;
  }
}

}  // namespace

bool QZCompressBuffer(std::string& out, const void* data, std::size_t length, const char* method) {
  const Method kind = methodOf(method);
  if (kind == Method::Unknown) {
    out.clear();
    return false;
  }
  if (data == nullptr && length > 0) return false;
  return kind == Method::Gz ? compressGz(out, data, length) : compressZstd(out, data, length);
}

bool QZDecompressBuffer(std::string& out, const void* data, std::size_t length, const char* method,
                        std::size_t maxOutput) {
  const Method kind = methodOf(method);
  if (kind == Method::Unknown) {
    out.clear();
    return false;
  }
  if (length == 0) return true;
  if (data == nullptr) return false;
  const std::size_t before = out.size();
  const bool whole = kind == Method::Gz ? decompressGz(out, data, length, maxOutput)
                                        : decompressZstd(out, data, length, maxOutput);
  if (!whole) out.resize(before);
  return whole;
}

}  // namespace QZPlatform
