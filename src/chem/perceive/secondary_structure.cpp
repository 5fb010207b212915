#include "chem/perceive/secondary_structure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/geometry.h"
#include "chem/model/geometry3d.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/pdb_atom_predicates.h"
#include "chem/model/pdb_names.h"
#include "chem/model/perceived.h"
#include "chem/model/residue.h"
#include "chem/model/residue_atoms.h"
#include "chem/model/vec3.h"
#include "chem/perceive/hybridization.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/perceive/hydrogen_placement.h"
#include "chem/perceive/internal/backbone_hbond.h"
#include "chem/perceive/internal/point_grid.h"

namespace QZChem {

namespace {

namespace Kind = QZSecondaryStructureKind;
using Geometry::Vec3;
using Position = std::uint32_t;
constexpr Position kNone = std::numeric_limits<Position>::max();

constexpr unsigned kNameN = 1;  // " N  "
constexpr unsigned kNameC = 3;  // " C  "
constexpr double kMaxHO2 = 12.25;
constexpr double kMinDistance = 0.5;

std::vector<QZAtomBase*> AlphaCarbons(const QZMolBase& mol) {
  std::vector<QZAtomBase*> out;
  const QZIsCAlpha isAlphaCarbon;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (isAlphaCarbon(*atoms->Target())) out.push_back(atoms->Target());
  return out;
}

// The working copy: the atoms and bonds of the molecule in their order, with what
// making hydrogens explicit and placing them reads (elements, charges, implicit
// hydrogens, hybridisations, aromatic and ring flags, bond orders, coordinates and the
// order of every atom's bonds) but without generic data, which would cost more to copy
// than everything else. When the copy does not come out the same in all of that (a
// setter that refuses a value, bonds an atom lists in another order than the
// molecule's), a full copy serves instead. image gets, by atom index of the molecule,
// the copy's atom.
std::unique_ptr<QZMolBase> WorkingCopy(const QZMolBase& mol, std::vector<QZAtomBase*>& image) {
  std::vector<QZAtomBase*> atoms;
  {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  }
  const unsigned bound = mol.GetMaxAtomIdx();
  const auto imageOf = [&](const QZAtomBase* atom) {
    return atom != nullptr && atom->GetIdx() < bound ? image[atom->GetIdx()] : nullptr;
  };
  const auto sameAtom = [](const QZAtomBase& a, const QZAtomBase& b) {
    return a.GetAtomicNum() == b.GetAtomicNum() && a.GetFormalCharge() == b.GetFormalCharge() &&
           a.GetImplicitHCount() == b.GetImplicitHCount() && a.GetHyb() == b.GetHyb() &&
           a.IsAromatic() == b.IsAromatic() && a.IsInRing() == b.IsInRing();
  };
  image.assign(bound, nullptr);
  auto copy = std::make_unique<QZGraphMolecule>();
  copy->SetDimension(mol.GetDimension());
  bool same = true;
  for (const QZAtomBase* atom : atoms) {
    QZAtomBase* a = copy->NewAtom(atom->GetAtomicNum());
    a->SetFormalCharge(atom->GetFormalCharge());
    a->SetImplicitHCount(atom->GetImplicitHCount());
    a->SetHyb(atom->GetHyb());
    a->SetAromatic(atom->IsAromatic());
    a->SetInRing(atom->IsInRing());
    same = same && atom->GetIdx() < bound && sameAtom(*atom, *a);
    if (atom->GetIdx() < bound) image[atom->GetIdx()] = a;
  }
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; same && bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    QZAtomBase* begin = imageOf(bond->GetBeginAtom());
    QZAtomBase* end = imageOf(bond->GetEndAtom());
    QZBondBase* b = begin != nullptr && end != nullptr ? copy->NewBond(begin, end, bond->GetOrder()) : nullptr;
    same = b != nullptr && b->GetOrder() == bond->GetOrder();
  }
  for (std::size_t i = 0; same && i < atoms.size(); ++i) {
    const QZAtomNbrs own(*atoms[i]);
    const QZAtomNbrs copied(*image[atoms[i]->GetIdx()]);
    auto c = copied.begin();
    for (const QZNbrLink& link : own) {
      if (c == copied.end() || (*c).nbr != imageOf(link.nbr)) {
        same = false;
        break;
      }
      ++c;
    }
    same = same && c == copied.end();
  }
  if (!same) {
    std::unique_ptr<QZMolBase> full(QZNewMolCopy(mol, 1));
    std::unique_ptr<QZAtomIter> it(full->GetAtoms());
    for (const QZAtomBase* atom : atoms) {
      if (atom->GetIdx() < bound) image[atom->GetIdx()] = it->Target();
      it->Next();
    }
    return full;
  }
  // Coordinates as the full copy takes them: zeros when the molecule cannot give them.
  std::vector<float> from(std::size_t{3} * bound, 0.0f);
  if (bound != 0 && !mol.GetCoords(from.data())) std::fill(from.begin(), from.end(), 0.0f);
  std::vector<float> to(std::size_t{3} * copy->GetMaxAtomIdx(), 0.0f);
  for (const QZAtomBase* atom : atoms)
    std::copy_n(&from[std::size_t{3} * atom->GetIdx()], 3, &to[std::size_t{3} * image[atom->GetIdx()]->GetIdx()]);
  if (!to.empty()) copy->SetCoords(to.data());
  return copy;
}

using Point = std::array<float, 3>;

struct Residue {
  QZAtomBase* ca = nullptr;
  Point n{}, h{}, c{}, o{};
  bool donor = false;     // has N and H
  bool acceptor = false;  // has C and O
};

Point Coords(const QZMolBase& mol, const QZAtomBase* atom) {
  Point p{};
  mol.GetCoords(atom, p.data());
  return p;
}

double Distance2(const Point& a, const Point& b) {
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
    sum += d * d;
  }
  return sum;
}

