/*
 * Checks the byte form of generic data items by comparing written blocks with hand-built bytes and
 * by reading such bytes back. A block is two order bytes followed by entries, and an entry is a
 * name, a type code and, for most codes, a value. Block and ReadBlock drive the writer and the
 * reader, while Raw and Length assemble expected bytes. A table of values goes through both in
 * either byte order. Many checks write again what was just read, since equal bytes show that no
 * item was lost or altered.
 */
#include "chem/binary/generic_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chem/binary/annotation.h"
#include "chem/binary/record_functions.h"
#include "platform/half_float.h"
#include "qzb_test_util.h"
#include "system/container.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZPlatform::QZHalfFloat;
using QZSystem::QZBase;
using QZSystem::QZBaseData;
using QZSystem::QZBaseDataT;
using QZSystem::QZBaseDataTPtr;
using QZSystem::QZContainer;
using QZSystem::QZErrorCapture;
using Testing::B;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Items;
using Testing::KeptRecords;
using Testing::Written;

// The order bytes as the writer puts them: the first covers integers, the second floats. A 0 in
// either place tells the reader that those values are in the other byte order.
const std::string kOrder = B({0x01, 0x3F});

// A null or empty tag gives the bare block, while a named tag puts it in a record with a length.
// The write has to report success even when it produces no bytes.
std::string Block(const QZBase& object, const QZBinaryIOHandler& handler, const char* tag = nullptr) {
  return Written([&](auto& out) { EXPECT_TRUE(QZBWriteGenericData(out, object, tag, handler)); });
}

// A bare block has no length in front, so the reader is told its size. Items are added to the
// object, including those read before a failure.
QZBReturn ReadBlock(const std::string& bytes, QZBase& object, const QZBinaryIOHandler& handler) {
  return QZBReadGenericData(*Input(bytes), object, bytes.size(), handler);
}

