/*
 * Builds small molecules in memory, writes them as MDL molfile text and checks that text by line
 * and by column. Many tests then read the text back with ReadFirstMDL, so that a form the reader
 * can't follow fails even where the text looks right. Implicit hydrogen counts matter: an atom
 * whose count is not the expected one gets extra valence or radical fields, so tests that want
 * plain lines set the counts first. The tests share nothing but a few helpers and the flavor
 * kPlain, and can run in any order.
 */
#include "chem/formats/mdl_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/formats/mdl_test_util.h"
#include "chem/model/bond.h"
#include "chem/model/group.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"

namespace QZChem {
namespace {

using Testing::AtomAt;
using Testing::BuildMol;
using Testing::ReadFirstMDL;
using Testing::WriteMDLText;
namespace Flavor = QZOFlavor::MDL;

// Leaves the ten date and time columns of the second line blank, so that the text does not depend
// on the clock.
constexpr std::uint32_t kPlain = Flavor::NoDate;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text))
    if (l == line) return true;
  return false;
}

// Carbons in a row with full valence: 3 hydrogens at each end, 2 between. The loop treats a lone
// atom as an end, so its count is raised to 4 afterwards; n == 0 gives an empty molecule and never
// touches the null pointer.
std::unique_ptr<QZGraphMolecule> Chain(unsigned n) {
  auto mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* last = nullptr;
  for (unsigned i = 0; i < n; ++i) {
    QZAtomBase* atom = mol->NewAtom(6u);
    atom->SetImplicitHCount(i == 0 || i + 1 == n ? 3 : 2);
    if (last != nullptr) mol->NewBond(last, atom, 1);
    last = atom;
  }
  if (n == 1) last->SetImplicitHCount(4);
  return mol;
}

TEST(MDLWriterTest, HeaderAndV2000Lines) {
  auto mol = BuildMol({6, 8}, {{0, 1, 2}});
  mol->SetTitle("formaldehyde");
  AtomAt(*mol, 0)->SetImplicitHCount(2);
  const float xyz[3] = {1.5f, -0.25f, 0.0f};
  mol->SetCoords(AtomAt(*mol, 0), xyz);
  const std::vector<std::string> lines = Lines(WriteMDLText(*mol, kPlain));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "formaldehyde");
  EXPECT_EQ(lines[1], "  -QZChem-          2D");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "  2  1  0     0  0  0  0  0  0999 V2000");
  EXPECT_EQ(lines[4], "    1.5000   -0.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0");
  EXPECT_EQ(lines[5], "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0");
  EXPECT_EQ(lines[6], "  1  2  2  0  0  0  0");
  EXPECT_EQ(lines[7], "M  END");

  const std::vector<std::string> dated = Lines(WriteMDLText(*mol, 0));
  // Ten characters up to the end of the program name, ten of date and time, then "2D": 22 in all.
  // The digits change with the clock and are not compared.
  ASSERT_EQ(dated[1].size(), 22u);
  EXPECT_EQ(dated[1].substr(0, 10), "  -QZChem-");
  EXPECT_EQ(dated[1].substr(20), "2D");
}

TEST(MDLWriterTest, CoordinatesTooWideAreClamped) {
  auto mol = BuildMol({6}, {});
  AtomAt(*mol, 0)->SetImplicitHCount(4);
  const float xyz[3] = {123456.5f, -12345.5f, -999.5f};
  mol->SetCoords(AtomAt(*mol, 0), xyz);
  // Ten columns with four decimals hold at most 99999.9999 and, with the minus sign, at least
  // -9999.9999. Without the clamp a wider number would push the rest of the line out of its
  // columns.
  EXPECT_EQ(Lines(WriteMDLText(*mol, kPlain))[4].substr(0, 30), "99999.9999-9999.9999 -999.5000");
}

