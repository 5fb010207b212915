/*
 * Fixes the exact text the JSON writer emits for each kind of value, its depth count and its
 * decimal rounding, and checks that doubles survive writing and parsing. Written puts a value
 * inside an array so that a lone call still gives a complete document, which is why the expected
 * texts carry brackets. Starts and ends must balance, and inside an object a key has to precede
 * its value.
 */
#include "chem/json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <rapidjson/document.h>
#include <functional>
#include <limits>
#include <string>

#include "chem/json/json_document.h"

namespace QZChem {
namespace {

std::string Written(const std::function<void(QZMolJSONWriter&)>& write) {
  QZMolJSONWriter writer;
  writer.StartArray();
  write(writer);
  writer.EndArray();
  return std::string(writer.GetText());
}

TEST(JSONWriterTest, ValueForms) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    // A whole double keeps its .0, so it reads back as a double and not as an integer. Control
    // characters use JSON's short escapes where these exist and hex escapes with capital digits
    // otherwise, while the slash and UTF-8 bytes pass unchanged.
    std::function<void(QZMolJSONWriter&)> write;
    const char* expected;
  } cases[] = {
      {[](QZMolJSONWriter& w) { w.Double(2.0); }, "[2.0]"},
      {[](QZMolJSONWriter& w) { w.Double(0.0); }, "[0.0]"},
      {[](QZMolJSONWriter& w) { w.Double(-0.0); }, "[-0.0]"},
      {[](QZMolJSONWriter& w) { w.Double(1e30); }, "[1e30]"},
      {[](QZMolJSONWriter& w) { w.Double(0.1); }, "[0.1]"},
      {[](QZMolJSONWriter& w) { w.Double(std::nan("")); }, "[NaN]"},
      {[=](QZMolJSONWriter& w) { w.Double(kInf); }, "[Infinity]"},
      {[=](QZMolJSONWriter& w) { w.Double(-kInf); }, "[-Infinity]"},
      {[](QZMolJSONWriter& w) { w.RoundedDouble(1.234567); }, "[1.23457]"},
      {[](QZMolJSONWriter& w) { w.Int(-2147483647 - 1); }, "[-2147483648]"},
      {[](QZMolJSONWriter& w) { w.Uint(4294967295u); }, "[4294967295]"},
      {[](QZMolJSONWriter& w) { w.Bool(true); }, "[true]"},
      {[](QZMolJSONWriter& w) { w.String(std::string("\b\t\n\f\r", 5)); }, R"(["\b\t\n\f\r"])"},
      {[](QZMolJSONWriter& w) { w.String(std::string("\x00\x01\x1f\x0b", 4)); }, R"(["\u0000\u0001\u001F\u000B"])"},
      {[](QZMolJSONWriter& w) { w.String("q\"b\\/"); }, R"(["q\"b\\/"])"},
      {[](QZMolJSONWriter& w) { w.String("\xc3\xa9\xe2\x82\xac"); }, "[\"\xc3\xa9\xe2\x82\xac\"]"},
      {[](QZMolJSONWriter& w) { w.RawValue(R"({"a":[1]})"); }, R"([{"a":[1]}])"},
      {[](QZMolJSONWriter& w) {
         w.StartObject();
         w.Key("k\n");
         w.Int(1);
         w.EndObject();
       },
       R"([{"k\n":1}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.expected);
}

TEST(JSONWriterTest, DepthFollowsOpenObjectsAndArrays) {
  QZMolJSONWriter writer;
  EXPECT_EQ(writer.GetDepth(), 0u);
  writer.StartObject();
  writer.Key("a");
  writer.StartArray();
  // The key adds nothing to the depth; the object and the array inside it make 2.
  EXPECT_EQ(writer.GetDepth(), 2u);
  writer.EndArray();
  writer.EndObject();
  EXPECT_EQ(writer.GetDepth(), 0u);
  EXPECT_EQ(writer.GetText(), R"({"a":[]})");
}

TEST(JSONWriterTest, RoundDecimalHalvesGoUp) {
  const struct {
    // Halves go towards positive infinity, not away from zero: 0.125 at scale 100 is 12.5 and
    // becomes 13, so 0.13, but -0.125 is -12.5 and becomes -12, so -0.12.
    double x;
    int scale;
    double expected;
  } cases[] = {
      {0.125, 100, 0.13}, {-0.125, 100, -0.12}, {2.675, 100000, 2.675}, {-0.375, 100, -0.37},
      {1.0, 100000, 1.0}, {1e300, 100000, 1e300},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(QZRoundDecimal(c.x, c.scale), c.expected) << c.x << " " << c.scale;
  EXPECT_TRUE(std::isnan(QZRoundDecimal(std::nan(""), 100)));
}

}  // namespace
}  // namespace QZChem

namespace QZChem {
namespace {

// Every finite double, written and parsed again, is the same double.
TEST(JSONWriterTest, DoublesReadBackExactly) {
  // A fixed start gives the same sequence in every run. It must not be zero, as shifts and xors of
  // zero stay zero.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  unsigned mismatches = 0;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double value;
    // Takes the 64 bits as a double, so signs and exponents vary as widely as the bits do.
    std::memcpy(&value, &state, sizeof value);
    // NaN has to be left out because it never equals itself and would count as a mismatch.
    if (!std::isfinite(value)) continue;
    QZMolJSONWriter writer;
    writer.StartObject();
    writer.Key("v");
    writer.Double(value);
    writer.EndObject();
    rapidjson::Document document;
    ASSERT_TRUE(QZJSONParseDocument(document, std::string(writer.GetText()).c_str()));
    // Counted and not asserted here, so a failure reports how many values went wrong in the whole
    // run.
    if (document["v"].GetDouble() != value) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace QZChem
