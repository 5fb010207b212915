// Multi-conformer molecule records with torsion coordinates: the rotor-only RDKit sets
// (tests/data/nci_rotor_confs.txt) written whole by the standard write chain and read
// back, with and without keeping the torsion data.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/rotor_offset.h"
#include "chem/model/bond.h"
#include "chem/model/mc_mol.h"
#include "qzb_test_util.h"
#include "rotor_fixture.h"

namespace QZChem {
namespace {

using Testing::BuildRotorSet;
using Testing::RotorSet;

// Writer features: the standard set, and with the float compressed torsion writer;
// reader features: the standard set (torsion data dropped) and with bit 8 (kept).
constexpr const char* kStandard = "0000F87E";
constexpr const char* kFloatCompressed = "0001F87E";
constexpr const char* kKeepTorsions = "0000F97E";
constexpr const char* kGzip = "0000F8FE";
constexpr const char* kZstd = "0002F87E";

std::unique_ptr<QZBinaryIOHandler> Handler(const char* readers, const char* writers) {
  auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlersFromFeatures(*handler, readers, writers);
  return handler;
}

// The tags of the records nested in a multi-conformer molecule record.
std::vector<std::string> NestedTags(const std::string& record) {
  const auto in = Testing::Input(record);
  std::string tag;
  std::uint8_t code = 0;
  std::uint64_t length = 0;
  std::vector<std::string> tags;
  if (QZBReadRecordHead(*in, tag, code, length) != QZBSuccess) return tags;
  const std::string payload = record.substr(record.size() - length);
  const auto nested = Testing::Input(payload);
  while (!nested->eof() && QZBReadRecordHead(*nested, tag, code, length) == QZBSuccess) {
    tags.push_back(tag);
    nested->skip(static_cast<std::int64_t>(length));
  }
  return tags;
}

std::string Write(const QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  return Testing::Written([&](QZPlatform::qzostream& out) {
    EXPECT_TRUE(QZBinaryWriteObject<QZMCMolBase>(out, mol, handler));
  });
}

QZBReturn Read(const std::string& record, QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  const auto in = Testing::Input(record);
  return QZBinaryReadObject<QZMCMolBase>(*in, mol, handler);
}

void ExpectRDKit(const QZMCMolBase& mol, const RotorSet& set, double tolerance) {
  ASSERT_EQ(mol.NumConfs(), set.confs.size()) << set.name;
  std::unique_ptr<QZConfIter> confs(mol.GetConfs());
  for (std::size_t c = 0; confs->IsValid(); confs->Next(), ++c) {
    const std::vector<double> got = Testing::ConfCoords(*confs->Target());
    ASSERT_EQ(got.size(), set.confs[c].xyz.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_NEAR(got[i], set.confs[c].xyz[i], tolerance) << set.name << " conformer " << c;
  }
}

TEST(TorsionMoleculeTest, RotorSetsRoundTripThroughWholeRecords) {
  const std::vector<RotorSet> sets = Testing::ReadRotorSets(QZ_TEST_DATA_DIR "/nci_rotor_confs.txt");
  ASSERT_EQ(sets.size(), 60u);
  struct Case {
    unsigned kind;
    const char* writers;
    std::vector<std::string> tags;  // the coordinate records the chain may choose; none
                                    // for compressed molecule records
    double tolerance;
  };
  const Case cases[] = {
      {1, kStandard, {"QZConfTorsion"}, 1e-4},
      {1, kFloatCompressed, {"QZConfTorsionCompressed", "QZConfTorsion"}, 1e-4},
      {2, kStandard, {"QZConfTorsionDoubleCompressed", "QZConfTorsionDouble"}, 1e-4},
      {3, kStandard, {"QZConfTorsionDoubleCompressed", "QZConfTorsionDouble"}, 1e-4},
      {4, kStandard, {"QZConfTorsionHalfFloatCompressed", "QZConfTorsionHalfFloat"}, 0.05},
      {1, kGzip, {}, 1e-4},
      {4, kZstd, {}, 0.05},
  };
  for (const Case& c : cases) {
    const auto writing = Handler(kStandard, c.writers);
    const auto dropping = Handler(kStandard, c.writers);
    const auto keeping = Handler(kKeepTorsions, c.writers);
    std::size_t compressed = 0;
    for (const RotorSet& set : sets) {
      const QZMol mol = BuildRotorSet(set, c.kind, true);
      const std::string record = Write(*mol, *writing);
      if (!c.tags.empty()) {
        const std::vector<std::string> tags = NestedTags(record);
        ASSERT_GE(tags.size(), 2u) << set.name;
        EXPECT_EQ(tags[0], "QZMolBase");
        EXPECT_NE(std::find(c.tags.begin(), c.tags.end(), tags[1]), c.tags.end()) << set.name << " " << tags[1];
        compressed += tags[1] == c.tags[0] && c.tags.size() > 1;
      }

      // The standard readers give an ordinary molecule with RDKit's conformers.
      QZMol plain(c.kind);
      ASSERT_EQ(Read(record, *plain, *dropping), QZBSuccess) << set.name;
      ExpectRDKit(*plain, set, c.tolerance);
      EXPECT_FALSE(QZHasRotorCartData(*plain));
      EXPECT_FALSE(QZHasConfTorsion(*plain->GetActive()));
      std::unique_ptr<QZBondIter> bonds(plain->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) EXPECT_FALSE(bonds->Target()->HasData(QZGetRotorTagId()));
      // Written again, it has Cartesian coordinates.
      if (!c.tags.empty()) {
        EXPECT_EQ(NestedTags(Write(*plain, *writing))[1].rfind("QZMCMolCartConf", 0), 0u);
      }

      // Keeping the torsion data, the molecule writes back the same record.
      QZMol kept(c.kind);
      ASSERT_EQ(Read(record, *kept, *keeping), QZBSuccess) << set.name;
      ExpectRDKit(*kept, set, c.tolerance);
      EXPECT_TRUE(QZHasRotorCartData(*kept));
      EXPECT_EQ(Write(*kept, *writing), record) << set.name;
    }
    if (c.tags.size() > 1) {
      EXPECT_GE(compressed, sets.size() / 2) << c.tags[0];
    }
  }
}

TEST(TorsionMoleculeTest, ConformersWithoutTorsionDataFallThroughToCartesian) {
  const std::vector<RotorSet> sets = Testing::ReadRotorSets(QZ_TEST_DATA_DIR "/nci_rotor_confs.txt");
  const auto handler = Handler(kStandard, kFloatCompressed);
  const QZMol mol = BuildRotorSet(sets.front(), 1, true);
  // One conformer without torsion data: the rotor tags and reference stay, unused.
  std::unique_ptr<QZConfIter> confs(mol->GetConfs());
  confs->Advance(4);
  confs->Target()->DeleteData(QZGetConfTorsionTagId());
  const std::string record = Write(*mol, *handler);
  EXPECT_EQ(NestedTags(record)[1], "QZMCMolCartConf");
  QZMol back(1);
  ASSERT_EQ(Read(record, *back, *handler), QZBSuccess);
  ExpectRDKit(*back, sets.front(), 1e-4);

  // Damaged rotor tags make the molecule unwritable.
  const QZMol broken = BuildRotorSet(sets.front(), 1, true);
  std::unique_ptr<QZBondIter> bonds(broken->GetBonds());
  bonds->Target()->SetData(QZGetRotorTagId(), QZRotorPair(7, 8));
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(Testing::Written([&](QZPlatform::qzostream& out) {
              EXPECT_FALSE(QZBinaryWriteObject<QZMCMolBase>(out, *broken, *handler));
            }),
            "");
  EXPECT_NE(capture.Text().find("Corrupted rotor data"), std::string::npos);
}

}  // namespace
}  // namespace QZChem
