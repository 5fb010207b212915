// Bit vectors and substructure screens in records: their bytes, the counts a record may
// claim, screen types and versions, and a molecule's primary screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "chem/binary/io_handler.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/screen_records.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/search/sub_search_screen.h"
#include "chem/smiles/read_smiles.h"
#include "qzb_test_util.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZBitVector;
using QZSystem::QZErrorCapture;
using Testing::B;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Written;

// A named tag is a zero byte, the name length with the high bit set, then the name: 0x8B stands
// for the 11 letters of QZBitVector, 0x91 for the 17 of QZSubSearchScreen.
const std::string kBitVectorTag = B({0, 0x8B}) + "QZBitVector";
const std::string kScreenTag = B({0, 0x91}) + "QZSubSearchScreen";

// Expects the write to succeed even where nothing comes out: an untyped screen gives true and an
// empty string.
template <class T>
std::string Record(const T& object, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject<T>(out, object, handler)); });
}

template <class T>
QZBReturn ReadInto(const std::string& bytes, T& object, const QZBinaryIOHandler& handler) {
  // The temporary stream lives until the end of the full expression, so it is still there while
  // the object is read.
  return QZBinaryReadObject<T>(*Input(bytes), object, handler);
}

TEST(ScreenRecordsTest, BitVectorBytes) {
  const auto handler = ChemHandler();
  EXPECT_EQ(Record(QZBitVector(), *handler), kBitVectorTag + B({0x84, 0, 0, 0, 0}));
  QZBitVector bits(40);
  bits.SetBitOn(0);
  bits.SetBitOn(33);
  const std::string bytes = Record(bits, *handler);
  // The payload is 12 bytes (0x8C): the bit count 40 (0x28) with its high byte first, then two
  // 32-bit words with their low byte first. Bit 33 is bit 1 of the second word, hence the 2. Whole
  // words are stored, so 40 bits take 8 bytes and not 5.
  EXPECT_EQ(bytes, kBitVectorTag + B({0x8C, 0, 0, 0, 0x28, 1, 0, 0, 0, 2, 0, 0, 0}));
  // Starting with another size shows that reading replaces the size as well as the bits.
  QZBitVector back(5);
  EXPECT_EQ(ReadInto(bytes, back, *handler), QZBSuccess);
  EXPECT_EQ(back, bits);
  QZBitVector empty(70);
  EXPECT_EQ(ReadInto(kBitVectorTag + B({0x84, 0, 0, 0, 0}), empty, *handler), QZBSuccess);
  EXPECT_EQ(empty.GetSize(), 0u);
}

TEST(ScreenRecordsTest, CountsAreCheckedBeforeAnythingIsAllocated) {
  const auto handler = ChemHandler();
  struct Case {
    std::string payload;
    QZBReturn code;
    const char* warning;
  };
  // The second count is 2^31, one past INT_MAX, and the only one that warns. The third claims 33
  // bits, which need a second word, but brings one. The last is shorter than the count field
  // itself.
  const Case cases[] = {
      // 2^31 - 1 bits claimed by 10 bytes: refused before 256 MB are asked for.
      {B({0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6}), QZBIncorrectSize, ""},
      {B({0x80, 0, 0, 0}), QZBIncorrectSize, "Max size for an QZBitVector is INT_MAX"},
      {B({0, 0, 0, 0x21, 1, 0, 0, 0}), QZBIncorrectSize, ""},
      {B({0, 0, 0}), QZBIncorrectSize, ""},
  };
  for (const Case& c : cases) {
    QZBitVector bits(3);
    bits.SetBitOn(1);
    QZErrorCapture capture;
    // One length byte is enough because the payloads here are far below 128 bytes.
    EXPECT_EQ(ReadInto(kBitVectorTag + B({0x80 | static_cast<int>(c.payload.size())}) + c.payload, bits, *handler),
              c.code);
    EXPECT_EQ(capture.Text(), c.warning);
    // A refused record leaves the target at its old size, 3 bits.
    EXPECT_EQ(bits.GetSize(), 3u);
  }
  // Padding bits of the last byte are not taken.
  QZBitVector bits;
  EXPECT_EQ(ReadInto(kBitVectorTag + B({0x88, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}), bits, *handler), QZBSuccess);
  EXPECT_EQ(bits.GetSize(), 3u);
  EXPECT_EQ(bits.CountBits(), 3u);
  // The word itself must be masked to 0b111, not just counted as if it were.
  EXPECT_EQ(bits.GetWords()[0], 7u);
}

