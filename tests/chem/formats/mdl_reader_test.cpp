/*
 * Feeds small hand-written MDL records to the reader and checks the molecule, the messages and the
 * place where the next record starts. Most records are built by V2000Record or V3000Record from
 * atom, bond and property lines, and tests that need a damaged header or counts line then edit
 * that text. ReadFirstMDL yields one molecule with its messages, while ReadAllMDL goes on to the
 * end and counts the failures. Tests of broken input therefore put a good record behind the bad
 * one, whose atom or title shows that reading resumed at the right line. Atoms are addressed from
 * 0 through AtomAt, but from 1 in the V2000 text.
 */
#include "chem/formats/mdl_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/formats/mdl_test_util.h"
#include "chem/model/bond.h"
#include "chem/model/comment_data.h"
#include "chem/model/group.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/sd_data.h"
#include "chem/model/stereo_kinds.h"

namespace QZChem {
namespace {

using Testing::AtomAt;
using Testing::AtomLine;
using Testing::BondLine;
using Testing::ReadAllMDL;
using Testing::ReadFirstMDL;
using Testing::SDValue;
using Testing::V2000Record;
using Testing::V3000Record;

// Counts by walking the iterator, which the caller of QZGetSDDataPairCopies owns; the unique_ptr
// frees it.
unsigned NumSDItems(const QZMolBase& mol) {
  unsigned n = 0;
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) ++n;
  return n;
}

// Gives the stored value only. The test asks QZMDLHasChiralFlag first, which tells a stored false
// from a flag that was not set.
bool ChiralFlag(const QZMolBase& mol) { return mol.GetBoolDataRef(QZGetMDLChiralFlagTag()); }

TEST(MDLReaderTest, CountsLineGivesAtomsBondsAndTheChiralFlag) {
  const std::vector<std::string> lines = {AtomLine("C"), AtomLine("C", 1.5f), AtomLine("O", 3.0f), BondLine(1, 2, 1),
                                          BondLine(2, 3, 1)};
  // The last argument goes into the chiral flag of the counts line; the second read below differs
  // in that alone.
  const auto chiral = ReadFirstMDL(V2000Record(3, 2, lines, 1));
  ASSERT_TRUE(chiral.mol);
  EXPECT_EQ(chiral.mol->NumAtoms(), 3u);
  EXPECT_EQ(chiral.mol->NumBonds(), 2u);
  EXPECT_TRUE(QZMDLHasChiralFlag(*chiral.mol));
  EXPECT_TRUE(ChiralFlag(*chiral.mol));
  EXPECT_EQ(chiral.mol->GetDimension(), 2u);
  // The oxygen has one single bond, so its valence of 2 leaves one hydrogen.
  EXPECT_EQ(AtomAt(*chiral.mol, 2)->GetImplicitHCount(), 1u);

  const auto plain = ReadFirstMDL(V2000Record(3, 2, lines, 0));
  ASSERT_TRUE(plain.mol);
  EXPECT_TRUE(QZMDLHasChiralFlag(*plain.mol));  // false is stored too
  EXPECT_FALSE(ChiralFlag(*plain.mol));
}

// D and T become hydrogen with isotope 2 and 3 and keep no name. R with a number puts the number
// into the map index. Symbols that are no element give atomic number 0 and keep their text as the
// name, while "R#" and "*" leave the name empty.
TEST(MDLReaderTest, AtomSymbols) {
  const struct {
    const char* symbol;
    unsigned element;
    unsigned isotope;
    unsigned map;
    const char* name;
  } cases[] = {
      {"C", 6, 0, 0, ""},    {"Cl", 17, 0, 0, ""}, {"D", 1, 2, 0, ""}, {"T", 1, 3, 0, ""},
      {"R2", 0, 0, 2, "R2"}, {"R#", 0, 0, 0, ""},  {"Xx", 0, 0, 0, "Xx"}, {"*", 0, 0, 0, ""},
      {"L", 0, 0, 0, "L"},   {"Q", 0, 0, 0, "Q"},   {"ABC", 0, 0, 0, "ABC"},
  };
  for (const auto& c : cases) {
    const auto read = ReadFirstMDL(V2000Record(1, 0, {AtomLine(c.symbol)}));
    ASSERT_TRUE(read.mol) << c.symbol;
    const QZAtomBase* atom = AtomAt(*read.mol, 0);
    EXPECT_EQ(atom->GetAtomicNum(), c.element) << c.symbol;
    EXPECT_EQ(atom->GetIsotope(), c.isotope) << c.symbol;
    EXPECT_EQ(atom->GetMapIdx(), c.map) << c.symbol;
    EXPECT_STREQ(atom->GetName(), c.name) << c.symbol;
  }
}

TEST(MDLReaderTest, AtomFieldsChargesMassesAndHydrogens) {
  // Fields from column 35: mass difference, charge code, parity, hydrogen count, ...
  const struct {
    const char* symbol;
    const char* rest;
    // For the charged cases the charge is 4 minus the code: 3 gives +1, 5 gives -1, 7 gives -3,
    // and -1 gives +5. Code 4 is a doublet radical without charge, and code 9 is ignored.
    int charge;
    // The mass difference is added to the usual mass of the element: 1 on carbon, 12 + 1, gives
    // isotope 13.
    unsigned isotope;
    // With code 4 the radical takes one of carbon's four hydrogens and leaves 3. In the last case
    // the count field 4 alone would give 3 hydrogens, but total valence 2 without bonds gives 2.
    unsigned hydrogens;
  } cases[] = {
      {"C", " 0  3", 1, 0, 3},     {"N", " 0  5", -1, 0, 2},  {"C", " 1  0", 0, 13, 4}, {"O", " 0  7", -3, 0, 0},
      {"C", " 0  4", 0, 0, 3},     {"Na", " 0 -1", 5, 0, 0},  {"C", " 0  9", 0, 0, 4},
      // Hydrogen count field: exactly the field minus one, whatever the valence model says.
      {"C", " 0  0  0  4", 0, 0, 3}, {"C", " 0  0  0  1", 0, 0, 0},
      // A valence field wins: total valence 2.
      {"C", " 0  0  0  4  0  2", 0, 0, 2},
  };
  for (const auto& c : cases) {
    const auto read = ReadFirstMDL(V2000Record(1, 0, {AtomLine(c.symbol, 0, 0, c.rest)}));
    ASSERT_TRUE(read.mol) << c.symbol << c.rest;
    const QZAtomBase* atom = AtomAt(*read.mol, 0);
    EXPECT_EQ(atom->GetFormalCharge(), c.charge) << c.symbol << c.rest;
    EXPECT_EQ(atom->GetIsotope(), c.isotope) << c.symbol << c.rest;
    EXPECT_EQ(atom->GetImplicitHCount(), c.hydrogens) << c.symbol << c.rest;
  }
}

TEST(MDLReaderTest, HydrogenCountFieldOnABondedCarbon) {
  // The middle carbon has two single bonds, so its valence alone would leave 2 hydrogens. Field 3
  // agrees with that (3 - 1 = 2), while field 1 has to force the count down to 0.
  for (const auto& [field, hydrogens] : {std::pair{" 0  0  0  3", 2u}, std::pair{" 0  0  0  1", 0u}}) {
    const auto read = ReadFirstMDL(V2000Record(
        3, 2, {AtomLine("C"), AtomLine("C", 1, 0, field), AtomLine("C", 2), BondLine(1, 2, 1), BondLine(2, 3, 1)}));
    ASSERT_TRUE(read.mol);
    EXPECT_EQ(AtomAt(*read.mol, 1)->GetImplicitHCount(), hydrogens) << field;
  }
}

TEST(MDLReaderTest, DoubletRadicalCodeTakesAHydrogen) {
  // Atom 1 has three single bonds and a radical electron: 4 - 3 - 1 leaves no hydrogen. Its
  // neighbours are ordinary methyl carbons with 3.
  const auto read = ReadFirstMDL(V2000Record(4, 3,
                                             {AtomLine("C", 0, 0, " 0  4"), AtomLine("C", 1), AtomLine("C", 0, 1),
                                              AtomLine("C", -1), BondLine(1, 2, 1), BondLine(1, 3, 1), BondLine(1, 4, 1)}));
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetImplicitHCount(), 0u);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetFormalCharge(), 0);
  EXPECT_EQ(AtomAt(*read.mol, 1)->GetImplicitHCount(), 3u);
}

