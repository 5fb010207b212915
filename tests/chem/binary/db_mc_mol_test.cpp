// The database multi-conformer molecule, kind 5.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "db_test_util.h"
#include "mc_mol_test_util.h"

namespace QZChem::Testing {
namespace {

// Three conformers of ethanol with energies, titles and SD data, the second active; an
// SD item and an int item on the molecule; a group on the active conformer.
std::unique_ptr<QZDBMCMolTmplt> ThreeConformers() {
  QZGraphMol graph = Smiles("CCO");
  auto mol = AsDBMC(QZNewMCMolCopy(*graph, 5));
  mol->SetTitle("ethanol");
  // The copy brings conformers of its own. They are dropped first so that the list holds just the
  // three made below and position i is the conformer built with c = i.
  mol->DeleteConfs();
  for (int c = 0; c < 3; ++c) {
    // Three floats for each atom index, sized by GetMaxAtomIdx and not by the number of atoms,
    // since NewConf gets only a bare pointer and no length.
    std::vector<float> xyz(3 * mol->GetMaxAtomIdx());
    // The + c shifts a whole conformer by 1, so no two share coordinates: xyz[4] is 0.4 for c = 0,
    // 1.4 for c = 1 and 2.4 for c = 2. Conformers that trade places after a cycle therefore
    // compare unequal.
    for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = 0.1f * static_cast<float>(i) + static_cast<float>(c);
    QZConfBase* conf = mol->NewConf(xyz.data());
    // Gives -1.5, -3.0 and -4.5, which float holds exactly, so the tests can compare energies with
    // plain equality.
    conf->SetEnergy(-1.5f * static_cast<float>(c + 1));
    conf->SetTitle("conf" + std::to_string(c));
    QZAddSDData(*conf, "rank", std::to_string(c));
  }
  // The second conformer and not the first, so that a reader which merely activates the first one
  // is caught. Through the molecule the energy is now -3.0.
  mol->SetActive(ConfList(*mol)[1]);
  mol->NewGroup(2, std::vector<QZAtomBase*>{Atoms(*mol)[0], Atoms(*mol)[1]});
  QZAddSDData(*mol, "source", "test");
  mol->SetData<int>("count", 7);
  return mol;
}

// Expects b to hold what a holds: graph, conformers (coordinates, energies, titles,
// dimensions, the active one), SD data of molecule and conformers, groups, the int item.
void ExpectSameMCMolecule(const QZMCMolBase& a, const QZMCMolBase& b) {
  ExpectSameConformers(a, b);
  EXPECT_STREQ(b.GetMolTitle(), a.GetMolTitle());
  EXPECT_EQ(SDPairs(b), SDPairs(a));
  EXPECT_EQ(b.GetData<int>("count"), a.GetData<int>("count"));
  // The value alone would still be 7 if the item had been stored twice, so the number of items
  // under the name is compared as well.
  EXPECT_EQ(CountItems(b, "count"), CountItems(a, "count"));
  EXPECT_EQ(GroupSummary(b), GroupSummary(a));
  const std::vector<QZConfBase*> x = ConfList(a);
  const std::vector<QZConfBase*> y = ConfList(b);
  // Stops before y[i] can run past the end when the counts differ. It leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(x.size(), y.size());
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(SDPairs(*y[i]), SDPairs(*x[i])) << i;
}

// Copies into kind 1, which has no compressed form in these tests, so it serves as the reference
// that stays readable while the kind 5 molecule gives up its store. It has to be taken while the
// source is still decoded.
std::unique_ptr<QZMCMolBase> FloatCopy(const QZMolBase& mol) { return std::unique_ptr<QZMCMolBase>(QZNewMCMolCopy(mol, 1)); }

// A new molecule has no atoms but already one conformer, and the cycle at the end must bring back
// both that conformer and its place as the active one, although the image holds no atom.
TEST(DBMCMolTests, NewHasOneActiveConformerAndIsModified) {
  auto mol = AsDBMC(QZNewMCMol(5));
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_NE(mol->GetActive(), nullptr);
  EXPECT_TRUE(mol->IsModified());
  EXPECT_TRUE(mol->IsOfType(QZDBMCMolTmplt::TypeId()));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMCMolBase>));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMolBase>));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZSystem::QZBase>));
  ASSERT_TRUE(mol->Compress());
  EXPECT_EQ(Tags(mol->GetImage()), std::vector<std::string>{"zQZMCMolBase"});  // written without atoms
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_NE(mol->GetActive(), nullptr);
}

