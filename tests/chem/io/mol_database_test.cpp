/*
 * Checks a database that fetches molecules from a file by record number. Open indexes where the
 * records start, and GetMolecule uses that index to read one record, in any order and from several
 * threads. Deleted marks, attached data and the index pass to copies, which keep working after
 * their source is cleared or destroyed. Most tests write a small SMILES file whose titles and atom
 * counts reveal which record came back. Error texts are captured and compared in full, so the
 * wording is part of what is checked.
 */
#include "chem/io/mol_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chem/io/dispatch_test_util.h"
#include "chem/io/format.h"
#include "chem/io/internal/record_table.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Testing::Texts;
using Strings = std::vector<std::string>;

constexpr std::uint32_t kSmilesFlavor = 0x4000;

// A SMILES file of n molecules, chains of 1..n carbons titled m0, m1, ..., with comment
// and blank lines between them.
std::string SmilesFile(unsigned n) {
  // The comment and blank lines must not be counted as records, or the numbers would no longer
  // match the titles.
  std::string text = "# a comment\n";
  // Record i has i + 1 carbons, so i = 2 writes "CCC m2". Title and atom count then confirm the
  // index independently.
  for (unsigned i = 0; i < n; ++i) text += std::string(i + 1, 'C') + " m" + std::to_string(i) + "\n\n";
  return text;
}

// The title of record i, or "false" when GetMolecule fails.
std::string TitleOf(const QZMolDatabase& db, std::uint32_t i) {
  // Folding failure into the text "false" is unambiguous because no molecule in these tests has
  // that title.
  QZGraphMol mol;
  if (!db.GetMolecule(*mol, i)) return "false";
  return mol->GetTitle();
}

// A database is usable before Open: it has a default format and flavor, and with no records even
// index 0 is out of range.
TEST(MolDatabaseTest, NewDatabaseHasNoRecords) {
  QZMolDatabase db;
  EXPECT_EQ(db.GetFormat(), QZFormat::QZB);
  EXPECT_EQ(db.GetFlavor(), 0x4000u);
  EXPECT_EQ(db.NumRecords(), 0u);
  // The id is spelled out as a number so that a change to it fails here.
  EXPECT_EQ(db.GetTypeId(), 0xa59eb1aa0fcc9645ull);
  EXPECT_TRUE(db.IsOfType(0xa59eb1aa0fcc9645ull));
  EXPECT_FALSE(db.IsOfType(QZSystem::QZTypeId<QZSystem::QZBase>));
  QZErrorCapture capture;
  QZGraphMol mol;
  EXPECT_FALSE(db.GetMolecule(*mol, 0));
  EXPECT_EQ(Texts(capture), Strings{"Molecule index out of range (0), should be less than (0)"});
}

TEST(MolDatabaseTest, ReadsRecordsByIndex) {
  QZTest::TempDir dir;
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(dir.write("m.smi", SmilesFile(5)), QZFormat::SMI, kSmilesFlavor));
  ASSERT_EQ(db.NumRecords(), 5u);
  QZErrorCapture capture;
  // Jumps backwards and repeats 2, so a fetch cannot depend on the one before it.
  for (std::uint32_t i : {4u, 0u, 2u, 2u, 3u, 1u}) {
    QZGraphMol mol;
    ASSERT_TRUE(db.GetMolecule(*mol, i));
    EXPECT_EQ(mol->GetTitle(), "m" + std::to_string(i));
    EXPECT_EQ(mol->NumAtoms(), i + 1);
    // GetMolecule attaches the record number to the molecule it fills.
    EXPECT_EQ(mol->GetData<unsigned>(QZSystem::QZTagMolDatabaseIdx), i);
  }
  EXPECT_TRUE(capture.Messages().empty());
  EXPECT_EQ(TitleOf(db, 5), "false");
  EXPECT_EQ(Texts(capture), Strings{"Molecule index out of range (5), should be less than (5)"});
}