// The backbone around each alpha carbon: N and C by atom name, the last hydrogen on N
// and the last oxygen on C, in the copy with explicit hydrogens (image maps the
// molecule's atoms to the copy's; names are the molecule's).
std::vector<Residue> CollectResidues(const QZMolBase& copy, const std::vector<QZAtomBase*>& image,
                                     const std::vector<QZAtomBase*>& alphaCarbons) {
  std::vector<Residue> out(alphaCarbons.size());
  for (std::size_t i = 0; i < alphaCarbons.size(); ++i) {
    Residue& r = out[i];
    r.ca = image[alphaCarbons[i]->GetIdx()];
    const QZAtomBase* n = nullptr;
    const QZAtomBase* c = nullptr;
    for (const QZNbrLink& link : QZAtomNbrs(*alphaCarbons[i])) {
      if (link.nbr == nullptr) continue;
      const unsigned name = QZGetPDBAtomIndex(*link.nbr);
      if (name == kNameN) n = image[link.nbrIdx];
      if (name == kNameC) c = image[link.nbrIdx];
    }
    const auto lastNbr = [](const QZAtomBase* atom, bool (QZAtomBase::*test)() const) -> const QZAtomBase* {
      const QZAtomBase* found = nullptr;
      if (atom == nullptr) return found;
      for (const QZNbrLink& link : QZAtomNbrs(*atom))
        if (link.nbr != nullptr && (link.nbr->*test)()) found = link.nbr;
      return found;
    };
    const QZAtomBase* h = lastNbr(n, &QZAtomBase::IsHydrogen);
    const QZAtomBase* o = lastNbr(c, &QZAtomBase::IsOxygen);
    r.donor = n != nullptr && h != nullptr;
    r.acceptor = c != nullptr && o != nullptr;
    if (r.donor) {
      r.n = Coords(copy, n);
      r.h = Coords(copy, h);
    }
    if (r.acceptor) {
      r.c = Coords(copy, c);
      r.o = Coords(copy, o);
    }
  }
  return out;
}

// The backbone of each residue read from the molecule itself, with the hydrogen on N
// where making the hydrogens of hetero atoms explicit and placing them in 3D (as the
// working copy does) would put it: the placement's own steps and formulas for that one
// atom, in its order and precision, so the positions agree to the bit. Only what the
// placement would read around N is looked at. nullopt when some residue needs what
// this does not follow (a nitrogen without placed neighbours, an allene, a neighbour
// whose hydrogens the copy would add or move, coordinates the molecule cannot give):
// the working copy answers.
class DirectBackbone {
 public:
  explicit DirectBackbone(const QZMolBase& mol) : mol_(mol) {}

