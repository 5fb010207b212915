// Protein secondary structure: hydrogen bonds, helices, turns, bridges, strands and
// sheets on backbones whose hydrogen bonds are placed one by one, and on ideal chains.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/mol_builder.h"
#include "chem/model/perceived.h"
#include "chem/model/residue.h"
#include "chem/perceive/backbone_builder.h"
#include "chem/perceive/internal/backbone_hbond.h"
#include "chem/perceive/secondary_structure.h"

namespace QZChem {
namespace {

using Testing::BackboneMol;
using Testing::BuildBondedResidues;
using Testing::BuildChain;
using Testing::HBondPair;

struct Ss {
  unsigned kind;
  unsigned serial;
  unsigned extra;
  bool operator==(const Ss&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ss& s) {
  return out << "(" << s.kind << "," << s.serial << "," << s.extra << ")";
}

Ss Unpack(int packed) {
  const auto v = static_cast<std::uint32_t>(packed);
  return {v & 0xFF, (v >> 8) & 0xFFFF, v >> 24};
}

// The value of each residue, read from its alpha carbon; every backbone atom of the
// residue must carry the same.
std::vector<Ss> Values(const BackboneMol& b) {
  std::vector<Ss> out;
  for (const Testing::BuiltResidue& r : b.residues) {
    const int packed = QZAtomGetResidue(*r.ca).GetSecondaryStructure();
    for (const QZAtomBase* atom : {r.n, r.c, r.o, r.h}) {
      if (atom != nullptr) {
        EXPECT_EQ(QZAtomGetResidue(*atom).GetSecondaryStructure(), packed);
      }
    }
    out.push_back(Unpack(packed));
  }
  return out;
}

std::vector<unsigned> Kinds(const BackboneMol& b) {
  std::vector<unsigned> out;
  for (const Ss& s : Values(b)) out.push_back(s.kind);
  return out;
}

bool Perceive(BackboneMol& b) { return QZPerceiveSecondaryStructure(*b.mol, true); }

bool HasTemporaryData(const QZMolBase& mol) {
  for (const QZAtomBase* atom : Testing::Atoms(mol))
    if (atom->HasData("__TEMPORARY_PTR_TAG__")) return true;
  return false;
}

TEST(SecondaryStructureTests, PackedValues) {
  EXPECT_EQ(QZPackSecondaryStructure(10, 3, 0), 778u);
  EXPECT_EQ(QZPackSecondaryStructure(96, 2, 5), 83886688u);
  EXPECT_EQ(QZPackSecondaryStructure(0x1FF, 0x12345, 0x1FF), 0xFF2345FFu);  // every field cut to its bits
}

TEST(SecondaryStructureTests, EnergyCutoffIsStrict) {
  EXPECT_FALSE(QZIsBackboneHBond(-0.5));
  EXPECT_TRUE(QZIsBackboneHBond(std::nextafter(-0.5, -1.0)));
  EXPECT_FALSE(QZIsBackboneHBond(std::numeric_limits<double>::quiet_NaN()));
  // N-H...O=C in a line, H-O 1.9 A: a strong bond.
  EXPECT_NEAR(QZBackboneHBondEnergy(1.9, 4.13, 2.9, 3.13), -2.90, 0.01);
}

TEST(SecondaryStructureTests, ShortDistancesAndDistantPairsMakeNoBond) {
  // One 4-turn: residues 0 to 4 become a turn.
  BackboneMol b = BuildBondedResidues(6, {{0, 4}});
  EXPECT_TRUE(Perceive(b));
  EXPECT_EQ(Kinds(b), (std::vector<unsigned>{18, 18, 18, 18, 18, 0}));
  EXPECT_EQ(Values(b)[2].serial, 1u);

  // The donor's N-H 0.4 A from the acceptor's O: the energy would be very low, but
  // the pair is passed over.
  const auto move = [&](QZAtomBase* atom, double dx) {
    float p[3];
    b.mol->GetCoords(atom, p);
    const double q[3] = {p[0] + dx, p[1], p[2]};
    b.mol->SetCoords(atom, q);
  };
  move(b.residues[4].h, 1.5);  // H-O 0.4 A
  EXPECT_FALSE(Perceive(b));
  move(b.residues[4].h, -1.5);
  move(b.residues[4].n, -5.0);  // N-O 7.9 A, H-O still 1.9 A: the energy stays below -0.5
  EXPECT_TRUE(Perceive(b));
  move(b.residues[4].h, -1.7);  // H-O 3.6 A: beyond reach
  EXPECT_FALSE(Perceive(b));
}

TEST(SecondaryStructureTests, HelicesNeedTwoTurnsAtMostTwoApart) {
  {  // 4-turns at 0 and 2: residues 1 to 5 alpha helix
    BackboneMol b = BuildBondedResidues(8, {{0, 4}, {2, 6}});
    EXPECT_TRUE(Perceive(b));
    EXPECT_EQ(Kinds(b), (std::vector<unsigned>{0, 10, 10, 10, 10, 10, 0, 0}));
    EXPECT_EQ(Values(b)[3], (Ss{10, 1, 0}));
  }
  {  // 4-turns at 1 and 2: residues 2 to 5
    BackboneMol b = BuildBondedResidues(8, {{1, 5}, {2, 6}});
    EXPECT_TRUE(Perceive(b));
    EXPECT_EQ(Kinds(b), (std::vector<unsigned>{0, 0, 10, 10, 10, 10, 0, 0}));
  }
  {  // 4-turns at 0 and 3: two turns, the later one written over the earlier
    BackboneMol b = BuildBondedResidues(8, {{0, 4}, {3, 7}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    EXPECT_EQ(Kinds(b), (std::vector<unsigned>{18, 18, 18, 18, 18, 18, 18, 18}));
    EXPECT_EQ(v[2].serial, 1u);
    EXPECT_EQ(v[3].serial, 2u);
  }
  {  // the same left-handed
    BackboneMol b = BuildBondedResidues(8, {{0, 4}, {2, 6}}, true);
    EXPECT_TRUE(Perceive(b));
    EXPECT_EQ(Kinds(b), (std::vector<unsigned>{0, 138, 138, 138, 138, 138, 0, 0}));
  }
}

TEST(SecondaryStructureTests, LargerTurnsWinWhereHelicesOverlap) {
  {  // 3-10 helix 1-4 (helix 1), alpha helix 4-8 (helix 2)
    BackboneMol b = BuildBondedResidues(10, {{0, 3}, {2, 5}, {3, 7}, {5, 9}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    EXPECT_EQ(Kinds(b), (std::vector<unsigned>{0, 9, 9, 9, 10, 10, 10, 10, 10, 0}));
    EXPECT_EQ(v[1].serial, 1u);
    EXPECT_EQ(v[4].serial, 2u);
  }
  {  // 3-10 helix 2-5, alpha helix 5-9, pi helix 1-6 over both
    BackboneMol b = BuildBondedResidues(11, {{1, 4}, {3, 6}, {4, 8}, {6, 10}, {0, 5}, {2, 7}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    EXPECT_EQ(Kinds(b), (std::vector<unsigned>{0, 12, 12, 12, 12, 12, 12, 10, 10, 10, 0}));
    EXPECT_EQ(v[5].serial, 3u);
    EXPECT_EQ(v[7].serial, 2u);
  }
}

TEST(SecondaryStructureTests, TurnsStayOffHelicesAndStrandsDoNot) {
  {  // helix 1-5; a 3-turn at 5 touches it and is dropped, a 3-turn at 10 is written
    BackboneMol b = BuildBondedResidues(14, {{0, 4}, {2, 6}, {5, 8}, {10, 13}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    EXPECT_EQ(Kinds(b), (std::vector<unsigned>{0, 10, 10, 10, 10, 10, 0, 0, 0, 0, 17, 17, 17, 17}));
    EXPECT_EQ(v[10].serial, 1u);
  }
  {  // helix 1-5; antiparallel pairs 5-20 and 7-18 make strands 5-7 and 18-20
    BackboneMol b = BuildBondedResidues(22, {{0, 4}, {2, 6}, {5, 20}, {20, 5}, {7, 18}, {18, 7}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    for (unsigned r = 1; r <= 4; ++r) EXPECT_EQ(v[r], (Ss{10, 1, 0})) << r;
    for (unsigned r = 5; r <= 7; ++r) EXPECT_EQ(v[r], (Ss{32, 1, 1})) << r;
    for (unsigned r = 18; r <= 20; ++r) EXPECT_EQ(v[r], (Ss{96, 1, 2})) << r;
    EXPECT_EQ(v[8].kind, 0u);
    EXPECT_EQ(v[17].kind, 0u);
  }
}

TEST(SecondaryStructureTests, StrandsAndSheets) {
  {  // a parallel ladder: bridges 3-15 and 5-17 (and the pairs they imply)
    BackboneMol b = BuildBondedResidues(19, {{2, 15}, {15, 4}, {4, 17}, {17, 6}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    for (unsigned r = 3; r <= 5; ++r) EXPECT_EQ(v[r], (Ss{32, 1, 1})) << r;
    for (unsigned r = 15; r <= 17; ++r) EXPECT_EQ(v[r], (Ss{32, 1, 2})) << r;
    EXPECT_EQ(v[2].kind, 0u);
    EXPECT_EQ(v[6].kind, 0u);
  }
  {  // one unmarked residue (6) stays inside a strand; two (27, 28) end it
    BackboneMol b = BuildBondedResidues(31, {{5, 30}, {30, 5}, {7, 26}, {26, 7}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    for (unsigned r = 5; r <= 7; ++r) EXPECT_EQ(v[r], (Ss{32, 1, 1})) << r;
    EXPECT_EQ(v[30], (Ss{96, 1, 2}));
    EXPECT_EQ(v[26], (Ss{96, 1, 3}));
    for (unsigned r = 27; r <= 29; ++r) EXPECT_EQ(v[r].kind, 0u) << r;
  }
  {  // two separate ladders make two sheets, each opened by a strand numbered 1
    BackboneMol b = BuildBondedResidues(40, {{2, 12}, {12, 2}, {22, 35}, {35, 22}});
    EXPECT_TRUE(Perceive(b));
    const std::vector<Ss> v = Values(b);
    EXPECT_EQ(v[2], (Ss{32, 1, 1}));
    EXPECT_EQ(v[12], (Ss{96, 1, 2}));
    EXPECT_EQ(v[22], (Ss{32, 2, 1}));
    EXPECT_EQ(v[35], (Ss{96, 2, 2}));
  }
}

TEST(SecondaryStructureTests, IdealChains) {
  struct Case {
    const char* name;
    double phi, psi;
    unsigned kind;
  };
  const Case cases[] = {
      {"alpha helix", -57.8, -47.0, 10},
      {"3-10 helix", -49.0, -26.0, 9},
      {"left-handed alpha helix", 57.8, 47.0, 138},
  };
  for (const Case& c : cases) {
    BackboneMol b = BuildChain(16, c.phi, c.psi);
    EXPECT_TRUE(Perceive(b)) << c.name;
    const std::vector<unsigned> kinds = Kinds(b);
    for (std::size_t r = 3; r + 4 < kinds.size(); ++r) EXPECT_EQ(kinds[r], c.kind) << c.name << " residue " << r;
    EXPECT_EQ(Values(b)[8].serial, 1u) << c.name;
    // The hydrogens were made on a copy.
    for (const Testing::BuiltResidue& r : b.residues) EXPECT_EQ(r.n->GetExplicitDegree(), r.n == b.residues[0].n ? 1u : 2u);
  }
  BackboneMol strand = BuildChain(16, -139.0, 135.0);
  EXPECT_FALSE(Perceive(strand));
}

// Atoms that list their bonds in another order than the molecule does take the working
// copy that copies everything; the answer stays the one of the plain chain.
TEST(SecondaryStructureTests, BondListsInAnotherOrderGiveTheSameAnswer) {
  BackboneMol plain = BuildChain(16, -57.8, -47.0);
  ASSERT_TRUE(Perceive(plain));
  BackboneMol reordered = BuildChain(16, -57.8, -47.0);
  for (const Testing::BuiltResidue& r : reordered.residues) {
    std::vector<QZBondBase*> reversed;
    std::unique_ptr<QZBondIter> bonds(r.ca->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) reversed.insert(reversed.begin(), bonds->Target());
    ASSERT_TRUE(r.ca->ReorderBonds(reversed));
  }
  ASSERT_TRUE(Perceive(reordered));
  EXPECT_EQ(Values(reordered), Values(plain));
}

TEST(SecondaryStructureTests, PerceivedFlagAndFailures) {
  BackboneMol b = BuildBondedResidues(8, {{0, 4}, {2, 6}});
  EXPECT_TRUE(QZPerceiveSecondaryStructure(*b.mol, false));
  EXPECT_TRUE(b.mol->IsPerceived(PerceivedFlag::SecondaryStructure));
  EXPECT_FALSE(HasTemporaryData(*b.mol));
  // Without force a perceived molecule answers at once: a changed value stays.
  QZResidue residue = QZAtomGetResidue(*b.residues[3].ca);
  residue.SetSecondaryStructure(0);
  QZAtomSetResidue(*b.residues[3].ca, residue);
  EXPECT_TRUE(QZPerceiveSecondaryStructure(*b.mol, false));
  EXPECT_EQ(QZAtomGetResidue(*b.residues[3].ca).GetSecondaryStructure(), 0);
  EXPECT_TRUE(QZPerceiveSecondaryStructure(*b.mol, true));
  EXPECT_EQ(QZAtomGetResidue(*b.residues[3].ca).GetSecondaryStructure(), 10 | 1 << 8);

  // Residues without structure: false, nothing written, the flag stays clear.
  BackboneMol none = BuildBondedResidues(8, {});
  QZResidue marked = QZAtomGetResidue(*none.residues[2].ca);
  marked.SetSecondaryStructure(778);
  QZAtomSetResidue(*none.residues[2].ca, marked);
  EXPECT_FALSE(QZPerceiveSecondaryStructure(*none.mol, false));
  EXPECT_FALSE(none.mol->IsPerceived(PerceivedFlag::SecondaryStructure));
  EXPECT_EQ(QZAtomGetResidue(*none.residues[2].ca).GetSecondaryStructure(), 778);
  EXPECT_FALSE(HasTemporaryData(*none.mol));

  // Without residue data there are no alpha carbons.
  BackboneMol bare = BuildBondedResidues(8, {{0, 4}, {2, 6}});
  QZClearResidues(*bare.mol);
  EXPECT_FALSE(QZPerceiveSecondaryStructure(*bare.mol, false));
  EXPECT_FALSE(bare.mol->IsPerceived(PerceivedFlag::SecondaryStructure));
  EXPECT_FALSE(QZHasResidues(*bare.mol));

  QZGraphMolecule empty;
  EXPECT_FALSE(QZPerceiveSecondaryStructure(empty, true));
}

TEST(SecondaryStructureTests, WrittenOnTheAtomsConnectedInEachResidue) {
  BackboneMol b = BuildBondedResidues(8, {{0, 4}, {2, 6}});
  // An atom of residue 3 that is not bonded to it, and a residue without structure that
  // had a value before: the first keeps its value, the second is written 0.
  QZAtomBase* loose = b.AddNamed(6, " CB ", {50, 50, 50}, 4);
  QZResidue stale = QZAtomGetResidue(*b.residues[7].ca);
  stale.SetSecondaryStructure(778);
  for (QZAtomBase* atom : {b.residues[7].n, b.residues[7].ca, b.residues[7].c})
    QZAtomSetResidue(*atom, stale);
  EXPECT_TRUE(Perceive(b));
  EXPECT_EQ(Values(b)[3], (Ss{10, 1, 0}));
  EXPECT_EQ(QZAtomGetResidue(*loose).GetSecondaryStructure(), 0);
  EXPECT_EQ(Values(b)[7], (Ss{0, 0, 0}));
  // The other fields of the residue records stay.
  EXPECT_EQ(QZAtomGetResidue(*b.residues[3].o).GetResidueNumber(), 4);
  EXPECT_EQ(QZAtomGetResidue(*b.residues[3].o).GetName(), "ALA");
}

}  // namespace
}  // namespace QZChem
