// The files of a molecule database: the temporary file of the molecules added to it
// (made safely, removed with the database, also while an exception unwinds), the file
// deleted on Clear when asked, and copies that share both.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_database.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a fresh directory for the test, so that its temporary files can be
// seen; restores it afterwards.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    if (const char* old = std::getenv("TMPDIR")) old_ = std::make_unique<std::string>(old);
    ::setenv("TMPDIR", dir_.path("").c_str(), 1);
  }
  ~TemporaryDirectory() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_.path(""))) files.push_back(entry.path());
    return files;
  }
  const QZTest::TempDir& Dir() const { return dir_; }

 private:
  QZTest::TempDir dir_;
  std::unique_ptr<std::string> old_;
};

QZGraphMol Smiles(const char* text) {
  QZGraphMol mol;
  EXPECT_TRUE(QZReadSmiles(*mol, text));
  return mol;
}

std::string TitleOf(const QZMolDatabase& db, std::uint32_t i) {
  QZGraphMol mol;
  if (!db.GetMolecule(*mol, i)) return "false";
  return mol->GetTitle();
}

TEST(MolDatabaseFilesTest, AddedMoleculesLiveInAPrivateTemporaryFile) {
  TemporaryDirectory tmp;
  for (const unsigned format : {QZFormat::QZB, QZFormat::SMI}) {
    SCOPED_TRACE(format);
    QZMolDatabase db;
    db.SetFormat(format, 0);
    EXPECT_TRUE(tmp.Files().empty());
    ASSERT_TRUE(db.AddMolecule(*Smiles("CCO ethanol")));
    ASSERT_TRUE(db.AddMolecule(*Smiles("c1ccccc1 benzene")));
    EXPECT_EQ(db.NumRecords(), 2u);
    EXPECT_EQ(TitleOf(db, 1), "benzene");
    EXPECT_EQ(TitleOf(db, 0), "ethanol");
    const auto files = tmp.Files();
    ASSERT_EQ(files.size(), 1u);
    // A new name of its own, readable and writable by the owner only.
    EXPECT_EQ(files[0].filename().string().rfind("qzmoldb-", 0), 0u);
    struct stat status {};
    ASSERT_EQ(::stat(files[0].c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    db.Clear();
    EXPECT_TRUE(tmp.Files().empty());
    EXPECT_EQ(db.NumRecords(), 0u);
    EXPECT_EQ(db.GetFormat(), 0u);
  }
}

TEST(MolDatabaseFilesTest, TemporaryFileGoesWithTheDatabaseWhileAnExceptionUnwinds) {
  TemporaryDirectory tmp;
  try {
    QZMolDatabase db;
    ASSERT_TRUE(db.AddMolecule(*Smiles("CCO ethanol")));
    ASSERT_EQ(tmp.Files().size(), 1u);
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(tmp.Files().empty());
}

TEST(MolDatabaseFilesTest, CopiesShareTheTemporaryFileUntilTheLastGoes) {
  TemporaryDirectory tmp;
  auto db = std::make_unique<QZMolDatabase>();
  ASSERT_TRUE(db->AddMolecule(*Smiles("CCO ethanol")));
  db->SetData<std::string>("note", "kept");
  std::unique_ptr<QZMolDatabase> copy(db->CreateCopy());
  EXPECT_EQ(copy->GetFormat(), db->GetFormat());
  EXPECT_EQ(copy->GetFlavor(), db->GetFlavor());
  EXPECT_TRUE(copy->HasData(QZSystem::QZGetTagId("note")));
  EXPECT_EQ(TitleOf(*copy, 0), "ethanol");
  // Clearing the source does not take the file from the copy.
  db->Clear();
  EXPECT_EQ(TitleOf(*copy, 0), "ethanol");
  EXPECT_EQ(tmp.Files().size(), 1u);
  db.reset();
  EXPECT_EQ(tmp.Files().size(), 1u);
  copy.reset();
  EXPECT_TRUE(tmp.Files().empty());
}

TEST(MolDatabaseFilesTest, DeleteOnClearRemovesTheIndexedFileButNotForACopy) {
  QZTest::TempDir dir;
  const std::string name = dir.write("m.smi", "CC one\nCCC two\n");
  QZMolDatabase db;
  ASSERT_TRUE(db.Open(name, QZFormat::SMI, 0x4000));
  db.SetDeleteOnClear(true);
  std::unique_ptr<QZMolDatabase> copy(db.CreateCopy());
  copy->Clear();
  EXPECT_TRUE(fs::exists(name));
  EXPECT_EQ(TitleOf(db, 1), "two");
  // Adding to an indexed file is refused.
  {
    QZSystem::QZErrorCapture capture;
    EXPECT_FALSE(db.AddMolecule(*Smiles("C methane")));
    EXPECT_EQ(capture.Text().find("QZMolDatabase cannot add molecules to the indexed file"), 0u) << capture.Text();
  }
  db.Clear();
  EXPECT_FALSE(fs::exists(name));

  const std::string kept = dir.write("k.smi", "CC one\n");
  ASSERT_TRUE(db.Open(kept, QZFormat::SMI, 0x4000));
  db.Clear();
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
}  // namespace QZChem
