#include "chem/perceive/connectivity.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/geometry.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/perceive/internal/atom_bonds.h"
#include "chem/perceive/internal/point_grid.h"
#include "chem/perceive/internal/spatial_cells.h"
#include "system/error_handler.h"
#include "system/stable_sort.h"
#include "system/tags.h"

namespace QZChem {

using Perceive::BondsOf;
using QZSystem::QZGlobalErrorHandler;

namespace {

constexpr double kTolerance = 0.45;
constexpr double kMaxBond2 = 19.63;     // (2 x 1.99 + 0.45)^2: no two radii reach further
constexpr double kMinBond2 = 0.16;      // 0.4 A
constexpr double kCellInverse = 0.22573363431151244;  // 1 / 4.43 A, the longest bond
constexpr double kSweepReach = 2.44;    // the largest radius plus the tolerance
constexpr float kCommonRadius = 0.8f;   // hydrogen, carbon, nitrogen, oxygen, fluorine and the like

// The search by cells tries at most this many candidate pairs per atom, and a few more;
// atoms packed more densely than any structure (most often many atoms at one place in a
// damaged file) get no bonds by distance, with a warning, instead of a search that grows
// with the square of the atoms of a cell. Random atoms at ten times a protein's density
// stay well within it.
constexpr std::uint64_t kCandidatesPerAtom = 1024;
constexpr std::uint64_t kCandidatesExtra = std::uint64_t{1} << 20;

constexpr unsigned kCysteine = 5;
constexpr unsigned kGammaSulfur = 8;  // " SG "

unsigned LinkFlagTag() {
  static const unsigned tag = QZSystem::QZGetTagId("__LINK_BOND_FLAG__");
  return tag;
}

unsigned SpecBondFlagTag() {
  static const unsigned tag = QZSystem::QZGetTagId("__MMCIF_SPEC_BOND_FLAG__");
  return tag;
}

bool HasLinkFlag(const QZSystem::QZBase& object) { return object.GetData<bool>(LinkFlagTag()); }

// Residues that never bond to another residue by distance: waters, ions and small solvents.
bool IsIsolatedResidue(const QZResidue& residue) {
  switch (QZGetResidueIndex(residue)) {
    case 100: case 101: case 109: case 113: case 114: case 115: case 119: case 121: case 123:
      return true;
    default:
      break;
  }
  static constexpr const char* kPrefixes[] = {" OH", "ACY", "AZI", "HEX", "OCT", "PER", "TRD", "UND"};
  const std::string& name = residue.GetName();
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [&](const char* prefix) { return name.compare(0, 3, prefix) == 0; });
}

// The most bonds by distance an atom of the element keeps before any pruning: its
// highest valence (a metal's highest coordination) and a margin of kCandidateMargin. In a
// real structure an atom meets only its bonded partners and a few close contacts in
// reach, far below the bound; atoms packed more densely than any structure meet dozens,
// and keep only the nearest, so that the bonds made and pruned stay a few per atom.
constexpr unsigned kCandidateMargin = 8;

unsigned MaxCandidates(unsigned atomicNum, bool metal) {
  unsigned valence;
  if (metal)
    valence = 12;
  else if (atomicNum == 1 || atomicNum == 9)
    valence = 1;
  else if (atomicNum == 8)
    valence = 2;
  else if (atomicNum <= 7)
    valence = 4;
  else
    valence = 7;  // hypervalent p-block atoms (sulfur, phosphorus, the heavier halogens)
  return valence + kCandidateMargin;
}

unsigned MaxExplicitDegree(unsigned atomicNum) {
  switch (atomicNum) {
    case 1: case 9: case 35: return 1;
    case 8: return 2;
    case 5: case 53: return 3;
    default: return 4;
  }
}

using Cell = std::array<std::int32_t, 3>;

// The cell of a finite point on cells of the given inverse edge, as Perceive::PointGrid
// files it.
Cell CellOf(const float xyz[3], double inverse) {
  constexpr double kLimit = 1073741824.0;
  Cell cell;
  for (int k = 0; k < 3; ++k)
    cell[k] = static_cast<std::int32_t>(std::clamp(std::floor(static_cast<double>(xyz[k]) * inverse), -kLimit, kLimit));
  return cell;
}

// Points counted by cell, for the number of candidates a search by cells meets.
class CellCounts {
 public:
  void Reserve(std::size_t points) { added_.reserve(points); }
  void Add(const Cell& cell) { added_.push_back(cell); }

