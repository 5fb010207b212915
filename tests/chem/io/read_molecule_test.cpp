/*
 * Checks how QZReadMolecule and ReadGraphMol turn an input stream into molecules: which records
 * are skipped or refused, what is reported, and when reading ends. A test opens a string or file
 * on a qzmolistream, then calls the reader until it returns false. Where the built-in readers
 * would get in the way, ScopedHandlers plugs a small reader into a format for the length of the
 * test. The conformer test object decides whether consecutive records become one molecule, and the
 * stream's error count is compared with the captured messages.
 */
#include "chem/io/read_molecule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chem/io/dispatch_test_util.h"
#include "chem/io/format.h"
#include "chem/io/io_test_util.h"
#include "chem/io/mol_istream.h"
#include "chem/model/formula.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Testing::ScopedHandlers;
using Testing::Texts;

// The first call stops after the "a" line, so nothing is reported until the second call meets "#
// note". That call counts one error and goes on to "b". At the end of input the call fails without
// a message and leaves the molecule empty.
TEST(ReadMolecule, SmilesFileSkipsACommentLineWithOneWarning) {
  QZTest::TempDir dir;
  const std::string path = dir.write("two.smi", "CCO a\n# note\nCCN b\n");
  qzmolistream in;
  ASSERT_TRUE(in.open(path.c_str()));
  QZMol mol;
  QZErrorCapture capture;
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_STREQ(mol->GetTitle(), "a");
  EXPECT_EQ(mol->NumAtoms(), 3u);
  EXPECT_EQ(mol->GetData<int>(QZSystem::QZTagAromaticModel), 2);
  EXPECT_TRUE(capture.Messages().empty());
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_STREQ(mol->GetTitle(), "b");
  EXPECT_EQ(mol->GetData<int>(QZSystem::QZTagAromaticModel), 2);
  EXPECT_EQ(Texts(capture), std::vector<std::string>{"Error reading molecule \"\" in Canonical stereo SMILES format."});
  EXPECT_EQ(in.GetErrorCount(), 1u);
  EXPECT_FALSE(QZReadMolecule(in, *mol));
  EXPECT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(mol->NumAtoms(), 0u);
}

// One call passes 1000 bad lines and still returns the molecule behind them; each skipped line
// adds one to the error count.
TEST(ReadMolecule, ManyUnreadableLinesBeforeAMolecule) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "# comment\n";
  text += "c1ccccc1 benzene\n";
  qzmolistream in;
  ASSERT_TRUE(in.openstring(text));
  QZMol mol;
  QZErrorCapture capture;
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_STREQ(mol->GetTitle(), "benzene");
  EXPECT_EQ(in.GetErrorCount(), 1000u);
  EXPECT_FALSE(QZReadMolecule(in, *mol));
}

// Fails without consuming anything.
bool StuckReader(qzmolistream&, QZMolBase&, std::uint32_t) { return false; }

// Skipping a bad record depends on the reader having moved forward. With StuckReader the position
// stays at 0, so a retry would loop forever; each call instead counts one error and returns false,
// and ReadGraphMol obeys the same rule, which brings the count to 2.
TEST(ReadMolecule, AReaderThatConsumesNothingEndsAtOnce) {
  ScopedHandlers plug(QZFormat::FASTA, {&StuckReader, nullptr});
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::FASTA));
  ASSERT_TRUE(in.openstring(std::string("ACGT\nACGT\n")));
  QZMol mol;
  QZErrorCapture capture;
  EXPECT_FALSE(QZReadMolecule(in, *mol));
  EXPECT_EQ(Texts(capture), std::vector<std::string>{"Error reading molecule \"\" in FASTA format."});
  EXPECT_EQ(in.GetErrorCount(), 1u);
  QZGraphMol graph;
  EXPECT_FALSE(in.ReadGraphMol(*graph));
  EXPECT_EQ(in.GetErrorCount(), 2u);
}

