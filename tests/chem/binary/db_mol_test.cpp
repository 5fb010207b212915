// The database molecule, kind 2: a graph molecule that can keep itself as its binary
// image.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mol_records.h"
#include "chem/model/group.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "db_test_util.h"
#include "system/error_capture.h"

namespace QZChem::Testing {
namespace {

std::unique_ptr<QZDBMolecule> DBSample(const std::string& smiles = "C[C@H](N)C(=O)O.[Na+]") {
  QZGraphMol source = Sample(smiles);
  const auto atoms = Atoms(*source);
  source->NewGroup(2, std::vector<QZAtomBase*>{atoms[1], atoms[2]});
  return AsDBMol(QZNewMolCopy(*source, 2));
}

// Expects b to hold what a holds: graph with stereo, coordinates, title, energy,
// dimension, SD data, groups and the int item.
void ExpectSameMolecule(const QZMolBase& a, const QZMolBase& b) {
  EXPECT_EQ(Canonical(b), Canonical(a));
  EXPECT_EQ(Coords(b), Coords(a));
  EXPECT_STREQ(b.GetTitle(), a.GetTitle());
  EXPECT_EQ(b.GetEnergy(), a.GetEnergy());
  EXPECT_EQ(b.GetDimension(), a.GetDimension());
  EXPECT_EQ(CarriedDataDifference(a, b), "");
  EXPECT_EQ(CountItems(b, "count"), CountItems(a, "count"));
  EXPECT_EQ(b.GetData<int>("count"), a.GetData<int>("count"));
}

TEST(DBMolTests, NewIsAnEmptyUncompressedMolecule) {
  auto mol = AsDBMol(QZNewMol(2));
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_FALSE(mol->IsModified());
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_TRUE(mol->GetImage().empty());
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMolBase>));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZSystem::QZBase>));
  EXPECT_FALSE(mol->IsOfType(QZGraphMolecule::TypeId()));
  EXPECT_FALSE(mol->IsOfType(QZSystem::QZTypeId<QZMCMolBase>));
  EXPECT_NE(QZDBMolecule::TypeId(), QZGraphMolecule::TypeId());

  // Empty through a cycle; the image is what the writer gives for an empty molecule.
  ASSERT_TRUE(mol->Compress());
  EXPECT_EQ(Tags(mol->GetImage()), std::vector<std::string>{"QZMolBase"});
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_STREQ(mol->GetTitle(), "");
}

TEST(DBMolTests, ACopyHoldsTheSourceAndIsModified) {
  QZGraphMol source = Sample("OC(=O)c1ccccc1");
  const auto atoms = Atoms(*source);
  source->NewGroup(2, std::vector<QZAtomBase*>{atoms[0], atoms[1]});
  source->SetEnergy(-3.5);
  auto mol = AsDBMol(QZNewMolCopy(*source, 2));
  EXPECT_TRUE(mol->IsModified());
  ExpectSameMolecule(*source, *mol);
  // Its groups name its own atoms.
  const std::vector<QZAtomBase*> own = Atoms(*mol);
  std::unique_ptr<QZGroupIter> groups(mol->GetGroups());
  ASSERT_TRUE(groups->IsValid());
  for (QZAtomBase* atom : Drain(groups->Target()->GetAtoms())) EXPECT_EQ(atom->GetParent(), mol.get());
}

TEST(DBMolTests, CompressAndUnCompressGiveTheSameMolecule) {
  auto mol = DBSample();
  const QZGraphMol before(static_cast<const QZMolBase&>(*std::unique_ptr<QZMolBase>(QZNewMolCopy(*mol, 1))));
  ASSERT_TRUE(mol->Compress());
  EXPECT_TRUE(mol->IsCompressed());
  EXPECT_FALSE(mol->IsModified());
  EXPECT_EQ(Tags(mol->GetImage()), std::vector<std::string>{"QZMolBase"});
  // The image holds the generic data: none stays on the compressed molecule.
  EXPECT_FALSE(QZHasAnyData(*mol));
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_FALSE(mol->IsModified());
  ExpectSameMolecule(*before, *mol);
  // The image is what the binary writer makes, read by the binary reader.
  QZGraphMol read;
  EXPECT_EQ(QZReadBinaryMolecule(*Input(mol->GetImage()), *read, *ChemHandler()), QZBSuccess);
  ExpectSameMolecule(*before, *read);
}

