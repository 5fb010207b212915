// Titles and conformer counts of molecule records read with the title handler: equal to
// those of the molecule read whole, for graph records and for every coordinate kind,
// without the coordinates; counts the data cannot hold are refused.

#include "chem/binary/title_records.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/record_framing.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "conformer_fixture.h"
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

// The handler decides the form of the record, so one molecule can come out gzipped or with another
// coordinate record. ASSERT_TRUE leaves just the lambda when writing fails; the bytes put out so
// far are still returned and the caller goes on with them.
std::string WriteMC(const QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryMCMolecule(out, mol, handler)); });
}

// The title of the molecule read whole.
std::string FullTitle(const std::string& record) {
  // The kind of this molecule need not match the kind the record was written from, as just the
  // title is taken from it. The read is checked with EXPECT because a fatal gtest assertion needs
  // a function returning void; after a failed read the title is still returned and compared.
  QZMol mol(1);
  auto in = Input(record);
  EXPECT_EQ(QZReadBinaryMCMolecule(*in, *mol, *ChemHandler()), QZBSuccess);
  return mol->GetTitle();
}

// The coordinate record's tag.
std::string CoordinateTag(const std::string& record) {
  // The first nested tag with "Conf" in it wins. QZConfPOD has to be passed over by name, since it
  // contains "Conf" too but holds conformer data other than coordinates.
  for (const auto& nested : Records(NestedPayload(record)))
    if (nested.tag.find("Conf") != std::string::npos && nested.tag != "QZConfPOD") return nested.tag;
  return "";
}

// Fixes which title counts: the molecule's own if it has one, else that of the active conformer,
// and never that of an inactive one. Each expected text is checked twice, against a literal and
// against the whole read, so that the two ways of reading cannot drift apart together.
TEST(TitleRecordsTest, GraphAndCartesianRecords) {
  QZGraphMol graph;
  // The text after the blank in the SMILES line becomes the title of the molecule.
  ASSERT_TRUE(QZReadSmiles(*graph, "CCO ethanol"));
  const std::string graphRecord =
      Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryObjectByType(out, *graph, *ChemHandler())); });
  EXPECT_EQ(QZBRecordTitle(graphRecord), "ethanol");

  for (const unsigned kind : {1u, 2u, 4u}) {
    SCOPED_TRACE(kind);
    QZMol mol(kind);
    ASSERT_TRUE(QZReadSmiles(*mol, "CO"));
    // The conformers are made afresh, three with the same coordinates: six numbers for the two
    // heavy atoms of "CO". They differ just in title and in which one is active.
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
    // The active conformer is titled again here, so both titles are in the record and the
    // molecule's has to win.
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
  // Bit 16, set on top of the standard features, adds the writer of float compressed torsions. The
  // resulting text serves as both reader and writer features.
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
      // The active conformer comes first and the second has a title of its own, so a reader that
      // took the last title seen would return "other".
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
  // Three coordinate kinds with one tag each would give three tags at most. Four show that at
  // least one kind was written under two different tags, so the loop did not test a single form
  // per kind.
  EXPECT_GE(kinds.size(), 4u);
}

// Builds one record by hand as tag, payload length and payload. Records nest by passing framed
// ones, joined together, as the payload of another; the outer length then covers the inner heads
// as well.
std::string Framed(const char* tag, const std::string& payload) {
  return Written([&](auto& out) {
    QZBWriteTag(out, tag);
    QZBWriteDataLength(out, static_cast<std::uint64_t>(payload.size()));
    out.write(payload.data(), payload.size());
  });
}

// Ten bytes hold the longest code: it carries seven bits of the value per byte, and 64 bits need
// ten such groups.
std::string LengthCode(std::uint64_t value) {
  std::uint8_t code[10];
  const std::size_t n = QZBEncodeDataLength(value, code);
  return std::string(reinterpret_cast<const char*>(code), n);
}

// The conformers of a record read with the title handler, or -1 when it is refused.
long TitleConfs(const std::string& record, const QZBinaryIOHandler& handler = QZBTitleHandler()) {
  // The count comes back as a long so that -1, a refusal, cannot be mistaken for a number of
  // conformers.
  QZMol mol(1);
  auto in = Input(record);
  if (QZBinaryReadObject<QZMCMolBase>(*in, *mol, handler) != QZBSuccess) return -1;
  // Nothing but the counts: the connection table was skipped, no atom carries coordinates.
  EXPECT_EQ(mol->NumAtoms(), 0u);
  return static_cast<long>(mol->NumConfs());
}

// The count when coordinates are read as well. It also gives -1 on failure, so two refusals would
// compare equal; the tests therefore check the title count against a known number before comparing
// it with this one.
long FullConfs(const std::string& record) {
  QZMol mol(1);
  auto in = Input(record);
  if (QZReadBinaryMCMolecule(*in, *mol, *ChemHandler()) != QZBSuccess) return -1;
  return static_cast<long>(mol->NumConfs());
}

