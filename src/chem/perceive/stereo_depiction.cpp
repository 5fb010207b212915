/*
 * Checks whether a 2D drawing shows the stereo stored on atoms and bonds, and moves neighbours in
 * the plane where it does not. The checks read coordinates without changing them, and the repairs
 * lean on them throughout: to pick the centres and bonds that need work, to accept or reject a
 * trial position beside a bond, and to give the final answer. Repairs write straight into the
 * molecule, so one move can disturb a centre handled before it, and the closing check therefore
 * goes over the whole molecule again. Angles are turned from radians into degrees before they meet
 * a limit.
 */
#include "chem/perceive/stereo_depiction.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_helpers.h"
#include "chem/model/atom_walk.h"
#include "chem/model/bond.h"
#include "chem/model/geometry.h"
#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/internal/plane_vector.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kOverlapTolerance = 0.01;  // squared distance for hydrogens, degrees for angles

std::vector<QZAtomBase*> Neighbours(const QZAtomBase& atom) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) out.push_back(nbrs->Target());
  return out;
}

// The molecule-wide part shared by both checks: no atoms pass, another dimension than 2
// warns and fails.
bool DrawnIn2D(const QZMolBase& mol, const char* caller) {
  if (mol.GetDimension() == 2) return true;
  QZGlobalErrorHandler.Warning("%s : molecule has to have 2D coordinates!", caller);
  return false;
}

using Plane::Vec2;

Vec2 PositionOf(const QZMolBase& mol, const QZAtomBase* atom) {
  double xyz[3] = {0.0, 0.0, 0.0};
  mol.GetCoords(atom, xyz);
  return {xyz[0], xyz[1]};
}

// Writes z as 0, so an atom moved by a repair lands in the drawing plane whatever z it had.
void Put(QZMolBase& mol, const QZAtomBase* atom, Vec2 p) {
  const double xyz[3] = {p.x, p.y, 0.0};
  mol.SetCoords(atom, xyz);
}

// p turned anticlockwise about centre by the angle of the given cosine and sine.
Vec2 TurnedAbout(Vec2 centre, Vec2 p, double c, double s) { return centre + Plane::Rotated(p - centre, c, s); }

