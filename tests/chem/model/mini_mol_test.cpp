/*
 * Checks the compact molecule against small hand-built examples and at its size limits. Adding and
 * deleting need the editable mode, while Compress drops deleted atoms and bonds, renumbers the
 * rest and refuses such edits until UnCompress. Deleted elements keep their index until a purge or
 * Compress, so the tests fetch atoms and bonds again after either step instead of keeping old
 * pointers. Most expectations compare plain index tables taken before and after a step, with a
 * graph molecule as the source wherever conversion is tested. Refusals are checked by both the
 * return value and the exact text on stderr.
 */
#include "chem/model/mini_mol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_factory.h"
#include "chem/model/perceived.h"
#include "chem/model/stereo_kinds.h"
#include "chem/model/tag_data.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Drain;
using Testing::Indices;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// A compact molecule with the given atoms and bonds.
const auto Mini = &Testing::BuildMolOf<QZMiniMol>;

// Each atom's neighbours by index, in the order its iterator gives them.
std::vector<std::vector<unsigned>> Neighbours(const QZMolBase& mol) {
  // Position i stands for atom i only while no deleted atom waits for a purge, so the tables are
  // taken from molecules without deletions or after a purge or mode change.
  std::vector<std::vector<unsigned>> out;
  for (QZAtomBase* atom : Atoms(mol)) {
    out.emplace_back();
    for (QZAtomBase* nbr : Drain(atom->GetAtoms())) out.back().push_back(nbr->GetIdx());
  }
  return out;
}

// Each bond as begin index, end index and order, in molecule order.
std::vector<std::vector<unsigned>> BondTable(const QZMolBase& mol) {
  std::vector<std::vector<unsigned>> out;
  // The ends are not sorted, so a bond that came back with its begin and end swapped would count
  // as a difference.
  for (QZBondBase* bond : Bonds(mol)) out.push_back({bond->GetBeginIdx(), bond->GetEndIdx(), bond->GetOrder()});
  return out;
}

// The common tail of the refusals. The tests put the method name in front, and NewAtom is named
// with its parameter type because its two overloads warn separately.
constexpr char kNotAllowed[] = " method is not allowed in compressed mode!\n";

// An empty molecule has nothing to pack, yet the mode must still change: the refusal of NewAtom
// depends on the mode and not on whether there are any atoms.
TEST(MiniMolTest, ANewMoleculeIsEmptyAndCompressOnlySetsTheModeBit) {
  QZMiniMol mol;
  EXPECT_EQ(mol.NumAtoms(), 0u);
  EXPECT_EQ(mol.NumBonds(), 0u);
  EXPECT_EQ(mol.GetMaxAtomIdx(), 0u);
  // The iterators are handed over as raw pointers that the caller owns, so each one is wrapped to
  // be freed at the end of the expression.
  EXPECT_FALSE(std::unique_ptr<QZAtomIter>(mol.GetAtoms())->IsValid());
  EXPECT_FALSE(std::unique_ptr<QZBondIter>(mol.GetBonds())->IsValid());
  EXPECT_FALSE(mol.IsCompressed());

  EXPECT_TRUE(mol.Compress());
  EXPECT_TRUE(mol.IsCompressed());
  EXPECT_TRUE(mol.IsPerceived(QZMiniMol::kCompressedFlag));
  EXPECT_EQ(mol.NumAtoms(), 0u);
  EXPECT_TRUE(mol.Compress());  // again: nothing to do
  // A capture has to be closed by GetCapturedStderr before the next one starts, because googletest
  // allows one stderr capture at a time and aborts on a second.
  CaptureStderr();
  EXPECT_EQ(mol.NewAtom(6u), nullptr);
  EXPECT_EQ(GetCapturedStderr(), std::string("Warning: QZMiniMol::NewAtom(unsigned int)") + kNotAllowed);

  EXPECT_TRUE(mol.UnCompress());
  EXPECT_FALSE(mol.IsCompressed());
  EXPECT_NE(mol.NewAtom(6u), nullptr);
  EXPECT_TRUE(mol.UnCompress());  // already editable
  EXPECT_EQ(mol.NumAtoms(), 1u);
}

// Compression freezes which atoms and bonds exist, not their properties: the four structural edits
// fail and leave the counts alone, while charge and order can still be changed in place.
TEST(MiniMolTest, AddingAndDeletingIsRefusedWhileCompressed) {
  auto mol = Mini({6, 8}, {{0, 1}});
  ASSERT_TRUE(mol->Compress());
  // Fetched after Compress, so these point at the elements of the compressed molecule.
  QZAtomBase* atom = Atoms(*mol)[0];
  QZBondBase* bond = Bonds(*mol)[0];
  QZGraphMolecule graph;
  CaptureStderr();
  EXPECT_EQ(mol->NewAtom(*atom), nullptr);
  EXPECT_EQ(mol->NewBond(atom, nullptr, 1), nullptr);
  EXPECT_FALSE(mol->DeleteBond(bond));
  EXPECT_FALSE(mol->DeleteAtom(atom));
  // One capture spans the four calls, so this also fixes their order and shows that each warns
  // exactly once.
  EXPECT_EQ(GetCapturedStderr(), std::string("Warning: QZMiniMol::NewAtom(const QZAtomBase&)") + kNotAllowed +
                                     "Warning: QZMiniMol::NewBond()" + kNotAllowed +
                                     "Warning: QZMiniMol::DeleteBond()" + kNotAllowed +
                                     "Warning: QZMiniMol::DeleteAtom()" + kNotAllowed);
  EXPECT_EQ(mol->NumAtoms(), 2u);
  EXPECT_EQ(mol->NumBonds(), 1u);
  EXPECT_TRUE(mol->PurgeDeleted());  // nothing to do

  // Property changes through atoms and bonds still work.
  EXPECT_TRUE(atom->SetFormalCharge(1));
  EXPECT_TRUE(bond->SetOrder(2));
  EXPECT_EQ(Atoms(*mol)[0]->GetFormalCharge(), 1);
  // The valence follows the changed bond order: one bond of order 2 gives 2, and the charge of 1
  // set above does not enter into it.
  EXPECT_EQ(atom->GetExplicitValence(), 2u);
}

