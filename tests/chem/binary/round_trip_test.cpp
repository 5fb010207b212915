// Objects with generic data of every kind are written, read into fresh objects and
// written again: the items come back equal and in order, and the second write repeats
// the first byte for byte.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "chem/binary/annotation.h"
#include "chem/binary/io_handler.h"
#include "platform/half_float.h"
#include "common/sd_items.h"
#include "qzb_test_util.h"
#include "system/container.h"

namespace QZChem {
namespace {

using QZPlatform::QZHalfFloat;
using QZSystem::QZBase;
using QZSystem::QZBaseDataT;
using QZSystem::QZBaseDataTPtr;
using QZSystem::QZContainer;
using QZSystem::QZHeader;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Items;
using Testing::SameItems;
using Testing::Written;

// Writes the object as a T, reads it into a fresh one and writes that again.
template <class T>
void ExpectRoundTrip(const T& object, const QZBinaryIOHandler& handler) {
  // A failed ASSERT inside the lambda leaves only the lambda; the function goes on with whatever
  // bytes were written.
  const std::string first = Written([&](auto& out) { ASSERT_TRUE(QZBinaryWriteObject<T>(out, object, handler)); });
  // Data written as a plain QZBase is read back into a QZContainer; other types are read into
  // their own type.
  std::conditional_t<std::is_same_v<T, QZBase>, QZContainer, T> back;
  // An object may write no bytes. Then there is nothing to read, and the untouched fresh object
  // must already match the original.
  if (!first.empty()) {
    auto in = Input(first);
    ASSERT_EQ(QZBinaryReadObject<T>(*in, back, handler), QZBSuccess);
    // The read has to use up the whole stream, so bytes left behind by a wrong length show up
    // here.
    EXPECT_TRUE(in->eof());
  }
  EXPECT_TRUE(SameItems(object, back));
  const std::string second = Written([&](auto& out) { ASSERT_TRUE(QZBinaryWriteObject<T>(out, back, handler)); });
  EXPECT_EQ(second, first);
}

// Builds objects from one seeded generator. Each draw moves the shared state, so adding, removing
// or reordering draws changes everything a seed produces afterwards. The standard does not fix how
// uniform_int_distribution maps its values, so a failing seed is only sure to repeat with the same
// standard library.
class RandomData {
 public:
  explicit RandomData(unsigned seed) : random_(seed) {}