TEST(MDLReaderTest, FirstChargeLineResetsEveryCharge) {
  // The atom lines give the nitrogens +1 each through code 3. Atom 3 appears in neither charge
  // line and shows that the reset reaches atoms the line does not name. The second line must not
  // reset again, or atom 2 would lose its -1.
  const auto read = ReadFirstMDL(V2000Record(
      3, 0, {AtomLine("N", 0, 0, " 0  3"), AtomLine("O", 1), AtomLine("N", 2, 0, " 0  3"), "M  CHG  1   2  -1",
             "M  CHG  1   1   1"}));
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetFormalCharge(), 1);   // set again by the second line
  EXPECT_EQ(AtomAt(*read.mol, 1)->GetFormalCharge(), -1);
  EXPECT_EQ(AtomAt(*read.mol, 2)->GetFormalCharge(), 0);   // reset by the first line
}

TEST(MDLReaderTest, PropertyLines) {
  // One record carries several kinds of property line, so each must leave the others' atoms alone.
  // Atom 1 would be carbon-13 by its mass difference, but the ISO line for atom 2 clears that, and
  // the 14 there is a mass, not a difference. Atom 3 gets label 300 first and keeps it when label
  // 2 follows.
  const auto read = ReadFirstMDL(V2000Record(
      4, 0,
      {AtomLine("C", 0, 0, " 1  0"), AtomLine("C", 1), AtomLine("R#", 2), AtomLine("C", 3), "M  ISO  1   2  14",
       "M  RAD  1   4   2", "M  RGP  1   3 300", "M  RGP  1   3   2", "A    2", "alias text", "M  STY  1   1 SUP"}));
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetIsotope(), 0u);  // the first ISO line resets mass differences
  EXPECT_EQ(AtomAt(*read.mol, 1)->GetIsotope(), 14u);
  EXPECT_STREQ(QZGetAtomCommentData(AtomAt(*read.mol, 1)), "alias text");
  // A byte would hold 255 at most and turn 300 into 44.
  EXPECT_EQ(AtomAt(*read.mol, 2)->GetMapIdx(), 300u);  // labels are not bytes
  EXPECT_EQ(AtomAt(*read.mol, 2)->GetAtomicNum(), 0u);
  EXPECT_EQ(AtomAt(*read.mol, 3)->GetImplicitHCount(), 3u);  // doublet
  EXPECT_NE(read.messages.find("Ignored unsupported multiple Rgroup labels at line: M  RGP  1   3   2"),
            std::string::npos);
  EXPECT_NE(read.messages.find("Unsupported Sgroup information ignored"), std::string::npos);
}