TEST(DBMolTests, CompressTwiceAndUnCompressTwiceChangeNothing) {
  auto mol = DBSample();
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_TRUE(mol->UnCompress());  // uncompressed: keeps its store
  EXPECT_EQ(Atoms(*mol), atoms);
  EXPECT_TRUE(mol->IsModified());
  ASSERT_TRUE(mol->Compress());
  const std::string image = mol->GetImage();
  EXPECT_TRUE(mol->Compress());
  EXPECT_TRUE(mol->IsCompressed());
  EXPECT_EQ(mol->GetImage(), image);
  // A cycle without changes does not write again.
  ASSERT_TRUE(mol->UnCompress());
  ASSERT_TRUE(mol->Compress());
  EXPECT_EQ(mol->GetImage(), image);
}

TEST(DBMolTests, ClearOfACompressedMoleculeGivesAnEmptyUncompressedOne) {
  auto mol = DBSample();
  ASSERT_TRUE(mol->Compress());
  mol->Clear();
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_TRUE(mol->GetImage().empty());
  EXPECT_TRUE(mol->IsModified());
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_FALSE(QZHasAnyData(*mol));
  // Clear of an uncompressed one empties the image too.
  auto other = DBSample();
  ASSERT_TRUE(other->Compress());
  ASSERT_TRUE(other->UnCompress());
  other->Clear();
  EXPECT_TRUE(other->GetImage().empty());
  EXPECT_EQ(other->NumAtoms(), 0u);
}

TEST(DBMolTests, CopiesOfACompressedMoleculeAreCompressedWithTheSameImage) {
  auto mol = DBSample();
  ASSERT_TRUE(mol->Compress());
  const std::unique_ptr<QZMolBase> created(mol->CreateMolCopy());
  const std::unique_ptr<QZSystem::QZBase> base(mol->CreateCopy());
  const std::unique_ptr<QZMolBase> factory(QZNewMolCopy(*mol, 2));
  const QZGraphMol handle(*mol);
  const QZGraphMol handleCopy(handle);
  QZGraphMol assigned;
  assigned = handle;
  const std::vector<const QZSystem::QZBase*> copies = {created.get(), base.get(),     factory.get(),
                                                       handle.Get(),  handleCopy.Get(), assigned.Get()};
  for (const QZSystem::QZBase* copy : copies) {
    ASSERT_EQ(copy->GetTypeId(), QZDBMolecule::TypeId());
    const auto& db = static_cast<const QZDBMolecule&>(*copy);
    EXPECT_TRUE(db.IsCompressed());
    EXPECT_EQ(db.GetImage(), mol->GetImage());
  }
  // The copies decode to the molecule.
  auto copy = AsDBMol(handle->CreateMolCopy());
  ASSERT_TRUE(copy->UnCompress());
  ASSERT_TRUE(mol->UnCompress());
  ExpectSameMolecule(*mol, *copy);

  // Of an uncompressed molecule, uncompressed copies with equal contents.
  const QZGraphMol decoded(*mol);
  ASSERT_EQ(decoded->GetTypeId(), QZDBMolecule::TypeId());
  EXPECT_FALSE(static_cast<const QZDBMolecule&>(*decoded).IsCompressed());
  ExpectSameMolecule(*mol, *decoded);
}

// Failures are not success: a failed write keeps the decoded molecule, a failed read
// answers false.
TEST(DBMolTests, AFailedWriteKeepsTheMoleculeAndAFailedReadAnswersFalse) {
  auto mol = DBSample();
  const std::string smiles = Canonical(*mol);
  {
    SwappedFunction<FailingWriter<QZMolBase>> failing(QZDBHandler::WriteMol, FailingWriter<QZMolBase>("QZMolBase"));
    EXPECT_FALSE(mol->Compress());
  }
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_TRUE(mol->IsModified());
  EXPECT_EQ(Canonical(*mol), smiles);
  EXPECT_EQ(mol->NumGroups(), 1u);
  ASSERT_TRUE(mol->Compress());
  {
    SwappedFunction<FailingReader<QZMolBase>> failing(QZDBHandler::ReadMol, FailingReader<QZMolBase>("QZMolBase"));
    EXPECT_FALSE(mol->UnCompress());
  }
  // The image stays and reads afterwards.
  mol->Compress();
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(Canonical(*mol), smiles);
}

