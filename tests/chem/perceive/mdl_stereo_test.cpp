#include "chem/perceive/mdl_stereo.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;

constexpr unsigned kTetra = StereoKind::Atom;
constexpr unsigned kRight = StereoValue::Clockwise;
constexpr unsigned kLeft = StereoValue::Anticlockwise;

struct Placed {
  unsigned element;
  double x, y;
};

// A centre at the origin bonded (from the centre) to neighbours at 2D positions, in the
// given order, titled "T". A centre of three neighbours gets one implicit hydrogen.
struct Star {
  std::unique_ptr<QZGraphMolecule> mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* centre = nullptr;
  std::vector<QZAtomBase*> nbrs;
  std::vector<QZBondBase*> bonds;

  Star(unsigned element, std::initializer_list<Placed> around) {
    mol->SetTitle("T");
    centre = Add({element, 0.0, 0.0});
    for (const Placed& p : around) {
      nbrs.push_back(Add(p));
      bonds.push_back(mol->NewBond(centre, nbrs.back(), 1));
    }
    centre->SetImplicitHCount(around.size() == 3 ? 1 : 0);
    mol->SetDimension(2);
  }
  QZAtomBase* Add(const Placed& p) {
    QZAtomBase* atom = mol->NewAtom(p.element);
    const double xyz[3] = {p.x, p.y, 0.0};
    mol->SetCoords(atom, xyz);
    return atom;
  }
  void Mark(std::size_t i, int mark) { QZSetMDLBondStereoMark(*bonds[i], mark); }
  int MarkOf(std::size_t i) const { return QZGetMDLBondStereoMark(*bonds[i]); }
  // The centre's stereo over its clockwise order.
  unsigned Stereo() const { return centre->GetStereo(QZMDLSortNeighboursClockwise(*centre), kTetra); }
};

// The warnings of a call, one per line.
template <class F>
std::string WarningsOf(F call) {
  QZSystem::QZErrorCapture capture;
  call();
  return capture.Text();
}

// ---------------------------------------------------------------- chiral flag, groups

TEST(MDLStereoTest, ChiralFlagFromStereoGroupsWithoutTheFlag) {
  const struct {
    std::vector<unsigned> groups;
    unsigned flag;
  } cases[] = {
      {{}, 0},
      {{QZGroupType::MDLAnd}, 0},
      {{QZGroupType::MDLAnd, QZGroupType::MDLOr}, 1},
      {{QZGroupType::MDLAbsolute}, 1},
      {{QZGroupType::MDLOr}, 1},
      {{QZGroupType::MDLAnd, QZGroupType::MDLAnd}, 1},
      {{QZGroupType::MDLAnd, QZGroupType::MDLAbsolute}, 1},
      {{QZGroupType::User}, 0},
  };
  for (const auto& c : cases) {
    auto mol = Testing::BuildMol({6, 6, 6}, {{0, 1}, {1, 2}});
    for (std::size_t i = 0; i < c.groups.size(); ++i)
      ASSERT_NE(mol->NewGroup(c.groups[i], std::vector<QZAtomBase*>{Atoms(*mol)[i]}), nullptr);
    EXPECT_EQ(QZMDLGetChiralFlag(*mol), c.flag) << c.groups.size();
    // The flag itself wins over the groups.
    QZMDLSetChiralFlag(*mol, !c.flag);
    EXPECT_EQ(QZMDLGetChiralFlag(*mol), c.flag ? 0u : 1u);
  }
  // A flag of another type reads as not chiral, with the mismatch warning.
  auto mol = Testing::BuildMol({6}, {});
  mol->SetData<int>(QZGetMDLChiralFlagTag(), 1);
  unsigned flag = 9;
  EXPECT_EQ(WarningsOf([&] { flag = QZMDLGetChiralFlag(*mol); }), "data type mismatch found when using generic data");
  EXPECT_EQ(flag, 0u);
}

// Four carbons with stereo on the second and third (over their bond order), a fluorine
// on each so that they have three neighbours.
std::unique_ptr<QZGraphMolecule> TwoCentres() {
  auto mol = Testing::BuildMol({6, 6, 6, 6, 9, 9, 8}, {{0, 1}, {1, 2}, {2, 3}, {1, 4}, {2, 5}, {3, 6}});
  for (QZAtomBase* atom : {Atoms(*mol)[1], Atoms(*mol)[2]}) {
    atom->SetImplicitHCount(1);
    EXPECT_TRUE(atom->SetStereo(Testing::Drain(atom->GetAtoms()), kTetra, kRight));
  }
  mol->SetTitle("two");
  return mol;
}

