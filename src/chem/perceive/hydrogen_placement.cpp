/*
 * Finds positions for hydrogens that still lie exactly on their parent atom. QZPlaceHydrogens3D
 * files the terminal oxygens and sulfurs by position, then one HydrogenPlacer completes the atoms
 * in turn. Place splits the neighbours into known points and unplaced hydrogens, then builds up
 * from none, one, two or three known points, with the hybridisation choosing the geometry.
 * Hydrogens placed on one atom serve as known points for atoms handled later, so the order of the
 * atoms can affect the result.
 */
#include "chem/perceive/hydrogen_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/geometry3d.h"
#include "chem/perceive/hybridization.h"
#include "chem/perceive/internal/point_grid.h"
#include "chem/model/vec3.h"

namespace QZChem {

using namespace Geometry;

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// How far (Angstrom) an acceptor may be to orient a polar hydrogen, per axis and in all.
constexpr double kAcceptorReach = 3.0;

Vec3 Position(const QZMolBase& mol, const QZAtomBase& atom) {
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  mol.GetCoords(&atom, xyz);
  return Load(xyz);
}

// The comparison is exact because an unplaced hydrogen carries a copy of its parent's coordinates.
// A NaN coordinate equals nothing, so such a neighbour counts as placed.
bool SamePosition(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void Move(QZMolBase& mol, QZAtomBase& atom, const Vec3& p) {
  double xyz[3];
  Store(xyz, p);
  mol.SetCoords(&atom, xyz);
}

bool HasHydrogenNeighbour(const QZAtomBase& atom) {
  for (const QZNbrLink& link : QZAtomNbrs(atom))
    if (link.nbr != nullptr && link.nbr->GetAtomicNum() == 1) return true;
  return false;
}

std::vector<QZAtomBase*> Neighbours(const QZAtomBase& atom) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (nbrs->Target() != nullptr) out.push_back(nbrs->Target());
  return out;
}

unsigned BondOrder(const QZAtomBase& a, const QZAtomBase& b) {
  const QZBondBase* bond = a.GetBond(&b);
  return bond != nullptr ? bond->GetOrder() : 0;
}

// The terminal oxygens and sulfurs that can orient a polar hydrogen, filed by position
// (they are never moved). A position with a coordinate that is not a number passes the
// reach test, so such acceptors are always candidates.
class Acceptors {
 public:
  // The grid gets slightly more than the reach, so it only preselects; AcceptorDirection applies
  // the exact limit. Since Place moves hydrogens alone, the filed positions stay valid throughout
  // the run.
  Acceptors(const QZMolBase& mol, std::vector<QZAtomBase*> atoms)
      : atoms_(std::move(atoms)), grid_(kAcceptorReach + 0.1, atoms_.size()) {
    for (std::uint32_t i = 0; i < atoms_.size(); ++i) {
      float xyz[3] = {0.0f, 0.0f, 0.0f};
      mol.GetCoords(atoms_[i], xyz);
      if (std::isnan(xyz[0]) || std::isnan(xyz[1]) || std::isnan(xyz[2]))
        alwaysNear_.push_back(i);
      else
        grid_.Add(i, xyz);
    }
    grid_.Seal();
  }

  QZAtomBase* operator[](std::uint32_t i) const { return atoms_[i]; }

  // In list order, the acceptors that may lie within reach of origin on every axis; all
  // of them for an origin that is not finite.
  void Near(const Vec3& origin, std::vector<std::uint32_t>& out) const {
    out.clear();
    const double xyz[3] = {origin.x, origin.y, origin.z};
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) {
      for (std::uint32_t i = 0; i < atoms_.size(); ++i) out.push_back(i);
      return;
    }
    grid_.ForEachNear(xyz, [&](std::uint32_t i) { out.push_back(i); });
    out.insert(out.end(), alwaysNear_.begin(), alwaysNear_.end());
    // Sorting merges the grid's hits with the NaN ones back into list order, which decides ties:
    // of two equally distant acceptors the earlier one wins.
    std::sort(out.begin(), out.end());
  }

 private:
  std::vector<QZAtomBase*> atoms_;
  Perceive::PointGrid grid_;
  std::vector<std::uint32_t> alwaysNear_;
};

// One atom's completion: its parent position, the neighbours already placed and the
// hydrogens still on the parent.
class HydrogenPlacer {
 public:
  HydrogenPlacer(QZMolBase& mol, const Acceptors& acceptors) : mol_(mol), acceptors_(acceptors) {}

