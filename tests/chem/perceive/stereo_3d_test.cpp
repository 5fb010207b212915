#include "chem/perceive/stereo_3d.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_test_util.h"
#include "chem/perceive/chirality.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::ReadMol;
using XYZ = std::array<double, 3>;

// Gives the atoms, in molecule order, the positions (missing ones stay at the origin).
void Place(QZMolBase& mol, const std::vector<XYZ>& positions, unsigned dimension = 3) {
  const std::vector<QZAtomBase*> atoms = Atoms(mol);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const XYZ p = i < positions.size() ? positions[i] : XYZ{0.0, 0.0, 0.0};
    mol.SetCoords(atoms[i], p.data());
  }
  mol.SetDimension(dimension);
}

XYZ Mirror(const XYZ& p) { return {p[0], p[1], -p[2]}; }

unsigned AtomStereo(const QZAtomBase& atom, const std::vector<QZAtomBase*>& nbrs) {
  return atom.GetStereo(nbrs, StereoKind::Atom);
}

unsigned Other(unsigned handedness) {
  return handedness == StereoValue::Clockwise ? StereoValue::Anticlockwise : StereoValue::Clockwise;
}

// Tetrahedral positions around the origin: one up, three below.
const XYZ kUp{0.0, 0.0, 1.0};
const XYZ kBelow0{0.943, 0.0, -0.333};
const XYZ kBelow1{-0.471, 0.816, -0.333};
const XYZ kBelow2{-0.471, -0.816, -0.333};

// The messages of the calls in `work` and their answer.
template <class F>
std::string Messages(F&& work) {
  QZSystem::QZErrorCapture capture;
  work();
  return capture.Text();
}

TEST(Stereo3DTest, TetrahedralCentreTakesTheHandednessOfItsGeometry) {
  // F[C@](Cl)(Br)I: seen from F, Cl, Br and I run anticlockwise; so they do at
  // increasing angles below an F placed above the centre.
  auto mol = ReadMol("F[C@](Cl)(Br)I");
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  const std::vector<QZAtomBase*> nbrs{a[0], a[2], a[3], a[4]};
  ASSERT_EQ(AtomStereo(*a[1], nbrs), StereoValue::Anticlockwise);
  for (const bool mirrored : {false, true}) {
    std::vector<XYZ> xyz{kUp, {0, 0, 0}, kBelow0, kBelow1, kBelow2};
    if (mirrored)
      for (XYZ& p : xyz) p = Mirror(p);
    Place(*mol, xyz);
    EXPECT_TRUE(QZ3DToAtomStereo(*mol));
    EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::AtomStereo));
    EXPECT_EQ(AtomStereo(*a[1], nbrs), mirrored ? StereoValue::Clockwise : StereoValue::Anticlockwise);
  }
}

TEST(Stereo3DTest, ImplicitHydrogenTakesTheFourthPlace) {
  // CH(CH3)(OH)(C2H5) once with its hydrogen as an atom, once implicit: the three heavy
  // neighbours get the same handedness.
  for (const bool mirrored : {false, true}) {
    unsigned values[2];
    for (const bool explicitH : {true, false}) {
      auto mol = Testing::BuildMol({6, 6, 8, 6, 6}, {{1, 0}, {1, 2}, {1, 3}, {3, 4}});
      const std::vector<QZAtomBase*> a = Atoms(*mol);
      for (QZAtomBase* atom : a) atom->SetImplicitHCount(atom->GetAtomicNum() == 8 ? 1 : 4 - atom->GetExplicitDegree());
      std::vector<XYZ> xyz{kBelow0, {0, 0, 0}, kBelow1, kBelow2, {-1.0, -1.6, -0.7}};
      if (explicitH) {
        a[1]->SetImplicitHCount(0);
        mol->NewBond(a[1], mol->NewAtom(1), 1);
        xyz.push_back(kUp);
      }
      if (mirrored)
        for (XYZ& p : xyz) p = Mirror(p);
      Place(*mol, xyz);
      EXPECT_TRUE(QZ3DToAtomStereo(*mol));
      ASSERT_TRUE(a[1]->IsChiral());
      values[explicitH] = AtomStereo(*a[1], {a[0], a[2], a[3]});
    }
    EXPECT_NE(values[0], 0u);
    EXPECT_EQ(values[0], values[1]) << mirrored;
  }
}

