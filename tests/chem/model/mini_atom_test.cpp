/*
 * Exercises the compact atoms and bonds of QZMiniMol, whose packed fields have hard limits and
 * whose rarer properties go into generic data. Bonds hang in a chain per atom, linked when an end
 * is set, so iterators and neighbour lists depend on links made through the bonds' ends. Both ends
 * must belong to the molecule that holds the bond. Some property changes reach the molecule's
 * perception flags, and copies take values but not position or links. Several tests capture
 * stderr, because a refusal may be silent or come with a warning and the difference is part of
 * what is checked.
 */
#include "chem/model/mini_atom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mini_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/perceived.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// A compact molecule with the given atoms and bonds.
const auto Mini = &Testing::BuildMolOf<QZMiniMol>;

// The accepted range is symmetric, -31 to 31, although six bits in two's complement could also
// hold -32. The aromatic and ring flags are set first and read last, so a charge write that
// spilled into their bits would fail here.
TEST(MiniAtomTest, FormalChargeLivesInSixBitsBesideTheFlags) {
  QZMiniAtom atom;
  atom.SetAromatic(true);
  atom.SetInRing(true);
  EXPECT_TRUE(atom.SetFormalCharge(2));
  EXPECT_TRUE(atom.SetFormalCharge(-1));
  EXPECT_EQ(atom.GetFormalCharge(), -1);
  for (int charge : {31, -31}) {
    EXPECT_TRUE(atom.SetFormalCharge(charge));
    EXPECT_EQ(atom.GetFormalCharge(), charge);
  }
  for (int refused : {32, -32, 1000}) {
    EXPECT_FALSE(atom.SetFormalCharge(refused)) << refused;
    // The loop above ends on -31, so that is the value each refusal must leave.
    EXPECT_EQ(atom.GetFormalCharge(), -31);
  }
  EXPECT_TRUE(atom.SetFormalCharge(0));
  EXPECT_EQ(atom.GetFormalCharge(), 0);
  EXPECT_TRUE(atom.IsAromatic());
  EXPECT_TRUE(atom.IsInRing());
  atom.SetAromatic(false);
  EXPECT_FALSE(atom.IsAromatic());
  EXPECT_TRUE(atom.IsInRing());
}

// Every packed field takes the largest value it holds and refuses the next one, keeping
// what it had: nothing wraps.
TEST(MiniAtomTest, PackedFieldsRefuseWhatTheyCannotHold) {
  QZMiniAtom atom;
  EXPECT_TRUE(atom.SetAtomicNum(255));
  EXPECT_FALSE(atom.SetAtomicNum(256));
  EXPECT_EQ(atom.GetAtomicNum(), 255u);
  EXPECT_TRUE(atom.SetImplicitHCount(255));
  EXPECT_FALSE(atom.SetImplicitHCount(256));
  EXPECT_EQ(atom.GetImplicitHCount(), 255u);
  EXPECT_TRUE(atom.SetIdx(65535));
  EXPECT_FALSE(atom.SetIdx(65536));
  EXPECT_EQ(atom.GetIdx(), 65535u);

  QZMiniBond bond;
  bond.SetInRing(true);
  bond.SetAromatic(true);
  // Order and integer type stop at 127, not 255, and the flags set just before must survive both
  // writes.
  EXPECT_TRUE(bond.SetOrder(127));
  EXPECT_FALSE(bond.SetOrder(128));
  EXPECT_EQ(bond.GetOrder(), 127u);
  EXPECT_TRUE(bond.SetIntType(127));
  for (int refused : {128, -1}) EXPECT_FALSE(bond.SetIntType(refused));
  EXPECT_EQ(bond.GetIntType(), 127);
  EXPECT_TRUE(bond.IsInRing());
  EXPECT_TRUE(bond.IsAromatic());
  EXPECT_FALSE(bond.SetIdx(65536));
}

