/*
 * Tests the records that store each conformer as the index of a reference conformer and one offset
 * per rotor, plain or compressed with a dictionary of symbols. RotorMol builds a molecule with
 * rotor tags and reference coordinates, and SetConfs then gives it conformers that fit chosen
 * torsions. WriteRecord, PayloadOf and ReadPayload carry them through a writer and a reader
 * without the molecule record around them. The reading molecule needs its own rotor tags and
 * references first, because the payload has neither. The tests cover exact bytes, the choice
 * between forms, what a failed read leaves behind and the limits on memory and work.
 */
#include "chem/binary/torsion_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/rotor_offset.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/coord_convert.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "qzb_test_util.h"
#include "rotor_fixture.h"

namespace QZChem {
namespace {

using QZPlatform::QZHalfFloat;
using Testing::B;
using Testing::Input;
using Testing::Written;

// A conformer as its reference index and offsets.
struct Torsions {
  // Position among the reference conformers. Tests also use values with no such conformer, such as
  // 2049, to try the writers' range.
  std::int32_t index;
  // One offset per rotor axis, in the order of QZGetRotorAxes; a wrong number is given on purpose
  // where a writer has to fail.
  std::vector<double> offsets;
};

// Pentanol-like chain of five atoms, rotors on bonds 1 (1-2) and 2 (3 stays, 2 turns),
// and two reference conformers.
QZMol RotorMol(unsigned kind = 1, int rotors = 2) {
  // The rotors argument, 0 to 2, tells how many bonds are tagged, so that a payload can be read by
  // a molecule with a rotor count other than the writer's.
  QZMol mol(kind);
  EXPECT_TRUE(QZReadSmiles(*mol, "CCCCO"));
  std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
  // Bond 0 stays without a tag; the rotors begin at the second bond.
  bonds->Next();
  if (rotors > 0) bonds->Target()->SetData(QZGetRotorTagId(), QZRotorPair(1, 2));
  bonds->Next();
  if (rotors > 1) bonds->Target()->SetData(QZGetRotorTagId(), QZRotorPair(3, 2));
  // Thirty numbers: 2 conformers x 5 atoms x 3 coordinates. The number of references follows from
  // this size, so it has to stay a multiple of 15.
  const std::vector<double> reference = {
      -1.2, 0.9, 0.1, 0, 0, 0, 0, 0, 1.5, 1.3, 0.8, 2.0, 1.2, 2.2, 1.7,  // conformer 0
      -1.0, 1.1, 0.0, 0, 0, 0, 0, 0, 1.5, 1.1, 1.0, 2.1, 2.4, 0.6, 2.6,  // conformer 1
  };
  mol->AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<double*>>(
      QZGetMCMolRotorCartTagId(), reference.data(), static_cast<std::uint32_t>(reference.size())));
  return mol;
}

// Replaces the conformers by those the torsions describe, with their torsion data.
void SetConfs(QZMCMolBase& mol, const std::vector<Torsions>& confs) {
  // Axes and references come from the molecule's tags and data, so a molecule with broken tags
  // stops here, before its conformers are deleted.
  std::vector<QZRotorAxis> axes;
  ASSERT_TRUE(QZGetRotorAxes(mol, axes));
  const QZRotorOffsetConverterHandle reference = QZCreateRotorOffsetConverter(mol);
  mol.DeleteConfs();
  for (const Torsions& t : confs) {
    // An index without a reference conformer leaves the coordinates at zero. The torsion data is
    // still attached, which lets the writers be tested with indices such as 2048 although there
    // are two references.
    std::vector<double> xyz(3 * mol.GetMaxAtomIdx(), 0.0);
    if (t.index >= 0 && static_cast<unsigned>(t.index) < reference->NumReferenceConfs())
      reference->GetReferenceConf(xyz.data(), static_cast<unsigned>(t.index));
    // The offsets are applied one after the other to the same coordinates, so each axis turns what
    // the earlier ones have already moved. Offsets beyond the number of axes are left out here but
    // stay in the torsion data.
    for (std::size_t i = 0; i < t.offsets.size() && i < axes.size(); ++i) axes[i].ApplyOffset(xyz.data(), t.offsets[i]);
    QZConfBase* conf = mol.NewConf(xyz.data());
    QZConfTorsion torsion;
    torsion.index = t.index;
    torsion.offsets = t.offsets;
    QZSetConfTorsion(*conf, torsion);
  }
}

std::vector<std::vector<double>> AllCoords(const QZMCMolBase& mol) {
  std::vector<std::vector<double>> all;
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid(); it->Next()) all.push_back(Testing::ConfCoords(*it->Target()));
  return all;
}