  // False when the atom cannot be completed.
  bool Place(QZAtomBase& atom) {
    if (!HasHydrogenNeighbour(atom)) return true;  // nothing to place
    atom_ = &atom;
    origin_ = Position(mol_, atom);
    points_.clear();
    unplaced_.clear();
    QZAtomBase* reference = nullptr;
    for (const QZNbrLink& link : QZAtomNbrs(atom)) {
      if (link.nbr == nullptr) continue;
      QZAtomBase* nbr = link.nbr;
      const Vec3 p = Position(mol_, *nbr);
      // A heavy neighbour on the same spot as the parent goes into neither list, as it gives no
      // direction to build from.
      if (!SamePosition(p, origin_)) {
        points_.push_back(p);
        reference = nbr;
      } else if (nbr->GetAtomicNum() == 1) {
        unplaced_.push_back(nbr);
      }
    }
    if (unplaced_.empty()) return true;
    // The constructions reach four neighbours at most. After this test, two known points leave at
    // most two hydrogens to place, and three leave one.
    if (points_.size() + unplaced_.size() > 4) return false;
    code_ = atom.GetHyb() != 0 ? atom.GetHyb() : QZAtomHybridizationFromGraph(atom);
    length_ = QZIdealHydrogenBondLength(atom, code_);
    next_ = 0;

    if (points_.empty()) {
      // With nothing to orient by, the first hydrogen goes along x and becomes the reference for
      // the second. For a lone water the oxygen's first hydrogen lands 0.95 along x; the second
      // finds no torsion reference and is set by the 104.5 degree angle alone.
      const Vec3 first = origin_ + Vec3{length_, 0.0, 0.0};
      if (PlaceNext(first)) return true;
      points_.push_back(first);
      reference = unplaced_[0];
    }
    if (points_.size() == 1) {
      const std::optional<Vec3> p = SecondPoint(*reference);
      if (!p) return false;
      if (PlaceNext(*p)) return true;
      points_.push_back(*p);
    }
    if (points_.size() == 2) return FromTwo();
    return code_ == 3 && FromThree();
  }

 private:
  // Moves the next unplaced hydrogen; true when none is left.
  bool PlaceNext(const Vec3& p) {
    Move(mol_, *unplaced_[next_++], p);
    return next_ == unplaced_.size();
  }

  // A hydrogen beside one placed neighbour r (position points_[0]).
  std::optional<Vec3> SecondPoint(const QZAtomBase& r) {
    double out[3], a[3], rp[3];
    Store(a, origin_);
    Store(rp, points_[0]);
    if (code_ == 1) return origin_ + length_ * Unit(origin_ - points_[0]);
    if (code_ != 2 && code_ != 3) return std::nullopt;
    const double angle = QZIdealHydrogenAngle(*atom_, r, code_);
    // An sp2 atom is oriented by the substituents of r. An sp3 atom tries a nearby acceptor first
    // and falls back on the substituents. If neither gives a direction, only the angle and length
    // are fixed.
    std::optional<Vec3> torsion = code_ == 2 ? Sp2Reference(r) : AcceptorDirection(r);
    if (code_ == 3 && !torsion) torsion = Sp3Reference(r);
    if (torsion) {
      double t[3];
      Store(t, *torsion);
      QZPlacePointAtAngleTorsion(out, a, rp, t, angle, length_);
    } else {
      QZPlacePointAtAngle(out, a, rp, angle, length_);
    }
    return Load(out);
  }

  bool FromTwo() {
    double out[3], a[3], first[3], second[3];
    Store(a, origin_);
    Store(first, points_[0]);
    Store(second, points_[1]);
    if (code_ == 2) {
      // A planar atom has room for one more neighbour here, so the answer is false if another
      // hydrogen is still waiting.
      QZPlacePointOnBisector(out, a, first, second, length_);
      return PlaceNext(Load(out));
    }
    if (code_ != 3) return false;
    // Both remaining corners are built from the same two points, with the neighbours swapped for
    // the second. A methyl group gets its first hydrogen from SecondPoint and its other two here.
    QZPlacePointTetrahedral(out, a, second, first, length_);
    if (PlaceNext(Load(out))) return true;
    QZPlacePointTetrahedral(out, a, first, second, length_);
    return PlaceNext(Load(out));
  }

  bool FromThree() {
    double out[3], a[3], n1[3], n2[3], n3[3];
    Store(a, origin_);
    Store(n1, points_[0]);
    Store(n2, points_[1]);
    Store(n3, points_[2]);
    QZPlacePointOnPlaneNormal(out, a, n1, n2, n3, length_);
    return PlaceNext(Load(out));
  }

