// What molecules carry beside atoms and bonds, in binary records: SD, PDB and CIF entry
// lists, residues, groups with their data and reaction roles, at graph level and per
// conformer; exact bytes where the layout matters, and how damaged records fail.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_data_records.h"
#include "chem/binary/mol_records.h"
#include "chem/model/atom.h"
#include "chem/model/cif_block.h"
#include "chem/model/group.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/model/mol_factory.h"
#include "mol_data_compare.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::B;
using Testing::BuildMCMol;
using Testing::BuildMol;
using Testing::Canonical;
using Testing::ChemHandler;
using Testing::Confs;
using Testing::Drain;
using Testing::Input;
using Testing::Smiles;
using Testing::Written;

// What one writer writes for a molecule.
template <class Fxn, class Mol>
std::string WriteWith(const Mol& mol) {
  // Runs one writer alone, so its bytes can be compared without the rest of a molecule's record. A
  // writer with nothing to write still has to return true, and the result is then an empty string.
  return Written([&](auto& out) { ASSERT_TRUE(Fxn().Write(out, mol, *ChemHandler())); });
}

// Reads one record (tag, length, payload) with a reader.
template <class Fxn, class Mol>
QZBReturn ReadWith(const std::string& record, Mol& mol) {
  // Takes the head off first, because Read expects the stream to stand at the payload and gets the
  // length as an argument. The molecule must already have the atoms or conformers that the payload
  // refers to.
  auto in = Input(record);
  std::string tag;
  std::uint8_t code = 0;
  std::uint64_t length = 0;
  EXPECT_EQ(QZBReadRecordHead(*in, tag, code, length), QZBSuccess);
  EXPECT_EQ(tag, Fxn().GetTag());
  return Fxn().Read(*in, mol, length, *ChemHandler());
}

// A record of the tag around the payload.
std::string Record(const char* tag, const std::string& payload) {
  return Written([&](auto& out) {
    QZBWriteTag(out, tag);
    QZBWriteDataLength(out, static_cast<std::uint64_t>(payload.size()));
    out.write(payload.data(), payload.size());
  });
}

std::string Write(const QZMolBase& mol) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryObjectByType(out, mol, *ChemHandler())); });
}

QZBReturn Read(const std::string& bytes, QZMolBase& mol) {
  auto in = Input(bytes);
  return QZReadBinaryMolecule(*in, mol, *ChemHandler());
}

std::string WriteMC(const QZMCMolBase& mol) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryMCMolecule(out, mol, *ChemHandler())); });
}

QZBReturn ReadMC(const std::string& bytes, QZMCMolBase& mol) {
  auto in = Input(bytes);
  return QZReadBinaryMCMolecule(*in, mol, *ChemHandler());
}

using Pairs = Testing::TextPairs;
using Testing::PairsOf;
using Testing::SDPairs;

// ---------------------------------------------------------------- entry lists

TEST(EntryListTest, PairsAreWrittenInOrderAndReadBack) {
  QZGraphMol none = Smiles("CC");
  EXPECT_EQ(WriteWith<QZMolSDDataWriteFxn>(*none), "");

  QZGraphMol mol = Smiles("CC");
  // The smallest entry: 0 says that the name follows as text, 0x81 is its length 1, then comes k,
  // and the value is just a length of 0.
  QZAddSDData(*mol, "k", "");
  // Tag 24, length 4, the entry "k" by name and the empty value's length 0x80.
  EXPECT_EQ(WriteWith<QZMolSDDataWriteFxn>(*mol), B({24, 0x84, 0, 0x81, 'k', 0x80}));

  // The key k is added twice with another key between, which shows that the list is neither sorted
  // nor merged by key.
  QZAddSDData(*mol, "QZMolTitle", "t");
  QZAddSDData(*mol, "k", "second");
  const std::string bytes = WriteWith<QZMolSDDataWriteFxn>(*mol);
  // A built-in name is its code byte.
  EXPECT_NE(bytes.find(B({25, 0x81, 't'})), std::string::npos);

  QZGraphMol back = Smiles("CC");
  EXPECT_EQ(ReadWith<QZMolSDDataReadFxn>(bytes, *back), QZBSuccess);
  const Pairs expected = {{"k", ""}, {"QZMolTitle", "t"}, {"k", "second"}};
  EXPECT_EQ(SDPairs(*back), expected);
  // Reading again appends.
  EXPECT_EQ(ReadWith<QZMolSDDataReadFxn>(bytes, *back), QZBSuccess);
  EXPECT_EQ(SDPairs(*back).size(), 6u);
}