TEST(MDLStereoTest, UngroupedStereoAtomsAndNewGroups) {
  auto mol = TwoCentres();
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  std::vector<QZAtomBase*> grouped, ungrouped;
  EXPECT_TRUE(QZMDLCollectStereoGroupAtoms(*mol, false, grouped, ungrouped));
  EXPECT_TRUE(grouped.empty());
  EXPECT_EQ(ungrouped, (std::vector<QZAtomBase*>{atoms[1], atoms[2]}));
  // By parity only atoms with parity 1 or 2 count.
  atoms[2]->SetData<unsigned>(QZGetMDLAtomParityTag(), 2);
  atoms[1]->SetData<unsigned>(QZGetMDLAtomParityTag(), 3);
  EXPECT_TRUE(QZMDLCollectStereoGroupAtoms(*mol, true, grouped, ungrouped));
  EXPECT_EQ(ungrouped, std::vector<QZAtomBase*>{atoms[2]});

  // An atom in two groups is counted once, with a warning; grouped atoms are not listed.
  mol->NewGroup(QZGroupType::MDLOr, std::vector<QZAtomBase*>{atoms[1], atoms[0]});
  mol->NewGroup(QZGroupType::MDLAnd, std::vector<QZAtomBase*>{atoms[1]});
  mol->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{atoms[2]});
  EXPECT_EQ(WarningsOf([&] { QZMDLCollectStereoGroupAtoms(*mol, false, grouped, ungrouped); }),
            "Overlapping stereo collection basis found: two");
  EXPECT_EQ(grouped, (std::vector<QZAtomBase*>{atoms[1], atoms[0]}));
  EXPECT_EQ(ungrouped, std::vector<QZAtomBase*>{atoms[2]});

  // Without a chiral flag and with one racemic and one relative group the flag is 1: an
  // absolute group.
  QZSystem::QZErrorCapture quiet;
  EXPECT_TRUE(QZMDLCreateStereoGroup(*mol, false));
  const auto absolute = Testing::Drain(mol->GetGroups(QZHasGroupType(QZGroupType::MDLAbsolute)));
  ASSERT_EQ(absolute.size(), 1u);
  EXPECT_EQ(Testing::Drain(absolute[0]->GetAtoms()), std::vector<QZAtomBase*>{atoms[2]});
  EXPECT_FALSE(QZMDLCreateStereoGroup(*mol, false));  // nothing left ungrouped

  // A molecule flagged not chiral gets a racemic group; one without stereo none.
  auto other = TwoCentres();
  QZMDLSetChiralFlag(*other, false);
  EXPECT_TRUE(QZMDLCreateStereoGroup(*other, false));
  EXPECT_EQ(Testing::Drain(other->GetGroups(QZHasGroupType(QZGroupType::MDLAnd))).size(), 1u);
  auto plain = Testing::BuildMol({6, 6}, {{0, 1}});
  EXPECT_FALSE(QZMDLCollectStereoGroupAtoms(*plain, false, grouped, ungrouped));
  EXPECT_FALSE(QZMDLCreateStereoGroup(*plain, false));
}

// ---------------------------------------------------------------- parities

TEST(MDLStereoTest, WhenWritersNeedParities) {
  auto mol = TwoCentres();
  EXPECT_TRUE(QZMDLNeedsAtomParity(*mol));  // no chiral flag
  QZMDLSetChiralFlag(*mol, true);
  mol->SetDimension(2);
  EXPECT_FALSE(QZMDLNeedsAtomParity(*mol));
  mol->SetDimension(3);
  EXPECT_TRUE(QZMDLNeedsAtomParity(*mol));
  Atoms(*mol)[1]->SetData<unsigned>(QZGetMDLAtomParityTag(), 1);
  EXPECT_FALSE(QZMDLNeedsAtomParity(*mol));
  Atoms(*mol)[1]->SetData<unsigned>(QZGetMDLAtomParityTag(), 0);
  mol->SetDimension(2);
  QZSetMDLBondStereoMark(*Bonds(*mol)[0], QZMDLBondMark::Wavy);
  EXPECT_FALSE(QZMDLNeedsAtomParity(*mol));
  QZSetMDLBondStereoMark(*Bonds(*mol)[1], QZMDLBondMark::Hash);
  EXPECT_TRUE(QZMDLNeedsAtomParity(*mol));
}