// The sizes are checked first, as a shorter second list would be read past its end. A tolerance of
// 0 asks for equal values.
void ExpectNear(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b, double tolerance) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t c = 0; c < a.size(); ++c) {
    ASSERT_EQ(a[c].size(), b[c].size());
    for (std::size_t i = 0; i < a[c].size(); ++i) EXPECT_NEAR(a[c][i], b[c][i], tolerance) << c << " " << i;
  }
}

// The expected value is what Write returns, not whether bytes came out. True with an empty string
// means the writer left the molecule to another form; false means its data is broken.
template <class Writer>
std::string WriteRecord(const QZMCMolBase& mol, bool expect = true) {
  const auto handler = Testing::ChemHandler();
  return Written([&](QZPlatform::qzostream& out) { EXPECT_EQ(Writer().Write(out, mol, *handler), expect); });
}

// The payload of a written record.
std::string PayloadOf(const std::string& record) {
  const auto in = Input(record);
  std::string tag;
  std::uint8_t code = 0;
  std::uint64_t length = 0;
  EXPECT_EQ(QZBReadRecordHead(*in, tag, code, length), QZBSuccess);
  return record.substr(record.size() - length);
}

// The payload size is passed as the record length, so a shortened or extended payload is met as a
// record of that length. The last argument lowers the handler's size limit.
template <class Reader>
QZBReturn ReadPayload(QZMCMolBase& mol, const std::string& payload,
                      std::uint64_t maxRecord = QZBinaryIOHandler::kDefaultMaxRecordSize) {
  auto handler = Testing::ChemHandler();
  handler->SetMaxRecordSize(maxRecord);
  const auto in = Input(payload);
  return Reader().Read(*in, mol, payload.size(), *handler);
}

// Six conformers whose 18 values are just six different numbers: 0, 1, 0.5, -1, 2 and 3. An index
// and an offset of equal value share a symbol, so the compressed writers also find these smaller
// than plain.
const std::vector<Torsions> kConfs = {
    {0, {0.5, -1.0}}, {1, {0.5, 2.0}}, {0, {0.0, -1.0}}, {1, {0.5, 0.5}}, {0, {0.5, -1.0}}, {0, {3.0, 0.0}},
};

// Writes with W and reads back with R, with and without the torsion data kept.
template <class W, class R, class RDefault>
void RoundTrip(unsigned kind, double tolerance, const std::string& head) {
  QZMol mol = RotorMol(kind);
  SetConfs(*mol, kConfs);
  std::unique_ptr<QZConfIter> it(mol->GetConfs());
  // A position other than 0 has to be written after the values, so the round trip covers that part
  // too.
  it->Advance(3);
  mol->SetActive(it->Target());
  const std::string record = WriteRecord<W>(*mol);
  ASSERT_FALSE(record.empty()) << W().GetTag();
  const std::string payload = PayloadOf(record);
  EXPECT_EQ(payload.substr(0, head.size()), head) << W().GetTag();

  QZMol back = RotorMol(kind);
  EXPECT_EQ(ReadPayload<R>(*back, payload), QZBSuccess) << W().GetTag();
  ExpectNear(AllCoords(*back), AllCoords(*mol), tolerance);
  EXPECT_EQ(back->GetActive()->GetIdx(), 3u);
  std::unique_ptr<QZConfIter> confs(back->GetConfs());
  for (std::size_t c = 0; confs->IsValid(); confs->Next(), ++c) {
    EXPECT_EQ(confs->Target()->GetDimension(), 3u);
    const QZConfTorsion& torsion = QZGetConfTorsion(*confs->Target());
    EXPECT_EQ(torsion.index, kConfs[c].index);
    ASSERT_EQ(torsion.offsets.size(), 2u);
    EXPECT_NEAR(torsion.offsets[1], kConfs[c].offsets[1], tolerance);
  }
  // Writing what was read gives the same record.
  EXPECT_EQ(WriteRecord<W>(*back), record);

  QZMol plain = RotorMol(kind);
  EXPECT_EQ(ReadPayload<RDefault>(*plain, payload), QZBSuccess);
  // Compared without a tolerance: dropping the torsion data must not alter the coordinates
  // computed from it.
  EXPECT_EQ(AllCoords(*plain), AllCoords(*back));
  EXPECT_FALSE(QZHasRotorCartData(*plain));
  EXPECT_FALSE(QZHasConfTorsion(*plain->GetActive()));
  std::unique_ptr<QZBondIter> bonds(plain->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) EXPECT_FALSE(bonds->Target()->HasData(QZGetRotorTagId()));
}

