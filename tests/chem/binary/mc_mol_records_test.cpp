// The multi-conformer record: its children byte for byte, the Cartesian coordinate
// records, how bad records fail, compressed payloads, and multi-conformer molecules held
// as generic data.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "chem/binary/conf_coord_records.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/record_framing.h"
#include "chem/model/atom.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "mc_mol_test_util.h"
#include "mol_test_util.h"
#include "platform/buffer_codec.h"
#include "platform/half_float.h"
#include "qzb_test_util.h"
#include "system/base_data.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::B;
using Testing::Canonical;
using Testing::ChemHandler;
using Testing::Input;
using Testing::KeptRecords;
using Testing::NestedPayload;
using Testing::Record;
using Testing::Records;
using Testing::Tags;
using Testing::Written;

// A multi-conformer molecule of the kind read from SMILES, with one conformer per
// coordinate array (3 values per atom), energies 0, dimension 3.
QZMol Mc(const std::string& smiles, const std::vector<std::vector<double>>& confs = {}, unsigned kind = 1) {
  // The handle's kind selects the coordinate precision of the conformers, which in turn selects
  // the record they are written to.
  QZMol mol(kind);
  // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this function
  // has to return the molecule.
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  // Reading SMILES leaves a conformer behind. It is dropped so that the molecule holds exactly one
  // conformer per array; with no arrays given it stays.
  if (!confs.empty()) mol->DeleteConfs();
  // Only a pointer is passed, so an array shorter than 3 values per atom would be read past its
  // end.
  for (const auto& xyz : confs) mol->NewConf(xyz.data());
  return mol;
}

std::vector<QZConfBase*> Confs(const QZMCMolBase& mol) { return Testing::ConfList(mol); }

// The ASSERT sits in a void lambda: on failure it leaves the lambda, and the caller still gets the
// bytes written so far.
std::string Write(const QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryMCMolecule(out, mol, handler)); });
}

std::string Write(const QZMCMolBase& mol) { return Write(mol, *ChemHandler()); }

// Writes a single child record with no outer record around it, so a test can compare its exact
// bytes. Fxn is default constructed, and a writer that has nothing to store yields an empty
// string.
template <class Fxn>
std::string WriteChild(const QZMCMolBase& mol) {
  return Written([&](auto& out) { ASSERT_TRUE(Fxn().Write(out, mol, *ChemHandler())); });
}

// Reads into the molecule it is given instead of a new one. Tests rely on this to apply a bare
// child record to conformers that already exist, and to see what a failed read leaves behind.
QZBReturn Read(const std::string& bytes, QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  auto in = Input(bytes);
  return QZReadBinaryMCMolecule(*in, mol, handler);
}

QZBReturn Read(const std::string& bytes, QZMCMolBase& mol) { return Read(bytes, mol, *ChemHandler()); }

// A record of the tag around the payload.
std::string Framed(const char* tag, const std::string& payload) {
  // The length is taken from the payload itself, so the frame built here is consistent and any
  // damage under test lies inside the payload. Calls can be nested to build records within
  // records.
  return Written([&](auto& out) {
    QZBWriteTag(out, tag);
    QZBWriteDataLength(out, static_cast<std::uint32_t>(payload.size()));
    QZBWriteBytes(out, payload.data(), payload.size());
  });
}

std::string CapturedText(const QZSystem::QZErrorCapture& capture) { return capture.Text(); }

// ---------------------------------------------------------------- children byte for byte

