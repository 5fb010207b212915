// The graph molecule's record and its array records: what each writes and when, how a
// bad record fails, and molecules held as generic data of other objects.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mol_ct.h"
#include "chem/binary/mol_records.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"
#include "system/base_data.h"
#include "system/bit_vector.h"
#include "system/container.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::B;
using Testing::Bonds;
using Testing::Canonical;
using Testing::Smiles;
using Testing::ChemHandler;
using Testing::Input;
using Testing::KeptRecords;
using Testing::Written;

// ASSERT_TRUE needs a function returning void, which the lambda is. A failed assertion leaves only
// the lambda, and Write still returns the bytes written so far.
std::string Write(const QZMolBase& mol, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryObjectByType(out, mol, handler)); });
}

std::string Write(const QZMolBase& mol) { return Write(mol, *ChemHandler()); }

// What one child writer writes.
template <class Fxn>
std::string WriteChild(const QZMolBase& mol) {
  // Runs a single writer outside a whole molecule write, so the result is its bare record without
  // the enclosing molecule record, or an empty string if the writer has nothing to say.
  return Written([&](auto& out) { ASSERT_TRUE(Fxn().Write(out, mol, *ChemHandler())); });
}

// The entry point takes a whole molecule record as well as a bare child record. Tests of a single
// child therefore read it into a molecule that already has its atoms, usually one made by Smiles.
QZBReturn Read(const std::string& bytes, QZMolBase& mol) {
  auto in = Input(bytes);
  return QZReadBinaryMolecule(*in, mol, *ChemHandler());
}

// A whole molecule record around the given child records.
std::string MolRecord(const std::string& children) {
  // The length must be the exact byte count of the children, which is why they are passed in
  // ready-made. This lets a test choose which children appear and in what order.
  return Written([&](auto& out) {
    QZBWriteTag(out, "QZMolBase");
    QZBWriteDataLength(out, static_cast<std::uint64_t>(children.size()));
    out.write(children.data(), children.size());
  });
}

// Builds a record with a valid tag and length around any payload, so that tests can supply unknown
// tags or payloads of a wrong size.
std::string Child(const char* tag, const std::string& payload) {
  return Written([&](auto& out) {
    QZBWriteTag(out, tag);
    QZBWriteDataLength(out, static_cast<std::uint64_t>(payload.size()));
    out.write(payload.data(), payload.size());
  });
}

TEST(MolRecordsTest, TitleAndEmptyMolecules) {
  QZGraphMol mol;
  mol->SetTitle("abc");
  // The second byte is the payload length with the high bit set: 0x83 stands for three bytes. The
  // title is stored without a terminating NUL.
  EXPECT_EQ(WriteChild<QZMolTitleWriteFxn>(*mol), B({0x19, 0x83, 'a', 'b', 'c'}));
  // Without atoms, title or data, dimension 3: no record; dimension 0: only the dimension.
  QZGraphMol empty;
  empty->SetDimension(3);
  EXPECT_EQ(Write(*empty), "");
  empty->SetDimension(0);
  // The outer length of 3 covers exactly the one child: its tag, its length byte 0x81 and the
  // single dimension byte 0.
  EXPECT_EQ(Write(*empty), B({0x0A, 0x83, 0x20, 0x81, 0x00}));
  QZGraphMol back;
  ASSERT_EQ(Read(Write(*empty), *back), QZBSuccess);
  EXPECT_EQ(back->GetDimension(), 0u);
  // A molecule record without a dimension child is three-dimensional.
  QZGraphMol flat;
  // Set to 2 beforehand so that the 3 found afterwards can only come from the read.
  flat->SetDimension(2);
  ASSERT_EQ(Read(MolRecord(Child("QZMolTitle", "x")), *flat), QZBSuccess);
  EXPECT_EQ(flat->GetDimension(), 3u);
  EXPECT_STREQ(flat->GetTitle(), "x");
}