// The bytes of values as this machine stores them (little-endian, as blocks hold them).
template <class T>
std::string Raw(std::initializer_list<T> values) {
  std::string bytes;
  for (const T& value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
  return bytes;
}

// A length is cut into groups of 7 bits, lowest first, and the last byte has its top bit set. So
// 17 is the single byte 0x91, and 200 is 0x48 0x81 because 72 + 128 = 200.
std::string Length(std::uint64_t n) {
  return Written([&](auto& out) { QZBWriteDataLength(out, n); });
}

TEST(GenericDataBlockTest, AnIntAndATrueBool) {
  auto handler = ChemHandler();
  QZContainer object;
  object.AddData("x", 5);
  object.AddData("y", true);
  // Both entries start with 0x00 for a spelled-out name, then its length 0x81 and the name. The
  // int has code 1 and four bytes, the bool code 2 and one byte.
  const std::string entries = B({0x00, 0x81, 'x', 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x81, 'y', 0x02, 0x01});
  EXPECT_EQ(Block(object, *handler), kOrder + entries);
  EXPECT_EQ(Block(object, *handler, ""), kOrder + entries);
  // This tag has the one-byte form 0x01. The length 0x8F is 15: two order bytes, eight for x and
  // five for y.
  EXPECT_EQ(Block(object, *handler, "QZBasePOD"), B({0x01, 0x8F}) + kOrder + entries);

  QZContainer back;
  ASSERT_EQ(ReadBlock(kOrder + entries, back, *handler), QZBSuccess);
  EXPECT_EQ(back.GetData<int>("x"), 5);
  EXPECT_TRUE(back.GetData<bool>("y"));
  // Read twice, every item is there twice.
  ASSERT_EQ(ReadBlock(kOrder + entries, back, *handler), QZBSuccess);
  EXPECT_EQ(Items(back).size(), 4u);
  EXPECT_EQ(Block(back, *handler), kOrder + entries + entries);
}

TEST(GenericDataBlockTest, ItemsWithoutAFormWriteNothing) {
  auto handler = ChemHandler();
  QZContainer object;
  // With nothing to write, the tag, the length and the order bytes are left out too.
  EXPECT_EQ(Block(object, *handler, "QZBasePOD"), "");
  // A bool is written only when true, so a false flag cannot be told from an absent one after a
  // round trip.
  object.AddData("flag", false);
  object.AddData(0u, 5);  // an item without a name
  // The type has no code and this handler has no writer for it, so the item is dropped without
  // failing the block.
  object.AddData("pair", std::pair<unsigned, unsigned>(1, 2));
  object.AddData(QZGetUnknownQZBDataTagId(), QZUnknownQZBData("abc", QZSystem::QZTypeId<QZContainer>, "x", 0));
  object.AddData("QZUnknownQZBKept", QZUnknownQZBData("abc", QZSystem::QZTypeId<QZBase>, "x", 0));
  EXPECT_EQ(Block(object, *handler, "QZBasePOD"), "");
}

// Code 1 does not record the sign. 4000000000 comes back as the int -294967296 with the same four
// bytes, and asking for an unsigned gives the first number again.
TEST(GenericDataBlockTest, AnUnsignedIntReadsBackAsAnInt) {
  auto handler = ChemHandler();
  QZContainer object;
  object.AddData("u", 4000000000u);
  const std::string block = Block(object, *handler);
  EXPECT_EQ(block, kOrder + B({0x00, 0x81, 'u', 0x01}) + Raw<unsigned>({4000000000u}));
  QZContainer back;
  ASSERT_EQ(ReadBlock(block, back, *handler), QZBSuccess);
  ASSERT_EQ(Items(back).size(), 1u);
  EXPECT_EQ(Items(back)[0]->GetTypeId(), QZSystem::QZTypeId<int>);
  EXPECT_EQ(back.GetData<unsigned>("u"), 4000000000u);
}

// One value of every type with a code, in both byte orders.
struct ValueCase {
  const char* name;
  int code;
  // Called twice for each case, once for an object with a single item and once for the block that
  // holds them all.
  std::function<std::unique_ptr<QZBaseData>(unsigned tag)> make;
  std::string value;  // the bytes after the code, little-endian
  // Swapping skips these bytes. The count is 0 for a plain number, 1 for a length and 2 for a flag
  // with a length, which holds because the lengths in the table all fit in one byte.
  std::size_t prefix;  // bytes before the elements: the own flag and the length
  std::size_t width;   // element width for swapping
  // Chooses which order sign covers the value. Arrays of halves and shorts use 'o': they carry a
  // flag of their own and do not follow the block's order bytes.
  char rule;           // 'i' int order, 'f' float order, 'o' own flag, '-' none
};

// T is deduced from the argument and fixes the item's type, and with it the code. That is why the
// table passes std::string("hi") and not a bare literal.
template <class T>
std::function<std::unique_ptr<QZBaseData>(unsigned)> Value(T value) {
  return [value](unsigned tag) { return std::make_unique<QZBaseDataT<T>>(tag, value); };
}

template <class E>
std::function<std::unique_ptr<QZBaseData>(unsigned)> Array(std::initializer_list<E> list) {
  // The spare element is not counted; it keeps the allocation from being empty in the empty int*
  // case.
  const std::shared_ptr<E[]> values(new E[list.size() + 1]);
  std::copy(list.begin(), list.end(), values.get());
  const auto count = static_cast<std::uint32_t>(list.size());
  // Holding the shared pointer keeps the array alive as long as the maker. The item is given a raw
  // pointer and a count, so the cases have to be declared before the objects they fill.
  return [values, count](unsigned tag) { return std::make_unique<QZBaseDataTPtr<E*>>(tag, values.get(), count); };
}

// Array lengths count bytes, not elements, so two floats have length 0x88. A pointer array and a
// vector of the same element have different codes, such as 32 and 85 for int, and come back as
// different types.
std::vector<ValueCase> ValueCases() {
  // Built from bit patterns, so no rounding is involved. The two bytes of 0x1234 differ, which
  // makes a missed swap visible.
  const QZHalfFloat one = QZHalfFloat::FromBits(0x3C00), odd = QZHalfFloat::FromBits(0x1234);
  return {
      {"int", 1, Value(0x01020304), Raw<int>({0x01020304}), 0, 4, 'i'},
      {"true", 2, Value(true), B({1}), 0, 1, '-'},
      {"bool*", 3, Array<bool>({true, false, true}), B({0x83, 1, 0, 1}), 1, 1, '-'},
      {"float", 4, Value(1.5f), Raw<float>({1.5f}), 0, 4, 'f'},
      {"float*", 5, Array<float>({1.5f, -2.0f}), B({0x88}) + Raw<float>({1.5f, -2.0f}), 1, 4, 'f'},
      {"char*", 6, Array<char>({'a', 'b'}), B({0x82}) + "ab", 1, 1, '-'},
      {"uchar*", 7, Array<unsigned char>({1, 255}), B({0x82, 1, 255}), 1, 1, '-'},
      {"double", 8, Value(2.5), Raw<double>({2.5}), 0, 8, 'f'},
      {"string", 16, Value(std::string("hi")), B({0x82}) + "hi", 1, 1, '-'},
      {"empty string", 16, Value(std::string()), B({0x80}), 1, 1, '-'},
      {"double*", 17, Array<double>({1.0, -0.5}), B({0x90}) + Raw<double>({1.0, -0.5}), 1, 8, 'f'},
      {"half*", 18, Array<QZHalfFloat>({one, odd}), B({1, 0x84}) + Raw<QZHalfFloat>({one, odd}), 2, 2, 'o'},
      {"int*", 32, Array<int>({1, -2}), B({0x88}) + Raw<int>({1, -2}), 1, 4, 'i'},
      {"empty int*", 32, Array<int>({}), B({0x80}), 1, 4, 'i'},
      {"uint*", 64, Array<unsigned>({0x01020304u}), B({0x84}) + Raw<unsigned>({0x01020304u}), 1, 4, 'i'},
      {"vector<bool>", 80, Value(std::vector<bool>{true, false}), B({0x82, 1, 0}), 1, 1, '-'},
      {"empty vector<bool>", 80, Value(std::vector<bool>()), B({0x80}), 1, 1, '-'},
      {"vector<char>", 81, Value(std::vector<char>{'x', 'y', 'z'}), B({0x83}) + "xyz", 1, 1, '-'},
      {"vector<uchar>", 82, Value(std::vector<unsigned char>{0, 200}), B({0x82, 0, 200}), 1, 1, '-'},
      {"vector<short>", 83, Value(std::vector<short>{0x0102, -2}), B({1, 0x84}) + Raw<short>({0x0102, -2}), 2, 2,
       'o'},
      {"vector<ushort>", 84, Value(std::vector<unsigned short>{0xFEDC}), B({1, 0x82}) + Raw<unsigned short>({0xFEDC}),
       2, 2, 'o'},
      {"vector<int>", 85, Value(std::vector<int>{7, -7}), B({0x88}) + Raw<int>({7, -7}), 1, 4, 'i'},
      {"empty vector<int>", 85, Value(std::vector<int>()), B({0x80}), 1, 4, 'i'},
      {"vector<uint>", 86, Value(std::vector<unsigned>{0x80000000u}), B({0x84}) + Raw<unsigned>({0x80000000u}), 1, 4,
       'i'},
      {"vector<float>", 87, Value(std::vector<float>{0.25f}), B({0x84}) + Raw<float>({0.25f}), 1, 4, 'f'},
      {"vector<double>", 88, Value(std::vector<double>{-1e300}), B({0x88}) + Raw<double>({-1e300}), 1, 8, 'f'},
      {"vector<half>", 97, Value(std::vector<QZHalfFloat>{odd}), B({1, 0x82}) + Raw<QZHalfFloat>({odd}), 2, 2, 'o'},
  };
}

// The entry of a case as a writer of the other byte order would write it, where the
// int flag, the float marker and the items' own flags say so.
std::string OtherOrder(const ValueCase& c, bool ints, bool floats, bool owns) {
  std::string value = c.value;
  // Only the sign that matches the value's rule counts: a float stays as it is when just the
  // integers are switched.
  const bool swap = (c.rule == 'i' && ints) || (c.rule == 'f' && floats) || (c.rule == 'o' && owns);
  // The own flag has to change along with the elements. For the shorts {0x0102, -2}, the bytes 01
  // 84 02 01 FE FF become 00 84 01 02 FF FE.
  if (c.rule == 'o' && owns) value[0] = 0;
  if (swap) QZBSwapUnits(value.data() + c.prefix, value.size() - c.prefix, c.width);
  return B({0x00, 0x81, 'v', c.code}) + value;
}

TEST(GenericDataBlockTest, EveryValueTypeInBothByteOrders) {
  auto handler = ChemHandler();
  const std::vector<ValueCase> cases = ValueCases();
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    QZContainer object;
    object.AddBaseData(c.make(QZSystem::QZGetTagId("v")));
    const std::string block = Block(object, *handler);
    const std::string entry = B({0x00, 0x81, 'v', c.code}) + c.value;
    ASSERT_EQ(block, kOrder + entry);

    QZContainer back;
    ASSERT_EQ(ReadBlock(block, back, *handler), QZBSuccess);
    ASSERT_EQ(Items(back).size(), 1u);
    // Equal bytes would not reveal a changed type, since an unsigned and an int share code 1, so
    // type and size are compared as well.
    EXPECT_EQ(Items(back)[0]->GetTypeId(), Items(object)[0]->GetTypeId());
    EXPECT_EQ(Items(back)[0]->GetSize(), Items(object)[0]->GetSize());
    EXPECT_EQ(Block(back, *handler), block);

    // Each order byte governs only its own values.
    for (const auto& [ints, floats, owns] : {std::tuple{true, true, true}, std::tuple{true, false, false},
                                             std::tuple{false, true, false}, std::tuple{false, false, true}}) {
      // With only floats switched the order bytes are 01 00, and an int case must then be read
      // without swapping.
      const std::string swapped = B({ints ? 0 : 1, floats ? 0 : 0x3F}) + OtherOrder(c, ints, floats, owns);
      QZContainer other;
      ASSERT_EQ(ReadBlock(swapped, other, *handler), QZBSuccess) << ints << floats << owns;
      // Output is in this machine's order whatever the input used, so every variant has to give
      // the same block.
      EXPECT_EQ(Block(other, *handler), block) << ints << floats << owns;
    }
  }

  // All of them in one block, in both orders.
  QZContainer all;
  // All items share the name v. Adding one does not replace the one before, and their order is
  // kept, so plain concatenation gives the expected block. A value read one byte short or long
  // would spoil the entries after it.
  std::string little = kOrder, big = B({0x00, 0x00});
  for (const ValueCase& c : cases) {
    all.AddBaseData(c.make(QZSystem::QZGetTagId("v")));
    little += B({0x00, 0x81, 'v', c.code}) + c.value;
    big += OtherOrder(c, true, true, true);
  }
  EXPECT_EQ(Block(all, *handler), little);
  QZContainer fromBig;
  ASSERT_EQ(ReadBlock(big, fromBig, *handler), QZBSuccess);
  EXPECT_EQ(Block(fromBig, *handler), little);
}