TEST(MDLStereoTest, ParityOrderPutsAnExplicitHydrogenLast) {
  // C(0) with H(1), F(2), Cl(3), Br(4): Right over F, Cl, Br, H is parity 1; numbered
  // order with the hydrogen first would be the odd permutation H, F, Cl, Br.
  auto mol = Testing::BuildMol({6, 1, 9, 17, 35}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  ASSERT_TRUE(a[0]->SetStereo({a[2], a[3], a[4], a[1]}, kTetra, kRight));
  EXPECT_TRUE(QZMDLAssignAtomParity(*mol));
  EXPECT_EQ(a[0]->GetData<unsigned>(QZGetMDLAtomParityTag()), 1u);
  for (std::size_t i = 1; i < a.size(); ++i) {
    EXPECT_TRUE(a[i]->HasData(QZGetMDLAtomParityTag()));
    EXPECT_EQ(a[i]->GetData<unsigned>(QZGetMDLAtomParityTag()), 0u);
  }
  EXPECT_TRUE(mol->GetData<bool>(QZGetMDLChiralFlagTag()));

  // Parity back to stereo, over the same order.
  a[0]->SetStereo({}, kTetra, StereoValue::None);
  a[0]->SetData<unsigned>(QZGetMDLAtomParityTag(), 2);
  EXPECT_TRUE(QZMDLAtomStereoFromParity(*mol));
  EXPECT_EQ(a[0]->GetStereo({a[2], a[3], a[4], a[1]}, kTetra), kLeft);
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::AtomStereo));

  // A stereocentre without stereo gets 3; an existing flag stays as it is.
  auto open = Testing::BuildMol({6, 1, 9, 17, 35}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  QZMDLSetChiralFlag(*open, false);
  EXPECT_TRUE(QZMDLAssignAtomParity(*open));
  EXPECT_EQ(Atoms(*open)[0]->GetData<unsigned>(QZGetMDLAtomParityTag()), 3u);
  EXPECT_FALSE(open->GetData<bool>(QZGetMDLChiralFlagTag()));
}

TEST(MDLStereoTest, NoStereocentreClearsTheChiralFlag) {
  auto mol = Testing::BuildMol({6, 6, 8}, {{0, 1}, {1, 2}});
  QZMDLSetChiralFlag(*mol, true);
  EXPECT_TRUE(QZMDLAssignAtomParity(*mol));
  EXPECT_TRUE(QZMDLHasChiralFlag(*mol));
  EXPECT_FALSE(mol->GetData<bool>(QZGetMDLChiralFlagTag()));
  for (const QZAtomBase* atom : Atoms(*mol)) EXPECT_TRUE(atom->HasData(QZGetMDLAtomParityTag()));
}

// ---------------------------------------------------------------- stereo from wedges

TEST(MDLStereoTest, ClockwiseOrderAsDrawn) {
  Star star(6, {{9, 0, 1}, {17, -1, 0}, {35, 0, -1}, {53, 1, 0}});
  const std::vector<QZAtomBase*> order = QZMDLSortNeighboursClockwise(*star.centre);
  EXPECT_EQ(order, (std::vector<QZAtomBase*>{star.nbrs[0], star.nbrs[3], star.nbrs[2], star.nbrs[1]}));
  Star three(6, {{9, 0, -1}, {17, 0.87, -0.5}, {35, -0.87, -0.5}});
  EXPECT_EQ(QZMDLSortNeighboursClockwise(*three.centre),
            (std::vector<QZAtomBase*>{three.nbrs[0], three.nbrs[2], three.nbrs[1]}));
}

TEST(MDLStereoTest, ThreeNeighboursOneWedgeOutsideOrInsideTheOtherTwo) {
  // The wedged neighbour opposite the angle of the other two: Right.
  Star outside(6, {{9, 0, 1}, {17, 0.87, -0.5}, {35, -0.87, -0.5}});
  outside.Mark(0, QZMDLBondMark::Wedge);
  EXPECT_EQ(WarningsOf([&] { EXPECT_TRUE(QZMDLAtomStereoFromWedges(*outside.mol, false)); }), "");
  EXPECT_EQ(outside.Stereo(), kRight);
  EXPECT_TRUE(outside.mol->IsPerceived(PerceivedFlag::AtomStereo));
  // Inside the angle of the other two: Left; a Hash there is Right.
  Star inside(6, {{9, 0, -1}, {17, 0.87, -0.5}, {35, -0.87, -0.5}});
  inside.Mark(0, QZMDLBondMark::Wedge);
  QZMDLAtomStereoFromWedges(*inside.mol, false);
  EXPECT_EQ(inside.Stereo(), kLeft);
  inside.Mark(0, QZMDLBondMark::Hash);
  inside.centre->SetStereo({}, kTetra, StereoValue::None);
  QZMDLAtomStereoFromWedges(*inside.mol, false);
  EXPECT_EQ(inside.Stereo(), kRight);
  // Without repair a centre with stereo keeps it.
  inside.Mark(0, QZMDLBondMark::Wedge);
  QZMDLAtomStereoFromWedges(*inside.mol, false);
  EXPECT_EQ(inside.Stereo(), kRight);
}