TEST(EntryListTest, PDBPairsAndTheCIFHeader) {
  QZGraphMol mol = Smiles("C");
  QZAddPDBData(*mol, "HEADER", "x");
  QZAppendCIFBlock(*mol, "data_a\n");
  const std::string cif = WriteWith<QZMolCIFBlockWriteFxn>(*mol);
  const std::string name = "CIFBlockTagData";
  // The block is an entry list with one entry: 0x8F stands for the 15 letters of the name, 0x87
  // for the 7 characters of the text with its line end.
  EXPECT_EQ(cif, Record("QZMolCIFBlock", B({0, 0x8F}) + name + B({0x87}) + "data_a\n"));

  // Two entries in one record make one text.
  const std::string two = Record("QZMolCIFBlock", B({0, 0x8F}) + name + B({0x82}) + "ab" + B({0, 0x81, 'z', 0x81}) + "c");
  QZGraphMol back = Smiles("C");
  EXPECT_EQ(ReadWith<QZMolCIFBlockReadFxn>(two, *back), QZBSuccess);
  EXPECT_EQ(QZGetCIFBlock(*back), "abc");

  QZGraphMol whole;
  EXPECT_EQ(Read(Write(*mol), *whole), QZBSuccess);
  EXPECT_EQ(QZGetCIFBlock(*whole), "data_a\n");
  EXPECT_EQ(PairsOf(QZGetPDBDataPairCopies(*whole)), (Pairs{{"HEADER", "x"}}));
  // PDB pairs and the CIF text are kept apart from SD data: neither turns up as an SD pair after
  // the round trip.
  EXPECT_FALSE(QZHasSDData(*whole));
}

