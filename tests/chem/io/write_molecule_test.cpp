/*
 * Checks what QZWriteMolecule and QZWriteConstMolecule write, what they return and in what state
 * they leave the molecule. The WriteState tests plug RecordingWriter into a format; it notes in
 * the global list seen how the molecule looks during each record, and it can be told to throw or
 * refuse. SetUp clears those globals and builds three conformers with differing data, and
 * ExpectRestored confirms that the changes made for each record have been undone. The remaining
 * tests use the real writers to check return codes, messages, flushing and the text of SD data.
 */
#include "chem/io/write_molecule.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chem/io/dispatch_test_util.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_string.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/comment_data.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "chem/smiles/read_smiles.h"
#include "platform/memory_stream.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Testing::ScopedHandlers;
using Testing::Texts;

// The iterator comes from a call that hands it to the caller, so the unique_ptr has to delete it.
// Each pair is flattened to "tag=value" to keep comparisons short.
std::vector<std::string> SDPairs(const QZSystem::QZBase& object) {
  std::vector<std::string> pairs;
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> it(QZGetSDDataPairCopies(object));
  for (; it->IsValid(); it->Next()) pairs.push_back(it->Target()->tag + "=" + it->Target()->value);
  return pairs;
}

// The pointers still belong to the molecule and hold as long as its conformers are not deleted.
// The tests compare them by identity.
std::vector<QZConfBase*> Confs(const QZMCMolBase& mol) {
  std::vector<QZConfBase*> confs;
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid(); it->Next()) confs.push_back(it->Target());
  return confs;
}

// A molecule of ethanol with three conformers (the first one given).
QZMol ThreeConformers(unsigned kind = 1) {
  // Kind 2 is used below for a molecule with double coordinates, the default for one with float
  // coordinates. Parsing supplies the first conformer, and the two calls to NewConf add the others
  // from it.
  QZMol mol(kind);
  // An ASSERT macro returns without a value and would not compile in a function that returns a
  // molecule.
  EXPECT_TRUE(QZReadSmiles(*mol, "CCO ethanol"));
  mol->NewConf(mol->GetActive());
  mol->NewConf(mol->GetActive());
  return mol;
}

// What the recording writer saw of each record.
struct Seen {
  // Strings are copied because the molecule changes again after each record; a pointer to the
  // title could no longer be relied on by the time of the checks.
  std::string title;
  std::vector<std::string> sd;
  QZConfBase* active;
  std::string comment;
  int chiral;  // -1 absent
  std::uint32_t flavor;
};
std::vector<Seen> seen;
// Both numbers count records from 1, so -1 matches none.
int throwAt = -1;
int refuseAt = -1;

bool RecordingWriter(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  // The writer gets the base type, but the active conformer belongs to the multi-conformer type.
  // The cast to a reference throws if the molecule is of another kind.
  auto& mc = dynamic_cast<QZMCMolBase&>(mol);
  const int chiral = QZMDLHasChiralFlag(mol) ? (mol.GetData<bool>(QZGetMDLChiralFlagTag()) ? 1 : 0) : -1;
  // The record is noted before the writer throws or refuses, so seen also counts the records that
  // failed.
  seen.push_back({mol.GetTitle(), SDPairs(mol), mc.GetActive(), QZGetCommentData(mol), chiral, flavor});
  if (static_cast<int>(seen.size()) == throwAt) throw std::runtime_error("writer failed");
  // Refusing comes before any output, so such a record lacks its "record ..." line.
  if (static_cast<int>(seen.size()) == refuseAt) return false;
  out.GetStream() << "record " << mol.GetTitle() << "\n";
  return true;
}