  // Counts the points by cell, the cells in increasing (x, y, z) order. Cells whose
  // indexes span less than 2^21 on each axis (any real structure) are sorted as single
  // keys.
  void Seal() {
    cells_.clear();
    if (added_.empty()) return;
    Cell lo = added_.front();
    Cell hi = lo;
    for (const Cell& c : added_)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
    constexpr std::int64_t kSpan = std::int64_t{1} << 21;
    bool packable = true;
    for (int k = 0; k < 3; ++k) packable = packable && static_cast<std::int64_t>(hi[k]) - lo[k] < kSpan;
    if (packable) {
      std::vector<std::uint64_t> keys;
      keys.reserve(added_.size());
      for (const Cell& c : added_)
        keys.push_back(static_cast<std::uint64_t>(c[0] - lo[0]) << 42 | static_cast<std::uint64_t>(c[1] - lo[1]) << 21 |
                       static_cast<std::uint64_t>(c[2] - lo[2]));
      std::sort(keys.begin(), keys.end());
      constexpr std::uint64_t kMask = (std::uint64_t{1} << 21) - 1;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && keys[i] == keys[i - 1]) {
          ++cells_.back().count;
          continue;
        }
        const Cell cell{lo[0] + static_cast<std::int32_t>(keys[i] >> 42),
                        lo[1] + static_cast<std::int32_t>((keys[i] >> 21) & kMask),
                        lo[2] + static_cast<std::int32_t>(keys[i] & kMask)};
        cells_.push_back({cell, 1});
      }
    } else {
      std::sort(added_.begin(), added_.end());
      for (std::size_t i = 0; i < added_.size(); ++i) {
        if (i > 0 && added_[i] == added_[i - 1])
          ++cells_.back().count;
        else
          cells_.push_back({added_[i], 1});
      }
    }
    added_.clear();
  }

  // The points of the 27 cells around the cell.
  std::uint64_t Near(const Cell& centre) const {
    std::uint64_t sum = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        // The three cells along z follow each other in the order of the cells.
        const Cell low{centre[0] + dx, centre[1] + dy, centre[2] - 1};
        auto it = std::lower_bound(cells_.begin(), cells_.end(), low,
                                   [](const Entry& e, const Cell& c) { return e.cell < c; });
        for (; it != cells_.end() && it->cell[0] == low[0] && it->cell[1] == low[1] && it->cell[2] <= centre[2] + 1;
             ++it)
          sum += it->count;
      }
    return sum;
  }

  // The sum over all points of the points of the 27 cells around each. The cells around
  // successive cells come in increasing order for each offset, so each of the 9 columns
  // of offsets is one walk over the cells.
  std::uint64_t Load() const {
    std::uint64_t sum = 0;
    const std::size_t n = cells_.size();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        std::size_t j = 0;
        for (const Entry& e : cells_) {
          const Cell low{e.cell[0] + dx, e.cell[1] + dy, e.cell[2] - 1};
          while (j < n && cells_[j].cell < low) ++j;
          std::uint64_t near = 0;
          for (std::size_t k = j; k < n && cells_[k].cell[0] == low[0] && cells_[k].cell[1] == low[1] &&
                                  cells_[k].cell[2] <= e.cell[2] + 1;
               ++k)
            near += cells_[k].count;
          sum += e.count * near;
        }
      }
    return sum;
  }

 private:
  struct Entry {
    Cell cell;
    std::uint64_t count;
  };
  std::vector<Cell> added_;
  std::vector<Entry> cells_;
};

struct Record {
  QZAtomBase* atom;
  float xyz[3];
  float radius;
  std::int32_t key;
  const QZResidue* residue;
  bool metal;
  bool isolated;     // an excluded residue
  bool specHydrogen;  // a hydrogen with a bond from the mmCIF component dictionary
  bool cysSulfur;     // CYS " SG "
};

class Connector {
 public:
  Connector(QZMolBase& mol, bool altLocCheck) : mol_(mol), altLocCheck_(altLocCheck) {}

  void Run() {
    if (!mol_.HasAtoms()) return;
    if (mol_.GetDimension() != 3) {
      QZGlobalErrorHandler.Warning("%s requires 3D coordinates!", "QZDetermineConnectivity()");
      return;
    }
    MakeRecords();
    FindPairs();
    PruneOverloadedAtoms();
    PruneHydrogensAndHalogens();
    PruneIronSulfurClusters();
  }