  // Up to 20 items, with nested objects down to depth 3.
  void Fill(QZBase& object, int depth = 0) {
    // Counts items drawn, not items stored: the bool case in AddItem adds two for one draw.
    const int count = Uniform(0, 20);
    for (int i = 0; i < count; ++i) AddItem(object, Name(), depth);
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Name() {
    static const char* const kNames[] = {"x",           "QZMolTitle",   "QZContainer", "QZBasePOD",
                                         "UnknownQZB57", "UnknownQZB25", "UnknownQZB3", "UnknownQZB127",
                                         "PUBCHEM_CID",  "a name"};
    // Two draws in three take a fixed name, so one object often holds several items under the same
    // name and their order matters.
    if (Uniform(0, 2) > 0) return kNames[Uniform(0, std::size(kNames) - 1)];
    // One free name in ten may reach 1000 characters, the others stop at 20. The length is at
    // least 1, so no name is empty.
    std::string name(Uniform(1, Uniform(0, 9) == 0 ? 1000 : 20), ' ');
    for (char& c : name) c = static_cast<char>(Uniform(32, 126));
    return name;
  }

  std::string Bytes(int size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(Uniform(0, 255));
    return bytes;
  }

  template <class E>
  std::vector<E> Elements() {
    // A quarter of the arrays are empty, so zero counts are met regularly.
    const int n = Uniform(0, 3) == 0 ? 0 : Uniform(1, 12);
    std::vector<E> values(n);
    // An empty vector may return a null data pointer, which memcpy must not get even for zero
    // bytes.
    if (n > 0) {
      // Raw bits reach every value of an element type. For floating types that includes NaN, which
      // does not equal itself, so such items cannot be compared with a plain ==.
      const std::string bytes = Bytes(n * sizeof(E));
      std::memcpy(static_cast<void*>(values.data()), bytes.data(), bytes.size());
    }
    return values;
  }

  template <class E>
  void AddArray(QZBase& object, unsigned tag) {
    // The vector dies when this function returns, while the item is written much later, so the
    // test depends on the item not pointing into this buffer.
    const std::vector<E> values = Elements<E>();
    object.AddBaseData(
        std::make_unique<QZBaseDataTPtr<E*>>(tag, values.data(), static_cast<std::uint32_t>(values.size())));
  }

  template <class T>
  void AddValue(QZBase& object, unsigned tag, T value) {
    object.AddBaseData(std::make_unique<QZBaseDataT<T>>(tag, std::move(value)));
  }

  template <class T>
  void AddNested(QZBase& object, unsigned tag, int depth) {
    T value;
    // Fill and AddNested call each other, and this test ends the recursion: the top object is
    // depth 0, and objects nested in one of depth 3 stay empty.
    if (depth < 3) Fill(value, depth + 1);
    AddValue(object, tag, std::move(value));
  }

  void AddItem(QZBase& object, const std::string& name, int depth) {
    const unsigned tag = QZSystem::QZGetTagIdFromString(name);
    // Both bounds are drawn, so there are 28 outcomes; 26 and 27 fall to the default. A new case
    // needs a higher upper bound to be reached.
    switch (Uniform(0, 27)) {
      case 0: return AddValue(object, tag, static_cast<int>(random_()));
      case 1: return AddValue(object, tag, true);
      case 2: return AddValue(object, tag, std::bit_cast<float>(static_cast<std::uint32_t>(random_())));
      case 3: return AddValue(object, tag, std::bit_cast<double>(std::uint64_t{random_()} << 32 | random_()));
      case 4: return AddValue(object, tag, Bytes(Uniform(0, 3) == 0 ? 0 : Uniform(1, 200)));
      case 5: {
        std::vector<bool> flags(Uniform(0, 9));
        for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = Uniform(0, 1) == 1;
        // std::vector<bool> packs its bits and has no bool pointer to offer, so the flags are
        // copied to a plain array. The extra element keeps the allocation from being empty when
        // there are no flags.
        bool* array = new bool[flags.size() + 1];
        std::copy(flags.begin(), flags.end(), array);
        object.AddBaseData(std::make_unique<QZBaseDataTPtr<bool*>>(tag, array, static_cast<std::uint32_t>(flags.size())));
        delete[] array;
        // The same flags go in a second time as a vector under the same tag, so both forms of bool
        // data are covered by one draw.
        return AddValue(object, tag, flags);
      }
      case 6: return AddArray<float>(object, tag);
      case 7: return AddArray<char>(object, tag);
      case 8: return AddArray<unsigned char>(object, tag);
      case 9: return AddArray<double>(object, tag);
      case 10: return AddArray<QZHalfFloat>(object, tag);
      case 11: return AddArray<int>(object, tag);
      case 12: return AddArray<unsigned int>(object, tag);
      case 13: return AddValue(object, tag, Elements<char>());
      case 14: return AddValue(object, tag, Elements<unsigned char>());
      case 15: return AddValue(object, tag, Elements<short>());
      case 16: return AddValue(object, tag, Elements<unsigned short>());
      case 17: return AddValue(object, tag, Elements<int>());
      case 18: return AddValue(object, tag, Elements<unsigned int>());
      case 19: return AddValue(object, tag, Elements<float>());
      case 20: return AddValue(object, tag, Elements<double>());
      case 21: return AddValue(object, tag, Elements<QZHalfFloat>());
      case 22: return AddValue(object, tag, static_cast<int>(static_cast<unsigned>(random_())));
      case 23:
      case 24: return AddNested<QZContainer>(object, tag, depth);
      case 25: return AddNested<QZHeader>(object, tag, depth);
      default: return AddNested<QZAnnotation>(object, tag, depth);
    }
  }

  std::mt19937 random_;
};

TEST(QZBRoundTripTest, RandomGenericData) {
  auto handler = ChemHandler();
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    RandomData data(seed);
    QZContainer container;
    data.Fill(container);
    // The same container goes through the QZBase and the QZContainer path, which are separate
    // template calls.
    ExpectRoundTrip<QZBase>(container, *handler);
    ExpectRoundTrip<QZContainer>(container, *handler);
    QZHeader header;
    // The generator runs on, so the header gets other items than the container had.
    data.Fill(header);
    ExpectRoundTrip<QZHeader>(header, *handler);
    // An ASSERT in ExpectRoundTrip ends only that call, so the loop has to stop itself at the
    // first bad seed.
    if (HasFailure()) return;
  }
}

TEST(QZBRoundTripTest, ContainersWithManyNamesInsideNamedItems) {
  // The names inside outnumber what a writer or reader keeps of recent names, so they
  // crowd out the names of the items around them while those are being written.
  auto handler = ChemHandler();
  QZContainer inner;
  for (int i = 0; i < 3000; ++i) inner.AddData("inner" + std::to_string(i), i);
  QZContainer object;
  for (int i = 0; i < 5; ++i) object.AddData("outer" + std::to_string(i), inner);
  ExpectRoundTrip<QZContainer>(object, *handler);
  // The first entry of each handled pair carries the item's own name.
  const std::string written = Written([&](auto& out) { QZBinaryWriteObject(out, object, *handler); });
  for (int i = 0; i < 5; ++i) {
    // 0x86 is the name length 6 with the high bit set, right for "outer0" to "outer4". With ten or
    // more items the names would grow to seven characters and this byte would have to change.
    const std::string entry = Testing::B({0x00, 0x86}) + "outer" + std::to_string(i) + Testing::B({96, 0x00, 0x95});
    EXPECT_NE(written.find(entry), std::string::npos) << i;
  }
}

// ---------------------------------------------------------------- SD data

TEST(QZBRoundTripTest, SDDataOfRealFiles) {
  auto handler = ChemHandler();
  std::size_t items = 0;
  for (const char* path : Testing::kSDFiles) {
    SCOPED_TRACE(path);
    const std::vector<QZContainer> records = Testing::SDItems(path);
    // Guards against a missing or cut file, with which the loop below would pass without testing
    // anything.
    ASSERT_GT(records.size(), 40u);
    QZContainer file;
    for (const QZContainer& record : records) {
      items += Items(record).size();
      ExpectRoundTrip<QZContainer>(record, *handler);
      // All records share one name, so only their order tells them apart after reading.
      file.AddData("record", record);
      if (HasFailure()) return;
    }
    // The whole file as one container of records.
    ExpectRoundTrip<QZContainer>(file, *handler);
  }
  EXPECT_GT(items, 7000u);
}

}  // namespace
}  // namespace QZChem