// A format without a reader is no bad record: there is one message and the error count stays 0.
TEST(ReadMolecule, AFormatWithoutAReaderSaysSoOnce) {
  ScopedHandlers plug(QZFormat::FASTA, {});
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::FASTA));
  ASSERT_TRUE(in.openstring(std::string(">x\nACGT\n")));
  QZMol mol;
  QZErrorCapture capture;
  EXPECT_FALSE(QZReadMolecule(in, *mol));
  EXPECT_EQ(Texts(capture), std::vector<std::string>{"File format not supported for reading."});
  EXPECT_EQ(in.GetErrorCount(), 0u);
}

TEST(ReadMolecule, ReadGraphMolAppliesTheFlavorsAromaticityAndHandsOutPendingMolecules) {
  qzmolistream in;
  ASSERT_TRUE(in.SetFlavor(QZFormat::SMI, 0x4000 | 0x20000));  // Tripos model
  ASSERT_TRUE(in.openstring(std::string("c1ccccc1 first\n")));
  QZGraphMol mol;
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  EXPECT_EQ(mol->GetData<int>(QZSystem::QZTagAromaticModel), 3);

  QZGraphMol queued;
  ASSERT_TRUE(QZReadSmiles(*queued, "CC queued"));
  // The stream takes ownership of the copy. From then on tell() gives the position passed with it,
  // here 42, and the next read returns this molecule instead of taking a record from the input,
  // which "first" has already used up.
  in.PushPendingMol(std::unique_ptr<QZMolBase>(QZNewMolCopy(*queued, 1)), 42);
  EXPECT_EQ(in.tell(), 42);
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  EXPECT_STREQ(mol->GetTitle(), "queued");
  EXPECT_FALSE(in.ReadGraphMol(*mol));
}

// Reads one line of SMILES, as a format whose records may be conformers.
bool LineReader(qzmolistream& in, QZMolBase& mol, std::uint32_t) {
  std::string line;
  // At the end of input getline fails and nothing is parsed. A line that does not parse has still
  // been consumed, so reading can go on after it.
  return in.GetStream().getline(line) && QZReadSmiles(mol, line);
}

// Records with one molecular formula are conformers of one molecule.
class SameFormula final : public QZConfTestBase {
 public:
  // Atom order plays no part: CCO and OCC are both C2H6O and match, while CCN is C2H7N and starts
  // a new molecule.
  bool MatchesMolecule(const QZMolBase& current, const QZMolBase& record) const override {
    std::string a, b;
    QZGetMolecularFormula(a, current, false);
    QZGetMolecularFormula(b, record, false);
    return a == b;
  }
  // The first record fills the empty molecule and later ones become further conformers. A record
  // without atoms is refused before it can do either.
  bool MergeRecord(QZMCMolBase& mol, QZMolBase& record) const override {
    if (!record.HasAtoms()) return false;
    if (mol.HasAtoms()) return mol.NewConf(&record) != nullptr;
    return mol.Assign(record);
  }
  SameFormula* CreateCopy() const override { return new SameFormula; }
};

TEST(ReadMolecule, GathersConsecutiveRecordsThatTheTestMatches) {
  ScopedHandlers plug(QZFormat::XYZ, {&LineReader, nullptr});
  const std::string text = "CCO A1\nOCC A2\nCCN B\n";
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::XYZ));
  in.SetConfTest(std::make_unique<SameFormula>());
  ASSERT_TRUE(in.openstring(text));
  QZMol mol;
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_EQ(mol->NumConfs(), 2u);
  EXPECT_EQ(mol->NumAtoms(), 3u);
  // The CCN line had to be read to learn that it does not match. The position must still be that
  // record's start, 7 + 7 = 14, and the next call must return it.
  EXPECT_EQ(in.tell(), static_cast<std::int64_t>(text.find("CCN")));
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_EQ(mol->NumConfs(), 1u);
  std::string formula;
  QZGetMolecularFormula(formula, *mol, false);
  EXPECT_EQ(formula, "C2H7N");
  EXPECT_FALSE(QZReadMolecule(in, *mol));

  // The default test reads one record per molecule.
  in.SetConfTest(nullptr);
  // The stream has been read to its end; rewinding makes the same records available again under
  // the new test.
  ASSERT_TRUE(in.rewind());
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_STREQ(mol->GetTitle(), "A1");
}