class WriteState : public ::testing::Test {
 protected:
  // The conformers are made to differ so that each source of a value can be told apart: conformer
  // 1 alone has a title, conformer 2 alone a comment, and conformer 0 has no chiral flag.
  void SetUp() override {
    seen.clear();
    throwAt = -1;
    refuseAt = -1;
    confs_ = Confs(*mol_);
    QZAddSDData(*mol_, "own", "m");
    for (std::size_t i = 0; i < confs_.size(); ++i) QZAddSDData(*confs_[i], "conf", std::to_string(i));
    confs_[1]->SetTitle("second");
    QZSetCommentData(*mol_, "molecule comment");
    QZSetCommentData(*confs_[2], "third's comment");
    QZMDLSetChiralFlag(*mol_, true);
    QZMDLSetChiralFlag(*confs_[1], false);
    QZMDLSetChiralFlag(*confs_[2], true);
    // Makes a conformer other than the first active, since records are written from the first one
    // whichever is active.
    ASSERT_TRUE(mol_->SetActive(confs_[2]));
    ASSERT_TRUE(out_.SetFormat(QZFormat::SDF));
    ASSERT_TRUE(out_.openstring());
  }

  // Called after success, refusal and an exception alike. The SD checks matter most: a pair left
  // over from a record would show up as a second entry on the molecule.
  void ExpectRestored() {
    EXPECT_STREQ(mol_->GetMolTitle(), "ethanol");
    EXPECT_STREQ(QZGetCommentData(*mol_), "molecule comment");
    EXPECT_EQ(mol_->GetActive(), confs_[2]);
    EXPECT_TRUE(QZMDLHasChiralFlag(*mol_));
    EXPECT_TRUE(mol_->GetData<bool>(QZGetMDLChiralFlagTag()));
    EXPECT_TRUE(confs_[2]->GetData<bool>(QZGetMDLChiralFlagTag()));
    EXPECT_EQ(SDPairs(*mol_), std::vector<std::string>{"own=m"});
    for (std::size_t i = 0; i < confs_.size(); ++i)
      EXPECT_EQ(SDPairs(*confs_[i]), std::vector<std::string>{"conf=" + std::to_string(i)});
  }

  QZMol mol_ = ThreeConformers();
  std::vector<QZConfBase*> confs_;
  qzmolostream out_;
  // Installed anew for each test, because the framework builds a fresh fixture every time. As the
  // last member it is destroyed first, while the stream still exists.
  ScopedHandlers plug_{QZFormat::SDF, {nullptr, &RecordingWriter}};
};

// During a record the molecule shows its own SD data followed by the conformer's. The title falls
// back to "ethanol" where a conformer has none, but the comment does not: record 0 shows an empty
// one instead of "molecule comment".
TEST_F(WriteState, OneRecordPerConformerWithItsDataThenEverythingIsBack) {
  ASSERT_EQ(QZWriteMolecule(out_, *mol_), 0u);
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].active, confs_[i]);
    EXPECT_EQ(seen[i].sd, (std::vector<std::string>{"own=m", "conf=" + std::to_string(i)}));
  }
  EXPECT_EQ(seen[0].title, "ethanol");
  EXPECT_EQ(seen[1].title, "second");
  EXPECT_EQ(seen[2].title, "ethanol");
  EXPECT_EQ(seen[0].comment, "");
  EXPECT_EQ(seen[2].comment, "third's comment");
  // A conformer without a flag writes none; the others carry their own.
  EXPECT_EQ(seen[0].chiral, -1);
  EXPECT_EQ(seen[1].chiral, 0);
  EXPECT_EQ(seen[2].chiral, 1);
  EXPECT_EQ(out_.GetString(),
            "record ethanol\n> <own>\nm\n\n> <conf>\n0\n\n$$$$\n"
            "record second\n> <own>\nm\n\n> <conf>\n1\n\n$$$$\n"
            "record ethanol\n> <own>\nm\n\n> <conf>\n2\n\n$$$$\n");
  ExpectRestored();
}

