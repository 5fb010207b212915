/*
 * Checks QZBitVector through its public calls: sizing, ownership of its words on copy and move,
 * equality, walking the set bits, and the hexadecimal text form. WithBits builds a vector from a
 * list of bits and SetBits turns a vector back into such a list, so many expectations compare
 * whole bit lists instead of words. Hex wraps ToHex, and the text tests pass its result or literal
 * text to FromHex. The tests share no vectors, so their order does not matter.
 */
#include "system/bit_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using QZSystem::QZBitVector;

// A bit at or beyond the size makes SetBitOn return false, which fails the calling test but lets
// it run on, so list only bits below the size.
QZBitVector WithBits(std::uint64_t size, std::initializer_list<std::uint64_t> bits) {
  QZBitVector v(size);
  for (std::uint64_t b : bits) EXPECT_TRUE(v.SetBitOn(b));
  return v;
}

// The walk ends because NextBit looks strictly above the bit it is given and returns kNoBit after
// the last one. The list is therefore ascending, and empty for a clear vector.
std::vector<std::uint32_t> SetBits(const QZBitVector& v) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t b = v.FirstBit(); b != QZBitVector::kNoBit; b = v.NextBit(b)) out.push_back(b);
  return out;
}

std::string Hex(const QZBitVector& v) {
  std::string text;
  v.ToHex(text);
  return text;
}

TEST(BitVector, NewVectorIsClearAndSized) {
  QZBitVector empty;
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_EQ(empty.FirstBit(), QZBitVector::kNoBit);
  QZBitVector wide(100);
  EXPECT_EQ(wide.GetSize(), 100u);
  // Words have 32 bits: three hold only 96, so 100 bits need a fourth.
  EXPECT_EQ(wide.GetNumWords(), 4u);
  EXPECT_EQ(wide.CountBits(), 0u);
  EXPECT_FALSE(wide.IsBitOn(99));
  EXPECT_FALSE(wide.IsBitOn(100));  // beyond the size reads clear
  EXPECT_FALSE(wide.SetBitOn(100));
  EXPECT_EQ(wide.CountBits(), 0u);
}

TEST(BitVector, ShrinkKeepsLowBitsAndGrowingExposesZeros) {
  QZBitVector v = WithBits(40, {3, 35});
  ASSERT_TRUE(v.Resize(8));
  EXPECT_TRUE(v.IsBitOn(3));
  EXPECT_EQ(v.CountBits(), 1u);
  ASSERT_TRUE(v.Resize(40));
  // Bit 35 was set before the shrink to 8. It must not come back when the size covers it again.
  EXPECT_FALSE(v.IsBitOn(35));
  EXPECT_EQ(SetBits(v), std::vector<std::uint32_t>{3});
}

TEST(BitVector, ShrinkClearsOnlyFromTheNewSize) {
  struct Case {
    std::uint64_t size;
    std::uint32_t kept;
  };
  // The sizes lie on and around byte edges inside one 32-bit word, so the word count stays 1 and
  // the dropped bits have to be cleared within the word. Shrinking to 9 keeps bits 0 to 8, hence a
  // count of 9.
  for (const Case c : {Case{8, 8}, Case{9, 9}, Case{15, 15}, Case{16, 16}, Case{1, 1}}) {
    QZBitVector v(16);
    for (unsigned b = 0; b < 16; ++b) v.SetBitOn(b);
    ASSERT_TRUE(v.Resize(c.size));
    ASSERT_TRUE(v.Resize(16));
    EXPECT_EQ(v.CountBits(), c.kept) << "shrunk to " << c.size;
    for (unsigned b = 0; b < 16; ++b) EXPECT_EQ(v.IsBitOn(b), b < c.kept) << "bit " << b;
  }
}