TEST(MDLReaderTest, BondTypesAndStereoCodes) {
  // Bond by bond: type 8 reads as a single bond; stereo code 4 on a double bond is taken as
  // double-either with a warning; code 1 on a single bond is a wedge; code 1 on a triple bond is
  // dropped with a warning. The messages count bonds from 1.
  const auto read = ReadFirstMDL(V2000Record(
      5, 4,
      {AtomLine("C"), AtomLine("C", 1), AtomLine("C", 2), AtomLine("C", 3), AtomLine("O", 4), BondLine(1, 2, 8),
       BondLine(2, 3, 2, 4), BondLine(3, 4, 1, 1), BondLine(4, 5, 3, 1)}));
  ASSERT_TRUE(read.mol);
  const QZAtomBase* a = AtomAt(*read.mol, 0);
  const QZBondBase* query = a->GetBond(AtomAt(*read.mol, 1));
  EXPECT_EQ(query->GetOrder(), 1u);
  const QZBondBase* doubleBond = AtomAt(*read.mol, 1)->GetBond(AtomAt(*read.mol, 2));
  EXPECT_EQ(doubleBond->GetOrder(), 2u);
  EXPECT_EQ(QZGetMDLBondStereoMark(*doubleBond), QZMDLBondMark::DoubleEither);
  EXPECT_EQ(QZGetMDLBondStereoMark(*AtomAt(*read.mol, 2)->GetBond(AtomAt(*read.mol, 3))), QZMDLBondMark::Wedge);
  EXPECT_EQ(QZGetMDLBondStereoMark(*AtomAt(*read.mol, 3)->GetBond(AtomAt(*read.mol, 4))), QZMDLBondMark::None);
  EXPECT_NE(read.messages.find("Invalid double either stereomark corrected on bond number 2 of test"),
            std::string::npos);
  EXPECT_NE(read.messages.find("Invalid bond stereomark ignored on bond number 4 of test"), std::string::npos);
}

TEST(MDLReaderTest, AromaticBondTypesGiveKekuleOrders) {
  std::vector<std::string> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(AtomLine("C", static_cast<float>(i % 3), static_cast<float>(i / 3)));
  // The remainder closes the ring: bond 6 runs from atom 6 to 6 % 6 + 1 = 1.
  for (int i = 1; i <= 6; ++i) lines.push_back(BondLine(i, i % 6 + 1, 4));
  const auto read = ReadFirstMDL(V2000Record(6, 6, lines));
  ASSERT_TRUE(read.mol);
  unsigned doubles = 0;
  std::unique_ptr<QZBondIter> bonds(read.mol->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    doubles += bonds->Target()->GetOrder() == 2;
    // Kekule orders are assigned on top of the aromatic mark and do not replace it.
    EXPECT_TRUE(bonds->Target()->IsAromatic());
  }
  EXPECT_EQ(doubles, 3u);
  // A single and a double ring bond use three of carbon's four valences.
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetImplicitHCount(), 1u);
}

TEST(MDLReaderTest, BadBondFailsTheRecordAndTheNextOneReads) {
  // The bond names atom 3 of a record that has two. The data item behind M  END must be skipped
  // along with the rest, or it would be taken for the start of the next record.
  const std::string bad = V2000Record(2, 1, {AtomLine("C"), AtomLine("C", 1), BondLine(1, 3, 1)},
                                      0, "M  END\n> <a>\nx\n\n$$$$\n");
  const std::string good = V2000Record(1, 0, {AtomLine("N")});
  // GoogleTest allows one stderr capture at a time, so each start needs its GetCapturedStderr
  // before another one begins.
  testing::internal::CaptureStderr();
  QZSystem::QZErrorCapture capture;
  const auto read = ReadAllMDL(bad + good);
  EXPECT_EQ(read.failed, 1u);
  ASSERT_EQ(read.mols.size(), 1u);
  EXPECT_EQ(AtomAt(*read.mols[0], 0)->GetAtomicNum(), 7u);
  EXPECT_NE(capture.Text().find("Illegal bond specification for \"test\": \"  1  3  1  0\""), std::string::npos);
  testing::internal::GetCapturedStderr();
}

// Counts the occurrences of a message part in the captured messages.
unsigned Occurrences(const std::string& text, const std::string& part) {
  // The search resumes one character after the start of the last hit, so overlapping hits count as
  // well: "aa" occurs twice in "aaa".
  unsigned n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(MDLReaderTest, AtomListCountStopsAtThePropertyBlock) {
  // Columns 7-9 of the counts line claim 999 atom lists; the record holds one.
  std::string bogus = V2000Record(2, 1, {AtomLine("C"), AtomLine("O", 1), BondLine(1, 2, 1), "  1 F    2   8   9"},
                                  0, "M  CHG  1   2  -1\nM  END\n> <id>\n1\n\n$$$$\n");
  // Nine characters replace nine, so the later columns stay in place: 2 atoms, 1 bond, and 999
  // where the atom list count stood.
  bogus.replace(bogus.find("  2  1  0"), 9, "  2  1999");
  std::string listed = V2000Record(1, 0, {AtomLine("C"), "  1 F    2   8   9"});
  // Here the count of 1 matches the one list line, the case that must stay without a warning.
  listed.replace(listed.find("  1  0  0"), 9, "  1  0  1");
  const std::string good = V2000Record(1, 0, {AtomLine("N")}) + V2000Record(1, 0, {AtomLine("S")});
  testing::internal::CaptureStderr();
  QZSystem::QZErrorCapture capture;
  const auto read = ReadAllMDL(bogus + listed + good);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read.failed, 0u);
  ASSERT_EQ(read.mols.size(), 4u);
  // Taking 999 lines at the word of the count would have swallowed the charge line, the data item
  // and the records behind.
  EXPECT_EQ(AtomAt(*read.mols[0], 1)->GetFormalCharge(), -1);  // the property block is still read
  EXPECT_EQ(SDValue(*read.mols[0], "id"), "1");
  EXPECT_EQ(AtomAt(*read.mols[2], 0)->GetAtomicNum(), 7u);
  EXPECT_EQ(AtomAt(*read.mols[3], 0)->GetAtomicNum(), 16u);
  EXPECT_EQ(Occurrences(capture.Text(), "Atom list count"), 1u);  // a count that fits warns nothing
  EXPECT_NE(capture.Text().find("Atom list count 999 of test exceeds its 1 atom list lines"), std::string::npos);
}