TEST(MCMolRecordsTest, CartesianRecordsByPrecision) {
  // 0x8F frames 15 payload bytes: 0x81 for one conformer, 0x80 for active position 0, the order
  // byte 0x3F, then three 4-byte floats with the low byte first, so 1.0 is 00 00 80 3F.
  const QZMol single = Mc("C", {{1, 2, 3}});
  EXPECT_EQ(WriteChild<QZMCMolCartConfWriteFxn>(*single),
            B({0x10, 0x8F, 0x81, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40}));

  // Which record the molecule's precision chooses, and its order byte.
  struct Case {
    unsigned kind;
    const char* tag;
    std::uint8_t order;
    // Bytes per stored coordinate value, used for the expected payload size.
    std::size_t width;
  };
  // Kinds 2 and 3 share the double record. The half precision record has its own order byte, 0x01
  // instead of 0x3F.
  for (const Case& c : {Case{1, "QZMCMolCartConf", 0x3F, 4}, Case{2, "QZMCMolCartConfDouble", 0x3F, 8},
                        Case{3, "QZMCMolCartConfDouble", 0x3F, 8}, Case{4, "QZMCMolCartConfHalfFloat", 0x01, 2}}) {
    SCOPED_TRACE(c.kind);
    const QZMol mol = Mc("CO", {{1, 2, 3, 4, 5, 6}, {0.5, 0.25, 2, 8, 16, 32}}, c.kind);
    EXPECT_EQ(QZGetMCMolCoordPrecision(*mol), c.kind);
    const std::vector<Record> nested = Records(NestedPayload(Write(*mol)));
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0].tag, "QZMolBase");
    EXPECT_EQ(nested[1].tag, c.tag);
    // Appending the payload's own tail leaves just the first three bytes under test: two
    // conformers, active position 0 and the order byte.
    EXPECT_EQ(nested[1].payload, B({0x82, 0x80, c.order}) + nested[1].payload.substr(3));
    // Three header bytes, then 2 conformers of 2 atoms with 3 values each: 3 + 12 * 4 = 51 bytes
    // for floats, 99 for doubles and 27 for halves.
    EXPECT_EQ(nested[1].payload.size(), 3 + 2 * 2 * 3 * c.width);
  }
}

// The record names the active conformer by its position, also when OrderConfs has put
// the conformers out of index order.
TEST(MCMolRecordsTest, TheActiveConformerAfterOrderConfs) {
  QZMol mol = Mc("CO", {{1, 2, 3, 4, 5, 6}, {0.5, 0.25, 2, 8, 16, 32}, {7, 7, 7, 7, 7, 7}});
  const std::vector<QZConfBase*> confs = Confs(*mol);
  // The pointers collected before the reordering are used again below, so each conformer can be
  // made active in turn, including the one this call does not name.
  ASSERT_TRUE(mol->OrderConfs({confs[2], confs[0]}));
  for (QZConfBase* active : confs) {
    SCOPED_TRACE(active->GetIdx());
    ASSERT_TRUE(mol->SetActive(active));
    // The comparison walks both conformer lists side by side and requires the active one at the
    // same place in each, so a record that stored the conformer's index instead of its position
    // would fail here.
    Testing::ExpectRoundTrip(*mol, 1, *ChemHandler());
  }
}

