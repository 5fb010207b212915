/*
 * Checks how the tokenizers cut an input into the text of single records, and how they find a
 * title in such a text. QZCreateTokenizer picks a tokenizer by format code; ReadRecord is then
 * called until it returns null, and GetTitle works on the record text alone. CheckCases runs a
 * table of inputs through both steps by way of the Records and Titles helpers, while Starts
 * follows the position at which each record begins. Direct GetTitle calls cover texts that the
 * cutting step would not produce.
 */
#include "chem/io/tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_string.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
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

// The titles are taken from the records really cut, not from the expected ones, so a wrong cut can
// show up in both comparisons.
void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Strings records = Records(c.format, c.flags, c.input);
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(Titles(c.format, c.flags, records), c.titles);
  }
}

// Pins the result for each listed code: null where no tokenizer exists, and the concrete class for
// the codes where that matters. Callers have to test for null before use.
TEST(TokenizerFactoryTest, CodesWithoutATokenizer) {
  for (unsigned code : {0u, 2u, 10u, 12u, 13u, 16u, 17u, 19u, 21u, 28u, 29u, 1000u})
    EXPECT_EQ(QZCreateTokenizer(code, 0), nullptr) << code;
  for (unsigned code : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 15u, 18u, 20u, 22u, 23u, 24u, 26u, 27u})
    EXPECT_NE(QZCreateTokenizer(code, 0), nullptr) << code;
  for (unsigned code : {14u, 25u})
    EXPECT_NE(dynamic_cast<QZQZBTokenizer*>(QZCreateTokenizer(code, 0).get()), nullptr) << code;
  EXPECT_NE(dynamic_cast<QZJSONTokenizer*>(QZCreateTokenizer(QZFormat::JSON, 0).get()), nullptr);
  EXPECT_NE(dynamic_cast<QZINCHITokenizer*>(QZCreateTokenizer(QZFormat::INCHI, 0).get()), nullptr);
}

// Skipping moves the stream just as reading does, so the next ReadRecord returns the second line.
// Once that is taken there is nothing left to skip and the call returns false.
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
  // GetRecordStart refers to the record read last, so it is asked after each successful ReadRecord
  // and before the next one.
  const auto tokenizer = QZCreateTokenizer(format, 0);
  const auto in = std::make_unique<QZPlatform::qzisstream>();
  std::vector<std::int64_t> starts;
  if (!in->open(input)) return starts;
  while (tokenizer->ReadRecord(*in) != nullptr) starts.push_back(tokenizer->GetRecordStart());
  return starts;
}

// Positions are byte offsets in the raw input. In the SMILES text the comment takes bytes 0 to 2,
// so C starts at 3; the blank line and the indented line with its CR LF fill bytes 5 to 9, so CC
// starts at 10. A CR counts here although the record text drops it.
TEST(TokenizerTest, RecordStarts) {
  EXPECT_EQ(Starts(QZFormat::SMI, "#x\nC\n\n O\r\nCC\n"), (std::vector<std::int64_t>{3, 10}));
  EXPECT_EQ(Starts(QZFormat::JSON, " [ {}, \n{\"a\": {}} ]"), (std::vector<std::int64_t>{3, 8}));
  EXPECT_EQ(Starts(QZFormat::CSV, "a\r\nb\n"), (std::vector<std::int64_t>{0, 3}));
}

// The line formats differ in what they pass over. SMILES skips comments and lines that are empty
// or begin with a blank or tab, InChI skips lines that are not InChI strings, and CSV keeps even
// an empty line. A missing last line end is added. A SMILES title begins after the run of blanks
// and keeps its trailing ones ("x y "); a CSV title is the second field without its quotes.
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

// Lines far longer than a typical read buffer must come back whole, both as a one-line record and
// inside a multi-line one.
TEST(TokenizerTest, LinesAreNeverCut) {
  const std::string smiles(100000, 'C');
  EXPECT_EQ(Records(QZFormat::SMI, 0, smiles + " long\nO\n"), (Strings{smiles + " long\n", "O\n"}));
  std::string sd = "title\n" + std::string(70000, 'x') + "\nM  END\n$$$$\n";
  EXPECT_EQ(Records(QZFormat::SDF, 0, sd), Strings{sd});
}

// A record runs from an opening brace to its match, so brackets, commas and blanks between objects
// are dropped and no line end is added. Braces inside strings must not count, and an escaped quote
// must not end a string. The title is the raw text of the object's own "title" key: a nested one
// is passed over and escapes stay undecoded.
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
  // The key has to match in full; "titles" merely begins with it.
  EXPECT_EQ(json->GetTitle("{\"titles\": \"no\"}"), "");
}