TEST(TorsionRecordsTest, EveryKindRoundTrips) {
  // Plain records open with their marker, compressed ones with N.
  RoundTrip<QZMCMolConfTorsionsWriteFxn, QZMCMolConfTorsionsReadFxn, QZMCMolConfTorsionsDefaultReadFxn>(
      1, 1e-5, B({0x3F, 0x86, 0x80}));
  // After the marker, 0x86 is the count 6 and 0x80 the index 0 of the first conformer; the high
  // bit ends a length code.
  RoundTrip<QZMCMolConfTorsionsDoubleWriteFxn, QZMCMolConfTorsionsDoubleReadFxn,
            QZMCMolConfTorsionsDoubleDefaultReadFxn>(2, 1e-12, B({0x3F, 0x86, 0x80}));
  RoundTrip<QZMCMolConfTorsionsHalfFloatWriteFxn, QZMCMolConfTorsionsHalfFloatReadFxn,
            QZMCMolConfTorsionsHalfFloatDefaultReadFxn>(4, 0.05, B({0x01, 0x86, 0x80}));
  RoundTrip<QZMCMolConfTorsionsCompressedWriteFxn, QZMCMolConfTorsionsCompressedReadFxn,
            QZMCMolConfTorsionsDefaultCompressedReadFxn>(1, 1e-5, B({0x86}));
  RoundTrip<QZMCMolConfTorsionsDoubleCompressedWriteFxn, QZMCMolConfTorsionsDoubleCompressedReadFxn,
            QZMCMolConfTorsionsDoubleDefaultCompressedReadFxn>(3, 1e-12, B({0x86}));
  RoundTrip<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn, QZMCMolConfTorsionsHalfFloatCompressedReadFxn,
            QZMCMolConfTorsionsHalfFloatDefaultCompressedReadFxn>(4, 0.05, B({0x86}));
}

TEST(TorsionRecordsTest, PlainPayloadLayout) {
  QZMol mol = RotorMol(1);
  SetConfs(*mol, {{1, {0.5, -2.0}}, {0, {0.0, 1.0}}});
  // Marker, then N = 2. The first entry is index 1 as 0x81, then 0.5 and -2.0 as little-endian
  // floats; the second is index 0 as 0x80, then 0.0 and 1.0.
  EXPECT_EQ(PayloadOf(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*mol)),
            B({0x3F, 0x82, 0x81, 0, 0, 0, 0x3F, 0, 0, 0, 0xC0, 0x80, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}));
  // Byte-swapped values read the same after a marker of another value.
  QZMol back = RotorMol(1);
  // Just the floats are turned round: 0.5 is now 3F 00 00 00. Count and indices are length codes,
  // which have no byte order to swap.
  const std::string swapped =
      B({0x00, 0x82, 0x81, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0x3F, 0x80, 0, 0});
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*back, swapped), QZBSuccess);
  ExpectNear(AllCoords(*back), AllCoords(*mol), 1e-6);
}