TEST(MDLReaderTest, StrayTextBeforeTheSDRecordEndIsDroppedWithAWarning) {
  struct Case {
    // Replaces the usual end of the record. In the first case three lines with text are counted
    // and the blank one between them is not. The warning quotes the first stray line with its
    // indentation.
    const char* tail;
    const char* warning;
    const char* item;
  };
  const Case cases[] = {
      {"M  END\nstray one\nstray two\n\nstray three\n> <id>\n7\n\n$$$$\n",
       "Ignored 3 line(s) of stray text in SD record test: stray one", "7"},
      {"M  END\n  indented stray\n$$$$\n", "Ignored 1 line(s) of stray text in SD record test:   indented stray",
       "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    // The next record has a title of its own, so the check below notices a reader that stops a
    // line too early or too late.
    const std::string next = "next\n  -QZChem-          2D\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n" + AtomLine("N") +
                             "\nM  END\n$$$$\n";
    testing::internal::CaptureStderr();
    QZSystem::QZErrorCapture capture;
    const auto read = ReadAllMDL(V2000Record(1, 0, {AtomLine("C")}, 0, c.tail) + next);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read.failed, 0u);
    ASSERT_EQ(read.mols.size(), 2u);
    EXPECT_EQ(SDValue(*read.mols[0], "id"), c.item);
    EXPECT_STREQ(read.mols[1]->GetTitle(), "next");
    EXPECT_EQ(AtomAt(*read.mols[1], 0)->GetAtomicNum(), 7u);
    EXPECT_NE(capture.Text().find(c.warning), std::string::npos) << capture.Text();
  }
}

TEST(MDLReaderTest, RecordOfATitleLineOnlyIsSkipped) {
  // The short record yields no molecule and does not end the reading: the sulfur behind it is the
  // first result.
  const auto read = ReadAllMDL("lonely\n$$$$\n" + V2000Record(1, 0, {AtomLine("S")}));
  ASSERT_EQ(read.mols.size(), 1u);
  EXPECT_STREQ(read.mols[0]->GetTitle(), "test");
  EXPECT_EQ(AtomAt(*read.mols[0], 0)->GetAtomicNum(), 16u);
}

TEST(MDLReaderTest, SDItemsAndTheirEnds) {
  // Three shapes in one record: a value with a blank line inside, an item without a value whose
  // header has text behind the name, and a value of two lines.
  const std::string items =
      "M  END\n> <one>\nfirst\n\nsecond\n\n>  <two> (2)\n\n\n> <three>\na\nb\n\n$$$$\n";
  const auto sd = ReadFirstMDL(V2000Record(1, 0, {AtomLine("C")}, 0, items), QZFormat::SDF);
  ASSERT_TRUE(sd.mol);
  EXPECT_EQ(SDValue(*sd.mol, "one"), "first\nsecond");  // SD: a blank line and more text continue
  // An empty value is stored as an empty string, so the tag still exists. The "(2)" behind the
  // name is not part of it.
  EXPECT_EQ(SDValue(*sd.mol, "two"), "");
  EXPECT_EQ(SDValue(*sd.mol, "three"), "a\nb");

  const auto molfile = ReadFirstMDL(V2000Record(1, 0, {AtomLine("C")}, 0, items), QZFormat::MDL);
  ASSERT_TRUE(molfile.mol);
  EXPECT_EQ(SDValue(*molfile.mol, "one"), "first");  // a molfile's value ends at the blank line
  // The line "second" after the blank one ends the data of a molfile, so "two" and "three" are not
  // stored either.
  EXPECT_EQ(NumSDItems(*molfile.mol), 1u);
}

TEST(MDLReaderTest, LastItemOfATruncatedSDFileIsNotStored) {
  // Without a closing $$$$ the item "kept" is complete, as a blank line and another item follow
  // it, while "cut" runs into the end of the input. The molecule itself still counts as read.
  const auto read = ReadAllMDL(V2000Record(1, 0, {AtomLine("C")}, 0, "M  END\n> <kept>\n1\n\n> <cut>\n2\n"));
  ASSERT_EQ(read.mols.size(), 1u);
  EXPECT_EQ(SDValue(*read.mols[0], "kept"), "1");
  EXPECT_EQ(SDValue(*read.mols[0], "cut"), "<none>");
}

// The first text swaps V2000Record's header for its own by cutting off as many characters as that
// header has. If the helper's title, program line or comment line changes, the string inside
// substr must change with it.
TEST(MDLReaderTest, HeaderLines) {
  // Title trimmed, comment kept as read, dimension from the program line.
  const std::string text = "  name \n  -QZChem-          3D\n a comment\n" +
                           V2000Record(1, 0, {AtomLine("C")}).substr(std::string("test\n  -QZChem-          2D\n\n").size());
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol);
  EXPECT_STREQ(read.mol->GetTitle(), "name");
  EXPECT_STREQ(QZGetCommentData(*read.mol), " a comment");
  EXPECT_EQ(read.mol->GetDimension(), 3u);

  // A record whose first line is the program line: the title line is missing.
  const auto untitled = ReadFirstMDL(
      "  -QZChem-0101010000" "2D\ncomment\n  1  0  0  0  0  0  0  0  0  0999 V2000\n" + AtomLine("C", 1) + "\nM  END\n");
  ASSERT_TRUE(untitled.mol);
  // The program line is recognised in first place, so the line after it is taken as the comment
  // and the one after that as the counts line. Reading by position would be one line off and find
  // no counts.
  EXPECT_EQ(untitled.mol->NumAtoms(), 1u);
  EXPECT_EQ(untitled.mol->GetDimension(), 2u);
  EXPECT_STREQ(QZGetCommentData(*untitled.mol), "comment");
}