TEST(GenericDataBlockTest, ValuesReadExactly) {
  auto handler = ChemHandler();
  QZContainer object;
  // Any byte other than 0 is true; pointer arrays keep their whole elements.
  const std::string block = kOrder + B({0x00, 0x81, 'b', 3, 0x83, 0, 7, 1}) + B({0x00, 0x81, 'f', 5, 0x86}) +
                            Raw<float>({3.0f}) + B({0xAA, 0xBB}) + B({0x00, 0x81, 'v', 80, 0x82, 0, 9});
  // The float array has length 0x86, six bytes, which is one whole float and two bytes over. These
  // two are dropped but still consumed; otherwise the entry v would be looked for at 0xAA.
  ASSERT_EQ(ReadBlock(block, object, *handler), QZBSuccess);
  const auto* flags = static_cast<const QZBaseDataTPtr<bool*>*>(Items(object)[0]);
  ASSERT_EQ(flags->GetSize(), 3u);
  EXPECT_FALSE(flags->GetArray()[0]);
  EXPECT_TRUE(flags->GetArray()[1]);
  const auto* floats = static_cast<const QZBaseDataTPtr<float*>*>(Items(object)[1]);
  ASSERT_EQ(floats->GetSize(), 1u);
  EXPECT_EQ(floats->GetArray()[0], 3.0f);
  EXPECT_EQ(object.GetData<std::vector<bool>>("v"), (std::vector<bool>{false, true}));

  // A name counts up to a first NUL byte, however its length is written.
  QZContainer cut;
  // The first name has three bytes but ends at its NUL, giving "a". The second is a lone NUL, so
  // the item has tag 0. The third spells length 1 in two bytes, 0x01 0x80, which is 1 + 0 * 128.
  ASSERT_EQ(ReadBlock(kOrder + B({0x00, 0x83, 'a', 0, 'b', 1, 5, 0, 0, 0}) + B({0x00, 0x81, 0, 1, 6, 0, 0, 0}) +
                          B({0x00, 0x01, 0x80, 'a', 1, 7, 0, 0, 0}),
                      cut, *handler),
            QZBSuccess);
  ASSERT_EQ(Items(cut).size(), 3u);
  EXPECT_EQ(Items(cut)[0]->GetTag(), QZSystem::QZGetTagId("a"));
  EXPECT_EQ(Items(cut)[1]->GetTag(), 0u);
  EXPECT_EQ(Items(cut)[2]->GetTag(), QZSystem::QZGetTagId("a"));
}