TEST(EntryListTest, DamagedLists) {
  // pairsKept counts the whole pairs in front of the damage, which a failing read leaves on the
  // molecule.
  struct Case {
    std::string payload;
    QZBReturn result;
    std::size_t pairsKept;
  };
  // The high bit marks the last byte of a length. A lone 0x01 promises another byte, so that
  // length is cut short, and the run of zero bytes in the last row does not end one either.
  const Case cases[] = {
      {B({0, 0x81, 'a', 0x81, 'x', 0, 0x81, 'b'}), QZBReadTagFailed, 1},     // tag without a value
      {B({0, 0x81, 'a', 0x81, 'x', 0, 0x81, 'b', 0x01}), QZBIncorrectSize, 1},  // length cut short
      {B({0, 0x81, 'a', 0x85, 'x'}), QZBIncorrectSize, 0},                    // value past the end
      {B({0, 0x80}), QZBReadTagFailed, 0},                                   // empty name
      {B({127, 0x80}), QZBReadTagFailed, 0},                                 // code without a name
      {B({0, 0x81, 'a', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), QZBIncorrectSize, 0},
  };
  for (const Case& c : cases) {
    QZSystem::QZErrorCapture capture;
    QZGraphMol mol = Smiles("C");
    EXPECT_EQ(ReadWith<QZMolSDDataReadFxn>(Record("QZMolSDData", c.payload), *mol), c.result);
    EXPECT_EQ(SDPairs(*mol).size(), c.pairsKept);
  }
}

TEST(EntryListTest, ConformerLevel) {
  auto mol = BuildMCMol(1, {6, 8}, {{0, 1}});
  mol->NewConf();
  mol->NewConf();
  const std::vector<QZConfBase*> confs = Confs(*mol);
  ASSERT_EQ(confs.size(), 3u);
  QZAddSDData(*confs[1], "k", "v");
  const std::string bytes = WriteWith<QZMCMolConfSDDataWriteFxn>(*mol);
  // The 0x81 after the length is the conformer's position, 1, and its entries follow: 1 + 5 = 6
  // bytes, hence 0x86. Conformers 0 and 2 have no data and leave no trace in the record.
  EXPECT_EQ(bytes, B({15, 0x86, 0x81, 0, 0x81, 'k', 0x81, 'v'}));

  // A conformer is named by its position, so the target needs the same three conformers for the
  // data to land in the right place.
  auto back = BuildMCMol(1, {6, 8}, {{0, 1}});
  back->NewConf();
  back->NewConf();
  EXPECT_EQ(ReadWith<QZMCMolConfSDDataReadFxn>(bytes, *back), QZBSuccess);
  const std::vector<QZConfBase*> read = Confs(*back);
  EXPECT_FALSE(QZHasSDData(*read[0]));
  EXPECT_EQ(SDPairs(*read[1]), (Pairs{{"k", "v"}}));
  EXPECT_FALSE(QZHasSDData(*read[2]));

  // Position 7 of three conformers.
  EXPECT_EQ(ReadWith<QZMCMolConfSDDataReadFxn>(B({15, 0x84, 0x87, 0, 0x81, 'k', 0x80}), *back), QZBNoParentClass);
  EXPECT_EQ(SDPairs(*read[1]).size(), 1u);
  EXPECT_FALSE(QZHasSDData(*read[2]));
}

// ---------------------------------------------------------------- residues

QZResidue SampleResidue(const std::string& chain, const std::string& entity) {
  // The fields get distinct values, so that swapped or dropped ones show up. 0.5 and 12.25 are
  // exact in binary, which lets the floats be compared for equality, and the four bytes of the
  // secondary structure differ, so a wrong byte order changes it.
  QZResidue residue;
  residue.SetName("ALA");
  residue.SetOccupancy(0.5f);
  residue.SetBFactor(12.25f);
  residue.SetResidueNumber(-7);
  residue.SetSerialNumber(1234);
  residue.SetModelNumber(2);
  residue.SetFragmentNumber(3);
  residue.SetSecondaryStructure(0x01020304);
  residue.SetAltLoc('B');
  residue.SetInsertCode('C');
  residue.SetHetero(true);
  residue.SetSeqIndex(9);
  residue.SetChainID(chain);
  residue.SetSubChainID("sub");
  residue.SetEntityID(entity);
  return residue;
}

void ExpectSameResidue(const QZResidue& a, const QZResidue& b) { EXPECT_EQ(Testing::ResidueDifference(a, b), ""); }

TEST(ResidueRecordTest, EveryAtomGetsAnEntryAndVersion3Wins) {
  QZGraphMol mol = Smiles("CCO");
  const QZResidue residue = SampleResidue("A", "E1");
  // One atom of three has a residue. The record still has an entry for each atom, and the other
  // two come back with the default residue.
  QZAtomSetResidue(*Atoms(*mol)[1], residue);
  EXPECT_EQ(WriteWith<QZMolResidueWriteFxnV3>(*Smiles("CCO")), "");

  const std::string bytes = Write(*mol);
  const std::string v3 = WriteWith<QZMolResidueWriteFxnV3>(*mol);
  const std::string v2 = WriteWith<QZMolResidueWriteFxnV2>(*mol);
  // Version 3 stands directly before version 2. The order matters because a residue reader stops
  // at an atom that already has a residue, so the record read first decides.
  ASSERT_NE(bytes.find(v3 + v2), std::string::npos);

  QZGraphMol back;
  ASSERT_EQ(Read(bytes, *back), QZBSuccess);
  for (const QZAtomBase* atom : Atoms(*back)) EXPECT_TRUE(QZHasResidue(*atom));
  ExpectSameResidue(QZAtomGetResidue(*Atoms(*back)[0]), QZGetDefaultResidue());
  ExpectSameResidue(QZAtomGetResidue(*Atoms(*back)[1]), residue);

  // Without the version 3 record the entity strings are the default.
  QZGraphMol fromV2 = Smiles("CCO");
  ASSERT_EQ(ReadWith<QZMolResidueReadFxnV2>(v2, *fromV2), QZBSuccess);
  QZResidue expected = residue;
  expected.SetEntityID(" ");
  ExpectSameResidue(QZAtomGetResidue(*Atoms(*fromV2)[1]), expected);
  // A second record stops at the first atom with a residue.
  ASSERT_EQ(ReadWith<QZMolResidueReadFxnV3>(v3, *fromV2), QZBSuccess);
  // The version 3 record holds E1, so the blank entity still found here shows that nothing was
  // overwritten, though the read reports success.
  ExpectSameResidue(QZAtomGetResidue(*Atoms(*fromV2)[1]), expected);
}

TEST(ResidueRecordTest, Version1AndPayloadEnds) {
  // One atom: name "GLY", floats 1 and 2, five integers, alternate location, chain,
  // insertion code, hetero flag.
  std::string entry = std::string("GLY") + '\0' + B({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40});
  // Each integer takes four bytes with the lowest first, as the order byte 1 at the front of the
  // payload says. The 5 becomes the residue number, the 7 the model number and the 9 the secondary
  // structure.
  for (int value : {5, 6, 7, 8, 9}) entry += B({value, 0, 0, 0});
  entry += "aXi" + B({1});
  QZGraphMol mol = Smiles("C");
  ASSERT_EQ(ReadWith<QZMolResidueReadFxn>(Record("QZMolResidue", B({1, 0x3F}) + entry), *mol), QZBSuccess);
  const QZResidue& residue = QZAtomGetResidue(*Atoms(*mol)[0]);
  EXPECT_EQ(residue.GetName(), "GLY");
  EXPECT_EQ(residue.GetOccupancy(), 1.0f);
  EXPECT_EQ(residue.GetBFactor(), 2.0f);
  EXPECT_EQ(residue.GetResidueNumber(), 5);
  EXPECT_EQ(residue.GetSecondaryStructure(), 9);
  EXPECT_EQ(residue.GetAltLoc(), 'a');
  EXPECT_EQ(residue.GetChainID(), "X");
  EXPECT_EQ(residue.GetInsertCode(), 'i');
  EXPECT_TRUE(residue.IsHetero());
  // Version 1 has no place for the index, the subchain or the entity, so these keep their
  // defaults: -1 and blanks.
  EXPECT_EQ(residue.GetSeqIndex(), -1);
  EXPECT_EQ(residue.GetSubChainID(), " ");
  EXPECT_EQ(residue.GetEntityID(), " ");

  // The other byte order.
  std::string swapped = std::string("GLY") + '\0' + B({0x3F, 0x80, 0, 0, 0x40, 0, 0, 0});
  // With the order byte 0 the highest byte comes first, for floats too: 1.0 is 0x3F 0x80 0 0 here
  // and was 0 0 0x80 0x3F above.
  for (int value : {5, 6, 7, 8, 9}) swapped += B({0, 0, 0, value});
  swapped += "aXi" + B({0});
  QZGraphMol other = Smiles("C");
  ASSERT_EQ(ReadWith<QZMolResidueReadFxn>(Record("QZMolResidue", B({0, 0}) + swapped), *other), QZBSuccess);
  EXPECT_EQ(QZAtomGetResidue(*Atoms(*other)[0]).GetOccupancy(), 1.0f);
  EXPECT_EQ(QZAtomGetResidue(*Atoms(*other)[0]).GetModelNumber(), 7);

  struct Case {
    std::string smiles, payload;
    QZBReturn result;
  };
  // The GLY entry is 4 + 8 + 20 + 3 + 1 = 36 bytes. Entries are matched to atoms in order: one too
  // many is ignored, one too few is an error, and an entry that lacks its last byte counts as
  // missing.
  const Case cases[] = {
      {"C", B({1, 0x3F}) + entry + entry, QZBSuccess},  // an extra entry
      {"CC", B({1, 0x3F}) + entry, QZBIncorrectSize},   // fewer entries than atoms
      {"C", B({1, 0x3F}) + entry.substr(0, entry.size() - 1), QZBIncorrectSize},
      {"C", B({1, 0x3F}) + "GLY", QZBIncorrectSize},    // a name without NUL
      {"C", B({1}), QZBIncorrectSize},
  };
  for (const Case& c : cases) {
    QZGraphMol target = Smiles(c.smiles);
    EXPECT_EQ(ReadWith<QZMolResidueReadFxn>(Record("QZMolResidue", c.payload), *target), c.result);
  }
}

TEST(ResidueRecordTest, LongStringsAndHighNameBytesRoundTrip) {
  QZGraphMol mol = Smiles("CN");
  // 300 and 257 characters are more than one plain byte can count, so the lengths have to be
  // written in a longer form.
  QZResidue residue = SampleResidue(std::string(300, 'c'), std::string(257, 'e'));
  residue.SetName("\xC3\xA9");
  for (QZAtomBase* atom : Atoms(*mol)) QZAtomSetResidue(*atom, residue);
  QZGraphMol back;
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  for (const QZAtomBase* atom : Atoms(*back)) ExpectSameResidue(QZAtomGetResidue(*atom), residue);

  // A string length past the payload.
  std::string v2 = WriteWith<QZMolResidueWriteFxnV2>(*mol);
  QZGraphMol cut = Smiles("CN");
  // The last ten bytes of the record get a head of their own, so the reader starts in the middle
  // of an entry, and what it takes for an entry does not fit in the payload.
  EXPECT_EQ(ReadWith<QZMolResidueReadFxnV2>(Record("QZMolResidueV2", std::string(v2.end() - 10, v2.end())), *cut),
            QZBIncorrectSize);
}

TEST(ResidueRecordTest, SignedByteRangeText) {
  std::string message;
  EXPECT_TRUE(QZBCheckSignedByteRange(127, message));
  EXPECT_TRUE(QZBCheckSignedByteRange(-128, message));
  EXPECT_FALSE(QZBCheckSignedByteRange(200, message));
  EXPECT_EQ(message, "(int)200 is greater than the maximum (char)127");
  EXPECT_FALSE(QZBCheckSignedByteRange(-200, message));
  EXPECT_EQ(message, "(int)-200 is less than the minimum (char)-128");
}

// ---------------------------------------------------------------- groups

TEST(GroupRecordTest, AnAndGroupOnTwoAtoms) {
  QZGraphMol mol = Smiles("CCCC");
  const auto atoms = Atoms(*mol);
  mol->NewGroup(QZGroupType::MDLAnd, std::vector<QZAtomBase*>{atoms[0], atoms[2]});
  // Length 0x90 for 16, one group, byte-order flag 1, the type as the text "and", two atoms as
  // four-byte positions 0 and 2, and 0x80 for no bonds: 1 + 1 + 4 + 1 + 8 + 1 = 16.
  EXPECT_EQ(WriteWith<QZMolQZGroupBaseWriteFxn>(*mol),
            B({0x36, 0x90, 0x81, 0x01, 0x83, 0x61, 0x6E, 0x64, 0x82, 0, 0, 0, 0, 2, 0, 0, 0, 0x80}));
  // No group data: a count of 0.
  EXPECT_EQ(WriteWith<QZMolQZGroupPODWriteFxn>(*mol), Record("QZGroupPOD", B({0x80})));

  QZGraphMol back;
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  const auto groups = Drain(back->GetGroups());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->GetGroupType(), QZGroupType::MDLAnd);
  EXPECT_EQ(Testing::Indices(Drain(groups[0]->GetAtoms())), (std::vector<unsigned>{0, 2}));
  EXPECT_EQ(groups[0]->NumBonds(), 0u);
}

