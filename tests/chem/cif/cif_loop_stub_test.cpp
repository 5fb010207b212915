// Cutting loops down to stubs: where a loop ends by CIF syntax, which loop of a category is
// cut, and the texts the cut leaves to the parser.

#include "chem/cif/internal/cif_loop_stub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QZChem {
namespace {

const std::vector<std::string> kSites = {"_atom_site.", "_atom_site_anisotrop."};

struct StubCase {
  const char* what;
  const char* text;
  const char* stubbed;  // null: nothing is cut
};

TEST(CIFLoopStubTest, LoopsEndWhereTheParserEndsThem) {
  const StubCase cases[] = {
      {"a loop between pairs",
       "data_x\n_entry.id x\nloop_\n_atom_site.id\n_atom_site.x\n1 2.0\n2 3.0\n_exptl.method NMR\n",
       "data_x\n_entry.id x\nloop_\n_atom_site.id\n_atom_site.x\n. .\n\n_exptl.method NMR\n"},
      {"at the end of the text, without a line break", "data_x\nloop_\n_atom_site.id\n1\n2",
       "data_x\nloop_\n_atom_site.id\n.\n"},
      {"a text field with loop_ and a tag inside, then a loop",
       "data_x\nloop_\n_atom_site.id\n_atom_site.note\n1\n;loop_\n_entity.id\n;\nloop_\n_entity.id\n1\n",
       "data_x\nloop_\n_atom_site.id\n_atom_site.note\n. .\n\nloop_\n_entity.id\n1\n"},
      {"quoted values with blanks, an inner quote and a comment right after",
       "data_x\nloop_\n_atom_site.id\n_atom_site.name\n1 'it's _a'\n2 \"O5' loop_\"# note\n_cell.a 1\n",
       "data_x\nloop_\n_atom_site.id\n_atom_site.name\n. .\n# note\n_cell.a 1\n"},
      {"comments inside and around the loop, a loop_ in a comment",
       "data_x\n# loop_\nloop_ # tags\n_atom_site.id # first\n1 # loop_\n2\n#\n",
       "data_x\n# loop_\nloop_\n_atom_site.id\n.\n\n#\n"},
      {"line breaks with carriage returns, tabs and a comment between rows",
       "data_x\r\nloop_\r\n_atom_site.id\r\n_atom_site.x\r\n1 2\r\n3\t4 \r\n# c\r\n5 6\r\n_y.z 1\r\n",
       "data_x\r\nloop_\n_atom_site.id\n_atom_site.x\n. .\n\r\n_y.z 1\r\n"},
      {"rows of plain values, then a text field, then a quoted value",
       "data_x\nloop_\n_atom_site.id\n1\n2 3\n;t\n;\n'4'\n5\n_y.z 1\n",
       "data_x\nloop_\n_atom_site.id\n.\n\n_y.z 1\n"},
      {"a value beginning with ';' inside a line is a plain value", "data_x\nloop_\n_atom_site.id\n1 ;a\n_y.z 1\n",
       "data_x\nloop_\n_atom_site.id\n.\n\n_y.z 1\n"},
      {"a data_ value ends the loop and the block", "data_x\nloop_\n_atom_site.id\n1\ndata_y\nloop_\n_atom_site.id\n2\n",
       "data_x\nloop_\n_atom_site.id\n.\n\ndata_y\nloop_\n_atom_site.id\n2\n"},
      {"both categories", "data_x\nloop_\n_atom_site.id\n1\nloop_\n_atom_site_anisotrop.id\n1\n_z.a 1\n",
       "data_x\nloop_\n_atom_site.id\n.\n\nloop_\n_atom_site_anisotrop.id\n.\n\n_z.a 1\n"},
      {"only the first loop of a category", "data_x\nloop_\n_atom_site.id\n1\nloop_\n_atom_site.b\n2\n",
       "data_x\nloop_\n_atom_site.id\n.\n\nloop_\n_atom_site.b\n2\n"},
      {"a first loop in other letter case is not cut and keeps the next one whole",
       "data_x\nloop_\n_ATOM_SITE.id\n1\nloop_\n_atom_site.b\n2\n", nullptr},
      {"a loop of a category that merely begins alike", "data_x\nloop_\n_atom_sites.id\n1\n", nullptr},
  };
  for (const StubCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "untouched";
    ASSERT_EQ(QZStubCIFLoops(c.text, kSites, out), c.stubbed != nullptr);
    EXPECT_EQ(out, c.stubbed != nullptr ? c.stubbed : "untouched");
  }
}

// Long loops are read many rows at a time: rows past the first thousands of bytes, quoted
// rows among plain ones, and a short row near the end are all seen.
TEST(CIFLoopStubTest, LongLoopsAreCountedRowByRow) {
  const auto loop = [](int rows, int quotedRow, int shortRow) {
    std::string text = "data_x\nloop_\n_atom_site.id\n_atom_site.name\n_atom_site.x\n";
    for (int i = 0; i < rows; ++i) {
      text += std::to_string(i) + (i == quotedRow ? " \"O5'\"" : " CA") + (i == shortRow ? "" : " 1.250") + "\n";
      if (i % 97 == 0) text += "# rows " + std::to_string(i) + "\n";
    }
    return text + "_exptl.method NMR\n";
  };
  const std::string stubbed =
      "data_x\nloop_\n_atom_site.id\n_atom_site.name\n_atom_site.x\n. . .\n\n_exptl.method NMR\n";
  std::string out;
  ASSERT_TRUE(QZStubCIFLoops(loop(2000, -1, -1), kSites, out));
  EXPECT_EQ(out, stubbed);
  ASSERT_TRUE(QZStubCIFLoops(loop(2000, 1500, -1), kSites, out));
  EXPECT_EQ(out, stubbed);
  for (const int shortRow : {3, 700, 1999}) EXPECT_FALSE(QZStubCIFLoops(loop(2000, 1500, shortRow), kSites, out));
}

// Text the scan cannot be sure of is left whole, so that the parser reads it as it
// stands and reports its own faults.
TEST(CIFLoopStubTest, TextItCannotBeSureOfIsLeftWhole) {
  const char* texts[] = {
      "_entry.id x\nloop_\n_atom_site.id\n1\n",                             // no block heading
      "data_x\nloop_\n_atom_site.id\n_atom_site.x\n1 2 3\n",                // a part of a row
      "data_x\nloop_\n_atom_site.id\n_entity.id 1\n",                       // no values
      "data_x\nloop_\n1 2\n",                                               // no tags
      "data_x\nloop_\n_atom_site.id\n'1\n2'\n",                             // a quote not closed on its line
      "data_x\nloop_\n_atom_site.id\n;1\n2\n",                              // a text field not closed
      "data_x\nloop_\n_atom_site.id\n;1\n;x\n",                             // a text field run into a value
      "data_x\nloop_\n_atom_site.id\n1\nstop_\n",                           // stop_
      "data_x\nsave_a\nloop_\n_atom_site.id\n1\nsave_\n",                   // a save frame
      "data_x\nloop_\n_atom_site.id\n$a\n",                                 // a frame reference
      "data_x\nloop_\n_atom_site.id\n1\xc3\xa9\n",                          // a byte outside ASCII
      "data_x\nloop_\n_atom_site.id\n1\n2\n3 \xc3\xa9\n",                  // the same in a later row
      "data_x\nloop_\n_atom_site.id\n_atom_site.x\n1 2\n3\n_y.z 1\n",       // a part of a later row
      "data_x\nloop_x\n_atom_site.id\n1\n",                                 // loop_ run into a name
      "data_x\n_a.b 'x\nloop_\n_atom_site.id\n1\n",                         // a fault before the loop
      "data_x\nloop_\n_atom_site.id\n1\n_\n",                               // a lone underscore
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string out = "untouched";
    EXPECT_FALSE(QZStubCIFLoops(text, kSites, out));
    EXPECT_EQ(out, "untouched");
  }
}

}  // namespace
}  // namespace QZChem