TEST(MolRecordsTest, EnergiesThatAreNotWritten) {
  QZGraphMol mol = Smiles("C");
  // Both zeros, NaN and a value that becomes zero when rounded to a float all produce no record.
  for (const double energy : {0.0, -0.0, std::nan(""), 1e-60}) {
    mol->SetEnergy(energy);
    EXPECT_EQ(WriteChild<QZMolEnergyWriteFxn>(*mol), "") << energy;
  }
  mol->SetEnergy(-1.5);
  const std::string record = WriteChild<QZMolEnergyWriteFxn>(*mol);
  // The payload is five bytes: the marker 0x3F and a four-byte value. The value -1.5 is exact in a
  // float, so the comparison after reading can be exact too.
  EXPECT_EQ(record.substr(0, 3), B({0x28, 0x85, 0x3F}));
  QZGraphMol back = Smiles("C");
  ASSERT_EQ(Read(record, *back), QZBSuccess);
  EXPECT_EQ(back->GetEnergy(), -1.5);
  // Swapped bytes under another marker; a wrong length.
  QZGraphMol swapped = Smiles("C");
  // The last four bytes of the record are its value. Taken in reverse and put behind the marker
  // 0x00 instead of 0x3F, they must still read as -1.5.
  ASSERT_EQ(Read(B({0x28, 0x85, 0x00}) + std::string{record.rbegin(), record.rbegin() + 4}, *swapped), QZBSuccess);
  EXPECT_EQ(swapped->GetEnergy(), -1.5);
  // A payload of four bytes is the marker and only three bytes of value.
  EXPECT_EQ(Read(B({0x28, 0x84, 0x3F, 0, 0, 0}), *swapped), QZBIncorrectSize);
  QZGraphMol none;
  none->SetEnergy(2.0);
  // An energy that would otherwise be written is left out when the molecule has no atoms.
  EXPECT_EQ(WriteChild<QZMolEnergyWriteFxn>(*none), "");
}

TEST(MolRecordsTest, CoordinatesAndDimension) {
  QZGraphMol mol = Smiles("CCO");
  // Atoms whose coordinates were never set give no record.
  EXPECT_EQ(WriteChild<QZMolFloatCoordWriteFxn>(*mol), "");
  const float negativeZero[3] = {-0.0f, 0.0f, 0.0f};
  // Setting one atom is enough for a record, even though its values all compare equal to zero.
  mol->SetCoords(Atoms(*mol)[1], negativeZero);
  const std::string record = WriteChild<QZMolFloatCoordWriteFxn>(*mol);
  // Tag and length take two bytes and the marker one. The other 36 are three floats of four bytes
  // for each of three atoms, so the atoms that were not set are stored as well.
  EXPECT_EQ(record.size(), 2u + 1u + 36u);
  // Dimension 2: the coordinates, then the dimension byte; read back as 2.
  const float xyz[3] = {1.25f, -2.5f, 0.0f};
  mol->SetCoords(Atoms(*mol)[0], xyz);
  mol->SetDimension(2);
  const std::string bytes = Write(*mol);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), B({0x20, 0x81, 0x02}));
  QZGraphMol back;
  ASSERT_EQ(Read(bytes, *back), QZBSuccess);
  EXPECT_EQ(back->GetDimension(), 2u);
  float read[3];
  back->GetCoords(Atoms(*back)[1], read);
  // Negative zero compares equal to zero, so only the sign bit can show that it survived.
  EXPECT_TRUE(std::signbit(read[0]));
  back->GetCoords(Atoms(*back)[0], read);
  EXPECT_EQ(read[1], -2.5f);
  // Coordinates before the connection table; a two-byte dimension.
  QZSystem::QZErrorCapture capture;
  QZGraphMol early;
  // No atoms exist yet when the coordinates arrive, so their size cannot fit the molecule. The
  // order of the children within a molecule record therefore matters.
  EXPECT_EQ(Read(MolRecord(record + WriteChild<QZMolCTWriteFxn>(*mol)), early), QZBIncorrectSize);
  EXPECT_NE(capture.Text().find("size of coordinate array appears to be corrupt"), std::string::npos);
  QZGraphMol dim;
  EXPECT_EQ(Read(MolRecord(Child("QZMolDimension", B({2, 2}))), *dim), QZBIncorrectSize);
}