TEST(Stereo3DTest, FlatFirstThreeLeaveTheAnswerToAHeavyFourth) {
  // As above, with Br moved into the plane of F, C and Cl on the far side of C-Cl: the
  // first torsion is 180 degrees and I decides, with the same handedness.
  auto mol = ReadMol("F[C@](Cl)(Br)I");
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  const std::vector<QZAtomBase*> nbrs{a[0], a[2], a[3], a[4]};
  for (const bool mirrored : {false, true}) {
    std::vector<XYZ> xyz{kUp, {0, 0, 0}, kBelow0, {0.0, 0.0, -1.0}, kBelow2};
    if (mirrored)
      for (XYZ& p : xyz) p = Mirror(p);
    Place(*mol, xyz);
    EXPECT_EQ(Messages([&] { EXPECT_TRUE(QZ3DToAtomStereo(*mol)); }), "");
    EXPECT_EQ(AtomStereo(*a[1], nbrs), mirrored ? StereoValue::Clockwise : StereoValue::Anticlockwise);
  }
  // With a hydrogen fourth, only the first three count: the centre is flat.
  auto withH = ReadMol("F[C@H](Cl)Br");
  withH->SetTitle("flat");
  // Atoms: F0, C1, H2 (the reader makes [C@H]'s hydrogen an atom), Cl3, Br4.
  Place(*withH, {{0.0, 1.0, 0.0}, {0, 0, 0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {-1.0, -0.1, 0.0}});
  const std::string messages = Messages([&] { EXPECT_FALSE(QZ3DToAtomStereo(*withH)); });
  EXPECT_NE(messages.find("flat geometry on atom 1 of molecule 'flat'"), std::string::npos) << messages;
  EXPECT_FALSE(Atoms(*withH)[1]->HasStereoSpecified(StereoKind::Atom));
}

TEST(Stereo3DTest, FlatCentres) {
  // Two CFClBrI in one molecule: the first square planar, the second tetrahedral.
  auto mol = ReadMol("FC(Cl)(Br)I.FC(Cl)(Br)I");
  mol->SetTitle("two centres");
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  Place(*mol, {{1, 0, 0},
               {0, 0, 0},
               {0, 1, 0},
               {-1, 0, 0},
               {0, -1, 0},  //
               {5, 0, 1},
               {5, 0, 0},
               {5.943, 0, -0.333},
               {4.529, 0.816, -0.333},
               {4.529, -0.816, -0.333}});
  bool answer = true;
  const std::string messages = Messages([&] { answer = QZ3DToAtomStereo(*mol); });
  EXPECT_FALSE(answer);
  EXPECT_EQ(messages,
            "QZ3DToAtomStereo is unable to perceive atom stereo from a flat geometry on atom 1 of molecule "
            "'two centres'");
  EXPECT_FALSE(a[1]->HasStereoSpecified(StereoKind::Atom));
  EXPECT_EQ(AtomStereo(*a[6], {a[5], a[7], a[8], a[9]}), StereoValue::Anticlockwise);
  // The flag was set before the work: a second call answers at once.
  EXPECT_EQ(Messages([&] { EXPECT_TRUE(QZ3DToAtomStereo(*mol)); }), "");

  // Flat with the neighbours at 0, 100, 200 and 300 degrees: the fourth lies on the first
  // one's side of the second (a torsion of 0, not 180), which gives no handedness either.
  auto uneven = ReadMol("FC(Cl)(Br)I");
  std::vector<XYZ> xyz{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    const double t = k * 100.0 * std::numbers::pi / 180.0;
    xyz[k == 0 ? 0 : k + 1] = {std::cos(t), std::sin(t), 0.0};
  }
  Place(*uneven, xyz);
  EXPECT_NE(Messages([&] { EXPECT_FALSE(QZ3DToAtomStereo(*uneven)); }), "");
  EXPECT_FALSE(Atoms(*uneven)[1]->HasStereoSpecified(StereoKind::Atom));

  // A flat tertiary amine inverts, a flat amide nitrogen is conjugated: no message.
  auto amine = ReadMol("CCN(C)CCC");
  Place(*amine, {{-2, 1, 0}, {-1, 0.5, 0}, {0, 0, 0}, {0, -1, 0}, {1, 0.5, 0}, {2, 0, 0}, {3, 0.5, 0}});
  ASSERT_TRUE(QZPerceiveChirality(*amine));
  ASSERT_TRUE(Atoms(*amine)[2]->IsChiral());
  EXPECT_EQ(Messages([&] { EXPECT_TRUE(QZ3DToAtomStereo(*amine)); }), "");
  auto amide = ReadMol("CC(=O)N(C)CC");
  Place(*amide, {{-1, 1, 0}, {-1, 0, 0}, {-2, -0.5, 0}, {0, 0, 0}, {0.5, -1, 0}, {1, 0.5, 0}, {2, 0, 0}});
  ASSERT_TRUE(QZPerceiveChirality(*amide));
  QZAtomBase* nitrogen = Atoms(*amide)[3];
  nitrogen->SetChiral(true);  // as a reader may leave it
  nitrogen->SetStereo({Atoms(*amide)[1], Atoms(*amide)[4], Atoms(*amide)[5]}, StereoKind::Atom, StereoValue::Clockwise);
  EXPECT_EQ(Messages([&] { EXPECT_TRUE(QZ3DToAtomStereo(*amide)); }), "");
  EXPECT_FALSE(nitrogen->HasStereoSpecified(StereoKind::Atom));
}

TEST(Stereo3DTest, UnmarkedAtomsLoseTheirStereoAndRingStereoAtomsTakeTheirs) {
  // Propan-2-ol's middle carbon is no centre: stereo written for it goes.
  auto mol = ReadMol("C[C@H](O)C");
  QZAtomBase* middle = Atoms(*mol)[1];
  ASSERT_TRUE(middle->HasStereoSpecified(StereoKind::Atom));
  Place(*mol, {kBelow0, {0, 0, 0}, kUp, kBelow1, kBelow2});
  EXPECT_TRUE(QZ3DToAtomStereo(*mol));
  EXPECT_FALSE(middle->HasStereoSpecified(StereoKind::Atom));

  // 1,4-Dimethylcyclohexane, the ring flat in the xy plane and the methyls above or below:
  // the substituted carbons take their configurations from the geometry, cis or trans
  // as the SMILES says, up to the mirror image.
  const double r = 1.5;
  auto ring = [&](int k) {
    const double t = k * std::numbers::pi / 3.0;
    return XYZ{r * std::cos(t), r * std::sin(t), 0.0};
  };
  auto outward = [&](int k, double z) {
    const XYZ p = ring(k);
    return XYZ{p[0] * 1.4, p[1] * 1.4, z};
  };
  for (const char* smiles : {"C[C@H]1CC[C@@H](C)CC1", "C[C@H]1CC[C@H](C)CC1"}) {
    // Atoms: C0 methyl, C1 (H2 its hydrogen), C3, C4, C5 (H6 its hydrogen), C7 methyl, C8, C9.
    auto dimethyl = ReadMol(smiles);
    const std::vector<QZAtomBase*> a = Atoms(*dimethyl);
    ASSERT_EQ(a.size(), 10u);
    const auto given = [&](unsigned centre) {
      return centre == 1 ? AtomStereo(*a[1], {a[0], a[3], a[9], a[2]}) : AtomStereo(*a[5], {a[4], a[7], a[8], a[6]});
    };
    const unsigned given1 = given(1), given5 = given(5);
    const bool cis = std::string(smiles).find("@@") != std::string::npos;
    const double up5 = cis ? 1.0 : -1.0;
    // Given the stereo or not (as a record without parities): the coordinates decide.
    for (const bool cleared : {false, true}) {
      if (cleared) {
        for (QZAtomBase* centre : {a[1], a[5]}) centre->SetStereo({}, StereoKind::Atom, StereoValue::None);
        dimethyl->SetPerceived(PerceivedFlag::AtomStereo, false);
      }
      Place(*dimethyl, {outward(0, 1.0), ring(0), outward(0, -1.0), ring(1), ring(2), ring(3), outward(3, -up5),
                        outward(3, up5), ring(4), ring(5)});
      EXPECT_TRUE(QZ3DToAtomStereo(*dimethyl)) << smiles;
      EXPECT_FALSE(a[1]->IsChiral());
      const bool same = given(1) == given1;
      EXPECT_NE(given(1), 0u) << smiles << cleared;
      EXPECT_EQ(given(5), same ? given5 : Other(given5)) << smiles << cleared;
    }
  }
}

TEST(Stereo3DTest, TwoDimensionalMolecules) {
  auto mol = ReadMol("F[C@](Cl)(Br)I");
  Place(*mol, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}}, 2);
  EXPECT_FALSE(QZ3DToAtomStereo(*mol));
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::AtomStereo));
  EXPECT_TRUE(Atoms(*mol)[1]->HasStereoSpecified(StereoKind::Atom));

  // 2-Butene drawn cis and trans.
  for (const bool cis : {true, false}) {
    auto butene = ReadMol("CC=CC");
    Place(*butene, {{-0.7, 1.2, 0}, {0, 0, 0}, {1.34, 0, 0}, {2.04, cis ? 1.2 : -1.2, 0}}, 2);
    EXPECT_TRUE(QZ3DToBondStereo(*butene));
    const std::vector<QZAtomBase*> a = Atoms(*butene);
    EXPECT_EQ(Bonds(*butene)[1]->GetStereo({a[0], a[3]}, StereoKind::Bond),
              cis ? StereoValue::Cis : StereoValue::Trans);
  }
  auto unknown = ReadMol("CC=CC");
  EXPECT_EQ(unknown->GetDimension(), 0u);
  EXPECT_FALSE(QZ3DToBondStereo(*unknown));
}