TEST(MCMolRecordsTest, EnergiesDimensionsAndConformerData) {
  QZMol mol = Mc("C", {{0, 0, 0}, {1, 1, 1}});
  // Zero energies, dimension 3 and conformers without data are the defaults, and each of these
  // writers leaves its record out for them.
  EXPECT_EQ(WriteChild<QZMCMolConfEnergyWriteFxn>(*mol), "");
  EXPECT_EQ(WriteChild<QZMCMolConfDimensionWriteFxn>(*mol), "");
  EXPECT_EQ(WriteChild<QZMCMolConfPODWriteFxn>(*mol), "");
  Confs(*mol)[0]->SetEnergy(1.5);
  // One nonzero energy is enough to store them all. The 14 bytes (0x8E) are the flag, a 4-byte
  // count of 2, the marker 0x3F and two floats: 1.5 as 00 00 C0 3F, then 0.
  EXPECT_EQ(WriteChild<QZMCMolConfEnergyWriteFxn>(*mol),
            B({0x1E, 0x8E, 0x01, 0x02, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x00}));
  Confs(*mol)[1]->SetTitle("A");
  // 0x81 names conformer position 1, the only one that has data; conformer 0 takes no space. The
  // record ends with the title's length, 0x81, and its one byte, 0x41 for "A".
  EXPECT_EQ(WriteChild<QZMCMolConfPODWriteFxn>(*mol), B({0x0E, 0x87, 0x81, 0x01, 0x3F, 0x1A, 0x10, 0x81, 0x41}));

  QZMol three = Mc("C", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  Confs(*three)[1]->SetDimension(2);
  // One byte per conformer and no count of its own: the length 0x83 stands for three conformers,
  // with dimensions 3, 2 and 3.
  EXPECT_EQ(WriteChild<QZMCMolConfDimensionWriteFxn>(*three), B({0x21, 0x83, 0x03, 0x02, 0x03}));

  // Read back through the whole record.
  Confs(*mol)[1]->SetDimension(2);
  QZMol back(1);
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  const std::vector<QZConfBase*> confs = Confs(*back);
  ASSERT_EQ(confs.size(), 2u);
  EXPECT_EQ(confs[0]->GetEnergy(), 1.5);
  EXPECT_EQ(confs[1]->GetEnergy(), 0.0);
  EXPECT_FALSE(confs[0]->HasTitle());
  EXPECT_STREQ(confs[1]->GetTitle(), "A");
  EXPECT_EQ(confs[0]->GetDimension(), 3u);
  EXPECT_EQ(confs[1]->GetDimension(), 2u);
}

TEST(MCMolRecordsTest, EnergyAndDimensionReaders) {
  // The bare records below are applied to these two conformers, so their counts have to come to 2.
  const QZMol mol = Mc("C", {{0, 0, 0}, {1, 1, 1}});
  // A flag other than 1 reverses the count; the energies follow their own marker.
  ASSERT_EQ(Read(B({0x1E, 0x8E, 0x00, 0x00, 0x00, 0x00, 0x02, 0x3F, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0x3F}),
                 *mol),
            QZBSuccess);
  // The count bytes 00 00 00 02 were turned round to give 2, while 00 00 C0 3F was taken as it
  // stood because the energies' marker is 0x3F.
  EXPECT_EQ(Confs(*mol)[0]->GetEnergy(), 1.5);
  EXPECT_EQ(Confs(*mol)[1]->GetEnergy(), 1.0);
  // The opposite mix: flag 1 keeps the count as 02 00 00 00, and marker 0x00 reverses the
  // energies, so 3F C0 00 00 is 1.5 and 3F 80 00 00 is 1.0.
  ASSERT_EQ(Read(B({0x1E, 0x8E, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x3F, 0xC0, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00}),
                 *mol),
            QZBSuccess);
  EXPECT_EQ(Confs(*mol)[0]->GetEnergy(), 1.5);

  // Two energies need 1 + 4 + 1 + 2 * 4 = 14 bytes. The second case has 10 and the third 15, so a
  // payload too long by one byte is refused as well. In the last case the length says 2 but one
  // byte follows.
  const struct {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"count differs", B({0x1E, 0x8A, 0x01, 0x01, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xC0, 0x3F})},
      {"payload short of the count", B({0x1E, 0x8A, 0x01, 0x02, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xC0, 0x3F})},
      {"payload past the count", B({0x1E, 0x8F, 0x01, 0x02, 0x00, 0x00, 0x00, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"no count", B({0x1E, 0x82, 0x01, 0x02})},
      {"dimension count differs", B({0x21, 0x83, 0x03, 0x02, 0x03})},
      {"dimensions cut", B({0x21, 0x82, 0x03})},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(Read(b.bytes, *mol), QZBIncorrectSize);
  }
  // The overlong record carried zeros for both energies. The value is still 1.0, so a refused
  // record did not overwrite it.
  EXPECT_EQ(Confs(*mol)[1]->GetEnergy(), 1.0);
  // Dimension 0 is accepted as a value, although the default is 3.
  ASSERT_EQ(Read(B({0x21, 0x82, 0x02, 0x00}), *mol), QZBSuccess);
  EXPECT_EQ(Confs(*mol)[0]->GetDimension(), 2u);
  EXPECT_EQ(Confs(*mol)[1]->GetDimension(), 0u);
}

// ---------------------------------------------------------------- the Cartesian readers

std::string CartRecord(std::uint8_t count, std::uint8_t active, const std::vector<float>& values,
                       std::uint8_t order = 0x3F) {
  // Seven bits hold the number and the high bit marks the one-byte form, so count and active have
  // to stay below 128 here.
  std::string payload = B({0x80 | count, 0x80 | active, order});
  // The floats go in as they lie in memory, which agrees with order byte 0x3F when the host stores
  // the low byte first.
  payload.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
  return Framed("QZMCMolCartConf", payload);
}

// The number of conformers comes from the whole blocks present, 3 values per atom, not from the
// stated count. A mismatch shows in the return value, and the conformers that were read are kept.
TEST(MCMolRecordsTest, CartesianReaderCounts) {
  {
    SCOPED_TRACE("N = 2 with three blocks");
    QZMol mol = Mc("C");
    // Nine floats for one atom make three blocks. All three become conformers although the record
    // says 2, and the active position 1 is still honoured.
    EXPECT_EQ(Read(CartRecord(2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}), *mol), QZBIncorrectSize);
    ASSERT_EQ(mol->NumConfs(), 3u);
    EXPECT_EQ(mol->GetActive(), Confs(*mol)[1]);
    float xyz[3];
    Confs(*mol)[2]->GetCoords(xyz);
    EXPECT_EQ(xyz[2], 9.0f);
  }
  {
    SCOPED_TRACE("active index 7 of three");
    QZMol mol = Mc("C");
    // An active position past the end is not an error: the first conformer becomes active and the
    // read succeeds.
    EXPECT_EQ(Read(CartRecord(3, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9}), *mol), QZBSuccess);
    ASSERT_EQ(mol->NumConfs(), 3u);
    EXPECT_EQ(mol->GetActive(), Confs(*mol)[0]);
  }
  {
    SCOPED_TRACE("last block cut short");
    QZMol mol = Mc("C");
    // Five floats make one whole block and two values over. The partial block adds no conformer.
    EXPECT_EQ(Read(CartRecord(2, 0, {1, 2, 3, 4, 5}), *mol), QZBIncorrectSize);
    EXPECT_EQ(mol->NumConfs(), 1u);
  }
  {
    SCOPED_TRACE("no block");
    QZMol mol = Mc("C", {{1, 2, 3}, {4, 5, 6}});
    // The old conformers are gone by the time the lack of blocks is noticed. A single conformer of
    // dimension 0 takes their place, because a molecule must not be left with none.
    EXPECT_EQ(Read(CartRecord(0, 0, {}), *mol), QZBIncorrectSize);
    ASSERT_EQ(mol->NumConfs(), 1u);
    EXPECT_EQ(Confs(*mol)[0]->GetDimension(), 0u);
  }
  {
    SCOPED_TRACE("no order byte: conformers untouched");
    QZMol mol = Mc("C", {{1, 2, 3}, {4, 5, 6}});
    // The payload ends after count and active position. This is found before the existing
    // conformers are cleared, unlike in the case above.
    EXPECT_EQ(Read(Framed("QZMCMolCartConf", B({0x81, 0x80})), *mol), QZBIncorrectSize);
    EXPECT_EQ(mol->NumConfs(), 2u);
  }
  {
    SCOPED_TRACE("a molecule without atoms");
    QZMol mol(1);
    // Two equal records in a row, so half the total length is the place where the second one
    // starts.
    const std::string bytes = CartRecord(1, 0, {1, 2, 3}) + CartRecord(1, 0, {1, 2, 3});
    auto in = Input(bytes);
    // With no atoms there is no block size to divide the values by, so the record is refused for
    // want of a graph.
    EXPECT_EQ(QZReadBinaryMCMolecule(*in, *mol, *ChemHandler()), QZBNoParentClass);
    EXPECT_EQ(mol->NumConfs(), 1u);
    // The payload was passed over, not read: the next record follows.
    EXPECT_EQ(in->tell(), static_cast<int64_t>(bytes.size() / 2));
  }
  {
    SCOPED_TRACE("double values in the other byte order");
    QZMol mol = Mc("C", {}, 2);
    // Order byte 0x00 instead of 0x3F announces values with the high byte first; the loop below
    // shifts by 56, 48 and so on down to 0 to write them that way.
    std::string payload = B({0x81, 0x80, 0x00});
    for (const double v : {1.0, -2.5, 1e300}) {
      auto bits = std::bit_cast<std::uint64_t>(v);
      for (int i = 7; i >= 0; --i) payload.push_back(static_cast<char>(bits >> (8 * i)));
    }
    ASSERT_EQ(Read(Framed("QZMCMolCartConfDouble", payload), *mol), QZBSuccess);
    double xyz[3];
    mol->GetCoords(xyz);
    EXPECT_EQ(xyz[0], 1.0);
    EXPECT_EQ(xyz[1], -2.5);
    EXPECT_EQ(xyz[2], 1e300);
  }
}

