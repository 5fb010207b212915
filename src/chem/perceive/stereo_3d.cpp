#include "chem/perceive/stereo_3d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/geometry.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/perception_predicates.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

constexpr double Degrees(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A torsion of the neighbours of a centre decides its handedness only away from the
// plane: at 165 degrees or more, or 15 or less, the centre is (locally) flat.
constexpr double kFlatTorsion = Degrees(165.0);
constexpr double kEclipsedTorsion = Degrees(15.0);
// Cis and trans limits of a double bond's torsion.
constexpr double kCisLimit = Degrees(30.0);
constexpr double kTransLimit = Degrees(150.0);
// A double-bond substituent must leave the bond's line by more than this angle.
constexpr double kCollinearAngle = Degrees(5.0);
// Atoms closer than this (squared, in square ångström) sit on one point.
constexpr double kSamePoint2 = 1e-6;

void ClearStereo(QZAtomBase& atom) { atom.SetStereo({}, StereoKind::Atom, StereoValue::None); }
void ClearStereo(QZBondBase& bond) { bond.SetStereo({}, StereoKind::Bond, StereoValue::None); }

bool DecidesHandedness(double torsion) {
  const double size = std::fabs(torsion);
  return size > kEclipsedTorsion && size < kFlatTorsion;
}

enum class CentreResult { Set, Exempt, Flat };

// The configuration of one centre from its neighbours' positions.
CentreResult CentreFromGeometry(const QZMolBase& mol, QZAtomBase& centre) {
  std::vector<QZAtomBase*> nbrs;
  {
    std::unique_ptr<QZAtomIter> it(centre.GetAtoms());
    for (; it->IsValid(); it->Next()) nbrs.push_back(it->Target());
  }
  if (nbrs.size() < 3 || nbrs.size() > 4) {
    ClearStereo(centre);
    return CentreResult::Exempt;
  }
  // Heavy atoms first, then hydrogens, each by index.
  std::stable_sort(nbrs.begin(), nbrs.end(), [](const QZAtomBase* a, const QZAtomBase* b) {
    const bool ha = a->GetAtomicNum() == 1, hb = b->GetAtomicNum() == 1;
    if (ha != hb) return hb;
    return a->GetIdx() < b->GetIdx();
  });
  const double first = QZDihedral(mol, nbrs[0], &centre, nbrs[1], nbrs[2]);
  if (DecidesHandedness(first)) {
    centre.SetStereo(nbrs, StereoKind::Atom, first > 0.0 ? StereoValue::Clockwise : StereoValue::Anticlockwise);
    return CentreResult::Set;
  }
  // The first three lie in a plane with the centre: a heavy fourth lies off it, on the
  // side the third would take, so its torsion gives the opposite value.
  if (nbrs.size() == 4 && nbrs[3]->GetAtomicNum() != 1) {
    const double fourth = QZDihedral(mol, nbrs[0], &centre, nbrs[1], nbrs[3]);
    if (DecidesHandedness(fourth)) {
      centre.SetStereo(nbrs, StereoKind::Atom, fourth > 0.0 ? StereoValue::Anticlockwise : StereoValue::Clockwise);
      return CentreResult::Set;
    }
  }
  ClearStereo(centre);
  return CentreResult::Flat;
}

// A flat nitrogen is expected: one that inverts, or one whose lone pair is conjugated.
bool FlatIsExpected(const QZAtomBase& atom) {
  return QZIsInvertibleNitrogen()(atom) || (atom.GetAtomicNum() == 7 && QZHasAlphaBetaUnsat(true)(atom));
}

// The first neighbour of `at` (in its neighbour order), other than `other`, that lies off
// the line of the bond at-other.
QZAtomBase* OffLineNeighbour(const QZMolBase& mol, const QZAtomBase& at, const QZAtomBase& other) {
  std::unique_ptr<QZAtomIter> nbrs(at.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    QZAtomBase* nbr = nbrs->Target();
    if (nbr == &other || !(QZGetDistance2(mol, &at, nbr) > kSamePoint2)) continue;
    const double angle = QZAngle(mol, nbr, &at, &other);
    if (angle > kCollinearAngle && angle < std::numbers::pi - kCollinearAngle) return nbr;
  }
  return nullptr;
}

void BondFromGeometry(const QZMolBase& mol, QZBondBase& bond) {
  QZAtomBase* begin = bond.GetBeginAtom();
  QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr || !(QZGetDistance2(mol, begin, end) >= kSamePoint2)) return;
  QZAtomBase* atBegin = OffLineNeighbour(mol, *begin, *end);
  QZAtomBase* atEnd = OffLineNeighbour(mol, *end, *begin);
  if (atBegin == nullptr || atEnd == nullptr) return;
  const double torsion = QZAbsDihedral(mol, atBegin, begin, end, atEnd);
  if (torsion < kCisLimit)
    bond.SetStereo({atBegin, atEnd}, StereoKind::Bond, StereoValue::Cis);
  else if (torsion > kTransLimit)
    bond.SetStereo({atBegin, atEnd}, StereoKind::Bond, StereoValue::Trans);
}

}  // namespace