  std::optional<std::vector<Residue>> Collect(const std::vector<QZAtomBase*>& alphaCarbons) {
    std::vector<Residue> out(alphaCarbons.size());
    for (std::size_t i = 0; i < alphaCarbons.size(); ++i) {
      Residue& r = out[i];
      r.ca = alphaCarbons[i];
      const QZAtomBase* n = nullptr;
      const QZAtomBase* c = nullptr;
      for (const QZNbrLink& link : QZAtomNbrs(*alphaCarbons[i])) {
        if (link.nbr == nullptr) continue;
        const unsigned name = QZGetPDBAtomIndex(*link.nbr);
        if (name == kNameN) n = link.nbr;
        if (name == kNameC) c = link.nbr;
      }
      if (c != nullptr) {
        const QZAtomBase* o = nullptr;  // oxygens are never moved
        for (const QZNbrLink& link : QZAtomNbrs(*c))
          if (link.nbr != nullptr && link.nbr->IsOxygen()) o = link.nbr;
        r.acceptor = o != nullptr;
        if (r.acceptor && !(Unmoved(*c) && Read(*c, r.c) && Read(*o, r.o))) return std::nullopt;
      }
      if (n != nullptr) {
        if (!Unmoved(*n) || !Read(*n, r.n)) return std::nullopt;
        const Found found = LastHydrogen(*n, r.h);
        if (found == Found::Unsure) return std::nullopt;
        r.donor = found == Found::Yes;
      }
    }
    return out;
  }

 private:
  enum class Found { No, Yes, Unsure };

  // The hydrogens the copy adds to the atom: its implicit ones, on hetero atoms only.
  static unsigned Added(const QZAtomBase& atom) {
    const unsigned z = atom.GetAtomicNum();
    return z == 6 || z == 1 ? 0 : atom.GetImplicitHCount();
  }

  static bool Same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

  bool Read(const QZAtomBase& atom, Vec3& out) const {
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    if (!mol_.GetCoords(&atom, xyz)) return false;
    out = Geometry::Load(xyz);
    return true;
  }

  bool Read(const QZAtomBase& atom, Point& out) const { return mol_.GetCoords(&atom, out.data()); }

  // The placement moves only a hydrogen that sits exactly on a neighbour.
  bool Unmoved(const QZAtomBase& atom) const {
    if (atom.GetAtomicNum() != 1) return true;
    Vec3 p, q;
    if (!Read(atom, p)) return false;
    for (const QZNbrLink& link : QZAtomNbrs(atom))
      if (link.nbr != nullptr && (!Read(*link.nbr, q) || Same(p, q))) return false;
    return true;
  }

  // The last hydrogen on n in the copy: the last one added, else the last bonded one.
  Found LastHydrogen(const QZAtomBase& n, Point& out) {
    const unsigned added = Added(n);
    if (added == 0) {
      const QZAtomBase* h = nullptr;
      for (const QZNbrLink& link : QZAtomNbrs(n))
        if (link.nbr != nullptr && link.nbr->IsHydrogen()) h = link.nbr;
      if (h == nullptr) return Found::No;
      return Unmoved(*h) && Read(*h, out) ? Found::Yes : Found::Unsure;
    }
    if (n.GetAtomicNum() != 7 || mol_.GetDimension() != 3) return Found::Unsure;
    Vec3 origin;
    if (!Read(n, origin)) return Found::Unsure;
    points_.clear();
    const QZAtomBase* reference = nullptr;
    for (const QZNbrLink& link : QZAtomNbrs(n)) {
      if (link.nbr == nullptr) continue;
      Vec3 p;
      if (!Read(*link.nbr, p) || Same(p, origin) || !Unmoved(*link.nbr)) return Found::Unsure;
      points_.push_back(p);
      reference = link.nbr;
    }
    if (points_.empty()) return Found::Unsure;
    const Outcome placed = Place(n, *reference, origin, added);
    if (placed == Outcome::Unsure) return Found::Unsure;
    // Where the placement stops short, the last hydrogen stays on n.
    const Vec3 h = placed == Outcome::Placed ? last_ : origin;
    double xyz[3];
    Geometry::Store(xyz, h);
    out = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
    return Found::Yes;
  }