TEST(ScreenRecordsTest, NewScreensAndScreenTypes) {
  QZSubSearchScreen screen;
  EXPECT_EQ(screen.GetSize(), 32u);
  EXPECT_FALSE(screen.IsValid());
  const struct {
    std::int32_t id;
    std::uint32_t bits;
    std::uint16_t version;
  } types[] = {{1, 768, 144}, {2, 896, 145}, {3, 896, 144}};
  for (const auto [id, bits, version] : types) {
    // The bit is set before the type so that the zero count below proves SetScreenType clears old
    // bits. The screen is reused, so this holds for a change of type too.
    screen.SetBitOn(5);
    screen.SetScreenType(QZGetSubSearchScreenType(id, version));
    EXPECT_TRUE(screen.IsValid());
    EXPECT_EQ(screen.GetSize(), bits);
    EXPECT_EQ(screen.CountBits(), 0u);
  }
  EXPECT_EQ(QZGetSubSearchScreenType(1, 144)->GetName(), "Molecule SubSearch Screen");
  QZErrorCapture capture;
  EXPECT_EQ(QZGetSubSearchScreenType(4, 144), nullptr);
  // Type 2 exists, but with version 145. An unknown id and a wrong version both give null, each
  // with its own message.
  EXPECT_EQ(QZGetSubSearchScreenType(2, 144), nullptr);
  EXPECT_EQ(capture.Text(),
            "QZGetSubSearchScreenType() : cannot find screen type!\n"
            "QZGetSubSearchScreenType() : screen type version mismatch!");
}

TEST(ScreenRecordsTest, ScreenBytesAndChecks) {
  const auto handler = ChemHandler();
  QZSubSearchScreen screen;
  screen.SetScreenType(QZGetSubSearchScreenType(1, 144));
  screen.SetBitOn(0);
  screen.SetBitOn(767);
  const std::string bytes = Record(screen, *handler);
  // 0xEA is length 106 with the high bit set: 4 bytes of type id, 2 of version (0x90 is 144), 4 of
  // bit count (0x300 is 768) and 96 bytes holding the 768 bits.
  const std::string head = kScreenTag + B({0xEA, 0, 0, 0, 1, 0, 0x90, 0, 0, 3, 0});
  ASSERT_EQ(bytes.size(), head.size() + 96);
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  QZSubSearchScreen back;
  EXPECT_EQ(ReadInto(bytes, back, *handler), QZBSuccess);
  EXPECT_EQ(back, screen);
  EXPECT_EQ(back.GetScreenType(), screen.GetScreenType());

  std::string otherVersion = bytes;
  // Fifth byte from the end of the head, the low byte of the version: 144 becomes 145, which type
  // 1 does not have.
  otherVersion[head.size() - 5] = 0x91;
  QZSubSearchScreen refused;
  QZErrorCapture capture;
  EXPECT_EQ(ReadInto(otherVersion, refused, *handler), QZBCheckFailed);
  EXPECT_EQ(capture.Text(), "QZGetSubSearchScreenType() : screen type version mismatch!");
  std::string otherCount = bytes;
  // Turns the bit count 0x300 into 0x200, so 512 bits are claimed for a type of 768.
  otherCount[head.size() - 2] = 2;
  EXPECT_EQ(ReadInto(otherCount, refused, *handler), QZBCheckFailed);
  // The type is already set when the count is refused, so the target ends up valid but with no
  // bits on. A caller must go by the return code and not by IsValid.
  EXPECT_TRUE(refused.IsValid());
  EXPECT_EQ(refused.CountBits(), 0u);
  EXPECT_EQ(ReadInto(bytes.substr(0, bytes.size() - 1), refused, *handler), QZBIncorrectSize);
  // A screen without a type writes nothing.
  EXPECT_EQ(Record(QZSubSearchScreen(), *handler), "");
}

// Bit 100 is the mark the tests look for afterwards. Type 2 has to be asked for with version 145,
// since another version gives null.
QZGraphMol WithPrimaryScreen(const char* smiles) {
  QZGraphMol mol;
  EXPECT_TRUE(QZReadSmiles(*mol, smiles));
  QZPrimarySubSearchScreen screen;
  screen.SetScreenType(QZGetSubSearchScreenType(2, 145));
  screen.SetBitOn(100);
  mol->SetData(QZGetPrimaryScreenTagId(), screen);
  return mol;
}