// A record closes at the $$$$ line. After M  END it also closes when the next line starts another
// molfile instead of a data item, which is how mol1 + mol2 gives two records. CR LF becomes LF,
// and a last line without an end gets one.
TEST(TokenizerTest, SD) {
  const std::string mol1 = "first\n  prog\n\n  0  0  0  0  0  0            999 V2000\nM  END\n";
  const std::string mol2 = "second\n\n\n  0  0  0  0  0  0            999 V2000\nM  END\n";
  CheckCases({
      {"records end with the separator", QZFormat::SDF, 0,
       mol1 + "> <a>\n1\n\n$$$$\n" + mol2 + "$$$$\n",
       {mol1 + "> <a>\n1\n\n$$$$\n", mol2 + "$$$$\n"},
       {"first", "second"}},
      {"a bare molfile ends with M  END", QZFormat::SDF, 0, mol1, {mol1}, {"first"}},
      {"molfiles without separators", QZFormat::SDF, 0, mol1 + mol2, {mol1, mol2}, {"first", "second"}},
      {"a cut-off record", QZFormat::SDF, 0, mol1 + "> <a>\n1", {mol1 + "> <a>\n1\n"}, {"first"}},
      {"CR LF line ends", QZFormat::SDF, 0, "t\r\n\r\n\r\nM  END\r\n$$$$\r\n", {"t\n\n\nM  END\n$$$$\n"}, {"t"}},
  });
  // The title is the first line, and it counts as a line once its end is there.
  EXPECT_EQ(QZCreateTokenizer(QZFormat::SDF, 0)->GetTitle("no line end"), "");
}

TEST(TokenizerTest, PDB) {
  const std::string atom = "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N\n";
  // The text holds TER, TERMINAL, END and ENDMDL so that each flag has both a line it must cut at
  // and similar ones it must leave alone. EndAtEND also cuts at ENDMDL, which gives three records,
  // while EndAtENDM passes the plain END and gives two.
  const std::string text = "HEADER    x\n" + atom + "TER\n" + atom + "TERMINAL\nEND\n" + atom + "ENDMDL\n" + atom;
  CheckCases({
      {"flags 0: the whole file", QZFormat::PDB, 0, text, {text}, {""}},
      {"TER alone or before a blank", QZFormat::PDB, QZPDBTokenizer::EndAtTER, text,
       {"HEADER    x\n" + atom + "TER\n", atom + "TERMINAL\nEND\n" + atom + "ENDMDL\n" + atom},
       {"", ""}},
      {"any END", QZFormat::PDB, QZPDBTokenizer::EndAtEND, text,
       {"HEADER    x\n" + atom + "TER\n" + atom + "TERMINAL\nEND\n", atom + "ENDMDL\n", atom},
       {"", "", ""}},
      {"ENDM only", QZFormat::PDB, QZPDBTokenizer::EndAtENDM, text,
       {"HEADER    x\n" + atom + "TER\n" + atom + "TERMINAL\nEND\n" + atom + "ENDMDL\n", atom},
       {"", ""}},
  });
  const auto pdb = QZCreateTokenizer(QZFormat::PDB, 0);
  // A MOLECULE: entry is preferred to the first COMPND line, and its closing semicolon is removed.
  EXPECT_EQ(pdb->GetTitle("COMPND    MOL_ID: 1;\nCOMPND   2 MOLECULE: HEMOGLOBIN;\nEND\n"), "HEMOGLOBIN");
  EXPECT_EQ(pdb->GetTitle("COMPND    LYSOZYME   \nEND\n"), "LYSOZYME");
  EXPECT_EQ(pdb->GetTitle("COMPND\tLYSOZYME\nEND\n"), "LYSOZYME");
  // Long titles are cut. On the first line of the text 10 characters of "COMPND" and blanks leave
  // 63 for the title, 73 in all; when another line comes first, 62 remain.
  EXPECT_EQ(pdb->GetTitle("COMPND    " + std::string(70, 'A') + "\n"), std::string(63, 'A'));
  EXPECT_EQ(pdb->GetTitle("X\nCOMPND    " + std::string(70, 'A') + "\n"), std::string(62, 'A'));
  EXPECT_EQ(pdb->GetTitle("COMPND    NO LINE END"), "");
  // A COMPND line without text does not end the search; the next one is tried.
  EXPECT_EQ(pdb->GetTitle("COMPND    \nCOMPND    SECOND\n"), "SECOND");
}

