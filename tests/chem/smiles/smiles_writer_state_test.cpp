#include "chem/smiles/smiles_writer_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_hydrogens.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

using Testing::Atoms;
using Testing::Bonds;

TEST(SmilesFlavorTest, BitsAndDefault) {
  EXPECT_EQ(SMI::Default, 0x7Du);
  EXPECT_EQ(SMI::Default, SMI::Isotopes | SMI::RGroups | SMI::AtomStereo | SMI::BondStereo | SMI::AtomMaps |
                              SMI::Canonical);
  const std::uint32_t bits[] = {SMI::Isotopes,   SMI::Hydrogens,        SMI::RGroups,          SMI::AtomStereo,
                                SMI::BondStereo, SMI::AtomMaps,         SMI::Canonical,        SMI::Kekule,
                                SMI::DummyAtomNames, SMI::AttachmentLabels, SMI::BracketHydrogens, SMI::ExplicitBonds,
                                SMI::StereoGroups};
  std::uint32_t all = 0;
  for (std::size_t i = 0; i < std::size(bits); ++i) {
    EXPECT_EQ(bits[i], 1u << i);
    all |= bits[i];
  }
  EXPECT_EQ(all, SMI::All);
}

TEST(SmilesFlavorTest, BitsFromTheFourteenthOnChangeNoRanking) {
  for (const char* smiles : {"[*:2]C.[*:1]C", "F[C@](Cl)(Br)I.FC(Cl)(Br)I", "[13CH4].C"}) {
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, smiles));
    for (std::uint32_t flavor : {0u, 0x7Du, 0x8u, 0x100u}) {
      std::vector<int> plain, high;
      for (std::uint32_t f : {flavor, flavor | ~SMI::All}) {
        QZCanonRanking state(mol, f);
        QZCanonLoadImplicitHCounts(state);
        state.AddAtomsInState();
        QZCanonRankAtoms(state);
        std::vector<int>& out = f == flavor ? plain : high;
        for (const QZAtomBase* atom : Atoms(mol)) out.push_back(state.AtomRecord(*atom).classPosition);
      }
      EXPECT_EQ(plain, high) << smiles << " flavor " << flavor;
    }
  }
}

TEST(SmilesWriterStateTest, StartsEmpty) {
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, "CCO"));
  QZSmilesWriter writer(mol, SMI::Default);
  EXPECT_EQ(writer.ranking.flavor, SMI::Default);
  for (std::int32_t entry : writer.ringClosures) EXPECT_EQ(entry, -1);
  EXPECT_EQ(writer.highestDigit, 0);
  EXPECT_TRUE(writer.text.empty());
  EXPECT_FALSE(writer.hasAtomStereo || writer.hasBondStereo);
  EXPECT_EQ(writer.ranking.nextAtomVisit, 1);
  EXPECT_EQ(writer.ranking.nextBondVisit, 1);
  writer.BuildAdjacency();
  ASSERT_EQ(writer.adjacency.size(), 3u);
  EXPECT_TRUE(writer.adjacency.Contains(1, 0) && writer.adjacency.Contains(1, 2));
  EXPECT_FALSE(writer.adjacency.Contains(0, 2));
  EXPECT_EQ(writer.adjacency.Of(1).size(), 2u);
  EXPECT_TRUE(writer.adjacency.Of(3).empty());
}

TEST(SmilesWriterStateTest, AttachmentPoints) {
  const struct {
    const char* smiles;
    const char* states;  // per atom: 4 attachment point, 0 otherwise
  } cases[] = {
      {"[*:1]CC[*:2]", "4004"},
      {"[*:1][*:2]", "00"},     // two such atoms bonded only to each other stay atoms
      {"*C", "00"},             // no map index
      {"[*:1](C)C", "000"},     // two bonds
      {"[*:3]C[*:3]", "404"},
      {"[C:1]C", "00"},
      {"[*:99]C[*:100]", "400"},  // a label holds two digits: map index 100 stays an atom
      {"[*:100][*:1]", "04"},     // beside an atom that stays one, a dummy becomes a label
  };
  for (const auto& c : cases) {
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, c.smiles));
    QZSmilesWriter writer(mol, SMI::AttachmentLabels);
    writer.MarkAttachmentAtoms();
    std::string states;
    for (const QZAtomBase* atom : Atoms(mol)) {
      const std::uint8_t s = writer.ranking.AtomRecord(*atom).writerState;
      states += static_cast<char>('0' + s);
      if (s == CanonAtomState::AttachmentPoint) {
        std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
        EXPECT_EQ(writer.ranking.BondRecord(*bonds->Target()).kind, CanonBondKind::AttachmentPoint) << c.smiles;
      }
    }
    EXPECT_EQ(states, c.states) << c.smiles;
  }
}