TEST(MiniAtomTest, RareValuesAreGenericData) {
  QZMiniAtom atom;
  EXPECT_FALSE(atom.HasData(QZSystem::QZTagIsotope));
  atom.SetIsotope(13);
  atom.SetHyb(2);
  atom.SetMapIdx(7);
  atom.SetSymmetryClass(4);
  atom.SetPartialCharge(-0.25);
  atom.SetIntType(-3);
  atom.SetType("C.ar");
  // A null name is accepted; the getter then returns an empty string, not null.
  atom.SetName(static_cast<const char*>(nullptr));
  EXPECT_EQ(atom.GetIsotope(), 13u);
  EXPECT_EQ(atom.GetData<int>(QZSystem::QZTagIsotope), 13);
  EXPECT_EQ(atom.GetHyb(), 2u);
  EXPECT_EQ(atom.GetMapIdx(), 7u);
  EXPECT_EQ(atom.GetSymmetryClass(), 4u);
  EXPECT_EQ(atom.GetPartialCharge(), -0.25);
  EXPECT_EQ(atom.GetIntType(), -3);
  EXPECT_STREQ(atom.GetType(), "C.ar");
  EXPECT_STREQ(atom.GetName(), "");

  // An item of another type under a tag reads as 0 after the type-mismatch warning.
  QZMiniAtom odd;
  odd.SetData<std::string>(QZSystem::QZTagMapIdx, "seven");
  CaptureStderr();
  EXPECT_EQ(odd.GetMapIdx(), 0u);
  EXPECT_EQ(GetCapturedStderr(), "Warning: data type mismatch found when using generic data\n");
}

// A bond a-b, then a-c: the chain of a lists the newest bond first.
TEST(MiniAtomTest, BondChainsListTheNewestBondFirst) {
  auto mol = Mini({6, 7, 8}, {{0, 1}, {0, 2, 2}});
  auto atoms = Testing::Atoms(*mol);
  QZAtomBase* a = atoms[0];
  EXPECT_EQ(Testing::Indices(Testing::Drain(a->GetBonds())), (std::vector<unsigned>{1, 0}));
  EXPECT_EQ(Testing::Drain(a->GetAtoms()), (std::vector<QZAtomBase*>{atoms[2], atoms[1]}));
  EXPECT_EQ(a->GetExplicitDegree(), 2u);
  EXPECT_EQ(a->GetExplicitValence(), 3u);

  // The chain is bond 1, then bond 0. The copy moves on its own, so stepping the original before
  // the first leaves the copy at bond 1.
  std::unique_ptr<QZBondIter> it(a->GetBonds());
  EXPECT_EQ(it->Target()->GetIdx(), 1u);
  std::unique_ptr<QZBondIter> copy(it->CreateCopy());
  it->Prev();
  EXPECT_FALSE(it->IsValid());  // before the first
  copy->Next().Next();
  EXPECT_FALSE(copy->IsValid());  // past the end
  // Stepping back from past the end lands on the last bond, so the end is a position the iterator
  // can return from.
  copy->Prev();
  ASSERT_TRUE(copy->IsValid());
  EXPECT_EQ(copy->Target()->GetIdx(), 0u);  // the last bond again
  copy->Prev();
  EXPECT_EQ(copy->Target()->GetIdx(), 1u);
  copy->ToLast();
  EXPECT_EQ(copy->Target()->GetIdx(), 0u);
  // Advancing by 5 over two bonds stops just past the end, not three places beyond it, so going
  // back 2 reaches the first bond, index 1.
  copy->ToFirst().Advance(5u);
  EXPECT_FALSE(copy->IsValid());
  copy->Retreat(2u);
  EXPECT_EQ(copy->Target()->GetIdx(), 1u);
  copy->Advance(-1);
  EXPECT_FALSE(copy->IsValid());

  EXPECT_FALSE(Testing::Drain(atoms[1]->GetBonds()).empty());
  // An atom outside a molecule still hands out iterators, not null, and they start invalid. The
  // caller owns them, hence the unique_ptr.
  QZMiniAtom lone;
  EXPECT_FALSE(std::unique_ptr<QZBondIter>(lone.GetBonds())->IsValid());
  EXPECT_FALSE(std::unique_ptr<QZAtomIter>(lone.GetAtoms())->IsValid());
}