TEST(MolRecordsTest, AtomNamesAndTypes) {
  QZGraphMol mol = Smiles("CCO");
  EXPECT_EQ(WriteChild<QZMolAtomNamesWriteFxn>(*mol), "");
  Atoms(*mol)[0]->SetName("C1");
  Atoms(*mol)[2]->SetName("O2");
  // Names follow in atom order, each ended by a NUL. The unnamed middle atom is the lone second
  // NUL, which keeps O2 at position 2: 3 + 1 + 3 bytes make the length 0x87.
  EXPECT_EQ(WriteChild<QZMolAtomNamesWriteFxn>(*mol), B({0x11, 0x87, 'C', '1', 0, 0, 'O', '2', 0}));
  Atoms(*mol)[1]->SetType("C.3");
  QZGraphMol back;
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  EXPECT_STREQ(Atoms(*back)[2]->GetName(), "O2");
  EXPECT_STREQ(Atoms(*back)[1]->GetType(), "C.3");
  // A short payload names the first atom; a last name without NUL runs to the end.
  QZGraphMol part = Smiles("CCO");
  ASSERT_EQ(Read(B({0x11, 0x83, 'C', '1', 0}), *part), QZBSuccess);
  EXPECT_STREQ(Atoms(*part)[0]->GetName(), "C1");
  EXPECT_STREQ(Atoms(*part)[1]->GetName(), "");
  // The leading NUL is an empty name for atom 0, so XYZ falls to atom 1.
  ASSERT_EQ(Read(B({0x11, 0x84, 0, 'X', 'Y', 'Z'}), *part), QZBSuccess);
  EXPECT_STREQ(Atoms(*part)[1]->GetName(), "XYZ");
}

// The writers share what they find about a molecule's atom data only within one write of
// that molecule.
TEST(MolRecordsTest, EachWriteSeesItsOwnMoleculesAtomData) {
  QZGraphMol mol = Smiles("CCO");
  EXPECT_EQ(Write(*mol).find("QZMolAtomNames"), std::string::npos);
  Atoms(*mol)[0]->SetName("C1");
  QZGraphMol back;
  // The same molecule was written above before it had a name. A finding kept from that write would
  // lose C1 here.
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  EXPECT_STREQ(Atoms(*back)[0]->GetName(), "C1");
  // A molecule held by an atom of a molecule without names keeps its names.
  const unsigned tag = QZSystem::QZGetTagIdFromString("Fragment");
  QZGraphMol inner = Smiles("N");
  Atoms(*inner)[0]->SetName("N1");
  QZGraphMol outer = Smiles("CC");
  // The inner molecule is written while the outer write is still under way. One has a name and no
  // radius, the other a radius and no names, so findings leaking either way would show.
  Atoms(*outer)[0]->SetData<QZGraphMol>(tag, inner);
  Atoms(*outer)[1]->SetRadius(1.5);
  const std::string bytes = Write(*outer);
  // The nested molecule must appear byte for byte as it does when written alone.
  EXPECT_NE(bytes.find(Write(*inner)), std::string::npos);
  QZGraphMol outerBack;
  ASSERT_EQ(Read(bytes, *outerBack), QZBSuccess);
  EXPECT_STREQ(Atoms(*outerBack)[0]->GetName(), "");
  EXPECT_DOUBLE_EQ(Atoms(*outerBack)[1]->GetRadius(), 1.5);
}

TEST(MolRecordsTest, IntegerTypesNeedTheirWriteBits) {
  QZGraphMol mol = Smiles("CCO");
  Atoms(*mol)[1]->SetIntType(7);
  Bonds(*mol)[0]->SetIntType(-3);
  const std::string standard = Write(*mol);
  // This looks for the integer type tag byte anywhere in the record, so the test molecule must not
  // contain 0x23 for some other reason.
  EXPECT_EQ(standard.find(B({0x23})), std::string::npos);
  QZBinaryIOHandler all;
  QZSystem::QZBitVector features;
  // The feature set is the same hex string as the first argument below, with bits 9 and 10
  // switched on in addition. It is turned back into text because the setup function takes its
  // features as hex.
  features.FromHex("0000F87E");
  features.Resize(32);
  features.SetBitOn(9);
  features.SetBitOn(10);
  std::string text;
  features.ToHex(text);
  // Only the second string carries the two added bits. The first stays as it was.
  QZBinaryIOHandler::SetupChemHandlersFromFeatures(all, "0000F87E", text);
  const std::string withTypes = Write(*mol, all);
  QZGraphMol back;
  ASSERT_EQ(Read(withTypes, *back), QZBSuccess);  // the standard reader reads them
  EXPECT_EQ(Atoms(*back)[1]->GetIntType(), 7);
  EXPECT_EQ(Bonds(*back)[0]->GetIntType(), -3);
  QZSystem::QZErrorCapture capture;
  QZGraphMol two = Smiles("CC");
  // The five bytes have room for one four-byte integer after the first byte, but the molecule has
  // two atoms.
  EXPECT_EQ(Read(B({0x23, 0x85, 1, 1, 0, 0, 0}), *two), QZBIncorrectSize);
  EXPECT_NE(capture.Text().find("size of integer type array appears to be corrupt"), std::string::npos);
}