// A writer meant for another precision puts out nothing but still returns true, so the next writer
// can take the molecule.
TEST(TorsionRecordsTest, PrecisionGates) {
  QZMol floats = RotorMol(1);
  SetConfs(*floats, kConfs);
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsDoubleWriteFxn>(*floats), "");
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn>(*floats), "");
  QZMol halves = RotorMol(4);
  SetConfs(*halves, kConfs);
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsDoubleCompressedWriteFxn>(*halves), "");
  EXPECT_NE(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*halves), "");  // the float kinds take any
}

TEST(TorsionRecordsTest, WhenTheCompressedFormApplies) {
  // A conformer without torsion data: no torsion writer writes.
  QZMol mol = RotorMol(1);
  SetConfs(*mol, kConfs);
  // The added conformer has no torsion data, and a torsion record has to describe every conformer
  // or none.
  mol->NewConf();
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*mol), "");
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol), "");

  // Indices up to 2048 compress; 2049 leaves the record to the plain writer.
  std::vector<Torsions> many(40, Torsions{0, {0.25, 0.25}});
  // Forty conformers with three different values are far smaller compressed, so the size cannot be
  // what stops index 2049.
  many[7].index = 2048;
  SetConfs(*mol, many);
  EXPECT_NE(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol), "");
  many[7].index = 2049;
  SetConfs(*mol, many);
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol), "");
  EXPECT_NE(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*mol), "");

  // Half floats: one conformer {0, [0.5, 1.5]} is 6 plain bytes against N, L, the
  // counts, three 2-byte symbols and a code byte: nothing compressed.
  QZMol halves = RotorMol(4);
  SetConfs(*halves, {{0, {0.5, 1.5}}});
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn>(*halves), "");
  // Two conformers of {0, [0.0, 0.0]}: one symbol, 6 bytes against 12.
  SetConfs(*halves, {{0, {0.0, 0.0}}, {0, {0.0, 0.0}}});
  // N = 2, one symbol, the counts, the symbol 0.0 in two bytes and one byte of codes: 6 bytes.
  // Plain is reckoned as 2 conformers x 3 values x 2 bytes = 12, with the index counted as a
  // value.
  EXPECT_EQ(PayloadOf(WriteRecord<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn>(*halves)),
            B({0x82, 0x81, 0x60, 0x00, 0x00, 0x00}));
}

TEST(TorsionRecordsTest, CompressedTieWritesPlain) {
  // One rotor, conformers {0, [0.0]}: one float symbol. One conformer is 8 plain bytes
  // against N, L, the counts, the symbol and a code byte, also 8: a tie.
  QZMol mol = RotorMol(1, 1);
  // Equal size is not enough; the compressed form has to be smaller to be written.
  SetConfs(*mol, {{0, {0.0}}});
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol), "");
  SetConfs(*mol, {{0, {0.0}}, {0, {0.0}}});  // 16 against 8
  EXPECT_NE(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol), "");
}

TEST(TorsionRecordsTest, ActivePositionFollowsTheCodes) {
  // Codes of many lengths end anywhere in their last byte; the position follows it.
  QZMol mol = RotorMol(1);
  std::vector<Torsions> confs;
  // Indices and offsets repeat with periods 2, 7 and 11, so the symbols have different frequencies
  // and hence codes of different lengths.
  for (int i = 0; i < 30; ++i) confs.push_back({i % 2, {0.1 * (i % 7), -0.2 * (i % 11)}});
  for (int active : {1, 17, 29}) {
    SetConfs(*mol, confs);
    std::unique_ptr<QZConfIter> it(mol->GetConfs());
    it->Advance(static_cast<unsigned>(active));
    mol->SetActive(it->Target());
    // The reader must go on at the next whole byte after the last code. Were it to start
    // elsewhere, the active position would come out wrong while the coordinates still matched.
    const std::string payload = PayloadOf(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol));
    ASSERT_FALSE(payload.empty());
    QZMol back = RotorMol(1);
    EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsCompressedReadFxn>(*back, payload), QZBSuccess);
    EXPECT_EQ(back->GetActive()->GetIdx(), static_cast<unsigned>(active));
    ExpectNear(AllCoords(*back), AllCoords(*mol), 1e-5);
  }
  // Position 0 writes nothing after the values; a position past the conformers reads as 0.
  SetConfs(*mol, {{0, {0.5, 0.5}}, {1, {0.5, 0.5}}});
  const std::string payload = PayloadOf(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*mol));
  // Marker and N, then two entries of one index byte and two 4-byte floats.
  EXPECT_EQ(payload.size(), 2u + 2 * 9);
  QZMol back = RotorMol(1);
  // 0x89 is position 9, with two conformers present. The second read, into the same molecule,
  // replaces the conformers of the first.
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*back, payload + B({0x89})), QZBSuccess);
  EXPECT_EQ(back->GetActive()->GetIdx(), 0u);
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*back, payload + B({0x81})), QZBSuccess);
  EXPECT_EQ(back->GetActive()->GetIdx(), 1u);
}

