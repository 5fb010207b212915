// Binary files cut into records and read by index: the tokenizer's records make up the
// file and read as the molecules read in sequence, their titles are the molecules', cut
// and oversized records give null; the database reads every record on two threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chem/binary/conformer_fixture.h"
#include "chem/binary/mol_test_util.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_database.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/io/read_molecule.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "common/sd_items.h"
#include "platform/memory_stream.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Canonical;

// Reads molecules until the first read that fails. A file that does not open gives an empty
// vector, just like one without molecules, so callers must check the size. Each read gets a newly
// made molecule, so the one just stored is not the one read into next.
std::vector<QZMol> ReadFile(const std::string& path) {
  std::vector<QZMol> mols;
  qzmolistream in;
  if (!in.open(path.c_str())) return mols;
  for (QZMol mol(1); QZReadMolecule(in, *mol); mol = QZMol(1)) mols.push_back(mol);
  return mols;
}

// egfr.sdf and the conformer sets, written to a .qzb and a .qzz file.
class QZBFilesTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The order of mols_ is the order of the records
  // in both files, and the tests rely on it to match record i with molecule i.
  static void SetUpTestSuite() {
    mols_ = new std::vector<QZMol>(ReadFile(Testing::kSDFiles[2]));
    for (const auto& m : Testing::ReadConformerFixture(QZ_TEST_DATA_DIR "/nci_conformers.txt.gz"))
      mols_->push_back(Testing::BuildFixtureMolecule(m, 1));
    dir_ = new QZTest::TempDir;
    // The extension alone selects the format. The stream lives for one turn of the loop, so its
    // destructor completes each file before a test reads it.
    for (const char* extension : {".qzb", ".qzz"}) {
      qzmolostream out;
      ASSERT_TRUE(out.open(dir_->path(std::string("set") + extension).c_str()));
      for (const QZMol& mol : *mols_) ASSERT_EQ(QZWriteConstMolecule(out, *mol), 0u);
    }
  }
  static void TearDownTestSuite() {
    delete mols_;
    delete dir_;
  }

  // Static because googletest builds a new fixture object for each test, while the molecules and
  // files are shared by the whole suite.
  static std::vector<QZMol>* mols_;
  static QZTest::TempDir* dir_;
};

std::vector<QZMol>* QZBFilesTest::mols_ = nullptr;
QZTest::TempDir* QZBFilesTest::dir_ = nullptr;

// These checks do not stop the caller, which has to ask HasFailure itself if it wants to end
// early.
void ExpectSame(const QZMCMolBase& a, const QZMCMolBase& b) {
  EXPECT_EQ(Canonical(a), Canonical(b));
  EXPECT_STREQ(a.GetTitle(), b.GetTitle());
  EXPECT_EQ(a.NumConfs(), b.NumConfs());
}

TEST_F(QZBFilesTest, TokenizerRecordsAreTheMolecules) {
  // Guards against an empty pass: with no molecules loaded, the files would be empty and the loops
  // below would have nothing to compare.
  ASSERT_GT(mols_->size(), 500u);
  for (const unsigned format : {QZFormat::QZB, QZFormat::QZZ}) {
    SCOPED_TRACE(format);
    const std::string path = dir_->path(format == QZFormat::QZB ? "set.qzb" : "set.qzz");
    const std::unique_ptr<QZTokenizerBase> tokenizer = QZCreateTokenizer(format, 0);
    ASSERT_NE(dynamic_cast<QZQZBTokenizer*>(tokenizer.get()), nullptr);
    auto in = std::make_unique<QZPlatform::qzisstream>();
    const std::string file = QZTest::TempDir::read(path);
    ASSERT_TRUE(in->open(file.data(), file.size(), false));
    // Collects the records read so far, so its size is where the next one must start: 0 for the
    // first, and 120 for the second if the first had 120 bytes.
    std::string joined;
    std::size_t i = 0;
    while (std::unique_ptr<std::string> record = tokenizer->ReadRecord(*in)) {
      ASSERT_LT(i, mols_->size());
      EXPECT_EQ(tokenizer->GetRecordStart(), static_cast<std::int64_t>(joined.size()));
      joined += *record;
      QZMol mol(1);
      ASSERT_TRUE(QZReadMoleculeFromString(*mol, format, QZGetDefaultIFlavor(format), false, *record)) << i;
      ExpectSame(*mol, *(*mols_)[i]);
      EXPECT_EQ(tokenizer->GetTitle(*record), (*mols_)[i]->GetTitle()) << i;
      ++i;
      // Ends at the first bad record, as a tokenizer that lost its place would report a failure
      // for nearly every record after it.
      if (HasFailure()) return;
    }
    EXPECT_EQ(i, mols_->size());
    // Equal only if the records leave no gap, do not overlap and reach the last byte of the file.
    EXPECT_EQ(joined, file);
    // Skipping goes over the same records.
    ASSERT_TRUE(in->open(file.data(), file.size(), false));
    // Counted from the start of the reopened file; a skip that stopped at a different boundary
    // than ReadRecord would change the total.
    std::size_t skipped = 0;
    while (tokenizer->SkipRecord(*in)) ++skipped;
    EXPECT_EQ(skipped, mols_->size());
  }
}