// The source is a graph molecule, so it goes through FloatCopy first to get the multi-conformer
// type that the comparison takes. Its SD data end up on the active conformer of the copy, which is
// why they are read from GetActive below.
TEST(DBMCMolTests, ACopyHoldsTheSourceAndIsModified) {
  QZGraphMol source = Sample("OC(=O)c1ccccc1");
  source->NewGroup(2, std::vector<QZAtomBase*>{Atoms(*source)[0], Atoms(*source)[1]});
  source->SetEnergy(-2.5);
  auto mol = AsDBMC(QZNewMCMolCopy(*source, 5));
  EXPECT_TRUE(mol->IsModified());
  ExpectSameMCMolecule(*FloatCopy(*source), *mol);
  EXPECT_EQ(Coords(*mol), Coords(*source));
  EXPECT_STREQ(mol->GetTitle(), "sample");
  EXPECT_EQ(SDPairs(*mol->GetActive()), SDPairs(*source));
  EXPECT_EQ(GroupSummary(*mol), GroupSummary(*source));
  // A copy of an atomless molecule keeps its title through a cycle.
  QZGraphMol titled;
  titled->SetTitle("nothing");
  auto empty = AsDBMC(QZNewMCMolCopy(*titled, 5));
  ASSERT_TRUE(empty->Compress());
  ASSERT_TRUE(empty->UnCompress());
  EXPECT_STREQ(empty->GetTitle(), "nothing");
}

TEST(DBMCMolTests, ThreeConformersSurviveCompressAndUnCompress) {
  auto mol = ThreeConformers();
  // Taken before Compress, because afterwards the molecule has neither atoms nor data left to
  // compare with.
  const auto before = FloatCopy(*mol);
  ASSERT_TRUE(mol->Compress());
  EXPECT_TRUE(mol->IsCompressed());
  EXPECT_FALSE(mol->HasAtoms());
  EXPECT_FALSE(QZHasAnyData(*mol));
  ASSERT_TRUE(mol->UnCompress());
  // The cleared flag is what allows the next Compress to keep the image it has instead of writing
  // it again.
  EXPECT_FALSE(mol->IsModified());
  ExpectSameMCMolecule(*before, *mol);
  ASSERT_NE(mol->GetActive(), nullptr);
  // The active conformer is restored by its place in the list: ThreeConformers activated position
  // 1.
  EXPECT_EQ(mol->GetActive()->GetIdx(), 1u);
}

// The image is one "zQZMCMolBase" record that the binary readers read, and its payload
// is gzip data that Python decompresses.
TEST(DBMCMolTests, TheImageIsAGzipMultiConformerRecord) {
  auto mol = ThreeConformers();
  ASSERT_TRUE(mol->Compress());
  const std::string& image = mol->GetImage();
  const std::vector<Record> records = Records(image);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tag, "zQZMCMolBase");
  // Kind 1, so the image is read here by the plain binary reader into an ordinary molecule,
  // without the UnCompress of the database molecule having a part in it.
  QZMol read(1);
  EXPECT_EQ(QZReadBinaryMCMolecule(*Input(image), *read, *ChemHandler()), QZBSuccess);
  ASSERT_TRUE(mol->UnCompress());
  ExpectSameMCMolecule(*mol, *read);

  const std::string packed = testing::TempDir() + "db_mc_mol_payload.gz";
  const std::string plain = testing::TempDir() + "db_mc_mol_payload";
  // The stream is a temporary that is destroyed at the end of this statement. That flushes and
  // closes the file before the command opens it.
  std::ofstream(packed, std::ios::binary) << records[0].payload;
  // With -c the paths that follow arrive as sys.argv[1], the packed file to read, and sys.argv[2],
  // the plain file to write.
  const std::string command = "/usr/bin/python3 -c \"import gzip,sys; open(sys.argv[2],'wb').write(gzip.decompress("
                              "open(sys.argv[1],'rb').read()))\" " +
                              packed + " " + plain;
  // Python exits with a nonzero status when gzip rejects the data, so a bad payload stops the test
  // here and not at the comparison of the files.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(plain, std::ios::binary);
  const std::string decompressed((std::istreambuf_iterator<char>(in)), {});
  // The same bytes are obtained in two ways, by Python and by the test's own helper. They are
  // records in turn, the first one tagged QZMolBase.
  EXPECT_EQ(decompressed, NestedPayload(image));
  EXPECT_EQ(Tags(decompressed).front(), "QZMolBase");
}