// Coordinates are stored for the atoms that exist, in order, so a gap in the indices closes on
// reading and each remaining atom must keep its own coordinates.
TEST(MCMolRecordsTest, AtomsWithIndexGapsReadBackDense) {
  QZMol mol = Mc("CNOS", {{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13}});
  std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
  // One step from C, the first atom, to N at index 1. The iterator is not used again once its atom
  // is deleted.
  it->Next();
  mol->DeleteAtom(it->Target());  // N
  ASSERT_EQ(mol->NumAtoms(), 3u);
  // The highest index bound stays at 4 with 3 atoms left: this is the gap the test needs.
  ASSERT_EQ(mol->GetMaxAtomIdx(), 4u);
  QZMol back(1);
  ASSERT_EQ(Read(Write(*mol), *back), QZBSuccess);
  ASSERT_EQ(back->NumAtoms(), 3u);
  ASSERT_EQ(back->GetMaxAtomIdx(), 3u);
  const std::vector<QZConfBase*> confs = Confs(*back);
  ASSERT_EQ(confs.size(), 2u);
  float xyz[9];
  confs[1]->GetCoords(xyz);
  // The block of 11s belonged to the deleted N. Copying the first nine values without regard to
  // the gap would give 10, 11, 12.
  EXPECT_EQ(std::vector<float>(xyz, xyz + 9), (std::vector<float>{10, 10, 10, 12, 12, 12, 13, 13, 13}));
  std::unique_ptr<QZAtomIter> atoms(back->GetAtoms());
  atoms->Advance(1u);
  // Index 1 is now O, atomic number 8, which moved down from index 2.
  EXPECT_EQ(atoms->Target()->GetAtomicNum(), 8u);
}

