// The MDL reader when memory runs out while it reads the atoms or the bonds of a record:
// the record fails with a warning naming it, nothing escapes, and the next record reads.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "chem/formats/mdl_reader.h"
#include "chem/formats/mdl_test_util.h"
#include "common/allocation_failure.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

namespace Failure = QZTest::AllocationFailure;
using Testing::AtomLine;
using Testing::BondLine;

// The messages of reading the first record with the allocation after n failing, and
// whether the second record (a copy of the first) reads after it.
struct Attempt {
  std::string messages;
  bool fired = false;
  bool escaped = false;
  bool nextRead = false;
};

Attempt ReadFailing(const std::string& record, long n) {
  const std::string text = record + record;
  auto in = std::make_unique<QZPlatform::qzisstream>();
  in->open(text.data(), text.size(), true);
  auto mol = std::make_unique<QZGraphMolecule>();
  Attempt attempt;
  QZSystem::QZErrorCapture capture;
  Failure::FailAfter(n);
  try {
    QZReadMDL(*in, *mol, QZFormat::SDF, 0);
  } catch (const std::bad_alloc&) {
    attempt.escaped = true;  // outside the atom and bond blocks
  }
  attempt.fired = !Failure::Pending();
  Failure::Reset();
  attempt.messages = capture.Text();
  if (!attempt.escaped) {
    auto next = std::make_unique<QZGraphMolecule>();
    attempt.nextRead = QZReadMDL(*in, *next, QZFormat::SDF, 0) && next->NumAtoms() > 0;
  }
  return attempt;
}

TEST(MDLMemory, AtomAndBondBlocksThatRunOutOfMemoryNameTheRecord) {
  if (!Failure::Available()) GTEST_SKIP() << "allocation failure cannot be injected in this build";
  std::vector<std::string> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(AtomLine("C", 1.5f * static_cast<float>(i)));
  std::vector<std::string> v3000Atoms;
  std::vector<std::string> v3000Bonds;
  for (int i = 1; i <= 6; ++i) v3000Atoms.push_back(std::to_string(i) + " C " + std::to_string(1.5 * i) + " 0 0 0");
  for (int i = 1; i < 6; ++i) {
    lines.push_back(BondLine(i, i + 1, i % 2 == 0 ? 2 : 1));
    v3000Bonds.push_back(std::to_string(i) + " " + std::to_string(i % 2 == 0 ? 2 : 1) + " " + std::to_string(i) + " " +
                         std::to_string(i + 1));
  }
  struct Case {
    const char* name;
    std::string record;
    std::string atoms;
    std::string bonds;
    bool atomsSeen;  // whether some failing allocation lands in the atom block
  };
  const Case cases[] = {
      {"V2000", Testing::V2000Record(6, 5, lines),
       "Unable to allocate enough memory for reading all the atoms from V2000 record: test",
       "Unable to allocate enough memory for reading all the bonds from V2000 record: test", false},
      {"V3000", Testing::V3000Record(v3000Atoms, v3000Bonds),
       "Unable to allocate enough memory for reading all the atoms from V3000 record: v3",
       "Unable to allocate enough memory for reading all the bonds from V3000 record: v3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every allocation of the first record fails in turn, up to the first that does not.
    bool atoms = false;
    bool bonds = false;
    for (long n = 0;; ++n) {
      const Attempt attempt = ReadFailing(c.record, n);
      if (attempt.messages.find(c.atoms) != std::string::npos) atoms = true;
      if (attempt.messages.find(c.bonds) != std::string::npos) bonds = true;
      if (attempt.messages.find("Unable to allocate") != std::string::npos) EXPECT_TRUE(attempt.nextRead) << n;
      if (!attempt.fired) {
        EXPECT_TRUE(attempt.nextRead);
        break;
      }
    }
    if (c.atomsSeen) EXPECT_TRUE(atoms);
    EXPECT_TRUE(bonds);
  }
}

}  // namespace
}  // namespace QZChem
