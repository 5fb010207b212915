#pragma once
// Checks of the store operations that every molecule built on QZMolBaseImpl shares: the
// setters and the perceived flags they clear, bond removal, the purge with its
// renumbering, coordinates and cell reuse, and the title cut. A test file instantiates
// them for its molecule class:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Graph, StoreChecks, QZGraphMolecule);

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "chem/model/mol.h"
#include "chem/model/mol_builder.h"

namespace QZChem::Testing {

template <class Mol>
class StoreChecks : public ::testing::Test {
 protected:
  static constexpr unsigned kAllFlags = 0xffffffffu;

  // The perceived flags that the edit clears when every flag is set before it.
  unsigned Cleared(const std::function<void()>& edit) {
    mol.SetPerceived(kAllFlags, true);
    edit();
    unsigned cleared = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
      if (!mol.IsPerceived(1u << bit)) cleared |= 1u << bit;
    return cleared;
  }

  std::array<float, 3> CoordsOf(const QZAtomBase* atom) const {
    std::array<float, 3> xyz{};
    mol.GetCoords(atom, xyz.data());
    return xyz;
  }

  // Atoms with the given atomic numbers, atom i at (i, 10 i, 100 i).
  std::vector<QZAtomBase*> AtomsAlongALine(std::initializer_list<unsigned> elements) {
    std::vector<QZAtomBase*> atoms;
    for (unsigned z : elements) {
      QZAtomBase* atom = mol.NewAtom(z);
      const float i = static_cast<float>(atoms.size());
      const float xyz[3] = {i, 10 * i, 100 * i};
      mol.SetCoords(atom, xyz);
      atoms.push_back(atom);
    }
    return atoms;
  }

  static std::array<float, 3> OnTheLine(unsigned i) {
    const float f = static_cast<float>(i);
    return {f, 10 * f, 100 * f};
  }