TEST_F(QZBFilesTest, DatabaseReadsEveryRecordOnTwoThreads) {
  QZMolDatabase database;
  ASSERT_TRUE(database.Open(dir_->path("set.qzb"), QZFormat::QZB, QZGetDefaultIFlavor(QZFormat::QZB)));
  ASSERT_EQ(database.NumRecords(), mols_->size());
  // Single molecules in sequence: each record's first conformer.
  std::vector<std::string> expected;
  {
    qzmolistream in;
    ASSERT_TRUE(in.open(dir_->path("set.qzb").c_str()));
    QZGraphMol mol;
    for (std::size_t i = 0; i < mols_->size(); ++i) {
      ASSERT_TRUE(in.ReadGraphMol(*mol));
      expected.push_back(Canonical(*mol) + " " + mol->GetTitle());
      // Drops the remaining conformers of the record just read. Without this, the next read could
      // return another conformer of the same record, and expected[i] would no longer belong to
      // record i.
      in.ClearPendingMols();
    }
  }
  std::vector<std::uint32_t> order(mols_->size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // A shuffled order makes the database jump back and forth instead of reading ahead. The fixed
  // seed keeps the order the same from run to run with the same library.
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::atomic<int> wrong{0};
  // Each thread takes every second position: with 5 records one handles positions 0, 2 and 4, the
  // other 1 and 3. Together they read each record exactly once. The database is shared, the
  // molecule is each thread's own, and expected is only read here.
  auto run = [&](std::size_t first) {
    QZGraphMol mol;
    for (std::size_t k = first; k < order.size(); k += 2) {
      const std::uint32_t index = order[k];
      // The index tag is compared as well, since two records with equal molecules and titles could
      // be swapped without the text showing it.
      if (!database.GetMolecule(*mol, index) || mol->GetData<unsigned>(QZSystem::QZTagMolDatabaseIdx) != index ||
          Canonical(*mol) + " " + mol->GetTitle() != expected[index])
        ++wrong;
    }
  };
  std::thread a(run, 0);
  std::thread b(run, 1);
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
}

TEST(QZBTokenizerTest, CutAndOversizedRecords) {
  QZGraphMol mol = Testing::Smiles("CCO ethanol");
  qzmolostream out;
  // The format is set first because openstring takes no file name from which to derive one.
  ASSERT_TRUE(out.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(out.openstring());
  out.WriteByFormat(*mol);
  const std::string record = out.GetString();
  const std::unique_ptr<QZTokenizerBase> tokenizer = QZCreateTokenizer(QZFormat::QZB, 0);
  struct Case {
    std::string bytes;
    const char* warning;
  };
  // 20 bytes: a record claiming 4294967295 bytes (4 GiB), then a few.
  std::string huge = {0x0A, 0x7F, 0x7F, 0x7F, 0x7F, static_cast<char>(0x8F)};
  // Pads the 6 bytes to 20 with 14 filler bytes, far fewer than the record claims to have.
  huge.resize(20, 'x');
  // The first two cases announce more bytes than follow, by 3 and by billions, and both warn. A
  // lone leading byte and an empty input give null without a warning.
  for (const Case& c : {Case{record.substr(0, record.size() - 3), "Failed to read the required number of bytes"},
                        Case{huge, "Failed to read the required number of bytes"},
                        Case{std::string(1, '\x0A'), ""}, Case{"", ""}}) {
    // Made anew for each case, so a warning from one case is not counted in the next.
    QZSystem::QZErrorCapture capture;
    QZPlatform::qzisstream in;
    in.open(c.bytes.data(), c.bytes.size(), false);
    EXPECT_TRUE(tokenizer->ReadRecord(in) == nullptr);
    EXPECT_EQ(capture.Text(), c.warning);
  }
  // A whole record reads back, titled.
  QZPlatform::qzisstream in;
  in.open(record.data(), record.size(), false);
  // Uses the tokenizer that has just given null four times, so a refused record must not keep it
  // from reading a good one.
  const std::unique_ptr<std::string> back = tokenizer->ReadRecord(in);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, record);
  EXPECT_EQ(tokenizer->GetTitle(*back), "ethanol");
}

}  // namespace
}  // namespace QZChem