TEST(MiniAtomTest, NeighboursAndConnections) {
  auto mol = Mini({6, 7, 8}, {{0, 1}});
  auto atoms = Testing::Atoms(*mol);
  QZBondBase* bond = Testing::Bonds(*mol)[0];
  EXPECT_EQ(bond->GetNbr(atoms[0]), atoms[1]);
  EXPECT_EQ(bond->GetNbr(atoms[1]), atoms[0]);
  // Asking from an atom that is not an end gives null, not one of the ends.
  EXPECT_EQ(bond->GetNbr(atoms[2]), nullptr);
  EXPECT_TRUE(atoms[0]->IsConnected(atoms[1]));
  EXPECT_TRUE(atoms[1]->IsConnected(atoms[0]));
  EXPECT_FALSE(atoms[0]->IsConnected(atoms[2]));
  EXPECT_EQ(atoms[1]->GetBond(atoms[0]), bond);
  EXPECT_EQ(bond->GetParent(), mol.get());
  EXPECT_EQ(bond->GetBeginIdx(), 0u);
  EXPECT_EQ(bond->GetEndIdx(), 1u);

  // SwapEnds keeps both chains walkable.
  EXPECT_TRUE(bond->SwapEnds());
  EXPECT_EQ(bond->GetBeginAtom(), atoms[1]);
  // The ends trade roles, so the links must follow them: a chain followed through the wrong end
  // would lose the neighbour.
  EXPECT_EQ(Testing::Drain(atoms[0]->GetAtoms()), (std::vector<QZAtomBase*>{atoms[1]}));
  EXPECT_EQ(Testing::Drain(atoms[1]->GetAtoms()), (std::vector<QZAtomBase*>{atoms[0]}));
}

// Newer bonds come first in a chain, so bond 1 leads on to bond 0 in the chain of atom 0, and bond
// 2 to bond 0 in that of atom 1. Clearing bond 1 or 2 empties its ends but leaves that link, and
// setting the end again would link the bond in a second time.
TEST(MiniAtomTest, EndsAreLinkedOnceIntoTheAtomsChains) {
  auto mol = Mini({6, 7, 8}, {{0, 1}, {0, 2}, {2, 1}});
  auto atoms = Testing::Atoms(*mol);
  auto bonds = Testing::Bonds(*mol);
  // The begin is set: refused without a message.
  CaptureStderr();
  EXPECT_FALSE(bonds[0]->SetBeginAtom(atoms[2]));
  EXPECT_EQ(GetCapturedStderr(), "");
  // No begin, but still a link in the begin atom's chain: a warning.
  bonds[1]->Clear();
  CaptureStderr();
  EXPECT_FALSE(bonds[1]->SetBeginAtom(atoms[0]));
  EXPECT_EQ(GetCapturedStderr(), "Warning: Bond already has valid begin atom\n");

  bonds[2]->Clear();
  CaptureStderr();
  EXPECT_FALSE(bonds[2]->SetEndAtom(atoms[1]));
  EXPECT_EQ(GetCapturedStderr(), "Warning: Bond already has valid end atom\n");
}

