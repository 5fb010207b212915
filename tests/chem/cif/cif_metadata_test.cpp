/*
 * Checks the in-memory CIF header model, from single categories up to whole blocks read from text
 * or from a molecule. A category keeps its attribute names apart from one flat list of values, row
 * after row, so the tests compare that list to see that each edit keeps rows aligned and that a
 * refused edit changes nothing. The model tests set a block name, add or load categories, write
 * the text and read it back. Messages go through the one global error handler, so a capture has to
 * exist before the call whose message is compared.
 */
#include "chem/cif/cif_metadata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/cif_block.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using QZSystem::QZErrorLevel;
using QZSystem::QZGlobalErrorHandler;
using Texts = std::vector<std::string>;

// Debug messages pass while it lives.
class DebugLevel {
 public:
  DebugLevel() { QZGlobalErrorHandler.SetLevel(QZErrorLevel::Debug); }
  ~DebugLevel() { QZGlobalErrorHandler.SetLevel(level_); }

 private:
  // This initializer runs before the constructor's body, so it holds the level in force before
  // Debug is set. Reading it after SetLevel would save Debug itself, and later tests would keep
  // that level.
  std::uint32_t level_ = QZGlobalErrorHandler.GetLevel();
};

// A loop of rows x columns holding "r<row>c<column>", attributes c0, c1, ...
QZCIFCategory Loop(std::size_t rows, std::size_t columns) {
  QZCIFCategory loop;
  loop.name = "_loop.";
  for (std::size_t c = 0; c < columns; ++c) loop.attributes.push_back("c" + std::to_string(c));
  // Rows form the outer loop because values are stored row by row: the value at row r and column c
  // has index r * columns + c. With 2 x 2 the list is r0c0, r0c1, r1c0, r1c1.
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c) loop.values.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
  return loop;
}

TEST(CIFCategoryTest, AddColumnTakesBetweenOneValuePerRowAndOneRowMore) {
  // Three rows need n0 to n2. With four or five values the extra n3 and n4 are dropped, so the
  // result is the same for all three counts.
  for (std::size_t count : {3u, 4u, 5u}) {
    QZCIFCategory loop = Loop(3, 2);
    Texts column;
    for (std::size_t i = 0; i < count; ++i) column.push_back("n" + std::to_string(i));
    EXPECT_TRUE(loop.AddColumn("_loop.new", column)) << count;
    EXPECT_EQ(loop.attributes, (Texts{"c0", "c1", "new"}));
    EXPECT_EQ(loop.values, (Texts{"r0c0", "r0c1", "n0", "r1c0", "r1c1", "n1", "r2c0", "r2c1", "n2"})) << count;
  }
  for (std::size_t count : {2u, 6u}) {
    QZCIFCategory loop = Loop(3, 2);
    QZErrorCapture capture;
    EXPECT_FALSE(loop.AddColumn("new", Texts(count, "n"))) << count;
    // The count is checked before anything is changed: neither the attribute nor part of the
    // column stays behind.
    EXPECT_EQ(loop, Loop(3, 2));
    EXPECT_EQ(capture.Text(),
              "When adding data item new, number of input values does not match the size of the existing data.");
  }
  QZCIFCategory loop = Loop(3, 2);
  // Three values fit the three rows, so these two are refused for the name alone: c1 is taken
  // already, and a.b has a dot inside.
  EXPECT_FALSE(loop.AddColumn("c1", Texts(3, "n")));
  EXPECT_FALSE(loop.AddColumn("a.b", Texts(3, "n")));
  EXPECT_EQ(loop, Loop(3, 2));
}