// A deleted record fails without a message, unlike an index out of range. The other records keep
// their numbers: after 1 is deleted, 2 is still "m2".
TEST(MolDatabaseTest, DeletedRecordsGiveFalseSilently) {
  QZTest::TempDir dir;
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(dir.write("m.smi", SmilesFile(3)), QZFormat::SMI, kSmilesFlavor));
  EXPECT_TRUE(db.MarkDeleted(1));
  // With three records the highest valid index is 2, so marking 3 is refused.
  EXPECT_FALSE(db.MarkDeleted(3));
  QZErrorCapture capture;
  EXPECT_EQ(TitleOf(db, 1), "false");
  EXPECT_TRUE(capture.Messages().empty());
  EXPECT_EQ(TitleOf(db, 0), "m0");
  EXPECT_EQ(TitleOf(db, 2), "m2");
}

// Fills the table by hand to check the arithmetic: a record's size is the next start, or the end
// offset for the last record, minus its own start.
TEST(MolDatabaseTest, RecordSpans) {
  QZRecordTable table;
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  // The top bit of a start is not part of the offset. Entry 1 is therefore at 10, and record 0
  // spans 10 - 0 = 10 bytes rather than a huge number.
  table.starts = {0, 10 | kTop, 25};
  table.end = 40;
  // The deleted marks are sized to the number of starts, one for each record.
  ASSERT_TRUE(table.deleted.Resize(3));
  std::uint64_t start = 0, size = 0;
  ASSERT_TRUE(QZFindRecord(table, 0, start, size));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(size, 10u);  // the next entry's top bit is masked off
  ASSERT_TRUE(QZFindRecord(table, 1, start, size));
  EXPECT_EQ(start, 10u);
  EXPECT_EQ(size, 15u);
  ASSERT_TRUE(QZFindRecord(table, 2, start, size));
  EXPECT_EQ(start, 25u);
  EXPECT_EQ(size, 15u);  // the last record runs to the end offset

  // Starts must not decrease. Here 20 - 30 gives -10, which is refused and reported as a signed
  // number instead of wrapping round.
  table.starts = {30, 20};
  QZErrorCapture capture;
  EXPECT_FALSE(QZFindRecord(table, 0, start, size));
  EXPECT_EQ(Texts(capture), Strings{"Molecule (0) size is corrupted (-10)"});
}

// Clear sets the format to 0 and drops attached data but keeps the flavor. A format can be set
// again afterwards.
TEST(MolDatabaseTest, ClearDropsRecordsAndFormat) {
  QZTest::TempDir dir;
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(dir.write("m.smi", SmilesFile(2)), QZFormat::SMI, 0x4123));
  db.SetData<int>("note", 7);
  db.Clear();
  EXPECT_EQ(db.GetFormat(), 0u);
  EXPECT_EQ(db.GetFlavor(), 0x4123u);
  EXPECT_EQ(db.NumRecords(), 0u);
  EXPECT_FALSE(db.HasData(QZSystem::QZGetTagId("note")));
  db.SetFormat(QZFormat::SMI, kSmilesFlavor);
  EXPECT_EQ(db.GetFormat(), QZFormat::SMI);
}

TEST(MolDatabaseTest, CopiesShareTheFile) {
  QZTest::TempDir dir;
  auto db = std::make_unique<QZMolDatabase>();
  ASSERT_TRUE(db->Open(dir.write("m.smi", SmilesFile(4)), QZFormat::SMI, kSmilesFlavor));
  db->SetData<int>("note", 7);
  ASSERT_TRUE(db->MarkDeleted(3));
  std::unique_ptr<QZMolDatabase> copy(db->CreateCopy());
  // A copy of a copy shows that sharing does not hang on the first database, which is destroyed
  // below before either copy is read.
  std::unique_ptr<QZMolDatabase> second(copy->CreateCopy());
  EXPECT_EQ(copy->GetData<int>("note"), 7);
  db.reset();
  EXPECT_EQ(TitleOf(*copy, 2), "m2");
  EXPECT_EQ(TitleOf(*copy, 3), "false");
  // Clearing one copy lets go of its own share only; the second still has all four records.
  copy->Clear();
  EXPECT_EQ(second->NumRecords(), 4u);
  EXPECT_EQ(TitleOf(*second, 1), "m1");
  EXPECT_EQ(second->GetFormat(), QZFormat::SMI);
}