TEST(MiniAtomTest, AnEndMustBeAnAtomOfTheBondsMolecule) {
  auto mol = Mini({6, 7, 8}, {{0, 1}});
  auto atoms = Testing::Atoms(*mol);
  QZBondBase* loose = mol->NewBond(nullptr, nullptr, 1);
  ASSERT_NE(loose, nullptr);
  EXPECT_FALSE(loose->IsDeleted());  // no ends, but not marked
  // With no ends the bond cannot reach a molecule: its parent is null although the molecule made
  // it. The parent is there once both ends are set.
  EXPECT_EQ(loose->GetParent(), nullptr);
  EXPECT_EQ(loose->GetBeginIdx(), QZBondBase::kInvalidIdx);
  EXPECT_TRUE(loose->SetEndAtom(atoms[1]));
  // An end of another class, of another molecule, or for a bond the atom's molecule
  // does not hold is refused: chain links are positions in that molecule.
  QZGraphMolecule graph;
  auto other = Mini({6}, {});
  // The copy is not held by the molecule, so an atom there must refuse it even though both are of
  // the right class.
  std::unique_ptr<QZMiniBond> detached(static_cast<QZMiniBond*>(loose)->CreateCopy());
  CaptureStderr();
  EXPECT_FALSE(loose->SetBeginAtom(graph.NewAtom(6u)));
  EXPECT_FALSE(loose->SetBeginAtom(Testing::Atoms(*other)[0]));
  EXPECT_FALSE(detached->SetBeginAtom(atoms[2]));
  EXPECT_EQ(GetCapturedStderr(), "");
  // Nor may a bond join an atom to itself.
  CaptureStderr();
  // The end is already atom 1, so making it the begin too would close a loop on one atom. Unlike
  // the refusals above, this one warns.
  EXPECT_FALSE(loose->SetBeginAtom(atoms[1]));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: QZMiniBond::SetBeginAtom(): QZMiniMol cannot hold a bond from an atom to itself\n");
  EXPECT_TRUE(loose->SetBeginAtom(atoms[2]));
  EXPECT_EQ(Testing::Drain(atoms[1]->GetAtoms()), (std::vector<QZAtomBase*>{atoms[2], atoms[0]}));
  EXPECT_EQ(loose->GetParent(), mol.get());
}

// The chains change only through the bonds' ends and the molecule's deletion.
TEST(MiniAtomTest, AddBondAndRemoveBondAreErrorsThatAnswerFalse) {
  auto mol = Mini({6, 6}, {{0, 1}});
  QZAtomBase* atom = Testing::Atoms(*mol)[0];
  QZBondBase* bond = Testing::Bonds(*mol)[0];
  // The error handler is global. Fatal handling is off just for the two calls and is restored
  // before the text is checked, so later tests run with it on.
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  CaptureStderr();
  EXPECT_FALSE(atom->AddBond(bond));
  EXPECT_FALSE(atom->RemoveBond(bond));
  const std::string out = GetCapturedStderr();
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(true);
  EXPECT_EQ(out,
            "Warning: QZMiniAtom::AddBond method is not implemented yet!\n"
            "Warning: QZMiniAtom::RemoveBond method is not implemented yet!\n");
  EXPECT_EQ(atom->GetExplicitDegree(), 1u);
  EXPECT_FALSE(atom->ReorderBonds({bond}));
}

TEST(MiniAtomTest, PropertyChangesClearOnlyTheAromaticityFlag) {
  auto mol = Mini({0, 6}, {{0, 1, 1}});
  auto atoms = Testing::Atoms(*mol);
  const unsigned all = 0xffffu;
  // Flags are set afresh after a change has cleared aromaticity, so the next loss can be traced to
  // the next setter.
  mol->SetPerceived(all, true);
  atoms[0]->SetAtomicNum(8);  // was 0: nothing to invalidate
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  atoms[1]->SetFormalCharge(1);
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  atoms[1]->SetAtomicNum(7);
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Chirality | PerceivedFlag::AtomStereo));
  mol->SetPerceived(all, true);
  atoms[1]->SetImplicitHCount(2);
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  mol->SetPerceived(all, true);
  Testing::Bonds(*mol)[0]->SetOrder(2);
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::BondStereo));
}