TEST(TitleRecordsTest, CountsOfTheConformerFixture) {
  const auto fixture = Testing::ReadConformerFixture(QZ_TEST_DATA_DIR "/nci_conformers.txt.gz");
  ASSERT_FALSE(fixture.empty());
  std::set<std::string> kinds;
  for (std::size_t i = 0; i < fixture.size() && i < 20; ++i) {
    for (const unsigned kind : {1u, 2u, 4u}) {
      QZMol mol = Testing::BuildFixtureMolecule(fixture[i], kind);
      const auto confs = Testing::ConfList(*mol);
      // The last conformer active and titled, so that the count must reach it.
      mol->SetTitle("");
      confs.back()->SetTitle("last");
      mol->SetActive(confs.back());
      for (const bool gzip : {false, true}) {
        QZBinaryIOHandler handler;
        QZBinaryIOHandler::SetupChemHandlers(handler, gzip, false);
        const std::string record = WriteMC(*mol, handler);
        // Tags are collected from the records written without gzip; the gzipped ones must still
        // give the same title and count.
        if (!gzip) kinds.insert(CoordinateTag(record));
        EXPECT_EQ(TitleConfs(record), static_cast<long>(fixture[i].confs.size()));
        EXPECT_EQ(TitleConfs(record), FullConfs(record));
        EXPECT_EQ(QZBRecordTitle(record), "last");
        EXPECT_EQ(QZBRecordTitle(record), FullTitle(record));
      }
    }
  }
  // An exact set, not a minimum: these molecules must be written with Cartesian coordinates, one
  // tag for each of the three precisions, and never as torsions.
  EXPECT_EQ(kinds, (std::set<std::string>{"QZMCMolCartConf", "QZMCMolCartConfDouble", "QZMCMolCartConfHalfFloat"}));
}

TEST(TitleRecordsTest, CountsOfTheTorsionFixture) {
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
      for (const bool compressed : {false, true}) {
        auto owned = ChemHandler();
        const std::string record = WriteMC(*mol, compressed ? floatCompressed : *owned);
        const std::string tag = CoordinateTag(record);
        // A set may be written with Cartesian coordinates instead; those are counted by the
        // conformer fixture test. The minimum on the number of tags at the end keeps this skip
        // from emptying the test.
        if (tag.find("Torsion") == std::string::npos) continue;
        kinds.insert(tag);
        EXPECT_EQ(TitleConfs(record), static_cast<long>(mol->NumConfs())) << tag;
        EXPECT_EQ(TitleConfs(record), FullConfs(record)) << tag;
      }
    }
  }
  EXPECT_GE(kinds.size(), 4u);
}

TEST(TitleRecordsTest, CountsTheDataCannotHoldAreRefused) {
  // The largest 32-bit count. A reader that made conformers before comparing the count with the
  // bytes at hand would try to make over four billion of them.
  const std::string huge = LengthCode(0xFFFFFFFFull);
  const std::string floats(24, '\0');  // two conformers of one atom, or one of two
  // The data of a conformer that no record has.
  const std::string pod = Framed("QZConfPOD", LengthCode(99) + B({0x80}));
  struct Case {
    const char* name;
    std::string coords;
    long confs;
  };
  // The accepted counts just fit. Two float conformers of one atom take 2 x 3 x 4 = 24 bytes, one
  // double conformer 3 x 8 = 24. Three float conformers would get 8 bytes each, less than the 12
  // of one atom. Compressed torsions need at least one bit per conformer, so two bytes allow 16
  // and not 17.
  const Case cases[] = {
      {"two float conformers", Framed("QZMCMolCartConf", LengthCode(2) + LengthCode(1) + B({0x3F}) + floats), 2},
      {"one double conformer", Framed("QZMCMolCartConfDouble", LengthCode(1) + LengthCode(0) + B({0x3F}) + floats), 1},
      {"claimed 2^32 - 1, no data", Framed("QZMCMolCartConf", huge + LengthCode(0xFFFFFFFEull) + B({0x3F})), -1},
      {"three float conformers in 24 bytes", Framed("QZMCMolCartConf", LengthCode(3) + LengthCode(0) + B({0x3F}) + floats), -1},
      {"no conformers", Framed("QZMCMolCartConf", LengthCode(0) + LengthCode(0) + B({0x3F})), -1},
      {"no active position", Framed("QZMCMolCartConf", LengthCode(1)), -1},
      {"plain torsions, one byte each", Framed("QZConfTorsion", B({0x01}) + LengthCode(3) + B({0, 0, 0})), 3},
      {"plain torsions, claimed 2^32 - 1", Framed("QZConfTorsion", B({0x01}) + huge + B({0, 0, 0})), -1},
      {"plain torsions, no marker", Framed("QZConfTorsion", ""), -1},
      {"compressed torsions, one bit each", Framed("QZConfTorsionCompressed", LengthCode(16) + B({0, 0})), 16},
      {"compressed torsions, beyond the bits", Framed("QZConfTorsionCompressed", LengthCode(17) + B({0, 0})), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The coordinates are followed by data for conformer 99, which must not change the count or
    // make the reader fail.
    EXPECT_EQ(TitleConfs(Framed("QZMCMolBase", c.coords + pod)), c.confs);
  }
  // A count beyond what the largest record may make.
  const std::unique_ptr<QZBinaryIOHandler> small(QZBTitleHandler().CreateCopy());
  // Both payloads have five bytes of entries, enough for four or five conformers at one byte each,
  // so it is the limit of 1024 bytes that refuses five and lets four pass.
  small->SetMaxRecordSize(1024);
  EXPECT_EQ(TitleConfs(Framed("QZMCMolBase", Framed("QZConfTorsion", B({0x01}) + LengthCode(5) + std::string(5, '\0'))), *small), -1);
  EXPECT_EQ(TitleConfs(Framed("QZMCMolBase", Framed("QZConfTorsion", B({0x01}) + LengthCode(4) + std::string(5, '\0'))), *small), 4);
  // Cut records give an empty title.
  const std::string record = Framed("QZMCMolBase", cases[0].coords + pod);
  // The last two bytes belong to the conformer data record, so its length and that of the outer
  // record now promise more than is there. The coordinate record before it is whole, yet no title
  // may be returned.
  EXPECT_EQ(QZBRecordTitle(record.substr(0, record.size() - 2)), "");
  EXPECT_EQ(QZBRecordTitle(""), "");
}

}  // namespace
}  // namespace QZChem