TEST(GenericDataBlockTest, BrokenBlocksFailAndKeepWhatWasRead) {
  auto handler = ChemHandler();
  const std::string five = B({0x00, 0x81, 'x', 0x01, 0x05, 0x00, 0x00, 0x00});
  // The huge string claims 4294967295 bytes, the largest 32-bit number, and the corrupt length is
  // one more, 16 * 2^28. Three bytes make no whole int, so the vector fails where a pointer array
  // would drop the remainder. The partner of a handled item must have code 81, so code 82 is a tag
  // error. An unknown code such as 9 does not count as a failure.
  const struct {
    const char* name;
    std::string block;
    QZBReturn result;
  } cases[] = {
      {"empty", "", QZBIncorrectSize},
      {"no marker", B({0x01}), QZBIncorrectSize},
      {"markers only", kOrder, QZBSuccess},
      {"a cut int", kOrder + five + B({0x00, 0x81, 'y', 0x01, 0x05}), QZBIncorrectSize},
      {"no code", kOrder + five + B({0x00, 0x81, 'y'}), QZBReadTagFailed},
      {"a tag at the end", kOrder + five + B({25}), QZBReadTagFailed},
      {"code 200", kOrder + five + B({200, 0x01, 0, 0, 0, 0}), QZBReadTagFailed},
      {"a string longer than the block", kOrder + five + B({0x00, 0x81, 's', 16, 0x85}) + "abc", QZBIncorrectSize},
      {"a huge string", kOrder + five + B({0x00, 0x81, 's', 16, 0x7F, 0x7F, 0x7F, 0x7F, 0x8F}), QZBIncorrectSize},
      {"a corrupt length", kOrder + five + B({0x00, 0x81, 's', 16, 0x00, 0x00, 0x00, 0x00, 0x90}), QZBIncorrectSize},
      {"a vector of odd length", kOrder + five + B({0x00, 0x81, 'v', 85, 0x83, 1, 2, 3}), QZBIncorrectSize},
      {"a short vector without its flag", kOrder + five + B({0x00, 0x81, 'v', 83}), QZBIncorrectSize},
      {"a handled pair whose partner is code 82", kOrder + five + B({0x00, 0x81, 'h', 96, 0x00, 0x81, 'g', 82, 0x80}),
       QZBReadTagFailed},
      {"a handled value longer than the block", kOrder + five + B({0x00, 0x81, 'h', 96, 0x00, 0x81, 'g', 81, 0x8A, 1}),
       QZBIncorrectSize},
      {"an unknown code", kOrder + five + B({0x00, 0x81, 'q', 9}), QZBSuccess},
  };
  for (const auto& c : cases) {
    QZErrorCapture quiet;
    QZContainer object;
    EXPECT_EQ(ReadBlock(c.block, object, *handler), c.result) << c.name;
    // Every block longer than the order bytes begins with the entry x, which has to survive
    // whatever follows it.
    if (c.block.size() > kOrder.size()) {
      EXPECT_EQ(object.GetData<int>("x"), 5) << c.name;
    }
  }
}