TEST(MiniMolTest, ModeChangesKeepAtomsBondsAndNeighbours) {
  auto mol = Mini({6, 7, 8}, {{0, 1, 2}, {1, 2, 1}});
  mol->SetTitle("nitroso");
  const auto neighbours = Neighbours(*mol);
  const auto bonds = BondTable(*mol);
  // Each atom's chain starts at its newest bond. Atom 1 got bond 0 to atom 0 first and bond 1 to
  // atom 2 second, so it walks 2, then 0.
  EXPECT_EQ(neighbours, (std::vector<std::vector<unsigned>>{{1}, {2, 0}, {1}}));

  ASSERT_TRUE(mol->Compress());
  EXPECT_EQ(Neighbours(*mol), neighbours);
  EXPECT_EQ(BondTable(*mol), bonds);
  EXPECT_EQ(Indices(Atoms(*mol)), (std::vector<unsigned>{0, 1, 2}));
  EXPECT_STREQ(mol->GetTitle(), "nitroso");
  for (QZAtomBase* atom : Atoms(*mol)) {
    EXPECT_FALSE(mol->IsDeleted(atom));
    EXPECT_EQ(atom->GetParent(), mol.get());
  }
  std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
  // ToLast lands on atom 2, the oxygen, and stepping back by two reaches atom 0, the carbon, so
  // backward moves also work on the compressed atoms.
  it->ToLast();
  EXPECT_EQ(it->Target()->GetAtomicNum(), 8u);
  it->Retreat(2u);
  EXPECT_EQ(it->Target()->GetAtomicNum(), 6u);

  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(Neighbours(*mol), neighbours);
  EXPECT_EQ(BondTable(*mol), bonds);
  // Bond 1 runs from atom 1 to atom 2 and is asked for from the other end, so the lookup must not
  // depend on direction.
  EXPECT_EQ(mol->GetBond(Atoms(*mol)[2], Atoms(*mol)[1])->GetIdx(), 1u);
  EXPECT_EQ(mol->GetBond(Atoms(*mol)[2], Atoms(*mol)[0]), nullptr);
}

// Deletion marks an atom and Compress removes it. In between, the counts leave it out but its
// index and its coordinate slot remain.
TEST(MiniMolTest, CompressDropsTheDeletedAndTheCoordinatesFollowTheAtoms) {
  auto mol = Mini({6, 7, 8}, {{0, 1}, {1, 2}});
  const float xyz[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(mol->SetCoords(xyz));
  QZAtomBase* middle = Atoms(*mol)[1];
  ASSERT_TRUE(mol->DeleteAtom(middle));
  EXPECT_TRUE(mol->IsDeleted(middle));
  EXPECT_FALSE(mol->DeleteAtom(middle));
  EXPECT_EQ(mol->NumAtoms(), 2u);
  // Deleting the middle atom takes both bonds with it, since each of them ends there.
  EXPECT_EQ(mol->NumBonds(), 0u);
  // Still 3 with two atoms left: this is the bound for arrays indexed by atom, so a buffer for
  // GetCoords must be sized by it and not by NumAtoms.
  EXPECT_EQ(mol->GetMaxAtomIdx(), 3u);

  ASSERT_TRUE(mol->Compress());
  auto atoms = Atoms(*mol);
  ASSERT_EQ(atoms.size(), 2u);
  EXPECT_EQ(Indices(atoms), (std::vector<unsigned>{0, 1}));
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 8u);
  EXPECT_EQ(mol->GetMaxBondIdx(), 0u);
  EXPECT_EQ(atoms[0]->GetExplicitDegree(), 0u);
  // Six values are enough because Compress closed the gap and the maximum index is now 2.
  float out[6];
  ASSERT_TRUE(mol->GetCoords(out));
  // The triple 4, 5, 6 of the deleted nitrogen is gone and the oxygen's 7, 8, 9 has moved up with
  // its new index 1.
  EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{1, 2, 3, 7, 8, 9}));
  double one[3];
  ASSERT_TRUE(mol->GetCoords(atoms[1], one));
  EXPECT_EQ(one[2], 9.0);
}