TEST(Stereo3DTest, DoubleBondTorsions) {
  const struct {
    double degrees;
    unsigned stereo;
  } cases[] = {{0, StereoValue::Cis},
               {29, StereoValue::Cis},
               {31, 0},
               {90, 0},
               {149, 0},
               {151, StereoValue::Trans},
               {180, StereoValue::Trans},
               {-20, StereoValue::Cis},
               {-170, StereoValue::Trans}};
  for (const auto& c : cases) {
    auto mol = ReadMol("CC=CC");
    const double t = c.degrees * std::numbers::pi / 180.0;
    Place(*mol, {{-0.7, 1.2, 0}, {0, 0, 0}, {1.34, 0, 0}, {2.04, 1.2 * std::cos(t), 1.2 * std::sin(t)}});
    EXPECT_TRUE(QZ3DToBondStereo(*mol));
    EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::BondStereo));
    const std::vector<QZAtomBase*> a = Atoms(*mol);
    EXPECT_EQ(Bonds(*mol)[1]->GetStereo({a[0], a[3]}, StereoKind::Bond), c.stereo) << c.degrees;
  }
  // A substituent in line with the double bond gives no reference: without another
  // neighbour at that end nothing is stored; an explicit hydrogen off the line serves.
  for (const bool withH : {false, true}) {
    auto mol = ReadMol(withH ? "CC=C(C)[H]" : "CC=CC");
    std::vector<XYZ> xyz{{-0.7, 1.2, 0}, {0, 0, 0}, {1.34, 0, 0}, {2.84, 0, 0}};
    if (withH) xyz.push_back({1.9, -0.9, 0});
    Place(*mol, xyz);
    EXPECT_TRUE(QZ3DToBondStereo(*mol));
    const std::vector<QZAtomBase*> a = Atoms(*mol);
    ASSERT_TRUE(Bonds(*mol)[1]->IsChiral());
    const unsigned stereo = Bonds(*mol)[1]->GetStereo({a[0], a[withH ? 4 : 3]}, StereoKind::Bond);
    EXPECT_EQ(stereo, withH ? StereoValue::Trans : 0u) << withH;
  }
}

