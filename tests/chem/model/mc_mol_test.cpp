/*
 * Checks the multi-conformer molecule: one graph of atoms and bonds shared by a list of
 * conformers, each with its own coordinates, energy, title, groups and data. A stack decides which
 * conformer is active, and calls on the molecule for coordinates, energy, dimension or groups go
 * to that one. Deleted conformers and atoms are first marked and hidden, and a later purge removes
 * them and renumbers the rest. The tests cover the factories, the active stack, assigning and
 * copying, purging and the various ways of clearing.
 */
#include "chem/model/mc_mol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/group.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "chem/model/style_data.h"
#include "system/error_capture.h"
#include "system/mapping_iterators.h"
#include "system/type_id.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMCMol;
using Testing::BuildMol;
using Testing::Confs;
using Testing::Drain;

// The indices come in list order, so a reordered list shows up as numbers out of sequence.
std::vector<unsigned> Indices(const QZMCMolBase& mol) {
  std::vector<unsigned> out;
  for (const QZConfBase* conf : Confs(mol)) out.push_back(conf->GetIdx());
  return out;
}

// Every atom of the conformer at (10 k + atom index, k, -k).
void Fill(QZConfBase& conf, float k) {
  for (QZAtomBase* atom : Atoms(conf)) {
    // Atom 3 of the conformer filled with k = 2 gets (23, 2, -2), so a triple names both its
    // conformer and its atom. Such small whole numbers are exact in float and can be compared for
    // equality.
    const float xyz[3] = {10.0f * k + static_cast<float>(atom->GetIdx()), k, -k};
    conf.SetCoords(atom, xyz);
  }
}

std::vector<float> Triple(const QZMolBase& mol, const QZAtomBase* atom) {
  float xyz[3];
  mol.GetCoords(atom, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

// A float molecule C-C-O-C-N with three conformers filled by Fill(0), Fill(1), Fill(2).
std::unique_ptr<QZMCMolBase> ThreeConformers() {
  auto mol = BuildMCMol(1, {6, 6, 8, 6, 7}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  Fill(*mol->GetActive(), 0);
  // NewConf adds the conformer to the molecule and returns a pointer to it; the active conformer
  // remains the one filled with 0.
  Fill(*mol->NewConf(), 1);
  Fill(*mol->NewConf(), 2);
  return mol;
}

TEST(MCMolTest, ANewMoleculeOfEachKindHasOneEmptyActiveConformerOfItsPrecision) {
  for (unsigned kind : {1u, 2u, 3u, 4u}) {
    // A new capture for each kind keeps the messages of one round out of the next.
    QZSystem::QZErrorCapture capture;
    std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(kind));
    EXPECT_EQ(capture.Text(), "") << kind;
    EXPECT_EQ(mol->NumConfs(), 1u);
    EXPECT_EQ(mol->Count(3), 1u);
    EXPECT_EQ(mol->GetMaxConfIdx(), 1u);
    EXPECT_FALSE(mol->HasAtoms());
    QZConfBase* active = mol->GetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetMCMol(), mol.get());
    const void* xyz = nullptr;
    // The storage call returns the kind of the coordinates and sets the pointer, which is not null
    // even though the molecule has no atoms.
    EXPECT_EQ(active->GetCoordStorage(xyz), kind);
    EXPECT_NE(xyz, nullptr);
    EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMCMolBase>));
    EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMolBase>));
    // The molecule and its conformers are both molecules by type, but neither passes for the
    // other.
    EXPECT_FALSE(mol->IsOfType(QZSystem::QZTypeId<QZConfBase>));
    EXPECT_TRUE(active->IsOfType(QZSystem::QZTypeId<QZConfBase>));
    EXPECT_FALSE(active->IsOfType(QZSystem::QZTypeId<QZMCMolBase>));
  }
}

TEST(MCMolTest, UnknownKindsWarnAndGiveTheFloatKind) {
  const auto source = BuildMol({6, 8}, {{0, 1}});
  for (unsigned kind : {0u, 6u, 9u, 4294967295u}) {
    QZSystem::QZErrorCapture capture;
    std::unique_ptr<QZMCMolBase> empty(QZNewMCMol(kind));
    std::unique_ptr<QZMCMolBase> copy(QZNewMCMolCopy(*source, kind));
    // Two messages, one from each factory call, joined by a line break.
    EXPECT_EQ(capture.Text(), "nonexistent QZMCMolBase type requested\nnonexistent QZMCMolBase type requested");
    const void* xyz = nullptr;
    EXPECT_EQ(empty->GetActive()->GetCoordStorage(xyz), 1u);
    EXPECT_EQ(empty->NumConfs(), 1u);
    EXPECT_EQ(copy->GetActive()->GetCoordStorage(xyz), 1u);
    EXPECT_EQ(copy->NumAtoms(), 2u);
    EXPECT_EQ(copy->NumConfs(), 1u);
  }
}