  enum class Outcome { Placed, Stopped, Unsure };

  // The placement of n's added hydrogens, from its placed neighbours (points_, the last
  // of them reference); last_ gets the last hydrogen's position.
  Outcome Place(const QZAtomBase& n, const QZAtomBase& reference, const Vec3& origin, unsigned added) {
    if (points_.size() + added > 4) return Outcome::Stopped;
    // The graph gives the same answer on the molecule as on the copy: the hydrogens
    // the copy adds are single bonds to hydrogen, which the rules pass over.
    const unsigned code = n.GetHyb() != 0 ? n.GetHyb() : QZAtomHybridizationFromGraph(n);
    const double length = QZIdealHydrogenBondLength(n, code);
    unsigned next = 0;
    const auto placeNext = [&](const Vec3& p) {
      if (++next != added) return false;
      last_ = p;
      return true;
    };
    double out[3], a[3];
    Geometry::Store(a, origin);
    if (points_.size() == 1) {
      Vec3 p;
      if (code == 1) {
        p = origin + length * Geometry::Unit(origin - points_[0]);
      } else if (code == 2 || code == 3) {
        std::optional<Vec3> torsion;
        if (!Torsion(n, reference, code, torsion)) return Outcome::Unsure;
        double rp[3];
        Geometry::Store(rp, points_[0]);
        const double angle = QZIdealHydrogenAngle(n, reference, code);
        if (torsion) {
          double t[3];
          Geometry::Store(t, *torsion);
          QZPlacePointAtAngleTorsion(out, a, rp, t, angle, length);
        } else {
          QZPlacePointAtAngle(out, a, rp, angle, length);
        }
        p = Geometry::Load(out);
      } else {
        return Outcome::Stopped;
      }
      if (placeNext(p)) return Outcome::Placed;
      points_.push_back(p);
    }
    double first[3], second[3];
    if (points_.size() == 2) {
      Geometry::Store(first, points_[0]);
      Geometry::Store(second, points_[1]);
      if (code == 2) {
        QZPlacePointOnBisector(out, a, first, second, length);
        return placeNext(Geometry::Load(out)) ? Outcome::Placed : Outcome::Stopped;
      }
      if (code != 3) return Outcome::Stopped;
      QZPlacePointTetrahedral(out, a, second, first, length);
      if (placeNext(Geometry::Load(out))) return Outcome::Placed;
      QZPlacePointTetrahedral(out, a, first, second, length);
      return placeNext(Geometry::Load(out)) ? Outcome::Placed : Outcome::Stopped;
    }
    if (code != 3) return Outcome::Stopped;
    double third[3];
    Geometry::Store(first, points_[0]);
    Geometry::Store(second, points_[1]);
    Geometry::Store(third, points_[2]);
    QZPlacePointOnPlaneNormal(out, a, first, second, third, length);
    return placeNext(Geometry::Load(out)) ? Outcome::Placed : Outcome::Stopped;
  }

  // The direction that fixes the torsion of a hydrogen on n beside its one placed
  // neighbour r, read from r's neighbours as the placement reads them (a nitrogen's
  // hydrogen does not turn to acceptors). False when r's neighbourhood in the copy could
  // differ from the molecule's.
  bool Torsion(const QZAtomBase& n, const QZAtomBase& r, unsigned code, std::optional<Vec3>& torsion) const {
    if (Added(r) != 0) return false;
    std::vector<const QZAtomBase*> around;
    {
      std::unique_ptr<QZAtomIter> nbrs(r.GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next())
        if (nbrs->Target() != nullptr) around.push_back(nbrs->Target());
    }
    std::vector<Vec3> at(around.size());
    for (std::size_t i = 0; i < around.size(); ++i)
      if (!Unmoved(*around[i]) || !Read(*around[i], at[i])) return false;
    Vec3 rp;
    if (!Read(r, rp)) return false;
    if (code == 2) {
      unsigned doubles = 0;
      for (const QZAtomBase* s : around) {
        const QZBondBase* bond = r.GetBond(s);
        doubles += bond != nullptr && bond->GetOrder() == 2 ? 1 : 0;
      }
      if (r.GetAtomicNum() == 6 && around.size() == 2 && doubles == 2) return false;  // an allene centre
      for (std::size_t i = 0; i < around.size(); ++i) {
        if (around[i] == &n || Same(at[i], rp)) continue;
        if (QZIsAcceptorLikeAtom(*around[i])) {
          torsion = at[i] - rp;
          return true;
        }
        torsion = at[i] - rp;
      }
      return true;
    }
    if (r.GetDegree() < 4) {
      for (std::size_t i = 0; i < around.size(); ++i)
        if (around[i] != &n && QZIsAcceptorLikeAtom(*around[i])) {
          torsion = at[i] - rp;
          return true;
        }
    }
    // (A methyl hydrogen's rule for aromatic rings does not apply to a nitrogen.)
    std::size_t anti = around.size();
    for (std::size_t i = 0; i < around.size(); ++i) {
      if (around[i] == &n) continue;
      if (anti == around.size()) anti = i;
      if (around[i]->GetAtomicNum() != 1) {
        anti = i;
        break;
      }
    }
    if (anti != around.size() && !Same(at[anti], rp)) torsion = rp - at[anti];
    return true;
  }