TEST(CIFCategoryTest, ItemsRowsAndLoopValues) {
  // An item name with the category in front and a bare attribute name give the same.
  QZCIFCategory entity("_entity.", "_entity.id", "1");
  EXPECT_EQ(entity.attributes, Texts{"id"});
  EXPECT_TRUE(entity.AddItem("_entity.type", "water molecule"));
  EXPECT_FALSE(entity.AddItem("id", "2"));
  EXPECT_FALSE(entity.AddItem("a.b", "2"));
  // The two refused items left no trace. A value with a blank is stored in its quoted form; the
  // second argument of GetValues chooses between that form (true) and the plain text (false).
  EXPECT_EQ(entity.values, (Texts{"1", "'water molecule'"}));
  EXPECT_EQ(entity.GetValues("type", false), Texts{"water molecule"});
  EXPECT_EQ(entity.GetValues("type", true), Texts{"'water molecule'"});

  // In a loop of two rows AddItem adds a column.
  QZCIFCategory loop = Loop(2, 2);
  EXPECT_TRUE(loop.AddItem("extra", "x y"));
  EXPECT_EQ(loop.GetValues("extra", true), (Texts{"'x y'", "'x y'"}));

  // SetLoopValue beyond the last row fills the rows between with the filler.
  loop = Loop(2, 2);
  // Rows count from 0, so row 4 makes the two-row loop five rows long. Rows 2 and 3 get the filler
  // in both columns, and row 4 gets it in c0, for which no value was given.
  EXPECT_TRUE(loop.SetLoopValue("c1", 4, "last", "?"));
  EXPECT_EQ(loop.NumRows(), 5u);
  EXPECT_EQ(loop.GetValues("c1", true), (Texts{"r0c1", "r1c1", "?", "?", "last"}));
  EXPECT_EQ(loop.GetValues("c0", true), (Texts{"r0c0", "r1c0", "?", "?", "?"}));
  // An attribute not yet there becomes a new column: row 0 takes the value, the other four rows
  // the filler. The loop now has the three columns that the message below counts.
  EXPECT_TRUE(loop.SetLoopValue("fresh", 0, "v", "."));
  EXPECT_EQ(loop.GetValues("fresh", true), (Texts{"v", ".", ".", ".", "."}));

  EXPECT_TRUE(loop.AddFilledRow("f"));
  EXPECT_EQ(loop.NumRows(), 6u);
  {
    QZErrorCapture capture;
    EXPECT_FALSE(loop.AddRow({"1", "2"}));
    // SetItemValue names no row, so it is refused on a loop of several rows, where the target
    // would be ambiguous.
    EXPECT_FALSE(loop.SetItemValue("c0", "x"));
    EXPECT_EQ(capture.Text(),
              "Number of row values do not match number of attributes (3).\n"
              "Edit to Loop data for _loop.c0 without row value.");
  }

  EXPECT_TRUE(loop.RemoveAttribute("c0"));
  EXPECT_EQ(loop.attributes, (Texts{"c1", "fresh"}));
  // The column's value goes from each of the six rows, and the others keep their places. The last
  // f comes from the filled row.
  EXPECT_EQ(loop.GetValues("c1", true), (Texts{"r0c1", "r1c1", "?", "?", "last", "f"}));
  EXPECT_FALSE(loop.RemoveAttribute("c0"));
  EXPECT_TRUE(loop.IsConsistent());

  // Single items: SetItemValue replaces or adds.
  EXPECT_TRUE(entity.SetItemValue("type", "polymer"));
  EXPECT_TRUE(entity.SetItemValue("details", "new one"));
  EXPECT_EQ(entity.values, (Texts{"1", "polymer", "'new one'"}));
  // Unlike SetLoopValue, SetValue neither adds rows nor attributes: a row past the end or an
  // unknown name changes nothing.
  entity.SetValue("id", 1, "beyond");
  entity.SetValue("missing", 0, "x");
  EXPECT_EQ(entity.values, (Texts{"1", "polymer", "'new one'"}));
  EXPECT_EQ(entity.GetItemNames(), (Texts{"_entity.id", "_entity.type", "_entity.details"}));

  DebugLevel debug;
  QZErrorCapture capture;
  EXPECT_TRUE(entity.GetValues("missing", false).empty());
  EXPECT_EQ(capture.Text(), "Attribute missing formatted incorrectly or does not exist.");
}