TEST(TorsionRecordsTest, FailuresKeepWhatTheyShould) {
  QZMol mol = RotorMol(1);
  SetConfs(*mol, {{0, {0.5, 0.5}}, {1, {0.5, 0.5}}, {0, {0.5, 0.5}}});
  const std::string payload = PayloadOf(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*mol));

  // N = 0: 4, the conformers untouched.
  QZMol target = RotorMol(1);
  SetConfs(*target, {{0, {1, 1}}, {0, {1, 1}}});
  // The marker is followed by N = 0. A record without conformers is refused before the old ones
  // are deleted.
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*target, B({0x3F, 0x80})), QZBIncorrectSize);
  EXPECT_EQ(target->NumConfs(), 2u);
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsCompressedReadFxn>(*target, B({0x80})), QZBIncorrectSize);
  EXPECT_EQ(target->NumConfs(), 2u);

  // A missing reference conformer: 7, the conformers before it stay.
  std::string missing = payload;
  // The second entry starts after marker, N and one 9-byte entry. Its index becomes 2, while the
  // references are 0 and 1; by then the old conformers are gone and one new one has been made.
  missing[2 + 9] = static_cast<char>(0x82);  // the second conformer's index
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*target, missing), QZBCorruptHeader);
  EXPECT_EQ(target->NumConfs(), 1u);
  EXPECT_EQ(capture.Text(), "Attempting to read a reference conformer that doesn't exist");

  struct Case {
    std::string payload;
    QZBReturn result;
    unsigned confs;  // left on the molecule (it had 2)
  };
  // The three entries take 27 bytes. Four would need 36, and one byte less leaves 26, so both are
  // refused with the old two conformers in place. Bytes after the values are looked at once the
  // three new conformers exist, so those failures leave 3.
  const Case cases[] = {
      {"", QZBIncorrectSize, 2},
      {B({0x3F}), QZBIncorrectSize, 2},
      {B({0x3F, 0x84}) + payload.substr(2), QZBIncorrectSize, 2},    // four entries do not fit
      {payload.substr(0, payload.size() - 1), QZBIncorrectSize, 2},  // nor do three now
      {payload + B({0x81, 0x81}), QZBIncorrectSize, 3},              // more than one length code
      {payload + B({0x00}), QZBIncorrectSize, 3},                    // a cut length code
  };
  for (const Case& c : cases) {
    QZMol t = RotorMol(1);
    SetConfs(*t, {{0, {1, 1}}, {0, {1, 1}}});
    EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*t, c.payload), c.result) << testing::PrintToString(c.payload);
    EXPECT_EQ(t->NumConfs(), c.confs);
  }

  // Rotor counts that differ from the writer's: entries that cannot fit, bytes left over.
  QZMol oneRotor = RotorMol(1, 1);
  SetConfs(*oneRotor, {{0, {0.5}}});
  const std::string short1 = PayloadOf(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*oneRotor));
  QZMol twoRotors = RotorMol(1);
  SetConfs(*twoRotors, {{0, {1, 1}}});
  // The entry has an index byte and one float, 5 bytes, while two rotors need 9. Without rotors
  // the index alone is an entry, and four bytes are left over.
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*twoRotors, short1), QZBIncorrectSize);
  EXPECT_EQ(QZGetConfTorsion(*twoRotors->GetActive()).offsets.size(), 2u);
  QZMol noRotor = RotorMol(1, 0);
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*noRotor, short1), QZBIncorrectSize);
  // Broken rotor tags or reference coordinates: 4 before anything changes.
  QZMol broken = RotorMol(1);
  std::unique_ptr<QZBondIter> bonds(broken->GetBonds());
  // The first bond joins atoms 0 and 1, so a tag naming 3 and 4 does not belong to it.
  bonds->Target()->SetData(QZGetRotorTagId(), QZRotorPair(3, 4));
  QZSystem::QZErrorCapture quiet;
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*broken, payload), QZBIncorrectSize);
  // Returns true although the tags are broken, because the lack of torsion data is noticed first.
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*broken, true), "");  // no torsion data yet
  QZMol noReference = RotorMol(1);
  SetConfs(*noReference, {{0, {1, 1}}});
  // Here torsion data is present, so the writers get as far as needing the references and fail
  // with false.
  noReference->DeleteData(QZGetMCMolRotorCartTagId());
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*noReference, payload), QZBIncorrectSize);
  EXPECT_EQ(noReference->NumConfs(), 1u);
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*noReference, false), "");
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*noReference, false), "");
}

