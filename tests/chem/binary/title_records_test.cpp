// Titles of molecule records read with the title handler: equal to the title of the
// molecule read whole, for graph records and for every coordinate kind, with at most one
// conformer made whatever a record claims.

#include "chem/binary/title_records.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/record_framing.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "mc_mol_test_util.h"
#include "qzb_test_util.h"
#include "rotor_fixture.h"
#include "system/bit_vector.h"

namespace QZChem {
namespace {

using Testing::B;
using Testing::ChemHandler;
using Testing::Input;
using Testing::NestedPayload;
using Testing::Records;
using Testing::Written;

std::string WriteMC(const QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryMCMolecule(out, mol, handler)); });
}

// The title of the molecule read whole.
std::string FullTitle(const std::string& record) {
  QZMol mol(1);
  auto in = Input(record);
  EXPECT_EQ(QZReadBinaryMCMolecule(*in, *mol, *ChemHandler()), QZBSuccess);
  return mol->GetTitle();
}

// The coordinate record's tag.
std::string CoordinateTag(const std::string& record) {
  for (const auto& nested : Records(NestedPayload(record)))
    if (nested.tag.find("Conf") != std::string::npos && nested.tag != "QZConfPOD") return nested.tag;
  return "";
}

TEST(TitleRecordsTest, GraphAndCartesianRecords) {
  QZGraphMol graph;
  ASSERT_TRUE(QZReadSmiles(*graph, "CCO ethanol"));
  const std::string graphRecord =
      Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryObjectByType(out, *graph, *ChemHandler())); });
  EXPECT_EQ(QZBRecordTitle(graphRecord), "ethanol");

  for (const unsigned kind : {1u, 2u, 4u}) {
    SCOPED_TRACE(kind);
    QZMol mol(kind);
    ASSERT_TRUE(QZReadSmiles(*mol, "CO"));
    mol->DeleteConfs();
    const double a[] = {0, 0, 0, 1.4, 0, 0};
    for (int i = 0; i < 3; ++i) mol->NewConf(a);
    const auto confs = Testing::ConfList(*mol);
    // Titled only on the second conformer, which is active.
    confs[1]->SetTitle("second");
    mol->SetActive(confs[1]);
    std::string record = WriteMC(*mol, *ChemHandler());
    EXPECT_EQ(QZBRecordTitle(record), "second");
    EXPECT_EQ(QZBRecordTitle(record), FullTitle(record));
    // The first active: no title; the molecule's own title wins over the conformer's.
    mol->SetActive(confs[0]);
    record = WriteMC(*mol, *ChemHandler());
    EXPECT_EQ(QZBRecordTitle(record), "");
    EXPECT_EQ(QZBRecordTitle(record), FullTitle(record));
    mol->SetTitle("molecule");
    mol->SetActive(confs[1]);
    record = WriteMC(*mol, *ChemHandler());
    EXPECT_EQ(QZBRecordTitle(record), "molecule");
    EXPECT_EQ(QZBRecordTitle(record), FullTitle(record));
  }
}

TEST(TitleRecordsTest, TorsionRecordsOfEveryKind) {
  const auto sets = Testing::ReadRotorSets(QZ_TEST_DATA_DIR "/nci_rotor_confs.txt");
  ASSERT_FALSE(sets.empty());
  QZBinaryIOHandler floatCompressed;
  QZSystem::QZBitVector bits;
  bits.FromHex("0000F87E");
  bits.Resize(32);
  bits.SetBitOn(16);
  std::string text;
  bits.ToHex(text);
  QZBinaryIOHandler::SetupChemHandlersFromFeatures(floatCompressed, text, text);
  std::set<std::string> kinds;
  for (std::size_t i = 0; i < sets.size() && i < 20; ++i) {
    for (const unsigned kind : {1u, 2u, 4u}) {
      QZMol mol = Testing::BuildRotorSet(sets[i], kind, true);
      const auto confs = Testing::ConfList(*mol);
      mol->SetActive(confs[0]);
      confs[0]->SetTitle(("first " + std::to_string(i)).c_str());
      if (confs.size() > 1) confs[1]->SetTitle("other");
      for (const bool compressed : {false, true}) {
        auto owned = ChemHandler();
        const std::string record = WriteMC(*mol, compressed ? floatCompressed : *owned);
        kinds.insert(CoordinateTag(record));
        EXPECT_EQ(QZBRecordTitle(record), "first " + std::to_string(i));
        EXPECT_EQ(QZBRecordTitle(record), FullTitle(record));
      }
    }
  }
  EXPECT_GE(kinds.size(), 4u);
}

std::string Framed(const char* tag, const std::string& payload) {
  return Written([&](auto& out) {
    QZBWriteTag(out, tag);
    QZBWriteDataLength(out, static_cast<std::uint64_t>(payload.size()));
    out.write(payload.data(), payload.size());
  });
}

std::string LengthCode(std::uint64_t value) {
  std::uint8_t code[10];
  const std::size_t n = QZBEncodeDataLength(value, code);
  return std::string(reinterpret_cast<const char*>(code), n);
}

TEST(TitleRecordsTest, ClaimedCountsMakeOneConformer) {
  // A Cartesian record claiming 2^32 - 1 conformers, the last one active, without data.
  const std::string huge = LengthCode(0xFFFFFFFFull);
  const std::string record =
      Framed("QZMCMolBase", Framed("QZMCMolCartConf", huge + LengthCode(0xFFFFFFFEull) + B({0x3F})) +
                                Framed("QZConfPOD", LengthCode(0) + B({0x80})));
  QZMol mol(1);
  auto in = Input(record);
  EXPECT_EQ(QZBinaryReadObject<QZMCMolBase>(*in, *mol, QZBTitleHandler()), QZBSuccess);
  EXPECT_EQ(mol->NumConfs(), 1u);
  // Cut records give an empty title.
  EXPECT_EQ(QZBRecordTitle(record.substr(0, record.size() - 2)), "");
  EXPECT_EQ(QZBRecordTitle(""), "");
}

}  // namespace
}  // namespace QZChem