// The writer's records as if the molecule, acyclic, were written in its own atom order:
// every atom that is not a folded hydrogen visited in turn, every bond crossed from its
// earlier atom in bond order.
void FillVisitsInInputOrder(QZSmilesWriter& writer) {
  QZCanonRanking& state = writer.ranking;
  std::int32_t visit = 0;
  for (const QZAtomBase* atom : Atoms(state.Mol()))
    if (state.AtomRecord(*atom).writerState != CanonAtomState::FoldedHydrogen)
      state.AtomRecord(*atom).visitNumber = ++visit;
  std::int32_t bondVisit = 0;
  for (const QZBondBase* bond : Bonds(state.Mol())) {
    QZCanonBondRecord& rec = state.BondRecord(*bond);
    if (rec.kind == CanonBondKind::FoldedHydrogen) continue;
    const QZAtomBase* a = bond->GetBeginAtom();
    const QZAtomBase* b = bond->GetEndAtom();
    const bool aFirst = state.AtomRecord(*a).visitNumber < state.AtomRecord(*b).visitNumber;
    rec.visitNumber = ++bondVisit;
    rec.kind = static_cast<std::int32_t>((aFirst ? a : b)->GetIdx());
  }
}

// The mark the writer gives the stereocentre (atom `centre`) of the SMILES written in its
// own order, hydrogens folded; implicit: the centre's hydrogen made implicit first.
std::int32_t MarkInInputOrder(const std::string& smiles, unsigned centre, bool implicit) {
  QZGraphMolecule mol;
  EXPECT_TRUE(QZReadSmiles(mol, smiles)) << smiles;
  if (implicit) QZMakeHydrogensImplicit(mol, false, true, false);
  QZSmilesWriter writer(mol, SMI::Default);
  QZCanonFoldExplicitHydrogens(writer.ranking, true, true, true);
  FillVisitsInInputOrder(writer);
  writer.ranking.AtomRecord(*Atoms(mol)[centre]).writerMark = 8;  // overwritten
  writer.SetChiralityMarks();
  return writer.ranking.AtomRecord(*Atoms(mol)[centre]).writerMark;
}

TEST(SmilesWriterStateTest, TetrahedralMarksFollowTheWrittenOrder) {
  const struct {
    const char* smiles;
    unsigned centre;
    std::int32_t mark;  // the mark the SMILES itself carries: 2 "@@", 3 "@"
  } cases[] = {
      {"N[C@@H](C)C(=O)O", 1, 2},           // a folded hydrogen right after the parent
      {"N[C@H](C)C(=O)O", 1, 3},
      {"[C@@H](N)(C)C(=O)O", 0, 2},         // first in the text: the hydrogen comes first
      {"[C@H](N)(C)C(=O)O", 0, 3},
      {"N[C@@]([H])(C)C(=O)O", 1, 2},       // an explicit hydrogen, folded
      {"N[C@@](F)(Cl)Br", 1, 2},
      {"N[C@](F)(Cl)Br", 1, 3},
      {"[C@](N)(F)(Cl)Br", 0, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkInInputOrder(c.smiles, c.centre, false), c.mark) << c.smiles;
    // The same with the hydrogen as an implicit count: for a centre that starts the
    // text the value is swapped, since the implicit hydrogen stands first there.
    EXPECT_EQ(MarkInInputOrder(c.smiles, c.centre, true), c.mark) << c.smiles << " implicit";
  }
}

