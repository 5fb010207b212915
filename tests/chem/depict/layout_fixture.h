#pragma once
// Molecules read from SMILES for the layout tests, the layout steps run one by one, and
// geometry helpers over the written coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chem/depict/layout_place.h"
#include "chem/depict/layout_records.h"
#include "chem/depict/layout_rings.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem::Testing {

inline std::unique_ptr<QZGraphMolecule> FromSmiles(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  return mol;
}

// A molecule with its records after the angle steps of one component layout (bond
// records, tree labels, ring angles, remaining angles, cis/trans check).
struct AngleSteps {
  explicit AngleSteps(const std::string& smiles) : mol(FromSmiles(smiles)), layout(*mol) {
    QZInit2DBondRecords(layout);
    QZLabel2DTree(layout, layout.Atoms().front()->GetIdx(), 1, 1);
    QZPlace2DRings(layout);
    QZAssignNeighbourAngles(layout);
    QZCheck2DDoubleBondStereo(layout);
  }
  std::vector<float> Slots(unsigned idx) const {
    const QZ2DAtomRecord& r = layout.Atom(idx);
    return std::vector<float>(r.slots, r.slots + r.count);
  }
  const QZ2DBondRecord& BondBetween(unsigned a, unsigned b) {
    return layout.Bond(layout.AtomPtr(a)->GetBond(layout.AtomPtr(b))->GetIdx());
  }

  std::unique_ptr<QZGraphMolecule> mol;
  QZ2DLayout layout;
};

struct Point {
  double x, y, z;
};

inline Point Coords(const QZMolBase& mol, unsigned idx) {
  for (QZAtomBase* atom : Atoms(mol))
    if (atom->GetIdx() == idx) {
      double xyz[3];
      mol.GetCoords(atom, xyz);
      return {xyz[0], xyz[1], xyz[2]};
    }
  ADD_FAILURE() << "no atom " << idx;
  return {0, 0, 0};
}

inline double Distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The positions of every atom, in the molecule's atom order.
inline std::vector<Point> AllCoords(const QZMolBase& mol) {
  std::vector<Point> out;
  for (QZAtomBase* atom : Atoms(mol)) {
    double xyz[3];
    mol.GetCoords(atom, xyz);
    out.push_back({xyz[0], xyz[1], xyz[2]});
  }
  return out;
}

// The angle a-centre-b in radians, 0 to π.
inline double Angle(const Point& a, const Point& centre, const Point& b) {
  const double ux = a.x - centre.x, uy = a.y - centre.y, vx = b.x - centre.x, vy = b.y - centre.y;
  return std::acos(std::clamp((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy)), -1.0, 1.0));
}

// Which side of the line through p and q the point lies on: +1, -1 (0 on it).
inline int Side(const Point& p, const Point& q, const Point& point) {
  const double cross = (q.x - p.x) * (point.y - p.y) - (q.y - p.y) * (point.x - p.x);
  return cross > 1e-6 ? 1 : cross < -1e-6 ? -1 : 0;
}

}  // namespace QZChem::Testing
