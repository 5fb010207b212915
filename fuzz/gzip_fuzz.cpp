// libFuzzer target for the gzip reader and the buffer codecs: any input must be
// decoded or refused, never crash, hang, leak or allocate without bound.
//
// The input goes through a qzigzstream (read, asked its size, seeked back and
// read again: the answers must agree; damage must name a byte delivered), through QZDecompressBuffer "gz" and
// "zstd" under a small output limit (a refusal must leave the output as it
// was), and round trip through both compressors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/buffer_codec.h"
#include "platform/file_stream.h"
#include "platform/gzip_stream.h"
#include "platform/memory_stream.h"

using namespace QZPlatform;

namespace {

// Deflate expands at most about 1000 times; this keeps every run short.
constexpr std::size_t ReadLimit = 1 << 20;
constexpr std::size_t CodecLimit = 1 << 20;

void check(bool condition) {
  if (!condition) std::abort();
}

void throughStream(const std::uint8_t* data, std::size_t size) {
  auto source = std::make_unique<qzisstream>();
  source->open(data, size, false);
  auto gz = std::make_unique<qzigzstream>(source.get(), false);
  std::string first;
  gz->read(first, ReadLimit);
  const int64_t here = gz->tell();
  check(here == static_cast<int64_t>(first.size()));
  const int64_t total = gz->size();
  check(gz->tell() == here);
  if (first.size() < ReadLimit) {
    check(total == here);
    // Damage names a byte that was delivered, or none; without damage there is no reason.
    const int64_t from = gz->damagedFrom();
    check(gz->failed() ? !gz->failure().empty() && (from == INT64_MAX || (from >= 0 && from <= here))
                       : gz->failure().empty() && from == INT64_MAX);
  }
  if (here > 1) {
    const int64_t back = here / 2;
    check(gz->seek(back));
    std::string again;
    gz->read(again, 64);
    check(first.compare(static_cast<std::size_t>(back), again.size(), again) == 0);
  }
}

void throughCodecs(const std::uint8_t* data, std::size_t size) {
  for (const char* method : {"gz", "zstd"}) {
    std::string out = "kept";
    if (!QZDecompressBuffer(out, data, size, method, CodecLimit)) check(out == "kept");
    std::string packed, back;
    check(QZCompressBuffer(packed, data, size, method));
    check(QZDecompressBuffer(back, packed.data(), packed.size(), method));
    check(back.size() == size && back.compare(0, size, reinterpret_cast<const char*>(data), size) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = [] {
    // The reader's one-line reasons would drown the fuzzer's output.
    qzstderr.close();
    return true;
  }();
  (void)silenced;
  throughStream(data, size);
  throughCodecs(data, size);
  return 0;
}