TEST(Stereo3DTest, MaskedBondsKeepTheirStereo) {
  // Hexa-2,4-diene, both double bonds written trans and drawn cis.
  const std::vector<XYZ> xyz{{-0.7, 1.2, 0}, {0, 0, 0}, {1.34, 0, 0}, {2.04, 1.2, 0}, {3.38, 1.2, 0}, {4.08, 0, 0}};
  const struct {
    std::vector<std::uint8_t> mask;
    bool first, second;  // which bonds take the drawing
  } cases[] = {
      {{0, 1, 0, 0, 0}, true, false}, {{0, 0, 0, 1, 0}, false, true}, {{0, 1}, true, false}, {{}, false, false}};
  for (const auto& c : cases) {
    auto mol = ReadMol("C/C=C/C=C/C");
    Place(*mol, xyz);
    const std::vector<QZAtomBase*> a = Atoms(*mol);
    const std::vector<QZBondBase*> b = Bonds(*mol);
    ASSERT_EQ(b[1]->GetStereo({a[0], a[3]}, StereoKind::Bond), StereoValue::Trans);
    EXPECT_TRUE(QZ3DToBondStereo(*mol, &c.mask));
    EXPECT_EQ(b[1]->GetStereo({a[0], a[3]}, StereoKind::Bond), c.first ? StereoValue::Cis : StereoValue::Trans);
    EXPECT_EQ(b[3]->GetStereo({a[2], a[5]}, StereoKind::Bond), c.second ? StereoValue::Cis : StereoValue::Trans);
  }
  auto all = ReadMol("C/C=C/C=C/C");
  Place(*all, xyz);
  EXPECT_TRUE(QZ3DToBondStereo(*all));
  const std::vector<QZAtomBase*> a = Atoms(*all);
  EXPECT_EQ(Bonds(*all)[3]->GetStereo({a[2], a[5]}, StereoKind::Bond), StereoValue::Cis);
}


