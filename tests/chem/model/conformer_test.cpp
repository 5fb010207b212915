/*
 * Exercises the conformers of a multi-conformer molecule: growth of their coordinate arrays,
 * storage precision, copying, torsions, transforms and float views. Conformers share the
 * molecule's atoms but hold their own coordinates, so a new atom may force their arrays to grow.
 * Coordinates set through the molecule land in its active conformer, and the tests read them back
 * as doubles. Storage kinds 1 to 4 hold float, double, double behind the long double code, and
 * half float.
 */
#include "chem/model/conformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "chem/model/coord_convert.h"
#include "chem/model/geometry.h"
#include "chem/model/conf_tmplt.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_factory.h"
#include "platform/half_float.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMCMol;
using Testing::BuildMol;
using Testing::Confs;
using Testing::Drain;

constexpr double kPi = std::numbers::pi;

// The cast is unchecked and fits float storage only, so this may be called just for conformers of
// kind 1. The result counts atoms, not floats.
unsigned Capacity(const QZConfBase& conf) { return static_cast<const QZConfTmplt<float>&>(conf).GetCoordCapacity(); }

std::unique_ptr<QZMCMolBase> Carbons(unsigned n, unsigned kind = 1) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(kind));
  for (unsigned i = 0; i < n; ++i) mol->NewAtom(6);
  return mol;
}

