#include "platform/buffer_codec.h"

#include <zstd.h>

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

enum class Method { Unknown, Gz, Zstd };

Method methodOf(const char* name) {
  if (name == nullptr) return Method::Unknown;
  if (std::strcmp(name, "gz") == 0) return Method::Gz;
  if (std::strcmp(name, "zstd") == 0) return Method::Zstd;
  return Method::Unknown;
}

// The calling thread's zstd compression context and its output buffer.
struct ZstdCompressor {
  ZSTD_CStream* stream = ZSTD_createCStream();
  std::size_t outSize = ZSTD_CStreamOutSize();
  std::unique_ptr<char[]> out{new char[outSize]};

  ZstdCompressor() = default;
  ZstdCompressor(const ZstdCompressor&) = delete;
  ZstdCompressor& operator=(const ZstdCompressor&) = delete;
  ~ZstdCompressor() { ZSTD_freeCStream(stream); }
};

struct ZstdDecompressor {
  ZSTD_DStream* stream = ZSTD_createDStream();
  std::size_t outSize = ZSTD_DStreamOutSize();
  std::unique_ptr<char[]> out{new char[outSize]};

  ZstdDecompressor() = default;
  ZstdDecompressor(const ZstdDecompressor&) = delete;
  ZstdDecompressor& operator=(const ZstdDecompressor&) = delete;
  ~ZstdDecompressor() { ZSTD_freeDStream(stream); }
};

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
  // A fresh frame, whatever an earlier failed call left behind.
  if (ZSTD_isError(ZSTD_initCStream(context.stream, ZstdLevel))) return false;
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

// Appends to out (the caller restores it on false).
bool decompressGz(std::string& out, const void* data, std::size_t length, std::size_t maxOutput) {
  auto bytes = std::make_unique<qzisstream>();
  if (!bytes->open(data, length, false)) return true;
  auto gz = std::make_unique<qzigzstream>(bytes.get(), false);
  std::size_t produced = 0;
  for (;;) {
    // One byte beyond the limit is enough to know it was passed.
    const std::size_t left = maxOutput - produced;
    const std::size_t step = left < GzReadStep ? left + 1 : GzReadStep;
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