TEST(Stereo3DTest, ChiralityIsPerceivedOnlyWhenASelectedBondIsDouble) {
  // Without a selected double bond nothing can be marked, and the ranking that chirality
  // perception needs (quadratic on long chains) is not run.
  const std::vector<std::uint8_t> singleOnly{1, 0, 0};
  const struct {
    const char* smiles;
    const std::vector<std::uint8_t>* mask;
    bool perceived;
  } cases[] = {{"CCCC", nullptr, false}, {"CC=CC", &singleOnly, false}, {"CC=CC", nullptr, true}};
  for (const auto& c : cases) {
    auto mol = ReadMol(c.smiles);
    Place(*mol, {{-0.7, 1.2, 0}, {0, 0, 0}, {1.34, 0, 0}, {2.04, 1.2, 0}}, 2);
    ASSERT_FALSE(mol->IsPerceived(PerceivedFlag::Chirality)) << c.smiles;
    EXPECT_TRUE(QZ3DToBondStereo(*mol, c.mask));
    EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::BondStereo)) << c.smiles;
    EXPECT_EQ(mol->IsPerceived(PerceivedFlag::Chirality), c.perceived) << c.smiles;
    EXPECT_EQ(Atoms(*mol)[1]->GetSymmetryClass() != 0, c.perceived) << c.smiles;
    const std::vector<QZAtomBase*> a = Atoms(*mol);
    EXPECT_EQ(Bonds(*mol)[1]->GetStereo({a[0], a[3]}, StereoKind::Bond), c.perceived ? StereoValue::Cis : 0u)
        << c.smiles;
  }
}

}  // namespace
}  // namespace QZChem