// A conformer can be passed as mol, which reads that conformer rather than the active one.
// Widening float or half to double is exact, so results can be compared with ==.
std::vector<double> Triple(const QZMolBase& mol, const QZAtomBase* atom) {
  double xyz[3];
  mol.GetCoords(atom, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

// A new conformer has room for 32 atoms more than the molecule holds: 0 atoms give 32 and 63 give
// 95.
TEST(ConformerTest, ArraysGrowBySlackAndShrinkToTheAtomsOnPurge) {
  for (const auto& [n, capacity] : std::vector<std::pair<unsigned, unsigned>>{{0, 32}, {10, 42}, {63, 95}, {64, 96}}) {
    auto mol = Carbons(n);
    EXPECT_EQ(Capacity(*mol->NewConf()), capacity) << n;
  }
  auto mol = Carbons(10);
  QZConfBase* marked = mol->NewConf();
  QZConfBase* empty = mol->NewConf();
  std::vector<double> all(3 * 42, 1.0);
  const void* raw = nullptr;
  empty->GetCoordStorage(raw);
  // The slack behind the ten atoms is zeroed as well, so all 3 * 42 = 126 floats are compared.
  EXPECT_EQ(std::vector<float>(static_cast<const float*>(raw), static_cast<const float*>(raw) + 3 * 42),
            std::vector<float>(3 * 42, 0.0f));
  EXPECT_EQ(empty->GetEnergy(), 0.0);
  EXPECT_EQ(empty->GetDimension(), 0u);
  EXPECT_FALSE(empty->HasTitle());

  // 42 atoms fill every conformer; the 43rd grows all of them, marked ones too.
  for (unsigned i = 10; i < 42; ++i) mol->NewAtom(6);
  for (QZConfBase* conf : Confs(*mol)) {
    for (QZAtomBase* atom : Atoms(*mol)) {
      const double xyz[3] = {static_cast<double>(atom->GetIdx()), 1.0, 2.0};
      conf->SetCoords(atom, xyz);
    }
  }
  mol->DeleteConf(marked);
  QZAtomBase* extra = mol->NewAtom(6);
  for (QZConfBase* conf : {marked, empty}) {
    // Growth adds the same slack again, 43 + 32 = 75. Old triples are carried over, and the new
    // atom starts at the origin.
    EXPECT_EQ(Capacity(*conf), 75u);
    EXPECT_EQ(Triple(*conf, Atoms(*mol)[41]), (std::vector<double>{41, 1, 2}));
    EXPECT_EQ(Triple(*conf, extra), (std::vector<double>{0, 0, 0}));
  }
  mol->DeleteAtom(Atoms(*mol)[0]);
  mol->PurgeDeleted();
  // One of 43 atoms is gone, and the purge cuts the array to exactly 42, without slack. Triples
  // move down with their atoms, so the first one now has x = 1, the value of the former atom 1.
  EXPECT_EQ(Capacity(*mol->GetActive()), 42u);
  EXPECT_EQ(Triple(*mol, Atoms(*mol)[0]), (std::vector<double>{1, 1, 2}));
}

TEST(ConformerTest, EachPrecisionReadsBackWhatItHolds) {
  struct Case {
    unsigned kind;
    double read;
  };
  // No binary format holds 0.1 exactly. Float and half each return their own nearest value, while
  // kinds 2 and 3 return the double unchanged, so the expected values are exact and need no
  // tolerance.
  for (const Case& c : {Case{1, 0.10000000149011612}, Case{2, 0.1}, Case{3, 0.1}, Case{4, 0.0999755859375}}) {
    auto mol = Carbons(1, c.kind);
    const double in[3] = {0.1, -0.1, 0.1};
    ASSERT_TRUE(mol->SetCoords(in));
    double out[3];
    ASSERT_TRUE(mol->GetCoords(out));
    EXPECT_EQ(out[0], c.read) << c.kind;
    EXPECT_EQ(out[1], -c.read) << c.kind;
    long double wide[3];
    mol->GetCoords(wide);
    EXPECT_EQ(wide[0], static_cast<long double>(c.read));
    // The values in wide have already been rounded to the storage precision, so storing them again
    // changes nothing. Giving coordinates also sets the dimension to 3.
    QZConfBase* conf = mol->NewConf(wide);
    EXPECT_EQ(conf->GetDimension(), 3u);
    EXPECT_EQ(Triple(*conf, Atoms(*mol)[0])[2], c.read);
  }
  // Long double conformers hold binary64: 8-byte values behind code 3.
  auto mol = Carbons(1, 3);
  const long double in[3] = {0.1L, 1.0L / 3.0L, 2.0L};
  mol->SetCoords(in);
  const void* raw = nullptr;
  // GetCoordStorage returns the storage code and points raw at the array. Code 3 must be read
  // through a double pointer; a long double pointer would step through the array wrongly where
  // that type is wider.
  ASSERT_EQ(mol->GetActive()->GetCoordStorage(raw), 3u);
  EXPECT_EQ(static_cast<const double*>(raw)[1], static_cast<double>(1.0L / 3.0L));
  double copy[3];
  QZCopyDoubles(copy, in, 3);
  EXPECT_EQ(copy[0], 0.1);
}

TEST(ConformerTest, TheNamedConversionsRoundAsDocumented) {
  // The largest finite half value is 65504, so 65536 turns into infinity in the half conversion.
  const double d[2] = {0.1, 65536.0};
  float f[2];
  QZConvertDoubleToFloat(f, d, 2);
  EXPECT_EQ(f[0], 0.1f);
  QZPlatform::QZHalfFloat h[2];
  QZConvertDoubleToHalf(h, d, 2);
  EXPECT_EQ(QZPlatform::QZHalfToFloat(h[0]), 0.0999755859375f);
  EXPECT_TRUE(std::isinf(QZPlatform::QZHalfToFloat(h[1])));
  double back[2];
  QZConvertFloatToDouble(back, f, 2);
  EXPECT_EQ(back[0], 0.10000000149011612);
}

TEST(ConformerTest, CopiesFromMoleculesMatchAtomsInOrderAndWarnOnACountMismatch) {
  auto mol = Carbons(6);
  auto graph = BuildMol({8, 8, 8, 8, 8}, {});
  const auto from = Atoms(*graph);
  for (unsigned i = 0; i < 5; ++i) {
    const float xyz[3] = {static_cast<float>(i + 1), 0, 0};
    graph->SetCoords(from[i], xyz);
  }
  graph->SetTitle("five");
  QZSystem::QZErrorCapture capture;
  // Only the order of the atoms counts, not their elements: five oxygens fill the first five
  // carbons and the sixth stays at the origin. The mismatch gives a warning, but the conformer is
  // still made and takes the title.
  QZConfBase* conf = mol->NewConf(static_cast<const QZMolBase*>(graph.get()));
  EXPECT_EQ(capture.Text(), "Unequal number of atoms when copying conformer coordinates: 5 != 6");
  const auto atoms = Atoms(*mol);
  EXPECT_EQ(Triple(*conf, atoms[4]), (std::vector<double>{5, 0, 0}));
  EXPECT_EQ(Triple(*conf, atoms[5]), (std::vector<double>{0, 0, 0}));
  EXPECT_STREQ(conf->GetTitle(), "five");

  // Assign is stricter than NewConf: with unequal atom counts it returns false and keeps the old
  // coordinates.
  EXPECT_FALSE(conf->Assign(*graph));
  EXPECT_FALSE(conf->Assign(*Carbons(5)->GetActive()));
  EXPECT_EQ(capture.Text(),
            "Unequal number of atoms when copying conformer coordinates: 5 != 6\nIncompatible conformer size\n"
            "Incompatible conformer size, cannot copy.");
  EXPECT_EQ(Triple(*conf, atoms[4]), (std::vector<double>{5, 0, 0}));

  // Null sources add nothing.
  const unsigned before = mol->NumConfs();
  // The casts choose the overload, since a bare nullptr would fit several pointer types equally
  // well.
  EXPECT_EQ(mol->NewConf(static_cast<const QZConfBase*>(nullptr)), nullptr);
  EXPECT_EQ(mol->NewConf(static_cast<const QZMolBase*>(nullptr)), nullptr);
  EXPECT_EQ(mol->NewConf(static_cast<const float*>(nullptr)), nullptr);
  EXPECT_EQ(mol->NumConfs(), before);

  // A conformer of another molecule is assigned by index; a marked one copies as marked.
  auto twin = Carbons(6, 2);
  // twin stores doubles and conf floats, so the assignment also converts; 1, 2 and 3 are exact in
  // both. Energy and title come along with the coordinates.
  twin->GetActive()->SetEnergy(3.0);
  twin->GetActive()->SetTitle("twin");
  const double xyz[3] = {1, 2, 3};
  twin->SetCoords(Atoms(*twin)[2], xyz);
  EXPECT_TRUE(conf->Assign(*twin->GetActive()));
  EXPECT_EQ(Triple(*conf, atoms[2]), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(conf->GetEnergy(), 3.0);
  EXPECT_STREQ(conf->GetTitle(), "twin");
  conf->MarkDeleted();
  // The caller owns the copy, which still points to mol; mol is declared earlier and therefore
  // outlives it.
  std::unique_ptr<QZConfBase> copy(conf->CreateCopy());
  EXPECT_TRUE(copy->IsDeleted());
  EXPECT_EQ(copy->GetMCMol(), mol.get());
  EXPECT_EQ(Triple(*copy, atoms[2]), (std::vector<double>{1, 2, 3}));
}

// A-B-C-D at A (1, 0, 0), B (0, 0, 0), C (0, 0, 1) and D as given, as a chain.
std::unique_ptr<QZMCMolBase> Chain(unsigned kind, const double (&d)[3]) {
  auto mol = BuildMCMol(kind, {6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}});
  const double xyz[12] = {1, 0, 0, 0, 0, 0, 0, 0, 1, d[0], d[1], d[2]};
  mol->SetCoords(xyz);
  return mol;
}

TEST(ConformerTest, TorsionsFollowTheSignConvention) {
  struct Case {
    double d[3];
    double torsion;
  };
  for (unsigned kind : {1u, 2u, 3u, 4u}) {
    // The axis B-C runs along +z and A lies on the +x side. D on the same side gives 0, on the +y
    // side pi / 2 and on the -y side -pi / 2. Opposite A the result is +pi, not -pi.
    for (const Case& c : {Case{{1, 0, 1}, 0.0}, Case{{-1, 0, 1}, kPi}, Case{{0, 1, 1}, kPi / 2},
                          Case{{0, -1, 1}, -kPi / 2}}) {
      auto mol = Chain(kind, c.d);
      const auto a = Atoms(*mol);
      EXPECT_NEAR(mol->GetActive()->GetTorsion(a[0], a[1], a[2], a[3]), c.torsion, 1e-12) << kind;
      EXPECT_NEAR(QZDihedral(*mol, a[0], a[1], a[2], a[3]), c.torsion, 1e-12) << kind;
      QZTorsionSpec spec{a[0], a[1], a[2], a[3], 0.0};
      // This form writes its result into spec.angle, and the atoms in spec are the input.
      mol->GetActive()->GetTorsion(spec);
      EXPECT_NEAR(spec.angle, c.torsion, 1e-12);
      // With a null atom the result is the largest float value, widened to double, which no real
      // torsion can reach.
      EXPECT_EQ(mol->GetActive()->GetTorsion(a[0], nullptr, a[2], a[3]), 3.4028234663852886e38);
    }
  }
}

TEST(ConformerTest, SetTorsionTurnsTheSideOfC) {
  const double start = -0.5;
  for (unsigned kind : {1u, 2u, 3u, 4u}) {
    // D sits on a unit circle around the z axis at the angle start, so the torsion equals start.
    auto mol = Chain(kind, {std::cos(start), std::sin(start), 1.0});
    const auto a = Atoms(*mol);
    QZConfBase* conf = mol->GetActive();
    ASSERT_NEAR(conf->GetTorsion(a[0], a[1], a[2], a[3]), -0.5, 1e-3);
    // The torsion is read back instead of taken as -0.5 because rounding D's position, most of all
    // in half precision, shifts it a little.
    const double before = conf->GetTorsion(a[0], a[1], a[2], a[3]);
    ASSERT_TRUE(conf->SetTorsion(a[0], a[1], a[2], a[3], 1.0));
    EXPECT_NEAR(conf->GetTorsion(a[0], a[1], a[2], a[3]), 1.0, kind == 4 ? 2e-3 : 1e-6) << kind;
    // A and B are on the side that stays, so they must be exactly unchanged. C lies on the axis
    // but belongs to the turned side, hence its small tolerance.
    EXPECT_EQ(Triple(*conf, a[0]), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(Triple(*conf, a[1]), (std::vector<double>{0, 0, 0}));
    EXPECT_NEAR(Triple(*conf, a[2])[2], 1.0, 1e-6);
    EXPECT_NEAR(QZGetDistance(*conf, a[2], a[3]), 1.0, kind == 4 ? 2e-3 : 1e-6);
    // The torsion forms of a new conformer.
    QZConfBase* turned = mol->NewConf(conf, std::vector<QZTorsionSpec>{{a[0], a[1], a[2], a[3], before}});
    EXPECT_NEAR(turned->GetTorsion(a[0], a[1], a[2], a[3]), before, 2e-3);
    EXPECT_FALSE(turned->IsDeleted());
  }
}

TEST(ConformerTest, SetTorsionRefusesWhatItCannotTurnAndMovesNothing) {
  // The ring 0-1-2-3-4-5 (bond 1-2 flagged), 5-6 a bond to the branches 8 and 9 of 6,
  // 7 unbonded.
  auto mol = BuildMCMol(2, {6, 6, 6, 6, 6, 6, 8, 7, 6, 6},
                        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {5, 6}, {6, 8}, {6, 9}});
  const auto a = Atoms(*mol);
  mol->GetBond(a[1], a[2])->SetInRing(true);
  std::vector<double> xyz(3 * 10);
  // Sines scatter the atoms, so b and c do not coincide in the cases below and each refusal has
  // the reason named in it.
  for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = std::sin(static_cast<double>(i));
  mol->SetCoords(xyz.data());
  QZConfBase* conf = mol->GetActive();
  struct Case {
    int a, b, c, d;
    const char* why;
  };
  // Turning about 5-6 moves the side of 6, which is 6, 8 and 9. Atom 8 therefore cannot serve as
  // a, and atom 4, which is on the ring side, cannot serve as d.
  for (const Case& c : {Case{0, 1, 2, 3, "ring bond"}, Case{4, 5, 7, 6, "not bonded"},
                        Case{8, 5, 6, 9, "a on the moving side"}, Case{0, 5, 6, 4, "d off the moving side"}}) {
    EXPECT_FALSE(conf->SetTorsion(a[c.a], a[c.b], a[c.c], a[c.d], 1.0)) << c.why;
    std::vector<double> now(3 * 10);
    mol->GetCoords(now.data());
    EXPECT_EQ(now, xyz) << c.why;
  }
  // With a on the ring side and d on the branch the same bond does turn, so the refusals came from
  // the choice of atoms.
  EXPECT_TRUE(conf->SetTorsion(a[0], a[5], a[6], a[8], 1.0));
  // b and c at one place.
  const double same[3] = {0, 0, 0};
  conf->SetCoords(a[5], same);
  conf->SetCoords(a[6], same);
  // Without a distance between b and c there is no direction to turn about.
  EXPECT_FALSE(conf->SetTorsion(a[0], a[5], a[6], a[8], 1.0));
}

// Shifts every x by one.
class ShiftX final : public QZTransBase {
 public:
  // Coordinates come as packed x, y, z triples, so count is the number of atoms and the stride is
  // 3.
  void Apply(float* xyz, unsigned count) const override {
    for (unsigned i = 0; i < count; ++i) xyz[3 * i] += 1.0f;
  }
};

TEST(ConformerTest, TransformsSeeFloatTriplesInEveryPrecision) {
  for (unsigned kind : {1u, 2u, 4u}) {
    auto mol = Carbons(2, kind);
    const double xyz[6] = {0.1, 0, 0, 2, 0, 0};
    mol->SetCoords(xyz);
    QZConfBase* conf = mol->GetActive();
    QZTransformList list;
    list.PushBack(std::make_unique<ShiftX>());
    list.PushBack(std::make_unique<ShiftX>());
    // The list applies two shifts and the single transform a third, which takes the second atom
    // from 2 to 5.
    conf->Transform(list);
    conf->Transform(ShiftX());
    // Three float additions, also for the double conformer, whose values pass through float.
    float expected = 0.1f;
    for (int i = 0; i < 3; ++i) expected += 1.0f;
    const double read = Triple(*conf, Atoms(*mol)[0])[0];
    if (kind == 4)
      EXPECT_NEAR(read, 3.1, 2e-3);
    else
      EXPECT_EQ(read, expected);
    EXPECT_EQ(Triple(*conf, Atoms(*mol)[1])[0], 5.0);
    // The copy gets the two shifts of the list on top, 5 + 2 = 7. The transforms change
    // coordinates at once, and conf's own list stays empty.
    QZConfBase* moved = mol->NewConf(conf, list);
    EXPECT_EQ(Triple(*moved, Atoms(*mol)[1])[0], 7.0);
    EXPECT_TRUE(conf->GetTransforms().Empty());
  }
}

TEST(ConformerTest, FloatViewsShareAFloatArrayAndCopyTheOthers) {
  for (unsigned kind : {1u, 3u, 4u}) {
    auto mol = Carbons(2, kind);
    // These values are exact in half precision too, so one expected list serves all three kinds.
    const double xyz[6] = {0.5, 1, 2, 3, 4, 5};
    mol->SetCoords(xyz);
    const QZConfBase& conf = *mol->GetActive();
    const QZFloatCoordsView view(conf);
    const void* own = nullptr;
    conf.GetCoordStorage(own);
    // For kind 1 the view points straight into the conformer's array and is valid no longer than
    // that array; the others give a converted copy.
    EXPECT_EQ(view.Get() == own, kind == 1) << kind;
    EXPECT_EQ(std::vector<float>(view.Get(), view.Get() + 6), (std::vector<float>{0.5, 1, 2, 3, 4, 5}));
  }
  // An atomless molecule has nothing to view.
  auto none = Carbons(0, 2);
  EXPECT_EQ(QZFloatCoordsView(*none->GetActive()).Get(), nullptr);
}

}  // namespace
}  // namespace QZChem