TEST(MDLReaderTest, RDFilesSkipDataFieldsAndReactions) {
  // Molfiles inside an RD file end at M  END, without the $$$$ of an SD file.
  const std::string molfile = V2000Record(1, 0, {AtomLine("C")}, 0, "M  END\n");
  const std::string text = "$RDFILE 1\n$DATM 01/01/01 00:00\n$MFMT $MIREG 1\n" + molfile +
                           "$DTYPE NAME\n$DATUM a long\ncontinued datum\n$RFMT\n$RXN\n\n  program\n\n  1  1\n$MOL\n" +
                           molfile + "$MOL\n" + molfile + "$DTYPE X\n$DATUM 1\n$MFMT\n" +
                           V2000Record(1, 0, {AtomLine("N")}, 0, "M  END\n");
  QZSystem::QZErrorCapture capture;
  const auto read = ReadAllMDL(text, QZFormat::RDF);
  EXPECT_EQ(read.failed, 0u);
  // The text holds four molfiles, but the two under $RXN belong to the reaction and are passed
  // over with it. What remains is the carbon before it and the nitrogen after it.
  ASSERT_EQ(read.mols.size(), 2u);
  EXPECT_EQ(AtomAt(*read.mols[0], 0)->GetAtomicNum(), 6u);
  EXPECT_EQ(AtomAt(*read.mols[1], 0)->GetAtomicNum(), 7u);
  // Shows that the read began right behind the $MFMT line, on the title.
  EXPECT_STREQ(read.mols[1]->GetTitle(), "test");
  EXPECT_NE(capture.Text().find("Reaction record of an RD file skipped"), std::string::npos);
}

TEST(MDLReaderTest, V3000AtomIndexesThroughTheMap) {
  // Bond lines name atoms by the index in the file, not by position: "1 1 10 30" is bond 1 of
  // order 1 between the first and the third atom. Atom 20 stays without bonds, hence its four
  // hydrogens below.
  const auto read = ReadFirstMDL(V3000Record({"10 C 0 0 0 0", "20 C 1.5 0 0 0", "30 O 3 0 0 0 CHG=-1"},
                                             {"1 1 10 30"}));
  ASSERT_TRUE(read.mol);
  ASSERT_EQ(read.mol->NumBonds(), 1u);
  EXPECT_NE(AtomAt(*read.mol, 0)->GetBond(AtomAt(*read.mol, 2)), nullptr);
  EXPECT_EQ(AtomAt(*read.mol, 2)->GetFormalCharge(), -1);
  EXPECT_EQ(AtomAt(*read.mol, 1)->GetImplicitHCount(), 4u);
}

TEST(MDLReaderTest, V3000Failures) {
  // In the first case the index 2 before 1 is fine and only the repeated 1 fails. The others are a
  // bond to an index that is not there, a counts line of four numbers instead of five, a V2000
  // property line, a coordinate that is no number, and a bond from an atom to itself.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {V3000Record({"2 C 0 0 0 0", "1 C 1 0 0 0", "1 N 2 0 0 0"}, {}), "Invalid V3000 duplicate atom index, 1!"},
      {V3000Record({"1 C 0 0 0 0", "2 C 1 0 0 0"}, {"1 1 1 3"}),
       "Invalid V3000 bond block format or unable to create bond!"},
      {V3000Record({"1 C 0 0 0 0"}, {}, {}, "M  V30 COUNTS 1 0 0 0"), "Invalid V3000 connection table count line!"},
      {V3000Record({"1 C 0 0 0 0"}, {}, {"M  CHG  1   1   1"}), ""},
      {V3000Record({"1 C x 0 0 0"}, {}), "Problem parsing xyz coordinates:  x 0 0 0"},
      {V3000Record({"1 C 0 0 0 0", "2 C 1 0 0 0"}, {"1 1 1 1"}), "Illegal bond specification"},
  };
  for (const auto& c : cases) {
    const auto read = ReadFirstMDL(c.text);
    EXPECT_FALSE(read.mol) << c.text;
    // The empty message of the M  CHG case is found in any text, so there the failure alone is
    // checked.
    EXPECT_NE(read.messages.find(c.message), std::string::npos) << read.messages;
  }
}

TEST(MDLReaderTest, V3000AtomKeywords) {
  // Charge 16 is out of range and leaves 0, while -15 is taken. The number after the coordinates
  // is the atom map, 5 on atom 3. RGROUPS=(2 300 2) starts with the number of labels, so the
  // labels are 300 and 2; the first is kept and the second warned about.
  const auto read = ReadFirstMDL(V3000Record(
      {"1 C 0 0 0 0 CHG=16", "2 C 1 0 0 0 CHG=-15", "3 C 2 0 0 5 MASS=13 RAD=2", "4 R# 3 0 0 0 RGROUPS=(2 300 2)",
       "5 [C,N] 4 0 0 0", "6 D 5 0 0 0", "7 C 6 0 0 0 VAL=2", "8 C 7 0 0 0 FOO=1"},
      {}));
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetFormalCharge(), 0);
  EXPECT_EQ(AtomAt(*read.mol, 1)->GetFormalCharge(), -15);
  EXPECT_EQ(AtomAt(*read.mol, 2)->GetIsotope(), 13u);
  EXPECT_EQ(AtomAt(*read.mol, 2)->GetMapIdx(), 5u);
  // RAD=2 takes one hydrogen, as the doublet does in a V2000 record.
  EXPECT_EQ(AtomAt(*read.mol, 2)->GetImplicitHCount(), 3u);
  EXPECT_EQ(AtomAt(*read.mol, 3)->GetMapIdx(), 300u);
  EXPECT_STREQ(AtomAt(*read.mol, 4)->GetName(), "L");
  EXPECT_EQ(AtomAt(*read.mol, 5)->GetIsotope(), 2u);
  // VAL=2 sets the total valence, so a carbon without bonds has 2 hydrogens instead of 4.
  EXPECT_EQ(AtomAt(*read.mol, 6)->GetImplicitHCount(), 2u);
  EXPECT_NE(read.messages.find("Ignored unsupported multiple Rgroup labels"), std::string::npos);
  EXPECT_NE(read.messages.find("Unrecognized atom property in line: M  V30 8 C 7 0 0 0 FOO=1"), std::string::npos);
}