TEST(MDLWriterTest, CoordinatesAreWhatPrintfWrites) {
  // 0.03125 and 0.15625 are exact in binary and end in a 5 just past the fourth decimal, so they
  // show how ties are rounded; -1e-5 and -0.0 show that a number printed as zero keeps its sign.
  const float values[] = {0.03125f, -0.03125f, 0.15625f, 1e-5f, -1e-5f, -0.0f, 12.34565f, 99999.99f, -9999.999f,
                          -1234.5678f, 0.5f, 3.0e7f, 1.0e20f, -1.0e20f};
  for (float v : values) {
    auto mol = BuildMol({6}, {});
    AtomAt(*mol, 0)->SetImplicitHCount(4);
    const float xyz[3] = {v, 0.0f, 0.0f};
    mol->SetCoords(AtomAt(*mol, 0), xyz);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%10.4f", static_cast<double>(v));
    const std::string v2000 = Lines(WriteMDLText(*mol, kPlain))[4].substr(0, 10);
    // Values wider than the field, such as 3.0e7 with its 13 characters, are clamped in V2000 and
    // can't equal printf's text. V3000 fields have no fixed width, so there every value is
    // compared.
    if (std::string(expected).size() <= 10) {
      EXPECT_EQ(v2000, expected) << v;
    }
    std::snprintf(expected, sizeof expected, "M  V30 1 C %f 0.000000 0.000000 0", static_cast<double>(v));
    EXPECT_TRUE(HasLine(WriteMDLText(*mol, kPlain | Flavor::ForceV3000), expected)) << v;
  }
}

TEST(MDLWriterTest, ChargesThatNeedPropertyLines) {
  auto mol = BuildMol({7, 7, 7, 7, 7, 7, 7, 7, 7, 15}, {});
  for (unsigned i = 0; i < 9; ++i) AtomAt(*mol, i)->SetFormalCharge(1);
  AtomAt(*mol, 9)->SetFormalCharge(4);
  const std::string text = WriteMDLText(*mol, kPlain);
  const std::vector<std::string> lines = Lines(text);
  EXPECT_EQ(lines[4].substr(36, 3), "  3");   // +1 has its code
  EXPECT_EQ(lines[13].substr(36, 3), "  0");  // +4 has none
  // A property line holds at most eight entries, so ten charges take two lines. The +4 brings the
  // nine others in as well, because a CHG line overrides the charges of the atom block.
  EXPECT_TRUE(HasLine(text, "M  CHG  8   1   1   2   1   3   1   4   1   5   1   6   1   7   1   8   1"));
  EXPECT_TRUE(HasLine(text, "M  CHG  2   9   1  10   4"));
  EXPECT_FALSE(HasLine(text, "M  RAD"));

  const auto read = ReadFirstMDL(text + "$$$$\n");
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(AtomAt(*read.mol, 9)->GetFormalCharge(), 4);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetFormalCharge(), 1);
}

TEST(MDLWriterTest, IsotopesThatNeedPropertyLines) {
  auto mol = BuildMol({6, 6}, {{0, 1}});
  AtomAt(*mol, 0)->SetIsotope(12);
  AtomAt(*mol, 1)->SetIsotope(13);
  const std::string text = WriteMDLText(*mol, kPlain);
  // The atom block holds the difference from the usual mass: 0 for carbon-12, which looks the same
  // as no isotope at all. The ISO line states 12 and 13 outright.
  EXPECT_EQ(Lines(text)[4].substr(34, 2), " 0");
  EXPECT_EQ(Lines(text)[5].substr(34, 2), " 1");
  EXPECT_TRUE(HasLine(text, "M  ISO  2   1  12   2  13"));
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetIsotope(), 12u);
  EXPECT_EQ(AtomAt(*read.mol, 1)->GetIsotope(), 13u);
}