TEST(TorsionRecordsTest, CompressedDecodingFailures) {
  QZMol mol = RotorMol(1);
  // The symbols 1, 0.5 and 0.25 occur 20 times each and get codes of 1, 2 and 2 bits. Twenty
  // conformers of 5 bits fill 13 bytes; without the last three, 80 bits remain for 16 conformers.
  SetConfs(*mol, std::vector<Torsions>(20, Torsions{1, {0.5, 0.25}}));
  const std::string payload = PayloadOf(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol));
  ASSERT_FALSE(payload.empty());
  QZSystem::QZErrorCapture capture;
  {
    // Codes cut short: 8 once the bits run out, the conformers decoded stay.
    QZMol back = RotorMol(1);
    EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsCompressedReadFxn>(*back, payload.substr(0, payload.size() - 3)),
              QZBEndOfFile);
    EXPECT_EQ(back->NumConfs(), 16u);  // five code bits each
  }
  {
    // A broken dictionary: every symbol fails.
    QZMol back = RotorMol(1);
    // N = 20 with no symbols in the dictionary, so decoding fails at the first index and adds no
    // conformer.
    EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsCompressedReadFxn>(*back, B({0x94, 0x80})), QZBEndOfFile);
    EXPECT_EQ(back->NumConfs(), 1u);
  }
  // Index symbols that are not whole numbers in range: 7.
  for (float index : {2.5f, -1.0f, NAN, INFINITY, 3e9f, 7.0f}) {
    // One conformer, one symbol and the counts, followed by the index as a float and a byte of
    // codes. The molecule has no rotors, so the index is the only value decoded. 3e9 lies beyond a
    // 32-bit signed integer, and 7 is whole but has no reference conformer.
    std::string bad = B({0x81, 0x81, 0x60});
    bad.append(reinterpret_cast<const char*>(&index), 4);
    bad += B({0x00});
    QZMol back = RotorMol(1, 0);
    EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsCompressedReadFxn>(*back, bad), QZBCorruptHeader) << index;
    EXPECT_EQ(back->NumConfs(), 1u);
  }
}