TEST(GroupRecordTest, OnlyStoredGroupsAndLiveMembersAreWritten) {
  QZGraphMol mol = Smiles("CCCCO");
  const auto atoms = Atoms(*mol);
  const auto bonds = Testing::Bonds(*mol);
  // Groups of type None and of type 6 are made like the others but are not stored, so their data
  // must not be stored either.
  QZGroupBase* none = mol->NewGroup(QZGroupType::None, std::vector<QZAtomBase*>{atoms[0]});
  QZGroupBase* six = mol->NewGroup(6, std::vector<QZAtomBase*>{atoms[0]});
  QZGroupBase* deleted = mol->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{atoms[1]});
  QZGroupBase* emptied = mol->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{atoms[4]});
  QZGroupBase* kept = mol->NewGroup(QZGroupType::Component, std::vector<QZAtomBase*>{atoms[0], atoms[3]},
                                    std::vector<QZBondBase*>{bonds[3]});
  ASSERT_TRUE(none && six && deleted && emptied && kept);
  mol->DeleteGroup(deleted);
  emptied->RemoveAtom(atoms[4]);
  // The data also goes on groups that are not written, so the data writer has to skip the same
  // groups as the group writer, or its positions would be off. The deleted group is left out
  // because its pointer is no longer to be used.
  for (QZGroupBase* group : {none, six, emptied, kept}) group->SetData<int>("n", 1);
  // Bonds 0 and 1 go, so positions shift: atom 3 moves to position 2, and bond 3 to position 1,
  // behind bond 2.
  mol->DeleteAtom(atoms[1]);  // its bonds go with it

  const std::string groups = WriteWith<QZMolQZGroupBaseWriteFxn>(*mol);
  // One group, "comp", atoms at positions 0 and 2 (atom 1 is deleted), bond 3 at 1.
  EXPECT_EQ(groups, B({0x36, 0x95, 0x81, 0x01, 0x84, 'c', 'o', 'm', 'p', 0x82, 0, 0, 0, 0, 2, 0, 0, 0, 0x81, 1, 0,
                       0, 0}));
  // Its data is the entry at position 0.
  const std::string data = WriteWith<QZMolQZGroupPODWriteFxn>(*mol);
  // The payload starts at byte 13, past a 0, the name length 0x8A, the ten letters of QZGroupPOD
  // and a one-byte record length.
  ASSERT_GT(data.size(), 15u);
  // One entry, for group position 0. Positions count the written groups, so kept is at 0 although
  // it was made last.
  EXPECT_EQ(data.substr(13, 2), B({0x81, 0x80}));

  QZGraphMol back;
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  const auto read = Drain(back->GetGroups());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->GetGroupType(), QZGroupType::Component);
  EXPECT_EQ(Testing::Indices(Drain(read[0]->GetAtoms())), (std::vector<unsigned>{0, 2}));
  EXPECT_EQ(Drain(read[0]->GetBonds()).size(), 1u);
  EXPECT_EQ(read[0]->GetData<int>("n"), 1);
  EXPECT_EQ(Atoms(*back)[2]->GetAtomicNum(), 6u);
}