// ---------------------------------------------------------------- the outer and nested records

// Empties the molecule's conformers: a graph record that misbehaves.
class WipeConfsReadFxn final : public QZReadFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return "WipeConfs"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<WipeConfsReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream&, QZMolBase& mol, std::uint64_t, const QZBinaryIOHandler&) const override {
    // The cast holds because this test hands the reader a multi-conformer molecule, seen through
    // its graph base class.
    static_cast<QZMCMolBase&>(mol).DeleteConfs();
    // Reports success, so the caller can learn of the damage only by checking the conformers
    // itself.
    return QZBSuccess;
  }
};

TEST(MCMolRecordsTest, OuterAndNestedFailures) {
  {
    SCOPED_TRACE("a graph record that leaves no conformer");
    auto handler = ChemHandler();
    handler->AddReader(WipeConfsReadFxn());
    QZMol mol(1);
    // The title record comes after the one that empties the conformers, so it shows whether
    // reading went on.
    const std::string nested = Framed("QZMolBase", Framed("WipeConfs", "x") + Framed("QZMolTitle", "T"));
    EXPECT_EQ(Read(Framed("QZMCMolBase", nested), *mol, *handler), QZBCorruptHeader);
    // The read fails and a conformer has been put back; the empty title below shows that the rest
    // of the graph record was not applied.
    EXPECT_EQ(mol->NumConfs(), 1u);
    EXPECT_STREQ(mol->GetMolTitle(), "");
  }
  {
    SCOPED_TRACE("conformer data naming position 5 of 3");
    QZMol mol = Mc("C", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    const std::string pod = Framed("QZConfPOD", B({0x85, 0x01, 0x3F, 0x1A, 0x10, 0x81, 0x41}));
    // Valid on its own for three conformers. It follows the bad record so that a dimension of 2
    // would reveal that reading continued.
    const std::string dims = Framed("QZConfDimension", B({0x02, 0x02, 0x02}));
    EXPECT_EQ(Read(Framed("QZMCMolBase", pod + dims), *mol), QZBNoParentClass);
    EXPECT_EQ(Confs(*mol)[0]->GetDimension(), 3u);
  }
  {
    SCOPED_TRACE("a short outer payload");
    QZMol mol(1);
    // The capture has to exist before the read, since it collects the message raised during it.
    QZSystem::QZErrorCapture capture;
    auto in = Input(B({0x01, 0x02, 0x03, 0x04}));
    // The reader is called directly with a length of 10 over a 4-byte stream, which puts the fault
    // in the outer payload and not in a nested record.
    EXPECT_EQ(QZMCMolBaseReadFxn("QZMCMolBase").Read(*in, *mol, 10, *ChemHandler()), QZBIncorrectSize);
    EXPECT_NE(CapturedText(capture).find("Missing data for QZMCMolBase record, 4 bytes read, expected 10 bytes"),
              std::string::npos)
        << CapturedText(capture);
  }
  {
    SCOPED_TRACE("a cut nested record, and a nested stream that ends on its last record");
    QZMol mol = Mc("C", {{1, 2, 3}});
    // The nested record announces 5 bytes (0x85) and has one. The second half is the counterpart:
    // ending exactly after a complete record is a normal end.
    EXPECT_NE(Read(Framed("QZMCMolBase", B({0x12, 0x85, 0x41})), *mol), QZBSuccess);
    QZMol back(1);
    EXPECT_EQ(Read(Write(*mol), *back), QZBSuccess);
  }
}

// A molecule title equal to the active conformer's title is left out of the graph record, as the
// conformer already carries it. With "A" on the molecule, a conformer titled "B" or untitled makes
// the record necessary.
TEST(MCMolRecordsTest, TitleRecordAndConformerTitles) {
  const struct {
    const char* conformerTitle;
    bool written;
  } cases[] = {{"A", false}, {"B", true}, {nullptr, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conformerTitle != nullptr ? c.conformerTitle : "untitled");
    QZMol mol = Mc("C", {{1, 2, 3}});
    mol->SetTitle("A");
    if (c.conformerTitle != nullptr) mol->GetActive()->SetTitle(c.conformerTitle);
    const std::vector<Record> nested = Records(NestedPayload(Write(*mol)));
    ASSERT_FALSE(nested.empty());
    ASSERT_EQ(nested[0].tag, "QZMolBase");
    const std::vector<Record> graph = Records(nested[0].payload);
    // The title is looked for only as the first graph record, so the expected value also fixes its
    // place.
    EXPECT_EQ(!graph.empty() && graph[0].tag == "QZMolTitle" && graph[0].payload == "A", c.written);
  }
}

TEST(MCMolRecordsTest, UnknownRecordsStayAtTheirLevel) {
  const QZMol source = Mc("CC", {{0, 0, 0, 1, 0, 0}});
  // Real nested records are taken apart and framed again, with unknown ones placed between them at
  // both levels.
  std::vector<Record> nested = Records(NestedPayload(Write(*source)));
  ASSERT_EQ(nested.size(), 2u);
  std::string payload;
  payload += Framed("OuterFirst", "1");
  // The unknown record goes in front of the graph's own records, so finding it last after
  // rewriting shows that kept records are written after the known ones.
  payload += Framed("QZMolBase", Framed("GraphKept", "g") + nested[0].payload);
  payload += Framed(nested[1].tag.c_str(), nested[1].payload);
  payload += Framed("OuterKept", "o");
  QZMol mol(1);
  ASSERT_EQ(Read(Framed("QZMCMolBase", payload), *mol), QZBSuccess);
  // OuterFirst, GraphKept and OuterKept are held together on the molecule, so each must also
  // remember the level it came from.
  EXPECT_EQ(KeptRecords(*mol).size(), 3u);

  const std::vector<Record> again = Records(NestedPayload(Write(*mol)));
  // The kept outer records move behind the known ones but keep their order among themselves.
  const std::vector<std::string> outerTags = {"QZMolBase", "QZMCMolCartConf", "OuterFirst", "OuterKept"};
  ASSERT_EQ(Tags(NestedPayload(Write(*mol))), outerTags);
  const std::vector<std::string> graphTags = Tags(again[0].payload);
  ASSERT_FALSE(graphTags.empty());
  EXPECT_EQ(graphTags.back(), "GraphKept");
  EXPECT_EQ(std::count(graphTags.begin(), graphTags.end(), "OuterFirst"), 0);
}

// ---------------------------------------------------------------- compression

// Runs a shell command; true when it exits with 0.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, which
// then fails the comparison.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before an outside tool opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A molecule that sets each optional part: distinct coordinates, energies, one conformer title, a
// molecule title and an active conformer other than the first.
QZMol Sample() {
  QZMol mol = Mc("OC(=O)c1ccccc1", {}, 1);
  // Coordinate arrays are laid out by atom index, so the index bound gives their size.
  const unsigned atoms = mol->GetMaxAtomIdx();
  mol->DeleteConfs();
  for (int c = 0; c < 4; ++c) {
    std::vector<float> xyz(3 * atoms);
    for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = 0.37f * static_cast<float>(i) - 1.1f * static_cast<float>(c);
    QZConfBase* conf = mol->NewConf(xyz.data());
    // 0, -3.25, -6.5 and -9.75 are exact as floats, so storing them in single precision loses
    // nothing.
    conf->SetEnergy(-3.25 * c);
    if (c == 2) conf->SetTitle("third");
  }
  mol->SetActive(Confs(*mol)[2]);
  // Differs from the active conformer's title "third", so the molecule title gets a record of its
  // own.
  mol->SetTitle("benzoic acid");
  return mol;
}

TEST(MCMolRecordsTest, CompressedRecordsHoldThePlainPayload) {
  const QZMol mol = Sample();
  const std::string plainRecord = Write(*mol);
  // The payload without tag and length, which is what decompression has to give back.
  const std::string plain = Records(plainRecord)[0].payload;
  const char* dir = std::getenv("TMPDIR");
  // The process id keeps test processes that run at the same time from sharing files.
  const std::string base = std::string(dir != nullptr ? dir : "/tmp") + "/qz_mcmol_" + std::to_string(::getpid());

  for (const bool zstd : {false, true}) {
    SCOPED_TRACE(zstd ? "zstd" : "gzip");
    QZBinaryIOHandler handler;
    QZBinaryIOHandler::SetupChemHandlers(handler, true, zstd);
    const std::string written = Write(*mol, handler);
    const std::vector<Record> outer = Records(written);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].tag, zstd ? "zstdQZMCMolBase" : "zQZMCMolBase");

    // The same molecule through tags 11, 34 and 55.
    for (const std::string* bytes : {&plainRecord, &written}) {
      QZMol back(1);
      ASSERT_EQ(Read(*bytes, *back), QZBSuccess);
      EXPECT_EQ(Canonical(*back), Canonical(*mol));
      // Writing back goes through the plain handler whichever record was read, so both must end in
      // the same plain bytes.
      EXPECT_EQ(Write(*back), plainRecord);
    }

    // Outside tools give back the plain payload.
    PutFile(base + ".z", outer[0].payload);
    const std::string command =
        zstd ? "zstd -q -d -f -o " + base + ".out " + base + ".z"
             : "/usr/bin/python3 -c \"import gzip,sys; open(sys.argv[2],'wb').write(gzip.decompress(open(sys.argv[1],"
               "'rb').read()))\" " + base + ".z " + base + ".out";
    // Needs the zstd program on the path, and python3 under /usr/bin for the gzip case.
    ASSERT_TRUE(Shell(command)) << command;
    EXPECT_EQ(FileBytes(base + ".out"), plain);
  }
  std::remove((base + ".z").c_str());
  std::remove((base + ".out").c_str());
}