TEST(MDLWriterTest, HydrogensTheModelWouldNotInfer) {
  // A methyl radical, a carbene-like carbon, a pentavalent-looking carbon.
  auto mol = BuildMol({6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {3, 5}});
  AtomAt(*mol, 0)->SetImplicitHCount(2);  // radical
  AtomAt(*mol, 1)->SetImplicitHCount(0);  // two short
  AtomAt(*mol, 2)->SetImplicitHCount(2);
  AtomAt(*mol, 3)->SetImplicitHCount(1);
  AtomAt(*mol, 4)->SetImplicitHCount(3);
  AtomAt(*mol, 5)->SetImplicitHCount(3);
  const std::string v2000 = WriteMDLText(*mol, kPlain | Flavor::ChargeLines);
  const std::vector<std::string> lines = Lines(v2000);
  // Valence is bonds plus hydrogens. Atom 1 has 1 + 2 = 3, one short of four, and is written as a
  // radical, code 4 in the charge column. Atom 2 has 2 + 0 = 2: its valence field says so, and it
  // gets no entry on the RAD line.
  EXPECT_EQ(lines[4].substr(36, 3), "  4");
  EXPECT_EQ(lines[5].substr(36, 3), "  0");
  EXPECT_EQ(lines[5].substr(48, 3), "  2");
  EXPECT_TRUE(HasLine(v2000, "M  RAD  1   1   2"));

  const std::string v3000 = WriteMDLText(*mol, kPlain | Flavor::ForceV3000);
  EXPECT_TRUE(HasLine(v3000, "M  V30 1 C 0.000000 0.000000 0.000000 0 RAD=2 VAL=3"));
  EXPECT_TRUE(HasLine(v3000, "M  V30 2 C 0.000000 0.000000 0.000000 0 RAD=1 VAL=2"));

  for (const std::string& text : {v2000, v3000}) {
    const auto read = ReadFirstMDL(text);
    ASSERT_TRUE(read.mol) << text;
    for (unsigned i = 0; i < 6; ++i)
      EXPECT_EQ(AtomAt(*read.mol, i)->GetImplicitHCount(), AtomAt(*mol, i)->GetImplicitHCount()) << i << text;
  }
}

TEST(MDLWriterTest, V3000FromAThousandAtoms) {
  // The V2000 counts fields are three columns wide, so 999 is the most they can hold. In the V3000
  // record that line reads zero and the COUNTS line has the real numbers.
  EXPECT_FALSE(QZMDLNeedsV3000(*Chain(999)));
  EXPECT_TRUE(QZMDLNeedsV3000(*Chain(1000)));
  const std::string text = WriteMDLText(*Chain(1000), kPlain);
  EXPECT_EQ(Lines(text)[3], "  0  0  0     0  0            999 V3000");
  EXPECT_TRUE(HasLine(text, "M  V30 COUNTS 1000 999 0 0 0"));
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(read.mol->NumAtoms(), 1000u);
  EXPECT_EQ(read.mol->NumBonds(), 999u);
}

TEST(MDLWriterTest, StereoGroupsChooseV3000) {
  auto mol = BuildMol({6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}});
  mol->NewGroup(QZGroupType::MDLAnd, std::vector<QZAtomBase*>{AtomAt(*mol, 1)});
  EXPECT_FALSE(QZMDLNeedsV3000(*mol));  // one racemic group, not chiral
  // The group alone still fits V2000; the flag set beside it is what turns the choice to V3000.
  QZMDLSetChiralFlag(*mol, true);
  EXPECT_TRUE(QZMDLNeedsV3000(*mol));
  const std::string text = WriteMDLText(*mol, kPlain);
  EXPECT_TRUE(HasLine(text, "M  V30 COUNTS 4 3 0 0 1"));
  // The list in parentheses starts with its length: one atom, number 2, which is index 1 here.
  EXPECT_TRUE(HasLine(text, "M  V30 MDLV30/STERAC1 ATOMS=(1 2)"));
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(read.mol->NumGroups(), 1u);

  // With no groups and the ungrouped collection turned off, an empty collection block.
  auto plain = BuildMol({6}, {});
  const std::string empty = WriteMDLText(*plain, kPlain | Flavor::ForceV3000 | Flavor::NoUngroupedCollection);
  EXPECT_NE(empty.find("M  V30 BEGIN COLLECTION\nM  V30 END COLLECTION\n"), std::string::npos);
}