// Follows the modified flag through its cases: a new molecule is written, a compressed or
// unchanged one keeps its image, and an edited one gets a new image.
TEST(DBMCMolTests, CompressWritesOnlyWhatChanged) {
  auto mol = ThreeConformers();
  // The pointers are kept, not the contents: UnCompress of a molecule that is already decoded must
  // answer true and leave the very same atom objects in place.
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_TRUE(mol->UnCompress());  // uncompressed: keeps its stores
  EXPECT_EQ(Atoms(*mol), atoms);
  ASSERT_TRUE(mol->Compress());
  // Held by value, so that the later calls of Compress cannot alter what they are compared with.
  const std::string image = mol->GetImage();
  EXPECT_TRUE(mol->Compress());
  EXPECT_EQ(mol->GetImage(), image);
  ASSERT_TRUE(mol->UnCompress());
  ASSERT_TRUE(mol->Compress());  // no change: not written
  EXPECT_EQ(mol->GetImage(), image);
  ASSERT_TRUE(mol->UnCompress());
  // The active conformer had -3.0, so 12.0 is a real change: it must set the flag, alter the image
  // and come back after the cycle.
  EXPECT_TRUE(mol->SetEnergy(12.0));
  ASSERT_TRUE(mol->Compress());
  EXPECT_NE(mol->GetImage(), image);
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(mol->GetEnergy(), 12.0);
}

// Clear has to work without decoding first. It drops the image and leaves the state of a newly
// made molecule, which has one active conformer and not zero.
TEST(DBMCMolTests, ClearOfACompressedMoleculeGivesOneEmptyActiveConformer) {
  auto mol = ThreeConformers();
  ASSERT_TRUE(mol->Compress());
  mol->Clear();
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_TRUE(mol->GetImage().empty());
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_NE(mol->GetActive(), nullptr);
  EXPECT_FALSE(QZHasAnyData(*mol));
}

// Takes the copies by each route used here: CreateCopy, the factory, a handle built from the
// molecule and a copy of that handle. All must carry the image over as it is instead of decoding
// it.
TEST(DBMCMolTests, CopiesOfACompressedMoleculeAreCompressedWithTheSameImage) {
  auto mol = ThreeConformers();
  ASSERT_TRUE(mol->Compress());
  const std::unique_ptr<QZMCMolBase> created(mol->CreateCopy());
  const std::unique_ptr<QZMCMolBase> factory(QZNewMCMolCopy(*mol, 5));
  QZMol handle(1);
  // The handle starts as kind 1, and the type check below expects kind 5, so the assignment must
  // bring the kind along with the contents.
  handle = QZMol(*mol, 5);
  const QZMol handleCopy(handle);
  for (const QZMCMolBase* copy : {created.get(), factory.get(), handle.Get(), handleCopy.Get()}) {
    // Must come before the static_cast, which checks nothing itself.
    ASSERT_EQ(copy->GetTypeId(), QZDBMCMolTmplt::TypeId());
    const auto& db = static_cast<const QZDBMCMolTmplt&>(*copy);
    EXPECT_TRUE(db.IsCompressed());
    EXPECT_EQ(db.GetImage(), mol->GetImage());
  }
  // Copy and original are decoded one after the other, each from its own image, and must then
  // agree.
  ASSERT_TRUE(handle->UnCompress());
  ASSERT_TRUE(mol->UnCompress());
  ExpectSameMCMolecule(*mol, *handle);
  // Of an uncompressed molecule, uncompressed copies with equal contents.
  const QZMol decoded(handle);
  EXPECT_FALSE(static_cast<const QZDBMCMolTmplt&>(*decoded).IsCompressed());
  ExpectSameMCMolecule(*mol, *decoded);
}