// The handle's constructors build through the factories: a copy in the kind's precision,
// or a new molecule with one empty conformer; an unknown kind warns and gives kind 1.
TEST(MCMolTest, TheHandleBuildsThroughTheFactories) {
  const auto source = BuildMol({6, 8}, {{0, 1, 2}});
  const float xyz[3] = {1.5f, -2, 3};
  source->SetCoords(Atoms(*source)[1], xyz);
  source->SetTitle("CO");
  const void* storage = nullptr;
  {
    // The scope ends this capture before the next one begins, so the warning for the unknown kind
    // is counted on its own.
    QZSystem::QZErrorCapture capture;
    const QZMol copy(*source, 1);
    const QZMol empty(1);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(copy->NumConfs(), 1u);
    EXPECT_EQ(copy->GetActive()->GetCoordStorage(storage), 1u);
    EXPECT_EQ(copy->NumAtoms(), 2u);
    EXPECT_EQ(copy->NumBonds(), 1u);
    EXPECT_STREQ(copy->GetTitle(), "CO");
    EXPECT_EQ(Triple(*copy, Atoms(*copy)[1]), (std::vector<float>{1.5f, -2, 3}));
    EXPECT_EQ(empty->NumConfs(), 1u);
    EXPECT_FALSE(empty->HasAtoms());
    EXPECT_EQ(empty->GetActive()->GetCoordStorage(storage), 1u);
  }
  QZSystem::QZErrorCapture capture;
  const QZMol odd(9);
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].level, QZSystem::QZErrorLevel::Warning);
  EXPECT_EQ(capture.Text(), "nonexistent QZMCMolBase type requested");
  EXPECT_EQ(odd->NumConfs(), 1u);
  EXPECT_EQ(odd->GetActive()->GetCoordStorage(storage), 1u);
}

// Chained conformer iterators: an exhausted first part gives way to the whole second part
// from its first conformer, the second rewound wherever it stood; a valid first part is
// walked on from where it stands; two parts without conformers give an invalid iterator.
TEST(MCMolTest, ConcatenatedConformerIterators) {
  using ConstConfIter = QZSystem::QZIterBase<const QZConfBase>;
  using Walked = std::vector<const QZConfBase*>;
  // Two separate molecules with the same contents: their conformers differ by address, which is
  // what the walks compare.
  const auto one = ThreeConformers();
  const auto other = ThreeConformers();
  const auto first = Confs(*one);
  const auto second = Confs(*other);
  const auto advanced = [](const QZMCMolBase& mol, unsigned steps) -> ConstConfIter* {
    auto* it = new QZSystem::QZConstIter<QZConfBase>(mol.GetConfs());
    it->Advance(steps);
    return it;
  };
  const auto walk = [](ConstConfIter* chain) {
    const std::unique_ptr<ConstConfIter> owned(chain);
    // The chain that Concat returns is owned here and deleted when the walk is over.
    Walked seen;
    for (; owned->IsValid(); owned->Next()) seen.push_back(owned->Target());
    return seen;
  };
  // Three steps exhaust the first part, so the walk begins in the second, which is rewound from
  // its second conformer to its first.
  EXPECT_EQ(walk(advanced(*one, 3)->Concat(advanced(*other, 1))), (Walked{second[0], second[1], second[2]}));
  // One step leaves two conformers of the first part. The second part stands past its end and is
  // rewound all the same, giving 2 + 3 = 5.
  EXPECT_EQ(walk(advanced(*one, 1)->Concat(advanced(*other, 5))),
            (Walked{first[1], first[2], second[0], second[1], second[2]}));
  const auto bare = BuildMCMol(1, {6}, {});
  // Deleting merely marks the conformer; the purge is needed to leave the molecule with no
  // conformers at all.
  ASSERT_TRUE(bare->DeleteConf(bare->GetActive()));
  ASSERT_TRUE(bare->PurgeDeletedConfs());
  const std::unique_ptr<ConstConfIter> none(advanced(*bare, 0)->Concat(advanced(*bare, 1)));
  EXPECT_FALSE(none->IsValid());
}