  Mol mol;
};

TYPED_TEST_SUITE_P(StoreChecks);

TYPED_TEST_P(StoreChecks, AtomSettersClearOnlyTheirPerceivedFlags) {
  QZAtomBase* atom = this->mol.NewAtom(0u);
  EXPECT_EQ(this->Cleared([&] { atom->SetAtomicNum(6); }), 0u);  // from 0: nothing
  EXPECT_EQ(this->Cleared([&] { atom->SetAtomicNum(7); }), 2u | 4u | 16u);
  EXPECT_EQ(atom->GetAtomicNum(), 7u);
  // Charge and implicit hydrogens clear aromaticity even when the value stays.
  EXPECT_EQ(this->Cleared([&] { atom->SetFormalCharge(-2); }), 2u);
  EXPECT_EQ(atom->GetFormalCharge(), -2);
  EXPECT_EQ(this->Cleared([&] { atom->SetFormalCharge(-2); }), 2u);
  EXPECT_EQ(this->Cleared([&] { atom->SetImplicitHCount(0); }), 2u);
  EXPECT_EQ(this->Cleared([&] { atom->SetImplicitHCount(3); }), 2u);
  EXPECT_EQ(atom->GetImplicitHCount(), 3u);

  const std::function<void()> silent[] = {
      [&] { atom->SetHyb(3); },          [&] { atom->SetIsotope(15); },
      [&] { atom->SetPartialCharge(0.5); }, [&] { atom->SetIntType(4); },
      [&] { atom->SetType("N.3"); },     [&] { atom->SetName("N1"); },
      [&] { atom->SetMapIdx(9); },       [&] { atom->SetAromatic(true); },
      [&] { atom->SetInRing(true); },    [&] { atom->SetSymmetryClass(2); },
  };
  for (const auto& edit : silent) EXPECT_EQ(this->Cleared(edit), 0u);
  EXPECT_EQ(atom->GetHyb(), 3u);
  EXPECT_EQ(atom->GetIsotope(), 15u);
  EXPECT_STREQ(atom->GetType(), "N.3");
  EXPECT_STREQ(atom->GetName(), "N1");
  EXPECT_TRUE(atom->IsAromatic());
  EXPECT_TRUE(atom->IsInRing());
}

TYPED_TEST_P(StoreChecks, BondSettersClearOnlyTheirPerceivedFlags) {
  QZAtomBase* a = this->mol.NewAtom(6u);
  QZAtomBase* b = this->mol.NewAtom(8u);
  QZBondBase* bond = this->mol.NewBond(a, b, 0);
  EXPECT_EQ(this->Cleared([&] { bond->SetOrder(1); }), 0u);  // from 0: nothing
  EXPECT_EQ(this->Cleared([&] { bond->SetOrder(2); }), 2u | 8u);
  EXPECT_EQ(bond->GetOrder(), 2u);
  EXPECT_EQ(this->Cleared([&] { bond->SwapEnds(); }), 0u);
  EXPECT_EQ(bond->GetBeginAtom(), b);
  EXPECT_EQ(bond->GetEndAtom(), a);
  const std::function<void()> silent[] = {
      [&] { bond->SetAromatic(true); }, [&] { bond->SetInRing(true); }, [&] { bond->SetType("ar"); },
      [&] { bond->SetIntType(4); },     [&] { bond->SetIdx(0); },
  };
  for (const auto& edit : silent) EXPECT_EQ(this->Cleared(edit), 0u);

  // Setting an end clears both stereo flags.
  QZBondBase* open = this->mol.NewBond(a, nullptr, 1);
  EXPECT_EQ(this->Cleared([&] { EXPECT_TRUE(open->SetEndAtom(b)); }), 4u | 8u);
}

// RemoveBond only counts; the list keeps the bond until PurgeDeletedBonds, which drops
// the marked bonds and keeps the others in their order.
TYPED_TEST_P(StoreChecks, RemoveBondCountsAndThePurgeDropsMarkedBonds) {
  AddAtomsAndBonds(this->mol, {6, 7, 8, 9}, {{0, 1}, {0, 2}, {0, 3}});
  const auto atoms = Atoms(this->mol);
  const auto bonds = Bonds(this->mol);
  QZAtomBase* centre = atoms[0];
  EXPECT_TRUE(centre->RemoveBond(bonds[0]));
  EXPECT_TRUE(centre->RemoveBond(bonds[0]));
  EXPECT_EQ(centre->GetExplicitDegree(), 1u);
  EXPECT_EQ(Drain(centre->GetBonds()), bonds);
  EXPECT_TRUE(centre->PurgeDeletedBonds());  // nothing marked: the list stays, the count goes
  EXPECT_EQ(centre->GetExplicitDegree(), 3u);

  EXPECT_TRUE(this->mol.DeleteBond(bonds[1]));
  EXPECT_EQ(centre->GetExplicitDegree(), 2u);
  EXPECT_TRUE(centre->PurgeDeletedBonds());
  EXPECT_EQ(Drain(centre->GetBonds()), (std::vector<QZBondBase*>{bonds[0], bonds[2]}));
}

TYPED_TEST_P(StoreChecks, PurgeRenumbersMovesCoordinatesAndReusesTheFreedCell) {
  const auto atoms = this->AtomsAlongALine({6, 7, 8, 9, 17});
  this->mol.NewBond(atoms[1], atoms[2], 1);
  this->mol.NewBond(atoms[3], atoms[4], 1);
  ASSERT_TRUE(this->mol.DeleteAtom(atoms[2]));
  this->mol.SetPerceived(1, true);
  EXPECT_TRUE(this->mol.PurgeDeleted());
  EXPECT_TRUE(this->mol.IsPerceived(1));  // the purge leaves the flags
  const std::vector<QZAtomBase*> kept = {atoms[0], atoms[1], atoms[3], atoms[4]};
  EXPECT_EQ(Atoms(this->mol), kept);
  const unsigned from[] = {0, 1, 3, 4};
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(kept[i]->GetIdx(), i);
    EXPECT_EQ(this->CoordsOf(kept[i]), this->OnTheLine(from[i])) << i;
  }
  EXPECT_EQ(this->mol.GetMaxAtomIdx(), 4u);
  EXPECT_EQ(this->mol.GetMaxBondIdx(), 1u);
  EXPECT_EQ(Bonds(this->mol)[0]->GetIdx(), 0u);
  EXPECT_EQ(atoms[1]->GetExplicitDegree(), 0u);

  QZAtomBase* next = this->mol.NewAtom(6u);
  EXPECT_EQ(static_cast<void*>(next), static_cast<void*>(atoms[2]));
  EXPECT_EQ(next->GetIdx(), 4u);
  EXPECT_EQ(this->CoordsOf(next), (std::array<float, 3>{0, 0, 0}));
}

TYPED_TEST_P(StoreChecks, PurgeOfIndicesOutOfOrderRenumbersByPosition) {
  const auto atoms = this->AtomsAlongALine({6, 7, 8});
  // Nothing deleted and indices in order: nothing changes.
  EXPECT_TRUE(this->mol.PurgeDeleted());
  EXPECT_EQ(Atoms(this->mol), atoms);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(atoms[i]->GetIdx(), i);

  EXPECT_TRUE(this->mol.OrderAtoms({atoms[2], atoms[0]}));
  EXPECT_TRUE(this->mol.PurgeDeleted());
  EXPECT_EQ(Atoms(this->mol), (std::vector<QZAtomBase*>{atoms[2], atoms[0], atoms[1]}));
  EXPECT_EQ(atoms[2]->GetIdx(), 0u);
  EXPECT_EQ(atoms[0]->GetIdx(), 1u);
  EXPECT_EQ(atoms[1]->GetIdx(), 2u);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(this->CoordsOf(atoms[i]), this->OnTheLine(i)) << i;
}

