/*
 * Lays out explicit hydrogens around their atoms in a flat drawing. One pass over the molecule
 * fixes a common bond length, then a short-lived Placer per atom sorts that atom's neighbours into
 * heavy atoms and hydrogens and writes new coordinates straight into the molecule. The numbers of
 * both kinds select a fixed pattern or, for crowded atoms, a gap search that adds each placed
 * hydrogen to the obstacles before the next. The hydrogens' old positions are never used.
 */
#include "chem/perceive/hydrogens_2d.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/geometry.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/internal/plane_vector.h"
#include "system/predicate.h"

namespace QZChem {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

using Plane::Rotated;
using Plane::Scaled;
using Plane::Vec2;

Vec2 RotatedDegrees(Vec2 v, double degrees) {
  return Rotated(v, std::cos(degrees * kRadiansPerDegree), std::sin(degrees * kRadiansPerDegree));
}
// The literals are the cosine and sine, up to rounding, so no trigonometry runs per call: {1, 0}
// becomes about {-0.5, 0.866}.
Vec2 Rotated120(Vec2 v) { return Rotated(v, -0.5000000000000002, 0.8660254037844386); }
Vec2 Rotated180(Vec2 v) { return Rotated(v, -1.0, 7.657137397853899e-16); }
Vec2 Rotated240(Vec2 v) { return Rotated(v, -0.4999999999999996, -0.8660254037844388); }

// The mean length of the bonds between non-hydrogen atoms; 1.0 without such a bond.
double MeanHeavyBondLength(const QZMolBase& mol) {
  double sum = 0.0;
  unsigned count = 0;
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    if (bond->GetBeginAtom()->GetAtomicNum() == 1 || bond->GetEndAtom()->GetAtomicNum() == 1) continue;
    sum += QZGetDistance(mol, bond->GetBeginAtom(), bond->GetEndAtom());
    ++count;
  }
  return count > 0 ? sum / count : 1.0;
}

class Placer {
 public:
  Placer(QZMolBase& mol, QZAtomBase& atom, double scale) : mol_(mol), atom_(atom), scale_(scale) {
    mol.GetCoords(&atom, centre_);
    // Atomic number 0 is admitted explicitly, so such neighbours take up space like heavy atoms.
    const QZSystem::QZOr<QZAtomBase> heavy(QZIsHeavy(), QZHasAtomicNum(0));
    std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
    for (; nbrs->IsValid(); nbrs->Next()) {
      QZAtomBase* x = nbrs->Target();
      if (heavy(*x)) heavy_.push_back(x);
      else if (x->GetAtomicNum() == 1) hydrogens_.push_back(x);
    }
  }

  // Needs at least one hydrogen, since the branches for one and two heavy neighbours write
  // hydrogen 0 without checking.
  bool Place() {
    const std::size_t h = heavy_.size();
    const std::size_t n = hydrogens_.size();
    const Vec2 a = At();
    if (h == 0) {
      // Two hydrogens are bent to 120 degrees instead of facing each other at 180; four get steps
      // of 90.
      const double step = n == 2 ? 120.0 : 360.0 / static_cast<double>(n);
      for (std::size_t i = 0; i < n; ++i) Put(i, a + RotatedDegrees({scale_, 0.0}, static_cast<double>(i) * step));
      return true;
    }
    if (h == 1 && n <= 3) {
      const Vec2 b = PositionOf(heavy_[0]);
      if (n == 1) {
        Put(0, a + Scaled(a - b, scale_));
      } else {
        // u points at the neighbour, so the turns count from the existing bond: two hydrogens at
        // 120 and 240 degrees, a third between them at 180.
        const Vec2 u = Scaled(b - a, scale_);
        Put(0, a + Rotated120(u));
        if (n == 2) {
          Put(1, a + Rotated240(u));
        } else {
          Put(1, a + Rotated180(u));
          Put(2, a + Rotated240(u));
        }
      }
      return true;
    }
    if (h == 2 && n <= 2) {
      const Vec2 w = Scaled((PositionOf(heavy_[0]) - a) + (PositionOf(heavy_[1]) - a), scale_);
      if (n == 1) {
        Put(0, a - w);
      } else {
        const double angle = QZAngle(mol_, heavy_[0], &atom_, heavy_[1]) / kRadiansPerDegree;
        // Half the spread between the two hydrogens: neighbours 120 degrees apart give 30, and 160
        // give 40.
        const double phi = std::fmax(30.0, angle / 4.0);
        Put(0, a - RotatedDegrees(w, phi));
        Put(1, a - RotatedDegrees(w, -phi));
      }
      return true;
    }
    return WidestGaps();
  }

 private:
  Vec2 At() const { return {centre_[0], centre_[1]}; }
  Vec2 PositionOf(const QZAtomBase* atom) const {
    double xyz[3] = {0.0, 0.0, 0.0};
    mol_.GetCoords(atom, xyz);
    return {xyz[0], xyz[1]};
  }
  void Put(std::size_t i, Vec2 p) {
    const double xyz[3] = {p.x, p.y, centre_[2]};
    mol_.SetCoords(hydrogens_[i], xyz);
  }