// A purge shifts bond indices, and the chains are made of such indices, so each link has to be
// rewritten. The ring and tail give atoms with one and with two bonds, and removals from the
// middle of the lists.
TEST(MiniMolTest, PurgeKeepsEveryChainWalkingItsOwnBonds) {
  // A six-ring with a tail: 0-1-2-3-4-5-0, 5-6.
  auto mol = Mini({6, 6, 6, 6, 6, 6, 8}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {5, 6}});
  ASSERT_TRUE(mol->DeleteBond(Bonds(*mol)[4]));  // 4-5
  EXPECT_EQ(mol->NumBonds(), 6u);
  ASSERT_TRUE(mol->PurgeDeleted());
  EXPECT_EQ(mol->GetMaxBondIdx(), 6u);
  // With 4-5 gone, atom 4 keeps 3 alone. Atom 5 had the bonds 4-5, 5-0 and 5-6 in that order and
  // now walks 6, then 0, so the newest-first order outlives the purge.
  EXPECT_EQ(Neighbours(*mol), (std::vector<std::vector<unsigned>>{{5, 1}, {2, 0}, {3, 1}, {4, 2}, {3}, {6, 0}, {5}}));
  for (QZAtomBase* atom : Atoms(*mol)) {
    // The stored degree and the length of the walked chain must agree, and each bond reached must
    // have the walking atom as an end. A link left at an old index would break one of the two.
    EXPECT_EQ(Drain(atom->GetBonds()).size(), atom->GetExplicitDegree()) << atom->GetIdx();
    for (QZBondBase* bond : Drain(atom->GetBonds())) EXPECT_NE(bond->GetNbr(atom), nullptr);
  }
  EXPECT_EQ(Indices(Atoms(*mol)), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}));

  // Deleting an atom renumbers the rest and moves their coordinates.
  std::vector<float> xyz(21);
  // Each value equals its own position, so the coordinates of atom n start at 3n and tell where a
  // triple came from.
  for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = static_cast<float>(i);
  mol->SetCoords(xyz.data());
  ASSERT_TRUE(mol->DeleteAtom(Atoms(*mol)[2]));
  ASSERT_TRUE(mol->PurgeDeleted());
  // Atom 2 took the bonds 1-2 and 2-3 with it, and the atoms 3 to 6 became 2 to 5. The old 3-4 is
  // now 2-3, the old 5-0 is 4-0 and the old 5-6 is 4-5.
  EXPECT_EQ(Neighbours(*mol), (std::vector<std::vector<unsigned>>{{4, 1}, {0}, {3}, {2}, {5, 0}, {4}}));
  EXPECT_EQ(BondTable(*mol), (std::vector<std::vector<unsigned>>{{0, 1, 1}, {2, 3, 1}, {4, 0, 1}, {4, 5, 1}}));
  float atom2[3];
  ASSERT_TRUE(mol->GetCoords(Atoms(*mol)[2], atom2));
  EXPECT_EQ(atom2[0], 9.0f);  // the old atom 3
  std::vector<float> all(18);
  mol->GetCoords(all.data());
  // The last value of the old atom 6, which is atom 5 now: 3 * 6 + 2 = 20.
  EXPECT_EQ(all[17], 20.0f);

  // The purged molecule compresses to the same graph.
  const auto neighbours = Neighbours(*mol);
  ASSERT_TRUE(mol->Compress());
  EXPECT_EQ(Neighbours(*mol), neighbours);
}

// The second molecule has the same shape, so its atoms and bonds carry indices that are valid here
// too. Only checking the owner, and not the index, can tell them apart.
TEST(MiniMolTest, DeletionRefusesWhatIsNotThisMoleculesOwn) {
  auto mol = Mini({6, 6}, {{0, 1}});
  auto other = Mini({6, 6}, {{0, 1}});
  QZGraphMolecule graph;
  QZAtomBase* graphAtom = graph.NewAtom(6u);
  EXPECT_FALSE(mol->DeleteAtom(Atoms(*other)[0]));
  EXPECT_FALSE(mol->DeleteBond(Bonds(*other)[0]));
  EXPECT_FALSE(mol->DeleteAtom(graphAtom));
  EXPECT_FALSE(mol->DeleteAtom(nullptr));
  EXPECT_EQ(mol->NewBond(Atoms(*mol)[0], Atoms(*other)[1], 1), nullptr);
  // A missing end is allowed in itself, as the limit test for bonds per atom shows, so it is the
  // graph atom that causes this refusal.
  EXPECT_EQ(mol->NewBond(graphAtom, nullptr, 1), nullptr);
  QZBondBase* bond = Bonds(*mol)[0];
  ASSERT_TRUE(mol->DeleteBond(bond));
  // The bond object stays readable after its deletion, until a purge or Compress removes it, and
  // that is how a second deletion can be recognised and refused.
  EXPECT_TRUE(bond->IsDeleted());
  EXPECT_FALSE(mol->DeleteBond(bond));
  EXPECT_EQ(other->NumBonds(), 1u);
}

// The mode bit is readable through IsPerceived along with the perceived flags, but it describes
// how the molecule is stored. Setting or clearing flags in bulk must pass over it, or the molecule
// would report a mode it is not in.
TEST(MiniMolTest, PerceivedFlagsNeverTouchTheModeBit) {
  auto mol = Mini({6}, {});
  mol->SetPerceived(PerceivedFlag::Rings | QZMiniMol::kCompressedFlag, true);
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Rings));
  ASSERT_TRUE(mol->Compress());
  // The mask covers all 32 bits, the mode bit included, and still leaves the molecule compressed.
  mol->SetPerceived(0xffffffffu, false);
  EXPECT_TRUE(mol->IsCompressed());
  mol->SetPerceived(PerceivedFlag::Aromaticity, true);
  mol->ClearPerceived();
  EXPECT_TRUE(mol->IsCompressed());
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_EQ(mol->NumAtoms(), 1u);
}

