// The chemistry setup of a handler: the feature bits, the compression of multi-conformer
// records, and the order of the child records in molecule records, which is the layout
// of the files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/rotor_offset.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/cif_block.h"
#include "chem/model/conformer.h"
#include "chem/model/group.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_style.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/search/sub_search_screen.h"
#include "chem/smiles/read_smiles.h"
#include "mc_mol_test_util.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"
#include "system/bit_vector.h"
#include "system/container.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::ChemHandler;
using Testing::Input;
using Testing::KeptRecords;
using Testing::NestedPayload;
using Testing::Records;
using Testing::Smiles;
using Testing::Tags;
using Testing::Written;

// ASSERT_TRUE on failure returns only from the void lambda, so the helper still hands back the
// bytes written so far and the calling test goes on.
std::string WriteMC(const QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryMCMolecule(out, mol, handler)); });
}

// Passes the molecule as QZMolBase, which gives a "QZMolBase" graph record, where WriteMC gives
// the multi-conformer record; the two child order tests rest on this difference.
std::string WriteGraph(const QZMolBase& mol, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { ASSERT_TRUE(QZWriteBinaryObjectByType(out, mol, handler)); });
}

// Builds a molecule with exactly two conformers. Deleting what the molecule holds after the SMILES
// is read makes the two added here the only ones, which the later check for 2 conformers relies
// on.
QZMol TwoConformers() {
  QZMol mol(1);
  EXPECT_TRUE(QZReadSmiles(*mol, "CO"));
  mol->DeleteConfs();
  // Three coordinates for each of the two atoms C and O: the second atom lies 1.4 along x in the
  // first conformer and 1.4 along y in the other.
  const double a[] = {0, 0, 0, 1.4, 0, 0};
  const double b[] = {0, 0, 0, 0, 1.4, 0};
  mol->NewConf(a);
  mol->NewConf(b);
  return mol;
}

// The tag of the one record a multi-conformer molecule gives.
std::string OuterTag(const std::string& written) {
  const auto records = Records(written);
  // A count other than one gives an empty text, so a wrong layout fails the comparison of tags
  // instead of indexing a record that is not there.
  return records.size() == 1 ? records[0].tag : "";
}

TEST(HandlerSetupTest, StandardFeatureText) {
  QZSystem::QZBitVector bits;
  // The rightmost hex digit holds the lowest bits: E gives bits 1 to 3, 7 gives 4 to 6, 8 gives
  // bit 11 and F gives 12 to 15.
  bits.FromHex("0000F87E");
  std::vector<unsigned> on;
  for (unsigned bit = 0; bit < 32; ++bit)
    if (bits.IsBitOn(bit)) on.push_back(bit);
  EXPECT_EQ(on, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15}));
}

TEST(HandlerSetupTest, CompressionChoosesTheMultiConformerTag) {
  const QZMol mol = TwoConformers();
  struct Case {
    bool compress;
    bool zstd;
    const char* tag;
  };
  // The zstd flag counts only together with compress: with compress off, both of its values give
  // the plain tag.
  for (const Case c : {Case{true, true, "zstdQZMCMolBase"}, Case{true, false, "zQZMCMolBase"},
                       Case{false, true, "QZMCMolBase"}, Case{false, false, "QZMCMolBase"}}) {
    SCOPED_TRACE(c.tag);
    QZBinaryIOHandler handler;
    EXPECT_TRUE(QZBinaryIOHandler::SetupChemHandlers(handler, c.compress, c.zstd));
    const std::string written = WriteMC(*mol, handler);
    EXPECT_EQ(OuterTag(written), c.tag);
    // Every tag reads back with any setup.
    QZMol back(1);
    auto in = Input(written);
    // The reading handler is a fresh standard one, not the one that wrote, so the reader has to be
    // found from the tag alone.
    ASSERT_EQ(QZReadBinaryMCMolecule(*in, *back, *ChemHandler()), QZBSuccess);
    EXPECT_EQ(back->NumConfs(), 2u);
  }
  // The first registration wins: zstd, then the plain setup, still writes zstd.
  QZBinaryIOHandler both;
  QZBinaryIOHandler::SetupChemHandlers(both, true, true);
  QZBinaryIOHandler::SetupChemHandlers(both, false, false);
  EXPECT_EQ(OuterTag(WriteMC(*mol, both)), "zstdQZMCMolBase");
}