// With data on the middle conformer alone, its pair must be gone again by the third record. The
// second half repeats this for a molecule without data, which must end without any and not with an
// empty remainder.
TEST_F(WriteState, OnlyAConformerWithDataAddsToTheMoleculesForItsRecord) {
  QZDeleteSDData(static_cast<QZSystem::QZBase&>(*confs_[0]));
  QZDeleteSDData(static_cast<QZSystem::QZBase&>(*confs_[2]));
  ASSERT_EQ(QZWriteMolecule(out_, *mol_), 0u);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].sd, std::vector<std::string>{"own=m"});
  EXPECT_EQ(seen[1].sd, (std::vector<std::string>{"own=m", "conf=1"}));
  EXPECT_EQ(seen[2].sd, std::vector<std::string>{"own=m"});
  EXPECT_EQ(SDPairs(*mol_), std::vector<std::string>{"own=m"});
  EXPECT_EQ(SDPairs(*confs_[1]), std::vector<std::string>{"conf=1"});
  // A molecule without data of its own gets none back from its conformers.
  QZDeleteSDData(static_cast<QZSystem::QZBase&>(*mol_));
  // The list grows across calls, so it is emptied before the second write to keep the indexes
  // meaningful.
  seen.clear();
  ASSERT_EQ(QZWriteMolecule(out_, *mol_), 0u);
  EXPECT_EQ(seen[1].sd, std::vector<std::string>{"conf=1"});
  EXPECT_TRUE(seen[2].sd.empty());
  EXPECT_FALSE(QZHasSDData(static_cast<QZSystem::QZBase&>(*mol_)));
}

// A conformer whose record the writer refuses fails the call; the other conformers'
// records are written, and every record ends as the format ends it.
TEST_F(WriteState, ARefusedRecordFailsTheCallAndTheOthersAreWritten) {
  // Record 2 loses the writer's line but keeps its SD data and $$$$, because those are added after
  // the writer returns, whatever it returned. The third record follows as usual and the stream
  // stays valid.
  refuseAt = 2;
  EXPECT_EQ(QZWriteMolecule(out_, *mol_), QZWriteCode::RecordNotWritten);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(out_.IsValid());
  EXPECT_EQ(out_.GetString(),
            "record ethanol\n> <own>\nm\n\n> <conf>\n0\n\n$$$$\n"
            "> <own>\nm\n\n> <conf>\n1\n\n$$$$\n"
            "record ethanol\n> <own>\nm\n\n> <conf>\n2\n\n$$$$\n");
  ExpectRestored();
}

// The exception passes through to the caller, so the molecule has to be put back while the stack
// unwinds.
TEST_F(WriteState, AWriterThatThrowsLeavesTheMoleculeAsItWas) {
  throwAt = 2;
  EXPECT_THROW(QZWriteMolecule(out_, *mol_), std::runtime_error);
  ExpectRestored();
}

TEST_F(WriteState, XYZWritesDoubleCoordinatesInDoublePrecisionForTheCall) {
  ScopedHandlers xyz(QZFormat::XYZ, {nullptr, &RecordingWriter});
  ASSERT_TRUE(out_.SetFormat(QZFormat::XYZ));
  ASSERT_EQ(out_.GetFormatFlavor(QZFormat::XYZ), 0x4003u);
  QZMol doubles = ThreeConformers(2);
  ASSERT_EQ(QZWriteMolecule(out_, *doubles), 0u);
  ASSERT_EQ(seen.size(), 3u);
  // The default 0x4003 gains bit 0x8 for double coordinates, giving 0x400B. The bit goes to the
  // writer alone; the stream's own flavor must read 0x4003 afterwards.
  for (const Seen& record : seen) EXPECT_EQ(record.flavor, 0x400Bu);
  EXPECT_EQ(out_.GetFormatFlavor(QZFormat::XYZ), 0x4003u);

  seen.clear();
  ASSERT_EQ(QZWriteMolecule(out_, *mol_), 0u);  // float coordinates
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].flavor, 0x4003u);
  // Asking for single precision keeps it.
  ASSERT_TRUE(out_.SetFlavor(QZFormat::XYZ, 0x4007));
  seen.clear();
  ASSERT_EQ(QZWriteMolecule(out_, *doubles), 0u);
  EXPECT_EQ(seen[0].flavor, 0x4007u);
}

