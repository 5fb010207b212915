/*
 * Turns a grid's geometry and title into one tagged record: the fixed fields are packed into a
 * small byte buffer, a payload stream adds the title behind them, and the finished payload gives
 * the length that has to precede it in the output.
 */
#include "chem/binary/grid_header.h"

#include <array>
#include <bit>
#include <string>

#include "chem/binary/record_framing.h"
#include "platform/memory_stream.h"

namespace QZChem {
namespace {

// The fixed part of the payload, in order.
class FixedPart {
 public:
  void Byte(unsigned value) { bytes_[size_++] = static_cast<std::uint8_t>(value); }
  void UInt32(std::uint32_t value) {
    // Low byte first whatever the machine's order: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) Byte(value >> (8 * i));
  }
  void Float(float value) { UInt32(std::bit_cast<std::uint32_t>(value)); }
  void WriteTo(QZPlatform::qzostream& out) const { out.write(bytes_.data(), size_); }

 private:
  // Three single bytes and seven 4-byte words make 3 + 28 = 31, so the header's fields fill the
  // array exactly and one more field needs a larger size.
  std::array<std::uint8_t, 31> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace

bool QZWriteGridHeader(QZPlatform::qzostream& out, const QZSystem::QZGridBase& grid) {
  FixedPart fixed;
  fixed.Byte(QZBNativeByteOrderFlag());
  fixed.Byte(QZBNativeByteOrderMarker());
  fixed.Byte((grid.HasXMid() ? 1u : 0u) | (grid.HasYMid() ? 2u : 0u) | (grid.HasZMid() ? 4u : 0u) |
             (grid.HasSpacing() ? 8u : 0u) | (grid.HasTitle() ? 16u : 0u));
  fixed.UInt32(grid.GetXDim());
  fixed.UInt32(grid.GetYDim());
  fixed.UInt32(grid.GetZDim());
  fixed.Float(grid.GetXMid());
  fixed.Float(grid.GetYMid());
  fixed.Float(grid.GetZMid());
  fixed.Float(grid.GetSpacing());

  QZPlatform::qzosstream payload;
  fixed.WriteTo(payload);
  const std::string& title = grid.GetTitle();
  QZBWriteDataLength(payload, static_cast<std::uint64_t>(title.size()));
  payload.write(title);

  const std::string bytes = payload.str();
  QZBWriteTag(out, "QZGridBase");
  QZBWriteDataLength(out, static_cast<std::uint32_t>(bytes.size()));
  out.write(bytes);
  return true;
}

}  // namespace QZChem
