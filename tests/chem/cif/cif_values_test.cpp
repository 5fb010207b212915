#include "chem/cif/cif_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using QZSystem::QZErrorLevel;
using QZSystem::QZGlobalErrorHandler;

std::string Quote(std::string value) {
  QZQuoteCIFValue(value, kCIFLineWidth);
  return value;
}

std::string Unquote(const std::string& value) {
  std::vector<std::string> values{value};
  QZUnquoteCIFValues(values);
  return values[0];
}

struct QuoteCase {
  std::string in;
  std::string out;
};

TEST(CIFValuesTest, QuotingFollowsTheCIFRules) {
  const std::string a80(80, 'a');
  const std::string b80(80, 'b');
  std::string spaced;
  while (spaced.size() < 100) spaced += "word ";
  spaced.resize(100);
  const std::vector<QuoteCase> cases{
      {"", "?"},
      {" ", "?"},
      {"CA", "CA"},
      {"a b", "'a b'"},
      {"it's a", "\"it's a\""},
      {"_x", "'_x'"},
      {"   ", "."},
      {"'a b'", "'a b'"},
      {"\"a b\"", "\"a b\""},
      {";line\n;", ";line\n;"},
      {spaced, "'" + spaced + "'"},
      {"first line\nsecond", ";first line\nsecond\n;"},
      {"\n\nlines\nin between\n", ";lines\nin between\n;"},
      {a80 + b80 + std::string(40, 'c'), ";" + a80 + "\n" + b80 + "\n" + std::string(40, 'c') + "\n;"},
      {a80 + b80, ";" + a80 + "\n" + b80 + "\n;"},
      // A long value already in quotes becomes a text field as it stands.
      {"'" + spaced + spaced + "'", ";'" + spaced + spaced + "'\n;"},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(Quote(c.in), c.out) << c.in;
}

// Values that no CIF reader would take as one value if they were written as they stand.
TEST(CIFValuesTest, ValuesThatAReaderWouldMisreadAreQuoted) {
  const std::vector<QuoteCase> cases{
      {"#1", "'#1'"},
      {"$ref", "'$ref'"},
      {"[1]", "'[1]'"},
      {"]", "']'"},
      {";x", "';x'"},
      {"'open", "\"'open\""},
      {"\"open", "'\"open'"},
      {"'", "\"'\""},
      {"data_x", "'data_x'"},
      {"LOOP_", "'LOOP_'"},
      {"Save_frame", "'Save_frame'"},
      {"global_", "'global_'"},
      {"stop_", "'stop_'"},
      {"tab\there", "'tab\there'"},
      {"\xc3\x85ngstr\xc3\xb6m", "'\xc3\x85ngstr\xc3\xb6m'"},
      // A blank and both quote characters: a text field.
      {"it's \"x\"", ";it's \"x\"\n;"},
      // Quotes in the middle that do not end the value stay plain or quoted as usual.
      {"C5'", "C5'"},
      {"a'b\"c", "a'b\"c"},
      {"'a' b'", "\"'a' b'\""},
      {"'a'#'", "\"'a'#'\""},
      // A line of a broken long value would begin with ";": the value stays on its line.
      {std::string(80, 'a') + ";b", std::string(80, 'a') + ";b"},
      // Two short lines still make a text field.
      {"a\nb", ";a\nb\n;"},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(Quote(c.in), c.out) << c.in;
}

// Every quoted value reads back as exactly that one value, and unquotes to the original.
TEST(CIFValuesTest, QuotedValuesReadBackAsOneValue) {
  const std::vector<std::string> values{
      "CA", "a b", "it's a", "_x", "#1", "$ref", "[1]", ";x", "'open", "\"open", "'", "data_x", "stop_",
      "it's \"x\"", "'a' \"b\"'", "C5'", "'a' b'", "_" + std::string(100, 'u'), std::string(100, 'v') + ";", "'a'#'", "a\"#b 'c", "x' y\"# z", std::string(200, 'q'),
      std::string(80, 'a') + ";b", "\xc3\x85ngstr\xc3\xb6m", "a\tb", "x'", "\"", "a\" b",
  };
  for (const std::string& value : values) {
    const std::string quoted = Quote(value);
    QZCIFMetadata header;
    std::string block;
    // A text field begins a line.
    const char* separator = quoted[0] == ';' ? "\n" : " ";
    ASSERT_TRUE(header.Load(block, "data_t\n_t.v" + (separator + quoted) + "\n", {})) << value;
    const QZCIFCategory& category = header.GetCategories().at("_t.");
    EXPECT_EQ(category.values, std::vector<std::string>{quoted}) << value;
    EXPECT_EQ(category.GetValues("v", false), std::vector<std::string>{value}) << value;
  }
}

TEST(CIFValuesTest, UnquotingGivesPlainText) {
  const std::vector<QuoteCase> cases{
      {"?", ""},
      {".", ""},
      {";", ""},
      {"", ""},
      {"'  a b '", "a b"},
      {"\"x\"", "x"},
      {";first\nsecond\n;", "firstsecond"},
      {"plain", "plain"},
      {"0.000", "0.000"},
      {"'0'", "0"},
      // A closing quote or ";" goes only with an opening one.
      {"C5'", "C5'"},
      {"abc;", "abc;"},
      {"'mixed\"", "'mixed\""},
      {";'in a text field'\n;", "in a text field"},
      {";'begins a text field\n;", "'begins a text field"},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(Unquote(c.in), c.out) << c.in;
}

TEST(CIFValuesTest, NamesSplitIntoCategoryAndAttribute) {
  EXPECT_TRUE(QZIsValidCIFCategoryName("_entity."));
  EXPECT_TRUE(QZIsValidCIFAttributeName("id"));
  EXPECT_TRUE(QZIsValidCIFAttributeName("id."));
  EXPECT_TRUE(QZIsValidCIFAttributeName(""));
  EXPECT_FALSE(QZIsValidCIFAttributeName("a.b"));

  std::string category = "keep";
  std::string attribute = "keep";
  EXPECT_TRUE(QZParseCIFItemTag("_pdbx_struct_oper_list.matrix[1][1]", category, attribute));
  EXPECT_EQ(category, "_pdbx_struct_oper_list.");
  EXPECT_EQ(attribute, "matrix[1][1]");
  EXPECT_TRUE(QZParseCIFItemTag("_a.b.c", category, attribute));
  EXPECT_EQ(attribute, "b");
  EXPECT_TRUE(QZParseCIFItemTag("a.b", category, attribute));
  EXPECT_EQ(category, "");

  const std::uint32_t level = QZGlobalErrorHandler.GetLevel();
  QZGlobalErrorHandler.SetLevel(QZErrorLevel::Debug);
  QZErrorCapture capture;
  category = attribute = "keep";
  EXPECT_FALSE(QZParseCIFItemTag("_title", category, attribute));
  EXPECT_EQ(category, "keep");
  EXPECT_EQ(attribute, "keep");
  EXPECT_FALSE(QZIsValidCIFCategoryName("entity"));
  QZGlobalErrorHandler.SetLevel(level);
  EXPECT_EQ(capture.Text(),
            "Data item is in incorrect format: _title. Category name may be missing.\n"
            "Category name is formatted incorrectly. Must start with underscore and end with a peroid.");
}

}  // namespace
}  // namespace QZChem