TEST(WriteMolecule, CodesAndMessages) {
  qzmolostream out;
  ASSERT_TRUE(out.openstring());
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CCO"));
  // Without conformers there is nothing to write, and both functions return 15, each naming itself
  // in the message.
  mol->DeleteConfs();
  {
    QZErrorCapture capture;
    EXPECT_EQ(QZWriteMolecule(out, *mol), 15u);
    EXPECT_EQ(QZWriteConstMolecule(out, *mol), 15u);
    EXPECT_EQ(Texts(capture),
              (std::vector<std::string>{"QZWriteMolecule() : unable to write QZMCMolBase without any conformers!",
                                        "QZWriteConstMolecule() : unable to write QZMCMolBase without any conformers!"}));
  }
  // A conformer is needed again, or the next call would still end with 15 and not reach the check
  // for a writer, which returns 14.
  mol->NewConf();
  {
    ScopedHandlers none(QZFormat::PDB, {});
    ASSERT_TRUE(out.SetFormat(QZFormat::PDB));
    QZErrorCapture capture;
    EXPECT_EQ(QZWriteMolecule(out, *mol), 14u);
    EXPECT_EQ(Texts(capture), std::vector<std::string>{"Format PDB was not writable"});
  }
  EXPECT_EQ(out.GetString(), "");

  QZTest::TempDir dir;
  qzmolostream failed;
  {
    // Takes up what the failed open reports, so that the capture further down sees the write
    // alone. That write returns 13 and adds no message.
    QZErrorCapture opening;
    ASSERT_FALSE(failed.open(dir.path("missing/x.smi").c_str()));
  }
  QZErrorCapture capture;
  EXPECT_EQ(QZWriteMolecule(failed, *mol), 13u);
  EXPECT_TRUE(capture.Messages().empty());
}

// Molecules the format's writer cannot hold: the call fails with the writer's reason, and
// the stream writes on.
TEST(WriteMolecule, RecordsTheWriterRefusesFailTheCall) {
  // An empty SMILES field means a molecule without atoms, which is left unparsed; an empty message
  // field means that the messages are not checked.
  const struct {
    unsigned format;
    const char* smiles;
    const char* message;  // the start of the writer's first message
  } cases[] = {
      {QZFormat::SMI, "", ""},
      {QZFormat::CDX, "", "QZWriteCDXFile: molecule not written because noatoms were found"},
      {QZFormat::INCHI, "*CC wild", "Unable to create InChI"},
      {QZFormat::INCHIKEY, "*CC wild", "Unable to create InChI"},
      {QZFormat::CIF, "CCO", "Unable to write ethanol to a Crystallographic Information File (CIF)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + c.smiles);
    qzmolostream out;
    ASSERT_TRUE(out.openstring());
    ASSERT_TRUE(out.SetFormat(c.format));
    QZMol mol;
    if (*c.smiles != '\0') ASSERT_TRUE(QZReadSmiles(*mol, c.smiles));
    if (c.format == QZFormat::CIF) mol->SetTitle("ethanol");
    QZErrorCapture capture;
    // The stream counts as usable after a refusal, so the second call fails for the same reason as
    // the first and not because of a broken stream.
    EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::RecordNotWritten);
    EXPECT_EQ(QZWriteConstMolecule(out, *mol), QZWriteCode::RecordNotWritten);
    EXPECT_TRUE(out.IsValid());
    EXPECT_TRUE(out.AllWritten());
    EXPECT_EQ(out.GetString(), "");
    if (*c.message != '\0') {
      ASSERT_FALSE(capture.Messages().empty());
      EXPECT_TRUE(capture.Messages().front().text.starts_with(c.message)) << capture.Text();
    }
    // Starts from old text to show that a failed write to a string empties it, so that a caller
    // cannot take an earlier result for the new one.
    std::string text = "old";
    EXPECT_FALSE(QZWriteMoleculeToString(text, c.format, QZGetDefaultOFlavor(c.format), false, *mol));
    EXPECT_EQ(text, "");

    // The next molecule is written.
    QZMol good;
    ASSERT_TRUE(QZReadSmiles(*good, "CCO"));
    // Goes back to SMILES on the same stream; the refused records must have left no bytes in front
    // of "CCO".
    ASSERT_TRUE(out.SetFormat(QZFormat::SMI));
    EXPECT_EQ(QZWriteMolecule(out, *good), QZWriteCode::Written);
    EXPECT_EQ(out.GetString(), "CCO\n");
  }
}

