/*
 * Checks where QZStackArray puts its elements: inside the object itself or on the heap. InObject
 * compares addresses, and HeaderWord reads the marker stored 16 bytes before the data, which must
 * agree with the place.
 */
#include "system/stack_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace QZSystem {
namespace {

template <class T>
bool InObject(const QZStackArray<T>& array) {
  // std::less orders unrelated pointers too, where a plain < would give an unspecified result for
  // heap data.
  const std::less<const void*> before;
  const auto* begin = reinterpret_cast<const unsigned char*>(&array);
  return !before(array.data(), begin) && before(array.data(), begin + sizeof array);
}

template <class T>
std::uint32_t HeaderWord(const QZStackArray<T>& array) {
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(array.data()) - 16, sizeof word);
  return word;
}

TEST(StackArrayTest, SmallArraysStayOnTheStackLargerOnesGoToTheHeap) {
  EXPECT_EQ(QZGetStackAllocLimit(), 4096u);
  {
    // The 16 bytes before the data count towards the limit: 4080 + 16 = 4096 still fits, 4081 + 16
    // does not.
    QZStackArray<unsigned char> array(4080);
    EXPECT_TRUE(InObject(array));
    EXPECT_EQ(HeaderWord(array), 0xCCCCu);
    std::memset(array.data(), 1, array.size());
  }
  {
    QZStackArray<unsigned char> array(4081);
    EXPECT_FALSE(InObject(array));
    EXPECT_EQ(HeaderWord(array), 0xDDDDu);
    std::memset(array.data(), 1, array.size());  // ASan checks the size; LSan that it is freed
  }
  {
    QZStackArray<double> array(510);  // 4080 bytes
    EXPECT_TRUE(InObject(array));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % 16, 0u);
    array[509] = 1.5;
    EXPECT_EQ(array[509], 1.5);
  }
  {
    QZStackArray<int> empty(0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(HeaderWord(empty), 0xCCCCu);
  }
}

TEST(StackArrayTest, OverflowingSizesThrow) {
  EXPECT_THROW(QZStackArray<std::uint64_t>(std::numeric_limits<std::size_t>::max() / 4), std::bad_alloc);
  // Here the element size is 1, so only adding the 16 header bytes overflows: max - 8 + 16 wraps
  // to 7.
  EXPECT_THROW(QZStackArray<unsigned char>(std::numeric_limits<std::size_t>::max() - 8), std::bad_alloc);
}

}  // namespace
}  // namespace QZSystem