TEST(GroupRecordTest, DamagedGroupRecords) {
  struct Case {
    std::string payload;
    QZBReturn result;
    unsigned groupsMade;
  };
  const std::string andGroup = B({0x83, 'a', 'n', 'd', 0x81, 1, 0, 0, 0, 0x80});
  // The byte after the count is the byte-order flag, which is not needed when the count is 0. A
  // count of 2 with one group behind it fails, but the group already read stays. A group without
  // members is passed over as a success.
  const Case cases[] = {
      {B({0x80}), QZBSuccess, 0},
      {B({0x81, 1}) + andGroup, QZBSuccess, 1},
      {B({0x82, 1}) + andGroup, QZBIncorrectSize, 1},                         // count above the groups
      {B({0x81, 1, 0x83, 'x', 'y', 'z', 0x81, 1, 0, 0, 0, 0x80}), QZBIncorrectSize, 0},  // unknown type
      {B({0x81, 1, 0x83, 'a', 'n', 'd', 0x81, 9, 0, 0, 0, 0x80}), QZBIncorrectSize, 0},  // no atom there
      {B({0x81, 1, 0x83, 'a', 'n', 'd', 0x85, 1, 0, 0, 0, 0x80}), QZBIncorrectSize, 0},  // more atoms than exist
      {B({0x81, 1, 0x83, 'a', 'n', 'd', 0x83, 1, 0, 0, 0}), QZBIncorrectSize, 0},        // positions cut short
      {B({0x81, 1, 0x83, 'a', 'n', 'd', 0x80, 0x80}), QZBSuccess, 0},                   // empty: nothing made
      {B({0x81, 0}) + B({0x83, 'a', 'n', 'd', 0x81, 0, 0, 0, 1, 0x80}), QZBSuccess, 1},  // other byte order
  };
  for (const Case& c : cases) {
    QZSystem::QZErrorCapture capture;
    QZGraphMol mol = Smiles("CCC");
    EXPECT_EQ(ReadWith<QZMolQZGroupBaseReadFxn>(Record("QZGroup", c.payload), *mol), c.result) << c.payload.size();
    EXPECT_EQ(mol->NumGroups(), c.groupsMade);
  }

  // Group data naming a group that does not exist.
  QZGraphMol mol = Smiles("CCC");
  // With one group on the molecule 0x80 is the one valid position, so 0x81 in the first record
  // below names a group that is not there. The second record has the right position but claims 5
  // data bytes where 2 are left.
  mol->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{Atoms(*mol)[0]});
  EXPECT_EQ(ReadWith<QZMolQZGroupPODReadFxn>(Record("QZGroupPOD", B({0x81, 0x81, 0x82, 1, 0x3F})), *mol),
            QZBIncorrectSize);
  EXPECT_EQ(ReadWith<QZMolQZGroupPODReadFxn>(Record("QZGroupPOD", B({0x81, 0x80, 0x85, 1, 0x3F})), *mol),
            QZBIncorrectSize);
  EXPECT_EQ(ReadWith<QZMolQZGroupPODReadFxn>(Record("QZGroupPOD", B({0x81, 0x80, 0x82, 1, 0x3F})), *mol),
            QZBSuccess);
}

