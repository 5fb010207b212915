#pragma once
// Helpers for the molecule stream tests: gzip data made and read by zlib itself, the SD
// file the compression checks write, and a source that reads like a pipe.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/stream.h"

namespace QZChem::Testing {

// An SD file of 365 records that the rdkit-data package installs.
inline const char* const EgfrSdf = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf";

// Inflates every gzip member of the data, one after the other, into out. False when a
// member is damaged or cut short, or something other than a member follows one.
inline bool ZlibGunzip(const std::string& data, std::string& out, int* members = nullptr) {
  out.clear();
  if (members != nullptr) *members = 0;
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  bool whole = false;
  char chunk[16384];
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    const int result = inflate(&zs, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - zs.avail_out);
    if (result == Z_STREAM_END) {
      if (members != nullptr) ++*members;
      if (zs.avail_in == 0) {
        whole = true;
        break;
      }
      inflateReset(&zs);
    } else if (result != Z_OK) {
      break;
    }
  }
  inflateEnd(&zs);
  return whole;
}

// One gzip member of the data at zlib's default level, or the level given (0 stores the
// data uncompressed: a cut anywhere in it leaves exactly the bytes before the cut).
inline std::string ZlibGzip(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A source that hands its bytes out a few thousand at a time and cannot seek, as a pipe
// does.
class PipeLikeStream final : public QZPlatform::qzistream {
 public:
  explicit PipeLikeStream(std::string data) : data_(std::move(data)) {
    cur = start = end = buffer;
    atEnd = false;
  }
  bool rawclose() override { return true; }
  bool rawseek(std::int64_t) override { return false; }
  bool refill() override {
    position += static_cast<std::int64_t>(windowLength());
    cur = start = end = buffer;
    const std::size_t n = std::min<std::size_t>(4093, data_.size() - taken_);
    if (n == 0) {
      atEnd = true;
      return false;
    }
    std::memcpy(buffer, data_.data() + taken_, n);
    taken_ += n;
    end = buffer + n;
    return true;
  }

 private:
  std::string data_;
  std::size_t taken_ = 0;
};

}  // namespace QZChem::Testing
