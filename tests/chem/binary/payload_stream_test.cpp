// Scratch streams as the writers of nested records use them: a length put in place after
// the payload, and bytes dropped again, on either side of the stream's window.

#include "chem/binary/payload_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace QZChem {
namespace {

std::string LengthCode(std::uint64_t length) {
  std::uint8_t code[10];
  return std::string(reinterpret_cast<const char*>(code), QZBEncodeDataLength(length, code));
}

constexpr std::size_t kWindow = QZPlatform::qzstream::WindowSize;

TEST(ScratchStreamTest, LengthsGoInPlaceAndBytesAreDropped) {
  for (const std::size_t before : {std::size_t{0}, std::size_t{10}, kWindow - 6, kWindow - 1, kWindow, kWindow + 4464}) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{127}, std::size_t{128},
                                     std::size_t{20000}, std::size_t{70000}}) {
      const std::string where = std::to_string(before) + " + " + std::to_string(length);
      const std::string head(before, 'a');
      const std::string payload(length, 'b');
      QZBScratch scratch;
      scratch->write(head);
      scratch->AppendByte(0);
      scratch->write(payload);
      scratch->PutLength(before);
      EXPECT_EQ(scratch->Size(), before + LengthCode(length).size() + length) << where;
      EXPECT_EQ(scratch->Bytes(), head + LengthCode(length) + payload) << where;

      QZBScratch dropped;
      dropped->write(head);
      dropped->write(payload);
      dropped->Truncate(before);
      EXPECT_EQ(dropped->Size(), before) << where;
      dropped->AppendByte('x');
      EXPECT_EQ(dropped->Bytes(), head + "x") << where;
    }
  }
}

}  // namespace
}  // namespace QZChem
