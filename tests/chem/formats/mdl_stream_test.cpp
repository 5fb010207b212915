// The MDL formats through the molecule streams: records read by QZReadMolecule (empty
// records, broken ones, RD files), molecules written by QZWriteMolecule and read back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/formats/mdl_test_util.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem {
namespace {

using Testing::AtomLine;
using Testing::BondLine;
using Testing::V2000Record;

// The titles of the molecules the stream reads from the text.
std::vector<std::string> TitlesRead(const std::string& text, unsigned format, std::uint32_t flavor) {
  // Kept on the heap, as the streams in mdl_test_util.h are because of their size. The checks are
  // EXPECTs, as gtest's ASSERT macros can't be used in a function that returns a value.
  auto in = std::make_unique<qzmolistream>();
  EXPECT_TRUE(in->openstring(text));
  EXPECT_TRUE(in->SetFormat(format));
  EXPECT_TRUE(in->SetFlavor(format, flavor));
  std::vector<std::string> titles;
  QZSystem::QZErrorCapture capture;
  // One molecule serves the whole loop, so each title is copied out before the next read. A broken
  // record must not end the loop, or the titles after it would be missing.
  for (QZMol mol; QZReadMolecule(*in, *mol);) titles.push_back(mol->GetTitle());
  return titles;
}

// V2000Record begins with the title "test"; dropping those four characters keeps the line break,
// so the new title stands on a line of its own.
std::string Titled(const std::string& title, const std::string& record) { return title + record.substr(4); }

// Four records: a carbon, one with zero atoms, one whose only bond joins atom 1 to itself, and a
// nitrogen that shows reading goes on past the two before it.
TEST(MDLStreamTest, EmptyAndBrokenRecordsThroughTheReadingDispatch) {
  const std::string text = Titled("one", V2000Record(1, 0, {AtomLine("C")})) + Titled("empty", V2000Record(0, 0, {})) +
                           Titled("bad", V2000Record(2, 1, {AtomLine("C"), AtomLine("C"), BondLine(1, 1, 1)})) +
                           Titled("two", V2000Record(1, 0, {AtomLine("N")}));
  // The two flavors differ only in bit 0x4, which lets the record without atoms through; the
  // self-bonded one is refused under both.
  EXPECT_EQ(TitlesRead(text, QZFormat::SDF, 0x4000), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(TitlesRead(text, QZFormat::SDF, 0x4004), (std::vector<std::string>{"one", "empty", "two"}));
}

// Through the reading dispatch a broken record is counted also where the input ends
// with it, and its message names the line of the file.
TEST(MDLStreamTest, BrokenRecordsAreCountedAndNamedByTheirLineInTheFile) {
  std::string noCounts = Titled("nocounts", V2000Record(1, 0, {AtomLine("C")}));
  // Nine characters replace the nine of the first three counts fields, so the rest of the line
  // keeps its columns and is quoted unchanged in the message below.
  noCounts.replace(noCounts.find("  1  0  0"), 9, "junk line");
  const std::string noEnd = Titled("noend", V2000Record(1, 0, {AtomLine("C")}, 0, "> <id>\n1\n\n$$$$\n"));
  // one: lines 1-7, noend: 8-16, two: 17-23, nocounts: 24-30
  const std::string text = Titled("one", V2000Record(1, 0, {AtomLine("C")})) + noEnd +
                           Titled("two", V2000Record(1, 0, {AtomLine("N")})) + noCounts;
  auto in = std::make_unique<qzmolistream>();
  ASSERT_TRUE(in->openstring(text));
  ASSERT_TRUE(in->SetFormat(QZFormat::SDF));
  QZSystem::QZErrorCapture capture;
  std::vector<std::string> titles;
  for (QZMol mol; QZReadMolecule(*in, *mol);) titles.push_back(mol->GetTitle());
  EXPECT_EQ(titles, (std::vector<std::string>{"one", "two"}));
  // The last record is broken and the input ends with it. The read returns false there just as at
  // a plain end, and the count tells the two apart; ReadAllMDL in mdl_test_util.h leaves such a
  // failure out.
  EXPECT_EQ(in->GetErrorCount(), 2u);
  EXPECT_EQ(capture.Text(),
            "Refused MDL record \"noend\" at line 13: the connection table ends without \"M  END\"\n"
            "Error reading molecule \"noend\" in MDL SDF format.\n"
            "Refused MDL record \"nocounts\" at line 27: the counts line holds no atom and bond counts: \"junk line  "
            "0  0  0  0  0  0  0999 V2000\"\n"
            "Error reading molecule \"nocounts\" in MDL SDF format.");
}

TEST(MDLStreamTest, WrittenThroughTheWritingDispatchAndReadBack) {
  QZMol mol;
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SDF, 0x4000, false,
                                       V2000Record(3, 2,
                                                   {AtomLine("C"), AtomLine("C", 1.5f), AtomLine("O", 3.0f),
                                                    BondLine(1, 2, 1), BondLine(2, 3, 1)},
                                                   0, "M  END\n> <name>\nethanol\n\n> <note>\na\nb\n\n$$$$\n")));
  std::string text;
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::SDF, 0x4117, false, *mol));
  EXPECT_NE(text.find("> <name>\nethanol\n\n> <note>\na\nb\n\n$$$$\n"), std::string::npos) << text;
  QZMol again;
  ASSERT_TRUE(QZReadMoleculeFromString(*again, QZFormat::SDF, 0x4000, false, text));
  EXPECT_EQ(again->NumAtoms(), 3u);
  // The value spans two lines of the record and comes back joined by a line break; the blank line
  // that ends the item is not part of it.
  EXPECT_EQ(Testing::SDValue(*again, "note"), "a\nb");

  // A molfile carries no data items.
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MDL, 0x4117, false, *mol));
  EXPECT_EQ(text.find("> <"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "M  END\n");
}