// Whatever the damage, the read must fail before anything reaches the molecule; no part of a
// payload that was decompressed is used.
TEST(MCMolRecordsTest, DamagedCompressedPayloadsFailWhole) {
  const QZMol mol = Sample();
  QZBinaryIOHandler gzip;
  QZBinaryIOHandler::SetupChemHandlers(gzip, true, false);
  QZBinaryIOHandler zstd;
  QZBinaryIOHandler::SetupChemHandlers(zstd, true, true);
  const Record gz = Records(Write(*mol, gzip))[0];
  const Record zs = Records(Write(*mol, zstd))[0];

  std::string badCrc = gz.payload;
  // A gzip member ends with a 4-byte CRC and a 4-byte length, so the eighth byte from the end is
  // the first of the CRC. The compressed data stay intact and only the check can fail.
  badCrc[badCrc.size() - 8] ^= 0x01;
  // zstd frames end with the content checksum: a changed byte of the compressed
  // content, or of the checksum itself, fails the frame.
  std::string changedContent = zs.payload;
  changedContent[changedContent.size() / 2] ^= 0x01;
  std::string badChecksum = zs.payload;
  badChecksum[badChecksum.size() - 1] ^= 0x01;
  // 256 MB of zeros, a few kilobytes compressed, against a 1 MB cap.
  std::string zeros;
  ASSERT_TRUE(QZPlatform::QZCompressBuffer(zeros, std::string(std::size_t{256} << 20, '\0').data(),
                                           std::size_t{256} << 20, "zstd"));
  // The compressed record is far below the 1 MB cap, so it is the size after decompression, 256
  // times the cap, that must be refused.
  EXPECT_LT(zeros.size(), 64u * 1024);

  const struct {
    const char* what;
    std::string record;
  } bad[] = {
      {"gzip member with a changed CRC", Framed("zQZMCMolBase", badCrc)},
      {"gzip member cut", Framed("zQZMCMolBase", gz.payload.substr(0, gz.payload.size() - 1))},
      {"zstd frame one byte short", Framed("zstdQZMCMolBase", zs.payload.substr(0, zs.payload.size() - 1))},
      {"zstd frame with a changed content byte", Framed("zstdQZMCMolBase", changedContent)},
      {"zstd frame with a changed checksum", Framed("zstdQZMCMolBase", badChecksum)},
      {"zstd bomb past the cap", Framed("zstdQZMCMolBase", zeros)},
  };
  // Each case gets its own handler, molecule and capture, so a message or state from one cannot
  // satisfy the next.
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    auto handler = ChemHandler();
    // 1 << 20 is 1048576 bytes.
    handler->SetMaxRecordSize(std::size_t{1} << 20);
    QZMol back(1);
    QZSystem::QZErrorCapture capture;
    EXPECT_EQ(Read(b.record, *back, *handler), QZBIncorrectSize);
    EXPECT_NE(CapturedText(capture).find("Unable to decompress QZMCMolBase record"), std::string::npos);
    // No atoms and one conformer is how a new molecule starts, so nothing was applied.
    EXPECT_EQ(back->NumAtoms(), 0u);
    EXPECT_EQ(back->NumConfs(), 1u);
  }
}