TEST(GenericDataBlockTest, UnknownCodeNames) {
  auto handler = ChemHandler();
  QZContainer object;
  // Byte 57 takes the place of 0x00, length and name. It has no built-in name, so the reader makes
  // one up from the number, and the writer turns that name back into the one byte.
  ASSERT_EQ(ReadBlock(kOrder + B({57, 0x01, 5, 0, 0, 0}), object, *handler), QZBSuccess);
  EXPECT_EQ(object.GetData<int>("UnknownQZB57"), 5);
  EXPECT_EQ(Block(object, *handler), kOrder + B({57, 0x01, 5, 0, 0, 0}));

  // Only numbers 1 to 127 without a built-in name, written as the reader names them,
  // become one code byte; every other such name goes in the long form.
  for (const char* name : {"UnknownQZB25", "UnknownQZB1", "UnknownQZB0", "UnknownQZB128", "UnknownQZB200",
                           "UnknownQZB057", "UnknownQZB57x", "UnknownQZB", "UnknownQZB-5", "UnknownQZB+5"}) {
    QZContainer named;
    named.AddData(name, 1);
    // A single byte would bring some of these back under another name: 25 is QZMolTitle, 1 is
    // QZBasePOD, and 057 would lose its zero.
    const std::string block = Block(named, *handler);
    const std::string nameText(name);
    EXPECT_EQ(block, kOrder + B({0x00, 0x80 | static_cast<int>(nameText.size())}) + nameText + B({1, 1, 0, 0, 0}))
        << name;
    QZContainer back;
    ASSERT_EQ(ReadBlock(block, back, *handler), QZBSuccess);
    EXPECT_EQ(back.GetData<int>(name), 1) << name;
  }
  // A built-in name stays a built-in name.
  QZContainer title;
  title.AddData("QZMolTitle", std::string("t"));
  EXPECT_EQ(Block(title, *handler), kOrder + B({25, 16, 0x81, 't'}));
}