  const QZMolBase& mol_;
  std::vector<Vec3> points_;  // n's placed neighbours, then the hydrogens placed from them
  Vec3 last_;
};

struct Assignment {
  std::uint32_t kind = 0;
  std::int32_t serial = 0;
  std::int32_t extra = 0;
};

// The analysis of one working copy: hydrogen bonds, turns, helices, turns written,
// bridges, strand segments and sheets, in that order.
class Analysis {
 public:
  // coords gives the residues' alpha carbons their positions.
  Analysis(const QZMolBase& coords, std::vector<Residue> residues)
      : coords_(coords), residues_(std::move(residues)), count_(static_cast<Position>(residues_.size())),
        bonds_(count_), records_(count_) {}

  // One record per residue.
  std::vector<Assignment> Run() && {
    FindHydrogenBonds();
    for (unsigned n = 3; n <= 5; ++n) WriteHelices(n);
    for (unsigned n = 3; n <= 5; ++n) WriteTurns(n);
    MarkBridges();
    FindSegments();
    WriteSheets();
    return std::move(records_);
  }

 private:
  static std::uint32_t NBit(unsigned n) { return n == 3 ? Kind::Turn3 : n == 4 ? Kind::Turn4 : Kind::Turn5; }

  bool Bonded(Position acceptor, Position donor) const {
    const std::vector<Position>& donors = bonds_[acceptor];
    return std::binary_search(donors.begin(), donors.end(), donor);
  }

  // Only donors whose hydrogen lies within reach of the acceptor's oxygen can bond (a
  // coordinate that is not finite never gives a bond), so they come from a grid.
  void FindHydrogenBonds() {
    Perceive::PointGrid hydrogens(std::sqrt(kMaxHO2) + 0.1, count_);
    for (Position k = 0; k < count_; ++k)
      if (residues_[k].donor) hydrogens.Add(k, residues_[k].h.data());
    hydrogens.Seal();
    std::vector<Position> near;
    for (Position j = 0; j < count_; ++j) {
      const Residue& a = residues_[j];
      if (!a.acceptor) continue;
      near.clear();
      hydrogens.ForEachNear(a.o.data(), [&](Position k) { near.push_back(k); });
      std::sort(near.begin(), near.end());
      for (const Position k : near) {
        const Residue& d = residues_[k];
        if (k == j || k + 1 == j || k == j + 1) continue;
        const double ho2 = Distance2(d.h, a.o);
        if (ho2 > kMaxHO2) continue;
        const double rHO = std::sqrt(ho2);
        const double rNC = std::sqrt(Distance2(d.n, a.c));
        const double rNO = std::sqrt(Distance2(d.n, a.o));
        const double rHC = std::sqrt(Distance2(d.h, a.c));
        if (rHO < kMinDistance || rNC < kMinDistance || rNO < kMinDistance || rHC < kMinDistance) continue;
        if (!QZIsBackboneHBond(QZBackboneHBondEnergy(rHO, rNC, rNO, rHC))) continue;
        if (k > j && k - j >= 3 && k - j <= 5) turns_[k - j - 3].push_back(j);
        bonds_[j].push_back(k);
      }
    }
  }