TEST(TorsionRecordsTest, WithoutRotorsOnlyPlainRecordsWork) {
  QZMol mol = RotorMol(1, 0);
  SetConfs(*mol, {{0, {}}, {1, {}}, {1, {}}});
  QZSystem::QZErrorCapture capture;
  // Unlike a molecule that does not get smaller, this is an error: false and a message, not true
  // and nothing written.
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*mol, false), "");
  EXPECT_EQ(capture.Text(), "Corrupted QZConfTorsion data, number of torsions should be greater than zero");
  const std::string payload = PayloadOf(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*mol));
  // Marker, N = 3 and the indices 0, 1 and 1; without rotors an entry is its index alone.
  EXPECT_EQ(payload, B({0x3F, 0x83, 0x80, 0x81, 0x81}));
  QZMol back = RotorMol(1, 0);
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*back, payload), QZBSuccess);
  ExpectNear(AllCoords(*back), AllCoords(*mol), 0);

  // Offsets of different counts cannot be written.
  QZMol odd = RotorMol(1);
  // The first conformer sets two offsets per entry and the second has one, which the layout cannot
  // express.
  SetConfs(*odd, {{0, {0.5, 0.5}}, {0, {0.5}}});
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*odd, false), "");
  EXPECT_EQ(WriteRecord<QZMCMolConfTorsionsCompressedWriteFxn>(*odd, false), "");
}

TEST(TorsionRecordsTest, ConformerAmplificationIsBounded) {
  // A 1 MB compressed record claiming 8 million conformers of a 100-atom molecule.
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, std::string(100, 'C')));
  const std::vector<float> reference(300, 1.0f);
  mol->AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<float*>>(QZGetMCMolRotorCartTagId(), reference.data(),
                                                                       300));
  // The count is 0x24 x 128 + 0x68 x 16384 + 3 x 2097152 = 8,000,000. The megabyte of zeros has
  // 8,388,608 bits, enough for one bit per conformer, so comparing the count with the data cannot
  // refuse it. The coordinates would take 1200 bytes each, 9.6 GB in all.
  const std::string payload = B({0x00, 0x24, 0x68, 0x83})  // N = 8,000,000
                              + B({0x81, 0x60, 0, 0, 0, 0}) + std::string(1 << 20, '\0');
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsCompressedReadFxn>(*mol, payload), QZBIncorrectSize);
  EXPECT_EQ(mol->NumConfs(), 1u);
  // A smaller limit bounds smaller records the same way.
  SetConfs(*mol, std::vector<Torsions>(100, Torsions{0, {}}));
  const std::string plain = PayloadOf(WriteRecord<QZMCMolConfTorsionsWriteFxn>(*mol));
  QZMol back;
  ASSERT_TRUE(QZReadSmiles(*back, std::string(100, 'C')));
  back->AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<float*>>(QZGetMCMolRotorCartTagId(), reference.data(),
                                                                        300));
  // The limit equals the bare coordinates, 100 conformers of 300 floats, and is still refused; the
  // payload itself is only 102 bytes long.
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*back, plain, 100 * 1200), QZBIncorrectSize);
  EXPECT_EQ(back->NumConfs(), 1u);
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*back, plain), QZBSuccess);
  EXPECT_EQ(back->NumConfs(), 100u);

  // Rotor axes that turn too many atoms in all: 4 before anything changes.
  QZMol chain;
  // Ten atoms and nine bonds, each a rotor that turns the whole rest of the chain: 45 atoms turned
  // per conformer.
  ASSERT_TRUE(QZReadSmiles(*chain, "CCCCCCCCCC"));
  std::unique_ptr<QZBondIter> bonds(chain->GetBonds());
  for (unsigned i = 0; bonds->IsValid(); bonds->Next(), ++i)
    bonds->Target()->SetData(QZGetRotorTagId(), QZRotorPair(i, i + 1));  // 9 + 8 + ... + 1 atoms turn
  chain->AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<float*>>(QZGetMCMolRotorCartTagId(), reference.data(),
                                                                         30));
  const std::string one = B({0x3F, 0x81, 0x80}) + std::string(9 * 4, '\0');
  QZSystem::QZErrorCapture capture;
  // One conformer of ten atoms is small, but the work of turning is limited too: at 24 bytes per
  // atom this limit allows 44 turned atoms, one fewer than the chain needs. Under the default
  // limit the same payload is read.
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*chain, one, 44 * 24), QZBIncorrectSize);
  EXPECT_EQ(capture.Text(), "The rotor axes of a rotor offset compressed molecule move more than 44 atoms");
  EXPECT_EQ(ReadPayload<QZMCMolConfTorsionsReadFxn>(*chain, one), QZBSuccess);
}

}  // namespace
}  // namespace QZChem