// XYZ takes the count line, the title line and as many atom lines as counted: 3 gives 5 lines. If
// the input ends early, XYZ still returns what it has, but MMOD returns no record. In MMOD, "
// 12 t" has a count of 1, since the 2 stands in column 7, while "  1 1 t" counts 11 because the
// blank between the digits is ignored, so a single following line is too few. With count 0 the
// record runs to a short line or to the end.
TEST(TokenizerTest, XYZAndMacroModel) {
  CheckCases({
      {"count 3 gives 5 lines", QZFormat::XYZ, 0,
       "3\nwater and one\nO 0 0 0\nH 1 0 0\nH 0 1 0\n1\n\nC 0 0 0\n",
       {"3\nwater and one\nO 0 0 0\nH 1 0 0\nH 0 1 0\n", "1\n\nC 0 0 0\n"},
       {"water and one", ""}},
      {"a truncated last molecule", QZFormat::XYZ, 0, " 2 \r\nt\r\nC 0 0 0\n", {" 2 \nt\nC 0 0 0\n"}, {"t"}},
      {"no count", QZFormat::XYZ, 0, "x\n", {}, {}},
      {"counted lines", QZFormat::MMOD, 0,
       "     2  ethane\n   3     2 1 \n   3     1 1 \n     1  x\n   3 \n",
       {"     2  ethane\n   3     2 1 \n   3     1 1 \n", "     1  x\n   3 \n"},
       {"ethane", "x"}},
      {"count 2 with one atom line", QZFormat::MMOD, 0, "     2  t\n   3     0 0 \n", {}, {}},
      {"a short counted line", QZFormat::MMOD, 0, "     2  t\n   3     0 0 \n 3\n", {}, {}},
      {"count 0 ends at a short line", QZFormat::MMOD, 0, "     0  zero\n   3 \n   4 \n x\n   0 t\n",
       {"     0  zero\n   3 \n   4 \n x", "   0 t\n"},
       {"zero", ""}},
      {"count 0 to the end", QZFormat::MMOD, 0, " x    \n   3 \n", {" x    \n   3 \n"}, {""}},
      // The reader's count rule: columns 2-6 of a line at least 6 characters long, digits
      // anywhere in them, negative with a '-' anywhere.
      {"a header shorter than 6 characters", QZFormat::MMOD, 0, " 1  \n   3 \n", {}, {}},
      {"digits after a blank in the count field", QZFormat::MMOD, 0, "  1 1 t\n" + std::string(11, 'x') + "\n",
       {}, {}},
      {"a negative count", QZFormat::MMOD, 0, "    -1 t\n   3 \n", {}, {}},
      {"digits past column 6 are no count", QZFormat::MMOD, 0, "     12 t\n   3 \n", {"     12 t\n   3 \n"}, {"t"}},
  });
  const auto mmod = QZCreateTokenizer(QZFormat::MMOD, 0);
  // Blanks and tabs are trimmed from both ends, but the title must be on the header line itself,
  // as the next check shows.
  EXPECT_EQ(mmod->GetTitle("     1  \t title \t\n   3 \n"), "title");
  EXPECT_EQ(mmod->GetTitle("     1\n   3    title\n"), "");
  EXPECT_EQ(mmod->GetTitle("     1  title"), "");
}

