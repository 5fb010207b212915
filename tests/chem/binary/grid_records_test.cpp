// Grids in records: the nested records, geometry from the other byte order, value sets
// made from the data length, and dimensions that ask for more than the record holds.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "chem/binary/grid_header.h"
#include "chem/binary/grid_records.h"
#include "chem/binary/io_handler.h"
#include "qzb_test_util.h"
#include "system/error_capture.h"
#include "system/grid.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using QZSystem::QZFixedMultiGrid;
using QZSystem::QZGrid;
using QZSystem::QZGridBase;
using QZSystem::QZMultiGrid;
using Testing::B;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Written;

// Writes the length as one byte, which is right only for names of up to 127 characters.
std::string Tag(const std::string& name) { return B({0, 0x80 | static_cast<int>(name.size())}) + name; }

// G selects the record type, so the caller's static type decides which tag is written.
template <class G>
std::string Record(const G& grid, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject<G>(out, grid, handler)); });
}

template <class G>
QZBReturn ReadInto(const std::string& bytes, G& grid, const QZBinaryIOHandler& handler) {
  return QZBinaryReadObject<G>(*Input(bytes), grid, handler);
}

// Ten bytes are enough for any 64-bit length at 7 bits per byte. The encoder returns how many it
// used.
std::string Length(std::uint64_t n) {
  std::uint8_t code[10];
  return std::string(reinterpret_cast<char*>(code), QZBEncodeDataLength(n, code));
}

// A record of the tag around the payload.
std::string Wrap(const std::string& tag, const std::string& payload) { return Tag(tag) + Length(payload.size()) + payload; }

std::string Header(const QZGridBase& grid) {
  return Written([&](auto& out) { QZWriteGridHeader(out, grid); });
}

// The flags are compared besides the values, because an unset mid reads as zero and would
// otherwise equal one set to zero. Floats are compared exactly, since a round trip must not change
// them.
template <class G>
bool SameGeometry(const G& a, const G& b) {
  return a.GetXDim() == b.GetXDim() && a.GetYDim() == b.GetYDim() && a.GetZDim() == b.GetZDim() &&
         a.HasXMid() == b.HasXMid() && a.HasYMid() == b.HasYMid() && a.HasZMid() == b.HasZMid() &&
         a.GetXMid() == b.GetXMid() && a.GetYMid() == b.GetYMid() && a.GetZMid() == b.GetZMid() &&
         a.HasSpacing() == b.HasSpacing() && a.GetSpacing() == b.GetSpacing() && a.GetTitle() == b.GetTitle();
}