// A name may have up to 1023 characters. A container needs a second entry named with the 15
// characters of "!HandledQZBTag:" in front, so its own name may have 1008, as 1008 + 15 = 1023. A
// plain item may not start with that prefix, because the reader takes such an entry for the second
// half of a pair.
TEST(GenericDataBlockTest, NamesThatCannotBeWrittenAreSkipped) {
  auto handler = ChemHandler();
  QZContainer object;
  object.AddData("!HandledQZBTag:x", 1);
  object.AddData(std::string(1024, 'n'), 1);
  QZContainer nested;
  nested.AddData("a", 1);
  object.AddData(std::string(1009, 'm'), nested);  // its partner's tag would be too long
  object.AddData(std::string(1008, 'm'), nested);
  object.AddData("ok", 2);
  QZErrorCapture capture;
  const std::string block = Block(object, *handler);
  // One message for each item left out: the reserved prefix, the name of 1024 characters and the
  // container under 1009.
  EXPECT_EQ(capture.Messages().size(), 3u) << capture.Text();
  QZContainer back;
  ASSERT_EQ(ReadBlock(block, back, *handler), QZBSuccess);
  ASSERT_EQ(Items(back).size(), 2u);
  EXPECT_EQ(back.GetData<int>("ok"), 2);
  EXPECT_EQ(back.GetData<QZContainer>(std::string(1008, 'm')).GetData<int>("a"), 1);
}

// ---------------------------------------------------------------- handled items