 private:
  void MakeRecords() {
    records_.reserve(mol_.NumAtoms());
    // What the residue name decides, kept while consecutive atoms share the name.
    const std::string* lastName = nullptr;
    bool isolated = false;
    unsigned residueIndex = 0;
    std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZAtomBase* atom = atoms->Target();
      const double radius = QZGetCovalentRadius(atom->GetAtomicNum());
      if (!(radius > 0.0)) continue;
      Record r{};
      r.atom = atom;
      mol_.GetCoords(atom, r.xyz);
      if (!SpatialCells::IsFinitePoint(r.xyz)) continue;
      r.radius = static_cast<float>(radius);
      r.residue = &QZAtomGetResidue(*atom);
      r.metal = atom->IsMetal();
      if (lastName == nullptr || *lastName != r.residue->GetName()) {
        lastName = &r.residue->GetName();
        isolated = IsIsolatedResidue(*r.residue);
        residueIndex = QZGetResidueIndex(*r.residue);
      }
      r.isolated = isolated;
      r.cysSulfur = residueIndex == kCysteine && QZGetPDBAtomIndex(*atom) == kGammaSulfur;
      if (atom->GetAtomicNum() == 1)
        for (const QZBondBase* bond : BondsOf(*atom)) r.specHydrogen |= bond->HasData(SpecBondFlagTag());
      records_.push_back(r);
    }
  }

  void FindPairs() {
    const std::size_t m = records_.size();
    if (m <= 12) {
      for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = i + 1; j < m; ++j) TryBond(records_[i], records_[j]);
    } else if (m <= 100) {
      QZSystem::QZStableSort(records_.data(), m, sizeof(Record), [](const void* l, const void* r) {
        const float a = static_cast<const Record*>(l)->xyz[2];
        const float b = static_cast<const Record*>(r)->xyz[2];
        return a < b ? -1 : (b < a ? 1 : 0);
      });
      for (std::size_t i = 0; i < m; ++i) {
        const double top = static_cast<double>(records_[i].xyz[2] + records_[i].radius) + kSweepReach;
        for (std::size_t j = i + 1; j < m && static_cast<double>(records_[j].xyz[2]) <= top; ++j)
          TryBond(records_[i], records_[j]);
      }
    } else {
      FindPairsByCells();
    }
  }

  // The pairs of a large molecule, in the order of the scan by 4.43 A cells: each record
  // in turn tries the earlier records of the 27 cell keys around its own, key by key, the
  // latest record first. The search itself runs on cells as wide as the longest bond the
  // molecule's elements can make, and pairs of two common atoms (radii up to
  // kCommonRadius) on cells as wide as their longest bond (about 2 A), so far fewer
  // candidates; the few atoms of larger radii look for their partners one by one. A pair
  // found bonds only when the scan by keys would have tried it, at the place in the
  // order where it would have.
  void FindPairsByCells() {
    float largest = 0.0f;
    float common = 0.0f;
    std::vector<std::uint32_t> large;  // records of radii above kCommonRadius
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
      Record& r = records_[i];
      r.key = SpatialCells::CellKey(r.xyz, kCellInverse);
      largest = std::max(largest, r.radius);
      if (r.radius <= kCommonRadius)
        common = std::max(common, r.radius);
      else
        large.push_back(i);
    }
    if (TooDense(largest, common, large)) return;
    // Each pair bonds at the place of the scan by keys: after the pairs of the earlier
    // records, at its probe position, the latest record first. Bonds made by this search
    // never bear on Bondable (no pair is met twice), so collecting them first is the same.
    struct Found {
      std::uint32_t later;
      unsigned position;
      std::uint32_t earlier;
      float distance2;
    };
    std::vector<Found> found;
    found.reserve(records_.size() + records_.size() / 4);
    // The coordinates and radii side by side, for the distance test of every candidate.
    struct Spot {
      float xyz[3];
      float radius;
    };
    std::vector<Spot> spots(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
      spots[i] = {{records_[i].xyz[0], records_[i].xyz[1], records_[i].xyz[2]}, records_[i].radius};
    const auto visit = [&](std::uint32_t a, std::uint32_t b) {
      const std::uint32_t later = std::max(a, b);
      const std::uint32_t earlier = std::min(a, b);
      const Spot& x = spots[later];
      const Spot& y = spots[earlier];
      double d2;
      if (!InReach(x.xyz, x.radius, y.xyz, y.radius, d2) || !Compatible(records_[later], records_[earlier])) return;
      const unsigned position = ProbePosition(records_[later].key, records_[earlier].key);
      if (position < 27) found.push_back({later, position, earlier, static_cast<float>(d2)});
    };
    // Every record, on cells as wide as the longest bond of all.
    Perceive::PointGrid all(Edge(largest, largest), records_.size());
    if (large.empty() || common == 0.0f) {
      for (std::uint32_t i = 0; i < records_.size(); ++i) all.Add(i, records_[i].xyz);
      all.Seal();
      all.ForEachPair(visit);
    } else {
      Perceive::PointGrid commons(Edge(common, common), records_.size() - large.size());
      for (std::uint32_t i = 0; i < records_.size(); ++i) {
        all.Add(i, records_[i].xyz);
        if (records_[i].radius <= kCommonRadius) commons.Add(i, records_[i].xyz);
      }
      all.Seal();
      commons.Seal();
      commons.ForEachPair(visit);
      // A large atom meets every common atom near it, and the large atoms before it.
      for (const std::uint32_t i : large)
        all.ForEachNear(records_[i].xyz, [&](std::uint32_t j) {
          if (records_[j].radius <= kCommonRadius || j < i) visit(i, j);
        });
    }
    KeepNearest(found);
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
      if (x.later != y.later) return x.later < y.later;
      return x.position != y.position ? x.position < y.position : x.earlier > y.earlier;
    });
    for (const Found& f : found) mol_.NewBond(records_[f.later].atom, records_[f.earlier].atom, 1);
  }

  // Keeps of the pairs found those that are among the MaxCandidates nearest of both
  // their atoms, the order of the rest unchanged. Ties in distance go to the pair found
  // first. When no atom has more than its bound (any real structure), all are kept.
  template <class Pair>
  void KeepNearest(std::vector<Pair>& found) const {
    const std::size_t n = records_.size();
    std::vector<std::uint32_t> starts(n + 1, 0);
    for (const Pair& p : found) {
      ++starts[p.later + 1];
      ++starts[p.earlier + 1];
    }
    bool over = false;
    for (std::size_t i = 0; i < n; ++i)
      over = over || starts[i + 1] > MaxCandidates(records_[i].atom->GetAtomicNum(), records_[i].metal);
    if (!over) return;
    for (std::size_t i = 0; i < n; ++i) starts[i + 1] += starts[i];
    // The pairs of each atom, by their place in found, with their distances.
    struct Mine {
      float distance2;
      std::uint32_t pair;
    };
    std::vector<Mine> pairs(starts[n]);
    {
      std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
      for (std::uint32_t k = 0; k < found.size(); ++k) {
        pairs[next[found[k].later]++] = {found[k].distance2, k};
        pairs[next[found[k].earlier]++] = {found[k].distance2, k};
      }
    }
    // Each pair counts the atoms that keep it.
    std::vector<std::uint8_t> kept(found.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      const auto first = pairs.begin() + starts[i];
      const auto last = pairs.begin() + starts[i + 1];
      const std::size_t most = MaxCandidates(records_[i].atom->GetAtomicNum(), records_[i].metal);
      if (static_cast<std::size_t>(last - first) > most)
        std::nth_element(first, first + most, last, [](const Mine& a, const Mine& b) {
          return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.pair < b.pair;
        });
      for (auto it = first; it != last && it - first < static_cast<std::ptrdiff_t>(most); ++it) ++kept[it->pair];
    }
    std::size_t out = 0;
    for (std::size_t k = 0; k < found.size(); ++k)
      if (kept[k] == 2) found[out++] = found[k];
    found.resize(out);
  }

  // Cells wider than any bond between atoms of these radii, rounding included.
  static double Edge(float a, float b) { return static_cast<double>(a + b) + kTolerance + 0.01; }

  // Whether the search below would meet more candidate pairs than the budget allows
  // (with the warning), counted from the points per cell before any pair is tried.
  bool TooDense(float largest, float common, const std::vector<std::uint32_t>& large) const {
    const bool split = !large.empty() && common != 0.0f;
    const double inverseAll = 1.0 / Edge(largest, largest);
    const double inverseCommon = 1.0 / Edge(common, common);
    CellCounts all;
    CellCounts commons;
    all.Reserve(records_.size());
    if (split) commons.Reserve(records_.size());
    for (const Record& r : records_) {
      all.Add(CellOf(r.xyz, inverseAll));
      if (split && r.radius <= kCommonRadius) commons.Add(CellOf(r.xyz, inverseCommon));
    }
    all.Seal();
    commons.Seal();
    std::uint64_t load = split ? commons.Load() : all.Load();
    if (split)
      for (const std::uint32_t i : large) load += all.Near(CellOf(records_[i].xyz, inverseAll));
    const std::uint64_t budget = kCandidatesPerAtom * records_.size() + kCandidatesExtra;
    if (load <= budget) return false;
    QZGlobalErrorHandler.Warning(
        "QZDetermineConnectivity(): %zu atoms are packed too densely to bond by distance (%llu candidate pairs); no "
        "bonds made",
        records_.size(), static_cast<unsigned long long>(load / 2));
    return true;
  }

  // The position (0 to 26) of the probe of the scan by keys that meets key, or 27.
  static unsigned ProbePosition(std::int32_t own, std::int32_t key) {
    unsigned position = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz, ++position)
          if (SpatialCells::OffsetKey(own, dx, dy, dz) == key) return position;
    return position;
  }

  void TryBond(const Record& a, const Record& b) {
    if (Bondable(a, b)) mol_.NewBond(a.atom, b.atom, 1);
  }

  bool Bondable(const Record& a, const Record& b) const {
    return InReach(a.xyz, a.radius, b.xyz, b.radius) && Compatible(a, b);
  }

  // Close enough for a bond between atoms of these covalent radii, and not too close;
  // d2 the squared distance when it is.
  static bool InReach(const float a[3], float ra, const float b[3], float rb) {
    double d2;
    return InReach(a, ra, b, rb, d2);
  }
  static bool InReach(const float a[3], float ra, const float b[3], float rb, double& d2) {
    if (!SpatialCells::Dist2Within(a, b, kMaxBond2, d2) || d2 < kMinBond2) return false;
    const double reach = static_cast<double>(ra + rb) + kTolerance;
    return d2 <= reach * reach;
  }

  // Atoms in reach bond unless their kinds, residues or models keep them apart.
  bool Compatible(const Record& a, const Record& b) const {
    if (a.specHydrogen || b.specHydrogen || a.atom->IsConnected(b.atom)) return false;
    const QZResidue& ra = *a.residue;
    const QZResidue& rb = *b.residue;
    if (ra.GetModelNumber() != rb.GetModelNumber()) return false;
    if (ra.GetFragmentNumber() != rb.GetFragmentNumber() && !(a.cysSulfur && b.cysSulfur)) return false;
    if (QZSameResidue(ra, rb)) {
      if (altLocCheck_ && ra.GetAltLoc() != ' ' && rb.GetAltLoc() != ' ') return ra.GetAltLoc() == rb.GetAltLoc();
      return true;
    }
    return !(a.metal || b.metal || a.isolated || b.isolated);
  }

  // Residue numbers and insertion codes of one chain that follow each other.
  static bool Adjacent(const QZResidue& a, const QZResidue& b) {
    if (!QZResiduesInSameChain(a, b)) return false;
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const char ia = a.GetInsertCode();
    const char ib = b.GetInsertCode();
    const long na = a.GetResidueNumber();
    const long nb = b.GetResidueNumber();
    if (blank(ia) && blank(ib)) return na - nb == 1 || nb - na == 1;
    if (!blank(ia) && !blank(ib)) return na == nb && (ia - ib == 1 || ib - ia == 1);
    return (!blank(ia) && nb - na == 1) || (!blank(ib) && na - nb == 1) || (na == nb && (ia == 'A' || ib == 'A'));
  }

  static unsigned DistinctNeighbourNames(const QZAtomBase& atom) {
    std::vector<std::string> names;
    std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
    for (; nbrs->IsValid(); nbrs->Next()) names.emplace_back(nbrs->Target()->GetName());
    std::sort(names.begin(), names.end());
    return static_cast<unsigned>(std::unique(names.begin(), names.end()) - names.begin());
  }

  // The bonds between residues, filed by the pair of residues they join, so that the
  // bonds between two residues are found without a pass over all bonds. Residues are
  // numbered by their records (QZSameResidue), atoms by index.
  class ResidueBonds {
   public:
    explicit ResidueBonds(const QZMolBase& mol) {
      std::vector<QZAtomBase*> atoms;
      {
        std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
        for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
      }
      std::vector<const QZResidue*> residues;
      residues.reserve(atoms.size());
      for (const QZAtomBase* atom : atoms) residues.push_back(&QZAtomGetResidue(*atom));
      std::vector<std::uint32_t> order(atoms.size());
      for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
      // Atoms of a structure come by residue, most often already in order.
      const auto less = [&](std::uint32_t a, std::uint32_t b) { return QZResidueLess(*residues[a], *residues[b]); };
      if (!std::is_sorted(order.begin(), order.end(), less)) std::stable_sort(order.begin(), order.end(), less);
      ids_.assign(mol.GetMaxAtomIdx(), 0);
      std::uint32_t id = 0;
      for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && QZResidueLess(*residues[order[k - 1]], *residues[order[k]])) ++id;
        ids_[atoms[order[k]]->GetIdx()] = id;
      }
      count_ = order.empty() ? 0 : id + 1;
      std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        QZBondBase* bond = bonds->Target();
        const std::uint32_t a = Id(*bond->GetBeginAtom());
        const std::uint32_t b = Id(*bond->GetEndAtom());
        if (a != b) filed_.push_back({std::min(a, b), std::max(a, b), bond});
      }
      std::stable_sort(filed_.begin(), filed_.end(), [](const Filed& x, const Filed& y) { return Less(x, y); });
    }

    std::uint32_t Id(const QZAtomBase& atom) const { return ids_[atom.GetIdx()]; }
    std::uint32_t Count() const { return count_; }

    // The bonds between residues a and b (different), deleted ones included.
    template <class Visit>
    void ForEachBetween(std::uint32_t a, std::uint32_t b, Visit visit) const {
      const Filed key{std::min(a, b), std::max(a, b), nullptr};
      auto it = std::lower_bound(filed_.begin(), filed_.end(), key, Less);
      for (; it != filed_.end() && it->low == key.low && it->high == key.high; ++it) visit(it->bond);
    }

   private:
    struct Filed {
      std::uint32_t low;
      std::uint32_t high;
      QZBondBase* bond;
    };
    static bool Less(const Filed& x, const Filed& y) { return x.low != y.low ? x.low < y.low : x.high < y.high; }

    std::vector<std::uint32_t> ids_;  // by atom index
    std::uint32_t count_ = 0;
    std::vector<Filed> filed_;
  };

  // Deletes every bond between an atom of residue a and one of residue b, link bonds kept.
  void BreakResidueBonds(const ResidueBonds& index, std::uint32_t a, std::uint32_t b) {
    index.ForEachBetween(a, b, [&](QZBondBase* bond) {
      if (mol_.IsDeleted(bond) || (HasLinkFlag(*bond->GetBeginAtom()) && HasLinkFlag(*bond->GetEndAtom()))) return;
      mol_.DeleteBond(bond);
    });
  }

  std::vector<QZBondBase*> MolBonds() const {
    std::vector<QZBondBase*> out;
    std::unique_ptr<QZBondIter> bonds(mol_.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) out.push_back(bonds->Target());
    return out;
  }

  // Each residue's bonds to another residue are broken, all at once, by the first atom
  // that finds itself overloaded with them; the bonds of each pair of residues are filed
  // once, so the work grows with the bonds however dense the atoms.
  void PruneOverloadedAtoms() {
    const ResidueBonds index(mol_);
    std::vector<std::uint32_t> seenBy(index.Count(), 0);  // the last atom (index + 1) that met the residue as distant
    std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZAtomBase& atom = *atoms->Target();
      const unsigned most = MaxExplicitDegree(atom.GetAtomicNum());
      if (atom.GetExplicitDegree() <= most) continue;
      const QZResidue& own = QZAtomGetResidue(atom);
      const std::uint32_t ownId = index.Id(atom);
      const std::uint32_t stamp = atom.GetIdx() + 1;
      std::vector<std::pair<const QZResidue*, std::uint32_t>> distant;
      std::vector<std::pair<const QZResidue*, std::uint32_t>> adjacent;
      std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next()) {
        const std::uint32_t otherId = index.Id(*nbrs->Target());
        if (otherId == ownId || seenBy[otherId] == stamp) continue;
        const QZResidue& other = QZAtomGetResidue(*nbrs->Target());
        if (Adjacent(own, other)) {
          adjacent.emplace_back(&other, otherId);
        } else {
          seenBy[otherId] = stamp;
          distant.emplace_back(&other, otherId);
        }
      }
      // Deleting bonds leaves the atoms and their residue records in place. The labels
      // are made only for a handler that shows debug messages.
      const bool debug = QZGlobalErrorHandler.GetLevel() <= QZSystem::QZErrorLevel::Debug;
      const std::string ownLabel = debug ? QZGetResidueLabel(own, " ") : std::string();
      for (const auto& [other, otherId] : distant) {
        if (debug)
          QZGlobalErrorHandler.Debug("Breaking the bond(s) between %s and %s: maximum explicit degree exceeded for %s",
                                     ownLabel.c_str(), QZGetResidueLabel(*other, " ").c_str(), atom.GetName());
        BreakResidueBonds(index, ownId, otherId);
      }
      if (DistinctNeighbourNames(atom) <= most) continue;
      for (const auto& [other, otherId] : adjacent) {
        if (debug)
          QZGlobalErrorHandler.Debug(
              "Breaking the bond(s) between adjacent residues, %s and %s: maximum explicit degree exceeded for %s",
              ownLabel.c_str(), QZGetResidueLabel(*other, " ").c_str(), atom.GetName());
        BreakResidueBonds(index, ownId, otherId);
      }
    }
  }

  // Squared bond length from float differences of the float coordinates.
  double FloatBondLength2(const QZBondBase& bond) const {
    float a[3] = {0.0f, 0.0f, 0.0f};
    float b[3] = {0.0f, 0.0f, 0.0f};
    mol_.GetCoords(bond.GetBeginAtom(), a);
    mol_.GetCoords(bond.GetEndAtom(), b);
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double d = a[k] - b[k];
      sum += d * d;
    }
    return sum;
  }

  void PruneHydrogensAndHalogens() {
    std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZAtomBase& atom = *atoms->Target();
      if (atom.GetExplicitDegree() < 2) continue;
      const unsigned z = atom.GetAtomicNum();
      if (z == 1 || z == 9) {
        QZBondBase* kept = nullptr;
        bool keptToHydrogen = false;
        double keptLength2 = 0.0;
        for (QZBondBase* bond : BondsOf(atom)) {
          const bool toHydrogen = bond->GetNbr(&atom)->GetAtomicNum() == 1;
          const double length2 = FloatBondLength2(*bond);
          if (kept == nullptr) {
            kept = bond;
          } else if (keptToHydrogen != toHydrogen ? keptToHydrogen : length2 < keptLength2) {
            mol_.DeleteBond(kept);
            kept = bond;
          } else {
            mol_.DeleteBond(bond);
            continue;
          }
          keptToHydrogen = toHydrogen;
          keptLength2 = length2;
        }
      } else if (z == 17 || z == 35 || z == 53) {
        const std::vector<QZBondBase*> bonds = BondsOf(atom);
        std::vector<double> lengths2;
        for (const QZBondBase* bond : bonds) lengths2.push_back(FloatBondLength2(*bond));
        const double limit = 1.4 * *std::min_element(lengths2.begin(), lengths2.end());
        for (std::size_t i = 0; i < bonds.size(); ++i)
          if (lengths2[i] > limit) mol_.DeleteBond(bonds[i]);
      }
    }
  }

  // Marks of atoms by index, renewed by a new stamp, for the common-neighbour tests.
  class AtomMarks {
   public:
    explicit AtomMarks(unsigned bound) : marks_(bound, 0) {}
    void Renew() { ++stamp_; }
    void Mark(const QZAtomBase& atom) { marks_[atom.GetIdx()] = stamp_; }
    bool Marked(const QZAtomBase& atom) const { return marks_[atom.GetIdx()] == stamp_; }

   private:
    std::vector<std::uint32_t> marks_;
    std::uint32_t stamp_ = 0;
  };

  // Some neighbour of `from` with atomic number `via` is bonded to `to`: the via
  // neighbours of `to` are marked, then those of `from` looked up, so the test costs the
  // two atoms' degrees.
  static bool Bridged(const QZAtomBase& from, unsigned via, const QZAtomBase& to, AtomMarks& marks) {
    marks.Renew();
    for (const QZNbrLink& link : QZAtomNbrs(to))
      if (link.nbr != nullptr && link.nbr->GetAtomicNum() == via) marks.Mark(*link.nbr);
    for (const QZNbrLink& link : QZAtomNbrs(from))
      if (link.nbr != nullptr && link.nbr->GetAtomicNum() == via && marks.Marked(*link.nbr)) return true;
    return false;
  }

  void PruneIronSulfurClusters() {
    AtomMarks marks(mol_.GetMaxAtomIdx());
    for (QZBondBase* bond : MolBonds()) {
      if (mol_.IsDeleted(bond)) continue;
      QZAtomBase* a = bond->GetBeginAtom();
      QZAtomBase* b = bond->GetEndAtom();
      const unsigned za = a->GetAtomicNum();
      const unsigned zb = b->GetAtomicNum();
      bool drop = false;
      if (za == QZElement::S && zb == QZElement::S) {
        drop = Bridged(*a, QZElement::Fe, *b, marks);
      } else if (za == QZElement::Fe && zb == QZElement::Fe) {
        drop = Bridged(*a, QZElement::S, *b, marks);
      } else if ((za == QZElement::S && zb == QZElement::Fe) || (za == QZElement::Fe && zb == QZElement::S)) {
        const QZAtomBase* sulfur = za == QZElement::S ? a : b;
        drop = sulfur->GetExplicitDegree() > 3 && QZGetDistance2(mol_, a, b) > 14.2884;
      }
      if (drop) mol_.DeleteBond(bond);
    }
  }

  QZMolBase& mol_;
  bool altLocCheck_;
  std::vector<Record> records_;
};

}  // namespace