  // Signed angle in degrees, (-180, 180], from the direction of p to that of q around the centre.
  double SignedAngle(Vec2 p, Vec2 q) const {
    const Vec2 a = At();
    const Vec2 u = a - p;
    const Vec2 v = a - q;
    const double angle = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y) / kRadiansPerDegree;
    // atan2 yields -180 for a negative zero cross product; folding it gives opposite directions a
    // single sign for GapAt's side tests.
    return angle == -180.0 ? 180.0 : angle;
  }

  struct Gap {
    // Negative means no gap found yet; measured sizes are never below 0.
    double size = -1.0;
    Vec2 bound;
  };

  // The gap next to pivot p among the obstacles, on the side away from its nearest one.
  Gap GapAt(std::size_t pivot, const std::vector<Vec2>& obstacles) const {
    // Needs a second obstacle, or nearest stays out of range; WidestGaps ensures this by refusing
    // fewer than two heavy neighbours.
    const Vec2 p = obstacles[pivot];
    std::size_t nearest = obstacles.size();
    double smallest = 0.0;
    for (std::size_t j = 0; j < obstacles.size(); ++j) {
      if (j == pivot) continue;
      const double angle = std::fabs(SignedAngle(p, obstacles[j]));
      if (nearest == obstacles.size() || angle < smallest) {
        nearest = j;
        smallest = angle;
      }
    }
    const double side = SignedAngle(p, obstacles[nearest]);
    if (obstacles.size() == 2) return {std::fabs(side), obstacles[nearest]};
    Gap best;
    for (std::size_t j = 0; j < obstacles.size(); ++j) {
      if (j == pivot || j == nearest) continue;
      const double t = SignedAngle(p, obstacles[j]);
      // Measures the full turn from p away from the nearest obstacle. With p at 0 degrees and
      // others at 100 and 200, the nearest is at +100, so the one at 200 (t = -160) gives a gap of
      // 160.
      const double candidate = side > 0.0 ? (t > 0.0 ? 360.0 - t : -t) : (t < 0.0 ? t + 360.0 : t);
      if (best.size < 0.0 || candidate < best.size) best = {candidate, obstacles[j]};
    }
    return best;
  }

  // Each hydrogen in turn goes into the widest gap between the heavy neighbours and the
  // hydrogens placed so far.
  bool WidestGaps() {
    if (heavy_.size() < 2) return false;
    std::vector<Vec2> obstacles;
    for (const QZAtomBase* x : heavy_) obstacles.push_back(PositionOf(x));
    const std::size_t pivots = obstacles.size();  // placed hydrogens are never pivots
    const Vec2 a = At();
    for (std::size_t i = 0; i < hydrogens_.size(); ++i) {
      Gap widest;
      Vec2 pivot;
      for (std::size_t k = 0; k < pivots; ++k) {
        const Gap gap = GapAt(k, obstacles);
        // Strict comparison: among equal gaps the earliest heavy neighbour wins.
        if (gap.size > widest.size) {
          widest = gap;
          pivot = obstacles[k];
        }
      }
      const Vec2 sum = (a - pivot) + (a - widest.bound);
      Vec2 p;
      // The tolerance is relative to the pivot's distance, so the drawing's units do not matter.
      if (std::hypot(sum.x, sum.y) < 1e-6 * std::hypot(pivot.x - a.x, pivot.y - a.y)) {
        // The gap lies between two opposite neighbours: the hydrogen goes square to them,
        // on the side away from the others.
        const Vec2 d = pivot - a;
        Vec2 square{-d.y, d.x};
        double pull = 0.0;
        for (const Vec2& o : obstacles) pull += (o.x - a.x) * square.x + (o.y - a.y) * square.y;
        // A positive pull means the other obstacles lie on square's side. Neighbours at 0, 90 and
        // 180 degrees send the hydrogen to 270.
        if (pull > 0.0) square = {d.y, -d.x};
        p = a + Scaled(square, scale_);
      } else {
        const Vec2 v = Scaled(sum, scale_);
        // sum points away from the pair, so a gap under 180 needs the reverse direction. For
        // neighbours at 0, 40 and 80 degrees with equal bonds, the gap is 280 and a + v lands in
        // its middle, at 220.
        p = widest.size < 180.0 ? a - v : a + v;
      }
      Put(i, p);
      obstacles.push_back(p);
    }
    return true;
  }

  QZMolBase& mol_;
  const QZAtomBase& atom_;
  double scale_;
  double centre_[3] = {0.0, 0.0, 0.0};
  std::vector<QZAtomBase*> heavy_;
  std::vector<QZAtomBase*> hydrogens_;
};

}  // namespace

bool QZPlace2DHydrogens(QZMolBase& mol) {
  if (mol.GetDimension() != 2) return false;
  // Computed once, before anything moves, so all atoms share one length.
  const double scale = 0.75 * MeanHeavyBondLength(mol);
  bool all = true;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase& atom = *atoms->Target();
    if (atom.GetAtomicNum() <= 1 || atom.GetExplicitHCount() == 0) continue;
    // The non-short-circuiting &= still runs Place for later atoms after one has failed.
    all &= Placer(mol, atom, scale).Place();
  }
  QZClearMDLBondStereoMarks(mol);
  return all;
}

}  // namespace QZChem