TYPED_TEST_P(StoreChecks, PurgeOfOnlyBondsKeepsAtomsAndCoordinates) {
  const auto atoms = this->AtomsAlongALine({6, 6, 6, 6});
  QZBondBase* first = this->mol.NewBond(atoms[0], atoms[1], 1);
  QZBondBase* gone = this->mol.NewBond(atoms[1], atoms[2], 1);
  QZBondBase* last = this->mol.NewBond(atoms[2], atoms[3], 1);
  ASSERT_TRUE(this->mol.DeleteBond(gone));
  EXPECT_TRUE(this->mol.PurgeDeleted());
  EXPECT_EQ(Atoms(this->mol), atoms);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(atoms[i]->GetIdx(), i);
    EXPECT_EQ(this->CoordsOf(atoms[i]), this->OnTheLine(i));
  }
  EXPECT_EQ(Bonds(this->mol), (std::vector<QZBondBase*>{first, last}));
  EXPECT_EQ(last->GetIdx(), 1u);
  EXPECT_EQ(this->mol.GetMaxBondIdx(), 2u);
  EXPECT_EQ(Drain(atoms[1]->GetBonds()), std::vector<QZBondBase*>{first});
  EXPECT_EQ(Drain(atoms[2]->GetBonds()), std::vector<QZBondBase*>{last});
}

// An index set by hand at or beyond the next index names no stored triple: the purge
// stays inside its copy, renumbers that atom like the others and gives it zeros, even
// where a triple was written at that index.
TYPED_TEST_P(StoreChecks, PurgeGivesZerosToAnIndexBeyondTheNextIndex) {
  for (const unsigned outside : {3u, 31u, 32u, 1000u, 1u << 26}) {
    this->mol.Clear();
    const auto atoms = this->AtomsAlongALine({6, 7, 8});
    atoms[1]->SetIdx(outside);
    const float stray[3] = {7, 8, 9};
    this->mol.SetCoords(atoms[1], stray);  // stored inside the array, refused beyond it
    EXPECT_TRUE(this->mol.PurgeDeleted()) << outside;
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(atoms[i]->GetIdx(), i) << outside;
    EXPECT_EQ(this->mol.GetMaxAtomIdx(), 3u);
    EXPECT_EQ(this->CoordsOf(atoms[0]), this->OnTheLine(0)) << outside;
    EXPECT_EQ(this->CoordsOf(atoms[1]), (std::array<float, 3>{0, 0, 0})) << outside;
    EXPECT_EQ(this->CoordsOf(atoms[2]), this->OnTheLine(2)) << outside;
  }
}

// Titles keep at most 4091 bytes and never end inside a UTF-8 character; both forms of
// SetTitle cut alike.
TYPED_TEST_P(StoreChecks, LongTitlesAreCutOnACharacterBoundary) {
  const std::string eAcute = "\xC3\xA9";
  const struct {
    std::string title;
    std::size_t kept;
  } cases[] = {
      {std::string(5000, 't'), 4091},
      {std::string(4091, 't'), 4091},
      {std::string(4090, 't') + eAcute, 4090},
      {std::string(4089, 't') + eAcute + "x", 4091},
      {std::string(4089, 't') + "\xE2\x82\xAC", 4089},
      {std::string(2000, 't') + eAcute + std::string(3000, 'u'), 4091},
  };
  for (const auto& c : cases) {
    const std::string expected = c.title.substr(0, c.kept);
    EXPECT_TRUE(this->mol.SetTitle(c.title.c_str()));
    EXPECT_EQ(std::string(this->mol.GetTitle()), expected) << c.title.size();
    EXPECT_TRUE(this->mol.SetTitle(c.title));
    EXPECT_EQ(std::string(this->mol.GetTitle()), expected) << c.title.size();
  }
  EXPECT_TRUE(this->mol.SetTitle(static_cast<const char*>(nullptr)));
  EXPECT_STREQ(this->mol.GetTitle(), "");
}

REGISTER_TYPED_TEST_SUITE_P(StoreChecks, AtomSettersClearOnlyTheirPerceivedFlags,
                            BondSettersClearOnlyTheirPerceivedFlags, RemoveBondCountsAndThePurgeDropsMarkedBonds,
                            PurgeRenumbersMovesCoordinatesAndReusesTheFreedCell,
                            PurgeOfIndicesOutOfOrderRenumbersByPosition, PurgeOfOnlyBondsKeepsAtomsAndCoordinates,
                            PurgeGivesZerosToAnIndexBeyondTheNextIndex, LongTitlesAreCutOnACharacterBoundary);

}  // namespace QZChem::Testing