  // Runs of turns at most 2 apart; a run from turn L to turn A makes residues L + 1 to
  // A + n - 1 helix. Larger n are written later and win where helices overlap.
  void WriteHelices(unsigned n) {
    const std::vector<Position>& turns = turns_[n - 3];
    Position first = kNone;  // the turn that opened the run
    Position previous = kNone;
    Position end = 0;  // the last helix residue of the run
    for (std::size_t t = 0; t < turns.size(); ++t) {
      const Position at = turns[t];
      const bool last = t + 1 == turns.size();
      if (at > previous && at - previous <= 2) {
        end = at + n - 1;
        if (!last) {
          previous = at;
          continue;
        }
      }
      if (end > first) WriteHelix(n, first, end);
      first = at;
      previous = at;
    }
  }

  void WriteHelix(unsigned n, Position first, Position end) {
    const std::int32_t number = ++helices_;
    std::uint32_t kind = Kind::Helix | NBit(n);
    if (first + 4 < count_) {
      const double angle = QZDihedral(coords_, residues_[first + 1].ca, residues_[first + 2].ca,
                                      residues_[first + 3].ca, residues_[first + 4].ca);
      if (angle < 0.0) kind += Kind::LeftHanded;
    }
    for (Position r = first + 1; r <= end; ++r) {
      records_[r].kind = kind;
      records_[r].serial = number;
    }
  }

  void WriteTurns(unsigned n) {
    for (const Position start : turns_[n - 3]) {
      bool helix = false;
      for (Position r = start; r <= start + n; ++r) helix |= (records_[r].kind & Kind::Helix) != 0;
      if (helix) continue;
      const std::int32_t number = ++turnCount_;
      for (Position r = start; r <= start + n; ++r) {
        records_[r].kind = Kind::Turn | NBit(n);
        records_[r].serial = number;
      }
    }
  }

  // 1 parallel, 2 antiparallel; later marks overwrite earlier ones.
  void MarkBridges() {
    marks_.assign(count_, 0);
    for (Position i = 0; i < count_; ++i) {
      for (const Position p : bonds_[i]) {
        for (const Position e : bonds_[p]) {
          if (e == i + 2) {
            marks_[i + 1] = 1;
            marks_[p] = 1;
            break;
          }
          if (e == i) {
            marks_[i] = 2;
            break;
          }
        }
        if ((p > i + 2 || i > p + 2) && p >= 2 && Bonded(p - 2, i + 2)) marks_[i + 1] = 2;
      }
    }
  }

  // Runs of marked residues; one unmarked residue may sit inside a run.
  void FindSegments() {
    segmentOf_.assign(count_, kNone);
    Position start = kNone;
    Position lastMarked = kNone;
    bool gap = false;
    const auto close = [&] {
      if (start != kNone && lastMarked >= start) {
        for (Position r = start; r <= lastMarked; ++r) segmentOf_[r] = static_cast<Position>(segments_.size());
        segments_.push_back({start, lastMarked});
      }
      start = kNone;
      lastMarked = kNone;
      gap = false;
    };
    for (Position r = 0; r < count_; ++r) {
      const bool last = r + 1 == count_;
      if (marks_[r] != 0) {
        gap = false;
        lastMarked = r;
        if (start == kNone) start = r;
        if ((r + 2 < count_ && Bonded(r, r + 2) && Bonded(r + 2, r)) || last) close();
      } else if (gap || start == kNone || last) {
        close();
      } else {
        gap = true;
      }
    }
  }

  bool Assigned(Position r) const { return records_[r].serial != 0; }

  void WriteSegment(std::size_t segment, std::uint32_t kind, std::int32_t serial, std::int32_t extra) {
    for (Position r = segments_[segment].first; r <= segments_[segment].last; ++r) records_[r] = {kind, serial, extra};
  }

  std::int32_t& StrandCount(std::int32_t sheet) {
    const std::size_t at = static_cast<std::uint32_t>(sheet);
    if (at >= strandCounts_.size()) strandCounts_.resize(at + 1, 0);
    return strandCounts_[at];
  }

