/*
 * Tests how conformers are described as torsion offsets from reference coordinates. Short SMILES
 * strings give the molecules, which then get up to three kinds of data: reference coordinates on
 * the molecule, rotor pairs on bonds, and torsion offsets on conformers. The converter serves the
 * first, QZGetRotorAxes turns the second into axes with the atoms they move, and ApplyOffset turns
 * those atoms in a plain xyz array. Unusable data has to give an invalid handle or no axes, along
 * with a captured message.
 */
#include "chem/binary/rotor_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "qzb_test_util.h"

namespace QZChem {
namespace {

using QZPlatform::QZHalfFloat;

// Type ids are fixed at compile time, so a change in how they come about stops the build.
static_assert(QZSystem::QZTypeId<QZRotorPair> == 0x0E4139C754151111);
static_assert(QZSystem::QZTypeId<float*> == 0xa3a6f49c5478393d);
static_assert(QZSystem::QZTypeId<double*> == 0xf9088a92a7bd16e6);

QZMol Chain(const char* smiles) {
  QZMol mol;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that has a result.
  EXPECT_TRUE(QZReadSmiles(*mol, smiles));
  return mol;
}

// position counts from 0 in iteration order and must be below the number of bonds. The bond
// belongs to the molecule, so the pointer outlives the iterator.
QZBondBase* BondAt(const QZMolBase& mol, unsigned position) {
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  it->Advance(position);
  return it->Target();
}

// Adds to what is there instead of replacing it: calling it twice leaves two sets, which the test
// for multiple sets relies on.
template <class T>
void SetReference(QZMolBase& mol, const std::vector<T>& values) {
  mol.AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<T*>>(QZGetMCMolRotorCartTagId(), values.data(),
                                                                  static_cast<std::uint32_t>(values.size())));
}

// Each value is its own index, so a coordinate tells where it was read from. With five atoms,
// conformer c, atom a and axis k give 15c + 3a + k.
std::vector<double> Iota(std::size_t n) {
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<double>(i);
  return values;
}

TEST(RotorOffsetTest, ReferenceConformersInEachPrecision) {
  QZMol mol = Chain("CCCCC");  // M = 5: 15 values per reference conformer
  SetReference(*mol, Iota(30));
  QZSystem::QZErrorCapture capture;
  const QZRotorOffsetConverterHandle handle = QZCreateRotorOffsetConverter(*mol);
  ASSERT_TRUE(QZRotorOffsetConverterIsValid(handle));
  EXPECT_EQ(handle->GetPrecision(), 2);
  EXPECT_EQ(handle->NumReferenceConfs(), 2u);
  double conf[15];
  EXPECT_TRUE(handle->GetReferenceConf(conf, 1));
  EXPECT_EQ(conf[0], 15.0);
  EXPECT_EQ(conf[14], 29.0);
  float floats[15];
  EXPECT_TRUE(handle->GetReferenceConf(floats, 0));
  EXPECT_EQ(floats[14], 14.0f);
  EXPECT_EQ(capture.Text(), "");
  // Index 2 is the first past the end. The largest 32-bit index would wrap if multiplied by 15 in
  // 32 bits, so it checks that the bound is tested on the index itself.
  EXPECT_FALSE(handle->GetReferenceConf(conf, 2));
  EXPECT_FALSE(handle->GetReferenceConf(conf, 0xFFFFFFFFu));
  EXPECT_EQ(capture.Text(),
            "Attempting to read a reference conformer that doesn't exist\n"
            "Attempting to read a reference conformer that doesn't exist");

  std::vector<QZHalfFloat> atoms;
  // The result runs by conformer and, within it, by atom in the order asked for: 2 conformers * 2
  // atoms * 3 = 12 values, atom 4 ahead of atom 0.
  EXPECT_TRUE(handle->GetReferenceAtomCoords(atoms, {4, 0}));
  ASSERT_EQ(atoms.size(), 12u);
  EXPECT_EQ(QZPlatform::QZHalfToFloat(atoms[0]), 12.0f);   // atom 4 of conformer 0
  EXPECT_EQ(QZPlatform::QZHalfToFloat(atoms[6]), 27.0f);   // atom 4 of conformer 1
  EXPECT_EQ(QZPlatform::QZHalfToFloat(atoms[11]), 17.0f);  // atom 0 of conformer 1, z
  EXPECT_FALSE(handle->GetReferenceAtomCoords(atoms, {5}));
  std::vector<float> all;
  EXPECT_TRUE(handle->GetAllReferenceCoords(all));
  EXPECT_EQ(all.size(), 30u);

  QZMol floats1 = Chain("CCCCC");
  SetReference(*floats1, std::vector<float>(15, 1.5f));
  EXPECT_EQ(QZCreateRotorOffsetConverter(*floats1)->GetPrecision(), 1);
  QZMol halves = Chain("CCCCC");
  SetReference(*halves, std::vector<QZHalfFloat>(15, QZHalfFloat(1.5f)));
  const QZRotorOffsetConverterHandle half = QZCreateRotorOffsetConverter(*halves);
  EXPECT_EQ(half->GetPrecision(), 4);
  // The caller's buffer type need not match the stored precision; half floats are widened to
  // doubles here.
  EXPECT_TRUE(half->GetReferenceConf(conf, 0));
  EXPECT_EQ(conf[7], 1.5);
}

TEST(RotorOffsetTest, UnusableReferenceCoordinatesGiveNoConverter) {
  struct Case {
    const char* smiles;
    int items;       // float arrays of `count` values
    unsigned count;
    const char* message;
  };
  // Five atoms need a multiple of 15 values, so 31 is one too many. 0 is a multiple too, but still
  // an error.
  const Case cases[] = {
      {"CCCCC", 0, 0, "No reference coordinates for rotor offset compression."},
      {"CCCCC", 2, 15, "Multiple sets of reference coordinates for rotor offset compression."},
      {"CCCCC", 1, 31,
       "Incorrect number of reference coordinates (31), a rotor offset compressed molecule was probably improperly "
       "altered."},
      {"CCCCC", 1, 0,
       "Incorrect number of reference coordinates (0), a rotor offset compressed molecule was probably improperly "
       "altered."},
      {"", 1, 3, "No atoms found for rotor offset compressed molecule, something is very broken."},
  };
  for (const Case& c : cases) {
    QZMol mol;
    // The empty string is not parsed at all, which leaves a molecule without atoms.
    if (*c.smiles != '\0') {
      ASSERT_TRUE(QZReadSmiles(*mol, c.smiles));
    }
    for (int i = 0; i < c.items; ++i) SetReference(*mol, std::vector<float>(c.count, 0.0f));
    QZSystem::QZErrorCapture capture;
    EXPECT_FALSE(QZRotorOffsetConverterIsValid(QZCreateRotorOffsetConverter(*mol))) << c.message;
    EXPECT_EQ(capture.Text(), c.message);
  }
  QZMol mol = Chain("CC");
  // The right tag with a plain double under it: the data is found, but its type is refused.
  mol->SetData(QZGetMCMolRotorCartTagId(), 1.0);
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(QZRotorOffsetConverterIsValid(QZCreateRotorOffsetConverter(*mol)));
  EXPECT_EQ(capture.Text(), "Reference coordinates are the improper type for rotor offset compression.");
}

TEST(RotorOffsetTest, ApplyOffsetTurnsRightHandedAboutFirstToSecond) {
  QZRotorAxis axis;
  axis.first = 0;
  axis.second = 1;
  // Atom 1 is listed as moving although it lies on the axis, so the turn must leave its
  // coordinates exactly as they were.
  axis.moving = {1, 2};
  const double start[9] = {0, 0, 0, 0, 0, 1, 1, 0, 1};
  double xyz[9];
  std::memcpy(xyz, start, sizeof xyz);
  // An offset of zero or NaN must leave every byte alone, hence the memcmp rather than a
  // tolerance.
  axis.ApplyOffset(xyz, 0.0);
  axis.ApplyOffset(xyz, NAN);
  EXPECT_EQ(std::memcmp(xyz, start, sizeof xyz), 0);
  // The axis runs along +z, so a right-handed quarter turn takes atom 2 from (1, 0, 1) to (0, 1,
  // 1).
  axis.ApplyOffset(xyz, std::numbers::pi / 2);
  EXPECT_NEAR(xyz[6], 0.0, 1e-12);
  EXPECT_NEAR(xyz[7], 1.0, 1e-12);
  EXPECT_NEAR(xyz[8], 1.0, 1e-12);
  EXPECT_EQ(xyz[3], 0.0);
  EXPECT_EQ(xyz[5], 1.0);
  // The other way round the same bond turns the other way.
  std::swap(axis.first, axis.second);
  axis.moving = {0, 2};
  std::memcpy(xyz, start, sizeof xyz);
  axis.ApplyOffset(xyz, std::numbers::pi / 2);
  EXPECT_NEAR(xyz[6], 0.0, 1e-12);
  EXPECT_NEAR(xyz[7], -1.0, 1e-12);
  // Coinciding axis atoms change nothing.
  const double flat[9] = {1, 1, 1, 1, 1, 1, 2, 0, 0};
  std::memcpy(xyz, flat, sizeof xyz);
  // Two atoms at the same place give no direction to turn about.
  axis.ApplyOffset(xyz, 1.0);
  EXPECT_EQ(std::memcmp(xyz, flat, sizeof xyz), 0);
}

TEST(RotorOffsetTest, AxesFollowTheRotorTags) {
  QZMol mol = Chain("CC(C)CCO");  // bonds 0-1, 1-2, 1-3, 3-4, 4-5
  const unsigned tag = QZGetRotorTagId();
  BondAt(*mol, 2)->SetData(tag, QZRotorPair(1, 3));
  BondAt(*mol, 3)->SetData(tag, QZRotorPair(4, 3));
  std::vector<QZRotorAxis> axes;
  ASSERT_TRUE(QZGetRotorAxes(*mol, axes));
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].first, 1u);
  // The list starts with the second atom of the pair and spreads away from the first. The pair (4,
  // 3) on the next bond points the other way, so its axis moves 3 and then 1, 0 and 2.
  EXPECT_EQ(axes[0].moving, (std::vector<unsigned>{3, 4, 5}));
  EXPECT_EQ(axes[1].second, 3u);
  EXPECT_EQ(axes[1].moving, (std::vector<unsigned>{3, 1, 0, 2}));

  // A pair that is not its bond's atoms, or of another type, makes no axes at all.
  for (int variant = 0; variant < 3; ++variant) {
    QZMol bad = Chain("CC(C)CCO");
    // This bond has a valid pair, so that a list of just the good axes would be noticed.
    BondAt(*bad, 0)->SetData(tag, QZRotorPair(0, 1));
    if (variant == 0) BondAt(*bad, 2)->SetData(tag, QZRotorPair(1, 4));
    if (variant == 1) BondAt(*bad, 2)->SetData(tag, QZRotorPair(1, 99));
    if (variant == 2) BondAt(*bad, 2)->SetData(tag, 7);
    QZSystem::QZErrorCapture capture;
    EXPECT_FALSE(QZGetRotorAxes(*bad, axes));
    // axes still held the two results from above at the first call, so the failure has to clear
    // them.
    EXPECT_TRUE(axes.empty());
    EXPECT_NE(capture.Text().find("Corrupted rotor data"), std::string::npos);
  }
}