TEST(MCMolTest, NewConformersAreNumberedAndTheStackChoosesTheActiveOne) {
  auto mol = BuildMCMol(1, {6}, {});
  QZConfBase* first = mol->GetActive();
  QZConfBase* second = mol->NewConf();
  QZConfBase* third = mol->NewConf();
  EXPECT_EQ(Indices(*mol), (std::vector<unsigned>{0, 1, 2}));
  EXPECT_EQ(mol->GetActive(), first);
  EXPECT_TRUE(mol->SetActive(second));
  // SetActive changes the active conformer directly, whereas PushActive puts one on top that
  // PopActive takes off again. PopActive returns the conformer active afterwards, not the one
  // removed.
  EXPECT_EQ(mol->GetActive(), second);
  EXPECT_TRUE(mol->PushActive(third));
  EXPECT_EQ(mol->GetActive(), third);
  EXPECT_EQ(mol->PopActive(), second);

  // Deleting the active one falls back to the stack below, then to the first live one.
  EXPECT_TRUE(mol->PushActive(third));
  EXPECT_TRUE(mol->DeleteConf(third));
  // With third gone, second is next on the stack. Deleting that as well leaves no live entry, and
  // the first live conformer of the molecule takes over.
  EXPECT_EQ(mol->GetActive(), second);
  EXPECT_TRUE(mol->DeleteConf(second));
  EXPECT_EQ(mol->GetActive(), first);
  EXPECT_EQ(mol->NumConfs(), 1u);
  // The upper bound of the indices still covers the two marked conformers, so an array indexed by
  // conformer has to be sized by it and not by NumConfs. The purge brings it down to 1.
  EXPECT_EQ(mol->GetMaxConfIdx(), 3u);
  EXPECT_TRUE(mol->IsDeleted(third));
  EXPECT_EQ(Confs(*mol), (std::vector<QZConfBase*>{first}));
  EXPECT_TRUE(mol->PurgeDeletedConfs());
  EXPECT_EQ(mol->GetMaxConfIdx(), 1u);
  EXPECT_EQ(Indices(*mol), (std::vector<unsigned>{0}));
}

TEST(MCMolTest, AConformerPushedTwiceLeavesTheStackWhenDeletedAndPurged) {
  auto mol = BuildMCMol(1, {6}, {});
  QZConfBase* first = mol->GetActive();
  QZConfBase* second = mol->NewConf();
  QZConfBase* third = mol->NewConf();
  mol->PushActive(second);
  // Both entries have to go when the conformer is deleted. If one stayed, the active conformer
  // would be a deleted one.
  mol->PushActive(second);
  EXPECT_TRUE(mol->DeleteConf(second));
  EXPECT_EQ(mol->GetActive(), first);
  // A marked conformer pushed again is dropped by the purge that frees it.
  mol->PushActive(third);
  mol->DeleteConf(third);
  mol->PushActive(third);
  EXPECT_TRUE(mol->PurgeDeletedConfs());
  EXPECT_EQ(mol->GetActive(), first);
  // Popping never leaves the molecule without an active conformer while a live one exists:
  // repeated pops keep returning first.
  EXPECT_EQ(mol->PopActive(), first);
  EXPECT_EQ(mol->PopActive(), first);
  EXPECT_EQ(mol->NumConfs(), 1u);
}

TEST(MCMolTest, ConformersOfAnotherMoleculeAreRefused) {
  auto mol = BuildMCMol(1, {6}, {});
  auto other = BuildMCMol(1, {6}, {});
  QZConfBase* foreign = other->GetActive();
  QZConfBase* own = mol->GetActive();
  QZConfBase* second = mol->NewConf();
  EXPECT_FALSE(mol->SetActive(foreign));
  EXPECT_FALSE(mol->PushActive(nullptr));
  EXPECT_FALSE(mol->DeleteConf(foreign));
  // The refused deletion must not mark the foreign conformer either.
  EXPECT_FALSE(foreign->IsDeleted());
  EXPECT_EQ(mol->NumConfs(), 2u);
  EXPECT_EQ(mol->GetActive(), own);

  // OrderConfs refuses a list naming a conformer twice, a foreign one or null.
  for (const std::vector<QZConfBase*>& bad : {std::vector<QZConfBase*>{second, second},
                                               std::vector<QZConfBase*>{second, foreign},
                                               std::vector<QZConfBase*>{nullptr}}) {
    // The whole list is checked before anything moves: in the first two lists a valid conformer
    // comes ahead of the bad entry, and the order is still unchanged afterwards.
    EXPECT_FALSE(mol->OrderConfs(bad));
    EXPECT_EQ(Confs(*mol), (std::vector<QZConfBase*>{own, second}));
  }
  // A partial list is allowed. The named conformers move to the front, the others follow, and the
  // indices stay with their conformers.
  EXPECT_TRUE(mol->OrderConfs({second}));
  EXPECT_EQ(Confs(*mol), (std::vector<QZConfBase*>{second, own}));
  EXPECT_EQ(Indices(*mol), (std::vector<unsigned>{1, 0}));
}