TEST(GroupRecordTest, ConformerGroups) {
  auto mol = BuildMCMol(1, {6, 6, 8}, {{0, 1}, {1, 2}});
  mol->NewConf();
  const auto confs = Confs(*mol);
  const auto atoms = Atoms(*mol);
  confs[1]->NewGroup(QZGroupType::MDLOr, std::vector<QZAtomBase*>{atoms[1]});
  // The active conformer (the first) has none: nothing is written.
  EXPECT_EQ(WriteWith<QZMCMolQZGroupBaseWriteFxn>(*mol), "");
  EXPECT_EQ(WriteWith<QZMCMolQZGroupPODWriteFxn>(*mol), "");

  // The group writers go by the active conformer: the groups are the same as before, and making
  // conformer 1 active is what brings the record out.
  mol->SetActive(confs[1]);
  const std::string groups = WriteWith<QZMCMolQZGroupBaseWriteFxn>(*mol);
  // The conformer position 0x81 comes before the group count. What follows has the layout of the
  // graph-level record, and the whole payload is 12 bytes, hence 0x8C.
  EXPECT_EQ(groups, B({0x36, 0x8C, 0x81, 0x81, 0x01, 0x82, 'o', 'r', 0x81, 1, 0, 0, 0, 0x80}));
  EXPECT_EQ(WriteWith<QZMCMolQZGroupPODWriteFxn>(*mol), Record("QZGroupPOD", B({0x81, 0x80})));
  // The graph-level writers leave a multi-conformer molecule alone.
  EXPECT_EQ(WriteWith<QZMolQZGroupBaseWriteFxn>(static_cast<const QZMolBase&>(*mol)), "");

  auto back = BuildMCMol(1, {6, 6, 8}, {{0, 1}, {1, 2}});
  back->NewConf();
  // The conformer is found by the position in the record and not by being active: back has had no
  // SetActive call.
  ASSERT_EQ(ReadWith<QZMCMolQZGroupBaseReadFxn>(groups, *back), QZBSuccess);
  const auto read = Confs(*back);
  EXPECT_EQ(read[0]->NumGroups(), 0u);
  ASSERT_EQ(read[1]->NumGroups(), 1u);
  EXPECT_EQ(Testing::Indices(Drain(Drain(read[1]->GetGroups())[0]->GetAtoms())), std::vector<unsigned>{1});

  // Conformer 5 of two.
  std::string wrong = groups;
  // Byte 2 is the conformer position, after the one-byte tag and the one-byte length.
  wrong[2] = static_cast<char>(0x85);
  EXPECT_EQ(ReadWith<QZMCMolQZGroupBaseReadFxn>(wrong, *back), QZBNoParentClass);
  EXPECT_EQ(read[0]->NumGroups(), 0u);
  EXPECT_EQ(read[1]->NumGroups(), 1u);
}

