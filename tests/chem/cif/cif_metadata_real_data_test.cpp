// Real CIF blocks (two PDB entries, the chemical-component blocks of a molecular viewer and
// the PDBx dictionary's first block) read into the header model and written again, checked
// against what gemmi reads from them (tests/data/make_cif_metadata_fixture.py).

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "chem/formats/format_test_util.h"
#include "chem/io/io_test_util.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

struct ExpectedCategory {
  std::string name;
  std::string attributes;  // joined by blanks
  std::size_t rows = 0;
  std::uint32_t crc = 0;
};

struct ExpectedBlock {
  std::string source;  // the position in the fixture, or a file's path
  std::string name;
  std::vector<ExpectedCategory> categories;
};

std::vector<ExpectedBlock> ReadTable() {
  std::vector<ExpectedBlock> blocks;
  for (const std::string& line : Testing::Lines(Testing::Slurp(QZ_TEST_DATA_DIR "/cif_metadata_real.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields[0] == "block") {
      blocks.push_back({fields[1], fields[2], {}});
    } else {
      blocks.back().categories.push_back(
          {fields[0], fields[1], std::stoul(fields[2]), static_cast<std::uint32_t>(std::stoul(fields[3], nullptr, 16))});
    }
  }
  return blocks;
}

// The fixture's blocks: each begins with a line beginning with "data_".
std::vector<std::string> FixtureBlocks() {
  std::string text;
  EXPECT_TRUE(Testing::ZlibGunzip(Testing::Slurp(QZ_TEST_DATA_DIR "/cif_metadata_real.cif.gz"), text));
  std::vector<std::string> blocks;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t next = text.find("\ndata_", start);
    next = next == std::string::npos ? text.size() : next + 1;
    blocks.push_back(text.substr(start, next - start));
    start = next;
  }
  return blocks;
}

std::string Joined(const std::vector<std::string>& texts, char separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : std::string(1, separator)) + texts[i];
  return joined;
}

// Every category the model holds as the table says: attributes, rows, and the values in
// plain text as gemmi reads them.
void ExpectCategories(const QZCIFMetadata& header, const ExpectedBlock& block, const char* what) {
  std::vector<std::string> names;
  for (const auto& [name, category] : header.GetCategories())
    if (!category.attributes.empty()) names.push_back(name);
  std::vector<std::string> expectedNames;
  for (const ExpectedCategory& category : block.categories) expectedNames.push_back(category.name);
  ASSERT_EQ(names, expectedNames) << what << " " << block.name;
  for (const ExpectedCategory& expected : block.categories) {
    const QZCIFCategory& category = header.GetCategories().at(expected.name);
    EXPECT_EQ(Joined(category.attributes, ' '), expected.attributes) << what << " " << expected.name;
    EXPECT_EQ(category.NumRows(), expected.rows) << what << " " << expected.name;
    std::vector<std::string> values = category.values;
    QZUnquoteCIFValues(values);
    const std::string joined = Joined(values, '\n');
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(joined.data()), static_cast<uInt>(joined.size())));
    EXPECT_EQ(crc, expected.crc) << what << " " << expected.name;
  }
}

TEST(CIFMetadataRealDataTest, BlocksLoadAndComeBackFromTheirText) {
  const std::vector<ExpectedBlock> table = ReadTable();
  const std::vector<std::string> fixture = FixtureBlocks();
  ASSERT_EQ(table.size(), 20u);
  for (const ExpectedBlock& block : table) {
    const std::string text = block.source[0] == '/' ? Testing::Slurp(block.source)
                                                    : fixture.at(std::stoul(block.source));
    ASSERT_FALSE(text.empty()) << block.source << ": install libcifpp-data";
    QZSystem::QZErrorCapture capture;
    QZCIFMetadata header;
    std::string name;
    ASSERT_TRUE(header.Load(name, text, QZCIFHeaderSkipCategories)) << block.name;
    EXPECT_EQ(name, block.name);
    ExpectCategories(header, block, "read");

    // The text written is read by gemmi into the same categories and values.
    header.SetBlockName(name);
    const std::string written = header.ToText();
    QZCIFMetadata again;
    std::string againName;
    ASSERT_TRUE(again.Load(againName, written, {})) << block.name;
    EXPECT_EQ(againName, block.name);
    again.SetBlockName(againName);
    EXPECT_TRUE(again == header) << block.name;
    // The entry id that the block name adds is not in the table unless the block has it.
    const bool hasEntry = std::any_of(block.categories.begin(), block.categories.end(),
                                      [](const ExpectedCategory& c) { return c.name == "_entry."; });
    if (!hasEntry) again.RemoveCategory("_entry.");
    ExpectCategories(again, block, "written");
    EXPECT_EQ(capture.Text(), "") << block.name;
  }
}

}  // namespace
}  // namespace QZChem
