/*
 * Pins down how a JSON text becomes a checked rapidjson document and how values are then fetched
 * from it, with the exact error texts as part of the contract. Tables of inputs drive the tests: a
 * text goes through QZJSONParseDocument, and the result is read back directly or through the typed
 * getters. Errors arrive as messages that a QZErrorCapture collects, so the capture has to be
 * alive before the call whose message is checked. Scoped captures keep the messages of one step
 * apart from those of another.
 */
#include "chem/json/json_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <string>

#include <rapidjson/document.h>

#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// Offsets count bytes from the start of the text: in {"a":1}x the object takes bytes 0 to 6, so
// the stray x is reported at 7. [1] is well-formed JSON and is refused only because its root is
// not an object.
TEST(JSONDocumentTest, Parsing) {
  const struct {
    const char* text;
    bool ok;
    const char* message;
  } cases[] = {
      {R"({"a":1})", true, ""},
      {" {\"a\":1}\n", true, ""},
      {R"({"a":1}x)", false, "JSON: parse error offset 7: The document root must not be followed by other values."},
      {"[1]", false, "JSON: Top level document must be an object"},
      {"", false, "JSON: parse error offset 0: The document is empty."},
      {"{\"a\":[NaN,Infinity,-Infinity]}", true, ""},
      {"{\"a\":}", false, "JSON: parse error offset 5: Invalid value."},
  };
  for (const auto& c : cases) {
    QZErrorCapture capture;
    rapidjson::Document document;
    EXPECT_EQ(QZJSONParseDocument(document, c.text), c.ok) << c.text;
    EXPECT_EQ(capture.Text(), c.message) << c.text;
  }
}

TEST(JSONDocumentTest, NonFiniteNumbersReadBack) {
  rapidjson::Document document;
  ASSERT_TRUE(QZJSONParseDocument(document, "{\"a\":[NaN,Infinity,-Infinity]}"));
  // NaN is unequal even to itself, so it needs isnan, while the infinities can be compared
  // directly.
  EXPECT_TRUE(std::isnan(document["a"][0].GetDouble()));
  EXPECT_EQ(document["a"][1].GetDouble(), HUGE_VAL);
  EXPECT_EQ(document["a"][2].GetDouble(), -HUGE_VAL);
}

TEST(JSONDocumentTest, Numbers) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The integer flags follow both range and spelling. -2147483648 is the smallest int, and one
  // less fits neither type. 1.0 and 1E2 have whole values, yet a point or an exponent makes them
  // doubles.
  const struct {
    const char* text;
    // The sign of zero depends on the spelling: -0 is an integer and reads back as plain 0, while
    // -0e300 is a double and stays -0.0. A magnitude too small gives 0, and
    // 1.7976931348623159e308, just above the largest double, gives infinity and no error.
    double value;
    bool isInt;
    bool isUint;
  } cases[] = {
      {"5", 5, true, true},
      {"-0", 0, true, true},
      {"-2147483648", -2147483648.0, true, false},
      {"-2147483649", -2147483649.0, false, false},
      {"4294967295", 4294967295.0, false, true},
      {"18446744073709551615", 18446744073709551615.0, false, false},
      {"123456789012345678901234", 1.2345678901234568e23, false, false},
      {"1.0", 1, false, false},
      {"0.1", 0.1, false, false},
      {"1E2", 100, false, false},
      {"2.2250738585072011e-308", 2.2250738585072011e-308, false, false},
      {"0e300", 0, false, false},
      {"0.0e100", 0, false, false},
      {"0.0000e-310", 0, false, false},
      {"-0e300", -0.0, false, false},
      {"1e-400", 0, false, false},
      {"1.7976931348623159e308", kInf, false, false},
      {"-Infinity", -kInf, false, false},
  };
  for (const auto& c : cases) {
    rapidjson::Document document;
    ASSERT_TRUE(QZJSONParseDocument(document, (std::string("{\"a\":") + c.text + "}").c_str())) << c.text;
    const rapidjson::Value& value = document["a"];
    EXPECT_EQ(value.GetDouble(), c.value) << c.text;
    // 0.0 == -0.0 holds, so the comparison above cannot tell them apart; the sign bit can.
    EXPECT_EQ(std::signbit(value.GetDouble()), std::signbit(c.value)) << c.text;
    EXPECT_EQ(value.IsInt(), c.isInt) << c.text;
    EXPECT_EQ(value.IsUint(), c.isUint) << c.text;
  }
  rapidjson::Document document;
  ASSERT_TRUE(QZJSONParseDocument(document, "{\"a\":NaN,\"b\":-9223372036854775808}"));
  EXPECT_TRUE(std::isnan(document["a"].GetDouble()));
  EXPECT_EQ(document["b"].GetInt64(), std::numeric_limits<std::int64_t>::min());
  QZErrorCapture capture;
  // A large exponent is refused even on a zero: 0e300 passes above, 0e309 does not. The offset is
  // where the number starts, byte 5.
  EXPECT_FALSE(QZJSONParseDocument(document, "{\"a\":0e309}"));
  EXPECT_EQ(capture.Text(), "JSON: parse error offset 5: Number too big to be stored in double.");
}