TEST(MDLStreamTest, StereoOfASmilesKeptThroughItsDrawing) {
  // The first two SMILES differ in one centre only, so a wedge turned the wrong way there would
  // give the other molecule; the third has its centres in a ring.
  for (const char* smiles : {"C[C@H](N)[C@@H](O)F", "C[C@@H](N)[C@@H](O)F", "O[C@H]1CC[C@@H](C)CC1"}) {
    QZMol mol;
    ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, 0x4000, false, smiles));
    std::string expected, text, again;
    QZWriteCanonicalSmiles(expected, *mol);
    ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::SDF, 0x4117, false, *mol));
    EXPECT_NE(text.find("  1  0  0  0  0  0999 V2000"), std::string::npos) << text;  // chiral flag set
    QZMol back;
    ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::SDF, 0x4000, false, text));
    EXPECT_EQ(back->GetDimension(), 2u);  // drawn, with wedges that show the stereo
    QZWriteCanonicalSmiles(again, *back);
    EXPECT_EQ(again, expected) << smiles << "\n" << text;
  }
}

TEST(MDLStreamTest, RDFilesReadOnly) {
  // The molfile after $MFMT ends at "M  END" without "$$$$"; the $DTYPE and $DATUM lines behind it
  // must not be taken for a second molecule.
  const std::string text = "$RDFILE 1\n$DATM 1\n$MFMT\n" + Titled("m", V2000Record(1, 0, {AtomLine("C")}, 0, "M  END\n")) +
                           "$DTYPE X\n$DATUM 1\n";
  EXPECT_EQ(TitlesRead(text, QZFormat::RDF, 0x4000), (std::vector<std::string>{"m"}));
  std::string out;
  QZMol mol;
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(QZWriteMoleculeToString(out, QZFormat::RDF, 0, false, *mol));
}

}  // namespace
}  // namespace QZChem