TEST(MDLStereoTest, HashAndWedgeOnThreeNeighboursAreInvalid) {
  Star star(6, {{9, 0, 1}, {17, 0.87, -0.5}, {35, -0.87, -0.5}});
  star.Mark(0, QZMDLBondMark::Wedge);
  star.Mark(1, QZMDLBondMark::Hash);
  EXPECT_EQ(WarningsOf([&] { QZMDLAtomStereoFromWedges(*star.mol, false); }),
            "Invalid stereochemistry specified for atom number 1 of T");
  EXPECT_FALSE(star.centre->HasStereoSpecified(kTetra));
}

TEST(MDLStereoTest, AWedgeBeginningAtTheNeighbourDoesNotCount) {
  Star star(6, {{9, 0, 1}, {17, 0.87, -0.5}, {35, -0.87, -0.5}});
  star.bonds[0]->SwapEnds();
  star.Mark(0, QZMDLBondMark::Wedge);
  EXPECT_EQ(WarningsOf([&] { QZMDLAtomStereoFromWedges(*star.mol, false); }), "");
  EXPECT_FALSE(star.centre->HasStereoSpecified(kTetra));
  EXPECT_FALSE(star.nbrs[0]->HasStereoSpecified(kTetra));
}

TEST(MDLStereoTest, ThreeNeighbourRuleSkipsLightCentresWithMultipleBonds) {
  // A carbon with a double bond gets no stereo from a wedge; a sulfur does.
  for (const auto& [element, expectStereo] : {std::pair{6u, false}, std::pair{16u, true}}) {
    Star star(element, {{9, 0, 1}, {8, 0.87, -0.5}, {6, -0.87, -0.5}});
    star.bonds[1]->SetOrder(2);
    star.centre->SetImplicitHCount(0);
    star.Mark(0, QZMDLBondMark::Wedge);
    QZMDLAtomStereoFromWedges(*star.mol, false);
    EXPECT_EQ(star.centre->HasStereoSpecified(kTetra), expectStereo) << element;
  }
}

TEST(MDLStereoTest, FourNeighboursOneHashAndTheSpanBesideIt) {
  // The bonds beside the hashed one span 180 degrees through it: class 1, quietly Left.
  Star narrow(6, {{9, 0, 1}, {17, 1, 0}, {35, 0, -1}, {53, -1, 0}});
  narrow.Mark(0, QZMDLBondMark::Hash);
  EXPECT_EQ(WarningsOf([&] { QZMDLAtomStereoFromWedges(*narrow.mol, false); }), "");
  EXPECT_EQ(narrow.Stereo(), kLeft);
  // They span more than 181 degrees: corrected, Left all the same.
  Star wide(6, {{9, 0, 1}, {17, 1, -0.4}, {35, 0, -1}, {53, -1, -0.4}});
  wide.Mark(0, QZMDLBondMark::Hash);
  EXPECT_EQ(WarningsOf([&] { QZMDLAtomStereoFromWedges(*wide.mol, false); }),
            "Stereochemistry corrected on atom number 1 of T");
  EXPECT_EQ(wide.Stereo(), kLeft);
  // A Wedge in the same place is Right; two Hashes side by side are invalid.
  Star wedge(6, {{9, 0, 1}, {17, 1, 0}, {35, 0, -1}, {53, -1, 0}});
  wedge.Mark(0, QZMDLBondMark::Wedge);
  QZMDLAtomStereoFromWedges(*wedge.mol, false);
  EXPECT_EQ(wedge.Stereo(), kRight);
  Star twoHashes(6, {{9, 0, 1}, {17, 1, 0}, {35, 0, -1}, {53, -1, 0}});
  twoHashes.Mark(0, QZMDLBondMark::Hash);
  twoHashes.Mark(1, QZMDLBondMark::Hash);
  EXPECT_EQ(WarningsOf([&] { QZMDLAtomStereoFromWedges(*twoHashes.mol, false); }),
            "Invalid stereochemistry specified for atom number 1 of T");
  EXPECT_FALSE(twoHashes.centre->HasStereoSpecified(kTetra));
}

