#pragma once

// Whole-buffer compression by method name: "gz" (one gzip member, as
// qzogzstream writes it) or "zstd" (one zstd frame at level 7, with the
// content checksum, so that damage is found on decompression).
//
// Both are safe to call from several threads at once: each thread keeps its
// own zstd contexts, created on its first call and released when it ends.

#include <cstddef>
#include <string>

namespace QZPlatform {

// Decompression stops with false beyond this many bytes of output unless the
// caller allows more: a few kilobytes of crafted input can ask for gigabytes.
inline constexpr std::size_t QZDecompressDefaultLimit = std::size_t{1} << 30;

// Replaces out with the compressed bytes. An unknown or null method empties
// out and gives false; a compression error gives false with out unchanged.
bool QZCompressBuffer(std::string& out, const void* data, std::size_t length, const char* method);

// Appends the decompressed bytes to out. "gz" input that does not start with
// the gzip magic bytes is appended unchanged. False, with out as it was, on
// damaged or cut input or beyond maxOutput bytes; an unknown or null method
// empties out and gives false.
bool QZDecompressBuffer(std::string& out, const void* data, std::size_t length, const char* method,
                        std::size_t maxOutput = QZDecompressDefaultLimit);

}  // namespace QZPlatform