TEST(MolRecordsTest, ChargesAndRadii) {
  QZGraphMol mol = Smiles("CCO");
  Atoms(*mol)[2]->SetPartialCharge(-0.5);
  Atoms(*mol)[0]->SetRadius(1.7);
  QZGraphMol back;
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  EXPECT_EQ(Atoms(*back)[2]->GetPartialCharge(), -0.5);
  // Radii pass through a float, so 1.7 comes back as the nearest float and not as the double that
  // was set.
  EXPECT_EQ(Atoms(*back)[0]->GetRadius(), static_cast<double>(1.7f));
  // The rounding happens in the first write, so writing the read molecule again gives identical
  // bytes.
  EXPECT_EQ(Write(*back), Write(*mol));
  QZSystem::QZErrorCapture capture;
  QZGraphMol bad = Smiles("C");
  // The payload is the marker alone, with no radius for the single atom.
  EXPECT_EQ(Read(B({0x16, 0x81, 0x3F}), *bad), QZBIncorrectSize);
  EXPECT_NE(capture.Text().find("size of radii array appears to be corrupt"), std::string::npos);
}

TEST(MolRecordsTest, AtomAndBondData) {
  auto mol = std::make_unique<QZGraphMolecule>();
  // With 200 atoms a position can exceed 127 and no longer fits in one byte, which is the case
  // atom 150 tests.
  for (int i = 0; i < 200; ++i) mol->NewAtom(6);
  for (int i = 0; i + 1 < 200; ++i) mol->NewBond(Atoms(*mol)[i], Atoms(*mol)[i + 1], 1);
  Atoms(*mol)[150]->SetData<int>(QZSystem::QZGetTagIdFromString("Label"), 42);
  Bonds(*mol)[3]->SetData<int>(QZSystem::QZGetTagIdFromString("Label"), 9);
  const std::string atomRecord = WriteChild<QZMolAtomPODWriteFxn>(*mol);
  EXPECT_EQ(atomRecord.substr(0, 1), B({0x0C}));
  // Position 150 takes two bytes, the low seven bits first and the high bit set on the last: 0x16
  // is 22 and 0x81 is 1, and 22 + 1 * 128 = 150.
  EXPECT_NE(atomRecord.find(B({0x16, 0x81, 0x01, 0x3F})), std::string::npos);
  QZGraphMol back;
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  EXPECT_EQ(Atoms(*back)[150]->GetData<int>(QZSystem::QZGetTagIdFromString("Label")), 42);
  EXPECT_EQ(Bonds(*back)[3]->GetData<int>(QZSystem::QZGetTagIdFromString("Label")), 9);
  // A position equal to the count: 4 for atoms, 1 for bonds.
  QZGraphMol three = Smiles("CCO");
  // CCO has atoms 0 to 2 and bonds 0 to 1, so 0x83 (position 3) and, for bonds, 0x82 (position 2)
  // each lie one past the end.
  EXPECT_EQ(Read(B({0x0C, 0x83, 0x83, 0x01, 0x3F}), *three), QZBIncorrectSize);
  EXPECT_EQ(Read(B({0x0D, 0x83, 0x82, 0x01, 0x3F}), *three), QZBNoParentClass);
  // Position 2 is the last atom, so the same payload that fails for bonds is accepted for atoms.
  EXPECT_EQ(Read(B({0x0C, 0x83, 0x82, 0x01, 0x3F}), *three), QZBSuccess);
}

TEST(MolRecordsTest, MoleculeDataComesFirst) {
  QZGraphMol mol = Smiles("CCO");
  mol->SetData<int>(QZSystem::QZGetTagIdFromString("Label"), 11);
  const std::string bytes = Write(*mol);
  // Offset 2 is the first child only while the molecule's length fits in one byte, that is below
  // 128. A larger test molecule would move it.
  EXPECT_EQ(bytes.substr(2, 1), B({0x1F}));  // a "QZBase" record before the title and table
  QZGraphMol back;
  ASSERT_EQ(Read(bytes, *back), QZBSuccess);
  EXPECT_EQ(back->GetData<int>(QZSystem::QZGetTagIdFromString("Label")), 11);
  // Equal bytes show that the data also returns to its place ahead of the other children.
  EXPECT_EQ(Write(*back), bytes);
}