TEST(HandlerSetupTest, RunningTheSetupTwiceChangesNothing) {
  QZMol mol = TwoConformers();
  mol->SetTitle("twice");
  mol->SetData<int>(QZSystem::QZGetTagIdFromString("Label"), 4);
  // This gives the atom an integer type to lose; without it the search for "QZMolAtomIntType" at
  // the end would find nothing whatever the writers did.
  Atoms(*mol)[1]->SetIntType(3);
  QZBinaryIOHandler twice;
  QZBinaryIOHandler::SetupChemHandlers(twice, false, false);
  QZBinaryIOHandler::SetupChemHandlers(twice, false, false);
  const auto once = ChemHandler();
  const std::string bytes = WriteMC(*mol, *once);
  // The second setup adds its functions to a handler that already has them. Equal bytes show that
  // the repeated writers add no second copy of a record.
  EXPECT_EQ(WriteMC(*mol, twice), bytes);
  QZMol a(1);
  QZMol b(1);
  auto in1 = Input(bytes);
  auto in2 = Input(bytes);
  ASSERT_EQ(QZReadBinaryMCMolecule(*in1, *a, *once), QZBSuccess);
  ASSERT_EQ(QZReadBinaryMCMolecule(*in2, *b, twice), QZBSuccess);
  // Both molecules are written by the same handler, so a difference here could only come from
  // reading: a repeated reader must not apply a record twice.
  EXPECT_EQ(WriteMC(*a, *once), WriteMC(*b, *once));
  // Integer types are read by the standard setup but not written.
  EXPECT_EQ(bytes.find("QZMolAtomIntType"), std::string::npos);
}

TEST(HandlerSetupTest, WithoutReaderFeaturesAMoleculeRecordIsKeptWhole) {
  const QZGraphMol mol = Smiles("CCO");
  const std::string bytes = WriteGraph(*mol, *ChemHandler());
  QZBinaryIOHandler writersOnly;
  // The first text holds the reader bits and the second the writer bits, so "0" leaves the
  // optional readers out while the standard writers stay.
  QZBinaryIOHandler::SetupChemHandlersFromFeatures(writersOnly, "0", "0000F87E");
  QZGraphMol back;
  auto in = Input(bytes);
  // A record without a reader is no error: the read succeeds, the molecule stays empty and the
  // whole record hangs on it as unknown data.
  ASSERT_EQ(QZBinaryReadObject<QZMolBase>(*in, *back, writersOnly), QZBSuccess);
  EXPECT_EQ(back->NumAtoms(), 0u);
  const auto kept = KeptRecords(*back);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].GetTagName(), "QZMolBase");
  // Written again, the kept record is the molecule's record inside the new one.
  EXPECT_NE(WriteGraph(*back, writersOnly).find(bytes), std::string::npos);
}

TEST(HandlerSetupTest, FloatArrayDataRefusesAnotherType) {
  QZSystem::QZContainer object;
  const unsigned tag = QZSystem::QZGetTagIdFromString("values");
  // The tag already holds an int, so storing floats under it must fail, report the mismatch and
  // leave the 5 in place.
  object.SetData<int>(tag, 5);
  const float values[] = {1, 2};
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(object.SetFloatArrayData(tag, values, 2));
  EXPECT_NE(capture.Text().find("data type mismatch found when using generic data"), std::string::npos);
  EXPECT_EQ(object.GetData<int>(tag), 5);
  // A float array item takes the new values.
  const unsigned arrayTag = QZSystem::QZGetTagIdFromString("array");
  EXPECT_TRUE(object.SetFloatArrayData(arrayTag, values, 2));
  // Three values replace two under the same tag, so the stored length has to follow the new array
  // and not stay at 2.
  const float more[] = {3, 4, 5};
  EXPECT_TRUE(object.SetFloatArrayData(arrayTag, more, 3));
  const auto* item = object.FindData(arrayTag);
  ASSERT_NE(item, nullptr);
  // The cast is valid only because SetFloatArrayData made this item, whose data type is then
  // float*; the size is read through that typed class.
  EXPECT_EQ(static_cast<const QZSystem::QZBaseDataTPtr<float*>*>(item)->GetSize(), 3u);
}