  // A hydroxyl or thiol hydrogen turns toward the nearest terminal oxygen or sulfur
  // within reach.
  std::optional<Vec3> AcceptorDirection(const QZAtomBase& r) const {
    const unsigned z = atom_->GetAtomicNum();
    if ((z != 8 && z != 16) || r.GetAtomicNum() == 1) return std::nullopt;
    std::optional<Vec3> best;
    double bestDistance = 0.0;
    acceptors_.Near(origin_, near_);
    for (const std::uint32_t i : near_) {
      const QZAtomBase* acceptor = acceptors_[i];
      if (acceptor == atom_ || acceptor == &r) continue;
      const Vec3 offset = Position(mol_, *acceptor) - origin_;
      // The cheap test per axis comes first, the true distance after it: an offset of (2, 2, 2)
      // passes on each axis but has a squared length of 12, above the limit of 9, and is dropped.
      if (std::fabs(offset.x) > kAcceptorReach || std::fabs(offset.y) > kAcceptorReach ||
          std::fabs(offset.z) > kAcceptorReach)
        continue;
      const double d2 = Dot(offset, offset);
      if (d2 > kAcceptorReach * kAcceptorReach || (best && d2 >= bestDistance)) continue;
      best = offset;
      bestDistance = d2;
    }
    return best;
  }

  std::optional<Vec3> Sp3Reference(const QZAtomBase& r) const {
    const Vec3 rp = Position(mol_, r);
    const std::vector<QZAtomBase*> around = Neighbours(r);
    // With fewer than four neighbours on r, an acceptor there takes precedence over the anti rule,
    // so the hydrogen turns toward it.
    if (r.GetDegree() < 4) {
      for (const QZAtomBase* s : around)
        if (s != atom_ && QZIsAcceptorLikeAtom(*s)) return Position(mol_, *s) - rp;
    }
    // A methyl hydrogen on an aromatic ring stands perpendicular to the ring.
    if (atom_->GetAtomicNum() == 6 && r.GetAtomicNum() == 6 && r.IsAromatic()) {
      std::vector<Vec3> placed;
      for (const QZAtomBase* s : around) {
        if (s == atom_) continue;
        const Vec3 p = Position(mol_, *s);
        if (!SamePosition(p, rp)) placed.push_back(p);
      }
      // The two ring bonds span the ring plane, so their cross product is its normal. With any
      // other number of placed neighbours the anti rule below applies.
      if (placed.size() == 2) return Cross(placed[0] - rp, placed[1] - rp);
    }
    // Otherwise anti to R's first other neighbour, a heavy one if there is one.
    const QZAtomBase* anti = nullptr;
    for (const QZAtomBase* s : around) {
      if (s == atom_) continue;
      if (anti == nullptr) anti = s;
      if (s->GetAtomicNum() != 1) {
        anti = s;
        break;
      }
    }
    if (anti == nullptr) return std::nullopt;
    const Vec3 p = Position(mol_, *anti);
    if (SamePosition(p, rp)) return std::nullopt;
    // This vector points away from the neighbour, the reverse of the p - rp used for acceptors,
    // which puts the hydrogen on the opposite side.
    return rp - p;
  }

  std::optional<Vec3> Sp2Reference(const QZAtomBase& r) const {
    const Vec3 rp = Position(mol_, r);
    const std::vector<QZAtomBase*> around = Neighbours(r);
    unsigned doubles = 0;
    for (const QZAtomBase* s : around) doubles += BondOrder(r, *s) == 2 ? 1 : 0;
    if (r.GetAtomicNum() == 6 && around.size() == 2 && doubles == 2) {
      // An allene centre: the hydrogen lies in the plane normal to the far end's plane.
      const QZAtomBase* s = around[0] == atom_ ? around[1] : around[0];
      const Vec3 sp = Position(mol_, *s);
      for (const QZAtomBase* f : Neighbours(*s)) {
        if (f == &r) continue;
        const Vec3 fp = Position(mol_, *f);
        // The cross product of the axis and a far substituent is normal to the far plane.
        // Substituents still lying on the far atom are skipped, since they span no plane.
        if (!SamePosition(fp, sp)) return Cross(rp - sp, fp - sp);
      }
      return std::nullopt;
    }
    // An acceptor ends the search at once, as the oxygen of an amide does for the NH hydrogens;
    // without one, the last placed neighbour is used.
    std::optional<Vec3> last;
    for (const QZAtomBase* s : around) {
      if (s == atom_) continue;
      const Vec3 p = Position(mol_, *s);
      if (SamePosition(p, rp)) continue;
      if (QZIsAcceptorLikeAtom(*s)) return p - rp;
      last = p - rp;
    }
    return last;
  }