TEST(MCMolTest, ReplaceConfPutsTheNewConformerInTheOldOnesPlace) {
  auto mol = BuildMCMol(2, {6, 8}, {{0, 1}});
  QZConfBase* first = mol->GetActive();
  QZConfBase* second = mol->NewConf();
  // The pushes leave second, first, second on the stack, so the replacement has to be entered in
  // two places; the pops below uncover both.
  mol->PushActive(second);
  mol->PushActive(first);
  mol->PushActive(second);
  QZConfBase* replacement = second->CreateCopy();
  replacement->SetEnergy(4.0);
  // On success the molecule takes over the replacement, which gets the index and the list position
  // of the old conformer. The pointer to the old one is not used again.
  EXPECT_TRUE(mol->ReplaceConf(second, replacement));
  EXPECT_EQ(Confs(*mol), (std::vector<QZConfBase*>{first, replacement}));
  EXPECT_EQ(replacement->GetIdx(), 1u);
  EXPECT_EQ(mol->GetActive(), replacement);
  EXPECT_EQ(mol->PopActive(), first);
  EXPECT_EQ(mol->PopActive(), replacement);

  auto other = BuildMCMol(2, {6, 8}, {{0, 1}});
  std::unique_ptr<QZConfBase> spare(first->CreateCopy());
  // A refused replacement stays with the caller, which is why get() is used here and release() for
  // the call that succeeds. The third refusal is for a conformer that is already in the molecule.
  EXPECT_FALSE(mol->ReplaceConf(other->GetActive(), spare.get()));
  EXPECT_FALSE(mol->ReplaceConf(first, nullptr));
  EXPECT_FALSE(mol->ReplaceConf(first, replacement));
  EXPECT_EQ(mol->NumConfs(), 2u);

  // A marked replacement is counted as deleted.
  spare->MarkDeleted();
  EXPECT_TRUE(mol->ReplaceConf(first, spare.release()));
  EXPECT_EQ(mol->NumConfs(), 1u);
}