// ---------------------------------------------------------------- reaction roles

TEST(RxnComponentTest, RolesAndMaps) {
  QZGraphMol mol = Smiles("CC");
  // The reaction flag alone is enough for a record, even with no roles or maps set. Without the
  // flag nothing is written, as checked further down.
  mol->SetRxn(true);
  // The last two bytes are the role array and the map array, both empty because neither atom has a
  // value.
  EXPECT_EQ(WriteWith<QZMolRxnComponentWriteFxn>(*mol), Record("QZMolRxnComponent", B({0x81, 1, 0x80, 0x80})));
  QZGraphMol back = Smiles("CC");
  ASSERT_EQ(ReadWith<QZMolRxnComponentReadFxn>(WriteWith<QZMolRxnComponentWriteFxn>(*mol), *back), QZBSuccess);
  EXPECT_TRUE(back->IsRxn());
  for (const QZAtomBase* atom : Atoms(*back)) {
    EXPECT_EQ(atom->GetRxnRole(), 0u);
    EXPECT_EQ(atom->GetMapIdx(), 0u);
    EXPECT_FALSE(atom->HasData(QZSystem::QZTagRxnRole));
  }
  EXPECT_EQ(WriteWith<QZMolRxnComponentWriteFxn>(*Smiles("CC")), "");

  QZGraphMol wrong = Smiles("CC");
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(ReadWith<QZMolRxnComponentReadFxn>(
                Record("QZMolRxnComponent", B({0x81, 1, 0x84, 1, 0, 0, 0, 0x80})), *wrong),
            QZBIncorrectSize);
  // The flag is set before the arrays are checked, so it stays on the molecule after the failure.
  EXPECT_TRUE(wrong->IsRxn());
  EXPECT_EQ(capture.Text(), "size of atom role array appears to be corrupt");
  EXPECT_EQ(ReadWith<QZMolRxnComponentReadFxn>(Record("QZMolRxnComponent", B({0x80, 1, 0x80, 0x80})), *wrong),
            QZBIncorrectSize);
  EXPECT_EQ(ReadWith<QZMolRxnComponentReadFxn>(
                Record("QZMolRxnComponent", B({0x81, 1, 0x80, 0x84, 1, 0, 0, 0})), *wrong),
            QZBIncorrectSize);
}

