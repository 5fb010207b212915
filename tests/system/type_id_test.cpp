/*
 * Pins the numeric ids and the textual names given to types. The ids are compared with literal
 * values, so a change to the hash or to a hashed name fails here instead of silently changing an
 * id. QZFnv1a64 is tested on its own as well, and the name tests check how nested templates are
 * put together.
 */
#include "system/type_id.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QZSystem {
namespace {

// Evaluated by the compiler, so the ids must stay usable as constants.
static_assert(QZTypeId<bool> == 0xcd2fd49bc6b014bdull);
static_assert(QZTypeId<int> == 0x2b9fff192bd4c83eull);
// The two types share one id on purpose of the tables below, so an id alone cannot tell int from
// unsigned int.
static_assert(QZTypeId<unsigned int> == QZTypeId<int>);

TEST(TypeIdTest, HashIsFnv1a64) {
  EXPECT_EQ(QZFnv1a64(""), 0xcbf29ce484222325ull);
  // The same value as QZTypeId<bool> above, as with "int" below: these ids are the hashes of the
  // plain type names.
  EXPECT_EQ(QZFnv1a64("bool"), 0xcd2fd49bc6b014bdull);
  EXPECT_EQ(QZFnv1a64("int"), 0x2b9fff192bd4c83eull);
  // Bytes are hashed unsigned.
  EXPECT_NE(QZFnv1a64("\xe9"), QZFnv1a64("\x69"));
}

// One row of the table: the computed id, the literal it must equal, and a label that only serves
// the failure message.
struct IdCase {
  std::uint64_t id;
  std::uint64_t expected;
  std::string_view what;
};

TEST(TypeIdTest, ValueTypesHaveTheirFixedIds) {
  // int and unsigned int share an id, but their vectors and pointers do not. Code that adds a type
  // cannot derive its id from the element's id.
  const IdCase cases[] = {
      {QZTypeId<bool>, 0xcd2fd49bc6b014bd, "bool"},
      {QZTypeId<int>, 0x2b9fff192bd4c83e, "int"},
      {QZTypeId<unsigned int>, 0x2b9fff192bd4c83e, "unsigned int"},
      {QZTypeId<unsigned short>, 0x27a436e00eeca194, "unsigned short"},
      {QZTypeId<float>, 0xa00a62a942b20165, "float"},
      {QZTypeId<double>, 0xa0880a9ce131dea8, "double"},
      {QZTypeId<std::string>, 0x8985767d77fcf1d8, "string"},
      {QZTypeId<std::pair<unsigned, unsigned>>, 0x0e4139c754151111, "pair"},
      {QZTypeId<std::vector<int>>, 0xb6bf91190e045715, "vector<int>"},
      {QZTypeId<std::vector<unsigned int>>, 0xceadf311edec1f37, "vector<unsigned>"},
      {QZTypeId<std::vector<short>>, 0x14adbf8ba8d62d73, "vector<short>"},
      {QZTypeId<std::vector<unsigned short>>, 0xb3697a6fe0887567, "vector<unsigned short>"},
      {QZTypeId<std::vector<char>>, 0xb29ae00787c9e9cb, "vector<char>"},
      {QZTypeId<std::vector<unsigned char>>, 0x9c44943528906d99, "vector<unsigned char>"},
      {QZTypeId<std::vector<bool>>, 0x3a76911ebb727e2f, "vector<bool>"},
      {QZTypeId<std::vector<float>>, 0x48666fd8160a7617, "vector<float>"},
      {QZTypeId<std::vector<double>>, 0x9d55cdd8b28f4037, "vector<double>"},
      {QZTypeId<std::vector<std::string>>, 0xb22293d4e873b56b, "vector<string>"},
      {QZTypeId<char*>, 0xa73256764c0b5a95, "char*"},
      {QZTypeId<unsigned char*>, 0x790c355c81da2fa4, "unsigned char*"},
      {QZTypeId<bool*>, 0x585adbb29d32fc95, "bool*"},
      {QZTypeId<int*>, 0xf5a68bc57a8ff9fc, "int*"},
      {QZTypeId<unsigned int*>, 0x6b876650bf091d53, "unsigned int*"},
      {QZTypeId<float*>, 0xa3a6f49c5478393d, "float*"},
      {QZTypeId<double*>, 0xf9088a92a7bd16e6, "double*"},
  };
  for (const IdCase& c : cases) EXPECT_EQ(c.id, c.expected) << c.what;
}

TEST(TypeIdTest, NamesComposeWithOneBlankBetweenClosingBrackets) {
  // The name spells out the default allocator and puts a blank between two closing brackets, but
  // none after a comma. With nesting the rule applies at each level, so the next case ends in "> >
  // >".
  EXPECT_EQ(QZTypeName<std::vector<int>>::value, "class std::vector<int,class std::allocator<int> >");
  EXPECT_EQ(QZTypeName<std::vector<std::vector<int>>>::value,
            "class std::vector<class std::vector<int,class std::allocator<int> >,"
            "class std::allocator<class std::vector<int,class std::allocator<int> > > >");
  using PairOfVector = std::pair<unsigned, std::vector<int>>;
  EXPECT_EQ(QZTypeName<PairOfVector>::value,
            "struct std::pair<unsigned int,class std::vector<int,class std::allocator<int> > >");
  // A pointer's name is the name of its target with * added directly, without a blank.
  EXPECT_EQ(QZTypeName<QZPlatform::QZHalfFloat*>::value, "struct QZPlatform::QZHalfFloat*");
}

}  // namespace
}  // namespace QZSystem
