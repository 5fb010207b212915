// Rotor-only conformer sets from RDKit (tests/data/nci_rotor_confs.txt, written by
// tests/data/make_rotor_fixture.py): every torsion record kind rebuilds RDKit's
// conformers from the reference coordinates and the dihedral changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/binary/rotor_offset.h"
#include "chem/binary/torsion_records.h"
#include "chem/model/conformer.h"
#include "chem/model/coord_convert.h"
#include "chem/model/mol_handle.h"
#include "qzb_test_util.h"
#include "rotor_fixture.h"

namespace QZChem {
namespace {

using QZPlatform::QZHalfFloat;
using Testing::BuildRotorSet;
using Testing::RotorSet;

// Writes every set with W, reads it back with R and RDefault, and compares with RDKit.
// Counts the sets written.
template <class W, class R, class RDefault>
void Check(const std::vector<RotorSet>& sets, unsigned kind, double tolerance, std::size_t& written) {
  // One handler serves the writer and both readers. The writer and reader classes are called
  // directly, not through the handler's chain, so each kind is tested even where the chain would
  // choose another.
  const auto handler = Testing::ChemHandler();
  // Set to zero here because the caller passes the same variable to each call.
  written = 0;
  for (const RotorSet& set : sets) {
    const QZMol mol = BuildRotorSet(set, kind, true);
    const std::string record = Testing::Written([&](QZPlatform::qzostream& out) {
      EXPECT_TRUE(W().Write(out, *mol, *handler)) << set.name;
    });
    // A writer returns true and puts out nothing when it leaves the molecule to another form. That
    // is no failure here, so the set is skipped and the caller judges the number written.
    if (record.empty()) continue;
    ++written;
    const auto in = Testing::Input(record);
    std::string tag;
    std::uint8_t code = 0;
    std::uint64_t length = 0;
    ASSERT_EQ(QZBReadRecordHead(*in, tag, code, length), QZBSuccess);
    EXPECT_EQ(tag, W().GetTag());
    // The head has no fixed size, so the payload is taken from the end of the record by its
    // length. The readers expect the stream to stand after the head.
    const std::string payload = record.substr(record.size() - length);
    for (bool keep : {true, false}) {
      // The payload has just reference indices and offsets, so the molecule must already carry the
      // rotor tags and reference coordinates. It is built anew for each pass because the default
      // reader removes them.
      QZMol back = BuildRotorSet(set, kind, false);
      const auto payloadIn = Testing::Input(payload);
      const QZBReturn result = keep ? R().Read(*payloadIn, *back, length, *handler)
                                    : RDefault().Read(*payloadIn, *back, length, *handler);
      // A failed ASSERT returns from this function but not from the calling test, which then sees
      // the number of sets reached so far.
      ASSERT_EQ(result, QZBSuccess) << set.name << " " << tag;
      ASSERT_EQ(back->NumConfs(), set.confs.size());
      std::unique_ptr<QZConfIter> confs(back->GetConfs());
      for (std::size_t c = 0; confs->IsValid(); confs->Next(), ++c) {
        const std::vector<double> got = Testing::ConfCoords(*confs->Target());
        ASSERT_EQ(got.size(), set.confs[c].xyz.size());
        for (std::size_t i = 0; i < got.size(); ++i)
          ASSERT_NEAR(got[i], set.confs[c].xyz[i], tolerance) << set.name << " " << tag << " conformer " << c;
        EXPECT_EQ(QZHasConfTorsion(*confs->Target()), keep);
      }
      EXPECT_EQ(QZHasRotorCartData(*back), keep);
    }
  }
}

// Runs the six record kinds, each on molecules of a precision its writer accepts: kind 1 for
// float, 2 for double and 4 for half float. Half floats get a tolerance of 0.05 instead of 1e-4,
// since their coordinates are rounded far more coarsely.
TEST(TorsionRDKitTest, EveryKindRebuildsRDKitsConformers) {
  const std::vector<RotorSet> sets = Testing::ReadRotorSets(QZ_TEST_DATA_DIR "/nci_rotor_confs.txt");
  ASSERT_EQ(sets.size(), 60u);
  std::size_t written = 0;
  Check<QZMCMolConfTorsionsWriteFxn, QZMCMolConfTorsionsReadFxn, QZMCMolConfTorsionsDefaultReadFxn>(sets, 1, 1e-4,
                                                                                                   written);
  // The plain writers have no size condition, so not one of the 60 sets may be skipped.
  EXPECT_EQ(written, sets.size());
  Check<QZMCMolConfTorsionsDoubleWriteFxn, QZMCMolConfTorsionsDoubleReadFxn, QZMCMolConfTorsionsDoubleDefaultReadFxn>(
      sets, 2, 1e-4, written);
  EXPECT_EQ(written, sets.size());
  Check<QZMCMolConfTorsionsHalfFloatWriteFxn, QZMCMolConfTorsionsHalfFloatReadFxn,
        QZMCMolConfTorsionsHalfFloatDefaultReadFxn>(sets, 4, 0.05, written);
  EXPECT_EQ(written, sets.size());
  // The compressed kinds write only where they are smaller: most of these sets.
  Check<QZMCMolConfTorsionsCompressedWriteFxn, QZMCMolConfTorsionsCompressedReadFxn,
        QZMCMolConfTorsionsDefaultCompressedReadFxn>(sets, 1, 1e-4, written);
  // At least 30 of the 60 sets; without this minimum a writer that never wrote would pass, as
  // skipped sets are not compared.
  EXPECT_GE(written, sets.size() / 2);
  Check<QZMCMolConfTorsionsDoubleCompressedWriteFxn, QZMCMolConfTorsionsDoubleCompressedReadFxn,
        QZMCMolConfTorsionsDoubleDefaultCompressedReadFxn>(sets, 2, 1e-4, written);
  EXPECT_GE(written, sets.size() / 2);
  Check<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn, QZMCMolConfTorsionsHalfFloatCompressedReadFxn,
        QZMCMolConfTorsionsHalfFloatDefaultCompressedReadFxn>(sets, 4, 0.05, written);
  EXPECT_GE(written, sets.size() / 2);
}

}  // namespace
}  // namespace QZChem