// A failed write must cost nothing: the store is given up only once an image exists, so the
// molecule stays decoded and modified and a second Compress can succeed.
TEST(DBMCMolTests, AFailedWriteKeepsTheMoleculeAndAFailedReadAnswersFalse) {
  auto mol = ThreeConformers();
  const auto before = FloatCopy(*mol);
  {
    // The swap is confined to this block. The Compress that follows it must reach the real writer
    // again, and the same holds for the reader further down.
    SwappedFunction<FailingWriter<QZMCMolBase>> failing(QZDBHandler::WriteMCMol,
                                                       FailingWriter<QZMCMolBase>("zQZMCMolBase"));
    EXPECT_FALSE(mol->Compress());
  }
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_TRUE(mol->IsModified());
  ExpectSameMCMolecule(*before, *mol);
  ASSERT_TRUE(mol->Compress());
  {
    SwappedFunction<FailingReader<QZMCMolBase>> failing(QZDBHandler::ReadMCMol,
                                                       FailingReader<QZMCMolBase>("zQZMCMolBase"));
    EXPECT_FALSE(mol->UnCompress());
  }
  // The answer is ignored on purpose, since the test does not fix which state a failed read
  // leaves. Whatever it is, a further Compress and UnCompress must still give the full contents.
  mol->Compress();
  ASSERT_TRUE(mol->UnCompress());
  ExpectSameMCMolecule(*before, *mol);
}

// Cycles 1 and 3 set the flag and so write the image again from decoded contents, while cycle 2
// reuses the image of cycle 1. Something added twice on reading would be written twice and grow
// from cycle to cycle.
TEST(DBMCMolTests, NothingDoublesAcrossCycles) {
  auto mol = ThreeConformers();
  const auto before = FloatCopy(*mol);
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE(cycle);
    if (cycle % 2 == 1) mol->SetModified();
    ASSERT_TRUE(mol->Compress());
    // Groups leave with the store. Any left behind would stand beside those that UnCompress reads
    // back.
    EXPECT_EQ(mol->NumGroups(), 0u);
    ASSERT_TRUE(mol->UnCompress());
    ExpectSameMCMolecule(*before, *mol);
  }
}

// One change made through the public interface. The name goes into the trace, so a failure in the
// shared loop tells which edit caused it.
struct Edit {
  const char* name;
  std::function<void(QZDBMCMolTmplt&)> edit;
};

