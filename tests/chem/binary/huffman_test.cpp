/*
 * Checks Huffman coding of float, double and half-float symbols against exact bytes and by round
 * trips. The encoder turns symbol counts into codes and puts a dictionary on the stream before the
 * codes; the decoder reads that dictionary on construction and then gives one symbol per Decode
 * call. The dictionary is a byte with the longest code length L, the number of codes of each
 * length as bit fields, an order bit, padding to a full byte, and the symbols from the longest
 * code to the shortest. Nothing marks the end of the codes, so a reader must know how many symbols
 * to take.
 */
#include "chem/binary/huffman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qzb_test_util.h"

namespace QZChem {
namespace {

using QZPlatform::QZHalfFloat;
using Testing::B;
using Testing::Input;
using Testing::Written;

// 0x82 is L = 2 with the high bit set. 0x68 is 01 10 1 000: one code of length 1, two of length 2,
// the order bit, padding. The symbols follow as little-endian floats: 2 and 3 with the long codes,
// then 1.
const std::string kExampleDictionary =
    B({0x82, 0x68, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x3F});

template <class T>
std::vector<T> DecodeAll(const std::string& bytes, std::size_t limit = 64) {
  // The limit is tested before Decode, so no symbol beyond it is taken from the stream. It is
  // needed because padding bits can decode as symbols; a decoder without a valid dictionary gives
  // an empty result.
  const auto in = Input(bytes);
  QZHuffmanDecoder<T> decoder(*in);
  std::vector<T> symbols;
  T symbol;
  while (symbols.size() < limit && decoder.Decode(symbol)) symbols.push_back(symbol);
  return symbols;
}

TEST(HuffmanTest, WorkedExample) {
  const QZHuffmanFrequencies<float> counts = {{1.0f, 5}, {2.0f, 1}, {3.0f, 1}};
  std::uint64_t size = 0;
  const std::string written = Written([&](QZPlatform::qzostream& out) {
    QZHuffmanEncoder<float> encoder(out, counts);
    // 14 bytes of dictionary plus the codes: 5 times 1 bit and twice 2 bits make 9 bits, which
    // take 2 bytes, so 16 in all.
    size = encoder.GetCompressedSize(counts);
    const auto& codes = encoder.GetCodes();
    EXPECT_EQ(codes.at(2.0f).code, 0u);
    EXPECT_EQ(codes.at(3.0f).code, 1u);
    EXPECT_EQ(codes.at(1.0f).code, 1u);
    EXPECT_EQ(codes.at(1.0f).length, 1u);
    // The aligned code is shifted left to the longest length: code 1 of length 1 becomes binary
    // 10, which is 2, when L is 2.
    EXPECT_EQ(codes.at(1.0f).alignedCode, 2u);
    for (float symbol : {1.0f, 2.0f, 3.0f}) EXPECT_TRUE(encoder.Encode(symbol));
    // A symbol outside the table is refused and adds no bits, as the exact bytes below confirm.
    EXPECT_FALSE(encoder.Encode(4.0f));
  });
  EXPECT_EQ(size, 16u);
  // The codes 1, 00 and 01 make 10001, and three zero bits fill the byte to 0x88. The last partial
  // byte arrives without a call to Flush.
  EXPECT_EQ(written, kExampleDictionary + B({0x88}));
  // The zero padding decodes as two more symbols of the all-zero code.
  EXPECT_EQ(DecodeAll<float>(written), (std::vector<float>{1, 2, 3, 2, 2}));
}

TEST(HuffmanTest, SmallTables) {
  // One symbol: the code 0 of length 1.
  EXPECT_EQ(Written([](QZPlatform::qzostream& out) {
              // A lone symbol still gets a code of one bit, so its repeats can be counted. 0x60 is
              // 01 1 00000: one code of length 1, where two would fit, and the order bit. The
              // final zero byte holds the two codes.
              QZHuffmanEncoder<float> encoder(out, {{7.0f, 9}});
              EXPECT_TRUE(encoder.Encode(7.0f));
              EXPECT_TRUE(encoder.Encode(7.0f));
            }),
            B({0x81, 0x60, 0x00, 0x00, 0xE0, 0x40, 0x00}));
  // Two equal counts: both of length 1, the smaller symbol 0.
  const std::string two = Written([](QZPlatform::qzostream& out) {
    QZHuffmanEncoder<double> encoder(out, {{-1.0, 3}, {0.5, 3}});
    EXPECT_EQ(encoder.GetCodes().at(-1.0).code, 0u);
    EXPECT_EQ(encoder.GetCodes().at(0.5).code, 1u);
    EXPECT_EQ(encoder.GetCodes().at(0.5).length, 1u);
    for (double symbol : {0.5, -1.0, 0.5}) EXPECT_TRUE(encoder.Encode(symbol));
  });
  EXPECT_EQ(two.substr(0, 2), B({0x81, 0xA0}));  // L = 1, n_1 = 2, the order bit
  EXPECT_EQ(DecodeAll<double>(two, 3), (std::vector<double>{0.5, -1.0, 0.5}));
}

TEST(HuffmanTest, HalfFloatsOrderByValue) {
  const QZHalfFloat minusOne(-1.0f), quarter(0.25f), two(2.0f);
  QZHuffmanFrequencies<QZHalfFloat> counts = {{two, 1}, {minusOne, 1}, {quarter, 2}};
  // As raw bits -1 is 0xBC00, above 0x3400 for 0.25 and 0x4000 for 2, so ordering by bits would
  // put it last. Codes of equal length are given out in symbol order, which makes this order part
  // of the format.
  EXPECT_EQ(counts.begin()->first.Bits(), minusOne.Bits());
  const std::string written = Written([&](QZPlatform::qzostream& out) {
    QZHuffmanEncoder<QZHalfFloat> encoder(out, counts);
    for (const QZHalfFloat symbol : {quarter, minusOne, two, quarter}) EXPECT_TRUE(encoder.Encode(symbol));
  });
  // L = 2; the longest codes first, in ascending order: -1, 2, then 0.25.
  EXPECT_EQ(written.substr(0, 8), B({0x82, 0x68, 0x00, 0xBC, 0x00, 0x40, 0x00, 0x34}));
  std::vector<std::uint16_t> bits;
  for (const QZHalfFloat symbol : DecodeAll<QZHalfFloat>(written, 4)) bits.push_back(symbol.Bits());
  EXPECT_EQ(bits, (std::vector<std::uint16_t>{quarter.Bits(), minusOne.Bits(), two.Bits(), quarter.Bits()}));
}

TEST(HuffmanTest, OrderBitZeroReversesSymbolBytes) {
  std::string swapped = B({0x82, 0x60});  // the example's counts with the order bit 0
  // The length is passed because the symbols contain zero bytes, at which a C text would end. The
  // symbols are big-endian here, the reverse of the worked example.
  for (const char* symbol : {"\x40\x00\x00\x00", "\x40\x40\x00\x00", "\x3F\x80\x00\x00"}) swapped.append(symbol, 4);
  swapped += B({0x88});
  EXPECT_EQ(DecodeAll<float>(swapped, 3), (std::vector<float>{1, 2, 3}));
}

TEST(HuffmanTest, EncoderFailuresLeaveAnEmptyTable) {
  struct Case {
    QZHuffmanFrequencies<float> counts;
    const char* messages;
  };
  const Case cases[] = {
      {{}, "No frequencies given to QZHuffmanEncoder, no way to generate an encoding"},
      {{{1.0f, 2}, {2.0f, 0}},
       "Frequency of zero given to QZHuffmanEncoder, a zero frequency doesn't make sense\n"
       "Failed to generate a Huffman tree, unable to initialize a Huffman encoder"},
  };
  for (const Case& c : cases) {
    QZSystem::QZErrorCapture capture;
    const std::string written = Written([&](QZPlatform::qzostream& out) {
      QZHuffmanEncoder<float> encoder(out, c.counts);
      EXPECT_TRUE(encoder.GetCodes().empty());
      EXPECT_FALSE(encoder.Encode(1.0f));
      // Without a table the size is 0 even for empty counts, so 0 also serves as the failure
      // value.
      EXPECT_EQ(encoder.GetCompressedSize({}), 0u);
    });
    EXPECT_EQ(written, "");
    EXPECT_EQ(capture.Text(), c.messages);
  }
  QZSystem::QZErrorCapture capture;
  Written([](QZPlatform::qzostream& out) {
    QZHuffmanEncoder<float> encoder(out, {{1.0f, 1}});
    // The table is valid here, but the counts name a symbol it lacks; the result is 0 with a
    // message, not a partial sum.
    EXPECT_EQ(encoder.GetCompressedSize({{1.5f, 1}}), 0u);
  });
  EXPECT_EQ(capture.Text(), "Unable to calculate compressed size since '1.500000' is not in the dictionary");
}

TEST(HuffmanTest, HostileDictionariesAreRefused) {
  // With a_1 = 2 free codes at length 1, each further length has a_i = 2 * (a_(i-1) - n_(i-1)),
  // and n_i may not exceed a_i. 0xE0 starts with 11, so n_1 = 3 is more than 2. With no codes
  // used, a_i doubles at each length and its field needs one more bit each time.
  const std::string cases[] = {
      "",                          // nothing at all
      B({0x80}),                   // L = 0
      B({0xBA, 0xFF}),             // L = 58, longer than one bit field
      B({0x81, 0xE0, 0, 0, 0x80}), // three codes of length 1
      B({0x82, 0x00}),             // no codes at all
      B({0x81}),                   // no count bits
      B({0x81, 0x40}),             // one code, then its symbol missing
      B({0x82, 0x68, 0, 0, 0, 0x40}),  // symbols cut short
      // L = 57 with no codes above: the field widths grow past 57 bits.
      B({0xB9}) + std::string(300, '\0'),
      // n_i = a_i - 1 at every depth up to 57, cut short.
      B({0xB9, 0x55, 0x55, 0x55}),
  };
  for (const std::string& bytes : cases) {
    QZSystem::QZErrorCapture capture;
    const auto in = Input(bytes);
    QZHuffmanDecoder<float> decoder(*in);
    EXPECT_FALSE(decoder.IsValid()) << testing::PrintToString(bytes);
    float symbol;
    // An invalid decoder can still be called; Decode then refuses instead of using a half-read
    // table.
    EXPECT_FALSE(decoder.Decode(symbol));
    EXPECT_NE(capture.Text().find("Unable to read the compression dictionary"), std::string::npos);
  }
}

TEST(HuffmanTest, CodesOf57BitsDecode) {
  // One code of each length 1 to 56 and two of length 57.
  const std::string dictionary = Written([](QZPlatform::qzostream& out) {
    out.write("\xB9", 1);
    QZBitOStream bits(out);
    // One code used at each length leaves a_i = 2 * (2 - 1) = 2, so every count field stays 2 bits
    // wide; the last length takes both free codes.
    for (int i = 1; i < 57; ++i) bits.WriteBits(1, 2);
    bits.WriteBits(2, 2);
    bits.WriteBits(1, 1);
    // The 115 bits must be padded to 15 bytes before the symbols, which go straight to the stream
    // and would otherwise overtake the buffered bits.
    bits.Flush();
    for (int length = 57; length >= 1; --length)
      for (int k = 0; k < (length == 57 ? 2 : 1); ++k) {
        const float symbol = static_cast<float>(length * 10 + k);
        out.write(&symbol, 4);
      }
  });
  // "1" (length 1), 57 zero bits (the first of length 57), "01" (length 2).
  const std::string codes = B({0x80, 0, 0, 0, 0, 0, 0, 0x10});
  EXPECT_EQ(DecodeAll<float>(dictionary + codes, 3), (std::vector<float>{10, 570, 20}));
}

TEST(HuffmanTest, SkewedCodesRoundTripInEveryType) {
  // Doubling counts make a chain: code lengths 1 to 20.
  QZHuffmanFrequencies<double> counts;
  std::vector<double> message;
  for (int i = 0; i < 21; ++i) {
    // The counts run 1, 1, 2, 4 and so on, each equal to the sum of those before it, so every
    // merge adds one symbol to the same growing tree. The test on i avoids a shift by -1.
    counts[i * 0.125] = 1u << (i == 0 ? 0 : i - 1);
    message.push_back(i * 0.125);
  }
  message.push_back(-0.0);  // equal to 0: the table's 0 comes back
  message.push_back(0.0);
  const std::string written = Written([&](QZPlatform::qzostream& out) {
    QZHuffmanEncoder<double> encoder(out, counts);
    EXPECT_EQ(encoder.GetCodes().begin()->second.length, 20u);
    for (double symbol : message) EXPECT_TRUE(encoder.Encode(symbol));
  });
  std::vector<double> decoded = DecodeAll<double>(written, message.size());
  message[21] = 0.0;
  EXPECT_EQ(decoded, message);

  // NaN and infinity are symbols like any other.
  const QZHuffmanFrequencies<float> odd = {{NAN, 2}, {INFINITY, 1}, {-INFINITY, 1}, {0.0f, 4}};
  const std::string oddWritten = Written([&](QZPlatform::qzostream& out) {
    QZHuffmanEncoder<float> encoder(out, odd);
    for (float symbol : {NAN, INFINITY, 0.0f, -INFINITY}) EXPECT_TRUE(encoder.Encode(symbol));
  });
  const std::vector<float> back = DecodeAll<float>(oddWritten, 4);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_TRUE(std::isnan(back[0]));
  EXPECT_EQ(back[1], INFINITY);
  EXPECT_EQ(back[2], 0.0f);
  EXPECT_EQ(back[3], -INFINITY);
}

TEST(HuffmanTest, BitsAheadFindsTheByteAfterTheCodes) {
  // Long codes make the decoder read ahead into the bytes after the codes.
  QZHuffmanFrequencies<float> counts;
  for (int i = 0; i < 12; ++i) counts[static_cast<float>(i)] = 1u << i;
  std::string codes;
  const std::string written = Written([&](QZPlatform::qzostream& out) {
    QZHuffmanEncoder<float> encoder(out, counts);
    for (float symbol : {0.0f, 11.0f, 1.0f}) EXPECT_TRUE(encoder.Encode(symbol));
    // The codes take 11 + 1 + 11 = 23 bits. Flush pads them to 3 bytes, so that the raw bytes
    // written next start on a byte boundary.
    EXPECT_TRUE(encoder.Flush());
    out.write("\x85\x01\x02", 3);
  });
  const auto in = Input(written);
  QZHuffmanDecoder<float> decoder(*in);
  float symbol;
  for (float expected : {0.0f, 11.0f, 1.0f}) {
    ASSERT_TRUE(decoder.Decode(symbol));
    EXPECT_EQ(symbol, expected);
  }
  // BitsAhead also counts the one padding bit, which the integer division drops: with 25 bits
  // ahead, 25 / 8 = 3 bytes are given back.
  const std::int64_t after = in->tell() - decoder.BitsAhead() / 8;
  EXPECT_EQ(static_cast<std::size_t>(after), written.size() - 3);
}

}  // namespace
}  // namespace QZChem