TEST(RotorOffsetTest, StripRemovesEveryTrace) {
  QZMol mol = Chain("CCCC");
  mol->NewConf();
  SetReference(*mol, std::vector<float>(12, 0.0f));
  BondAt(*mol, 1)->SetData(QZGetRotorTagId(), QZRotorPair(1, 2));
  const double offset[1] = {0.5};
  std::unique_ptr<QZConfIter> confs(mol->GetConfs());
  for (; confs->IsValid(); confs->Next()) ASSERT_TRUE(QZSetConfTorsion(*confs->Target(), QZConfTorsion(0, 1, offset)));
  // Unrelated data on the molecule must survive the stripping.
  mol->SetData("keep", 1);
  EXPECT_TRUE(QZStripRotorOffsetData(*mol));
  EXPECT_FALSE(QZHasRotorCartData(*mol));
  EXPECT_TRUE(mol->HasData("keep"));
  EXPECT_FALSE(BondAt(*mol, 1)->HasData(QZGetRotorTagId()));
  std::unique_ptr<QZConfIter> after(mol->GetConfs());
  for (; after->IsValid(); after->Next()) {
    EXPECT_FALSE(QZHasConfTorsion(*after->Target()));
    // An index of -1 is how a conformer without torsion data is reported.
    EXPECT_EQ(QZGetConfTorsion(*after->Target()).index, -1);
  }
  // Stripping a molecule that has nothing left to strip still succeeds.
  EXPECT_TRUE(QZStripRotorOffsetData(*mol));
}

TEST(RotorOffsetTest, ConfTorsionStoresDoubles) {
  const QZHalfFloat halves[2] = {QZHalfFloat(0.5f), QZHalfFloat(-2.0f)};
  const QZConfTorsion torsion(3, 2, halves);
  EXPECT_EQ(torsion.index, 3);
  EXPECT_EQ(torsion.offsets, (std::vector<double>{0.5, -2.0}));
  const float floats[1] = {0.1f};
  // The float is widened as it is: the stored value equals 0.1f and not the double 0.1.
  EXPECT_EQ(QZConfTorsion(0, 1, floats).offsets[0], static_cast<double>(0.1f));

  QZMol mol = Chain("CC");
  QZConfBase& conf = *mol->GetActive();
  // An int already sits under the torsion tag. Setting a torsion must refuse instead of replacing
  // it, and reading gives the same -1 as if nothing were stored.
  conf.SetData(QZGetConfTorsionTagId(), 1);
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(QZSetConfTorsion(conf, torsion));
  EXPECT_EQ(QZGetConfTorsion(conf).index, -1);
  EXPECT_NE(capture.Text().find("data type mismatch"), std::string::npos);
}

}  // namespace
}  // namespace QZChem