TEST(MiniAtomTest, CopyFromTakesWhatTheSourceHas) {
  QZGraphMolecule graph;
  QZAtomBase* source = graph.NewAtom(6u);
  source->SetName("CA");
  source->SetIsotope(13);
  source->SetPartialCharge(0.5);
  source->SetFormalCharge(-2);
  source->SetImplicitHCount(3);
  source->SetAromatic(true);
  source->SetChiral(true);
  QZMiniAtom atom;
  // A nonzero index set beforehand shows whether the copy overwrites it.
  atom.SetIdx(4);
  ASSERT_TRUE(atom.CopyFrom(*source));
  EXPECT_STREQ(atom.GetName(), "CA");
  EXPECT_EQ(atom.GetIsotope(), 13u);
  EXPECT_EQ(atom.GetPartialCharge(), 0.5);
  EXPECT_EQ(atom.GetFormalCharge(), -2);
  EXPECT_EQ(atom.GetImplicitHCount(), 3u);
  EXPECT_TRUE(atom.IsAromatic());
  EXPECT_TRUE(atom.IsChiral());
  EXPECT_EQ(atom.GetIdx(), 4u);                       // the index is the atom's own
  EXPECT_FALSE(atom.HasData(QZSystem::QZTagMapIdx));  // zero values are not stored

  // From a compact atom: its generic data and packed fields, not its place.
  auto mol = Mini({7, 8}, {{0, 1}});
  QZAtomBase* placed = Testing::Atoms(*mol)[1];
  placed->SetMapIdx(3);
  QZMiniAtom copy;
  ASSERT_TRUE(copy.CopyFrom(*placed));
  EXPECT_EQ(copy.GetAtomicNum(), 8u);
  EXPECT_EQ(copy.GetMapIdx(), 3u);
  EXPECT_EQ(copy.GetIdx(), 0u);
  EXPECT_EQ(copy.GetParent(), nullptr);
  EXPECT_EQ(copy.GetExplicitDegree(), 0u);

  // A source whose values do not fit changes nothing.
  source->SetFormalCharge(40);
  // A charge of 40 is above the limit of 31. The whole copy is refused, so the earlier -2 stays.
  EXPECT_FALSE(atom.CopyFrom(*source));
  EXPECT_EQ(atom.GetFormalCharge(), -2);
  QZAtomBase* heavy = graph.NewAtom(300u);
  EXPECT_FALSE(atom.CopyFrom(*heavy));
  EXPECT_EQ(atom.GetAtomicNum(), 6u);

  QZBondBase* graphBond = graph.NewBond(source, graph.NewAtom(8u), 2);
  graphBond->SetType("ar");
  graphBond->SetAromatic(true);
  QZMiniBond bond;
  ASSERT_TRUE(bond.CopyFrom(*graphBond));
  EXPECT_EQ(bond.GetOrder(), 2u);
  EXPECT_TRUE(bond.IsAromatic());
  EXPECT_FALSE(bond.IsInRing());
  EXPECT_STREQ(bond.GetType(), "ar");
  // Ends are links into a molecule's chains, so a standalone bond gets the values but no atoms.
  EXPECT_EQ(bond.GetBeginAtom(), nullptr);
  // 200 is above 127, so the copy is refused and the type keeps its initial 0.
  graphBond->SetIntType(200);
  EXPECT_FALSE(bond.CopyFrom(*graphBond));
  EXPECT_EQ(bond.GetIntType(), 0);
}

// An atom answers to its own type and its bases, but not to the bond type; GetTypeId gives the
// most derived one.
TEST(MiniAtomTest, TypeIdentity) {
  QZMiniAtom atom;
  QZMiniBond bond;
  EXPECT_TRUE(atom.IsOfType(QZSystem::QZTypeId<QZMiniAtom>));
  EXPECT_TRUE(atom.IsOfType(QZSystem::QZTypeId<QZAtomBase>));
  EXPECT_TRUE(atom.IsOfType(QZSystem::QZTypeId<QZSystem::QZBase>));
  EXPECT_FALSE(atom.IsOfType(QZSystem::QZTypeId<QZMiniBond>));
  EXPECT_TRUE(bond.IsOfType(QZSystem::QZTypeId<QZMiniBond>));
  EXPECT_TRUE(bond.IsOfType(QZSystem::QZTypeId<QZBondBase>));
  EXPECT_EQ(atom.GetTypeId(), QZSystem::QZTypeId<QZMiniAtom>);
}

}  // namespace
}  // namespace QZChem