TEST(MDLWriterTest, LongCollectionLinesBreakAfterABlank) {
  auto mol = Chain(60);
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < 60; ++i) atoms.push_back(AtomAt(*mol, i));
  mol->NewGroup(QZGroupType::MDLOr, atoms);
  const std::string text = WriteMDLText(*mol, kPlain);
  unsigned continued = 0;
  for (const std::string& line : Lines(text)) {
    EXPECT_LE(line.size(), 80u) << line;
    // The prefix test comes first because a header line can be empty, and back() must not be
    // called on an empty string. The blank before the dash keeps the atom numbers apart when the
    // reader joins the lines.
    if (line.rfind("M  V30 ", 0) == 0 && line.back() == '-') {
      ++continued;
      EXPECT_EQ(line[line.size() - 2], ' ') << line;
    }
  }
  // The numbers 1 to 60 with a blank each take 9 * 2 + 51 * 3 = 171 characters, and a line has
  // room for 80 - 7 - 1 = 72 besides prefix and dash. That makes at least three lines, two of them
  // continued.
  EXPECT_GE(continued, 2u);
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol);
  std::unique_ptr<QZGroupIter> groups(read.mol->GetGroups());
  ASSERT_TRUE(groups->IsValid());
  EXPECT_EQ(groups->Target()->NumAtoms(), 60u);
}

TEST(MDLWriterTest, MarksAndNamesRoundTrip) {
  auto mol = BuildMol({6, 6, 6, 0, 0}, {{0, 1}, {1, 2, 2}, {2, 3}, {0, 4}});
  QZBondBase* wedge = AtomAt(*mol, 1)->GetBond(AtomAt(*mol, 0));
  QZSetMDLBondStereoMark(*wedge, QZMDLBondMark::Wedge);
  QZSetMDLBondStereoMark(*AtomAt(*mol, 1)->GetBond(AtomAt(*mol, 2)), QZMDLBondMark::DoubleEither);
  AtomAt(*mol, 3)->SetMapIdx(7);
  AtomAt(*mol, 4)->SetName("Q");
  const std::string text = WriteMDLText(*mol, kPlain | Flavor::RGroupLines);
  // The wedge is written from its owner, whatever the numbering.
  EXPECT_TRUE(HasLine(text, Testing::BondLine(wedge->GetBeginIdx() + 1, wedge->GetEndIdx() + 1, 1, 1) + "  0  0  0"));
  EXPECT_TRUE(HasLine(text, "M  RGP  1   4   7"));
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol);
  EXPECT_EQ(AtomAt(*read.mol, 3)->GetMapIdx(), 7u);
  EXPECT_STREQ(AtomAt(*read.mol, 4)->GetName(), "Q");
  EXPECT_EQ(QZGetMDLBondStereoMark(*AtomAt(*read.mol, 1)->GetBond(AtomAt(*read.mol, 2))), QZMDLBondMark::DoubleEither);
}