// Molecules with deleted atoms are written with dense positions.
TEST(MolRecordsTest, DeletedAtomsGiveDensePositions) {
  QZGraphMol mol = Smiles("OCC(N)CCl");
  Atoms(*mol)[3]->SetName("N3");
  Atoms(*mol)[5]->SetData<int>(QZSystem::QZGetTagIdFromString("Label"), 5);
  // The lists are taken afresh after this, so N moves from position 3 to 2 and Cl from 5 to 4. The
  // name and the data must move with their atoms.
  mol->DeleteAtom(Atoms(*mol)[0]);
  QZGraphMol back;
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  EXPECT_EQ(back->NumAtoms(), 5u);
  EXPECT_STREQ(Atoms(*back)[2]->GetName(), "N3");
  EXPECT_EQ(Atoms(*back)[4]->GetData<int>(QZSystem::QZGetTagIdFromString("Label")), 5);
  EXPECT_EQ(Atoms(*back)[4]->GetAtomicNum(), 17u);
}

TEST(MolRecordsTest, EntryPointCodes) {
  QZGraphMol mol;
  EXPECT_EQ(Read("", *mol), QZBReadTagFailed);
  // A tag byte with no length after it still counts as a failed tag at the entry point.
  EXPECT_EQ(Read(B({0x0A}), *mol), QZBReadTagFailed);
  EXPECT_EQ(Read(B({0x0A, 0x80}), *mol), QZBEndOfFile);
  // This differs from the case above only by a lone tag byte after the empty record, so the reader
  // must have gone on past that record to notice the missing length.
  EXPECT_EQ(Read(B({0x0A, 0x80, 0x0A}), *mol), QZBReadLengthFailed);
  // An unknown record is kept and written back.
  QZGraphMol kept = Smiles("C");
  // Reading is how the test gives the molecule an unknown record. The record then has to survive a
  // write and a second read unchanged.
  ASSERT_EQ(Read(Child("MyRecord", "xyz"), *kept), QZBSuccess);
  ASSERT_EQ(KeptRecords(*kept).size(), 1u);
  QZGraphMol again;
  ASSERT_EQ(Read(Write(*kept), *again), QZBSuccess);
  EXPECT_EQ(KeptRecords(*again), KeptRecords(*kept));
  // The first writer of the graph-molecule type writes.
  QZBinaryIOHandler none;
  // A handler without writers produces nothing, yet the write call must still return true, because
  // Write asserts that.
  EXPECT_EQ(Write(*kept, none), "");
}

TEST(MolRecordsTest, MoleculesHeldAsGenericData) {
  const unsigned tag = QZSystem::QZGetTagIdFromString("Fragment");
  QZSystem::QZContainer holder;
  QZGraphMol inner = Smiles("C[C@H](N)C(=O)O");
  inner->SetTitle("alanine");
  holder.AddData<QZGraphMol>(tag, inner);
  const auto handler = ChemHandler();
  // The container writer has to find the molecule's own writer through the handler, so the same
  // chemistry handler serves the outer object and the nested molecule, in writing and in reading.
  const std::string bytes =
      Written([&](auto& out) { ASSERT_TRUE(QZBinaryWriteObject<QZSystem::QZContainer>(out, holder, *handler)); });
  QZSystem::QZContainer back;
  auto in = Input(bytes);
  ASSERT_EQ(QZBinaryReadObject<QZSystem::QZContainer>(*in, back, *handler), QZBSuccess);
  ASSERT_TRUE(back.HasData(tag));
  const QZGraphMol& read = back.GetData<QZGraphMol>(tag);
  // The canonical SMILES includes stereo, so this also checks that the centre of alanine kept its
  // handedness.
  EXPECT_EQ(Canonical(*read), Canonical(*inner));
  EXPECT_STREQ(read->GetTitle(), "alanine");
  // A nested record of an unknown tag is kept on the attached molecule.
  QZGraphMol odd = Smiles("CC");
  ASSERT_EQ(Read(Child("MyRecord", "q"), *odd), QZBSuccess);
  QZSystem::QZContainer oddHolder;
  oddHolder.AddData<QZGraphMol>(tag, odd);
  const std::string oddBytes =
      Written([&](auto& out) { ASSERT_TRUE(QZBinaryWriteObject<QZSystem::QZContainer>(out, oddHolder, *handler)); });
  QZSystem::QZContainer oddBack;
  auto oddIn = Input(oddBytes);
  ASSERT_EQ(QZBinaryReadObject<QZSystem::QZContainer>(*oddIn, oddBack, *handler), QZBSuccess);
  // The kept record has passed through two layers, the molecule inside the container, and must be
  // attached to the molecule again after reading.
  EXPECT_EQ(KeptRecords(*oddBack.GetData<QZGraphMol>(tag)).size(), 1u);
}

}  // namespace
}  // namespace QZChem