TEST(GenericDataHandledTest, AContainerItemTravelsAsAHandledPair) {
  auto handler = ChemHandler();
  QZContainer inner;
  inner.AddData("a", 1);
  QZContainer object;
  object.AddData("c", inner);
  // Tag 53 has length 12 and encloses tag 1 with length 10, which is two order bytes and eight for
  // the entry a.
  const std::string innerRecord = B({53, 0x8C, 1, 0x8A}) + kOrder + B({0x00, 0x81, 'a', 1, 1, 0, 0, 0});
  // The record's payload repeats the item's name in three bytes before the 14 of the inner record,
  // so its length is 17.
  const std::string pair = Written([](auto& out) { QZBWriteTag(out, "QZBaseQZContainer"); }) +
                           Length(3 + innerRecord.size()) + B({0x00, 0x81, 'c'}) + innerRecord;
  const std::string block = kOrder + B({0x00, 0x81, 'c', 96}) + B({0x00, 0x90}) + "!HandledQZBTag:c" + B({81}) +
                            Length(pair.size()) + pair;
  EXPECT_EQ(Block(object, *handler), block);

  QZContainer back;
  ASSERT_EQ(ReadBlock(block, back, *handler), QZBSuccess);
  EXPECT_EQ(back.GetData<QZContainer>("c").GetData<int>("a"), 1);

  // A lone second entry is read as a whole pair.
  const std::string lone = kOrder + B({0x00, 0x90}) + "!HandledQZBTag:c" + B({81}) + Length(pair.size()) + pair;
  QZContainer fromLone;
  ASSERT_EQ(ReadBlock(lone, fromLone, *handler), QZBSuccess);
  EXPECT_EQ(fromLone.GetData<QZContainer>("c").GetData<int>("a"), 1);

  // Without the reader the record is kept under the item's name, and written back as it
  // came.
  QZContainer kept;
  ASSERT_EQ(QZBReadGenericDataOwnHandler(*Input(block), kept, block.size()), QZBSuccess);
  const std::vector<QZUnknownQZBData> records = KeptRecords(kept, QZSystem::QZGetTagId("c"));
  ASSERT_EQ(records.size(), 1u);
  // The kept bytes include the record's own tag and length, so they can be written again without
  // being understood.
  EXPECT_EQ(records[0], QZUnknownQZBData(pair, QZSystem::QZTypeId<QZBase>, "QZBaseQZContainer", 0));
  EXPECT_EQ(Block(kept, *handler), block);
  // An empty handler is enough here, because a kept record needs no writer.
  EXPECT_EQ(Block(kept, QZBinaryIOHandler()), block);
  // ... and a handler with the reader makes the container from the kept bytes.
  QZContainer rebuilt;
  ASSERT_EQ(ReadBlock(Block(kept, *handler), rebuilt, *handler), QZBSuccess);
  EXPECT_EQ(rebuilt.GetData<QZContainer>("c").GetData<int>("a"), 1);
}

// The record of such an annotation holds six bytes, just the name in its long form. A handler with
// the reader restores the item, but when the record would have to be kept, the read fails with
// QZBIncorrectHandlerType.
TEST(GenericDataHandledTest, AnAnnotationWithNothingButItsNameCannotBeKept) {
  auto handler = ChemHandler();
  QZContainer object;
  object.AddData("note", QZAnnotation());
  const std::string block = Block(object, *handler);
  const std::string record = Written([](auto& out) { QZBWriteTag(out, "QZBaseQZAnnotation"); }) +
                             B({0x86, 0x00, 0x84}) + "note";
  EXPECT_EQ(block, kOrder + B({0x00, 0x84}) + "note" + B({96, 0x00, 0x93}) + "!HandledQZBTag:note" + B({81}) +
                       Length(record.size()) + record);
  QZContainer back;
  ASSERT_EQ(ReadBlock(block, back, *handler), QZBSuccess);
  EXPECT_EQ(Items(back).size(), 1u);
  EXPECT_EQ(Items(back)[0]->GetTypeId(), QZSystem::QZTypeId<QZAnnotation>);
  EXPECT_EQ(Block(back, *handler), block);

  QZContainer kept;
  EXPECT_EQ(QZBReadGenericDataOwnHandler(*Input(block), kept, block.size()), QZBIncorrectHandlerType);
}

TEST(GenericDataHandledTest, AFailingDataWriterCostsOnlyItsItem) {
  // GetType ties this writer to the pair item below. It puts out four bytes before it fails, so
  // the test can tell whether partial output reaches the block.
  class Refusing final : public QZDataWriteFxn {
   public:
    const char* GetTag() const override { return "Refusing"; }
    std::uint64_t GetType() const override { return QZSystem::QZTypeId<std::pair<unsigned, unsigned>>; }
    std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<Refusing>(*this); }
    bool Write(QZPlatform::qzostream& out, const QZBaseData&, const QZBinaryIOHandler&) const override {
      out.write("junk", 4);
      return false;
    }
  };
  QZBinaryIOHandler handler;
  handler.AddDataWriter(Refusing());
  QZContainer object;
  object.AddData("pair", std::pair<unsigned, unsigned>(1, 2));
  object.AddData("x", 5);
  QZErrorCapture capture;
  // Neither the junk nor the name "pair" may appear, so an item's bytes can join the block only
  // after its writer has succeeded. The next item is still written and the whole call succeeds.
  EXPECT_EQ(Block(object, handler), kOrder + B({0x00, 0x81, 'x', 0x01, 0x05, 0x00, 0x00, 0x00}));
  EXPECT_EQ(capture.Text(), "Warning: Failed to write QZBase data for tag pair.  Skipping...");
}

}  // namespace
}  // namespace QZChem