// A gzip member's bytes come before the trailer that checks them. Damage refuses the
// record that holds damaged bytes, with its reason, and ends the input; damage that
// spares every byte read is warned about and refuses nothing.
TEST(ReadMolecule, DamagedGzipInputRefusesTheRecordThatReachesTheDamage) {
  const std::string text = "CCO ethanol\nCCN ethylamine\nc1ccccc1 benzene\n";
  const std::string member = Testing::ZlibGzip(text);
  // A gzip member ends with 8 bytes: a 4-byte CRC, then the 4-byte length of the text. Eight from
  // the end is thus the first CRC byte, and the last byte belongs to the length.
  std::string badCrc = member;
  badCrc[member.size() - 8] ^= 0x01;
  std::string badLength = member;
  badLength[member.size() - 1] ^= 0x01;
  const std::string good = Testing::ZlibGzip("CC ethane\n");
  // Level 0 stores the text uncompressed, so a cut at a given byte of the member falls at a known
  // byte of the text.
  const std::string stored = Testing::ZlibGzip(text, 0);
  const char* const refused =
      "Damaged gzip input (%s): the record that holds damaged data is refused and nothing after it is read.";
  const char* const spared = "The gzip input is damaged after the records read (%s); they are kept.";
  // The warning is a printf pattern whose one %s takes the reason; errors is the error count
  // expected once reading has ended.
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> titles;
    unsigned errors;
    const char* warning;
    const char* reason;
  };
  const std::vector<std::string> all = {"ethanol", "ethylamine", "benzene"};
  // A wrong CRC or length casts doubt on the whole member, so even its first line is refused,
  // whereas "ethane" sits in an intact member of its own and is kept. In the cut line, 20 text
  // bytes are the 12 of "CCO ethanol" with its line end and 8 of the next record.
  const Case cases[] = {
      {"crc", badCrc, {}, 1, refused, "qzigzstream crc error"},
      {"length", badLength, {}, 1, refused, "qzigzstream length error"},
      {"crc of the second member", good + badCrc, {"ethane"}, 1, refused, "qzigzstream crc error"},
      // 10 header bytes and a 5-byte block header, then the text: cut inside "CCN ethy".
      {"cut in a line", stored.substr(0, 15 + 20), {"ethanol"}, 1, refused, "qzigzstream truncation error"},
      {"trailer cut off", member.substr(0, member.size() - 8), all, 0, spared, "qzigzstream truncation error"},
      {"text after the member", member + "junk", all, 0, spared, "qzigzstream trailing data error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qzmolistream in;
    ASSERT_TRUE(in.SetGzip(true));
    ASSERT_TRUE(in.openstring(c.input));
    QZErrorCapture capture;
    std::vector<std::string> titles;
    QZMol mol;
    while (QZReadMolecule(in, *mol)) titles.push_back(mol->GetTitle());
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(in.GetErrorCount(), c.errors);
    EXPECT_FALSE(in.HasMoreInput());
    char expected[256];
    std::snprintf(expected, sizeof expected, c.warning, c.reason);
    const std::vector<std::string> texts = Texts(capture);
    ASSERT_FALSE(texts.empty());
    // The damage must be reported exactly once, however many records came before it.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), expected), 1) << capture.Text();
    if (c.errors != 0) EXPECT_NE(capture.Text().find("Error reading molecule"), std::string::npos);
  }
}

}  // namespace
}  // namespace QZChem