TEST(MolDatabaseTest, ThreadsFetchTheirOwnRecords) {
  QZTest::TempDir dir;
  constexpr unsigned kRecords = 40;
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(dir.write("m.smi", SmilesFile(kRecords)), QZFormat::SMI, kSmilesFlavor));
  // One counter for each thread, and each thread writes only its own, so no lock is needed.
  std::vector<unsigned> wrong(4, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (unsigned round = 0; round < 20; ++round) {
        // Steps of 4 split the records: thread 1 takes 1, 5, ... 37. The threads share the
        // database but ask for different records.
        for (unsigned i = t; i < kRecords; i += 4) {
          QZGraphMol mol;
          if (!db.GetMolecule(*mol, i) || mol->GetTitle() != "m" + std::to_string(i) || mol->NumAtoms() != i + 1)
            ++wrong[t];
        }
      }
    });
  }
  // The counters may be read only after every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, (std::vector<unsigned>{0, 0, 0, 0}));
}

TEST(MolDatabaseTest, AFileCutShortAfterOpening) {
  QZTest::TempDir dir;
  const std::string name = dir.write("m.smi", SmilesFile(3));
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(name, QZFormat::SMI, kSmilesFlavor));
  // The first comment line alone is 12 bytes, so after a cut to 10 the indexed start of record 2
  // lies beyond the end of the file.
  std::filesystem::resize_file(name, 10);
  QZErrorCapture capture;
  EXPECT_EQ(TitleOf(db, 2), "false");
  EXPECT_EQ(Texts(capture), Strings{"QZMolDatabase failed to read all the data for index (2), stale file handle?"});
}

TEST(MolDatabaseTest, OpenRefusals) {
  QZTest::TempDir dir;
  const std::string name = dir.write("m.smi", SmilesFile(2));
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(name, QZFormat::SMI, kSmilesFlavor));
  QZErrorCapture capture;
  EXPECT_FALSE(db.Open(name, QZFormat::MF, 0));
  // A refused Open does not bring back the earlier file: its two records are gone.
  EXPECT_EQ(db.NumRecords(), 0u);
  EXPECT_FALSE(db.Open(name, QZFormat::SKC, 0));
  EXPECT_FALSE(db.Open(dir.path("missing.smi"), QZFormat::SMI, kSmilesFlavor));
  // The content "x" is no gzip data, so the refusal comes from the name.
  EXPECT_FALSE(db.Open(dir.write("m.smi.gz", "x"), QZFormat::SMI, kSmilesFlavor));
  EXPECT_EQ(Texts(capture), (Strings{"QZMolDatabase cannot index records of format 10",
                                     "QZMolDatabase cannot index records of format 19",
                                     "QZMolDatabase unable to open " + dir.path("missing.smi"),
                                     "QZMolDatabase cannot index the compressed file " + dir.path("m.smi.gz")}));
}

TEST(MolDatabaseTest, CSVHeaderIsNoRecord) {
  QZTest::TempDir dir;
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(dir.write("h.csv", "SMILES,TITLE,weight\nCCO,ethanol,46\nC,methane,16\n"), QZFormat::CSV,
                      0x4001));
  ASSERT_EQ(db.NumRecords(), 2u);
  // Fetching record 1 first shows that its columns are understood without record 0 having been
  // read.
  EXPECT_EQ(TitleOf(db, 1), "methane");
  EXPECT_EQ(TitleOf(db, 0), "ethanol");
  // The same database now opens a file with no header. Its first line must count as a record, and
  // nothing of the earlier header may carry over.
  ASSERT_TRUE(db.Open(dir.write("n.csv", "CCO,ethanol\nC,methane\n"), QZFormat::CSV, 0x4001));
  ASSERT_EQ(db.NumRecords(), 2u);
  EXPECT_EQ(TitleOf(db, 0), "ethanol");
  EXPECT_EQ(TitleOf(db, 1), "methane");
}

}  // namespace
}  // namespace QZChem