TEST(ScreenRecordsTest, PrimaryScreenTravelsWithItsMolecule) {
  const auto handler = ChemHandler();
  const QZGraphMol mol = WithPrimaryScreen("CCO");
  const std::string bytes = Written([&](auto& out) { QZWriteBinaryObjectByType(out, *mol, *handler); });
  EXPECT_NE(bytes.find(static_cast<char>(56)), std::string::npos);
  QZGraphMol back;
  EXPECT_EQ(QZReadBinaryMolecule(*Input(bytes), *back, *handler), QZBSuccess);
  // The reference leads into data held by the molecule, so the record below is written from it
  // before the molecule is read into again.
  const auto& screen = back->GetData<QZPrimarySubSearchScreen>(QZGetPrimaryScreenTagId());
  EXPECT_EQ(screen.GetSize(), 896u);
  EXPECT_TRUE(screen.IsBitOn(100));
  EXPECT_EQ(screen.CountBits(), 1u);

  // A second primary screen is refused.
  const std::string record = Written([&](auto& out) {
    QZBWriteScreenRecord(out, screen, QZPrimaryScreenTagName);
  });
  EXPECT_EQ(record[0], 56);
  // A record standing alone is applied to the molecule passed in, which still has its screen from
  // the first read.
  EXPECT_EQ(QZReadBinaryMolecule(*Input(record), *back, *handler), QZBCheckFailed);
}

TEST(ScreenRecordsTest, NoPrimaryScreenRecordForMoleculesWithoutAtomsOrConformers) {
  const auto handler = ChemHandler();
  QZGraphMol atomless = WithPrimaryScreen("C");
  atomless->Clear();
  atomless->SetData(QZGetPrimaryScreenTagId(), QZPrimarySubSearchScreen());
  EXPECT_EQ(Written([&](auto& out) { QZPrimarySubSearchScreenWriteFxn().Write(out, *atomless, *handler); }), "");
  QZMol multi;
  ASSERT_TRUE(QZReadSmiles(*multi, "CC"));
  QZPrimarySubSearchScreen screen;
  screen.SetScreenType(QZGetSubSearchScreenType(1, 144));
  // This screen has a type and would be written for a graph molecule; here the multi-conformer
  // molecule alone keeps the output empty.
  multi->SetData(QZGetPrimaryScreenTagId(), screen);
  EXPECT_EQ(Written([&](auto& out) { QZPrimarySubSearchScreenWriteFxn().Write(out, *multi, *handler); }), "");
  // Another type under the tag: the warning, and the untyped default writes nothing.
  QZGraphMol wrong = WithPrimaryScreen("C");
  wrong->DeleteData(QZGetPrimaryScreenTagId());
  // An int under the screen's tag must end in one warning and no bytes, not in a misread object.
  wrong->SetData<int>(QZGetPrimaryScreenTagId(), 3);
  QZErrorCapture capture;
  EXPECT_EQ(Written([&](auto& out) { QZPrimarySubSearchScreenWriteFxn().Write(out, *wrong, *handler); }), "");
  EXPECT_EQ(capture.Messages().size(), 1u);
}

TEST(ScreenRecordsTest, BitVectorsAndScreensAsGenericData) {
  const auto handler = ChemHandler();
  QZGraphMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "c1ccccc1"));
  QZBitVector bits(2048);
  // Covers the first word, a middle one and the very last bit.
  for (unsigned bit : {1u, 80u, 2047u}) bits.SetBitOn(bit);
  mol->SetData("fp", bits);
  QZSubSearchScreen screen;
  screen.SetScreenType(QZGetSubSearchScreenType(3, 144));
  // Type 3 has 896 bits, so this is its last one.
  screen.SetBitOn(895);
  mol->SetData("screen", screen);
  const std::string bytes = Written([&](auto& out) { QZWriteBinaryObjectByType(out, *mol, *handler); });
  QZGraphMol back;
  ASSERT_EQ(QZReadBinaryMolecule(*Input(bytes), *back, *handler), QZBSuccess);
  EXPECT_EQ(back->GetData<QZBitVector>("fp"), bits);
  const auto& screenBack = back->GetData<QZSubSearchScreen>("screen");
  EXPECT_EQ(screenBack, screen);
  EXPECT_EQ(screenBack.GetScreenType(), screen.GetScreenType());
}