TEST(MiniMolTest, CoordinatesGrowWithTheAtoms) {
  auto mol = Mini({6, 6}, {});
  // Filled with nines to show that a failed read does not leave the buffer as it was: it returns
  // false and writes zeros.
  float none[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(mol->GetCoords(none));
  EXPECT_EQ(std::vector<float>(none, none + 6), std::vector<float>(6, 0.0f));

  const double two[] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(mol->SetCoords(two));
  // The stored array still ends after two atoms, so the third has no values until its own are set.
  // Setting them extends the array, and the first six stay.
  QZAtomBase* third = mol->NewAtom(8u);
  double before[3] = {9, 9, 9};
  EXPECT_FALSE(mol->GetCoords(third, before));  // beyond the stored values
  EXPECT_EQ(before[0], 0.0);
  const float at2[] = {7, 8, 9};
  mol->SetPerceived(PerceivedFlag::AtomStereo | PerceivedFlag::Rings, true);
  ASSERT_TRUE(mol->SetCoords(third, at2));
  // Moving an atom makes the perceived atom stereo stale, so that flag is dropped. Rings depend on
  // the bonds alone and keep theirs.
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::AtomStereo));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Rings));
  long double all[9];
  ASSERT_TRUE(mol->GetCoords(all));
  EXPECT_EQ(std::vector<long double>(all, all + 9), (std::vector<long double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // An index beyond the atom list has no place in the array.
  auto bigger = Mini({6, 6, 6, 6}, {});
  EXPECT_FALSE(mol->SetCoords(Atoms(*bigger)[3], at2));

  mol->SetDimension(3);
  mol->ClearCoords();
  // Clearing the coordinates also resets the dimension, here from 3 to 0.
  EXPECT_EQ(mol->GetDimension(), 0u);
  EXPECT_FALSE(mol->GetCoords(all));
}

TEST(MiniMolTest, TitleEnergyAndDimensionAreKeptAsTheyAre) {
  QZMiniMol mol;
  const std::string longTitle(5000, 't');
  mol.SetTitle(longTitle);
  EXPECT_EQ(std::string(mol.GetTitle()), longTitle);  // not cut
  mol.SetTitle(static_cast<const char*>(nullptr));
  EXPECT_STREQ(mol.GetTitle(), "");
  EXPECT_EQ(mol.GetEnergy(), 0.0);
  EXPECT_TRUE(mol.SetEnergy(-12.5));
  EXPECT_EQ(mol.GetEnergy(), -12.5);
  // Storing an energy does not mark it as perceived: the value and the flag are independent.
  EXPECT_FALSE(mol.IsPerceived(PerceivedFlag::Energy));
  EXPECT_TRUE(mol.SetDimension(2));
  EXPECT_EQ(mol.GetDimension(), 2u);
  const unsigned container = QZSystem::QZGetTagId("MiniMolTagDataTag");
  // The energy is tagged data, a double inside a container tag of its own. Code that looks it up
  // by these two tag names depends on both names and on the value type.
  EXPECT_EQ(QZGetTagDataValue<double>(mol, QZSystem::QZGetTagId("MiniMolEnergyTag"), container), -12.5);

  mol.NewAtom(6u);
  mol.SetPerceived(PerceivedFlag::Rings, true);
  mol.Clear();
  EXPECT_EQ(mol.GetMaxAtomIdx(), 0u);
  EXPECT_EQ(mol.GetEnergy(), 0.0);
  EXPECT_FALSE(mol.IsPerceived(0xffffffffu));
}

// Coordinates that are all zero carry no information, so the conversion does not even create the
// container for them. Reads then answer false and give zeros, the same values as at the source.
TEST(MiniMolTest, ConversionOfAMoleculeAtTheOriginStoresNoCoordinates) {
  auto graph = Testing::BuildMol({6, 8}, {{0, 1, 2}});
  const float origin[6] = {};
  graph->SetCoords(origin);
  QZMiniMol mol(*graph);
  EXPECT_FALSE(mol.HasData(QZSystem::QZGetTagId("MiniMolTagDataTag")));
  float xyz[3] = {1, 1, 1};
  EXPECT_FALSE(mol.GetCoords(Atoms(mol)[1], xyz));
  EXPECT_EQ(xyz[0], 0.0f);
  float all[6];
  EXPECT_FALSE(mol.GetCoords(all));
}

// What the conversion carries over from a graph molecule.
TEST(MiniMolTest, ConversionCopiesTheMolecule) {
  auto graph = Testing::BuildMol({6, 6, 6, 6, 8}, {{0, 1}, {1, 2, 2}, {2, 3}, {3, 4}, {1, 4}});
  graph->DeleteAtom(graph->NewAtom(7u));  // deleted atoms are not copied
  graph->SetTitle("title");
  graph->SetDimension(3);
  graph->SetData<int>("count", 4);
  // Six triples for five live atoms: the sixth slot belongs to the deleted nitrogen, whose index 5
  // still counts in the graph molecule. Its nines must not reach the copy.
  const float xyz[18] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 1, 0, 4, 1, 1, 9, 9, 9};
  graph->SetCoords(xyz);
  graph->SetPerceived(PerceivedFlag::Rings | PerceivedFlag::BondStereo, true);
  auto gatoms = Atoms(*graph);
  gatoms[4]->SetName("O1");
  gatoms[4]->SetFormalCharge(-1);
  // Cis across the double bond 1=2 for the neighbours 0 and 3.
  ASSERT_TRUE(Bonds(*graph)[1]->SetStereo({gatoms[0], gatoms[3]}, StereoKind::Bond, StereoValue::Cis));

  QZMiniMol mol(*graph);
  EXPECT_EQ(mol.NumAtoms(), 5u);
  EXPECT_EQ(mol.NumBonds(), 5u);
  EXPECT_STREQ(mol.GetTitle(), "title");
  EXPECT_EQ(mol.GetDimension(), 3u);
  EXPECT_EQ(mol.GetData<int>("count"), 4);
  EXPECT_TRUE(mol.IsPerceived(PerceivedFlag::Rings));
  EXPECT_TRUE(mol.IsPerceived(PerceivedFlag::BondStereo));
  EXPECT_FALSE(mol.IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_EQ(BondTable(mol), BondTable(*graph));
  auto atoms = Atoms(mol);
  EXPECT_STREQ(atoms[4]->GetName(), "O1");
  EXPECT_EQ(atoms[4]->GetFormalCharge(), -1);
  float out[15];
  ASSERT_TRUE(mol.GetCoords(out));
  EXPECT_EQ(std::vector<float>(out, out + 15), std::vector<float>(xyz, xyz + 15));
  // The stereo value is the same for the same neighbours, whatever the chain order.
  QZBondBase* db = Bonds(mol)[1];
  // Atoms 0 and 4 are the two other neighbours of atom 1 and lie on opposite sides of the double
  // bond. If 0 is cis to 3, then 4 must be trans to 3.
  EXPECT_EQ(db->GetStereo({atoms[0], atoms[3]}, StereoKind::Bond), StereoValue::Cis);
  EXPECT_EQ(db->GetStereo({atoms[4], atoms[3]}, StereoKind::Bond), StereoValue::Trans);
  EXPECT_EQ(mol.Count(5), graph->Count(5));
  EXPECT_EQ(mol.Count(3), 0u);
}

TEST(MiniMolTest, AtomStereoSurvivesTheReversedChains) {
  // A stereo centre with four heavy neighbours and one with three and a hydrogen.
  auto graph = Testing::BuildMol({6, 9, 17, 35, 8, 6, 7, 8}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {5, 4}, {5, 6}, {5, 7}});
  auto g = Atoms(*graph);
  g[5]->SetImplicitHCount(1);
  // Reversing four neighbours is an even permutation and reversing three is an odd one, so a value
  // carried over without regard to the order would show at the second centre, not at this one.
  ASSERT_TRUE(g[0]->SetStereo({g[1], g[2], g[3], g[4]}, StereoKind::Atom, StereoValue::Clockwise));
  ASSERT_TRUE(g[5]->SetStereo({g[4], g[6], g[7]}, StereoKind::Atom, StereoValue::Anticlockwise));
  QZMiniMol mol(*graph);
  for (QZMolBase* m : {static_cast<QZMolBase*>(&mol), static_cast<QZMolBase*>(graph.get())}) {
    auto a = Atoms(*m);
    EXPECT_EQ(a[0]->GetStereo({a[1], a[2], a[3], a[4]}, StereoKind::Atom), StereoValue::Clockwise);
    // Swapping two neighbours turns the sense around, so the same centre now reads as
    // anticlockwise.
    EXPECT_EQ(a[0]->GetStereo({a[2], a[1], a[3], a[4]}, StereoKind::Atom), StereoValue::Anticlockwise);
    // The order 6, 7, 4 is a rotation of 4, 6, 7, which takes two swaps and keeps the sense. The
    // order 7, 6, 4 below differs by one swap and reverses it.
    EXPECT_EQ(a[5]->GetStereo({a[6], a[7], a[4]}, StereoKind::Atom), StereoValue::Anticlockwise);
    EXPECT_EQ(a[5]->GetStereo({a[7], a[6], a[4]}, StereoKind::Atom), StereoValue::Clockwise);
  }
  ASSERT_TRUE(mol.Compress());
  auto a = Atoms(mol);
  EXPECT_EQ(a[0]->GetStereo({a[1], a[2], a[3], a[4]}, StereoKind::Atom), StereoValue::Clockwise);
}