TEST(JSONDocumentTest, NestingIsBounded) {
  // The object is itself one level, so levels - 1 arrays go inside it: nested(3) gives {"a":[[]]}.
  // levels must be at least 1, since the unsigned subtraction would wrap at 0.
  const auto nested = [](unsigned levels) {
    return "{\"a\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  {
    QZErrorCapture capture;
    rapidjson::Document document;
    EXPECT_TRUE(QZJSONParseDocument(document, nested(QZJSONMaxDepth).c_str()));
    EXPECT_EQ(capture.Text(), "");
  }
  for (unsigned levels : {QZJSONMaxDepth + 1, 300000u}) {
    QZErrorCapture capture;
    rapidjson::Document document;
    EXPECT_FALSE(QZJSONParseDocument(document, nested(levels).c_str()));
    EXPECT_EQ(capture.Text(), "JSON: document nested deeper than 128 levels");
  }
  // Unclosed brackets are refused the same way, before the end of the text is reached.
  QZErrorCapture capture;
  rapidjson::Document document;
  // The root here is an array, which is refused as well, but the depth message is the one that has
  // to come out.
  EXPECT_FALSE(QZJSONParseDocument(document, std::string(1000000, '[').c_str()));
  EXPECT_EQ(capture.Text(), "JSON: document nested deeper than 128 levels");
}

TEST(JSONDocumentTest, ParseErrorTexts) {
  // The index of each text is its code, in the order of rapidjson's ParseErrorCode, so inserting
  // an entry shifts all that follow. Code 0, code 18 just past the last known one, and 1000 fall
  // back to the unknown text.
  const char* expected[] = {"Unknown error.",
                            "The document is empty.",
                            "The document root must not be followed by other values.",
                            "Invalid value.",
                            "Missing a name for object member.",
                            "Missing a colon after a name of object member.",
                            "Missing a comma or '}' after an object member.",
                            "Missing a comma or ']' after an array element.",
                            "Incorrect hex digit after \\u escape in string.",
                            "The surrogate pair in string is invalid.",
                            "Invalid escape character in string.",
                            "Missing a closing quotation mark in string.",
                            "Invalid encoding in string.",
                            "Number too big to be stored in double.",
                            "Miss fraction part in number.",
                            "Miss exponent in number.",
                            "Terminate parsing due to Handler error.",
                            "Unspecific syntax error.",
                            "Unknown error."};
  for (unsigned code = 0; code < std::size(expected); ++code)
    EXPECT_STREQ(QZJSONParseErrorText(code), expected[code]) << code;
  EXPECT_STREQ(QZJSONParseErrorText(1000), "Unknown error.");
}

TEST(JSONDocumentTest, SingleValues) {
  const struct {
    // A std::string and not a char pointer, so that the last row keeps its null byte: a
    // null-terminated reading would stop after the 1 and accept it.
    std::string text;
    bool ok;
    // Depth counts nested containers: [1,{"a":[]}] is an array, an object and an array, so 3, and
    // a bare scalar is 0.
    unsigned depth;
  } cases[] = {
      {"1", true, 0},         {" \"x\" ", true, 0},       {"[1,{\"a\":[]}]", true, 3}, {"{}", true, 1},
      {"1,2", false, 0},      {"{\"a\":1},\"b\":2", false, 0}, {"", false, 0},          {"NaN", true, 0},
      {std::string("1\0x", 3), false, 0},
  };
  for (const auto& c : cases) {
    // Starting from 99 shows that the call writes the depth itself, even when the answer is 0.
    unsigned depth = 99;
    EXPECT_EQ(QZJSONIsSingleValue(c.text, depth), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(depth, c.depth) << c.text;
    }
  }
  unsigned depth = 0;
  EXPECT_FALSE(QZJSONIsSingleValue(std::string(200, '[') + std::string(200, ']'), depth));
}