TEST(BitVector, StorageMovesBetweenInlineWordAndHeap) {
  QZBitVector v(32);
  // Sets bits 0 and 31, the two ends of the word, so a loss at either end shows after the moves
  // below.
  v.GetWords()[0] = 0x80000001u;
  ASSERT_TRUE(v.Resize(33));
  ASSERT_EQ(v.GetNumWords(), 2u);
  EXPECT_EQ(v.GetWords()[0], 0x80000001u);
  EXPECT_EQ(v.GetWords()[1], 0u);
  ASSERT_TRUE(v.Resize(64));
  v.SetBitOn(63);
  // Bit 63 lives in the second word and goes with it, while the first word has to return
  // unchanged.
  ASSERT_TRUE(v.Resize(32));
  EXPECT_EQ(v.GetNumWords(), 1u);
  EXPECT_EQ(v.GetWords()[0], 0x80000001u);
  ASSERT_TRUE(v.Resize(0));
  // Even at size 0 the word at index 0 can be read, and it is zero.
  EXPECT_EQ(v.GetWords()[0], 0u);
  EXPECT_EQ(v.CountBits(), 0u);
  // A heap array is kept at its exact size while growing across word boundaries.
  ASSERT_TRUE(v.Resize(70));
  v.SetBitOn(69);
  // Growth from 3 words to 7 (200 bits, rounded up to 224) has to carry bit 69, which sits in the
  // third word.
  ASSERT_TRUE(v.Resize(200));
  EXPECT_EQ(v.GetNumWords(), 7u);
  EXPECT_EQ(SetBits(v), std::vector<std::uint32_t>{69});
}

TEST(BitVector, OversizedCountsAreRefusedWithAWarning) {
  QZBitVector v = WithBits(40, {1, 39});
  testing::internal::CaptureStderr();
  // 2^31 is one more than INT_MAX. The all-ones size below would wrap to a small number if it were
  // rounded up to whole words before the range check.
  EXPECT_FALSE(v.Resize(std::uint64_t{1} << 31));
  EXPECT_FALSE(v.Resize(~std::uint64_t{0}));
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out,
            "Warning: Max size for an QZBitVector is INT_MAX\n"
            "Warning: Max size for an QZBitVector is INT_MAX\n");
  EXPECT_EQ(v.GetSize(), 40u);
  EXPECT_EQ(SetBits(v), (std::vector<std::uint32_t>{1, 39}));

  testing::internal::CaptureStderr();
  QZBitVector refused(std::uint64_t{1} << 31);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Max size for an QZBitVector is INT_MAX\n");
  // A refused constructor leaves a usable vector of size 0, so even bit 0 is out of range.
  EXPECT_EQ(refused.GetSize(), 0u);
  EXPECT_FALSE(refused.SetBitOn(0));
  EXPECT_EQ(refused.CountBits(), 0u);
}

TEST(BitVector, CopiesAndMovesOwnTheirWords) {
  const QZBitVector big = WithBits(100, {0, 50, 99});
  QZBitVector copy(big);
  EXPECT_TRUE(copy == big);
  copy.SetBitOff(50);
  EXPECT_TRUE(big.IsBitOn(50));

  QZBitVector small = WithBits(5, {4});
  // The assignment grows the target from one word to four, and the later one takes it back to one,
  // so both changes of storage are covered.
  small = big;
  EXPECT_TRUE(small == big);
  small = WithBits(5, {4});
  EXPECT_EQ(small.GetSize(), 5u);
  EXPECT_EQ(SetBits(small), std::vector<std::uint32_t>{4});

  QZBitVector moved(std::move(copy));
  EXPECT_EQ(SetBits(moved), (std::vector<std::uint32_t>{0, 99}));
  QZBitVector& self = moved;
  // Assigning through the reference is a self-assignment, which must not release the words before
  // reading them.
  moved = self;
  EXPECT_EQ(SetBits(moved), (std::vector<std::uint32_t>{0, 99}));
}

TEST(BitVector, EqualityNeedsEqualSizesAndBits) {
  // Both vectors are clear and fit in one word, and the next pair fits in two, so only the size
  // can tell them apart.
  EXPECT_FALSE(QZBitVector(8) == QZBitVector(9));
  EXPECT_FALSE(QZBitVector(40) == QZBitVector(64));
  EXPECT_TRUE(QZBitVector(0) == QZBitVector(0));
  QZBitVector a = WithBits(70, {2, 65});
  QZBitVector b = WithBits(100, {2, 65, 90});
  // Shrinking to 40 drops bits 65 and 90, and growing to 70 brings position 65 back into range.
  // The vectors are equal only if no stale bit is left in b's words.
  ASSERT_TRUE(b.Resize(40));
  ASSERT_TRUE(b.Resize(70));
  a.SetBitOff(65);
  EXPECT_TRUE(a == b);
}