TEST(HandlerSetupTest, TagIdsOfTheRecordFunctions) {
  // The expected ids are looked up from the literal names, so a changed tag name shows up here.
  EXPECT_EQ(QZGetConfTorsionTagId(), QZSystem::QZGetTagId("QZConfTorsion"));
  EXPECT_EQ(QZGetRotorTagId(), QZSystem::QZGetTagId("__rotorTag__"));
  EXPECT_STREQ(QZGetRotorTagName(), "__rotorTag__");
  EXPECT_EQ(QZGetUnknownQZBDataTagId(), QZSystem::QZGetTagId("QZUnknownQZBData"));
}

// ---------------------------------------------------------------- record layout

// A record no reader knows, kept on the molecule it was read into.
template <class Mol>
void KeepUnknownRecord(Mol& mol) {
  // The explicit length gives a payload of exactly two bytes. The type id ties the record to the
  // kind of molecule it hangs on, since an unknown-data writer writes only records of its own
  // kind, and code 0 marks a record known by its name.
  QZBAttachUnknownData(QZUnknownQZBData(std::string("\x01\x02", 2), QZSystem::QZTypeId<Mol>, "Mystery", 0), mol);
}

// A style list of one style.
void AddStyle(QZSystem::QZBase& object) {
  QZ3DMolStyle style;
  style.SetIntField(QZ3DMolStyle::AtomStyle, 2);
  // A failed assertion here leaves only this helper; the calling test continues and then misses
  // "QZStyleList2" in its list of tags.
  ASSERT_TRUE(QZSetStyleList(object, {style}));
}

QZResidue Residue() {
  QZResidue residue;
  residue.SetName("ALA");
  residue.SetChainID("A");
  residue.SetResidueNumber(7);
  return residue;
}