void QZDetermineConnectivity(QZMolBase& mol, bool altLocCheck) { Connector(mol, altLocCheck).Run(); }

bool QZFormLinkBond(QZAtomBase* a, QZAtomBase* b, QZMolBase& mol) {
  if (a == nullptr || b == nullptr) return true;
  const QZResidue& ra = QZAtomGetResidue(*a);
  const QZResidue& rb = QZAtomGetResidue(*b);
  const std::string la = QZGetResidueLabel(ra, " ");
  const std::string lb = QZGetResidueLabel(rb, " ");
  if (a->IsMetal() || b->IsMetal()) {
    QZGlobalErrorHandler.Debug("Skipping metal atom LINK record bond between %s in %s and %s in %s", a->GetName(),
                               la.c_str(), b->GetName(), lb.c_str());
    return true;
  }
  if (QZIsAminoAcid(ra) && QZIsAminoAcid(rb) &&
      !(QZGetResidueIndex(ra) == kCysteine && QZGetResidueIndex(rb) == kCysteine)) {
    QZGlobalErrorHandler.Debug(
        "Incorrect LINK record bond between two standard amino acids between %s in %s and %s in %s, skipped.",
        a->GetName(), la.c_str(), b->GetName(), lb.c_str());
    return true;
  }
  const double d = QZGetDistance(mol, a, b);
  const double s = QZGetCovalentRadius(a->GetAtomicNum()) + QZGetCovalentRadius(b->GetAtomicNum());
  if (!(d > 0.5 * s && d < 1.5 * s)) {  // a distance that is not a number is out of range too
    QZGlobalErrorHandler.Debug(
        "Incorrect LINK record bond skipped between %s in %s and %s in %s. The distance is %f, should be between %f "
        "and %f",
        a->GetName(), la.c_str(), b->GetName(), lb.c_str(), d, 0.5 * s, 1.5 * s);
    return false;
  }
  a->SetData<bool>(LinkFlagTag(), true);
  b->SetData<bool>(LinkFlagTag(), true);
  if (mol.GetBond(a, b) != nullptr) {
    QZGlobalErrorHandler.Debug("Link record bond between %s in %s and %s in %s already exists, skipping", a->GetName(),
                               la.c_str(), b->GetName(), lb.c_str());
    return true;
  }
  QZBondBase* bond = mol.NewBond(a, b, 1);
  if (bond != nullptr) bond->SetData<bool>(LinkFlagTag(), true);
  QZGlobalErrorHandler.Debug("Forming LINK record bond between %s in %s and %s in %s with a distance of %f",
                             a->GetName(), la.c_str(), b->GetName(), lb.c_str(), d);
  return true;
}

void QZClearMMCIFSpecBondFlags(QZMolBase& mol) {
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) bonds->Target()->DeleteData(SpecBondFlagTag());
}

}  // namespace QZChem
