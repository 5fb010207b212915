// Torsions, bond angles and bond lengths of RDKit-embedded molecules, and SetTorsion
// against RDKit's SetDihedralRad on every rotatable bond (tests/data/nci_torsions.txt,
// written by tests/data/make_torsion_fixture.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/geometry.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"

namespace QZChem {
namespace {

// Reference values for the atoms a-b-c-d: the dihedral, the angle a-b-c and the length b-c before
// the turn, all angles in radians, then the torsion to set. Each entry of moved is an atom index
// with its position after the turn; atoms not listed are expected to stay where they were.
struct Torsion {
  unsigned a, b, c, d;
  double dihedral, angle, length, target;
  std::vector<std::pair<unsigned, std::vector<double>>> moved;
};

// Atom i has its element in elements[i] and its coordinates in xyz[3 * i] to xyz[3 * i + 2]; bonds
// hold atom indices.
struct Record {
  std::string name;
  std::vector<unsigned> elements;
  std::vector<std::pair<unsigned, unsigned>> bonds;
  std::vector<double> xyz;
  std::vector<Torsion> torsions;
};

// The first word of a line says what it holds. M opens a molecule, the other keys add to the
// latest one, and P adds to its latest torsion, so M must come before the rest and T before P. A
// file that cannot be opened gives no records, which the size check in the test reports.
std::vector<Record> ReadFixture() {
  std::ifstream in(QZ_TEST_DATA_DIR "/nci_torsions.txt");
  std::vector<Record> records;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "M") {
      records.emplace_back();
      fields >> records.back().name;
    } else if (key == "A") {
      for (unsigned z; fields >> z;) records.back().elements.push_back(z);
    } else if (key == "B") {
      for (unsigned b, e; fields >> b >> e;) records.back().bonds.emplace_back(b, e);
    } else if (key == "X") {
      for (double v; fields >> v;) records.back().xyz.push_back(v);
    } else if (key == "T") {
      Torsion t;
      fields >> t.a >> t.b >> t.c >> t.d >> t.dihedral >> t.angle >> t.length >> t.target;
      records.back().torsions.push_back(t);
    } else if (key == "P") {
      unsigned idx;
      for (double x, y, z; fields >> idx >> x >> y >> z;) records.back().torsions.back().moved.push_back({idx, {x, y, z}});
    }
  }
  return records;
}

// Brings a difference of angles into [-pi, pi]: 3.14 against -3.14 differs by 6.28, which becomes
// about -0.003.
double Wrapped(double angle) { return std::remainder(angle, 2 * std::numbers::pi); }

TEST(ConformerRDKitTest, GeometryAndSetTorsionAgreeWithRDKit) {
  const std::vector<Record> records = ReadFixture();
  ASSERT_GE(records.size(), 200u);
  // kind selects the coordinate storage, 1 for float and 2 for double, which is why the limits
  // differ so much.
  struct Precision {
    unsigned kind;
    double angleTolerance;
    double positionTolerance;
  };
  // Torsions come from acos, which keeps about half the digits near 0 and pi.
  for (const Precision& p : {Precision{1, 2e-5, 5e-5}, Precision{2, 1e-7, 1e-8}}) {
    std::size_t checked = 0;
    for (const Record& r : records) {
      std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(p.kind));
      std::vector<QZAtomBase*> atoms;
      for (unsigned z : r.elements) atoms.push_back(mol->NewAtom(z));
      for (const auto& [b, e] : r.bonds) mol->NewBond(atoms[b], atoms[e], 1);
      ASSERT_EQ(r.xyz.size(), 3 * atoms.size()) << r.name;
      QZConfBase* conf = mol->GetActive();
      for (const Torsion& t : r.torsions) {
        // The previous torsion moved atoms, so each one starts again from the fixture's positions.
        conf->SetCoords(r.xyz.data());
        QZAtomBase* a = atoms[t.a];
        QZAtomBase* b = atoms[t.b];
        QZAtomBase* c = atoms[t.c];
        QZAtomBase* d = atoms[t.d];
        // Rounding errors grow as an end of the torsion lines up with the middle bond.
        const double lined = std::min(std::sin(QZAngle(*mol, a, b, c)), std::sin(QZAngle(*mol, b, c, d)));
        // A right angle has sine 1 and leaves the tolerance as it is, a sine of 0.01 widens it 100
        // times, and the floor of 1e-3 caps the factor at 1000 and avoids a division by zero.
        const double scale = 1.0 / std::max(lined, 1e-3);
        const double angleTolerance = p.angleTolerance * scale;
        EXPECT_NEAR(Wrapped(conf->GetTorsion(a, b, c, d) - t.dihedral), 0.0, angleTolerance) << r.name;
        EXPECT_NEAR(Wrapped(QZDihedral(*mol, a, b, c, d) - t.dihedral), 0.0, 2e-5 * scale) << r.name;
        EXPECT_NEAR(QZAngle(*mol, a, b, c), t.angle, 2e-4) << r.name;
        EXPECT_NEAR(QZGetDistance(*mol, b, c), t.length, 1e-6) << r.name;

        ASSERT_TRUE(conf->SetTorsion(a, b, c, d, t.target)) << r.name;
        EXPECT_NEAR(Wrapped(conf->GetTorsion(a, b, c, d) - t.target), 0.0, angleTolerance) << r.name;
        // Starting from the old positions and replacing only the listed atoms makes the comparison
        // also catch an atom that moved but should have stayed.
        std::vector<double> expected = r.xyz;
        for (const auto& [idx, xyz] : t.moved)
          for (int k = 0; k < 3; ++k) expected[3 * idx + k] = xyz[k];
        std::vector<double> got(expected.size());
        conf->GetCoords(got.data());
        for (std::size_t i = 0; i < got.size(); ++i)
          ASSERT_NEAR(got[i], expected[i], p.positionTolerance * scale) << r.name << " atom " << i / 3;
        ++checked;
      }
    }
    // The count starts anew for each precision, so neither can pass by checking only a few
    // torsions.
    EXPECT_GE(checked, 900u);
  }
}

}  // namespace
}  // namespace QZChem