TEST(BitVector, FirstAndNextBitWalkTheSetBits) {
  // The bits sit on both sides of the word edges 31/32 and 63/64. Words 3 and 5 are empty and have
  // to be skipped, and 199 is the last valid bit.
  const QZBitVector v = WithBits(200, {0, 31, 32, 63, 64, 130, 199});
  EXPECT_EQ(SetBits(v), (std::vector<std::uint32_t>{0, 31, 32, 63, 64, 130, 199}));
  EXPECT_EQ(v.NextBit(199), QZBitVector::kNoBit);
  EXPECT_EQ(v.NextBit(200), QZBitVector::kNoBit);
  EXPECT_EQ(v.NextBit(0xfffffffeu), QZBitVector::kNoBit);
  // The start need not be a set bit: 65 is clear, and the search goes on to 130.
  EXPECT_EQ(v.NextBit(65), 130u);
  EXPECT_EQ(v.CountBits(), 7u);

  const QZBitVector one = WithBits(8, {0});
  EXPECT_EQ(one.CountBits(), 1u);
  EXPECT_EQ(one.FirstBit(), 0u);
  EXPECT_EQ(one.NextBit(0), QZBitVector::kNoBit);
}

TEST(BitVectorHex, WritesDigitsLowBitsFirstWithThePaddingLetter) {
  EXPECT_EQ(Hex(WithBits(8, {0})), "10J");
  EXPECT_EQ(Hex(WithBits(6, {4, 5})), "03H");
  EXPECT_EQ(Hex(QZBitVector()), "J");
  EXPECT_EQ(Hex(WithBits(1, {0})), "1I");
  EXPECT_EQ(Hex(WithBits(3, {0, 1, 2})), "7G");
  EXPECT_EQ(Hex(WithBits(12, {3, 4, 11})), "818J");
}

TEST(BitVectorHex, ReadsEveryForm) {
  const std::vector<std::uint32_t> expected{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15};
  // Without a letter, or with N, the highest digit comes first; with J the lowest does. Read from
  // the low end the digits are E, 7, 8, F: bits 1-3, 4-6, 11 and 12-15.
  for (const char* text : {"0000F87E", "E78F0000J", "e78f0000J", "0000F87EN"}) {
    QZBitVector v;
    ASSERT_TRUE(v.FromHex(text)) << text;
    EXPECT_EQ(v.GetSize(), 32u) << text;
    EXPECT_EQ(SetBits(v), expected) << text;
  }
  QZBitVector h;
  ASSERT_TRUE(h.FromHex(std::string("03H")));
  EXPECT_TRUE(h == WithBits(6, {4, 5}));
  QZBitVector l;
  // L is the highest-first partner of H: two unused bits, so "30L" equals "03H".
  ASSERT_TRUE(l.FromHex("30L"));
  EXPECT_TRUE(l == WithBits(6, {4, 5}));
}

TEST(BitVectorHex, SkipsCharactersThatAreNotDigits) {
  QZBitVector spaced;
  ASSERT_TRUE(spaced.FromHex("1 0J"));
  EXPECT_TRUE(spaced == WithBits(8, {0}));
}

TEST(BitVectorHex, EmptyTextChangesNothingAndTooMuchPaddingClears) {
  QZBitVector v = WithBits(12, {5});
  EXPECT_TRUE(v.FromHex(""));
  EXPECT_TRUE(v.FromHex(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(v == WithBits(12, {5}));

  // The letter alone asks for three unused bits out of no digits, a size below zero, so the call
  // fails and leaves the vector empty.
  EXPECT_FALSE(v.FromHex("I"));
  EXPECT_EQ(v.CountBits(), 0u);
  EXPECT_EQ(v.GetSize(), 0u);

  QZBitVector w = WithBits(12, {5});
  EXPECT_FALSE(w.FromHex(" xI"));  // two characters, no digit, padding 3
  EXPECT_EQ(w.CountBits(), 0u);
}

TEST(BitVectorHex, RoundTripsEverySize) {
  // Sizes 0 to 70 meet every padding and one, two and three words.
  for (std::uint64_t size = 0; size <= 70; ++size) {
    QZBitVector v(size);
    // Since 7 leaves 1 when divided by 3, every third bit is set, and the size shifts where the
    // pattern starts.
    for (std::uint64_t b = 0; b < size; ++b)
      if ((b * 7 + size) % 3 == 0) v.SetBitOn(b);
    // Starts at an unrelated size, so FromHex has to set the size itself.
    QZBitVector back(5);
    ASSERT_TRUE(back.FromHex(Hex(v))) << Hex(v);
    EXPECT_TRUE(back == v) << "size " << size << " text " << Hex(v);
  }
}

}  // namespace
