/*
 * Compares the bytes of a written grid geometry record with hand-built ones. Header writes a grid
 * to a memory stream and returns the bytes, which must be the tag, a length, order bytes, flags,
 * three dimensions, three mids, the spacing and a title. The fields keep fixed places whether set
 * or not, so only the title changes the record's size.
 */
#include "chem/binary/grid_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_stream.h"

namespace QZChem {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Header(const QZSystem::QZGridBase& grid) {
  QZPlatform::qzosstream out;
  EXPECT_TRUE(QZWriteGridHeader(out, grid));
  const std::string text = out.str();
  return Bytes(text.begin(), text.end());
}

// 0x00 announces a spelled-out tag, and 0x8A is its length of 10.
const Bytes kTag = {0x00, 0x8A, 'Q', 'Z', 'G', 'r', 'i', 'd', 'B', 'a', 's', 'e'};

TEST(GridHeaderTest, FullGeometryAndTitle) {
  QZSystem::QZGridBase grid;
  ASSERT_TRUE(grid.SetDimensions(2, 3, 4));
  ASSERT_TRUE(grid.SetMid(1, 2, 3));
  ASSERT_TRUE(grid.SetSpacing(0.5f));
  grid.SetTitle("abc");
  Bytes expected = kTag;
  // The length is 3 + 12 + 12 + 4 + 4 = 35. Flags 0x1F has five bits set, one for each mid, the
  // spacing and the title.
  const Bytes record = {
      0xA3,                                                                    // payload length 35
      0x01, 0x3F, 0x1F,                                                        // order flag, marker, flags
      0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,  // dimensions
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // mids
      0x00, 0x00, 0x00, 0x3F,                                                  // spacing
      0x83, 'a',  'b',  'c',                                                   // title
  };
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(Header(grid), expected);
}

TEST(GridHeaderTest, UnsetFieldsAreWrittenAsTheyStand) {
  QZSystem::QZGridBase grid;
  ASSERT_TRUE(grid.SetDimensions(1, 1, 1));
  ASSERT_TRUE(grid.SetYMid(-2));
  Bytes expected = kTag;
  // Only the y mid is flagged, as 0x02. The other mids and the spacing still take four zero bytes
  // each, and the missing title is a zero length, so 31 + 1 = 32.
  const Bytes record = {
      0xA0,  // payload length 32
      0x01, 0x3F, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x80,  // empty title
  };
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(Header(grid), expected);

  // A long title takes a longer length code inside the payload and for the record.
  grid.SetTitle(std::string(200, 't'));
  const Bytes header = Header(grid);
  // The title length 200 needs two bytes, 0x48 0x81, so the payload is 31 + 2 + 200 = 233, which
  // needs two bytes as well.
  ASSERT_EQ(header.size(), kTag.size() + 2 + 31 + 2 + 200);
  EXPECT_EQ(header[kTag.size()], 0x69);  // 233 = 105 + 128
  EXPECT_EQ(header[kTag.size() + 1], 0x81);
  EXPECT_EQ(header[kTag.size() + 2 + 2], 0x12);  // the title flag joins the y mid
  EXPECT_EQ(header[kTag.size() + 2 + 31], 0x48);
  EXPECT_EQ(header[kTag.size() + 2 + 32], 0x81);
}

}  // namespace
}  // namespace QZChem
