#include "chem/perceive/mdl_stereo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "chem/model/atom_helpers.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/group.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/counting.h"
#include "chem/perceive/internal/plane_vector.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"
#include "system/stable_sort.h"

namespace QZChem {

namespace {

using QZSystem::QZDrainIter;
using QZSystem::QZGlobalErrorHandler;

constexpr unsigned kTetra = StereoKind::Atom;
constexpr unsigned kRight = StereoValue::Clockwise;
constexpr unsigned kLeft = StereoValue::Anticlockwise;

// Bonds beside a single mark on a four-neighbour centre that span less than this (181
// degrees) through the marked bond show its stereo without correction.
constexpr double kSpanLimit = 3.159045946109736;

// The stereo class of the marks around a centre (0 none, 1 Hash only, 2 Wedge only, 3
// and 4 a correctable drawing read as 1 and 2, 5 invalid), by the marks in clockwise
// order. Three neighbours: [m1][m2 * 3 + m3].
constexpr unsigned char kThreeClass[3][9] = {
    {0, 1, 2, 1, 1, 5, 2, 5, 2},
    {1, 1, 5, 1, 1, 5, 5, 5, 5},
    {2, 5, 2, 5, 5, 5, 2, 5, 2},
};
// Four neighbours: [m1 * 3 + m2][m3 * 3 + m4].
constexpr unsigned char kFourClass[9][9] = {
    {0, 4, 3, 3, 5, 1, 4, 2, 5},  // 00
    {4, 2, 5, 5, 4, 5, 2, 2, 5},  // 01
    {3, 5, 1, 1, 5, 1, 5, 5, 3},  // 02
    {3, 5, 1, 1, 3, 1, 5, 5, 5},  // 10
    {5, 4, 5, 3, 5, 3, 5, 4, 5},  // 11
    {1, 5, 1, 1, 3, 1, 5, 5, 3},  // 12
    {4, 2, 5, 5, 5, 5, 2, 2, 4},  // 20
    {2, 2, 5, 5, 4, 5, 2, 2, 4},  // 21
    {5, 5, 3, 5, 5, 3, 4, 4, 5},  // 22
};
// The position sets (bits of clockwise positions 0-3) that replace a four-neighbour
// pattern needing correction: the first that holds every chosen position and only
// markable bonds.
constexpr unsigned char kPositionSets[] = {0b0101, 0b1010, 0b1100, 0b1001, 0b0011, 0b0110,
                                           0b1110, 0b1101, 0b1011, 0b0111, 0b1111};

bool HasTetraStereo(const QZAtomBase& atom) { return atom.HasStereoSpecified(kTetra); }

const char* TitleOf(const QZAtomBase& atom) {
  const QZMolBase* mol = atom.GetParent();
  return mol != nullptr ? mol->GetTitle() : "";
}

unsigned AtomParity(const QZAtomBase& atom) { return atom.GetData<unsigned>(QZGetMDLAtomParityTag()); }

bool IsHashOrWedge(int mark) { return mark == QZMDLBondMark::Hash || mark == QZMDLBondMark::Wedge; }

// A mark no centre may take over: Wavy, DoubleEither, or a Hash or Wedge of the other end.
bool KeepsMark(const QZBondBase& bond, const QZAtomBase& centre) {
  const int mark = QZGetMDLBondStereoMark(bond);
  return mark == QZMDLBondMark::Wavy || mark == QZMDLBondMark::DoubleEither ||
         (IsHashOrWedge(mark) && bond.GetBeginAtom() != &centre);
}

unsigned RingBondCount(const QZAtomBase& atom) {
  unsigned count = 0;
  for (const QZNbrLink& link : QZAtomNbrs(atom)) count += link.bond->IsInRing() ? 1 : 0;
  return count;
}

using Plane::UnsignedAngle;
using Plane::Vec2;

// A direction in the xy plane, from single-precision coordinates.
Vec2 Direction(const float from[3], const float to[3]) {
  return {static_cast<double>(to[0]) - from[0], static_cast<double>(to[1]) - from[1]};
}

// The atoms' coordinates, by position (at most five: a centre and its neighbours).
using Coords = std::array<std::array<float, 3>, 5>;

Coords CoordsOf(const QZMolBase& mol, std::initializer_list<const QZAtomBase*> atoms) {
  Coords out{};
  std::size_t i = 0;
  for (const QZAtomBase* atom : atoms) mol.GetCoords(atom, out[i++].data());
  return out;
}

// The unsigned angle at the centre between the bonds to a and b, in the xy plane.
double AngleAt(const QZAtomBase& centre, const QZAtomBase& a, const QZAtomBase& b) {
  const QZMolBase* mol = centre.GetParent();
  if (mol == nullptr) return 0.0;
  const auto p = CoordsOf(*mol, {&centre, &a, &b});
  return UnsignedAngle(Direction(p[0].data(), p[1].data()), Direction(p[0].data(), p[2].data()));
}

// Whether the marked neighbour e lies inside the angle the centre's other two bonds (to
// g and f) form: its direction is closer to their bisector than theirs, by more than
// the fourth decimal.
bool AcuteBisector(const QZAtomBase& centre, const QZAtomBase& e, const QZAtomBase& g, const QZAtomBase& f) {
  const QZMolBase* mol = centre.GetParent();
  if (mol == nullptr) return false;
  const auto p = CoordsOf(*mol, {&centre, &e, &g, &f});
  for (std::size_t i = 0; i < 4; ++i)
    for (const float value : p[i])
      if (std::isnan(value)) {
        QZGlobalErrorHandler.Warning("Unable to handle NaN in acute bisector calculation, check input coordinates: %s",
                                     mol->GetTitle());
        return false;
      }
  const auto unit = [&](std::size_t i) {
    const Vec2 d = Direction(p[0].data(), p[i].data());
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    return length == 0.0 ? Vec2{} : Vec2{d.x / length, d.y / length};
  };
  const Vec2 ue = unit(1), ug = unit(2), uf = unit(3);
  const Vec2 s{ug.x + uf.x, ug.y + uf.y};
  const double d = ue.x * s.x + ue.y * s.y;
  const double reach = ug.x * s.x + ug.y * s.y;
  if (!(d > reach)) return false;
  const auto differ = [&](double half) { return std::floor(d * 10000.0 + half) != std::floor(reach * 10000.0 + half); };
  return differ(0.5) && differ(0.51);
}

// The marks around a centre in clockwise order, as they count for it.
struct CentreMarks {
  std::array<unsigned, 4> marks{};
  unsigned count = 0;  // marked positions
  bool investigate = false;
};

CentreMarks ReadMarks(const QZAtomBase& centre, const std::vector<QZAtomBase*>& order, bool repair) {
  CentreMarks out;
  unsigned markedRing = 0, unmarkedChain = 0;
  bool unmarkedHydrogen = false;
  for (std::size_t i = 0; i < order.size() && i < 4; ++i) {
    const QZBondBase* bond = centre.GetBond(order[i]);
    unsigned mark = 0;
    if (bond != nullptr && bond->GetBeginAtom() == &centre) {
      const int m = QZGetMDLBondStereoMark(*bond);
      mark = m == QZMDLBondMark::Hash ? 1 : m == QZMDLBondMark::Wedge ? 2 : 0;
    }
    out.marks[i] = mark;
    const bool inRing = bond != nullptr && bond->IsInRing();
    if (mark != 0) {
      ++out.count;
      markedRing += inRing ? 1 : 0;
    } else {
      unmarkedChain += inRing ? 0 : 1;
      unmarkedHydrogen |= order[i]->GetAtomicNum() == 1;
    }
  }
  out.investigate = repair && (unmarkedHydrogen || (markedRing > 0 && unmarkedChain > 0));
  return out;
}

void WarnInvalid(const QZAtomBase& centre) {
  QZGlobalErrorHandler.Warning("Invalid stereochemistry specified for atom number %d of %s",
                               static_cast<int>(centre.GetIdx() + 1), TitleOf(centre));
}

void WarnInvestigating(const QZAtomBase& centre) {
  QZGlobalErrorHandler.Warning("Investigating stereomark changes on atom number %d of %s",
                               static_cast<int>(centre.GetIdx() + 1), TitleOf(centre));
}

// Whether the bonds on either side of clockwise position i span less than the limit.
bool SpanIsNarrow(const QZAtomBase& centre, const std::vector<QZAtomBase*>& order, std::size_t i) {
  const QZAtomBase& marked = *order[i];
  const double before = AngleAt(centre, *order[(i + 3) % 4], marked);
  const double after = AngleAt(centre, marked, *order[(i + 1) % 4]);
  return before + after < kSpanLimit;
}

void StereoFromThreeMarks(QZAtomBase& centre, const std::vector<QZAtomBase*>& order, bool repair) {
  if (centre.GetAtomicNum() <= 8 && QZAtomHasMultipleBond(centre)) return;
  const CentreMarks read = ReadMarks(centre, order, repair);
  const unsigned k = kThreeClass[read.marks[0]][read.marks[1] * 3 + read.marks[2]];
  if (k == 0) return;
  if (k == 5) {
    WarnInvalid(centre);
  } else {
    bool inside = false;
    if (read.count == 1) {
      const std::size_t e = read.marks[0] != 0 ? 0 : read.marks[1] != 0 ? 1 : 2;
      inside = AcuteBisector(centre, *order[e], *order[(e + 1) % 3], *order[(e + 2) % 3]);
    }
    if (read.investigate) WarnInvestigating(centre);
    centre.SetStereo(order, kTetra, (k == 1) != inside ? kLeft : kRight);
  }
  if (read.investigate) QZMDLPerceiveBondStereoOfStereocenter(centre, true);
}

void StereoFromFourMarks(QZAtomBase& centre, const std::vector<QZAtomBase*>& order, bool repair) {
  const CentreMarks read = ReadMarks(centre, order, repair);
  const auto& m = read.marks;
  unsigned k = kFourClass[m[0] * 3 + m[1]][m[2] * 3 + m[3]];
  if ((k == 3 || k == 4) && read.count == 1) {
    const std::size_t i = m[0] != 0 ? 0 : m[1] != 0 ? 1 : m[2] != 0 ? 2 : 3;
    if (SpanIsNarrow(centre, order, i)) k = k == 3 ? 1 : 2;
  }
  if (k == 3 || k == 4)
    QZGlobalErrorHandler.Warning("Stereochemistry corrected on atom number %d of %s",
                                 static_cast<int>(centre.GetIdx() + 1), TitleOf(centre));
  if ((k == 1 || k == 2) && read.investigate) WarnInvestigating(centre);
  if (k == 5)
    WarnInvalid(centre);
  else if (k != 0)
    centre.SetStereo(order, kTetra, k == 1 || k == 3 ? kLeft : kRight);
  if (repair && (read.investigate || k == 3 || k == 4)) QZMDLPerceiveBondStereoOfStereocenter(centre, true);
}

// A neighbour for the parity order: hydrogens after other atoms, each by its key.
struct ParityKey {
  unsigned hydrogen;
  unsigned key;
  QZAtomBase* atom;
};

int CompareParityKeys(const void* a, const void* b) {
  const auto& x = *static_cast<const ParityKey*>(a);
  const auto& y = *static_cast<const ParityKey*>(b);
  if (x.hydrogen != y.hydrogen) return x.hydrogen < y.hydrogen ? -1 : 1;
  return x.key < y.key ? -1 : x.key > y.key ? 1 : 0;
}

// The atom's neighbours ordered for its MDL parity: hydrogens last, otherwise by key
// (indexed by atom index), stably.
std::vector<QZAtomBase*> ParityOrder(const QZAtomBase& atom, const std::vector<unsigned>& keyByIdx) {
  std::vector<ParityKey> keys;
  for (const QZNbrLink& link : QZAtomNbrs(atom)) {
    QZAtomBase* nbr = link.nbr;
    if (nbr == nullptr) continue;
    const unsigned idx = nbr->GetIdx();
    keys.push_back({nbr->GetAtomicNum() == 1 ? 1u : 0u, idx < keyByIdx.size() ? keyByIdx[idx] : idx, nbr});
  }
  QZSystem::QZStableSort(keys.data(), keys.size(), sizeof(ParityKey), CompareParityKeys);
  std::vector<QZAtomBase*> out;
  for (const ParityKey& key : keys) out.push_back(key.atom);
  return out;
}

// The bond classes of a four-neighbour centre's mark choice.
enum BondClass : unsigned { kAcyclicSingle = 0, kRingSingle = 1, kOtherOrder = 2, kUnmarkable = 3 };

unsigned ClassOf(const QZBondBase* bond, const QZAtomBase& centre) {
  if (bond == nullptr || KeepsMark(*bond, centre)) return kUnmarkable;
  if (bond->GetOrder() != 1) return kOtherOrder;
  return bond->IsInRing() ? kRingSingle : kAcyclicSingle;
}

unsigned FourClassOfPattern(unsigned chosen) {
  const auto mark = [&](unsigned i) { return (chosen >> i) & 1u; };
  return kFourClass[mark(0) * 3 + mark(1)][mark(2) * 3 + mark(3)];
}

// The first position set holding every chosen position whose positions all have a class
// at most `maxClass`; nothing when none does.
std::optional<unsigned> FitPositionSet(unsigned chosen, const std::array<unsigned, 4>& classes, unsigned maxClass) {
  for (const unsigned set : kPositionSets) {
    if ((set & chosen) != chosen) continue;
    bool fits = true;
    for (unsigned i = 0; i < 4; ++i)
      if ((set >> i) & 1u) fits &= classes[i] <= maxClass;
    if (fits) return set;
  }
  return std::nullopt;
}

}  // namespace

unsigned QZMDLGetChiralFlag(const QZMolBase& mol) {
  const unsigned tag = QZGetMDLChiralFlagTag();
  if (mol.HasData(tag) || QZCountGroups(mol, QZIsMDLStereoGroup()) == 0) return mol.GetBoolDataRef(tag) ? 1 : 0;
  const unsigned absolute = QZCountGroups(mol, QZHasGroupType(QZGroupType::MDLAbsolute));
  const unsigned relative = QZCountGroups(mol, QZHasGroupType(QZGroupType::MDLOr));
  const unsigned racemic = QZCountGroups(mol, QZHasGroupType(QZGroupType::MDLAnd));
  if (racemic == 1 && absolute == 0) return relative > 0 ? 1 : 0;
  return 1;
}

bool QZMDLCollectStereoGroupAtoms(const QZMolBase& mol, bool byParity, std::vector<QZAtomBase*>& grouped,
                                  std::vector<QZAtomBase*>& ungrouped) {
  grouped.clear();
  ungrouped.clear();
  std::vector<bool> inGroup(mol.GetMaxAtomIdx(), false);
  const std::unique_ptr<QZGroupIter> groups(mol.GetGroups(QZIsMDLStereoGroup()));
  for (; groups->IsValid(); groups->Next()) {
    const std::unique_ptr<QZAtomIter> atoms(groups->Target()->GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZAtomBase* atom = atoms->Target();
      const unsigned idx = atom->GetIdx();
      if (idx >= inGroup.size()) continue;
      if (inGroup[idx]) {
        QZGlobalErrorHandler.Warning("Overlapping stereo collection basis found: %s", mol.GetTitle());
        continue;
      }
      inGroup[idx] = true;
      grouped.push_back(atom);
    }
  }
  for (QZAtomBase* atom : QZDrainIter(mol.GetAtoms())) {
    if (!HasTetraStereo(*atom) || (atom->GetIdx() < inGroup.size() && inGroup[atom->GetIdx()])) continue;
    const bool listed = byParity ? AtomParity(*atom) == 1 || AtomParity(*atom) == 2
                                 : atom->GetStereo(QZDrainIter(atom->GetAtoms()), kTetra) != 0;
    if (listed) ungrouped.push_back(atom);
  }
  return !grouped.empty() || !ungrouped.empty();
}

bool QZMDLCreateStereoGroup(QZMolBase& mol, bool byParity) {
  std::vector<QZAtomBase*> grouped, ungrouped;
  QZMDLCollectStereoGroupAtoms(mol, byParity, grouped, ungrouped);
  if (ungrouped.empty()) return false;
  const unsigned type = QZMDLGetChiralFlag(mol) == 1 ? QZGroupType::MDLAbsolute : QZGroupType::MDLAnd;
  if (mol.NewGroup(type, ungrouped) == nullptr) {
    QZGlobalErrorHandler.Warning("Cannot create stereo group!");
    return false;
  }
  return true;
}

bool QZMDLNeedsAtomParity(const QZMolBase& mol) {
  if (!QZMDLHasChiralFlag(mol)) return true;
  for (const QZAtomBase* atom : QZDrainIter(mol.GetAtoms()))
    if (AtomParity(*atom) != 0) return false;
  for (const QZBondBase* bond : QZDrainIter(mol.GetBonds()))
    if (IsHashOrWedge(QZGetMDLBondStereoMark(*bond))) return true;
  return mol.GetDimension() == 3;
}

bool QZMDLAssignAtomParity(QZMolBase& mol) {
  QZPerceiveChirality(mol, false);
  const std::vector<QZAtomBase*> atoms = QZDrainIter(mol.GetAtoms());
  std::vector<unsigned> numberByIdx(mol.GetMaxAtomIdx(), 0);
  for (std::size_t i = 0; i < atoms.size(); ++i)
    if (atoms[i]->GetIdx() < numberByIdx.size()) numberByIdx[atoms[i]->GetIdx()] = static_cast<unsigned>(i + 1);
  bool anyParity = false;
  for (QZAtomBase* atom : atoms) {
    unsigned parity = atom->IsChiral() ? 3 : 0;
    if (HasTetraStereo(*atom) && atom->GetExplicitDegree() >= 3) {
      const unsigned stereo = atom->GetStereo(ParityOrder(*atom, numberByIdx), kTetra);
      parity = stereo == kRight ? 1 : stereo == kLeft ? 2 : parity;
    }
    atom->SetData<unsigned>(QZGetMDLAtomParityTag(), parity);
    anyParity |= parity != 0;
  }
  if (!anyParity)
    QZMDLSetChiralFlag(mol, false);
  else if (!QZMDLHasChiralFlag(mol))
    QZMDLSetChiralFlag(mol, true);
  return true;
}

bool QZMDLAtomStereoFromParity(QZMolBase& mol) {
  const std::vector<unsigned> byIndex;  // an empty table: neighbours go by atom index
  for (QZAtomBase* atom : QZDrainIter(mol.GetAtoms())) {
    const unsigned parity = AtomParity(*atom);
    const unsigned degree = atom->GetExplicitDegree();
    if ((parity != 1 && parity != 2) || (degree != 3 && degree != 4)) continue;
    atom->SetStereo(ParityOrder(*atom, byIndex), kTetra, parity == 1 ? kRight : kLeft);
  }
  return mol.SetPerceived(PerceivedFlag::AtomStereo, true);
}

bool QZMDLAtomStereoFromWedges(QZMolBase& mol, bool repair) {
  if (repair) QZAssignRingFlags(mol);
  std::vector<QZAtomBase*> centres;
  std::vector<bool> seen(mol.GetMaxAtomIdx(), false);
  for (const QZBondBase* bond : QZDrainIter(mol.GetBonds())) {
    if (!IsHashOrWedge(QZGetMDLBondStereoMark(*bond))) continue;
    QZAtomBase* begin = bond->GetBeginAtom();
    if (begin == nullptr || begin->GetIdx() >= seen.size() || seen[begin->GetIdx()]) continue;
    if (!repair && HasTetraStereo(*begin)) continue;
    seen[begin->GetIdx()] = true;
    centres.push_back(begin);
  }
  for (QZAtomBase* centre : centres) {
    switch (centre->GetExplicitDegree()) {
      case 3:
        StereoFromThreeMarks(*centre, QZMDLSortNeighboursClockwise(*centre), repair);
        break;
      case 4:
        StereoFromFourMarks(*centre, QZMDLSortNeighboursClockwise(*centre), repair);
        break;
      default:
        centre->SetStereo({}, kTetra, StereoValue::None);
        break;
    }
  }
  mol.SetPerceived(PerceivedFlag::AtomStereo, true);
  return true;
}

bool QZMDLPerceiveBondStereo(QZMolBase& mol) {
  QZAssignRingFlags(mol);
  for (QZBondBase* bond : QZDrainIter(mol.GetBonds())) {
    const int mark = QZGetMDLBondStereoMark(*bond);
    if (mark != QZMDLBondMark::Wavy && mark != QZMDLBondMark::DoubleEither)
      QZSetMDLBondStereoMark(*bond, QZMDLBondMark::None);
  }
  bool any = false;
  for (QZAtomBase* atom : QZDrainIter(mol.GetAtoms()))
    any |= QZMDLPerceiveBondStereoOfStereocenter(*atom, false, "QZMDLPerceiveBondStereo()");
  return any;
}

bool QZMDLPerceiveBondStereoOfStereocenter(QZAtomBase& centre, bool replace, const char* caller) {
  if (!HasTetraStereo(centre)) return false;
  const unsigned degree = centre.GetExplicitDegree();
  if (degree != 3 && degree != 4) return false;
  const std::vector<QZAtomBase*> order = QZMDLSortNeighboursClockwise(centre);
  const std::size_t n = order.size();
  if (n != degree) return false;

  // The centre's own marks (and its unmarked bonds), put back when no mark can be placed.
  std::vector<std::pair<QZBondBase*, int>> removed;
  if (replace)
    for (const QZNbrLink& link : QZAtomNbrs(centre)) {
      QZBondBase* bond = link.bond;
      if (KeepsMark(*bond, centre)) continue;
      removed.emplace_back(bond, QZGetMDLBondStereoMark(*bond));
      QZSetMDLBondStereoMark(*bond, QZMDLBondMark::None);
    }
  const auto restore = [&] {
    for (const auto& [bond, mark] : removed) QZSetMDLBondStereoMark(*bond, mark);
  };

  std::array<QZBondBase*, 4> bonds{};
  std::array<unsigned, 4> scores{};
  unsigned best = 0;
  for (std::size_t i = 0; i < n; ++i) {
    bonds[i] = centre.GetBond(order[i]);
    if (bonds[i] == nullptr) {
      QZGlobalErrorHandler.Warning("%s bond between atoms is not found",
                                   caller != nullptr ? caller : "QZMDLPerceiveBondStereoOfStereocenter");
      continue;
    }
    scores[i] = QZMDLWedgeScore(centre, *order[i]);
    best = std::max(best, scores[i]);
  }
  if (best == 0) {
    if (replace) restore();
    return false;
  }
  unsigned atBest = 0;
  for (std::size_t i = 0; i < n; ++i) atBest += scores[i] == best ? 1 : 0;

  unsigned chosen = 0;  // bits of clockwise positions
  if (n == 3) {
    for (unsigned i = 0; i < 3; ++i)
      if (bonds[i] != nullptr && scores[i] == best && !KeepsMark(*bonds[i], centre)) {
        chosen = 1u << i;
        break;
      }
  } else {
    std::array<unsigned, 4> classes{};
    bool ringBonds = false;
    for (unsigned i = 0; i < 4; ++i) {
      classes[i] = ClassOf(bonds[i], centre);
      ringBonds |= bonds[i] != nullptr && bonds[i]->IsInRing();
    }
    for (unsigned i = 0; i < 4; ++i)
      if (classes[i] == kAcyclicSingle && scores[i] > 0 && (atBest >= 3 || scores[i] == best)) chosen |= 1u << i;
    if (chosen == 0)
      for (unsigned i = 0; i < 4; ++i)
        if (classes[i] == kRingSingle) chosen |= 1u << i;
    unsigned k = FourClassOfPattern(chosen);
    if ((k == 3 || k == 4) && std::popcount(chosen) == 1 && SpanIsNarrow(centre, order, std::countr_zero(chosen)))
      k = k == 3 ? 1 : 2;
    if (k == 3 || k == 4) {
      std::optional<unsigned> fitted = FitPositionSet(chosen, classes, kAcyclicSingle);
      if (!fitted && ringBonds) fitted = FitPositionSet(chosen, classes, kRingSingle);
      chosen = fitted.value_or(chosen);
    }
  }

  const unsigned stereo = centre.GetStereo(order, kTetra);
  if (stereo != kRight && stereo != kLeft) return replace && !removed.empty();
  if (chosen == 0) {
    if (replace) restore();
    return false;
  }
  std::array<int, 4> marks{};
  for (unsigned i = 0; i < n; ++i) {
    if (((chosen >> i) & 1u) == 0) continue;
    if (n == 3) {
      marks[i] = stereo == kLeft ? QZMDLBondMark::Hash : QZMDLBondMark::Wedge;
      if (AcuteBisector(centre, *order[i], *order[(i + 1) % 3], *order[(i + 2) % 3]))
        marks[i] = marks[i] == QZMDLBondMark::Hash ? QZMDLBondMark::Wedge : QZMDLBondMark::Hash;
    } else {
      marks[i] = (i % 2 == 0) == (stereo == kLeft) ? QZMDLBondMark::Hash : QZMDLBondMark::Wedge;
    }
  }
  for (unsigned i = 0; i < n; ++i) {
    QZBondBase* bond = bonds[i];
    if (marks[i] == QZMDLBondMark::None || bond == nullptr || bond->GetOrder() != 1) continue;
    if (bond->GetBeginAtom() != &centre) bond->SwapEnds();
    QZSetMDLBondStereoMark(*bond, marks[i]);
  }
  return true;
}

std::vector<QZAtomBase*> QZMDLSortNeighboursClockwise(const QZAtomBase& centre) {
  std::vector<QZAtomBase*> order;
  order.reserve(4);
  for (const QZNbrLink& link : QZAtomNbrs(centre))
    if (link.nbr != nullptr) order.push_back(link.nbr);
  const QZMolBase* mol = centre.GetParent();
  if ((order.size() != 3 && order.size() != 4) || mol == nullptr) return order;
  const auto p = order.size() == 3 ? CoordsOf(*mol, {&centre, order[0], order[1], order[2]})
                                   : CoordsOf(*mol, {&centre, order[0], order[1], order[2], order[3]});
  const Vec2 first = Direction(p[0].data(), p[1].data());
  std::array<double, 4> angles{};
  for (std::size_t i = 1; i < order.size(); ++i) {
    const Vec2 other = Direction(p[0].data(), p[i + 1].data());
    angles[i] = UnsignedAngle(first, other);
    if (first.x * other.y - first.y * other.x < 0.0) angles[i] = 2.0 * std::numbers::pi - angles[i];
  }
  // Decreasing angle from the first: clockwise as drawn.
  const auto order2 = [&](std::size_t a, std::size_t b) {
    if (angles[a] < angles[b]) {
      std::swap(angles[a], angles[b]);
      std::swap(order[a], order[b]);
    }
  };
  order2(1, 2);
  if (order.size() == 4) {
    order2(2, 3);
    order2(1, 2);
  }
  return order;
}

unsigned QZMDLWedgeScore(const QZAtomBase& centre, const QZAtomBase& neighbour) {
  const QZBondBase* bond = centre.GetBond(&neighbour);
  if (bond == nullptr || bond->GetOrder() != 1) return 0;
  const bool neighbourStereo = HasTetraStereo(neighbour);
  if (QZGetMDLBondStereoMark(*bond) != QZMDLBondMark::None && bond->GetBeginAtom() == &neighbour && neighbourStereo)
    return 0;
  unsigned score = neighbourStereo ? 128 : 192;
  if (bond->IsInRing())
    score += RingBondCount(neighbour) <= 2 ? 16 : 0;
  else
    score += neighbour.IsInRing() ? 32 : 48;
  if (neighbour.GetExplicitDegree() == 1)
    score += neighbour.GetAtomicNum() == 1 ? 13 : neighbour.GetAtomicNum() == 6 ? 9 : 11;
  else
    score += neighbour.GetAtomicNum() == 6                                             ? 5
             : neighbour.GetAtomicNum() == 7 && QZAtomHasDoubleBondToOxygen(neighbour) ? 0
                                                                                       : 1;
  return score;
}

}  // namespace QZChem