TEST(CIFCategoryTest, AnInvalidItemEmptiesTheNewCategory) {
  QZErrorCapture capture;
  // A constructor cannot return false, so a refused item shows as a category equal to a default
  // one, with a message naming the category asked for.
  const QZCIFCategory category("_x.", "a.b", "v");
  EXPECT_EQ(category, QZCIFCategory());
  EXPECT_EQ(capture.Text(), "Invalid content for CIF metadata for _x., skipping");
}

TEST(CIFCategoryTest, SortRowsByOrdersByTheLeadingNumber) {
  QZCIFCategory loop;
  loop.name = "_s.";
  loop.attributes = {"key", "tag"};
  loop.values = {"10", "ten", "2", "'two b'", "abc", "letters", "1", "one"};
  loop.SortRowsBy("key");
  // Keys 10, 2, 5 (no number: one more than the rows) and 1.
  EXPECT_EQ(loop.GetValues("key", true), (Texts{"1", "2", "abc", "10"}));
  EXPECT_EQ(loop.GetValues("tag", true), (Texts{"one", "'two b'", "letters", "ten"}));

  // Leading blanks and text after the number; equal keys keep their order; NaN and
  // numbers beyond the float range count as no number.
  loop.values = {"' 3x'", "a", "nan", "b", "2.5", "c", "1e60", "d", "3", "e", "+1", "f"};
  loop.SortRowsBy("key");
  // With six rows, a key without a number counts as 7. The keys are 3, 7, 2.5, 7, 3 and 1, which
  // gives f, c, a, e, b, d: a stays before e, and b before d.
  EXPECT_EQ(loop.GetValues("tag", false), (Texts{"f", "c", "a", "e", "b", "d"}));

  // Already in order, or no number at all: nothing changes (not even the quoting).
  loop.values = {"1", "a", "1", "b", "x", "c"};
  // Three rows give x the key 4, so 1, 1, 4 is in order as it stands.
  loop.SortRowsBy("key");
  EXPECT_EQ(loop.GetValues("tag", false), (Texts{"a", "b", "c"}));
  loop.values = {"x", "a", "y", "b"};
  loop.SortRowsBy("key");
  EXPECT_EQ(loop.values, (Texts{"x", "a", "y", "b"}));
}

TEST(CIFMetadataTest, ToTextWritesPairsAndLoopsInNameOrder) {
  QZCIFMetadata header;
  std::string name = "X";
  header.SetBlockName(name);
  header["_cell."] = QZCIFCategory("_cell.", "length_a", "10");
  header["_cell."].AddItem("length_b", "11");
  EXPECT_EQ(header.ToText(), "data_X\n#\n_cell.length_a 10\n_cell.length_b 11\n#\n_entry.id X\n#\n");

  QZCIFCategory loop = Loop(2, 2);
  // A fifth value in a loop of two columns makes an incomplete third row. ToText writes whole rows
  // only, so "partial" must not appear in the text below.
  loop.values.push_back("partial");
  EXPECT_TRUE(header.AddCategory(loop));
  EXPECT_FALSE(header.AddCategory(loop));
  // Indexing with an unknown name creates the category. Having no attributes, it is listed among
  // the names but leaves nothing in the text.
  header["_empty."];
  EXPECT_EQ(header.ToText(),
            "data_X\n#\n_cell.length_a 10\n_cell.length_b 11\n#\n_entry.id X\n#\n"
            "loop_\n_loop.c0\n_loop.c1\nr0c0 r0c1\nr1c0 r1c1\n#\n");
  EXPECT_EQ(header.GetCategoryNames(), (Texts{"_cell.", "_empty.", "_entry.", "_loop."}));
  EXPECT_TRUE(header.RemoveCategory("_empty."));
  EXPECT_FALSE(header.RemoveCategory("_empty."));
  EXPECT_FALSE(header.HasCategory("_empty."));
}