TEST(MCMolTest, WithoutConformersTheForwardedOperationsFailAndWarn) {
  auto mol = BuildMCMol(1, {6, 8}, {{0, 1}});
  mol->DeleteConfs();
  EXPECT_EQ(mol->GetActive(), nullptr);
  EXPECT_EQ(mol->NumConfs(), 0u);
  EXPECT_EQ(mol->GetMaxConfIdx(), 0u);
  // HasAtoms is false without a conformer although the graph still has two atoms, so it does not
  // answer the same question as NumAtoms.
  EXPECT_FALSE(mol->HasAtoms());
  EXPECT_EQ(mol->NumAtoms(), 2u);
  {
    // Each of the four calls returns zero or false and adds one warning, in the order of the
    // calls.
    QZSystem::QZErrorCapture capture;
    EXPECT_EQ(mol->GetEnergy(), 0.0);
    EXPECT_FALSE(mol->SetEnergy(1.0));
    EXPECT_EQ(mol->GetDimension(), 0u);
    EXPECT_FALSE(mol->SetDimension(3));
    EXPECT_EQ(capture.Text(),
              "QZMol::GetEnergy() : no active conformer\nQZMol::SetEnergy() : no active conformer\n"
              "QZMol::GetDimension() : no active conformer\nQZMol::SetDimension() : no active conformer");
  }
  // The buffer is filled with 7 to show that a failed read leaves the caller's array as it was.
  double xyz[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(mol->GetCoords(xyz));
  EXPECT_FALSE(mol->GetCoords(Atoms(*mol)[0], xyz));
  EXPECT_EQ(xyz[0], 7.0);
  EXPECT_FALSE(mol->SetCoords(xyz));
  EXPECT_EQ(mol->NumGroups(), 0u);
  // Groups are stored with a conformer, so without one there is nowhere to put a new group and the
  // result is null.
  EXPECT_EQ(mol->NewGroup(1, Atoms(*mol)), nullptr);
  EXPECT_TRUE(Drain(mol->GetGroups()).empty());
  // The first conformer added becomes active again.
  QZConfBase* conf = mol->NewConf();
  EXPECT_EQ(mol->GetActive(), conf);
  EXPECT_EQ(conf->GetIdx(), 0u);
  EXPECT_TRUE(mol->HasAtoms());
}

TEST(MCMolTest, EnergyAndDimensionBelongToTheActiveConformer) {
  auto mol = BuildMCMol(1, {6}, {});
  QZConfBase* first = mol->GetActive();
  QZConfBase* second = mol->NewConf();
  second->SetEnergy(-2.0);
  EXPECT_TRUE(mol->SetEnergy(1.5));
  EXPECT_TRUE(mol->SetDimension(3));
  // Setting through the molecule reaches the first conformer, the active one, and leaves the
  // energy of the second at -2. After the switch the dimension reads 0, as it was never set on the
  // second.
  EXPECT_EQ(first->GetEnergy(), 1.5);
  EXPECT_EQ(mol->GetEnergy(), 1.5);
  mol->SetActive(second);
  EXPECT_EQ(mol->GetEnergy(), -2.0);
  EXPECT_EQ(mol->GetDimension(), 0u);
  // A stored NaN is not handed out: the molecule reports 0 and warns.
  second->SetEnergy(std::numeric_limits<double>::quiet_NaN());
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(mol->GetEnergy(), 0.0);
  EXPECT_EQ(capture.Text(), "QZMol::GetEnergy() : is a NaN");
}

TEST(MCMolTest, TheMoleculesTitleShowsOverTheActiveConformers) {
  auto mol = BuildMCMol(1, {6}, {});
  QZConfBase* conf = mol->GetActive();
  EXPECT_STREQ(mol->GetTitle(), "");
  conf->SetTitle("C");
  // The molecule has no title of its own yet, so it shows that of its active conformer. The
  // fallback also works the other way: a conformer without a title shows the molecule's, as
  // checked below.
  EXPECT_STREQ(mol->GetTitle(), "C");
  mol->SetTitle("M");
  EXPECT_STREQ(mol->GetTitle(), "M");
  EXPECT_STREQ(mol->GetMolTitle(), "M");
  EXPECT_STREQ(conf->GetTitle(), "C");
  conf->SetTitle("");
  EXPECT_FALSE(conf->HasTitle());
  EXPECT_STREQ(conf->GetTitle(), "M");
  mol->SetTitle("");
  // Both titles are empty now, and the two fallbacks end in an empty string instead of calling
  // each other.
  EXPECT_STREQ(mol->GetTitle(), "");
  // Titles are cut to 4091 bytes.
  conf->SetTitle(std::string(5000, 't'));
  EXPECT_EQ(std::string(mol->GetTitle()), std::string(4091, 't'));
  // The cut does not split a UTF-8 character, in either form.
  const std::string accented = std::string(4090, 't') + "\xC3\xA9";
  conf->SetTitle(accented);
  EXPECT_EQ(std::string(mol->GetTitle()), std::string(4090, 't'));
  // The same title as a C string, since both argument forms have to cut alike.
  conf->SetTitle(accented.c_str());
  EXPECT_EQ(std::string(mol->GetTitle()), std::string(4090, 't'));
}

// A graph molecule with title, coordinates, energy, SD data, a group and other data.
std::unique_ptr<QZGraphMolecule> Record(const char* title) {
  auto mol = BuildMol({6, 6, 8}, {{0, 1}, {1, 2}});
  mol->SetTitle(title);
  // One flat array with three values per atom, in atom order; the third atom is at (2, 1, 0).
  const float xyz[] = {0, 0, 0, 1.5f, 0, 0, 2, 1, 0};
  mol->SetCoords(xyz);
  mol->SetEnergy(2.5);
  mol->SetDimension(3);
  mol->SetData<int>("count", 7);
  QZAddSDData(*mol, "ID", title);
  const auto atoms = Atoms(*mol);
  // The group skips the middle atom, so a copy that mapped members wrongly would be noticed.
  mol->NewGroup(2, std::vector<QZAtomBase*>{atoms[0], atoms[2]});
  return mol;
}

TEST(MCMolTest, AssignFromAGraphMoleculeGivesOneActiveConformerWithItsDataAndGroups) {
  const auto source = Record("A");
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(2));
  // The extra conformer gives Assign something to remove; afterwards both the count and the index
  // bound are back at 1.
  mol->NewConf();
  ASSERT_TRUE(mol->Assign(*source));
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_EQ(mol->GetMaxConfIdx(), 1u);
  QZConfBase* conf = mol->GetActive();
  ASSERT_NE(conf, nullptr);
  EXPECT_EQ(mol->NumAtoms(), 3u);
  EXPECT_EQ(Triple(*mol, Atoms(*mol)[2]), (std::vector<float>{2, 1, 0}));
  EXPECT_EQ(mol->GetEnergy(), 2.5);
  EXPECT_EQ(mol->GetDimension(), 3u);
  EXPECT_STREQ(conf->GetTitle(), "A");
  EXPECT_TRUE(conf->HasTitle());
  // SD data and groups are the conformer's; other data is the molecule's as well.
  EXPECT_TRUE(QZHasSDData(*conf));
  EXPECT_FALSE(QZHasSDData(*mol));
  EXPECT_EQ(mol->GetData<int>("count"), 7);
  EXPECT_EQ(conf->NumGroups(), 1u);
  EXPECT_EQ(mol->NumGroups(), 1u);
  const auto groups = Drain(mol->GetGroups());
  const auto atoms = Atoms(*mol);
  EXPECT_EQ(Drain(groups[0]->GetAtoms()), (std::vector<QZAtomBase*>{atoms[0], atoms[2]}));
  // The parent is the molecule that owns the atoms, not the conformer that stores the group.
  EXPECT_EQ(groups[0]->GetParent(), mol.get());

  // A copy of the graph molecule through the handle keeps it all.
  QZMol handle(*source, 4);
  EXPECT_EQ(handle->NumConfs(), 1u);
  EXPECT_STREQ(handle->GetTitle(), "A");
}

