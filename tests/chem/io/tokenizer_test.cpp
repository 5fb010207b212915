#include "chem/io/tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/tokenizer_test_util.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Records;
using Testing::Titles;
using Strings = std::vector<std::string>;

// One input cut by one tokenizer: the records and the title of each.
struct Case {
  const char* name;
  unsigned format;
  std::uint32_t flags;
  std::string input;
  Strings records;
  Strings titles;
};

void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Strings records = Records(c.format, c.flags, c.input);
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(Titles(c.format, c.flags, records), c.titles);
  }
}

TEST(TokenizerFactoryTest, CodesWithoutATokenizer) {
  for (unsigned code : {0u, 2u, 10u, 12u, 13u, 14u, 16u, 17u, 19u, 21u, 25u, 28u, 29u, 1000u})
    EXPECT_EQ(QZCreateTokenizer(code, 0), nullptr) << code;
  for (unsigned code : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 15u, 18u, 20u, 22u, 23u, 24u, 26u, 27u})
    EXPECT_NE(QZCreateTokenizer(code, 0), nullptr) << code;
  EXPECT_NE(dynamic_cast<QZJSONTokenizer*>(QZCreateTokenizer(QZFormat::JSON, 0).get()), nullptr);
  EXPECT_NE(dynamic_cast<QZINCHITokenizer*>(QZCreateTokenizer(QZFormat::INCHI, 0).get()), nullptr);
}

TEST(TokenizerTest, SkipRecordReadsOneRecord) {
  const auto tokenizer = QZCreateTokenizer(QZFormat::SMI, 0);
  QZPlatform::qzisstream in;
  ASSERT_TRUE(in.open(std::string("C a\nCC b\n")));
  EXPECT_TRUE(tokenizer->SkipRecord(in));
  EXPECT_EQ(*tokenizer->ReadRecord(in), "CC b\n");
  EXPECT_FALSE(tokenizer->SkipRecord(in));
}

// Where each record begins in the input: what lies between records belongs to none.
std::vector<std::int64_t> Starts(unsigned format, const std::string& input) {
  const auto tokenizer = QZCreateTokenizer(format, 0);
  const auto in = std::make_unique<QZPlatform::qzisstream>();
  std::vector<std::int64_t> starts;
  if (!in->open(input)) return starts;
  while (tokenizer->ReadRecord(*in) != nullptr) starts.push_back(tokenizer->GetRecordStart());
  return starts;
}

TEST(TokenizerTest, RecordStarts) {
  EXPECT_EQ(Starts(QZFormat::SMI, "#x\nC\n\n O\r\nCC\n"), (std::vector<std::int64_t>{3, 10}));
  EXPECT_EQ(Starts(QZFormat::JSON, " [ {}, \n{\"a\": {}} ]"), (std::vector<std::int64_t>{3, 8}));
  EXPECT_EQ(Starts(QZFormat::CSV, "a\r\nb\n"), (std::vector<std::int64_t>{0, 3}));
}

TEST(TokenizerTest, SmilesInChIAndCSV) {
  CheckCases({
      {"smiles skips comments, blank, indented and empty lines", QZFormat::SMI, 0,
       "# comment\n\nCCO two words\n indented\n\tTAB\nc1ccccc1\r\n\nN\tname\n",
       {"CCO two words\n", "c1ccccc1\n", "N\tname\n"},
       {"two words", "", "name"}},
      {"smiles last line without a line end", QZFormat::CXSMILES, 0, "C  x y \nO", {"C  x y \n", "O\n"},
       {"x y ", ""}},
      {"smiles nothing but comments", QZFormat::SMI, 0, "#a\n \n", {}, {}},
      {"inchi lines", QZFormat::INCHI, 0, "junk\nInChI=1S/CH4/h1H4 methane\n\nInChI=1S/H2O/h1H2\n",
       {"InChI=1S/CH4/h1H4 methane\n", "InChI=1S/H2O/h1H2\n"},
       {"methane", ""}},
      {"csv keeps every line, the header too", QZFormat::CSV, 0,
       "SMILES,TITLE,x\nCCO,\"ethanol, dry\",1\nC\n\n",
       {"SMILES,TITLE,x\n", "CCO,\"ethanol, dry\",1\n", "C\n", "\n"},
       {"TITLE", "ethanol, dry", "", ""}},
  });
}

TEST(TokenizerTest, LinesAreNeverCut) {
  const std::string smiles(100000, 'C');
  EXPECT_EQ(Records(QZFormat::SMI, 0, smiles + " long\nO\n"), (Strings{smiles + " long\n", "O\n"}));
  std::string sd = "title\n" + std::string(70000, 'x') + "\nM  END\n$$$$\n";
  EXPECT_EQ(Records(QZFormat::SDF, 0, sd), Strings{sd});
}

TEST(TokenizerTest, JSON) {
  CheckCases({
      {"array of two objects", QZFormat::JSON, 0,
       " [ {\"title\": \"a\", \"atoms\": [{\"e\": 6}]},\n  {\"title\":\"b\"} ]\n",
       {"{\"title\": \"a\", \"atoms\": [{\"e\": 6}]}", "{\"title\":\"b\"}"},
       {"a", "b"}},
      {"objects one after the other", QZFormat::JSON, 0, "{\"x\":1}{\"title\" : \"t\"}",
       {"{\"x\":1}", "{\"title\" : \"t\"}"},
       {"", "t"}},
      {"a nested title first", QZFormat::JSON, 0, "{\"mol\": {\"title\": \"inner\"}, \"title\": \"outer\"}",
       {"{\"mol\": {\"title\": \"inner\"}, \"title\": \"outer\"}"},
       {"outer"}},
      {"braces and quotes inside strings", QZFormat::JSON, 0,
       "{\"title\": \"a}\\\"{b\", \"p\": \"C:\\\\\"}{\"title\":\"\\\\\"}",
       {"{\"title\": \"a}\\\"{b\", \"p\": \"C:\\\\\"}", "{\"title\":\"\\\\\"}"},
       {"a}\\\"{b", "\\\\"}},
      {"a value that reads title is no key", QZFormat::JSON, 0, "{\"name\": \"title\", \"title\": \"x\"}",
       {"{\"name\": \"title\", \"title\": \"x\"}"},
       {"x"}},
      {"title that is not a string", QZFormat::JSON, 0, "{\"title\": 3}", {"{\"title\": 3}"}, {""}},
      {"cut off at the end", QZFormat::JSON, 0, "{\"title\": \"cut\", \"a\": {", {"{\"title\": \"cut\", \"a\": {"},
       {"cut"}},
      {"nothing but an array", QZFormat::JSON, 0, "[ ]\n", {}, {}},
  });
  const auto json = QZCreateTokenizer(QZFormat::JSON, 0);
  EXPECT_EQ(json->GetTitle("{\"title\""), "pos > size");
  EXPECT_EQ(json->GetTitle("{\"title\"}"), "");
  EXPECT_EQ(json->GetTitle("{\"titles\": \"no\"}"), "");
}

TEST(TokenizerTest, JSONTopLevelValueThatIsNoObject) {
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(Records(QZFormat::JSON, 0, "42"), Strings{});
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].text, "invalid json document");
}

}  // namespace
}  // namespace QZChem