// A stored screen the reader refuses (type, version or bit count not the type's) is
// dropped, as the primary screen and as generic data, and the molecule reads on without
// it: never lost, and never left with a typed screen whose bits are all clear.
TEST(ScreenRecordsTest, RefusedScreensAreDroppedAndTheMoleculeReads) {
  const auto handler = ChemHandler();
  QZGraphMol mol = WithPrimaryScreen("c1ccccc1O");
  QZSubSearchScreen item;
  item.SetScreenType(QZGetSubSearchScreenType(3, 144));
  item.SetBitOn(7);
  mol->SetData("screen", item);
  const std::string bytes = Written([&](auto& out) { QZWriteBinaryObjectByType(out, *mol, *handler); });
  struct Case {
    const char* what;
    // Offset 0 doubles as the mark for "change nothing", so a case cannot alter the first byte of
    // the head.
    std::size_t offset;  // from the head's start: 3 type id, 5 version, 9 bit count
    char value;
    const char* warning;
  };
  const Case cases[] = {
      {"as written", 0, 0, ""},
      {"unknown type", 3, 9, "QZGetSubSearchScreenType() : cannot find screen type!"},
      {"other version", 5, static_cast<char>(0x92), "QZGetSubSearchScreenType() : screen type version mismatch!"},
      {"other bit count", 9, 0x7F, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = bytes;
    // Finds the primary screen (type 2, version 145) and the generic one (type 3, version 144) by
    // their heads and damages both in the same way.
    for (const auto& [type, version] : {std::pair{2, 0x91}, std::pair{3, 0x90}}) {
      const std::size_t at = changed.find(B({0, 0, 0, type, 0, version, 0, 0, 3, 0x80}));
      ASSERT_NE(at, std::string::npos);
      if (c.offset != 0) changed[at + c.offset] = c.value;
    }
    QZGraphMol back;
    QZErrorCapture capture;
    ASSERT_EQ(QZReadBinaryMolecule(*Input(changed), *back, *handler), QZBSuccess);
    EXPECT_EQ(back->NumAtoms(), 7u);
    const bool kept = c.offset == 0;
    EXPECT_EQ(back->HasData(QZGetPrimaryScreenTagId()), kept);
    EXPECT_EQ(back->HasData(QZSystem::QZGetTagId("screen")), kept);
    // Two screens are refused, so a case that warns does so twice.
    EXPECT_EQ(capture.Messages().size(), kept || *c.warning == '\0' ? 0u : 2u) << capture.Text();
    // An empty warning is found at 0 in any text, so the silent cases pass here and rely on the
    // count above.
    EXPECT_EQ(capture.Text().find(c.warning), 0u);
  }
}

// RDKit's Morgan fingerprints of real molecules (tests/data/make_morgan_fixture.py),
// kept on the molecules as bit vectors: bit for bit back from the molecule record and
// from records of their own.
TEST(ScreenRecordsTest, MorganFingerprintsRoundTrip) {
  const auto handler = ChemHandler();
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/tests/data/nci_morgan.txt");
  ASSERT_TRUE(in.is_open());
  unsigned molecules = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string number;
    std::string smiles;
    fields >> number >> smiles;
    QZBitVector bits(2048);
    // Extraction fails at the end of the line, which ends the list of set bits.
    for (unsigned bit; fields >> bit;) bits.SetBitOn(bit);
    QZGraphMol mol;
    {
      QZErrorCapture quiet;
      // SMILES that cannot be read are skipped with their messages captured; the final count keeps
      // this from hiding a wider failure.
      if (!QZReadSmiles(*mol, smiles)) continue;
    }
    mol->SetData("morgan", bits);
    const std::string bytes = Written([&](auto& out) { QZWriteBinaryObjectByType(out, *mol, *handler); });
    QZGraphMol back;
    ASSERT_EQ(QZReadBinaryMolecule(*Input(bytes), *back, *handler), QZBSuccess) << number;
    EXPECT_EQ(back->GetData<QZBitVector>("morgan"), bits) << number;
    QZBitVector alone;
    ASSERT_EQ(ReadInto(Record(bits, *handler), alone, *handler), QZBSuccess);
    EXPECT_EQ(alone, bits) << number;
    ++molecules;
  }
  EXPECT_GT(molecules, 990u);
}

}  // namespace
}  // namespace QZChem