// Atom lists are named "L" in every form they are written in, quoted with blanks too.
// A broken record is passed over whole: the next read starts at the next record's title,
// in molfiles as in SD files.
TEST(MDLReaderTest, ABrokenRecordIsSkippedToItsEnd) {
  std::string broken = V3000Record({"1 C 0 0 0 0", "2 C 1 0 0 0", "3 C 2 0 0 0"}, {"1 1 1 9"});
  // Replacing zero characters at position 0 inserts the word before the title, so the good
  // record's "test" becomes "goodtest".
  broken.replace(0, 0, "broken");
  std::string good = V2000Record(1, 0, {AtomLine("N")});
  good.replace(0, 0, "good");
  for (unsigned format : {QZFormat::MDL, QZFormat::SDF}) {
    const auto all = ReadAllMDL(broken + good, format);
    EXPECT_EQ(all.failed, 1u) << format;
    ASSERT_EQ(all.mols.size(), 1u) << format;
    // The whole title must match, which fails if skipping stops inside the broken record or runs
    // past the first line of the next one.
    EXPECT_STREQ(all.mols[0]->GetTitle(), "goodtest") << format;
  }
}

// A broken record is refused with its reason and line, and no more of the input than
// the record itself is taken: the record after it reads.
TEST(MDLReaderTest, BrokenRecordsNameTheirReasonAndLineAndTheNextRecordReads) {
  const std::string good = V2000Record(1, 0, {AtomLine("N")});
  std::string garbageCounts = V2000Record(1, 0, {AtomLine("C")});
  // Replaces the count columns by text of the same length, so the counts line is still long enough
  // and fails for its content.
  garbageCounts.replace(garbageCounts.find("  1  0  0"), 9, "garbage  ");
  std::string shortCounts = V2000Record(1, 0, {AtomLine("C")});
  // With npos the rest of the record is replaced too, which leaves a counts line of three
  // characters.
  shortCounts.replace(shortCounts.find("  1  0  0  0"), std::string::npos,
                      "  1\n" + AtomLine("C") + "\nM  END\n$$$$\n");
  const std::vector<std::string> methane = {AtomLine("C")};
  const struct {
    const char* what;
    std::string record;
    const char* message;  // after the title
  } cases[] = {
      {"counts without counts", garbageCounts,
       "at line 4 of the record: the counts line holds no atom and bond counts: \"garbage  "},
      {"short counts", shortCounts, "at line 4 of the record: the counts line is shorter than 6 characters: \"  1\""},
      {"no M  END before the data", V2000Record(1, 0, methane, 0, "> <id>\n7\n\n$$$$\n"),
       "at line 6 of the record: the connection table ends without \"M  END\""},
      {"no M  END before $$$$", V2000Record(1, 0, methane, 0, "M  CHG  1   1   1\n$$$$\n"),
       "at line 7 of the record: the connection table ends without \"M  END\""},
      {"atom block cut", V2000Record(3, 0, methane, 0, "$$$$\n"),
       "at line 6 of the record: the record ends inside the atom block"},
      {"bond block cut", V2000Record(2, 2, {AtomLine("C"), AtomLine("C", 1), BondLine(1, 2, 1)}, 0, "$$$$\n"),
       "at line 8 of the record: the record ends inside the bond block"},
      {"short atom line", V2000Record(1, 0, {"    0.0000    0.0000 C"}),
       "at line 5 of the record: an atom line is shorter than 30 characters: \"    0.0000    0.0000 C\""},
      {"V3000 without M  END",
       [] {
         std::string text = V3000Record({"1 C 0 0 0 0"}, {});
         text.replace(text.find("M  END\n"), 7, "");
         return text;
       }(),
       "at line 11 of the record: the connection table ends without \"M  END\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QZSystem::QZErrorCapture capture;
    const auto read = ReadAllMDL(c.record + good);
    EXPECT_EQ(read.failed, 1u);
    ASSERT_EQ(read.mols.size(), 1u);
    EXPECT_EQ(AtomAt(*read.mols[0], 0)->GetAtomicNum(), 7u);
    // The helpers give V2000 and V3000 records different titles, so the expected title is taken
    // from the record itself.
    const std::string title = c.record.substr(0, c.record.find('\n'));
    EXPECT_NE(capture.Text().find("Refused MDL record \"" + title + "\" " + c.message), std::string::npos)
        << capture.Text();
  }
}

// At the end of the input a broken record is told apart from no record at all; the line
// is counted in the input where the caller knows the record's first line.
TEST(MDLReaderTest, TheEndOfTheInputRefusesOnlyARecordThatWasThere) {
  const struct {
    const char* what;
    std::string text;
    unsigned format;
    // False where the input held no record to read: nothing, blank lines, data fields of an RD
    // file, or a title closed by $$$$. The same title without the $$$$ is a record cut short and
    // is refused.
    bool refused;
    const char* message;
  } cases[] = {
      {"nothing", "", QZFormat::SDF, false, ""},
      {"blank lines", "\n\n\n\n", QZFormat::SDF, false, ""},
      {"a title", "lonely title\n", QZFormat::SDF, true, "at the end of the input: the input ends inside the header"},
      {"a record of a title line only", "lonely title\n$$$$\n", QZFormat::SDF, false, ""},
      {"data fields at the end of an RD file", "$DTYPE name\n$DATUM value\n", QZFormat::RDF, false, ""},
      {"cut in the atoms", V2000Record(2, 0, {AtomLine("C")}, 0, ""), QZFormat::SDF, true,
       "at the end of the input: the input ends inside the atom block"},
      {"a molfile without M  END", V2000Record(1, 0, {AtomLine("C")}, 0, ""), QZFormat::MDL, true,
       "at the end of the input: the connection table ends without \"M  END\""},
      {"counts without counts",
       [] {
         std::string text = V2000Record(1, 0, {AtomLine("C")}, 0, "M  END\n");
         return text.replace(text.find("  1  0"), 6, "xx yy ");
       }(),
       QZFormat::MDL, true, "at line 104: the counts line holds no atom and bond counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QZSystem::QZErrorCapture capture;
    QZPlatform::qzisstream in;
    in.open(c.text.data(), c.text.size(), false);
    QZGraphMolecule mol;
    QZMDLRecordLines lines{.first = 101};
    EXPECT_FALSE(QZReadMDL(in, mol, c.format, 0, &lines));
    EXPECT_EQ(lines.refused, c.refused);
    // In these cases the read takes the whole input, refused or not, so the number of lines read
    // equals the number of line breaks: 4 for the blank lines, 0 for the empty text.
    EXPECT_EQ(lines.read, static_cast<std::uint64_t>(std::count(c.text.begin(), c.text.end(), '\n')));
    if (c.refused)
      EXPECT_NE(capture.Text().find(c.message), std::string::npos) << capture.Text();
    else
      EXPECT_EQ(capture.Text(), "");
  }
}

// Coordinates not laid out as xxxxx.xxxx are read as the numbers they hold; a field
// that holds none reads as 0 with a warning that names the atom and the line.
TEST(MDLReaderTest, CoordinatesOutOfTheirColumnsAreReadAsTheNumbersTheyHold) {
  // Each coordinate still fills its ten columns, but the number stands elsewhere in them or has
  // another form: 1.5 at the right edge, 3e-1 at the left.
  const std::string shifted = std::string("       1.5") + "     -2.25" + "3e-1      " + " C   0  0";
  const std::string noNumber = std::string("   -1.5000") + " x.y      " + "    0.0000" + " O   0  0";
  const std::string text = V2000Record(2, 0, {shifted, noNumber});
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol);
  double xyz[3];
  read.mol->GetCoords(AtomAt(*read.mol, 0), xyz);
  EXPECT_FLOAT_EQ(xyz[0], 1.5f);
  EXPECT_FLOAT_EQ(xyz[1], -2.25f);
  EXPECT_FLOAT_EQ(xyz[2], 0.3f);
  read.mol->GetCoords(AtomAt(*read.mol, 1), xyz);
  EXPECT_FLOAT_EQ(xyz[0], -1.5f);
  EXPECT_FLOAT_EQ(xyz[1], 0.0f);
  EXPECT_EQ(read.messages,
            "Coordinate \" x.y      \" of atom 2 of MDL record \"test\" at line 6 of the record is no number; "
            "read as 0");
}

TEST(MDLReaderTest, V3000AtomListsInAnyForm) {
  // NOT makes a list only when a bracket follows, in either case and with any blanks between.
  // "NOTE" and "NOT O" are therefore plain names, the latter stored without its quotes.
  const struct {
    const char* type;
    const char* name;
  } cases[] = {
      {"[O,N]", "L"},        {"NOT[O,N]", "L"},     {"\"NOT [O,N]\"", "L"}, {"\"not  [O]\"", "L"},
      {"\"[N, O]\"", "L"}, {"NOTE", "NOTE"},     {"\"NOT O\"", "NOT O"},
  };
  for (const auto& c : cases) {
    const auto read = ReadFirstMDL(V3000Record({"1 C 0 0 0 0", std::string("2 ") + c.type + " 1 0 0 0"}, {}));
    ASSERT_TRUE(read.mol) << c.type << read.messages;
    EXPECT_STREQ(AtomAt(*read.mol, 1)->GetName(), c.name) << c.type;
    EXPECT_EQ(AtomAt(*read.mol, 1)->GetAtomicNum(), 0u) << c.type;
  }
}

TEST(MDLReaderTest, V3000ContinuationLinesAndBondConfigs) {
  // The line of atom 2 ends in "-" and goes on behind the next "M  V30", which supplies its last
  // field. CFG depends on the bond order: 2 means double-either on a double bond and wavy on a
  // single one.
  const auto read = ReadFirstMDL(V3000Record({"1 C 0 0 0 0", "2 C 1 0 0 -\nM  V30 0", "3 C 2 0.5 0 0", "4 C 3 0 0 0"},
                                             {"1 1 1 2 CFG=1", "2 2 2 3 CFG=2", "3 1 3 4 CFG=2"}));
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(read.mol->NumAtoms(), 4u);
  EXPECT_EQ(QZGetMDLBondStereoMark(*AtomAt(*read.mol, 0)->GetBond(AtomAt(*read.mol, 1))), QZMDLBondMark::Wedge);
  EXPECT_EQ(QZGetMDLBondStereoMark(*AtomAt(*read.mol, 1)->GetBond(AtomAt(*read.mol, 2))), QZMDLBondMark::DoubleEither);
  EXPECT_EQ(QZGetMDLBondStereoMark(*AtomAt(*read.mol, 2)->GetBond(AtomAt(*read.mol, 3))), QZMDLBondMark::Wavy);
}

// Gives the number of atoms when there is exactly one group of the type. Otherwise it returns 1000
// plus the number of groups, 1000 for none and 1002 for two, which the small molecules here cannot
// reach as a size.
unsigned GroupSize(const QZMolBase& mol, unsigned type) {
  unsigned size = 0, groups = 0;
  std::unique_ptr<QZGroupIter> iter(mol.GetGroups());
  for (; iter->IsValid(); iter->Next())
    if (iter->Target()->GetGroupType() == type) {
      size += iter->Target()->NumAtoms();
      ++groups;
    }
  return groups == 1 ? size : 1000 + groups;
}

TEST(MDLReaderTest, V3000StereoCollections) {
  const std::vector<std::string> atoms = {"1 C 0 0 0 0", "2 C 1 0 0 0", "3 C 2 0 0 0", "4 C 3 0 0 0"};
  // ATOMS=(2 1 2) gives the number of atoms first and then atoms 1 and 2. The two STERAC1 lines
  // share a number and must merge into one group of 2 + 1 = 3 atoms; two separate groups would
  // make GroupSize return 1002. The HILITE line is no stereo collection and must not add to the
  // absolute group.
  const auto read = ReadFirstMDL(V3000Record(
      atoms, {"1 1 1 2", "2 1 2 3", "3 1 3 4"},
      {"M  V30 BEGIN COLLECTION", "M  V30 MDLV30/STERAC1 ATOMS=(2 1 2)", "M  V30 MDLV30/STERAC1 ATOMS=(1 3)",
       "M  V30 MDLV30/STEABS ATOMS=(1 4)", "M  V30 MDLV30/HILITE ATOMS=(1 4)", "M  V30 END COLLECTION"}));
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(GroupSize(*read.mol, QZGroupType::MDLAnd), 3u);
  EXPECT_EQ(GroupSize(*read.mol, QZGroupType::MDLAbsolute), 1u);

  // A V2000 property line after the connection table fails the record.
  EXPECT_FALSE(ReadFirstMDL(V3000Record(atoms, {}, {"M  CHG  1   1   1"})).mol);
}

TEST(MDLReaderTest, StereoFromWedgesOrParitiesAndItsGroups) {
  // CHFClBr drawn with a wedge to F (F, Cl, Br anticlockwise with H behind: parity 2),
  // and the same centre given by its parity.
  const std::vector<std::string> drawn = {AtomLine("C"), AtomLine("F", 1.0f), AtomLine("Cl", -0.5f, 0.87f),
                                          AtomLine("Br", -0.5f, -0.87f), BondLine(1, 2, 1, 1), BondLine(1, 3, 1),
                                          BondLine(1, 4, 1)};
  std::vector<std::string> parity = drawn;
  // Index 0 is the centre and index 4 the first bond line, after the four atom lines. The wedge
  // goes and the parity comes, so the stereo has a single source in either record.
  parity[0] = AtomLine("C", 0, 0, " 0  0  2");
  parity[4] = BondLine(1, 2, 1);
  for (const auto& lines : {drawn, parity}) {
    for (const std::uint32_t flavor : {0u, 0x8u}) {
      const auto read = ReadFirstMDL(V2000Record(4, 3, lines, 1), QZFormat::SDF, flavor);
      ASSERT_TRUE(read.mol);
      EXPECT_TRUE(AtomAt(*read.mol, 0)->HasStereoSpecified(StereoKind::Atom));
      // Both records have the chiral flag set. Flavor 0 makes no absolute group, which GroupSize
      // reports as 1000, and flavor 0x8 makes one that holds the centre.
      EXPECT_EQ(GroupSize(*read.mol, QZGroupType::MDLAbsolute), flavor == 0 ? 1000u : 1u);
    }
  }
  const auto wedge = ReadFirstMDL(V2000Record(4, 3, drawn, 1));
  const auto parity1 = ReadFirstMDL(V2000Record(4, 3, parity, 1));
  // The two lists name F, Cl and Br in the same order but hold the atoms of their own molecule, as
  // a stereo value can only be compared over matching neighbours.
  std::vector<QZAtomBase*> nbrs = {AtomAt(*wedge.mol, 1), AtomAt(*wedge.mol, 2), AtomAt(*wedge.mol, 3)};
  std::vector<QZAtomBase*> same = {AtomAt(*parity1.mol, 1), AtomAt(*parity1.mol, 2), AtomAt(*parity1.mol, 3)};
  EXPECT_EQ(AtomAt(*wedge.mol, 0)->GetStereo(nbrs, StereoKind::Atom),
            AtomAt(*parity1.mol, 0)->GetStereo(same, StereoKind::Atom));

  // V3000: a stereo atom outside the file's collections is grouped unless the flavor says not.
  const std::vector<std::string> atoms = {"1 C 0 0 0 0 CFG=1", "2 F 1 0 0 0", "3 Cl -0.5 0.87 0 0", "4 Br -0.5 -0.87 0 0"};
  const std::vector<std::string> bonds = {"1 1 1 2", "2 1 1 3", "3 1 1 4"};
  // The centre has CFG=1 and no collection names it, so it ends up alone in an "and" group. With
  // flavor 0x2 below the molecule has no groups at all.
  EXPECT_EQ(GroupSize(*ReadFirstMDL(V3000Record(atoms, bonds)).mol, QZGroupType::MDLAnd), 1u);
  EXPECT_EQ(ReadFirstMDL(V3000Record(atoms, bonds), QZFormat::SDF, 0x2).mol->NumGroups(), 0u);
}

TEST(MDLReaderTest, CountsThatTheRecordDoesNotHoldAllocateNothing) {
  // Four billion atoms claimed, one given: the record fails at the end of its input.
  const auto read = ReadFirstMDL(V3000Record({"1 C 0 0 0 0"}, {}, {}, "M  V30 COUNTS 4000000000 0 0 0 0"));
  // The claimed number fits 32 bits, so it is not refused for its size as a number; reserving room
  // for that many atoms up front would be the danger.
  EXPECT_FALSE(read.mol);
  // The count columns are three wide and need no blank between them, so 999999 claims 999 atoms
  // and 999 bonds, with one atom line behind.
  const auto v2000 = ReadFirstMDL("t\n\n\n999999  0  0  0  0  0  0  0  0  0999 V2000\n" + AtomLine("C") + "\n");
  EXPECT_FALSE(v2000.mol);
}

}  // namespace
}  // namespace QZChem
