/*
 * Places small molecules atom by atom at exact coordinates and checks the bond orders, formal
 * charges, implicit hydrogens and aromatic flags derived from the geometry. Most tests run
 * Perceive and then compare BondTriples, whose entries hold two atom indices and the bond order,
 * so expected values depend on the order in which atoms were added. The last two tests skip that
 * pipeline and call the length check and the ring atom classifier directly on atoms set up by
 * hand.
 */
#include "chem/perceive/bond_orders_3d.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/placed_mol.h"
#include "chem/perceive/rings.h"

namespace QZChem {
namespace {

using Testing::AddAtom;
using Testing::Atoms;
using Testing::BondTriples;
using Testing::MakeResidue;
using Testing::SetResidue;
using Triples = std::vector<std::array<unsigned, 3>>;
using Point = std::array<double, 3>;

constexpr double kPi = std::numbers::pi;

// Bonds from distances, ring flags, then bond orders.
void Perceive(QZMolBase& mol) {
  // The order matters: connectivity turns distances into bonds, ring flags need those bonds, and
  // bond orders come last because ring atoms are treated differently from chains.
  mol.SetDimension(3);
  QZDetermineConnectivity(mol, true);
  QZAssignRingFlags(mol);
  QZAssignBondOrdersFromGeometry(mol);
}

// The corners of a flat regular ring with the given bond length, in the xy plane.
std::vector<Point> RingPoints(unsigned n, double bond) {
  // A side of a regular n-gon is a chord of 2 * radius * sin(pi / n). For n = 6 the sine is 0.5,
  // so the radius equals the bond length; for n = 5 and a bond of 1.38 it is about 1.17.
  const double radius = bond / (2.0 * std::sin(kPi / n));
  std::vector<Point> out;
  for (unsigned i = 0; i < n; ++i) out.push_back({radius * std::cos(2 * kPi * i / n), radius * std::sin(2 * kPi * i / n), 0});
  return out;
}

// The point at the distance from p, away from the ring centre (the origin), in the plane.
Point Outward(const Point& p, double distance) {
  // Stretches p along its own radius: a benzene hydrogen lands at 1.39 + 1.08 = 2.47 from the
  // centre. A point at the centre would divide by zero.
  const double norm = std::hypot(p[0], p[1]);
  return {p[0] + distance * p[0] / norm, p[1] + distance * p[1] / norm, p[2]};
}

unsigned CountOrder(const QZMolBase& mol, unsigned order) {
  unsigned count = 0;
  for (const auto& t : BondTriples(mol)) count += t[2] == order;
  return count;
}

unsigned CountAromaticAtoms(const QZMolBase& mol) {
  unsigned count = 0;
  for (const QZAtomBase* atom : Atoms(mol)) count += atom->IsAromatic();
  return count;
}

TEST(BondOrdersFromGeometryTests, LinearCarbonsSettleInTheElementRules) {
  // Carbon dioxide: two double bonds.
  QZGraphMolecule co2;
  AddAtom(co2, 8, {-1.16, 0, 0});
  AddAtom(co2, 6, {0, 0, 0});
  AddAtom(co2, 8, {1.16, 0, 0});
  Perceive(co2);
  EXPECT_EQ(BondTriples(co2), (Triples{{0, 1, 2}, {1, 2, 2}}));
  // Acetonitrile with a C-N bond too long for the length rule (1.30 A): still triple.
  QZGraphMolecule nitrile;
  AddAtom(nitrile, 6, {-1.46, 0, 0});
  AddAtom(nitrile, 6, {0, 0, 0});
  AddAtom(nitrile, 7, {1.30, 0, 0});
  Perceive(nitrile);
  EXPECT_EQ(BondTriples(nitrile), (Triples{{0, 1, 1}, {1, 2, 3}}));
  // Two terminal carbons 1.20 A apart become triple by length.
  QZGraphMolecule ethyne;
  AddAtom(ethyne, 6, {0, 0, 0});
  AddAtom(ethyne, 6, {1.20, 0, 0});
  Perceive(ethyne);
  EXPECT_EQ(BondTriples(ethyne), (Triples{{0, 1, 3}}));
}

TEST(BondOrdersFromGeometryTests, NitroSulfonylPhosphateAndAzideGroups) {
  const double c60 = 0.5;
  const double s60 = std::sqrt(3.0) / 2.0;
  // Nitromethane: both N=O.
  QZGraphMolecule nitro;
  AddAtom(nitro, 6, {-1.49, 0, 0});
  AddAtom(nitro, 7, {0, 0, 0});
  AddAtom(nitro, 8, {1.22 * c60, 1.22 * s60, 0});
  AddAtom(nitro, 8, {1.22 * c60, -1.22 * s60, 0});
  Perceive(nitro);
  EXPECT_EQ(BondTriples(nitro), (Triples{{0, 1, 1}, {1, 2, 2}, {1, 3, 2}}));

  // Tetrahedral directions.
  const double t = 1.0 / std::sqrt(3.0);
  // Alternate corners of a cube, scaled by t to unit length so that along(i, d) sits exactly d
  // from the origin. Any two have the dot product -1/3, an angle of about 109.5 degrees.
  const Point dirs[4] = {{t, t, t}, {t, -t, -t}, {-t, t, -t}, {-t, -t, t}};
  const auto along = [&](unsigned i, double d) { return Point{dirs[i][0] * d, dirs[i][1] * d, dirs[i][2] * d}; };
  // Dimethyl sulfone: both S=O.
  QZGraphMolecule sulfone;
  AddAtom(sulfone, 16, {0, 0, 0});
  AddAtom(sulfone, 6, along(0, 1.78));
  AddAtom(sulfone, 6, along(1, 1.78));
  AddAtom(sulfone, 8, along(2, 1.44));
  AddAtom(sulfone, 8, along(3, 1.44));
  Perceive(sulfone);
  EXPECT_EQ(BondTriples(sulfone), (Triples{{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {0, 4, 2}}));

  // Methyl phosphate: the nearest terminal oxygen takes the double bond.
  QZGraphMolecule phosphate;
  AddAtom(phosphate, 15, {0, 0, 0});
  AddAtom(phosphate, 8, along(0, 1.60));
  // The terminal oxygens sit at 1.55, 1.49 and 1.52, with the nearest added between the other two,
  // so picking the first or the last by index would fail the test.
  AddAtom(phosphate, 8, along(1, 1.55));
  AddAtom(phosphate, 8, along(2, 1.49));
  AddAtom(phosphate, 8, along(3, 1.52));
  const Point ester = along(0, 1.60);
  AddAtom(phosphate, 6, {ester[0] + 1.43, ester[1], ester[2]});
  Perceive(phosphate);
  EXPECT_EQ(BondTriples(phosphate), (Triples{{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {0, 4, 1}, {1, 5, 1}}));

  // Methyl azide: N=N=N with -1 on the end and +1 in the centre.
  QZGraphMolecule azide;
  AddAtom(azide, 6, {-1.47 * std::cos(kPi / 3), 1.47 * std::sin(kPi / 3), 0});
  AddAtom(azide, 7, {0, 0, 0});
  AddAtom(azide, 7, {1.24, 0, 0});
  AddAtom(azide, 7, {2.37, 0, 0});
  Perceive(azide);
  EXPECT_EQ(BondTriples(azide), (Triples{{0, 1, 1}, {1, 2, 2}, {2, 3, 2}}));
  const auto a = Atoms(azide);
  // With both N-N bonds double, the middle nitrogen has four bonds and takes +1, the end one has
  // two and takes -1, and the molecule stays neutral.
  EXPECT_EQ(a[1]->GetFormalCharge(), 0);
  EXPECT_EQ(a[2]->GetFormalCharge(), 1);
  EXPECT_EQ(a[3]->GetFormalCharge(), -1);
}

TEST(BondOrdersFromGeometryTests, FlatBenzeneIsAromaticWithAlternatingBonds) {
  for (bool hydrogens : {false, true}) {
    QZGraphMolecule mol;
    const auto ring = RingPoints(6, 1.39);
    for (const Point& p : ring) AddAtom(mol, 6, p);
    if (hydrogens)
      for (const Point& p : ring) AddAtom(mol, 1, Outward(p, 1.08));
    Perceive(mol);
    const auto atoms = Atoms(mol);
    for (unsigned i = 0; i < 6; ++i) {
      EXPECT_TRUE(atoms[i]->IsAromatic()) << i;
      unsigned doubles = 0;
      // Counts the double bonds that touch atom i. Exactly one per carbon rules out adjacent
      // double bonds but accepts either of the two alternating patterns.
      for (const auto& t : BondTriples(mol)) doubles += t[2] == 2 && (t[0] == i || t[1] == i);
      EXPECT_EQ(doubles, 1u) << i;
    }
    EXPECT_EQ(CountOrder(mol, 2), 3u);
  }
}

TEST(BondOrdersFromGeometryTests, APyrroleWithoutItsHydrogenGetsOne) {
  QZGraphMolecule mol;
  const auto ring = RingPoints(5, 1.38);
  AddAtom(mol, 7, ring[0]);
  for (unsigned i = 1; i < 5; ++i) AddAtom(mol, 6, ring[i]);
  // Only the carbons get hydrogens; the nitrogen is left bare, so its hydrogen has to come back as
  // an implicit count of 1.
  for (unsigned i = 1; i < 5; ++i) AddAtom(mol, 1, Outward(ring[i], 1.08));
  Perceive(mol);
  const auto atoms = Atoms(mol);
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), 1u);
  EXPECT_EQ(CountAromaticAtoms(mol), 5u);
  // N1-C2 single, C2=C3, C3-C4, C4=C5, C5-N1.
  const Triples ringBonds{{0, 1, 1}, {0, 4, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}};
  Triples found;
  // The hydrogens have indices 5 to 8, so keeping bonds whose second atom is below 5 leaves just
  // the ring bonds.
  for (const auto& t : BondTriples(mol))
    if (t[1] < 5) found.push_back(t);
  EXPECT_EQ(found, ringBonds);
}

TEST(BondOrdersFromGeometryTests, AParaQuinoneHasTwoCarbonylsAndNoAromaticRing) {
  QZGraphMolecule mol;
  const auto ring = RingPoints(6, 1.42);
  for (const Point& p : ring) AddAtom(mol, 6, p);
  // Corners 0 and 3 are opposite, and their oxygens become atoms 6 and 7. The other carbons pair
  // up as 1-2 and 4-5, so each carbon ends with one double bond.
  AddAtom(mol, 8, Outward(ring[0], 1.23));
  AddAtom(mol, 8, Outward(ring[3], 1.23));
  Perceive(mol);
  EXPECT_EQ(CountAromaticAtoms(mol), 0u);
  EXPECT_EQ(BondTriples(mol), (Triples{{0, 1, 1}, {0, 5, 1}, {0, 6, 2}, {1, 2, 2}, {2, 3, 1}, {3, 4, 1}, {3, 7, 2},
                                       {4, 5, 2}}));
}

TEST(BondOrdersFromGeometryTests, NoRuleMakesACarbonNitrogenDoubleBondOutsideRings) {
  // CH3-CH=N-CH3 drawn flat with a 1.27 A C=N: every bond stays single.
  QZGraphMolecule mol;
  const double c = std::cos(kPi / 3);
  const double s = std::sin(kPi / 3);
  AddAtom(mol, 6, {-1.50 * c, 1.50 * s, 0});
  AddAtom(mol, 6, {0, 0, 0});
  AddAtom(mol, 7, {1.27, 0, 0});
  AddAtom(mol, 6, {1.27 + 1.46 * c, 1.46 * s, 0});
  Perceive(mol);
  EXPECT_EQ(CountOrder(mol, 1), 3u);
}

TEST(BondOrdersFromGeometryTests, ProlineRingsAndChairsStayTetrahedral) {
  // A flat five-membered ring of N and four carbons with single-bond lengths: as
  // proline it stays saturated; without residues it is read as a pyrrole.
  for (bool proline : {true, false}) {
    QZGraphMolecule mol;
    // Both rounds use the same coordinates, so the residue data and atom names alone decide the
    // outcome.
    const auto ring = RingPoints(5, 1.50);
    const char* names[] = {" N  ", " CA ", " CB ", " CG ", " CD "};
    for (unsigned i = 0; i < 5; ++i) {
      QZAtomBase* atom = AddAtom(mol, i == 0 ? 7 : 6, ring[i]);
      if (proline) SetResidue(atom, MakeResidue("PRO", 12), names[i]);
    }
    Perceive(mol);
    EXPECT_EQ(CountOrder(mol, 2), proline ? 0u : 2u) << proline;
    EXPECT_EQ(CountAromaticAtoms(mol), proline ? 0u : 5u) << proline;
  }
  // A cyclohexane chair.
  QZGraphMolecule chair;
  // Neighbours are 1.45 apart in the plane and 0.5 in height, a bond of sqrt(1.45^2 + 0.5^2) =
  // 1.53, and the ring angle is about 110 degrees, far from flat.
  for (unsigned i = 0; i < 6; ++i)
    AddAtom(chair, 6, {1.45 * std::cos(i * kPi / 3), 1.45 * std::sin(i * kPi / 3), i % 2 ? 0.25 : -0.25});
  Perceive(chair);
  EXPECT_EQ(chair.NumBonds(), 6u);
  EXPECT_EQ(CountOrder(chair, 1), 6u);
  EXPECT_EQ(CountAromaticAtoms(chair), 0u);
}

TEST(BondOrdersFromGeometryTests, DoubleBondLengthsByElementPair) {
  struct Case {
    unsigned a, b;
    double length;
    bool allowed;
  };
  // Some rows bracket a limit: C-C passes at 1.37 and fails at 1.39, C-O passes at 1.27 and fails
  // at 1.29 with the atoms swapped, P-S passes at 1.99 and fails at 2.01. C-N at 1.10 and C-H at
  // 0.5 fail although they are short.
  const Case cases[] = {{6, 6, 1.37, true},  {6, 6, 1.39, false}, {6, 8, 1.27, true},  {8, 6, 1.29, false},
                        {6, 16, 1.69, true}, {7, 7, 1.31, true},  {8, 8, 1.29, true},  {15, 16, 1.99, true},
                        {16, 15, 2.01, false}, {6, 7, 1.10, false}, {7, 6, 1.10, false}, {6, 1, 0.5, false}};
  for (const Case& c : cases) {
    QZGraphMolecule mol;
    QZAtomBase* a = mol.NewAtom(c.a);
    QZAtomBase* b = mol.NewAtom(c.b);
    // The length is passed squared, 1.37 as 1.8769. These atoms have no bonds, so only the
    // elements and the distance count.
    EXPECT_EQ(QZBondLengthAllowsDouble(*a, *b, c.length * c.length), c.allowed) << c.a << "-" << c.b << " " << c.length;
  }
  // N-O: a nitrogen of one bond, or of two bonds to O or to a C with only C and H around it.
  QZGraphMolecule mol;
  QZAtomBase* n = mol.NewAtom(7);
  QZAtomBase* o = mol.NewAtom(8);
  mol.NewBond(n, o, 1);
  EXPECT_TRUE(QZBondLengthAllowsDouble(*n, *o, 1.2 * 1.2));
  EXPECT_FALSE(QZBondLengthAllowsDouble(*o, *n, 1.32 * 1.32));
  QZAtomBase* c = mol.NewAtom(6);
  mol.NewBond(n, c, 1);
  EXPECT_TRUE(QZBondLengthAllowsDouble(*o, *n, 1.2 * 1.2));
  QZAtomBase* cl = mol.NewAtom(17);
  // The checks build on one molecule, so their order matters: the chlorine changes neither the N-O
  // bond nor its length, yet it flips the previous answer.
  mol.NewBond(c, cl, 1);
  EXPECT_FALSE(QZBondLengthAllowsDouble(*o, *n, 1.2 * 1.2));
}

TEST(BondOrdersFromGeometryTests, RingAtomClassesCountTheirElectrons) {
  struct Case {
    unsigned element;
    int charge;
    unsigned implicitH;
    std::initializer_list<unsigned> ringOrders;
    std::initializer_list<std::array<unsigned, 2>> exo;  // element, order of exocyclic bonds
    int expected;
  };
  // Several rows differ in one property to show what moves an atom between classes. A neutral
  // nitrogen with two single ring bonds gives 5, with a hydrogen 6, with a single-bonded oxygen 7
  // and with a double-bonded one 10. An atom that fits no class gives -1, such as a carbon with
  // two hydrogens.
  const Case cases[] = {
      {8, 0, 0, {1, 1}, {}, 0},        {6, 0, 1, {1, 2}, {}, 1},        {6, 0, 0, {1, 1}, {{8, 1}}, 2},
      {6, 0, 0, {1, 1}, {{8, 2}}, 3},  {7, 1, 0, {1, 1}, {{6, 1}}, 4},  {7, 0, 0, {1, 2}, {}, 4},
      {7, 0, 0, {1, 1}, {}, 5},        {7, 0, 1, {1, 1}, {}, 6},        {7, 0, 0, {1, 1}, {{8, 1}}, 7},
      {6, 0, 0, {1, 1}, {{6, 1}}, 8},  {7, 0, 0, {1, 1}, {{8, 2}}, 10}, {6, 1, 0, {1, 1}, {}, -1},
      {7, -1, 0, {1, 1}, {}, -1},      {6, 0, 2, {1, 1}, {}, -1},       {6, 0, 0, {1, 3}, {}, -1},
      {15, 0, 0, {1, 1}, {}, -1},      {6, 0, 1, {1, 1}, {{6, 1}}, -1},
  };
  for (const Case& c : cases) {
    QZGraphMolecule mol;
    QZAtomBase* atom = mol.NewAtom(c.element);
    atom->SetFormalCharge(c.charge);
    atom->SetImplicitHCount(c.implicitH);
    // No ring is closed here: the flag on the bond is what marks it as a ring bond, and the
    // exocyclic bonds below go without it.
    for (unsigned order : c.ringOrders) mol.NewBond(atom, mol.NewAtom(6), order)->SetInRing(true);
    for (const auto& [element, order] : c.exo) mol.NewBond(atom, mol.NewAtom(element), order);
    EXPECT_EQ(QZRingAtomClass(*atom), c.expected) << c.element << " charge " << c.charge << " H " << c.implicitH;
  }
}

}  // namespace
}  // namespace QZChem