TEST(MDLStereoTest, RepairRedrawsTheMarksOfACentreWithAnUnmarkedHydrogen) {
  Star star(6, {{1, 0, 1}, {17, 1, 0}, {35, 0, -1}, {53, -1, 0}});
  star.Mark(2, QZMDLBondMark::Hash);
  std::string warnings = WarningsOf([&] { QZMDLAtomStereoFromWedges(*star.mol, true); });
  EXPECT_EQ(warnings, "Investigating stereomark changes on atom number 1 of T");
  EXPECT_EQ(star.Stereo(), kLeft);
  // The marks are chosen anew: the hydrogen's bond carries one now, and they read back.
  EXPECT_NE(star.MarkOf(0), QZMDLBondMark::None);
  const unsigned stereo = star.Stereo();
  star.centre->SetStereo({}, kTetra, StereoValue::None);
  EXPECT_EQ(WarningsOf([&] { QZMDLAtomStereoFromWedges(*star.mol, false); }), "");
  EXPECT_EQ(star.Stereo(), stereo);
}

TEST(MDLStereoTest, AtomsOfOtherDegreesLoseTheirStereo) {
  Star star(6, {{9, 0, 1}, {17, 1, 0}});
  star.centre->SetData<int>(kTetra, kRight);
  star.Mark(0, QZMDLBondMark::Wedge);
  QZMDLAtomStereoFromWedges(*star.mol, true);
  EXPECT_FALSE(star.centre->HasStereoSpecified(kTetra));
}

TEST(MDLStereoTest, AcuteBisectorWithNaNCoordinatesWarns) {
  Star star(6, {{9, 0, 1}, {17, 0.87, -0.5}, {35, -0.87, -0.5}});
  const double nan[3] = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
  star.mol->SetCoords(star.nbrs[2], nan);
  star.Mark(0, QZMDLBondMark::Wedge);
  EXPECT_EQ(WarningsOf([&] { QZMDLAtomStereoFromWedges(*star.mol, false); }),
            "Unable to handle NaN in acute bisector calculation, check input coordinates: T");
  EXPECT_TRUE(star.centre->HasStereoSpecified(kTetra));
}

// ---------------------------------------------------------------- choosing marks

TEST(MDLStereoTest, WedgeScores) {
  Star star(6, {{1, 0, 1}, {9, 1, 0}, {6, 0, -1}, {7, -1, 0}});
  EXPECT_EQ(QZMDLWedgeScore(*star.centre, *star.nbrs[0]), 192u + 48u + 13u);
  EXPECT_EQ(QZMDLWedgeScore(*star.centre, *star.nbrs[1]), 192u + 48u + 11u);
  EXPECT_EQ(QZMDLWedgeScore(*star.centre, *star.nbrs[2]), 192u + 48u + 9u);
  // A nitro nitrogen (bonded on) scores 0 for its kind, a stereocentre 128.
  QZAtomBase* o = star.Add({8, -2, 0});
  star.mol->NewBond(star.nbrs[3], o, 2);
  EXPECT_EQ(QZMDLWedgeScore(*star.centre, *star.nbrs[3]), 192u + 48u + 0u);
  star.nbrs[3]->SetData<int>(kTetra, kRight);
  EXPECT_EQ(QZMDLWedgeScore(*star.centre, *star.nbrs[3]), 128u + 48u + 0u);
  // Its own mark on the bond makes it unusable for the centre.
  star.bonds[3]->SwapEnds();
  star.Mark(3, QZMDLBondMark::Hash);
  EXPECT_EQ(QZMDLWedgeScore(*star.centre, *star.nbrs[3]), 0u);
  star.bonds[2]->SetOrder(2);
  EXPECT_EQ(QZMDLWedgeScore(*star.centre, *star.nbrs[2]), 0u);
}