// An exact comparison: an arm of no length has no direction and takes the special path in
// Separate, while a very short arm is still turned normally.
bool IsDegenerate(Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

// Separates two neighbours g and m of centre c that share a direction from it (or one
// of which lies on it), g coming after m in atom order; turn is in degrees.
void Separate(QZMolBase& mol, QZAtomBase* c, QZAtomBase* g, QZAtomBase* m, double turn) {
  const Vec2 at = PositionOf(mol, c);
  const Vec2 pg = PositionOf(mol, g);
  const Vec2 pm = PositionOf(mol, m);
  const Vec2 tg{pg.x - at.x, pg.y - at.y};
  const Vec2 tm{pm.x - at.x, pm.y - at.y};
  const double cosine = std::cos(turn / kDegreesPerRadian);
  const double sine = std::sin(turn / kDegreesPerRadian);
  // An atom drawn on the centre cannot be turned about it: it alone is put along its
  // partner's arm (one unit along x when both lie on the centre) and then turned.
  if (IsDegenerate(tg) || IsDegenerate(tm)) {
    // When both lie on the centre, g is the one moved, since it is tested first; m's arm is then
    // zero as well and the start becomes one unit along x. With the centre at (2, 3) and a turn of
    // 20 degrees, g ends near (2.94, 3.34).
    QZAtomBase* moved = IsDegenerate(tg) ? g : m;
    const Vec2 arm = IsDegenerate(tg) ? tm : tg;
    const Vec2 start = IsDegenerate(arm) ? Vec2{at.x + 1.0, at.y} : Vec2{at.x + arm.x, at.y + arm.y};
    Put(mol, moved, TurnedAbout(at, start, cosine, sine));
    return;
  }
  const QZBondBase* cg = c->GetBond(g);
  const QZBondBase* cm = c->GetBond(m);
  // With both bonds in a ring, a whole side cannot swing without taking ring atoms along, so g
  // moves alone. Otherwise g's side turns, unless g's bond is the ring bond, in which case m's
  // side turns instead. A missing bond counts as not in a ring.
  const bool ringG = cg != nullptr && cg->IsInRing();
  const bool ringM = cm != nullptr && cm->IsInRing();
  std::vector<QZAtomBase*> moved;
  if (ringG && ringM) {
    moved.push_back(g);
  } else {
    std::unique_ptr<QZAtomIter> side(QZCollectAtomsBreadthFirst(c, ringG ? m : g, 0));
    for (; side->IsValid(); side->Next()) moved.push_back(side->Target());
  }
  for (QZAtomBase* atom : moved) Put(mol, atom, TurnedAbout(at, PositionOf(mol, atom), cosine, sine));
}

void RepairAtom(QZMolBase& mol, QZAtomBase* c) {
  const std::vector<QZAtomBase*> nbrs = Neighbours(*c);
  for (QZAtomBase* g : nbrs) {
    // The turn grows by 10 degrees for each lower-index neighbour met, before the test, so the
    // first pair uses 20 degrees and the next 30. Take three non-ring neighbours 1, 2 and 3, all
    // drawn along x and met in that order: 2 turns to 20 degrees; 3 turns to 20 because of 1,
    // meets 2 there and turns a further 30 to 50.
    double turn = 10.0;
    for (QZAtomBase* m : nbrs) {
      if (m->GetIdx() >= g->GetIdx()) continue;
      turn += 10.0;
      // Read afresh for each pair, because Separate may have moved g or m in an earlier round.
      const Vec2 at = PositionOf(mol, c);
      const Vec2 pg = PositionOf(mol, g);
      const Vec2 pm = PositionOf(mol, m);
      const Vec2 tg{pg.x - at.x, pg.y - at.y};
      const Vec2 tm{pm.x - at.x, pm.y - at.y};
      if (IsDegenerate(tg) || IsDegenerate(tm) || Plane::UnsignedAngle(tm, tg) * kDegreesPerRadian < kOverlapTolerance)
        Separate(mol, c, g, m, turn);
    }
  }
}

// A bond end's substituents: terminal atoms at the front, as met, the others after them
// in neighbour order.
std::vector<QZAtomBase*> SideList(const QZAtomBase& end, const QZAtomBase* other) {
  std::vector<QZAtomBase*> side;
  for (QZAtomBase* nbr : Neighbours(end)) {
    if (nbr == other) continue;
    // Inserting at the front reverses the terminal atoms: T1, X, T2 becomes T2, T1, X. They are
    // tried first because TryTurns moves a single atom, and a terminal one has nothing further
    // attached that would be left behind.
    if (nbr->GetExplicitDegree() == 1) side.insert(side.begin(), nbr);
    else side.push_back(nbr);
  }
  return side;
}

// Turns a about pivot p by up to 120 degrees either way (bond b, other end q), keeping the
// first position at which the bond is drawn right and a-p-q is neither straight nor folded.
bool TryTurns(QZMolBase& mol, const QZBondBase& bond, QZAtomBase* a, QZAtomBase* p, QZAtomBase* q) {
  // Cosine and sine of 30, -30, 60, -60, 90, -90, 120 and -120 degrees, so the smallest turn that
  // works wins.
  static constexpr std::array<std::array<double, 2>, 8> kTurns{{{0.866025, 0.5},
                                                                {0.866025, -0.5},
                                                                {0.5, 0.866025},
                                                                {0.5, -0.866025},
                                                                {0.0, 1.0},
                                                                {0.0, -1.0},
                                                                {-0.5, 0.866025},
                                                                {-0.5, -0.866025}}};
  double saved[3] = {0.0, 0.0, 0.0};
  mol.GetCoords(a, saved);
  const Vec2 start{saved[0], saved[1]};
  const Vec2 pivot = PositionOf(mol, p);
  for (const auto& [c, s] : kTurns) {
    // Each trial turns the starting position, not the previous trial, so the angles do not add up.
    Put(mol, a, TurnedAbout(pivot, start, c, s));
    const double angle = QZAngle(mol, a, p, q) * kDegreesPerRadian;
    if (angle > 5.0 && angle < 175.0 && QZBondHasCorrectStereoDepiction(bond)) return true;
  }
  // No turn worked: the atom goes back to its saved coordinates, z included, and the drawing is as
  // it was.
  mol.SetCoords(a, saved);
  return false;
}

void RepairBond(QZMolBase& mol, const QZBondBase& bond) {
  QZAtomBase* begin = bond.GetBeginAtom();
  QZAtomBase* end = bond.GetEndAtom();
  const std::vector<QZAtomBase*> beginSide = SideList(*begin, end);
  const std::vector<QZAtomBase*> endSide = SideList(*end, begin);
  if (beginSide.empty() || endSide.empty()) return;
  // An end with a single substituent is tried first. One that has a double bond of its own is
  // passed over here, though the loops below may still turn it.
  if (beginSide.size() == 1 && !QZAtomHasDoubleBond(*beginSide.front()) &&
      TryTurns(mol, bond, beginSide.front(), begin, end))
    return;
  if (endSide.size() == 1 && !QZAtomHasDoubleBond(*endSide.front()) &&
      TryTurns(mol, bond, endSide.front(), end, begin))
    return;
  for (QZAtomBase* a : beginSide)
    if (TryTurns(mol, bond, a, begin, end)) break;
  // TryTurns succeeds just when this check passes, so the test tells whether the loop above found
  // a position; the other end is turned only if it did not.
  if (QZBondHasCorrectStereoDepiction(bond)) return;
  for (QZAtomBase* a : endSide)
    if (TryTurns(mol, bond, a, end, begin)) break;
}

}  // namespace