// SMILES holds no coordinates, so three conformers give one line. Reading the file while the
// stream is open works because the record is flushed by the write call. For MF, flavor bit 0x1
// adds the title after the formula, and 0 leaves the formula alone.
TEST(WriteMolecule, SmilesWritesTheActiveConformerOnceAndFlushesTheRecord) {
  QZTest::TempDir dir;
  const std::string path = dir.path("out.smi");
  qzmolostream out;
  ASSERT_TRUE(out.open(path.c_str()));
  QZMol mol = ThreeConformers();
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  // The file holds the record before the stream is closed.
  EXPECT_EQ(QZTest::TempDir::read(path), "CCO ethanol\n");
  ASSERT_TRUE(out.SetFormat(QZFormat::MF));
  ASSERT_TRUE(out.SetFlavor(QZFormat::MF, 0x1));
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  ASSERT_TRUE(out.SetFlavor(QZFormat::MF, 0x0));
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  EXPECT_EQ(QZTest::TempDir::read(path), "CCO ethanol\nC2H6O ethanol\nC2H6O\n");
}

// The text comes out aromatic although the molecule has bonds as read from alternating double
// bonds and its model is set to undefined. The tag must still be 0 afterwards, so whatever the
// output needed was not stored in the argument.
TEST(WriteMolecule, ConstMoleculeIsNotChanged) {
  qzmolostream out;
  ASSERT_TRUE(out.openstring());
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "C1=CC=CC=C1 benzene"));
  QZAssignAromaticFlags(*mol, AromaticityModel::Undefined);
  ASSERT_EQ(QZWriteConstMolecule(out, *mol), 0u);
  EXPECT_EQ(out.GetString(), "c1ccccc1 benzene\n");
  EXPECT_EQ(mol->GetData<int>(QZSystem::QZTagAromaticModel), 0);
}

// In SD data a blank line ends a value, so empty lines inside one have to be left out or a reader
// would stop early. CR, LF and CR LF each end a line: "x\r\ny\rz\r\n" gives x, y and z on lines of
// their own. A value without text leaves the tag line followed by the closing blank line.
TEST(SDDataBlock, ValuesKeepTheirLinesWithoutEmptyOnes) {
  struct Case {
    const char* value;
    const char* written;  // between the tag line and the blank line
  };
  const Case cases[] = {
      {"plain", "plain\n"},  {"a\n\nb", "a\nb\n"}, {"\n\nb", "b\n"},           {"\n\n\n", ""},
      {"", ""},              {"a\nb", "a\nb\n"},   {"x\r\ny\rz\r\n", "x\ny\nz\n"}, {"a\r\n\r\n\nb\n", "a\nb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QZGraphMolecule mol;
    QZAddSDData(mol, "tag", c.value);
    QZPlatform::qzosstream os;
    os.clear();
    QZWriteSDDataBlock(os, mol);
    EXPECT_EQ(os.str(), std::string("> <tag>\n") + c.written + "\n$$$$\n");
  }
  // The separator is written even without data, since it is what ends the record.
  QZGraphMolecule none;
  QZPlatform::qzosstream os;
  os.clear();
  QZWriteSDDataBlock(os, none);
  EXPECT_EQ(os.str(), "$$$$\n");
}

}  // namespace
}  // namespace QZChem