TEST(MDLStereoTest, PerceptionMarksTheBondToAHydrogenAndNeverADoubleBond) {
  Star star(6, {{1, 0, 1}, {9, 1, 0}, {17, 0, -1}, {35, -1, 0}});
  ASSERT_TRUE(star.centre->SetStereo(star.nbrs, kTetra, kRight));
  EXPECT_EQ(WarningsOf([&] { EXPECT_TRUE(QZMDLPerceiveBondStereo(*star.mol)); }), "");
  EXPECT_NE(star.MarkOf(0), QZMDLBondMark::None);
  for (const QZBondBase* bond : star.bonds)
    if (QZGetMDLBondStereoMark(*bond) != QZMDLBondMark::None) {
      EXPECT_EQ(bond->GetBeginAtom(), star.centre);
    }
  star.centre->SetStereo({}, kTetra, StereoValue::None);
  QZMDLAtomStereoFromWedges(*star.mol, false);
  EXPECT_EQ(star.centre->GetStereo(star.nbrs, kTetra), kRight);

  // A sulfoxide: three neighbours, the oxygen double-bonded; the mark goes to a carbon.
  for (const unsigned value : {kRight, kLeft}) {
    Star sulfoxide(16, {{8, 0, 1}, {6, 0.87, -0.5}, {6, -0.87, -0.5}});
    sulfoxide.centre->SetImplicitHCount(0);
    sulfoxide.bonds[0]->SetOrder(2);
    ASSERT_TRUE(sulfoxide.centre->SetStereo(sulfoxide.nbrs, kTetra, value));
    EXPECT_TRUE(QZMDLPerceiveBondStereo(*sulfoxide.mol));
    EXPECT_EQ(sulfoxide.MarkOf(0), QZMDLBondMark::None);
    EXPECT_NE(sulfoxide.MarkOf(1) + sulfoxide.MarkOf(2), QZMDLBondMark::None);
    sulfoxide.centre->SetStereo({}, kTetra, StereoValue::None);
    QZMDLAtomStereoFromWedges(*sulfoxide.mol, false);
    EXPECT_EQ(sulfoxide.centre->GetStereo(sulfoxide.nbrs, kTetra), value);
  }
}

TEST(MDLStereoTest, PerceptionKeepsWavyAndDoubleEitherMarks) {
  Star star(6, {{1, 0, 1}, {9, 1, 0}, {6, 0, -1}, {6, -1, 0}});
  QZAtomBase* c = star.Add({6, -1, -1});
  QZBondBase* doubleBond = star.mol->NewBond(star.nbrs[3], c, 2);
  QZSetMDLBondStereoMark(*doubleBond, QZMDLBondMark::DoubleEither);
  star.Mark(2, QZMDLBondMark::Wavy);
  star.Mark(1, QZMDLBondMark::Hash);  // a stale mark: no stereo behind it
  EXPECT_FALSE(QZMDLPerceiveBondStereo(*star.mol));
  EXPECT_EQ(QZGetMDLBondStereoMark(*doubleBond), QZMDLBondMark::DoubleEither);
  EXPECT_EQ(star.MarkOf(2), QZMDLBondMark::Wavy);
  EXPECT_EQ(star.MarkOf(1), QZMDLBondMark::None);
}

TEST(MDLStereoTest, ReplacingACentresMarks) {
  Star star(6, {{1, 0, 1}, {9, 1, 0}, {17, 0, -1}, {35, -1, 0}});
  star.Mark(1, QZMDLBondMark::Wedge);
  // No stereo: nothing happens.
  EXPECT_FALSE(QZMDLPerceiveBondStereoOfStereocenter(*star.centre, true));
  EXPECT_EQ(star.MarkOf(1), QZMDLBondMark::Wedge);
  ASSERT_TRUE(star.centre->SetStereo(star.nbrs, kTetra, kLeft));
  EXPECT_TRUE(QZMDLPerceiveBondStereoOfStereocenter(*star.centre, true, "caller"));
  star.centre->SetStereo({}, kTetra, StereoValue::None);
  QZMDLAtomStereoFromWedges(*star.mol, false);
  EXPECT_EQ(star.centre->GetStereo(star.nbrs, kTetra), kLeft);
  // A centre with nothing to mark gets its old marks back.
  Star doubles(16, {{8, 0, 1}, {8, 1, 0}, {8, 0, -1}, {8, -1, 0}});
  for (QZBondBase* bond : doubles.bonds) bond->SetOrder(2);
  doubles.centre->SetData<int>(kTetra, kRight);
  doubles.Mark(0, QZMDLBondMark::Hash);
  EXPECT_FALSE(QZMDLPerceiveBondStereoOfStereocenter(*doubles.centre, true));
  EXPECT_EQ(doubles.MarkOf(0), QZMDLBondMark::Hash);
}

}  // namespace
}  // namespace QZChem