// SMILES with stereo groups and reactions keep them through a whole record.
TEST(MolDataRoundTripTest, StereoGroupsAndReactions) {
  // The parts between bars put atoms into stereo groups by index: a for absolute, & for and, o for
  // or. The last reaction has an agent between its two > signs, so all three roles occur.
  for (const char* smiles : {"C[C@H](O)[C@@H](C)F |a:1,&1:3|", "C[C@H](O)[C@@H](C)F |o1:1,o2:3|",
                             "[CH3:1][OH:2]>>[CH2:1]=[O:2]", "CC>>CC", "CC.O>[Pt]>CCO"}) {
    // Read with the extensions after the blank.
    const QZSmilesParseOptions extended{false, false, false, true};
    QZGraphMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, smiles, &extended)) << smiles;
    QZGraphMol back;
    ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess) << smiles;
    EXPECT_EQ(Canonical(*back), Canonical(*mol)) << smiles;
    EXPECT_EQ(back->IsRxn(), mol->IsRxn()) << smiles;
    const auto a = Atoms(*mol);
    const auto b = Atoms(*back);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i]->GetRxnRole(), b[i]->GetRxnRole()) << smiles;
      EXPECT_EQ(a[i]->GetMapIdx(), b[i]->GetMapIdx()) << smiles;
    }
    // Guards the test itself: if the SMILES reader dropped the groups, both molecules would be
    // equally empty and the comparisons would pass. So the input must have groups exactly where
    // its text has a bar, and likewise a reaction where it has a >.
    EXPECT_EQ(!Testing::GroupSummary(*mol).empty(), std::strchr(smiles, '|') != nullptr) << smiles;
    EXPECT_EQ(mol->IsRxn(), std::strchr(smiles, '>') != nullptr) << smiles;
    EXPECT_EQ(Testing::CarriedDataDifference(*mol, *back), "") << smiles;

    // The same as a multi-conformer molecule: groups and roles go with its conformer.
    std::unique_ptr<QZMCMolBase> mc(QZNewMCMolCopy(*mol, 1));
    // The copy keeps the groups on its conformer, so the conformer and not the molecule is
    // compared, here and after the round trip.
    EXPECT_EQ(Testing::GroupSummary(*Confs(*mc)[0]), Testing::GroupSummary(*mol)) << smiles;
    std::unique_ptr<QZMCMolBase> mcBack(QZNewMCMol(1));
    ASSERT_EQ(ReadMC(WriteMC(*mc), *mcBack), QZBSuccess) << smiles;
    EXPECT_EQ(Testing::CarriedDataDifference(*Confs(*mcBack)[0], *mol), "") << smiles;
  }
}

// Data on every level of a multi-conformer molecule through its whole record.
TEST(MolDataRoundTripTest, MultiConformerMolecule) {
  auto mol = BuildMCMol(1, {6, 6, 8}, {{0, 1}, {1, 2}});
  mol->NewConf();
  mol->NewConf();
  const auto confs = Confs(*mol);
  const auto atoms = Atoms(*mol);
  QZAddSDData(*mol, "molecule", "m");
  // Conformers 0 and 2 share a key with different values and conformer 1 has none, so data that
  // lands on a neighbour is noticed.
  QZAddSDData(*confs[0], "a", "0");
  QZAddSDData(*confs[2], "a", "2");
  QZAddSDData(*confs[2], "b", "");
  QZAddPDBData(*confs[1], "REMARK", "1");
  QZAppendCIFBlock(*confs[2], "data_x\n");
  QZAtomSetResidue(*atoms[2], SampleResidue("B", "E"));
  // The first conformer is the active one, and without a group on it no conformer groups would be
  // written, as ConformerGroups shows.
  confs[0]->NewGroup(QZGroupType::MDLAbsolute, std::vector<QZAtomBase*>{atoms[1]});
  confs[2]->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{atoms[0], atoms[2]})->SetData<int>("n", 3);
  mol->SetRxn(true);
  atoms[0]->SetRxnRole(1);
  atoms[2]->SetMapIdx(4);

  const std::string bytes = WriteMC(*mol);
  std::unique_ptr<QZMCMolBase> back(QZNewMCMol(1));
  ASSERT_EQ(ReadMC(bytes, *back), QZBSuccess);
  EXPECT_EQ(Testing::CarriedDataDifference(*mol, *back), "");
  const auto read = Confs(*back);
  ASSERT_EQ(read.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Testing::CarriedDataDifference(*confs[i], *read[i]), "") << i;
  // The comparison above sees a group's type and members but not its data, so the value is checked
  // by itself.
  EXPECT_EQ(Drain(read[2]->GetGroups())[0]->GetData<int>("n"), 3);
  // Written again, the same bytes.
  EXPECT_EQ(WriteMC(*back), bytes);
}


}  // namespace
}  // namespace QZChem