  // Each round opens a sheet at the first segment with an unassigned residue, then
  // hands its number on to the unassigned segments bridged to assigned residues.
  void WriteSheets() {
    for (;;) {
      std::size_t open = segments_.size();
      for (std::size_t s = 0; s < segments_.size() && open == segments_.size(); ++s)
        for (Position r = segments_[s].first; r <= segments_[s].last; ++r)
          if (!Assigned(r)) {
            open = s;
            break;
          }
      if (open == segments_.size()) return;
      const std::int32_t sheet = ++sheets_;
      StrandCount(sheet) = 1;
      WriteSegment(open, Kind::Strand, sheet, 1);
      for (const Segment& segment : segments_) {
        for (Position t = segment.first; t <= segment.last; ++t) {
          const std::int32_t serial = records_[t].serial;
          if (serial == 0) continue;
          for (const Position d : bonds_[t]) {
            if (Assigned(d)) continue;
            const std::int32_t strand = ++StrandCount(serial);
            if (marks_[t] != marks_[d] || segmentOf_[d] == kNone) continue;
            const bool sense = (marks_[t] == 2) != ((records_[t].kind & Kind::Sense) != 0);
            WriteSegment(segmentOf_[d], sense ? Kind::Strand | Kind::Sense : Kind::Strand, serial, strand);
          }
        }
      }
    }
  }

  struct Segment {
    Position first;
    Position last;
  };

  const QZMolBase& coords_;
  std::vector<Residue> residues_;
  Position count_;
  std::vector<std::vector<Position>> bonds_;  // per acceptor, its donors in increasing order
  std::array<std::vector<Position>, 3> turns_;  // per n = 3, 4, 5, the acceptors j bonded to j + n
  std::vector<Assignment> records_;
  std::vector<std::uint8_t> marks_;
  std::vector<Segment> segments_;
  std::vector<Position> segmentOf_;
  std::vector<std::int32_t> strandCounts_;  // by sheet number
  std::int32_t helices_ = 0;
  std::int32_t turnCount_ = 0;
  std::int32_t sheets_ = 0;
};

// Stores the packed record on every atom of the residue of each alpha carbon (the atoms
// of its residue bonded to it through atoms of its residue), later alpha carbons last.
void WriteBack(QZMolBase& mol, const std::vector<QZAtomBase*>& alphaCarbons, const std::vector<Assignment>& records) {
  std::vector<std::uint8_t> visited(mol.GetMaxAtomIdx(), 0);  // cleared after each walk
  std::vector<QZAtomBase*> members;
  for (std::size_t i = 0; i < alphaCarbons.size(); ++i) {
    QZAtomBase* atom = alphaCarbons[i];
    if (!QZHasResidue(*atom) || atom->GetIdx() >= visited.size()) continue;
    const Assignment& a = records[i];
    const auto packed = static_cast<int>(QZPackSecondaryStructure(a.kind, static_cast<std::uint32_t>(a.serial),
                                                                  static_cast<std::uint32_t>(a.extra)));
    QZFloodFillResidue(*atom, members, visited);
    for (QZAtomBase* member : members) QZAtomSetSecondaryStructure(*member, packed);
  }
}

}  // namespace

std::uint32_t QZPackSecondaryStructure(std::uint32_t kind, std::uint32_t serial, std::uint32_t extra) {
  return ((serial << 8) & 0xFFFFFFu) | (kind & 0xFFu) | (extra << 24);
}

bool QZPerceiveSecondaryStructure(QZMolBase& mol, bool force) {
  if (!force && mol.IsPerceived(PerceivedFlag::SecondaryStructure)) return true;
  const std::vector<QZAtomBase*> alphaCarbons = AlphaCarbons(mol);
  if (alphaCarbons.empty()) return false;

  std::vector<Assignment> records;
  if (std::optional<std::vector<Residue>> residues = DirectBackbone(mol).Collect(alphaCarbons)) {
    records = Analysis(mol, std::move(*residues)).Run();
  } else {
    std::vector<QZAtomBase*> image;
    const std::unique_ptr<QZMolBase> copy = WorkingCopy(mol, image);
    QZMakeHydrogensExplicit(*copy, true, true);
    records = Analysis(*copy, CollectResidues(*copy, image, alphaCarbons)).Run();
  }
  if (std::none_of(records.begin(), records.end(), [](const Assignment& a) { return a.kind != 0; })) return false;
  WriteBack(mol, alphaCarbons, records);
  mol.SetPerceived(PerceivedFlag::SecondaryStructure, true);
  return true;
}

}  // namespace QZChem
