/*
 * Checks the record that stores, for each tagged bond, which of its two atoms comes first in the
 * rotor pair. Pairs are put on a heptane chain, written and compared with exact bytes, or
 * hand-made payloads are read onto a fresh chain. A payload holds only bond positions and end
 * letters, so the molecule read into must already have its bonds. Failures are judged by the
 * return code, the captured messages and the pairs left on the bonds.
 */
#include "chem/binary/rotor_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/binary/rotor_offset.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "qzb_test_util.h"

namespace QZChem {
namespace {

using Testing::B;
using Testing::Input;
using Testing::Written;

QZGraphMol Heptane() {
  QZGraphMol mol;
  EXPECT_TRUE(QZReadSmiles(*mol, "CCCCCCC"));  // bond k joins atoms k and k + 1
  return mol;
}

QZBondBase* BondAt(const QZMolBase& mol, unsigned position) {
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  it->Advance(position);
  return it->Target();
}

// Null means the bond has no tag. Otherwise the pointer leads into data held by the bond, so the
// molecule must outlive it.
const QZRotorPair* PairOf(const QZMolBase& mol, unsigned position) {
  const QZBondBase* bond = BondAt(mol, position);
  return bond->HasData(QZGetRotorTagId()) ? &bond->GetData<QZRotorPair>(QZGetRotorTagId()) : nullptr;
}

// The payload comes without its tag and length bytes, because the reader is given the length as an
// argument.
QZBReturn ReadRotor(QZMolBase& mol, const std::string& payload) {
  const auto handler = Testing::ChemHandler();
  const auto in = Input(payload);
  return QZMolRotorReadFxn().Read(*in, mol, payload.size(), *handler);
}

TEST(RotorRecordTest, WritesEachTaggedBondWithItsFixedEnd) {
  QZGraphMol mol = Heptane();
  BondAt(*mol, 2)->SetData(QZGetRotorTagId(), QZRotorPair(2, 3));
  BondAt(*mol, 5)->SetData(QZGetRotorTagId(), QZRotorPair(6, 5));
  const auto handler = Testing::ChemHandler();
  const std::string record =
      Written([&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZMolRotorWriteFxn().Write(out, *mol, *handler)); });
  // Tag, length 5, count 2, then a position and an end letter per bond. These small numbers take
  // one byte with the high bit set, so 0x82 is 2. Pair (2, 3) starts with the first atom of bond 2
  // and gives 'b' (0x62); pair (6, 5) starts with the second atom of bond 5 and gives 'e' (0x65).
  EXPECT_EQ(record, B({0x25, 0x85, 0x82, 0x82, 0x62, 0x85, 0x65}));

  QZGraphMol back = Heptane();
  EXPECT_EQ(ReadRotor(*back, record.substr(2)), QZBSuccess);
  ASSERT_NE(PairOf(*back, 2), nullptr);
  EXPECT_EQ(*PairOf(*back, 2), QZRotorPair(2, 3));
  EXPECT_EQ(*PairOf(*back, 5), QZRotorPair(6, 5));
  EXPECT_EQ(PairOf(*back, 0), nullptr);

  // The record travels inside the molecule record.
  const std::string whole =
      Written([&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZBinaryWriteObject<QZMolBase>(out, *mol, *handler)); });
  EXPECT_NE(whole.find(record), std::string::npos);
  QZGraphMol read;
  const auto in = Input(whole);
  EXPECT_EQ(QZBinaryReadObject<QZMolBase>(*in, *read, *handler), QZBSuccess);
  EXPECT_EQ(*PairOf(*read, 5), QZRotorPair(6, 5));

  // Nothing to say without tags.
  EXPECT_EQ(Written([&](QZPlatform::qzostream& out) { QZMolRotorWriteFxn().Write(out, *Heptane(), *handler); }), "");
}

TEST(RotorRecordTest, APairNamingNeitherAtomStopsTheMolecule) {
  QZGraphMol mol = Heptane();
  BondAt(*mol, 1)->SetData(QZGetRotorTagId(), QZRotorPair(1, 2));
  // Bond 3 joins atoms 3 and 4, so a pair starting with 5 fits neither end. The good pair on bond
  // 1 comes first, yet nothing of it may reach the output.
  BondAt(*mol, 3)->SetData(QZGetRotorTagId(), QZRotorPair(5, 3));
  const auto handler = Testing::ChemHandler();
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(Written([&](QZPlatform::qzostream& out) { EXPECT_FALSE(QZMolRotorWriteFxn().Write(out, *mol, *handler)); }),
            "");
  EXPECT_EQ(Written([&](QZPlatform::qzostream& out) {
              EXPECT_FALSE(QZBinaryWriteObject<QZMolBase>(out, *mol, *handler));
            }),
            "");
  // One message for the direct write and one for the write of the whole molecule.
  EXPECT_EQ(capture.Text(), "Corrupted rotor data\nCorrupted rotor data");
}

TEST(RotorRecordTest, DamagedPayloads) {
  {
    // A bond that is not there is skipped; the next entry is still read.
    QZGraphMol mol = Heptane();
    QZSystem::QZErrorCapture capture;
    // Heptane has bonds 0 to 5, so position 9 finds none. The entry after it puts the second atom
    // of bond 1 first, hence (2, 1).
    EXPECT_EQ(ReadRotor(*mol, B({0x82, 0x89, 'b', 0x81, 'e'})), QZBSuccess);
    EXPECT_EQ(capture.Text(), "rotor bond not found");
    EXPECT_EQ(*PairOf(*mol, 1), QZRotorPair(2, 1));
  }
  {
    // Fewer entries than counted: 4, the entries read stay.
    QZGraphMol mol = Heptane();
    EXPECT_EQ(ReadRotor(*mol, B({0x83, 0x80, 'b', 0x84, 'e'})), QZBIncorrectSize);
    EXPECT_EQ(*PairOf(*mol, 0), QZRotorPair(0, 1));
    EXPECT_EQ(*PairOf(*mol, 4), QZRotorPair(5, 4));
  }
  struct Case {
    std::string payload;
    QZBReturn result;
  };
  const Case cases[] = {
      {B({0x80}), QZBSuccess},                          // no entries
      {B({0x81, 0x82}), QZBIncorrectSize},              // position without end byte
      {B({0x81, 0x02}), QZBIncorrectSize},              // position cut short
      {B({0x81, 0x82, 'x'}), QZBCheckFailed},           // neither end
      {B({0x81, 0x81, 'b', 0x82, 'b'}), QZBSuccess},    // entries past the count are left
      {B({0x00}), QZBIncorrectSize},                    // count cut short
  };
  for (const Case& c : cases) {
    QZGraphMol mol = Heptane();
    QZSystem::QZErrorCapture capture;
    EXPECT_EQ(ReadRotor(*mol, c.payload), c.result) << testing::PrintToString(c.payload);
  }
  QZGraphMol mol = Heptane();
  // No payload at all counts as success, unlike the lone byte 0x00 above, whose count never gets
  // its closing high bit.
  EXPECT_EQ(ReadRotor(*mol, ""), QZBSuccess);
}

}  // namespace
}  // namespace QZChem