  QZMolBase& mol_;
  const Acceptors& acceptors_;
  // A buffer reused between calls and changed inside const methods, so one placer must not serve
  // two threads at once.
  mutable std::vector<std::uint32_t> near_;  // the acceptors worth a look
  QZAtomBase* atom_ = nullptr;
  Vec3 origin_;
  std::vector<Vec3> points_;
  std::vector<QZAtomBase*> unplaced_;
  std::size_t next_ = 0;
  unsigned code_ = 0;
  double length_ = 0.0;
};

}  // namespace

double QZIdealHydrogenAngle(const QZAtomBase& a, const QZAtomBase& x, unsigned hybridization) {
  // These values apply only to atoms with two neighbours, where x is the one already placed. A
  // thiol gets 102 degrees whatever x is, but an sp3 hydroxyl on carbon falls through to 109.5,
  // since 104.5 needs x to be hydrogen.
  if (a.GetDegree() == 2) {
    const unsigned z = a.GetAtomicNum();
    if (z == 7 && BondOrder(a, x) == 2) return 112.0 * kDegree;
    if (z == 8 && x.GetAtomicNum() == 1) return 104.5 * kDegree;
    if (z == 15 && BondOrder(a, x) == 2) return 103.0 * kDegree;
    if (z == 16) return 102.0 * kDegree;
  }
  return (hybridization == 3 ? 109.5 : 120.0) * kDegree;
}

double QZIdealHydrogenBondLength(const QZAtomBase& x, unsigned hybridization) {
  switch (x.GetAtomicNum()) {
    case 1: return 0.75;
    case 3: case 53: case 77: return 1.6;   // Li, I, Ir
    case 5: return 1.2;
    // Carbon is the one element whose length depends on hybridisation; elements not listed get
    // 1.5.
    case 6: return hybridization == 1 ? 1.06 : hybridization == 2 ? 1.08 : 1.10;
    case 7: return 1.0;
    case 8: return 0.95;
    case 9: return 0.9;
    case 11: return 1.89;
    case 14: return 1.48;
    case 15: return 1.42;
    case 16: return 1.3;
    case 17: return 1.27;
    case 26: case 78: return 1.61;  // Fe, Pt
    case 30: return 1.62;
    case 32: return 1.53;
    case 33: return 1.52;
    case 34: return 1.46;
    case 35: return 1.4;
    case 42: case 75: return 1.68;  // Mo, Re
    case 45: return 1.58;
    case 52: return 1.7;
    case 73: return 1.77;
    case 74: return 1.73;
    case 76: return 1.66;
    default: return 1.5;
  }
}

// Degree includes implicit hydrogens, so a hydroxyl oxygen outside a ring has degree 2 and does
// not qualify, while a carbonyl oxygen does. A neutral ring oxygen, as in furan, qualifies through
// the second test.
bool QZIsAcceptorLikeAtom(const QZAtomBase& atom) {
  switch (atom.GetAtomicNum()) {
    case 7:
      return atom.IsInRing() && atom.GetDegree() == 2 && atom.GetFormalCharge() <= 0;
    case 8: case 16: case 34: case 52:
      return atom.GetDegree() == 1 || (atom.IsInRing() && atom.GetFormalCharge() == 0);
    default:
      return false;
  }
}

bool QZPlaceHydrogens3D(QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  std::vector<QZAtomBase*> acceptors;
  {
    std::unique_ptr<QZAtomIter> iter(mol.GetAtoms());
    for (; iter->IsValid(); iter->Next()) {
      QZAtomBase* atom = iter->Target();
      atoms.push_back(atom);
      const unsigned z = atom->GetAtomicNum();
      // Narrower than QZIsAcceptorLikeAtom: ring atoms, nitrogen, selenium and tellurium do not
      // attract hydrogens from a distance.
      if ((z == 8 || z == 16) && atom->GetDegree() == 1) acceptors.push_back(atom);
    }
  }
  const Acceptors filed(mol, std::move(acceptors));
  HydrogenPlacer placer(mol, filed);
  bool ok = true;
  // A failure does not stop the loop. Later atoms are still completed, and hydrogens already moved
  // on the failing atom keep their new positions.
  for (QZAtomBase* atom : atoms)
    if (!placer.Place(*atom)) ok = false;
  return ok;
}

}  // namespace QZChem