TEST(MCMolTest, AssignFromItselfOrOneOfItsConformersKeepsTheGraph) {
  auto mol = ThreeConformers();
  QZConfBase* second = Confs(*mol)[1];
  second->SetTitle("second");
  // The source is a conformer of the target itself, so what it holds must be taken over before the
  // old conformers go. Atom 4 of conformer 1 is at x = 10 + 4 = 14.
  ASSERT_TRUE(mol->Assign(*second));
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_EQ(mol->NumAtoms(), 5u);
  EXPECT_EQ(Triple(*mol, Atoms(*mol)[4]), (std::vector<float>{14, 1, -1}));
  EXPECT_STREQ(mol->GetActive()->GetTitle(), "second");
  // The cast makes this self-assignment go through a QZMolBase reference; the three-argument call
  // below covers the multi-conformer form.
  ASSERT_TRUE(mol->Assign(static_cast<const QZMolBase&>(*mol)));
  EXPECT_EQ(Triple(*mol, Atoms(*mol)[4]), (std::vector<float>{14, 1, -1}));
  ASSERT_TRUE(mol->Assign(*mol, nullptr, nullptr));
  EXPECT_EQ(mol->NumAtoms(), 5u);
}

TEST(MCMolTest, ACopySkipsMarkedConformersAndKeepsTheActiveOne) {
  auto source = ThreeConformers();
  // The conformers are listed before one is deleted, so confs[2] still means the third.
  const auto confs = Confs(*source);
  QZAddSDData(*confs[2], "ID", "third");
  const auto atoms = Atoms(*source);
  confs[2]->NewGroup(1, std::vector<QZAtomBase*>{atoms[1], atoms[3]});
  // The active conformer stands behind the marked one. In the copy it moves from index 2 to index
  // 1 and has to remain the active one.
  source->SetActive(confs[2]);
  source->DeleteConf(confs[1]);
  // Kind 1 is the precision of the source and kind 2 a different one, so both copying and
  // converting coordinates are covered.
  for (unsigned kind : {1u, 2u}) {
    QZMol copy(*source, kind);
    EXPECT_EQ(Indices(*copy), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(copy->GetMaxConfIdx(), 2u);
    const auto copied = Confs(*copy);
    EXPECT_EQ(copy->GetActive(), copied[1]);
    const auto copyAtoms = Atoms(*copy);
    EXPECT_EQ(Triple(*copied[0], copyAtoms[3]), (std::vector<float>{3, 0, 0}));
    EXPECT_EQ(Triple(*copied[1], copyAtoms[3]), (std::vector<float>{23, 2, -2}));
    EXPECT_TRUE(QZHasSDData(*copied[1]));
    EXPECT_FALSE(QZHasSDData(*copied[0]));
    const auto groups = Drain(copied[1]->GetGroups());
    ASSERT_EQ(groups.size(), 1u);
    // The members are compared with atoms of the copy: a group that still pointed at the source's
    // atoms would fail here.
    EXPECT_EQ(Drain(groups[0]->GetAtoms()), (std::vector<QZAtomBase*>{copyAtoms[1], copyAtoms[3]}));
    // The handle's copy is a multi-conformer copy of the same precision, also as a
    // generic-data value.
    QZMol again(copy);
    EXPECT_EQ(again->NumConfs(), 2u);
    EXPECT_EQ(again->GetTypeId(), copy->GetTypeId());
    QZGraphMolecule owner;
    owner.SetData<QZMol>("conformers", again);
    // Copying the owner copies its generic data too, and the handle stored there gets a molecule
    // of its own with both conformers instead of sharing one.
    std::unique_ptr<QZMolBase> ownerCopy(owner.CreateMolCopy());
    const QZMol& held = ownerCopy->GetData<QZMol>("conformers");
    EXPECT_NE(held.Get(), again.Get());
    EXPECT_EQ(held->NumConfs(), 2u);
  }
  // The graph handle holds a graph molecule with the active conformer's coordinates.
  QZGraphMol graph(*source);
  EXPECT_FALSE(graph->IsOfType(QZSystem::QZTypeId<QZMCMolBase>));
  EXPECT_EQ(Triple(*graph, Atoms(*graph)[3]), (std::vector<float>{23, 2, -2}));
}

TEST(MCMolTest, DeletedAtomsArePurgedWithEveryConformersTriplesOnTheirAtoms) {
  auto mol = ThreeConformers();
  auto atoms = Atoms(*mol);
  // A new order first, so that positions and indices differ before the purge.
  mol->OrderAtoms({atoms[4], atoms[3]});
  const auto confs = Confs(*mol);
  mol->DeleteConf(confs[0]);
  ASSERT_TRUE(mol->DeleteAtom(atoms[1]));
  ASSERT_TRUE(mol->DeleteAtom(atoms[3]));
  ASSERT_TRUE(mol->PurgeDeleted());
  // The conformer marked above is not counted; the two live ones were filled with 1 and 2.
  EXPECT_EQ(mol->NumConfs(), 2u);
  EXPECT_EQ(mol->GetMaxAtomIdx(), 3u);
  const auto left = Atoms(*mol);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0]->GetAtomicNum(), 7u);
  EXPECT_EQ(left[2]->GetAtomicNum(), 8u);
  const auto live = Confs(*mol);
  for (unsigned k = 0; k < 2; ++k) {
    const float shift = 10.0f * static_cast<float>(k + 1);
    // The x value still holds the former atom index, 4, 0 or 2, so it shows whether the purge
    // moved each triple along with its atom in every live conformer.
    EXPECT_EQ(Triple(*live[k], left[0]), (std::vector<float>{shift + 4, k + 1.0f, -(k + 1.0f)}));
    EXPECT_EQ(Triple(*live[k], left[1]), (std::vector<float>{shift + 0, k + 1.0f, -(k + 1.0f)}));
    EXPECT_EQ(Triple(*live[k], left[2]), (std::vector<float>{shift + 2, k + 1.0f, -(k + 1.0f)}));
  }
}