TEST(SmilesWriterStateTest, NoMarkWithoutAValue) {
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, "N[C@@](F)(Cl)Br"));
  QZSmilesWriter writer(mol, SMI::Default);
  QZCanonFoldExplicitHydrogens(writer.ranking, true, true, true);
  QZCanonAtomRecord& centre = writer.ranking.AtomRecord(*Atoms(mol)[1]);
  centre.writerMark = 8;
  writer.SetChiralityMarks();  // nothing visited: no neighbours listed
  EXPECT_EQ(centre.writerMark, 0);
}

TEST(SmilesWriterStateTest, BondDirectionSeenFromEitherEnd) {
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, "CC"));
  QZSmilesWriter writer(mol, 0);
  const std::vector<QZAtomBase*> atoms = Atoms(mol);
  QZBondBase& bond = *Bonds(mol)[0];
  const QZAtomBase& begin = *bond.GetBeginAtom();
  const QZAtomBase& end = *bond.GetEndAtom();
  EXPECT_EQ(writer.BondDirection(begin, bond), -1);
  EXPECT_EQ(writer.BondDirection(end, bond), -1);
  writer.ranking.BondRecord(bond).direction = 1;
  EXPECT_EQ(writer.BondDirection(begin, bond), 1);
  EXPECT_EQ(writer.BondDirection(end, bond), 2);
  writer.ranking.BondRecord(bond).direction = 2;
  EXPECT_EQ(writer.BondDirection(begin, bond), 2);
  EXPECT_EQ(writer.BondDirection(end, bond), 1);
}

TEST(StereoGroupTextTest, LabelsAndPositions) {
  unsigned andCount = 0, orCount = 0;
  EXPECT_EQ(QZStereoGroupLabel(1, andCount, orCount), "a");
  EXPECT_EQ(QZStereoGroupLabel(2, andCount, orCount), "o1");
  EXPECT_EQ(QZStereoGroupLabel(3, andCount, orCount), "&1");
  EXPECT_EQ(QZStereoGroupLabel(2, andCount, orCount), "o2");
  EXPECT_EQ(QZStereoGroupLabel(4, andCount, orCount), "");
  EXPECT_EQ(andCount, 1u);
  EXPECT_EQ(orCount, 2u);

  // Eight atoms written in reverse order: atom i at position 7 - i. All but the one at
  // position 0 carry tetrahedral stereo.
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, "C.C.C.C.C.C.C.C"));
  const std::vector<QZAtomBase*> atoms = Atoms(mol);
  for (unsigned i = 0; i < 7; ++i) atoms[i]->SetData<int>(StereoKind::Atom, 2);
  std::vector<QZSmilesOrderPair> order(mol.GetMaxAtomIdx(), QZSmilesOrderPair{nullptr, nullptr});
  for (unsigned p = 0; p < 8; ++p) order[p].second = atoms[7 - p];
  auto at = [&](unsigned position) { return atoms[7 - position]; };

  EXPECT_EQ(QZSmilesStereoGroupText(mol, order), "");
  mol.NewGroup(QZGroupType::MDLAnd, std::vector<QZAtomBase*>{at(5)});
  mol.NewGroup(QZGroupType::MDLAbsolute, std::vector<QZAtomBase*>{at(3), at(1)});
  EXPECT_EQ(QZSmilesStereoGroupText(mol, order), "a:1,3,&1:5");
  // Two "or" groups are numbered by their smallest position.
  mol.NewGroup(QZGroupType::MDLOr, std::vector<QZAtomBase*>{at(4)});
  mol.NewGroup(QZGroupType::MDLOr, std::vector<QZAtomBase*>{at(2), at(6)});
  EXPECT_EQ(QZSmilesStereoGroupText(mol, order), "a:1,3,o1:2,6,o2:4,&1:5");
  // Atoms without stereo and groups of other types add nothing; an atom that was not
  // written (the order ends at the first null atom) is left out.
  mol.NewGroup(QZGroupType::MDLAnd, std::vector<QZAtomBase*>{at(0)});
  mol.NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{at(2)});
  EXPECT_EQ(QZSmilesStereoGroupText(mol, order), "a:1,3,o1:2,6,o2:4,&1:5");
  order[6].second = nullptr;
  EXPECT_EQ(QZSmilesStereoGroupText(mol, order), "a:1,3,o1:2,o2:4,&1:5");
}

}  // namespace
}  // namespace QZChem