TEST(GridRecordsTest, GridWithoutDataStartsWithItsGeometry) {
  const auto handler = ChemHandler();
  QZGrid<int> grid;
  grid.SetDimensions(2, 1, 1);
  grid.GetValues()[0] = 7;
  grid.GetValues()[1] = -1;
  const std::string header = Header(grid);
  // The flags byte follows 12 bytes of tag, one of length and two of byte order.
  EXPECT_EQ(static_cast<std::uint8_t>(header[12 + 1 + 2]), 0u);  // no flag: no mid, spacing or title
  // Two ints make eight bytes, hence 0x88. The values have no order flag in front of them.
  const std::string data = Tag("QZIntGridData") + B({0x88, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  const std::string bytes = Record(grid, *handler);
  EXPECT_EQ(bytes, Wrap("QZIntGrid", header + data));
  QZGrid<int> back;
  ASSERT_EQ(ReadInto(bytes, back, *handler), QZBSuccess);
  EXPECT_TRUE(SameGeometry(grid, back));
  EXPECT_EQ(back.GetValues()[1], -1);
  EXPECT_FALSE(back.HasXMid());
  EXPECT_FALSE(back.HasTitle());

  // Generic data comes first, as a "QZBase" record.
  grid.SetData<int>("n", 1);
  const std::string withData = Record(grid, *handler);
  // Without generic data the geometry tag starts right after the outer tag and its one-byte
  // length. A record placed in front moves it further back.
  EXPECT_GT(withData.find(Tag("QZGridBase")), Tag("QZIntGrid").size() + 1);
  QZGrid<int> backWithData;
  ASSERT_EQ(ReadInto(withData, backWithData, *handler), QZBSuccess);
  EXPECT_EQ(backWithData.GetData<int>("n"), 1);
}

// With no points the record ends after the geometry, and the reader has to accept that as
// complete.
TEST(GridRecordsTest, GridWithoutPointsHasNoDataRecord) {
  const auto handler = ChemHandler();
  QZGrid<float> grid;
  grid.SetTitle("t");
  const std::string bytes = Record(grid, *handler);
  EXPECT_EQ(bytes, Wrap("QZFloatGrid", Header(grid)));
  QZGrid<float> back;
  EXPECT_EQ(ReadInto(bytes, back, *handler), QZBSuccess);
  EXPECT_EQ(back.GetTitle(), "t");
}

TEST(GridRecordsTest, GeometryOfTheOtherByteOrder) {
  const auto handler = ChemHandler();
  QZGrid<float> grid;
  grid.SetDimensions(1, 2, 3);
  grid.SetMid(1.5f, -2.0f, 8.0f);
  grid.SetSpacing(0.25f);
  std::string header = Header(grid);
  // The payload after the tag and length: flag, marker, flags, then the words.
  const std::size_t at = Tag("QZGridBase").size() + 1;
  header[at] = 0;
  header[at + 1] = 0x40;
  // Seven words of four bytes are turned: three dimensions, three mids and the spacing. The length
  // and the title are byte sequences and stay as they are.
  for (std::size_t word = 0; word < 7; ++word) {
    char* p = header.data() + at + 3 + 4 * word;
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
  // 1 x 2 x 3 points of four bytes make the 24 bytes that the swapped dimensions must lead to.
  // Dimensions read without swapping would not match this length.
  const std::string values = Tag("QZFloatGridData") + Length(24) + std::string(24, '\x01');
  QZGrid<float> back;
  ASSERT_EQ(ReadInto(Wrap("QZFloatGrid", header + values), back, *handler), QZBSuccess);
  EXPECT_TRUE(SameGeometry(grid, back));
  std::uint32_t first;
  std::memcpy(&first, back.GetValues(), 4);
  EXPECT_EQ(first, 0x01010101u);  // values stay as they stand
}

// Both grid kinds share one tag. The record does not store the number of sets; the reader gets it
// from the data length: 96 bytes / (8 points * 4) = 3.
TEST(GridRecordsTest, FixedMultiGridReadsBackAsMultiGrid) {
  const auto handler = ChemHandler();
  QZFixedMultiGrid<float> fixed(3);
  fixed.SetDimensions(2, 2, 2);
  ASSERT_EQ(fixed.GetNumGrids(), 3u);
  for (std::uint32_t i = 0; i < 24; ++i) fixed.GetValues()[i] = 0.5f * static_cast<float>(i);
  const std::string bytes = Record(fixed, *handler);
  ASSERT_EQ(bytes.substr(0, Tag("QZFloatMultiGrid").size()), Tag("QZFloatMultiGrid"));
  QZMultiGrid<float> back;
  ASSERT_EQ(ReadInto(bytes, back, *handler), QZBSuccess);
  EXPECT_EQ(back.GetNumGrids(), 3u);
  EXPECT_EQ(std::memcmp(back.GetValues(), fixed.GetValues(), 24 * 4), 0);
}

TEST(GridRecordsTest, DataLengthsThatAreRefused) {
  const auto handler = ChemHandler();
  QZMultiGrid<int> multi;
  multi.SetDimensions(3, 1, 1);
  const std::string header = Header(multi);
  // Builds a data record of a chosen byte count, whole sets or not.
  const auto data = [](std::size_t bytes) {
    return Tag("QZIntMultiGridData") + Length(bytes) + std::string(bytes, '\x02');
  };
  QZMultiGrid<int> two;
  // A set of three ints takes 12 bytes, so 24 bytes make two sets. The 18 bytes below make one and
  // a half, which is refused without creating any set.
  EXPECT_EQ(ReadInto(Wrap("QZIntMultiGrid", header + data(8 * 3)), two, *handler), QZBSuccess);
  EXPECT_EQ(two.GetNumGrids(), 2u);
  QZMultiGrid<int> refused;
  EXPECT_EQ(ReadInto(Wrap("QZIntMultiGrid", header + data(6 * 3)), refused, *handler), QZBIncorrectSize);
  EXPECT_EQ(refused.GetNumGrids(), 0u);

  QZGrid<int> grid;
  grid.SetDimensions(3, 1, 1);
  grid.GetValues()[0] = 9;
  // A plain grid accepts only its exact size, here 12 bytes, so 16 are too many.
  const std::string tooLong = Tag("QZIntGridData") + Length(16) + std::string(16, '\x03');
  // Read with the geometry first, then the over-long data into the same grid.
  EXPECT_EQ(ReadInto(Wrap("QZIntGrid", Header(grid) + tooLong), grid, *handler), QZBIncorrectSize);
  // The old value survives, so the length has to be checked before any value is copied, and taking
  // the same geometry again must not clear the grid.
  EXPECT_EQ(grid.GetValues()[0], 9);
}

TEST(GridRecordsTest, DimensionsBeyondTheRecordAreRefusedBeforeAllocating) {
  const auto handler = ChemHandler();
  // 31 bytes of geometry asking for 65536 x 65535 x 1 points: 16 GiB of values.
  const std::string geometry =
      Wrap("QZGridBase", B({1, 0x3F, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0}) + std::string(16, '\0') + B({0x80}));
  // The values hold four bytes, a single int. The product of the dimensions, 4294901760, still
  // fits in 32 bits, so a check for overflow alone would let it through; it has to be compared
  // with the bytes at hand.
  const std::string values = Tag("QZIntGridData") + Length(4) + "abcd";
  QZGrid<int> grid;
  EXPECT_EQ(ReadInto(Wrap("QZIntGrid", geometry + values), grid, *handler), QZBIncorrectSize);
  // The dimensions are not taken over either, so a refused grid does not claim points it has no
  // room for.
  EXPECT_EQ(grid.GetSize(), 0u);
  // A geometry record on its own holds no values either.
  EXPECT_EQ(ReadInto(geometry, grid, *handler), QZBIncorrectSize);
  // A multi-grid allocates for the sets it already has.
  QZMultiGrid<int> multi;
  multi.SetDimensions(1, 1, 1);
  // The order matters to this case: with two sets present, new dimensions would mean new storage
  // for both. The refusal leaves the old single point in place.
  multi.SetNumGrids(2);
  EXPECT_EQ(ReadInto(Wrap("QZIntMultiGrid", geometry + values), multi, *handler), QZBIncorrectSize);
  EXPECT_EQ(multi.GetSize(), 1u);
  // Without sets it takes the geometry, and the data then makes no whole set.
  QZMultiGrid<int> fresh;
  const std::string multiValues = Tag("QZIntMultiGridData") + Length(4) + "abcd";
  EXPECT_EQ(ReadInto(Wrap("QZIntMultiGrid", geometry + multiValues), fresh, *handler), QZBIncorrectSize);
  EXPECT_EQ(fresh.GetNumGrids(), 0u);
  // Geometry that ends at its flags byte.
  EXPECT_EQ(ReadInto(Wrap("QZIntGrid", Wrap("QZGridBase", B({1, 0x3F, 0}))), grid, *handler), QZBEndOfFile);
}

// Sides run from 1 to 9, so a grid has at most 729 points and is never empty. Spacing and title
// are set in about half the grids, which covers records with and without their flags. Values are
// left to the caller.
template <class G>
void FillRandom(G& grid, std::mt19937& random) {
  std::uniform_int_distribution<int> dims(1, 9);
  grid.SetDimensions(dims(random), dims(random), dims(random));
  grid.SetMid(0.5f, -1.0f, 2.25f);
  if (random() % 2) grid.SetSpacing(0.375f);
  if (random() % 2) grid.SetTitle("grid " + std::to_string(random() % 100));
}

// Count is the number of values over all sets, and the factor 4 holds for float and int alike.
// Comparing memory checks exact bits. A failed ASSERT leaves only this helper, so the calling test
// goes on with its next grid.
template <class G>
void RoundTrip(const G& grid, const QZBinaryIOHandler& handler, std::size_t count) {
  G back;
  ASSERT_EQ(ReadInto(Record(grid, handler), back, handler), QZBSuccess);
  EXPECT_TRUE(SameGeometry(grid, back));
  EXPECT_EQ(std::memcmp(back.GetValues(), grid.GetValues(), count * 4), 0);
}

TEST(GridRecordsTest, RandomGridsRoundTrip) {
  const auto handler = ChemHandler();
  // The fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937 random(39);
  std::uniform_real_distribution<float> value(-100, 100);
  for (int i = 0; i < 20; ++i) {
    QZGrid<float> floats;
    FillRandom(floats, random);
    for (std::uint32_t p = 0; p < floats.GetSize(); ++p) floats.GetValues()[p] = value(random);
    RoundTrip(floats, *handler, floats.GetSize());
    QZGrid<int> ints;
    FillRandom(ints, random);
    for (std::uint32_t p = 0; p < ints.GetSize(); ++p) ints.GetValues()[p] = static_cast<int>(random());
    RoundTrip(ints, *handler, ints.GetSize());
    QZMultiGrid<float> multiFloats;
    FillRandom(multiFloats, random);
    // One to four sets, so the value loops run over points times sets and not over the points
    // alone.
    multiFloats.SetNumGrids(1 + random() % 4);
    for (std::uint32_t p = 0; p < multiFloats.GetSize() * multiFloats.GetNumGrids(); ++p)
      multiFloats.GetValues()[p] = value(random);
    RoundTrip(multiFloats, *handler, std::size_t{multiFloats.GetSize()} * multiFloats.GetNumGrids());
    QZMultiGrid<int> multiInts;
    FillRandom(multiInts, random);
    multiInts.SetNumGrids(1 + random() % 4);
    for (std::uint32_t p = 0; p < multiInts.GetSize() * multiInts.GetNumGrids(); ++p)
      multiInts.GetValues()[p] = static_cast<int>(random());
    RoundTrip(multiInts, *handler, std::size_t{multiInts.GetSize()} * multiInts.GetNumGrids());
  }
  // A million points take 4,000,000 bytes and need a length of four bytes, while the small grids
  // above stay below 16384 bytes and need at most two.
  QZGrid<float> large;
  large.SetDimensions(100, 100, 100);
  large.SetMid(1, 2, 3);
  large.SetSpacing(0.5f);
  for (std::uint32_t p = 0; p < large.GetSize(); ++p) large.GetValues()[p] = value(random);
  RoundTrip(large, *handler, large.GetSize());
  QZMultiGrid<int> largeMulti;
  largeMulti.SetDimensions(100, 100, 100);
  largeMulti.SetNumGrids(2);
  // Numbering the values across both sets makes each one unique, so swapped or shifted sets would
  // show.
  for (std::uint32_t p = 0; p < 2 * largeMulti.GetSize(); ++p) largeMulti.GetValues()[p] = static_cast<int>(p);
  RoundTrip(largeMulti, *handler, 2 * std::size_t{largeMulti.GetSize()});
}

}  // namespace
}  // namespace QZChem