TEST(MCMolTest, NewAtomsGiveEveryConformerTheSourceAtomsCoordinates) {
  auto mol = ThreeConformers();
  auto graph = BuildMol({17}, {});
  const float xyz[3] = {1, 2, 3};
  graph->SetCoords(Atoms(*graph)[0], xyz);
  mol->DeleteConf(Confs(*mol)[2]);
  // The source atom belongs to another molecule with a single set of coordinates, so both live
  // conformers receive that same triple.
  QZAtomBase* chlorine = mol->NewAtom(*Atoms(*graph)[0]);
  for (QZConfBase* conf : std::vector<QZConfBase*>{Confs(*mol)[0], Confs(*mol)[1]})
    EXPECT_EQ(Triple(*conf, chlorine), (std::vector<float>{1, 2, 3}));
  // A copy of an atom of the molecule itself takes each conformer's own triple.
  QZAtomBase* copy = mol->NewAtom(*Atoms(*mol)[4]);
  EXPECT_EQ(Triple(*Confs(*mol)[0], copy), (std::vector<float>{4, 0, 0}));
  EXPECT_EQ(Triple(*Confs(*mol)[1], copy), (std::vector<float>{14, 1, -1}));
}

TEST(MCMolTest, ClearResetAndClearMolDataKeepWhatTheySay) {
  auto mol = ThreeConformers();
  mol->SetTitle("M");
  mol->SetData<int>("count", 1);
  Confs(*mol)[1]->NewGroup(1, Atoms(*mol));
  // The energy is set so that the test can tell whether the conformer survived with its contents
  // or was made anew.
  Confs(*mol)[1]->SetEnergy(5.0);
  // The graph goes together with the molecule's title and generic data, but the conformers stay,
  // with their energies.
  mol->ClearMolData();
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_STREQ(mol->GetMolTitle(), "");
  EXPECT_FALSE(mol->HasData("count"));
  EXPECT_EQ(mol->NumConfs(), 3u);
  EXPECT_EQ(Confs(*mol)[1]->GetEnergy(), 5.0);
  // The groups named the atoms that went: they go too, and a purge finds nothing stale.
  EXPECT_EQ(Confs(*mol)[1]->NumGroups(), 0u);
  EXPECT_TRUE(mol->PurgeDeleted());

  mol = ThreeConformers();
  mol->SetData<int>("count", 1);
  // The opposite of the call above: graph and generic data stay, while the three conformers give
  // way to one whose coordinates are zero.
  EXPECT_TRUE(mol->ResetConfs());
  EXPECT_EQ(mol->NumAtoms(), 5u);
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_EQ(mol->GetData<int>("count"), 1);
  EXPECT_EQ(Triple(*mol, Atoms(*mol)[4]), (std::vector<float>{0, 0, 0}));

  // A conformer's Clear clears the molecule's graph; the conformers stay.
  mol = ThreeConformers();
  Confs(*mol)[1]->Clear();
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_EQ(mol->NumConfs(), 3u);
  EXPECT_EQ(Confs(*mol)[0]->Count(3), 3u);

  mol->Clear();
  // A full clear still leaves one conformer, so the molecule has an active one and can be filled
  // again right away.
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_NE(mol->GetActive(), nullptr);
}