// No edit is lost: every change through the molecule, and every change of its or its
// conformers' generic data, is written by the next Compress.
TEST(DBMCMolTests, EveryEditThroughTheMoleculeIsWritten) {
  const float nine[3] = {9, 9, 9};
  // Looks a conformer up by position at the moment of the call, because each edit gets a new
  // molecule and pointers from an earlier one would dangle. Here at() throws when the position
  // does not exist.
  auto conf = [](QZDBMCMolTmplt& m, std::size_t i) { return ConfList(m).at(i); };
  // The positions in these edits rely on ThreeConformers: atoms 0 to 2, bonds 0 and 1, conformers
  // 0 to 2 and one group. Some calls change nothing, such as PurgeDeleted when nothing was
  // deleted, yet they too must set the modified flag. Lambdas with [&] refer to nine and conf, so
  // the list must not outlive this function.
  const std::vector<Edit> edits = {
      {"SetTitle", [](QZDBMCMolTmplt& m) { m.SetTitle("renamed"); }},
      {"SetEnergy", [](QZDBMCMolTmplt& m) { m.SetEnergy(4.5); }},
      {"SetCoords atom", [&](QZDBMCMolTmplt& m) { m.SetCoords(Atoms(m)[0], nine); }},
      {"ClearCoords", [](QZDBMCMolTmplt& m) { m.ClearCoords(); }},
      {"SetDimension", [](QZDBMCMolTmplt& m) { m.SetDimension(2); }},
      {"SetPerceived", [](QZDBMCMolTmplt& m) { m.SetPerceived(PerceivedFlag::Rings, true); }},
      {"ClearPerceived", [](QZDBMCMolTmplt& m) { m.ClearPerceived(); }},
      {"OrderAtoms", [](QZDBMCMolTmplt& m) { m.OrderAtoms({Atoms(m)[2], Atoms(m)[1]}); }},
      {"OrderBonds", [](QZDBMCMolTmplt& m) { m.OrderBonds({Bonds(m)[1]}); }},
      {"PurgeDeleted", [](QZDBMCMolTmplt& m) { m.PurgeDeleted(); }},
      {"NewAtom", [](QZDBMCMolTmplt& m) { m.NewAtom(17u); }},
      {"NewBond", [](QZDBMCMolTmplt& m) { m.NewBond(Atoms(m)[0], Atoms(m)[2], 1); }},
      {"DeleteAtom", [](QZDBMCMolTmplt& m) { m.DeleteAtom(Atoms(m)[2]); }},
      {"DeleteBond", [](QZDBMCMolTmplt& m) { m.DeleteBond(Bonds(m)[1]); }},
      {"NewGroup", [](QZDBMCMolTmplt& m) { m.NewGroup(3, std::vector<QZAtomBase*>{Atoms(m)[2]}); }},
      {"DeleteGroup",
       [](QZDBMCMolTmplt& m) { m.DeleteGroup(m.GetGroup(QZSystem::QZIsTrue<QZGroupBase>())); }},
      {"SetRxn", [](QZDBMCMolTmplt& m) { m.SetRxn(true); }},
      {"SetData", [](QZDBMCMolTmplt& m) { m.SetData<int>("count", 8); }},
      {"ClearData", [](QZDBMCMolTmplt& m) { m.ClearData(); }},
      {"molecule SD item", [](QZDBMCMolTmplt& m) { QZSetSDDataText(m, "source", "changed"); }},
      {"conformer SD item", [&](QZDBMCMolTmplt& m) { QZSetSDDataText(*conf(m, 2), "rank", "changed"); }},
      {"conformer title", [&](QZDBMCMolTmplt& m) { conf(m, 0)->SetTitle("retitled"); }},
      {"SetActive", [&](QZDBMCMolTmplt& m) { m.SetActive(conf(m, 2)); }},
      {"PushActive", [&](QZDBMCMolTmplt& m) { m.PushActive(conf(m, 0)); }},
      {"PopActive", [](QZDBMCMolTmplt& m) { m.PopActive(); }},
      {"NewConf", [](QZDBMCMolTmplt& m) { m.NewConf(); }},
      {"DeleteConf", [&](QZDBMCMolTmplt& m) { m.DeleteConf(conf(m, 0)); }},
      {"ReplaceConf",
       [&](QZDBMCMolTmplt& m) {
         // The molecule takes over this copy in ReplaceConf, so it is not deleted here.
         QZConfBase* replacement = conf(m, 0)->CreateCopy();
         replacement->SetEnergy(8.0f);
         m.ReplaceConf(conf(m, 0), replacement);
       }},
      {"OrderConfs", [&](QZDBMCMolTmplt& m) { m.OrderConfs({conf(m, 2)}); }},
      {"PurgeDeletedConfs", [&](QZDBMCMolTmplt& m) { m.PurgeDeletedConfs(); }},
      {"DeleteConfs", [](QZDBMCMolTmplt& m) { m.DeleteConfs(); m.NewConf(); }},
      {"ResetConfs", [](QZDBMCMolTmplt& m) { m.ResetConfs(); }},
      {"ClearMolData",
       [](QZDBMCMolTmplt& m) {
         m.ClearMolData();
         m.NewAtom(6u);
       }},
      {"Assign", [](QZDBMCMolTmplt& m) { m.Assign(*Smiles("CCN")); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    auto mol = ThreeConformers();
    // A newly built molecule is already modified. Without this first cycle the check after the
    // edit would pass even for an edit that never sets the flag.
    ASSERT_TRUE(mol->Compress());
    ASSERT_TRUE(mol->UnCompress());
    ASSERT_FALSE(mol->IsModified());
    e.edit(*mol);
    EXPECT_TRUE(mol->IsModified());
    // Taken after the edit and before Compress, so it records what the edit did, whatever that
    // was. The loop then needs no expected values for the single edits.
    const auto expected = FloatCopy(*mol);
    ASSERT_TRUE(mol->Compress());
    ASSERT_TRUE(mol->UnCompress());
    EXPECT_EQ(Canonical(*mol), Canonical(*expected));
    EXPECT_EQ(SDPairs(*mol), SDPairs(*expected));
    EXPECT_EQ(mol->GetData<int>("count"), expected->GetData<int>("count"));
    EXPECT_EQ(mol->IsRxn(), expected->IsRxn());
    EXPECT_STREQ(mol->GetTitle(), expected->GetTitle());
    EXPECT_EQ(mol->NumConfs(), expected->NumConfs());
    EXPECT_EQ(mol->GetEnergy(), expected->GetEnergy());
    EXPECT_EQ(Coords(*mol), Coords(*expected));
    EXPECT_EQ(GroupSummary(*mol), GroupSummary(*expected));
    const std::vector<QZConfBase*> x = ConfList(*expected);
    const std::vector<QZConfBase*> y = ConfList(*mol);
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(SDPairs(*y[i]), SDPairs(*x[i])) << i;
      // A conformer without a title counts as an empty string on both sides, and GetTitle is
      // called only where HasTitle holds. The std::string on the left makes this a comparison of
      // text and not of pointers.
      EXPECT_EQ(y[i]->HasTitle() ? std::string(y[i]->GetTitle()) : "", x[i]->HasTitle() ? x[i]->GetTitle() : "") << i;
    }
  }
}

// The active stack: DeleteConf takes every entry of the conformer off; ReplaceConf puts
// the new conformer in the list and on the stack before the old one goes.
TEST(DBMCMolTests, ActiveStackFollowsDeletionAndReplacement) {
  auto mol = ThreeConformers();
  // These pointers outlive some of their conformers: confs[1] is not used after DeleteConf, nor
  // confs[2] after ReplaceConf.
  std::vector<QZConfBase*> confs = ConfList(*mol);
  ASSERT_TRUE(mol->SetActive(confs[0]));
  ASSERT_TRUE(mol->PushActive(confs[1]));
  ASSERT_TRUE(mol->PushActive(confs[2]));
  ASSERT_TRUE(mol->PushActive(confs[1]));
  // The pushes above leave 0, 1, 2, 1 from bottom to top. Taking off both entries of conformer 1
  // leaves 0, 2, so conformer 2 becomes active.
  ASSERT_TRUE(mol->DeleteConf(confs[1]));
  EXPECT_EQ(mol->GetActive(), confs[2]);
  // PopActive answers the conformer that is active afterwards, not the one taken off: 0, 2 becomes
  // 0, and confs[0] is returned.
  EXPECT_EQ(mol->PopActive(), confs[0]);

  // The replacement takes the old one's place in the list and in every stack entry.
  ASSERT_TRUE(mol->PushActive(confs[2]));
  QZConfBase* replacement = confs[2]->CreateCopy();
  replacement->SetEnergy(42.0f);
  ASSERT_TRUE(mol->ReplaceConf(confs[2], replacement));
  // The stack was 0, 2 and is now 0, replacement. The same pointer comes back, so the molecule
  // keeps the object it was given and does not copy it.
  EXPECT_EQ(mol->GetActive(), replacement);
  EXPECT_EQ(mol->PopActive(), confs[0]);
  EXPECT_EQ(ConfList(*mol), (std::vector<QZConfBase*>{confs[0], replacement}));
  // The pop left confs[0] active with -1.5. The replacement is activated again so that GetEnergy
  // after the cycle reads its 42.0.
  ASSERT_TRUE(mol->SetActive(replacement));
  ASSERT_TRUE(mol->Compress());
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(mol->NumConfs(), 2u);
  EXPECT_EQ(mol->GetEnergy(), 42.0);
}

}  // namespace
}  // namespace QZChem::Testing
