/*
 * Checks the two calls that turn bytes into a molecule and a molecule into bytes without the
 * caller holding a stream. The first tests pin down one call at a time: what empty or unreadable
 * input gives, that the output string is replaced rather than extended, and that neither leftover
 * bytes nor the gzip setting of one call reach the next. The last two run the calls on several
 * threads at once, because the streams behind them belong to the calling thread and must share
 * neither settings nor standard output. Workers only count failures in an atomic, which the main
 * thread checks after joining them.
 */
#include "chem/io/mol_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/io_test_util.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/write_molecule.h"
#include "chem/model/formula.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "platform/file_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// The input flavor passed by every read in these tests; writes name their own flavor at the call.
constexpr std::uint32_t kDefault = 0x4000;

TEST(MolString, EmptyBytesGiveFalseSilently) {
  QZMol mol;
  QZErrorCapture capture;
  EXPECT_FALSE(QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, false, ""));
  EXPECT_FALSE(QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, true, ""));
  EXPECT_TRUE(capture.Messages().empty());
  EXPECT_EQ(mol->NumAtoms(), 0u);
}

TEST(MolString, RoundTripAndRefusals) {
  QZMol mol;
  // Only the first of the two lines is read, and the title is what follows the SMILES on that
  // line.
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, false, "C1=CC=CC=C1 benzene\nCCO\n"));
  EXPECT_STREQ(mol->GetTitle(), "benzene");
  std::string text;
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::SMI, 0x7D, false, *mol));
  EXPECT_EQ(text, "c1ccccc1 benzene\n");
  // The same string is passed again and must hold only the formula line, so a write replaces what
  // was there. Flavor 0x1 puts the title after the formula; the thread test below shows 0x0
  // leaving it out.
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MF, 0x1, false, *mol));
  EXPECT_EQ(text, "C6H6 benzene\n");

  // The next read starts afresh: nothing of the last bytes remains.
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::CAN, kDefault, false, "N"));
  // The first read left "CCO" unread. Had it stayed in the stream, this molecule would have 3
  // atoms instead of 1.
  EXPECT_EQ(mol->NumAtoms(), 1u);

  QZErrorCapture capture;
  // A formula can be written, as above, but not read back as a molecule.
  EXPECT_FALSE(QZReadMoleculeFromString(*mol, QZFormat::MF, kDefault, false, "C6H6"));
  EXPECT_FALSE(QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, false, "# only a comment\n"));
  // Filled beforehand so the check can tell a refused write that empties the string from one that
  // leaves it untouched.
  text = "old";
  EXPECT_FALSE(QZWriteMoleculeToString(text, QZFormat::RDF, 0, false, *mol));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(capture.Messages().empty());
}

TEST(MolString, GzipGivesOneMemberPerCall) {
  QZMol mol;
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, true, Testing::ZlibGzip("CCO ethanol\n")));
  EXPECT_STREQ(mol->GetTitle(), "ethanol");
  // The second pass is the one that matters: if the stream kept its earlier member, the count
  // would be 2 and the text would hold the line twice.
  for (int i = 0; i < 2; ++i) {
    std::string zipped;
    ASSERT_TRUE(QZWriteMoleculeToString(zipped, QZFormat::SMI, 0x7D, true, *mol));
    std::string plain;
    int members = 0;
    ASSERT_TRUE(Testing::ZlibGunzip(zipped, plain, &members));
    EXPECT_EQ(members, 1);
    EXPECT_EQ(plain, "CCO ethanol\n");
  }
  // A plain write straight after gzip ones must give readable text, so the gzip setting may not
  // carry over.
  std::string plain;
  ASSERT_TRUE(QZWriteMoleculeToString(plain, QZFormat::SMI, 0x7D, false, *mol));
  EXPECT_EQ(plain, "CCO ethanol\n");
}

// Each thread converts in its own format and flavor, many times, at the same time.
TEST(MolString, ThreadsKeepTheirOwnStreams) {
  std::atomic<int> failures{0};
  auto work = [&](unsigned format, std::uint32_t flavor, bool gzip, const char* expected) {
    QZMol mol;
    for (int i = 0; i < 200; ++i) {
      std::string text;
      if (!QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, false, "OC(=O)c1ccccc1 acid") ||
          !QZWriteMoleculeToString(text, format, flavor, gzip, *mol)) {
        ++failures;
        // Skips the comparison, which would count the same failed conversion a second time.
        continue;
      }
      std::string plain = text;
      if (gzip && !Testing::ZlibGunzip(text, plain)) ++failures;
      if (plain != expected) ++failures;
    }
  };
  // The three differ in format, flavor or gzip, so a setting leaking from one thread to another
  // changes the text and is counted.
  std::thread a(work, QZFormat::SMI, 0x7D, false, "c1ccc(cc1)C(=O)O acid\n");
  std::thread b(work, QZFormat::MF, 0x0, true, "C7H6O2\n");
  std::thread c(work, QZFormat::MF, 0x1, false, "C7H6O2 acid\n");
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(failures.load(), 0);
}

// One thread writes SMILES to standard output while others convert molecules to strings
// on threads that start and end meanwhile: standard output gets every line once, whole,
// in order (a conversion's stream never touches standard output, not even to flush it).
TEST(MolString, ConversionsLeaveStandardOutputToTheThreadWritingIt) {
  // Sends out whatever earlier tests left waiting, which would otherwise land in the captured text
  // and break the exact comparison.
  QZPlatform::qzstdout.flush();
  testing::internal::CaptureStdout();
  constexpr int kLines = 4000;
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread writer([&] {
    QZMol mol;
    if (!QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, false, "OC(=O)c1ccccc1 acid")) ++failures;
    qzmolostream out;  // a new stream writes SMILES to standard output
    for (int i = 0; i < kLines; ++i)
      if (QZWriteMolecule(out, *mol) != QZWriteCode::Written) ++failures;
    // Set even when reads or writes failed, since the converters loop until they see it and the
    // joins below would otherwise hang.
    done = true;
  });
  std::vector<std::thread> converters;
  for (int t = 0; t < 3; ++t) {
    converters.emplace_back([&] {
      while (!done) {
        // A short-lived thread each time: its streams are made and destroyed with it.
        std::thread([&] {
          QZMol mol;
          std::string text;
          if (!QZReadMoleculeFromString(*mol, QZFormat::SMI, kDefault, false, "CCO ethanol") ||
              !QZWriteMoleculeToString(text, QZFormat::SMI, 0x7D, false, *mol) || text != "CCO ethanol\n")
            ++failures;
        }).join();
      }
    });
  }
  // The writer's stream is destroyed when its function ends, which flushes standard output.
  // Joining before the capture is fetched therefore guarantees that the last lines are in it.
  writer.join();
  for (std::thread& thread : converters) thread.join();
  const std::string written = testing::internal::GetCapturedStdout();
  EXPECT_EQ(failures.load(), 0);
  std::string expected;
  for (int i = 0; i < kLines; ++i) expected += "c1ccc(cc1)C(=O)O acid\n";
  // Each line has 22 bytes, so 4000 lines make 88000. Comparing the sizes first and the texts as a
  // plain bool keeps a mismatch from printing both texts in full.
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

}  // namespace
}  // namespace QZChem