// ---------------------------------------------------------------- held as generic data

TEST(MCMolRecordsTest, MoleculesHeldAsGenericData) {
  const QZMol held = Sample();
  QZGraphMol owner = Testing::Smiles("CCO");
  owner->AddData<QZMol>(QZSystem::QZGetTagIdFromString("conformers"), held);
  // The write starts from the owner's type, and the held molecule travels inside the owner's
  // record as one of its data items.
  const std::string written =
      Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryObjectByType(out, *owner, *ChemHandler())); });
  QZGraphMol back;
  auto in = Input(written);
  ASSERT_EQ(QZReadBinaryMolecule(*in, *back, *ChemHandler()), QZBSuccess);
  const unsigned tag = QZSystem::QZGetTagIdFromString("conformers");
  ASSERT_TRUE(back->HasData(tag));
  const QZMol& value = back->GetData<QZMol>(tag);
  // Comparing the rewritten bytes covers graph, coordinates, energies, titles and active conformer
  // in one step.
  EXPECT_EQ(Write(*value), Write(*held));
}

// ---------------------------------------------------------------- at least one conformer

TEST(MCMolRecordsTest, OneConformerRemainsWhenAReaderThrows) {
  QZMol mol = Mc("C", {{1, 2, 3}, {4, 5, 6}});
  try {
    // The guard needs a name: an unnamed temporary would be destroyed on this line, before the
    // conformers are deleted. As a local it runs its destructor while the exception leaves the
    // block.
    const QZBKeepOneConf keep(*mol);
    mol->DeleteConfs();
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
  // Unwinding finishes before the handler's body runs, so the conformer is already restored here.
  EXPECT_EQ(mol->NumConfs(), 1u);
}

}  // namespace
}  // namespace QZChem