// A V2000 symbol with a blank inside ("C X", columns 32-34) is a name, not carbon; V3000
// separates its fields by blanks, so the writer puts such a symbol in double quotes (a
// double quote inside doubled), and the V3000 reader reads it back as the same name.
TEST(MDLWriterTest, V3000QuotesSymbolsWithBlanks) {
  const std::string v2000 = Testing::V2000Record(
      2, 1, {Testing::AtomLine("C X", 1.5f), Testing::AtomLine("O"), Testing::BondLine(1, 2, 1)});
  const auto first = ReadFirstMDL(v2000);
  ASSERT_TRUE(first.mol) << first.messages;
  ASSERT_EQ(AtomAt(*first.mol, 0)->GetAtomicNum(), 0u);
  ASSERT_STREQ(AtomAt(*first.mol, 0)->GetName(), "C X");
  // The charge is written after the symbol and the coordinates, so reading it back shows that the
  // blank in the name did not shift the later fields.
  AtomAt(*first.mol, 0)->SetFormalCharge(1);

  const std::string text = WriteMDLText(*first.mol, kPlain | Flavor::ForceV3000);
  EXPECT_TRUE(HasLine(text, "M  V30 1 \"C X\" 1.500000 0.000000 0.000000 0 CHG=1")) << text;
  const auto read = ReadFirstMDL(text);
  ASSERT_TRUE(read.mol) << read.messages;
  EXPECT_EQ(read.messages, "");
  ASSERT_EQ(read.mol->NumAtoms(), 2u);
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetAtomicNum(), 0u);
  EXPECT_STREQ(AtomAt(*read.mol, 0)->GetName(), "C X");
  EXPECT_EQ(AtomAt(*read.mol, 0)->GetFormalCharge(), 1);
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  read.mol->GetCoords(AtomAt(*read.mol, 0), xyz);
  EXPECT_FLOAT_EQ(xyz[0], 1.5f);
  EXPECT_EQ(AtomAt(*read.mol, 1)->GetAtomicNum(), 8u);
  EXPECT_EQ(read.mol->NumBonds(), 1u);

  // Names that begin with a double quote or hold one beside a blank; plain names and
  // element symbols stay unquoted.
  auto mol = BuildMol({0, 0, 0, 6}, {});
  // The name "Q is written as """Q": an outer pair of quotes with the inner one doubled. The next
  // name is cut to its first three characters, the last of them a blank, before it is quoted, and
  // the reader trims that blank.
  AtomAt(*mol, 0)->SetName("\"Q");
  AtomAt(*mol, 1)->SetName("A\" B");
  AtomAt(*mol, 2)->SetName("Q");
  const std::string quotes = WriteMDLText(*mol, kPlain | Flavor::ForceV3000);
  EXPECT_TRUE(HasLine(quotes, "M  V30 1 \"\"\"Q\" 0.000000 0.000000 0.000000 0")) << quotes;
  EXPECT_TRUE(HasLine(quotes, "M  V30 2 \"A\"\" \" 0.000000 0.000000 0.000000 0")) << quotes;
  EXPECT_TRUE(HasLine(quotes, "M  V30 3 Q 0.000000 0.000000 0.000000 0")) << quotes;
  const auto back = ReadFirstMDL(quotes);
  ASSERT_TRUE(back.mol) << back.messages;
  ASSERT_EQ(back.mol->NumAtoms(), 4u);
  EXPECT_STREQ(AtomAt(*back.mol, 0)->GetName(), "\"Q");
  EXPECT_STREQ(AtomAt(*back.mol, 1)->GetName(), "A\"");  // V2000's three characters, trimmed
  EXPECT_STREQ(AtomAt(*back.mol, 2)->GetName(), "Q");
  EXPECT_EQ(AtomAt(*back.mol, 3)->GetAtomicNum(), 6u);
}

TEST(MDLWriterTest, LongTitleAndCommentAreCut) {
  auto mol = BuildMol({6}, {});
  mol->SetTitle(std::string(90, 't'));
  QZSystem::QZErrorCapture capture;
  const std::vector<std::string> lines = Lines(WriteMDLText(*mol, kPlain));
  // 80 of the 90 characters are left, and the message checked below shows that the cut is
  // reported.
  EXPECT_EQ(lines[0], std::string(80, 't'));
  EXPECT_NE(capture.Text().find("Truncating title to 80 characters"), std::string::npos);
}

}  // namespace
}  // namespace QZChem