TEST(CIFMetadataTest, BlockNamesAreMadeValid) {
  QZCIFMetadata header;
  std::string name = "My protein\t\xc3\x85";
  // SetBlockName also rewrites the string passed to it. The blank, the tab and each of the two
  // bytes outside ASCII become one underscore, hence three at the end.
  header.SetBlockName(name);
  EXPECT_EQ(name, "My_protein___");
  EXPECT_EQ(header.GetBlockName(), "My_protein___");
  EXPECT_EQ(header["_entry."].GetValues("id", false), Texts{"My_protein___"});
  name = "second";
  header.SetBlockName(name);
  // Setting the name again replaces the entry id instead of adding a second one.
  EXPECT_EQ(header["_entry."].values, Texts{"second"});

  // CIF names ignore letter case: an entry id read in capitals is the one set.
  const QZCIFMetadata capitals("data_x\n_ENTRY.ID x\n");
  EXPECT_EQ(capitals.GetCategoryNames(), Texts{"_ENTRY."});
  EXPECT_EQ(capitals.ToText(), "data_x\n#\n_ENTRY.ID x\n#\n");
  // Two spellings of the category, the id in the second: the id is set there, not added to
  // the first, so the text loads again.
  const QZCIFMetadata spellings("data_x\n_entry.id x\n_eNtry.title t\n");
  // Capital N sorts before small n, so _eNtry. comes first in name order although it has no id. An
  // id added there would be a second _entry.id when letter case is ignored, and a repeated tag
  // does not load.
  EXPECT_EQ(spellings.ToText(), "data_x\n#\n_eNtry.title t\n#\n_entry.id x\n#\n");
  QZCIFMetadata again;
  std::string againName;
  EXPECT_TRUE(again.Load(againName, spellings.ToText(), {}));
}

TEST(CIFMetadataTest, LoadReadsTheFirstBlock) {
  const std::string text =
      "data_first\n"
      "_entry.id first\n"
      "_title notACategory\n"
      "_cell.length_a 10\n"
      "_atom_type.symbol C\n"
      "_cell.length_b 11\n"
      "loop_\n_entity.id\n_entity.type\n1 polymer\n2 'non-polymer'\n"
      "loop_\n_entity.details\nx\ny\n"
      "loop_\n_atom_site.id\n1\n2\n"
      "loop_\n_mixed.a\n_other.b\n1 2\n3 4\n"
      "loop_\n_bare.a\n_bare_b\n1 2\n"
      "loop_\n_case.a\n_CASE.b\n1 2\n"
      "_dots..b 1\n_dots.c.d 2\n"
      "loop_\n_loopdots..b\n_loopdots.c\n1 2\n"
      "save_frame\n_frame.item 1\nsave_\n"
      "# a comment\n"
      "data_second\n_second.id 1\n";
  QZCIFMetadata header;
  std::string block;
  DebugLevel debug;
  QZErrorCapture capture;
  // The last argument names categories to leave out: _atom_type. and _atom_site. vanish without a
  // message. The save frame and the second block are not read into the model either.
  ASSERT_TRUE(header.Load(block, text, QZCIFHeaderSkipCategories));
  EXPECT_EQ(block, "first");
  // Load hands the name back through its first argument and leaves the model's own block name
  // empty; setting it is up to the caller.
  EXPECT_EQ(header.GetBlockName(), "");
  EXPECT_EQ(header.GetCategoryNames(),
            (Texts{"_bare.", "_case.", "_cell.", "_dots.", "_entity.", "_entry.", "_loopdots.", "_mixed."}));
  // Attributes are the tags without the category name, in items and loops alike; one
  // with a dot inside is refused.
  EXPECT_EQ(header["_dots."].attributes, Texts{".b"});
  // The tag is split at its first dot, so _loopdots..b gives the attribute ".b". A leading dot is
  // accepted, while "c.d" from _dots.c.d is not.
  EXPECT_EQ(header["_loopdots."].attributes, (Texts{".b", "c"}));
  // Pairs of one category are gathered even when another category stands between them in the text.
  EXPECT_EQ(header["_cell."].values, (Texts{"10", "11"}));
  EXPECT_EQ(header["_entity."].attributes, (Texts{"id", "type"}));
  EXPECT_EQ(header["_entity."].values, (Texts{"1", "polymer", "2", "'non-polymer'"}));
  // A refused loop still leaves its category in the model, but empty, which is why _mixed. and
  // _bare. are among the names above.
  EXPECT_EQ(header["_mixed."], QZCIFCategory());
  // A loop tag outside the category (it would be written back inside it) refuses the loop;
  // category names ignore letter case.
  EXPECT_EQ(header["_bare."], QZCIFCategory());
  EXPECT_EQ(header["_case."].attributes, (Texts{"a", "b"}));
  EXPECT_EQ(capture.Text(),
            "Data item is in incorrect format: _title. Category name may be missing.\n"
            "Multiple copies of Loop type _entity., skipping.\n"
            "Invalid content for CIF metadata for _mixed., skipping\n"
            "Invalid content for CIF metadata for _bare., skipping");

  // What it read comes back from its text.
  std::string name = "first";
  header.SetBlockName(name);
  // Empty categories are not written, so these two could not come back and would make the
  // comparison fail. The name is set first because the constructor that reads the text sets it
  // too.
  header.RemoveCategory("_mixed.");
  header.RemoveCategory("_bare.");
  const QZCIFMetadata again(header.ToText());
  EXPECT_EQ(again, header);
}

