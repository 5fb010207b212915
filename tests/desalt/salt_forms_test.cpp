// The bundled pattern sets over a table of real salt forms and solvates: each row names
// the components a desalter must remove and the heavy atoms it must keep.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desalt/desalter.h"
#include "desalt_test_util.h"

namespace QZDESALT {
namespace {

using Testing::HeavyAtoms;
using Testing::ReadSmiles;

// One parsed table row. The default of an empty removed list and the strict vector comparison in
// the test mean that order and repeats count: a name listed once does not match a component
// removed twice.
struct Row {
  int line = 0;
  std::string smiles;
  bool solvents = false;
  std::vector<std::string> removed;
  unsigned kept = 0;
  std::string note;
};

// Splits at bars and trims each piece: "A | B" has its bar at 2, giving "A", then restarts at 3
// and gives "B". Blank text gives an empty list rather than one empty name, so a row that removes
// nothing compares equal to an empty result.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  if (Desalter::TrimWhitespace(text).empty()) return names;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    // For the last piece bar is npos, and npos - start still exceeds what is left, so substr stops
    // at the end of the text.
    names.push_back(Desalter::TrimWhitespace(text.substr(start, bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return names;
}

std::vector<Row> ReadTable() {
  const std::string path = std::string(QZ_SOURCE_DIR) + "/tests/desalt/data/salt_forms.tsv";
  std::ifstream in(path);
  EXPECT_TRUE(in.is_open()) << path;
  std::vector<Row> rows;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The blank test comes first, so line[0] is read only from a line that has characters. Skipped
    // lines still advance number, which keeps it the line shown by an editor.
    if (Desalter::TrimWhitespace(line).empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
    // A short row is reported and dropped, and the rest of the table is still checked.
    if (cols.size() < 4) {
      ADD_FAILURE() << path << ":" << number << ": expected at least 4 columns";
      continue;
    }
    Row row;
    row.line = number;
    row.smiles = cols[0];
    EXPECT_TRUE(cols[1] == "salts" || cols[1] == "salts+solvents") << number;
    row.solvents = cols[1] == "salts+solvents";
    row.removed = SplitNames(cols[2]);
    row.kept = static_cast<unsigned>(std::stoul(cols[3]));
    if (cols.size() > 4) row.note = cols[4];
    rows.push_back(row);
  }
  return rows;
}

// Each row picks one of two shared desalters, and the names removed by both gather in one set. The
// final loop goes over the patterns of the desalter with solvents, so a new bundled pattern there
// also needs a row that uses it.
TEST(SaltFormsTest, EveryRowDesaltsAsListedAndEveryPatternIsUsed) {
  const Desalter salts = Desalter::WithBundledPatterns(false);
  const Desalter all = Desalter::WithBundledPatterns(true);
  const std::vector<Row> rows = ReadTable();
  ASSERT_GE(rows.size(), 300u);

  std::set<std::string> used;
  for (const Row& row : rows) {
    const QZChem::QZGraphMol mol = ReadSmiles(row.smiles);
    const DesaltResult result = (row.solvents ? all : salts).Desalt(*mol);
    EXPECT_EQ(result.removed, row.removed) << "line " << row.line << ": " << row.smiles << " (" << row.note << ")";
    EXPECT_EQ(HeavyAtoms(*result.molecule), row.kept) << "line " << row.line << ": " << row.smiles;
    used.insert(result.removed.begin(), result.removed.end());
  }
  for (const DesaltPattern& pattern : all.Patterns())
    EXPECT_TRUE(used.count(pattern.name)) << "no row removes a component with \"" << pattern.name << "\"";
}

}  // namespace
}  // namespace QZDESALT