bool QZAtomHasCorrectStereoDepiction(const QZAtomBase& atom) {
  const std::vector<QZAtomBase*> nbrs = Neighbours(atom);
  if (nbrs.empty() || atom.GetStereo(nbrs, StereoKind::Atom) == StereoValue::None) return true;
  const QZMolBase& mol = *atom.GetParent();
  for (std::size_t i = 0; i < nbrs.size(); ++i) {
    if (nbrs[i]->GetAtomicNum() == 1 && QZGetDistance2(mol, &atom, nbrs[i]) < kOverlapTolerance) return false;
    for (std::size_t j = i + 1; j < nbrs.size(); ++j)
      if (QZAngle(mol, nbrs[i], &atom, nbrs[j]) * kDegreesPerRadian < kOverlapTolerance) return false;
  }
  return true;
}

bool QZHasCorrectAtomStereoDepiction(const QZMolBase& mol) {
  if (mol.NumAtoms() == 0) return true;
  if (!DrawnIn2D(mol, "QZHasCorrectAtomStereoDepiction")) return false;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms(QZHasAtomStereoSpecified(StereoKind::Atom)));
  for (; atoms->IsValid(); atoms->Next())
    if (!QZAtomHasCorrectStereoDepiction(*atoms->Target())) return false;
  return true;
}

bool QZBondHasCorrectStereoDepiction(const QZBondBase& bond) {
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  const QZMolBase& mol = *begin->GetParent();
  for (QZAtomBase* n1 : Neighbours(*begin)) {
    if (n1 == end) continue;
    for (QZAtomBase* n2 : Neighbours(*end)) {
      if (n2 == begin) continue;
      const unsigned value = bond.GetStereo({n1, n2}, StereoKind::Bond);
      if (value != StereoValue::Cis && value != StereoValue::Trans) continue;
      const double dihedral = QZAbsDihedral(mol, n1, begin, end, n2) * kDegreesPerRadian;
      if (value == StereoValue::Cis ? dihedral > 1.0 : dihedral < 179.0) return false;
    }
  }
  return true;
}

bool QZHasCorrectBondStereoDepiction(const QZMolBase& mol) {
  if (mol.NumAtoms() == 0) return true;
  if (!DrawnIn2D(mol, "QZHasCorrectBondStereoDepiction")) return false;
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds(QZHasBondStereoSpecified(StereoKind::Bond)));
  for (; bonds->IsValid(); bonds->Next())
    if (!QZBondHasCorrectStereoDepiction(*bonds->Target())) return false;
  return true;
}

bool QZRepairAtomStereoDepiction(QZMolBase& mol) {
  if (mol.NumAtoms() != 0 && mol.GetDimension() == 2) {
    // Separate reads the bonds' ring flags to decide which side may turn, so they must be assigned
    // before the first repair.
    QZAssignRingFlags(mol);
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms(QZHasAtomStereoSpecified(StereoKind::Atom)));
    for (; atoms->IsValid(); atoms->Next())
      if (!QZAtomHasCorrectStereoDepiction(*atoms->Target())) RepairAtom(mol, atoms->Target());
  }
  return QZHasCorrectAtomStereoDepiction(mol);
}

bool QZRepairBondStereoDepiction(QZMolBase& mol) {
  if (mol.NumAtoms() != 0 && mol.GetDimension() == 2) {
    std::unique_ptr<QZBondIter> bonds(mol.GetBonds(QZHasBondStereoSpecified(StereoKind::Bond)));
    for (; bonds->IsValid(); bonds->Next())
      if (!QZBondHasCorrectStereoDepiction(*bonds->Target())) RepairBond(mol, *bonds->Target());
  }
  return QZHasCorrectBondStereoDepiction(mol);
}

}  // namespace QZChem