TEST(CIFMetadataTest, TextThatIsNotCIFDoesNotLoad) {
  // In turn: no block at all (twice), no heading, a tag without a value, a repeated tag, a quote
  // left open, and one value for a loop of two columns.
  for (const std::string text : {"", "# only a comment\n", "not CIF", "data_x\n_a.b\n", "data_x\n_a.b 1\n_a.b 2\n",
                                 "data_x\n_a.b 'open\n", "data_x\nloop_\n_a.b\n_a.c\n1\n"}) {
    QZCIFMetadata header;
    std::string block = "unchanged";
    EXPECT_FALSE(header.Load(block, text, {})) << text;
    const QZCIFMetadata fromText(text);
    // The constructor has no result to report failure with: it leaves a model holding just the
    // entry category, whose id is "?".
    EXPECT_EQ(fromText.GetCategoryNames(), Texts{"_entry."}) << text;
    EXPECT_EQ(QZCIFMetadata(text)["_entry."].values, Texts{"?"}) << text;
  }
}

TEST(CIFMetadataTest, TheModelOfAMoleculeReadsItsStoredHeader) {
  QZGraphMol mol;
  mol->SetTitle("My protein");
  const QZCIFMetadata bare(*mol);
  EXPECT_EQ(bare.GetBlockName(), "My_protein");
  EXPECT_EQ(bare.GetCategoryNames(), Texts{"_entry."});
  EXPECT_EQ(bare.GetCategories().at("_entry.").values, Texts{"My_protein"});

  // The stored block names itself 1ABC, but the molecule's title wins, both as block name and as
  // entry id. The atom loop is skipped as bulk data outside the header.
  QZSetCIFBlock(*mol, "data_1ABC\n_entry.id 1ABC\n_cell.length_a 10\nloop_\n_atom_site.id\n1\n2\n");
  const QZCIFMetadata stored(*mol);
  EXPECT_EQ(stored.GetBlockName(), "My_protein");
  EXPECT_EQ(stored.GetCategoryNames(), (Texts{"_cell.", "_entry."}));
  EXPECT_EQ(stored.GetCategories().at("_entry.").values, Texts{"My_protein"});

  // The repeated tag makes the stored block unreadable. The message quotes the title as it was
  // set, blank included, and the model falls back to the entry category alone.
  QZSetCIFBlock(*mol, "data_1ABC\n_cell.length_a 10\n_cell.length_a 11\n");
  QZErrorCapture capture;
  const QZCIFMetadata broken(*mol);
  EXPECT_EQ(capture.Text(), "Unable to read CIF metadata for: My protein, invalid content");
  EXPECT_EQ(broken.GetCategoryNames(), Texts{"_entry."});
}

}  // namespace
}  // namespace QZChem