TEST(MiniMolTest, BondStereoWithoutANeighbourOnOneSideIsNotCopied) {
  auto graph = Testing::BuildMol({6, 6, 6}, {{0, 1}, {1, 2, 2}});
  // Written as raw data because atom 2 has no further neighbour to name in SetStereo. The graph
  // molecule then reports stereo that cannot be expressed by neighbours, and the conversion drops
  // it with a warning.
  Bonds(*graph)[1]->SetData<int>(StereoKind::Bond, StereoValue::Cis);
  ASSERT_TRUE(Bonds(*graph)[1]->HasStereoSpecified(StereoKind::Either));
  CaptureStderr();
  QZMiniMol mol(*graph);
  EXPECT_EQ(GetCapturedStderr(), "Warning: failed to set bond stereochem in QZMiniMol\n");
  EXPECT_FALSE(Bonds(mol)[1]->HasStereoSpecified(StereoKind::Either));
}

// Groups carry over as they are in a conversion, and a change of mode keeps only the MDL
// stereo groups, with their atoms.
TEST(MiniMolTest, ModeChangesKeepOnlyStereoGroups) {
  auto graph = Testing::BuildMol({6, 6, 6, 8}, {{0, 1}, {1, 2}, {2, 3}});
  auto g = Atoms(*graph);
  graph->SetTitle("four");
  graph->NewGroup(QZGroupType::MDLAbsolute, std::vector<QZAtomBase*>{g[1], g[3]});
  graph->NewGroup(QZGroupType::None, std::vector<QZAtomBase*>{g[0]});
  QZMiniMol mol(*graph);
  ASSERT_EQ(mol.NumGroups(), 2u);
  CaptureStderr();
  ASSERT_TRUE(mol.Compress());
  // The warning names the molecule by its title, which is why the graph was given one.
  EXPECT_EQ(GetCapturedStderr(), "Warning: QZGroup information will be lost: four\n");
  auto groups = Drain(mol.GetGroups());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->GetGroupType(), QZGroupType::MDLAbsolute);
  EXPECT_EQ(groups[0]->GetParent(), &mol);
  auto atoms = Atoms(mol);
  // The group has to be rebuilt on the new atoms: it holds the atoms at indices 1 and 3 as fetched
  // after Compress.
  EXPECT_EQ(Drain(groups[0]->GetAtoms()), (std::vector<QZAtomBase*>{atoms[1], atoms[3]}));

  // A stereo group with a bond loses the bond, with a warning once.
  ASSERT_TRUE(mol.UnCompress());
  atoms = Atoms(mol);
  mol.NewGroup(QZGroupType::MDLOr, atoms, Bonds(mol));
  mol.NewGroup(QZGroupType::MDLAnd, atoms, Bonds(mol));
  CaptureStderr();
  ASSERT_TRUE(mol.Compress());
  // Two groups lose their bonds here, yet a single warning appears for the whole molecule.
  EXPECT_EQ(GetCapturedStderr(), "Warning: QZGroup bond information will be lost: four\n");
  groups = Drain(mol.GetGroups());
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[2]->NumAtoms(), 4u);
  EXPECT_EQ(groups[2]->NumBonds(), 0u);
  EXPECT_EQ(groups[2]->GetParent(), &mol);

  // A compressed copy has groups of its own.
  std::unique_ptr<QZMolBase> copy(mol.CreateMolCopy());
  auto copied = Drain(copy->GetGroups());
  ASSERT_EQ(copied.size(), 3u);
  EXPECT_EQ(copied[0]->GetParent(), copy.get());
  EXPECT_EQ(Drain(copied[0]->GetAtoms())[0], Atoms(*copy)[1]);
}