// No group is left pointing into a freed store, and none is added twice: every
// Compress removes the groups, the image brings them back once.
TEST(DBMolTests, GroupsComeBackOnceAfterCompressWithoutWriting) {
  auto mol = DBSample();
  const auto groups = GroupSummary(*mol);
  ASSERT_EQ(groups.size(), 1u);
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const std::string image = mol->GetImage();
    ASSERT_TRUE(mol->Compress());
    if (cycle != 0) {
      EXPECT_EQ(mol->GetImage(), image);  // not written
    }
    // Group questions on the compressed molecule touch no atom.
    EXPECT_EQ(mol->NumGroups(), 0u);
    EXPECT_TRUE(GroupSummary(*mol).empty());
    EXPECT_EQ(mol->GetGroup(QZSystem::QZIsTrue<QZGroupBase>()), nullptr);
    ASSERT_TRUE(mol->UnCompress());
    EXPECT_EQ(GroupSummary(*mol), groups);
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    std::unique_ptr<QZGroupIter> it(mol->GetGroups());
    for (; it->IsValid(); it->Next())
      for (QZAtomBase* atom : Drain(it->Target()->GetAtoms()))
        EXPECT_NE(std::find(atoms.begin(), atoms.end(), atom), atoms.end());
  }
}

// Nothing doubles: the generic data goes into the image and comes back once.
TEST(DBMolTests, GenericDataDoesNotDoubleAcrossCycles) {
  auto mol = DBSample();
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE(cycle);
    if (cycle % 2 == 1) mol->SetTitle("cycle " + std::to_string(cycle));  // a writing cycle
    ASSERT_TRUE(mol->Compress());
    ASSERT_TRUE(mol->UnCompress());
    EXPECT_EQ(SDPairs(*mol), (TextPairs{{"source", "test"}}));
    EXPECT_EQ(CountItems(*mol, "count"), 1u);
    EXPECT_EQ(mol->NumGroups(), 1u);
  }
}

// Data given to a compressed molecule is kept and written by the next Compress.
TEST(DBMolTests, DataAddedWhileCompressedIsKept) {
  auto mol = DBSample();
  ASSERT_TRUE(mol->Compress());
  QZAddSDData(*mol, "late", "yes");
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_TRUE(mol->IsModified());
  ASSERT_TRUE(mol->Compress());
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(SDPairs(*mol), (TextPairs{{"late", "yes"}, {"source", "test"}}));
}

struct Edit {
  const char* name;
  std::function<void(QZDBMolecule&)> edit;
  // What the molecule shows after the edit and a cycle; null when the image does not
  // carry it (the edit must still be written).
  std::function<void(const QZDBMolecule&)> check;
};