TEST(HandlerSetupTest, GraphMoleculeChildOrder) {
  QZGraphMol mol = Smiles("CCO");
  const auto atoms = Atoms(*mol);
  const auto bonds = Bonds(*mol);
  // The calls from here on follow the order of the expected tags, so a new kind of record is best
  // added at the same place in both lists. "QZMolCT" has no call of its own, and a single call can
  // give two records, as the residue does with its V3 and V2 forms.
  mol->SetData<int>(QZSystem::QZGetTagIdFromString("Label"), 1);
  mol->SetTitle("all");
  atoms[0]->SetName("C1");
  atoms[1]->SetType("C.3");
  atoms[1]->SetIntType(7);
  bonds[0]->SetIntType(2);
  QZAtomSetResidue(*atoms[2], Residue());
  QZAddSDData(*mol, "sd", "1");
  QZAddPDBData(*mol, "REMARK", "1");
  QZAppendCIFBlock(*mol, "data_x\n");
  atoms[2]->SetPartialCharge(-0.5);
  mol->SetEnergy(1.5);
  atoms[0]->SetRadius(1.7);
  atoms[1]->SetData<int>(QZSystem::QZGetTagIdFromString("atom"), 2);
  bonds[1]->SetData<int>(QZSystem::QZGetTagIdFromString("bond"), 3);
  // Nine values, x, y and z for each of the three atoms; a shorter array would be read past its
  // end.
  const float xyz[] = {0, 0, 0, 1.5f, 0, 0, 2, 1, 0};
  mol->SetCoords(xyz);
  mol->SetDimension(2);
  bonds[0]->SetData(QZGetRotorTagId(), QZRotorPair(0, 1));
  AddStyle(*mol);
  mol->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{atoms[0]})->SetData<int>(QZSystem::QZGetTagIdFromString("n"), 1);
  mol->SetRxn(true);
  QZPrimarySubSearchScreen screen;
  screen.SetScreenType(QZGetSubSearchScreenType(2, 145));
  screen.SetBitOn(100);
  mol->SetData(QZGetPrimaryScreenTagId(), screen);
  KeepUnknownRecord(*mol);

  // The standard bits and the integer types.
  QZBinaryIOHandler handler;
  // The writer bits FE7E add bits 9 and 10 to the standard F87E, which brings in the atom and bond
  // integer types. The reader bits stay standard, and nothing is read in this test.
  QZBinaryIOHandler::SetupChemHandlersFromFeatures(handler, "0000F87E", "0000FE7E");
  const auto outer = Records(WriteGraph(*mol, handler));
  ASSERT_EQ(outer.size(), 1u);
  EXPECT_EQ(outer[0].tag, "QZMolBase");
  // The whole list is compared, so a missing, extra or moved child record fails, even where a
  // reader would cope with it.
  EXPECT_EQ(Tags(outer[0].payload),
            (std::vector<std::string>{"QZBase", "QZMolTitle", "QZMolCT", "QZMolAtomNames", "QZMolAtomTypes",
                                      "QZMolAtomIntType", "QZMolBondIntType", "QZMolResidueV3", "QZMolResidueV2", "QZMolSDData",
                                      "QZMolPDBData", "QZMolCIFBlock", "QZMolPartialCharge", "QZMolEnergy",
                                      "QZMolRadii", "QZAtomPOD", "QZBondPOD", "QZMolFloatCoord", "QZMolDimension",
                                      "QZMolRotor", "QZStyleList2", "QZGroup", "QZGroupPOD", "QZMolRxnComponent",
                                      "QZPrimarySubSearchScreen", "Mystery"}));
}

TEST(HandlerSetupTest, MultiConformerChildOrder) {
  QZMol mol = TwoConformers();
  const auto confs = Testing::ConfList(*mol);
  const auto atoms = Atoms(*mol);
  mol->SetData<int>(QZSystem::QZGetTagIdFromString("Label"), 1);
  // Both conformers get SD data, which gives two "QZConfSDData" records in the expected list; PDB
  // data and the CIF block are set on one conformer each and appear once.
  QZAddSDData(*confs[0], "sd", "0");
  QZAddSDData(*confs[1], "sd", "1");
  QZAddPDBData(*confs[1], "REMARK", "1");
  QZAppendCIFBlock(*confs[0], "data_x\n");
  confs[1]->SetTitle("second");
  confs[0]->SetEnergy(2.5);
  confs[1]->SetDimension(2);
  AddStyle(*mol);
  confs[0]->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{atoms[0]})->SetData<int>(QZSystem::QZGetTagIdFromString("n"), 1);
  mol->SetRxn(true);
  KeepUnknownRecord(*mol);

  const std::string nested = NestedPayload(WriteMC(*mol, *ChemHandler()));
  // The graph record comes first and the conformer data follow it. "QZMolRxnComponent" stands
  // twice in this list, although SetRxn is called once, while the graph molecule's list has it
  // once.
  EXPECT_EQ(Tags(nested), (std::vector<std::string>{"QZMolBase", "QZMCMolCartConf", "QZConfSDData", "QZConfSDData",
                                                    "QZConfPDBData", "QZConfCIFBlock", "QZConfPOD", "QZConfEnergy",
                                                    "QZConfDimension", "QZStyleList2", "QZGroup", "QZGroupPOD", "QZMolRxnComponent",
                                                    "QZMolRxnComponent", "Mystery"}));
  // The graph part starts with the molecule's own data.
  EXPECT_EQ(Tags(Records(nested)[0].payload)[0], "QZBase");
}

}  // namespace
}  // namespace QZChem