// The first group has no atom left and disappears. The second keeps both of its atoms, which move
// from the indices 1 and 2 to 0 and 1.
TEST(MiniMolTest, GroupsOfDeletedAtomsGoWithThem) {
  auto mol = Mini({6, 6, 6}, {{0, 1}, {1, 2}});
  auto atoms = Atoms(*mol);
  mol->NewGroup(QZGroupType::MDLAbsolute, std::vector<QZAtomBase*>{atoms[0]});
  mol->NewGroup(QZGroupType::MDLOr, std::vector<QZAtomBase*>{atoms[1], atoms[2]});
  mol->DeleteAtom(atoms[0]);
  ASSERT_TRUE(mol->Compress());
  auto groups = Drain(mol->GetGroups());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Indices(Drain(groups[0]->GetAtoms())), (std::vector<unsigned>{0, 1}));
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_EQ(mol->NumGroups(), 1u);
}

TEST(MiniMolDeathTest, OrderingIsAnErrorThatIsFatalByDefault) {
  // In the threadsafe style the child process starts the test program afresh and runs just this
  // test up to the exit, so it does not depend on the state of a forked process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto mol = Mini({6, 6}, {{0, 1}});
  EXPECT_EXIT(mol->OrderAtoms({}), testing::ExitedWithCode(1),
              "Fatal: QZMiniMol::OrderAtoms\\(\\) method is not implemented yet!\n");
  // With fatal errors off, the same kind of call prints a warning and returns false, so it can be
  // checked in this process.
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  CaptureStderr();
  EXPECT_FALSE(mol->OrderBonds({}));
  const std::string out = GetCapturedStderr();
  // The handler is global, so the default is restored before the final check. Otherwise later
  // tests in this process would run with fatal errors off.
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(true);
  EXPECT_EQ(out, "Warning: QZMiniMol::OrderBonds() method is not implemented yet!\n");
}