TEST(MCMolTest, SDDataAndStylesAreRemovedFromTheMoleculeAndEveryConformer) {
  auto mol = ThreeConformers();
  for (QZConfBase* conf : Confs(*mol)) QZAddSDData(*conf, "ID", "x");
  // The result tells whether the molecule itself held SD data. It is false here although the data
  // of all three conformers was removed, and true below once the molecule has some too.
  EXPECT_FALSE(QZDeleteSDData(*mol));
  for (QZConfBase* conf : Confs(*mol)) EXPECT_FALSE(QZHasSDData(*conf));
  QZAddSDData(*mol, "ID", "m");
  for (QZConfBase* conf : Confs(*mol)) QZAddSDData(*conf, "ID", "x");
  EXPECT_TRUE(QZDeleteSDData(*mol));

  QZSetStyleAtomID(*Atoms(*mol)[0], 1);
  for (QZConfBase* conf : Confs(*mol)) QZSetStyleAtomID(*conf, 2);
  // Styles now sit in three places: on an atom, on each conformer and as the molecule's style
  // list.
  mol->SetData<int>(QZGetStyleListTag(), 0);
  // Clearing through one conformer leaves the other conformers' styles alone; clearing through the
  // molecule reaches the atoms, the list and all conformers.
  QZClearStyles(*Confs(*mol)[0]);
  EXPECT_EQ(QZGetStyleAtomID(*Confs(*mol)[0]), 0u);
  EXPECT_EQ(QZGetStyleAtomID(*Confs(*mol)[1]), 2u);
  QZClearStyles(*mol);
  EXPECT_FALSE(QZHasStyles(*mol));
  EXPECT_EQ(QZGetStyleAtomID(*Atoms(*mol)[0]), 0u);
  for (QZConfBase* conf : Confs(*mol)) EXPECT_EQ(QZGetStyleAtomID(*conf), 0u);
}

}  // namespace
}  // namespace QZChem