TEST(JSONDocumentTest, Getters) {
  rapidjson::Document document;
  // The key n appears twice, as 5 and then 2, and the getters have to return the first.
  ASSERT_TRUE(QZJSONParseDocument(
      document, R"({"n":5,"d":1.0,"m":-1,"big":3000000000,"s":"a\u0000b","b":true,"o":{},"a":[],"n":2})"));
  QZErrorCapture capture;
  EXPECT_EQ(QZJSONGetIntAttribute(document, "n", true).value, 5);
  EXPECT_EQ(QZJSONGetUnsignedAttribute(document, "n", true).value, 5u);
  EXPECT_EQ(QZJSONGetDoubleAttribute(document, "n", true).value, 5.0);
  // 3000000000 is above the int limit of 2147483647 but below the unsigned limit of 4294967295, so
  // the integer getter refuses it in the table below.
  EXPECT_EQ(QZJSONGetDoubleAttribute(document, "big", true).value, 3000000000.0);
  EXPECT_EQ(QZJSONGetUnsignedAttribute(document, "big", true).value, 3000000000u);
  EXPECT_EQ(QZJSONGetStringAttribute(document, "s", true).value, std::string("a\0b", 3));
  EXPECT_TRUE(QZJSONGetBoolAttribute(document, "b", true).value);
  EXPECT_TRUE(QZJSONGetObjectAttribute(document, "o", true).value->IsObject());
  EXPECT_TRUE(QZJSONGetArrayAttribute(document, "a", true).value->IsArray());
  EXPECT_EQ(capture.Text(), "");

  // The getters return different value types; reducing each to its two flags lets one table hold
  // them all.
  const auto flags = [](const auto& attribute) { return std::make_pair(attribute.found, attribute.error); };
  const struct {
    std::function<std::pair<bool, bool>()> get;
    const char* message;
  } wrong[] = {
      {[&] { return flags(QZJSONGetBoolAttribute(document, "n", false)); }, "JSON: expects type of: boolean, key: n"},
      {[&] { return flags(QZJSONGetIntAttribute(document, "d", false)); }, "JSON: expects type of: integer, key: d"},
      {[&] { return flags(QZJSONGetUnsignedAttribute(document, "d", false)); },
       "JSON: expects type of: unsigned, key: d"},
      {[&] { return flags(QZJSONGetUnsignedAttribute(document, "m", false)); },
       "JSON: expects type of: unsigned, key: m"},
      {[&] { return flags(QZJSONGetIntAttribute(document, "big", false)); },
       "JSON: expects type of: integer, key: big"},
      {[&] { return flags(QZJSONGetStringAttribute(document, "n", false)); }, "JSON: expects type of: string, key: n"},
      {[&] { return flags(QZJSONGetDoubleAttribute(document, "s", false)); }, "JSON: expects type of: Double, key: s"},
      {[&] { return flags(QZJSONGetArrayAttribute(document, "o", false)); }, "JSON: must be an array type, key: o"},
      {[&] { return flags(QZJSONGetObjectAttribute(document, "a", false)); }, "JSON: must be an object type, key: a"},
  };
  for (const auto& c : wrong) {
    QZErrorCapture inner;
    // A member of the wrong type is both found and an error although required is false: that
    // argument only matters when the member is absent.
    EXPECT_EQ(c.get(), std::make_pair(true, true)) << c.message;
    EXPECT_EQ(inner.Text(), c.message);
  }
}

TEST(JSONDocumentTest, MissingMembers) {
  rapidjson::Document document;
  ASSERT_TRUE(QZJSONParseDocument(document, "{}"));
  {
    QZErrorCapture capture;
    // An absent optional member sets neither flag and stays silent; an absent required one sets
    // error without found.
    const auto optional = QZJSONGetIntAttribute(document, "x", false);
    EXPECT_FALSE(optional.found || optional.error);
    EXPECT_EQ(capture.Text(), "");
  }
  QZErrorCapture capture;
  const auto required = QZJSONGetStringAttribute(document, "x", true);
  EXPECT_FALSE(required.found);
  EXPECT_TRUE(required.error);
  EXPECT_EQ(capture.Text(), "JSON: missing required attribute, key: x");
}

TEST(JSONDocumentTest, VersionCheck) {
  // In these rows a version passes when the part before the first dot is exactly 0, so 0.5.1 and a
  // bare 0 are taken, while 00.1 and .91 are refused.
  const struct {
    const char* version;
    bool ok;
  } cases[] = {{"0", true}, {"0.91", true}, {"0.5.1", true}, {"1", false}, {".91", false}, {"00.1", false},
               {"", false}};
  for (const auto& c : cases) {
    QZErrorCapture capture;
    EXPECT_EQ(QZJSONCheckVersion(c.version), c.ok) << c.version;
    EXPECT_EQ(capture.Text(), c.ok ? "" : std::string("JSON: document version ") + c.version +
                                              ", not compatible with current reader version: 0.91");
  }
}

TEST(JSONDocumentTest, EscapeAngles) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"1<2 & 3>2", "1&lt;2 & 3&gt;2"}, {"<<>>", "&lt;&lt;&gt;&gt;"}, {"plain", "plain"}, {"", ""}};
  for (const auto& c : cases) {
    std::string text = c.text;
    // Works in place and changes only the angle brackets: the & in the first row stays as it is.
    QZJSONEscapeAngles(text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(JSONDocumentTest, ValueToStringIsCompact) {
  rapidjson::Document document;
  // Spaces between tokens go, while NaN, the member order and the escaped control character come
  // through.
  ASSERT_TRUE(QZJSONParseDocument(document, R"( { "a" : [ 1 , 2.5 , NaN , "x\u0001" ] , "b" : { } } )"));
  EXPECT_EQ(QZJSONValueToString(document), R"({"a":[1,2.5,NaN,"x\u0001"],"b":{}})");
}

}  // namespace
}  // namespace QZChem