TEST(MiniMolTest, CopiesKeepTheMode) {
  auto mol = Mini({6, 7, 8}, {{0, 1}, {1, 2}});
  mol->SetEnergy(1.5);
  const float xyz[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  mol->SetCoords(xyz);
  const auto neighbours = Neighbours(*mol);
  // The first pass copies the editable molecule. The second compresses that same molecule and
  // expects the same tables, energy and coordinates from the copy.
  for (bool compressed : {false, true}) {
    if (compressed) mol->Compress();
    QZMiniMol copy(*mol);
    EXPECT_EQ(copy.IsCompressed(), compressed);
    EXPECT_EQ(Neighbours(copy), neighbours);
    EXPECT_EQ(BondTable(copy), BondTable(*mol));
    EXPECT_EQ(copy.GetEnergy(), 1.5);
    float out[9];
    ASSERT_TRUE(copy.GetCoords(out));
    EXPECT_EQ(out[8], 9.0f);
    for (QZAtomBase* atom : Atoms(copy)) EXPECT_EQ(atom->GetParent(), &copy);
    // Independent: the source goes, the copy stays.
    auto source = std::make_unique<QZMiniMol>(copy);
    QZMiniMol second(*source);
    source.reset();
    EXPECT_EQ(Neighbours(second), neighbours);
  }
}

TEST(MiniMolTest, AssignConvertsAnyMolecule) {
  auto graph = Testing::BuildMol({6, 8}, {{0, 1, 2}});
  graph->SetTitle("co");
  auto mol = Mini({7}, {});
  // The target is compressed, which would refuse single edits, but Assign replaces the whole
  // content and leaves the mode a converted graph has, the editable one.
  mol->Compress();
  ASSERT_TRUE(mol->Assign(*graph));
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_STREQ(mol->GetTitle(), "co");
  EXPECT_EQ(BondTable(*mol), BondTable(*graph));
  // Assigning a molecule to itself must not clear it before reading from it.
  EXPECT_TRUE(mol->Assign(*mol));
  EXPECT_EQ(mol->NumAtoms(), 2u);

  QZMiniMol empty;
  ASSERT_TRUE(mol->Assign(empty));
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_STREQ(mol->GetTitle(), "");
}

TEST(MiniMolTest, MultipleBondsBetweenTwoAtomsAnswerTheFirstInMoleculeOrder) {
  auto mol = Mini({6, 6}, {{0, 1, 1}, {1, 0, 2}});
  auto atoms = Atoms(*mol);
  EXPECT_EQ(mol->GetBond(atoms[0], atoms[1])->GetIdx(), 0u);
  EXPECT_EQ(mol->GetBond(atoms[1], atoms[0])->GetIdx(), 0u);
  EXPECT_EQ(atoms[0]->GetBond(atoms[1])->GetIdx(), 1u);  // the atom's chain: newest first
  EXPECT_EQ(mol->GetBond(atoms[0], nullptr), nullptr);
  EXPECT_EQ(mol->Count(1), 2u);
  EXPECT_EQ(mol->Count(2), 2u);
}

// ---- limits: each at its value and one past it ----

TEST(MiniMolLimitsTest, AtomsUpTo65536) {
  QZMiniMol mol;
  // Stops at the first failure, since going on could print a message for each of 65536 atoms. The
  // last index, 65535, is the largest a 16-bit index can hold.
  for (unsigned i = 0; i < QZMiniMol::kMaxAtoms; ++i) ASSERT_NE(mol.NewAtom(6u), nullptr) << i;
  EXPECT_EQ(Atoms(mol).back()->GetIdx(), 65535u);
  CaptureStderr();
  EXPECT_EQ(mol.NewAtom(6u), nullptr);
  EXPECT_EQ(mol.NewAtom(*Atoms(mol)[0]), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: QZMiniMol::NewAtom(unsigned int): QZMiniMol cannot hold more than 65536 atoms\n"
            "Warning: QZMiniMol::NewAtom(const QZAtomBase&): QZMiniMol cannot hold more than 65536 atoms\n");
  EXPECT_EQ(mol.NumAtoms(), 65536u);
  ASSERT_TRUE(mol.Compress());
  EXPECT_EQ(Atoms(mol).back()->GetIdx(), 65535u);
  // Deleting makes room only after the purge: indices are list positions.
  ASSERT_TRUE(mol.UnCompress());
  // The count drops to 65535, but the list still has 65536 positions, so the next atom is refused
  // until the purge shortens it.
  mol.DeleteAtom(Atoms(mol)[0]);
  CaptureStderr();
  EXPECT_EQ(mol.NewAtom(6u), nullptr);
  GetCapturedStderr();
  mol.PurgeDeleted();
  EXPECT_NE(mol.NewAtom(6u), nullptr);
}

TEST(MiniMolLimitsTest, BondsUpTo32768) {
  QZMiniMol mol;
  QZAtomBase* previous = mol.NewAtom(6u);
  // Bond i joins the atoms i and i + 1. The full chain therefore uses 32769 atoms, about half of
  // what is allowed, and the bond limit is the one that is met.
  for (unsigned i = 0; i < QZMiniMol::kMaxBonds; ++i) {
    QZAtomBase* next = mol.NewAtom(6u);
    ASSERT_NE(mol.NewBond(previous, next, 1), nullptr) << i;
    previous = next;
  }
  QZAtomBase* last = mol.NewAtom(6u);
  CaptureStderr();
  EXPECT_EQ(mol.NewBond(previous, last, 1), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "Warning: QZMiniMol::NewBond(): QZMiniMol cannot hold more than 32768 bonds\n");
  EXPECT_EQ(last->GetExplicitDegree(), 0u);
  EXPECT_EQ(previous->GetExplicitDegree(), 1u);
  ASSERT_TRUE(mol.Compress());
  EXPECT_EQ(Bonds(mol).back()->GetIdx(), 32767u);
  EXPECT_EQ(Drain(Atoms(mol)[32768]->GetAtoms())[0]->GetIdx(), 32767u);
}

TEST(MiniMolLimitsTest, BondsPerAtomUpTo255) {
  QZMiniMol mol;
  QZAtomBase* hub = mol.NewAtom(6u);
  for (unsigned i = 0; i < 255; ++i) ASSERT_NE(mol.NewBond(hub, mol.NewAtom(1u), 1), nullptr);
  EXPECT_EQ(hub->GetExplicitDegree(), 255u);
  QZAtomBase* spare = mol.NewAtom(1u);
  CaptureStderr();
  // The full atom is passed as the second end, so linking the first end before checking the second
  // would leave the spare atom with a degree of 1.
  EXPECT_EQ(mol.NewBond(spare, hub, 1), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: QZMiniMol::NewBond(): QZMiniMol cannot hold more than 255 bonds at one atom\n");
  // Both ends are checked before either is linked.
  EXPECT_EQ(spare->GetExplicitDegree(), 0u);
  EXPECT_EQ(Drain(hub->GetBonds()).size(), 255u);
  QZBondBase* loose = mol.NewBond(spare, nullptr, 1);
  CaptureStderr();
  EXPECT_FALSE(loose->SetEndAtom(hub));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: QZMiniBond::SetEndAtom(): QZMiniMol cannot hold more than 255 bonds at one atom\n");
  // A deleted bond makes room at once.
  ASSERT_TRUE(mol.DeleteBond(Bonds(mol)[0]));
  // The deletion brought the hub down to 254 bonds, and this one fills it to 255 again without a
  // purge.
  EXPECT_TRUE(loose->SetEndAtom(hub));
  EXPECT_EQ(Drain(hub->GetBonds()).size(), 255u);
}

TEST(MiniMolLimitsTest, PackedValuesOfNewElements) {
  QZMiniMol mol;
  EXPECT_NE(mol.NewAtom(255u), nullptr);
  CaptureStderr();
  EXPECT_EQ(mol.NewAtom(256u), nullptr);
  // These two calls also run under the capture, so the exact comparison below shows that they
  // print nothing.
  QZAtomBase* a = mol.NewAtom(6u);
  QZAtomBase* b = mol.NewAtom(6u);
  EXPECT_EQ(mol.NewBond(a, b, 128), nullptr);
  EXPECT_EQ(mol.NewBond(a, a, 1), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: QZMiniMol::NewAtom(unsigned int): QZMiniMol cannot hold an atomic number above 255\n"
            "Warning: QZMiniMol::NewBond(): QZMiniMol cannot hold a bond order above 127\n"
            "Warning: QZMiniMol::NewBond(): QZMiniMol cannot hold a bond from an atom to itself\n");
  EXPECT_EQ(mol.NewBond(a, b, 127)->GetOrder(), 127u);
  QZGraphMolecule graph;
  QZAtomBase* charged = graph.NewAtom(6u);
  charged->SetFormalCharge(-32);
  CaptureStderr();
  EXPECT_EQ(mol.NewAtom(*charged), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: QZMiniMol::NewAtom(const QZAtomBase&): QZMiniMol cannot hold a formal charge outside -31 to "
            "31\n");
  charged->SetFormalCharge(-31);
  EXPECT_EQ(mol.NewAtom(*charged)->GetFormalCharge(), -31);
}

// A molecule the packed fields cannot hold is refused whole by the conversion: Assign
// answers false and keeps what it had, the constructor leaves the molecule empty, the
// factory gives a graph copy.
TEST(MiniMolLimitsTest, TheConversionRefusesWhatDoesNotFit) {
  // Each case bends a fresh two-atom molecule past one limit. The edit is a plain function
  // pointer, so the lambdas must not capture anything.
  struct Case {
    const char* name;
    void (*edit)(QZGraphMolecule&);
    const char* reason;
  };
  const Case cases[] = {
      {"atomic number", [](QZGraphMolecule& m) { Atoms(m)[0]->SetAtomicNum(256); }, "an atomic number above 255"},
      {"charge", [](QZGraphMolecule& m) { Atoms(m)[0]->SetFormalCharge(32); }, "a formal charge outside -31 to 31"},
      {"negative charge", [](QZGraphMolecule& m) { Atoms(m)[0]->SetFormalCharge(-32); },
       "a formal charge outside -31 to 31"},
      {"order", [](QZGraphMolecule& m) { Bonds(m)[0]->SetOrder(128); }, "a bond order above 127"},
      {"integer type", [](QZGraphMolecule& m) { Bonds(m)[0]->SetIntType(128); },
       "a bond integer type outside 0 to 127"},
      {"negative integer type", [](QZGraphMolecule& m) { Bonds(m)[0]->SetIntType(-1); },
       "a bond integer type outside 0 to 127"},
      {"self bond", [](QZGraphMolecule& m) { m.NewBond(Atoms(m)[1], Atoms(m)[1], 1); },
       "a bond from an atom to itself"},
      {"bonds at one atom",
       [](QZGraphMolecule& m) {
         // The starting bond already counts at atom 0, so 255 more make 256, one past the limit.
         for (int i = 0; i < 255; ++i) m.NewBond(Atoms(m)[0], m.NewAtom(1u), 1);
       },
       "more than 255 bonds at one atom"},
      {"atoms",
       [](QZGraphMolecule& m) {
         while (m.NumAtoms() <= QZMiniMol::kMaxAtoms) m.NewAtom(6u);
       },
       "more than 65536 atoms"},
      {"bonds",
       [](QZGraphMolecule& m) {
         QZAtomBase* previous = Atoms(m)[1];
         // Ends with 32769 bonds on 32770 atoms, which is still well within the atom limit, so the
         // reason reported can only be the bonds.
         while (m.NumBonds() <= QZMiniMol::kMaxBonds) {
           QZAtomBase* next = m.NewAtom(6u);
           m.NewBond(previous, next, 1);
           previous = next;
         }
       },
       "more than 32768 bonds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = Testing::BuildMol({6, 6}, {{0, 1, 1}});
    graph->SetTitle(c.name);
    c.edit(*graph);
    const std::string warning =
        std::string("Warning: QZMiniMol cannot hold ") + c.reason + ": molecule \"" + c.name + "\" not converted\n";

    // A lone oxygen, unlike the two carbons of the source, so anything taken over by a refused
    // Assign would show.
    auto mol = Mini({8}, {});
    CaptureStderr();
    EXPECT_FALSE(mol->Assign(*graph));
    EXPECT_EQ(GetCapturedStderr(), warning);
    EXPECT_EQ(mol->NumAtoms(), 1u);
    EXPECT_EQ(Atoms(*mol)[0]->GetAtomicNum(), 8u);

    CaptureStderr();
    // A constructor has no return value for the failure, so the empty molecule and the warning are
    // its signs.
    QZMiniMol empty(*graph);
    EXPECT_EQ(GetCapturedStderr(), warning);
    EXPECT_EQ(empty.NumAtoms(), 0u);
    EXPECT_STREQ(empty.GetTitle(), "");

    CaptureStderr();
    std::unique_ptr<QZMolBase> copy(QZNewMolCopy(*graph, 3));
    EXPECT_EQ(GetCapturedStderr(), warning);
    // The factory falls back to a graph copy, so its callers must check the type before relying on
    // compact behaviour.
    EXPECT_EQ(copy->GetTypeId(), QZGraphMolecule::TypeId());
    EXPECT_EQ(copy->NumAtoms(), graph->NumAtoms());
  }
}

// The largest values that fit convert.
TEST(MiniMolLimitsTest, TheConversionTakesEveryLimitValue) {
  auto graph = Testing::BuildMol({255, 6}, {{0, 1, 127}});
  Atoms(*graph)[0]->SetImplicitHCount(255);
  Atoms(*graph)[0]->SetFormalCharge(-31);
  Atoms(*graph)[1]->SetFormalCharge(31);
  Bonds(*graph)[0]->SetIntType(127);
  // Atom 1 already has its bond to atom 0, so 254 more bring it to exactly 255.
  for (int i = 0; i < 254; ++i) graph->NewBond(Atoms(*graph)[1], graph->NewAtom(1u), 1);
  while (graph->NumAtoms() < QZMiniMol::kMaxAtoms) graph->NewAtom(6u);
  const auto chain = Atoms(*graph);
  // The hydrogens end at index 255, so starting at 300 adds no bond to the full atom 1. From 255
  // bonds the loop adds 32513 and reaches index 32813 at most, well inside the list.
  for (std::size_t i = 300; graph->NumBonds() < QZMiniMol::kMaxBonds; ++i) graph->NewBond(chain[i], chain[i + 1], 1);
  CaptureStderr();
  std::unique_ptr<QZMolBase> copy(QZNewMolCopy(*graph, 3));
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_EQ(copy->GetTypeId(), QZMiniMol::TypeId());
  EXPECT_EQ(copy->NumAtoms(), 65536u);
  EXPECT_EQ(copy->NumBonds(), 32768u);
  auto atoms = Atoms(*copy);
  EXPECT_EQ(atoms[0]->GetAtomicNum(), 255u);
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), 255u);
  EXPECT_EQ(atoms[0]->GetFormalCharge(), -31);
  EXPECT_EQ(atoms[1]->GetFormalCharge(), 31);
  EXPECT_EQ(atoms[1]->GetExplicitDegree(), 255u);
  EXPECT_EQ(Bonds(*copy)[0]->GetOrder(), 127u);
  EXPECT_EQ(Bonds(*copy)[0]->GetIntType(), 127);
  ASSERT_TRUE(copy->Compress());
  EXPECT_EQ(Drain(Atoms(*copy)[1]->GetBonds()).size(), 255u);
  EXPECT_EQ(Atoms(*copy).back()->GetIdx(), 65535u);
}

}  // namespace
}  // namespace QZChem