// No edit is lost: every change through the molecule marks it modified, so the next
// Compress writes it.
TEST(DBMolTests, EveryEditThroughTheMoleculeIsWritten) {
  const float nine[3] = {9, 9, 9};
  const unsigned atoms = DBSample()->NumAtoms();
  const unsigned bonds = DBSample()->NumBonds();
  const std::vector<Edit> edits = {
      {"SetTitle", [](QZDBMolecule& m) { m.SetTitle("renamed"); },
       [](const QZDBMolecule& m) { EXPECT_STREQ(m.GetTitle(), "renamed"); }},
      {"SetEnergy", [](QZDBMolecule& m) { m.SetEnergy(4.5); },
       [](const QZDBMolecule& m) { EXPECT_EQ(m.GetEnergy(), 4.5); }},
      {"SetCoords atom", [&](QZDBMolecule& m) { m.SetCoords(Atoms(m)[0], nine); },
       [](const QZDBMolecule& m) { EXPECT_EQ(Coords(m)[0], 9.0f); }},
      {"SetCoords all",
       [](QZDBMolecule& m) {
         std::vector<double> xyz(3 * m.GetMaxAtomIdx(), 2.0);
         m.SetCoords(xyz.data());
       },
       [](const QZDBMolecule& m) { EXPECT_EQ(Coords(m)[4], 2.0f); }},
      {"ClearCoords", [](QZDBMolecule& m) { m.ClearCoords(); },
       [](const QZDBMolecule& m) { EXPECT_EQ(Coords(m)[4], 0.0f); }},
      {"SetDimension", [](QZDBMolecule& m) { m.SetDimension(2); },
       [](const QZDBMolecule& m) { EXPECT_EQ(m.GetDimension(), 2u); }},
      {"SetPerceived", [](QZDBMolecule& m) { m.SetPerceived(PerceivedFlag::Rings, true); }, nullptr},
      {"ClearPerceived", [](QZDBMolecule& m) { m.ClearPerceived(); }, nullptr},
      {"OrderAtoms",
       [](QZDBMolecule& m) {
         std::vector<QZAtomBase*> atoms = Atoms(m);
         std::reverse(atoms.begin(), atoms.end());
         m.OrderAtoms(atoms);
       },
       nullptr},
      {"OrderBonds",
       [](QZDBMolecule& m) {
         std::vector<QZBondBase*> bonds = Bonds(m);
         std::reverse(bonds.begin(), bonds.end());
         m.OrderBonds(bonds);
       },
       nullptr},
      {"PurgeDeleted", [](QZDBMolecule& m) { m.PurgeDeleted(); }, nullptr},
      {"NewAtom", [](QZDBMolecule& m) { m.NewAtom(17u); },
       [&](const QZDBMolecule& m) { EXPECT_EQ(m.NumAtoms(), atoms + 1); }},
      {"NewBond", [](QZDBMolecule& m) { m.NewBond(Atoms(m)[0], Atoms(m)[6], 1); },
       [&](const QZDBMolecule& m) { EXPECT_EQ(m.NumBonds(), bonds + 1); }},
      {"DeleteAtom", [](QZDBMolecule& m) { m.DeleteAtom(Atoms(m)[6]); },
       [&](const QZDBMolecule& m) { EXPECT_EQ(m.NumAtoms(), atoms - 1); }},
      {"DeleteBond", [](QZDBMolecule& m) { m.DeleteBond(Bonds(m)[0]); },
       [&](const QZDBMolecule& m) { EXPECT_EQ(m.NumBonds(), bonds - 1); }},
      {"NewGroup", [](QZDBMolecule& m) { m.NewGroup(3, std::vector<QZAtomBase*>{Atoms(m)[0]}); },
       [](const QZDBMolecule& m) { EXPECT_EQ(m.NumGroups(), 2u); }},
      {"DeleteGroup",
       [](QZDBMolecule& m) { m.DeleteGroup(m.GetGroup(QZSystem::QZIsTrue<QZGroupBase>())); },
       [](const QZDBMolecule& m) { EXPECT_EQ(m.NumGroups(), 0u); }},
      {"SetRxn", [](QZDBMolecule& m) { m.SetRxn(true); }, [](const QZDBMolecule& m) { EXPECT_TRUE(m.IsRxn()); }},
      {"SetData", [](QZDBMolecule& m) { m.SetData<int>("count", 8); },
       [](const QZDBMolecule& m) { EXPECT_EQ(m.GetData<int>("count"), 8); }},
      {"AddSDData", [](QZDBMolecule& m) { QZAddSDData(m, "more", "x"); },
       [](const QZDBMolecule& m) { EXPECT_EQ(SDPairs(m).size(), 2u); }},
      {"SetSDDataText", [](QZDBMolecule& m) { QZSetSDDataText(m, "source", "changed"); },
       [](const QZDBMolecule& m) { EXPECT_EQ(SDPairs(m), (TextPairs{{"source", "changed"}})); }},
      {"DeleteData", [](QZDBMolecule& m) { m.DeleteData("count"); },
       [](const QZDBMolecule& m) { EXPECT_FALSE(m.HasData("count")); }},
      {"ClearData", [](QZDBMolecule& m) { m.ClearData(); },
       [](const QZDBMolecule& m) { EXPECT_TRUE(SDPairs(m).empty()); }},
      {"Assign", [](QZDBMolecule& m) { m.Assign(*Smiles("CCN")); },
       [](const QZDBMolecule& m) { EXPECT_EQ(m.NumAtoms(), 3u); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    auto mol = DBSample();  // one group
    ASSERT_TRUE(mol->Compress());
    ASSERT_TRUE(mol->UnCompress());
    ASSERT_FALSE(mol->IsModified());
    e.edit(*mol);
    EXPECT_TRUE(mol->IsModified());
    const std::unique_ptr<QZMolBase> expected(QZNewMolCopy(*mol, 1));
    ASSERT_TRUE(mol->Compress());
    ASSERT_TRUE(mol->UnCompress());
    if (e.check) e.check(*mol);
    EXPECT_EQ(Canonical(*mol), Canonical(*expected));
    EXPECT_EQ(CarriedDataDifference(*expected, *mol), "");
  }
}

// An edit made only through an atom is not seen until SetModified says so.
TEST(DBMolTests, SetModifiedCoversEditsThroughAtoms) {
  auto mol = DBSample();
  ASSERT_TRUE(mol->Compress());
  ASSERT_TRUE(mol->UnCompress());
  Atoms(*mol)[0]->SetIsotope(13);
  EXPECT_FALSE(mol->IsModified());
  mol->SetModified();
  ASSERT_TRUE(mol->Compress());
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(Atoms(*mol)[0]->GetIsotope(), 13u);
}

}  // namespace
}  // namespace QZChem::Testing