std::vector<bool> QZAtomStereoCentres(QZMolBase& mol) {
  QZPerceiveChirality(mol, false);
  std::vector<bool> centres(mol.GetMaxAtomIdx(), false);
  {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (atoms->Target()->IsChiral() && atoms->Target()->GetIdx() < centres.size())
        centres[atoms->Target()->GetIdx()] = true;
  }
  // Atoms whose configuration comes from their ring (cis/trans across a ring).
  std::unique_ptr<QZAtomIter> ring(QZGetRingStereoAtoms(mol));
  for (; ring->IsValid(); ring->Next())
    if (ring->Target()->GetIdx() < centres.size()) centres[ring->Target()->GetIdx()] = true;
  return centres;
}

bool QZ3DToAtomStereo(QZMolBase& mol) {
  if (mol.GetDimension() != 3) return false;
  if (mol.IsPerceivedChain(PerceivedFlag::AtomStereo)) return true;
  mol.SetPerceived(PerceivedFlag::AtomStereo, true);
  const std::vector<bool> centres = QZAtomStereoCentres(mol);
  bool allDone = true;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    const unsigned idx = atom->GetIdx();
    if (idx >= centres.size() || !centres[idx]) {
      ClearStereo(*atom);
      continue;
    }
    if (CentreFromGeometry(mol, *atom) != CentreResult::Flat || FlatIsExpected(*atom)) continue;
    const char* title = mol.GetTitle();
    QZSystem::QZGlobalErrorHandler.Warning(
        "QZ3DToAtomStereo is unable to perceive atom stereo from a flat geometry on atom %d of molecule '%s'",
        static_cast<int>(idx), title != nullptr ? title : "");
    allDone = false;
  }
  return allDone;
}

bool QZ3DToBondStereo(QZMolBase& mol, const std::vector<std::uint8_t>* mask) {
  if (mol.GetDimension() == 0) return false;
  if (mol.IsPerceivedChain(PerceivedFlag::BondStereo)) return true;
  const auto selected = [&](const QZBondBase& bond) {
    const unsigned idx = bond.GetIdx();
    return mask == nullptr || (idx < mask->size() && (*mask)[idx] != 0);
  };
  // Only a double bond can be marked; without one among the selected bonds the marks,
  // and the symmetry classes they need, are not perceived here.
  std::vector<QZBondBase*> chosen;
  bool anyDouble = false;
  {
    std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
    for (; bonds->IsValid(); bonds->Next())
      if (selected(*bonds->Target())) {
        chosen.push_back(bonds->Target());
        anyDouble |= bonds->Target()->GetOrder() == 2;
      }
  }
  if (anyDouble) QZPerceiveChirality(mol, false);
  mol.SetPerceived(PerceivedFlag::BondStereo, true);
  for (QZBondBase* bond : chosen) {
    ClearStereo(*bond);
    if (anyDouble && bond->IsChiral()) BondFromGeometry(mol, *bond);
  }
  return true;
}

}  // namespace QZChem