TEST(TokenizerTest, MOL2AndCIF) {
  const std::string first = "@<TRIPOS>MOLECULE\nbenzene\n 6 6\nSMALL\n@<TRIPOS>ATOM\n1 C 0 0 0 C.ar\n";
  // The lone "@" begins like a header but is not one, so it has to stay in the record as text. The
  // name ***** stands for no name and gives an empty title.
  const std::string second = "@<TRIPOS>MOLECULE\n*****\n 1 0\n@<TRIPOS>ATOM\n1 O 0 0 0 O.3\n@\n";
  // MOL2 text before the first header forms a record of its own, whereas CIF text before the first
  // block belongs to none. In CIF a data_ line between two lines that start with a semicolon is
  // part of a text field and must not open a block.
  CheckCases({
      {"two molecules", QZFormat::MOL2, 0, first + second, {first, second}, {"benzene", ""}},
      {"a comment before the first is a record of its own", QZFormat::MOL2H, 0, "# made by hand\n\n" + first,
       {"# made by hand\n\n", first}, {"# made by hand", "benzene"}},
      {"a header cut off at the end", QZFormat::MOL2, 0, first + "@<TRI", {first}, {"benzene"}},
      {"nothing was taken from a first line that begins LECULE", QZFormat::MOL2, 0, "LECULE x\n@<TRIPOS>MOLECULE\n",
       {"LECULE x\n", "@<TRIPOS>MOLECULE\n"}, {"LECULE x", "@<TRIPOS>MOLECULE"}},
      {"two data blocks", QZFormat::CIF, 0, "data_one  \n_cell 1\ndata_two\n_cell 2\n",
       {"data_one  \n_cell 1\n", "data_two\n_cell 2\n"},
       {"one", "two"}},
      {"a comment before the first block belongs to no record", QZFormat::CIF, 0, "# c\ndata_x\n", {"data_x\n"},
       {"x"}},
      {"a leading component list belongs to no record", QZFormat::CIF, 0, "data_comp_list\n_a 1\ndata_x\n",
       {"data_x\n"}, {"x"}},
      {"data_ in a text field is text", QZFormat::MMCIF, 0, "data_a\n;\ndata_b\n;\ndata_c\n",
       {"data_a\n;\ndata_b\n;\n", "data_c\n"}, {"a", "c"}},
      {"block name without a line end", QZFormat::MMCIF, 0, "data_x", {"data_x\n"}, {"x"}},
  });
  const auto mol2 = QZCreateTokenizer(QZFormat::MOL2, 0);
  // Empty lines after the header are passed over; the first line with text is the name.
  EXPECT_EQ(mol2->GetTitle("@<TRIPOS>MOLECULE\n\n\nname\n"), "name");
  EXPECT_EQ(mol2->GetTitle("no header\nsecond\n"), "no header");
  EXPECT_EQ(mol2->GetTitle("@<TRIPOS>MOLECULE\nname"), "");
  const auto cif = QZCreateTokenizer(QZFormat::CIF, 0);
  // Of the 80 characters 73 are kept, which with "data_" makes 78.
  EXPECT_EQ(cif->GetTitle("data_" + std::string(80, 'n') + "\n"), std::string(73, 'n'));
  EXPECT_EQ(cif->GetTitle("data_x"), "");
}

// Byte 0xC3 is 195, above 127. It ends the record and appears in neither part; the text after it,
// from 0xA9 on, becomes the next record.
TEST(TokenizerTest, MOL2NonAsciiByteEndsTheRecord) {
  QZSystem::QZErrorCapture capture;
  const std::string text = "@<TRIPOS>MOLECULE\nm\n\xC3\xA9t\nnext\n";
  EXPECT_EQ(Records(QZFormat::MOL2, 0, text), (Strings{"@<TRIPOS>MOLECULE\nm\n", "\xA9t\nnext\n"}));
  ASSERT_FALSE(capture.Messages().empty());
  EXPECT_EQ(capture.Messages()[0].text,
            "Non ASCII character encountered in MOL2 tokenizer (int)195 is greater than the maximum (signed char)127");
}

// A record ends where the next header begins, so that header has been seen before the following
// ReadRecord. The start must still be that of the header: each copy is 20 bytes long, which gives
// 0, 20 and 40.
TEST(TokenizerTest, MOL2RecordsStartAtTheirHeader) {
  const std::string first = "@<TRIPOS>MOLECULE\na\n";
  EXPECT_EQ(Starts(QZFormat::MOL2, first + first + first),
            (std::vector<std::int64_t>{0, static_cast<std::int64_t>(first.size()),
                                       static_cast<std::int64_t>(2 * first.size())}));
}

// CDX is binary, so the input is made by the writer instead of being spelled out here. Two
// documents laid end to end must be split exactly, and one cut after 35 bytes gives no record.
TEST(TokenizerTest, CDXDocuments) {
  QZMol mol;
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, 0x4000, false, "CCO ethanol\n"));
  std::string document;
  ASSERT_TRUE(QZWriteMoleculeToString(document, QZFormat::CDX, QZGetDefaultOFlavor(QZFormat::CDX), false, *mol));
  CheckCases({{"two documents", QZFormat::CDX, 0, document + document, {document, document}, {"ethanol", "ethanol"}},
              {"a cut-off document", QZFormat::CDX, 0, document.substr(0, 35), {}, {}}});
  EXPECT_EQ(QZCreateTokenizer(QZFormat::CDX, 0)->GetTitle("VjCD"), "");
}

// A bare number is reported once and gives no record, unlike an empty array, which also gives
// none.
TEST(TokenizerTest, JSONTopLevelValueThatIsNoObject) {
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(Records(QZFormat::JSON, 0, "42"), Strings{});
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].text, "invalid json document");
}

}  // namespace
}  // namespace QZChem
