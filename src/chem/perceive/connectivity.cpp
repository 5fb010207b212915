#include "chem/perceive/connectivity.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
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
#include "chem/perceive/internal/thread_scratch.h"
#include "system/error_handler.h"
#include "system/stable_sort.h"
#include "system/string_match.h"
#include "system/tags.h"

namespace QZChem {

using Perceive::BondsOf;
using QZSystem::QZGlobalErrorHandler;
using QZSystem::QZSameText;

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
  return name.size() >= 3 && std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* prefix) {
           return name[0] == prefix[0] && name[1] == prefix[1] && name[2] == prefix[2];
         });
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
      std::vector<std::uint64_t>& keys = keys_;
      keys.clear();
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

 private:
  struct Entry {
    Cell cell;
    std::uint64_t count;
  };
  std::vector<Cell> added_;
  std::vector<std::uint64_t> keys_;
  std::vector<Entry> cells_;
};

// What the pair test asks of an atom, gathered once, so that testing a pair touches
// only the two records.
struct Record {
  QZAtomBase* atom;
  float xyz[3];
  float radius;
  std::int32_t key;
  std::uint32_t index;    // the atom's place among the records, in the molecule's order
  unsigned atomIdx;
  std::uint32_t residueId;  // equal for equal residues of one fragment (NumberResidues)
  const QZResidue* residue;
  int model;
  int fragment;
  char altLoc;
  std::uint8_t most;  // MaxCandidates
  bool metal;
  bool bonded;        // has bonds before the search
  bool isolated;      // an excluded residue
  bool specBonded;    // has a bond from the mmCIF component dictionary
  bool specHydrogen;  // a hydrogen with such a bond
  bool cysSulfur;     // CYS " SG "
};

// A bond and the indexes of its atoms.
struct BondEnds {
  QZBondBase* bond;
  unsigned begin;
  unsigned end;
};

// A record's coordinates and radius side by side, for the distance test of every
// candidate pair.
struct Spot {
  float xyz[3];
  float radius;
};

// A partner within reach of a record: nearer first, then the partner earlier in the
// molecule's order.
struct Partner {
  float distance2;
  std::uint32_t index;  // the partner's place in the molecule's order
  bool operator<(const Partner& o) const {
    return distance2 != o.distance2 ? distance2 < o.distance2 : index < o.index;
  }
};

// A bond to make: the probe of the scan by keys that meets the earlier atom, and the
// earlier atom's place in the molecule's order.
struct Found {
  unsigned position;
  std::uint32_t earlier;
};

// What making a bond takes of a record, by its place in the molecule's order.
struct Ends {
  QZAtomBase* atom;
  unsigned atomIdx;
  std::int32_t key;
};

// The records of one cell: a range of the searched records in the order of the cells.
struct CellRun {
  Cell cell;
  std::uint32_t begin;
  std::uint32_t end;
};

// What bonding by distance keeps on a thread from one molecule to the next. A molecule
// of more than kKeptRecords atoms gives the memory back afterwards.
struct ConnectorScratch {
  static constexpr std::size_t kKeptRecords = std::size_t{1} << 16;

  std::vector<Record> records;
  std::vector<Record> sorted;
  std::vector<BondEnds> bonds;
  std::vector<std::pair<Cell, std::uint32_t>> cells;  // by record, its cell of the search
  std::vector<std::uint64_t> cellKeys;                 // the cells and records packed for sorting
  std::vector<std::uint64_t> cellKeysSpare;
  CellCounts allCounts;
  std::vector<Spot> spots;
  std::vector<std::uint32_t> partnerStarts;
  std::vector<std::uint32_t> partnerCounts;
  std::vector<Partner> partners;
  std::vector<std::uint8_t> overflowed;
  std::vector<Ends> ends;  // by place in the molecule's order
  std::vector<std::uint32_t> searched;  // the records of the pair search, in cell order
  std::vector<CellRun> runs;
  std::vector<Found> found;

  void Trim() {
    if (records.capacity() > kKeptRecords) *this = ConnectorScratch();
  }
};

class Connector {
 public:
  Connector(QZMolBase& mol, bool altLocCheck) : mol_(mol), altLocCheck_(altLocCheck) {
    records_.clear();
    bonds_.clear();
  }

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
    {
      std::unique_ptr<QZBondIter> bonds(mol_.GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        QZBondBase* bond = bonds->Target();
        bonds_.push_back({bond, bond->GetBeginAtom()->GetIdx(), bond->GetEndAtom()->GetIdx()});
      }
    }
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
      r.index = static_cast<std::uint32_t>(records_.size());
      r.atomIdx = atom->GetIdx();
      r.residue = &QZAtomGetResidue(*atom);
      r.model = r.residue->GetModelNumber();
      r.fragment = r.residue->GetFragmentNumber();
      r.altLoc = r.residue->GetAltLoc();
      r.metal = atom->IsMetal();
      r.most = static_cast<std::uint8_t>(MaxCandidates(atom->GetAtomicNum(), r.metal));
      r.bonded = atom->GetExplicitDegree() > 0;
      if (lastName == nullptr || !QZSameText(*lastName, r.residue->GetName())) {
        lastName = &r.residue->GetName();
        isolated = IsIsolatedResidue(*r.residue);
        residueIndex = QZGetResidueIndex(*r.residue);
      }
      r.isolated = isolated;
      r.cysSulfur = residueIndex == kCysteine && QZGetPDBAtomIndex(*atom) == kGammaSulfur;
      if (r.bonded)
        for (const QZNbrLink& link : QZAtomNbrs(*atom)) r.specBonded |= link.bond->HasData(QZGetMMCIFSpecBondFlagTag());
      r.specHydrogen = r.specBonded && atom->GetAtomicNum() == 1;
      records_.push_back(r);
    }
    NumberResidues();
  }

  // The fields QZSameResidue compares, and the fragment number.
  using ResidueFields = std::tuple<int, const std::string&, int, const std::string&, int, char, const std::string&>;
  static ResidueFields ResidueKey(const QZResidue& r) {
    return {r.GetModelNumber(), r.GetChainID(),       r.GetFragmentNumber(), r.GetEntityID(),
            r.GetResidueNumber(), r.GetInsertCode(), r.GetName()};
  }

  // Equal ResidueKey fields: consecutive records most often share the very same residue.
  static bool SameKey(const QZResidue& a, const QZResidue& b) {
    return a.GetModelNumber() == b.GetModelNumber() && a.GetFragmentNumber() == b.GetFragmentNumber() &&
           a.GetResidueNumber() == b.GetResidueNumber() && a.GetInsertCode() == b.GetInsertCode() &&
           QZSameText(a.GetChainID(), b.GetChainID()) && QZSameText(a.GetEntityID(), b.GetEntityID()) &&
           QZSameText(a.GetName(), b.GetName());
  }

  // A hash of the fields of ResidueKey: equal keys hash alike.
  static std::size_t ResidueHash(const QZResidue& r) {
    const std::hash<std::string_view> text;
    std::size_t h = text(r.GetChainID());
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(text(r.GetEntityID()));
    mix(text(r.GetName()));
    mix(static_cast<unsigned>(r.GetModelNumber()));
    mix(static_cast<unsigned>(r.GetFragmentNumber()));
    mix(static_cast<unsigned>(r.GetResidueNumber()));
    mix(static_cast<unsigned char>(r.GetInsertCode()));
    return h;
  }

  // Gives the records of one residue one number: records of one fragment get one number
  // exactly when QZSameResidue holds for their residues. Consecutive records most often
  // share their residue, so only the first record of each run is looked at; runs are
  // ordered by the hash of their key (the key itself between equal hashes), which
  // brings the runs of one residue together.
  void NumberResidues() {
    std::vector<std::uint32_t> runs;
    for (std::uint32_t i = 0; i < records_.size(); ++i)
      if (i == 0 || !SameKey(*records_[i - 1].residue, *records_[i].residue)) runs.push_back(i);
    std::vector<std::pair<std::size_t, std::uint32_t>> keyed;
    keyed.reserve(runs.size());
    for (const std::uint32_t run : runs) keyed.emplace_back(ResidueHash(*records_[run].residue), run);
    const auto key = [&](std::uint32_t run) { return ResidueKey(*records_[run].residue); };
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : key(a.second) < key(b.second);
    });
    // The number of a run's residue: the first of its runs in that order.
    std::vector<std::uint32_t> numberOf(records_.size(), 0);
    for (std::size_t k = 0; k < keyed.size(); ++k) {
      const std::uint32_t run = keyed[k].second;
      const bool same = k > 0 && keyed[k - 1].first == keyed[k].first &&
                        SameKey(*records_[keyed[k - 1].second].residue, *records_[run].residue);
      numberOf[run] = same ? numberOf[keyed[k - 1].second] : run;
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const std::uint32_t end = k + 1 < runs.size() ? runs[k + 1] : static_cast<std::uint32_t>(records_.size());
      for (std::uint32_t i = runs[k]; i < end; ++i) records_[i].residueId = numberOf[runs[k]];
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
  // latest record first. A pair found bonds only when the scan by keys would have tried
  // it, at the place in the order where it would have, and only when each of its atoms
  // has it among its MaxCandidates nearest (ties to the partner that comes first in the
  // molecule); when no atom has more than its bound (any real structure), all bond.
  //
  // The search runs on cells as wide as the longest bond the molecule's elements can
  // make, and pairs of two common atoms (radii up to kCommonRadius) on cells as wide as
  // their longest bond (about 2 A), so far fewer candidates; the few atoms of larger
  // radii look for their partners one by one. The records are searched in the order of
  // their cells, so that the atoms a search meets lie side by side in memory, and each
  // keeps only its nearest partners as they come: the work and memory grow with the
  // atoms, however many pairs are in reach.
  void FindPairsByCells() {
    float largest = 0.0f;
    float common = 0.0f;
    bool split = false;
    for (Record& r : records_) {
      r.key = SpatialCells::CellKey(r.xyz, kCellInverse);
      largest = std::max(largest, r.radius);
      if (r.radius <= kCommonRadius)
        common = std::max(common, r.radius);
      else
        split = true;
    }
    split = split && common != 0.0f;
    const double edge = split ? Edge(common, common) : Edge(largest, largest);
    SortByCell(1.0 / edge);
    // The records of the search by cells: the common ones when the large ones look for
    // their partners one by one.
    std::vector<std::uint32_t>& searched = scratch_->searched;
    searched.clear();
    for (std::uint32_t i = 0; i < records_.size(); ++i)
      if (!split || records_[i].radius <= kCommonRadius) searched.push_back(i);
    FileRuns();
    if (TooDense(largest, split)) return;
    const std::size_t n = records_.size();
    std::vector<Spot>& spots = scratch_->spots;
    spots.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      spots[i] = {{records_[i].xyz[0], records_[i].xyz[1], records_[i].xyz[2]}, records_[i].radius};
    NearestPartners nearest(records_, *scratch_);
    const auto visit = [&](std::uint32_t a, std::uint32_t b) {
      const Spot& x = spots[a];
      const Spot& y = spots[b];
      double d2;
      if (!InReach(x.xyz, x.radius, y.xyz, y.radius, d2)) return;
      const Record& ra = records_[a];
      const Record& rb = records_[b];
      if (!Compatible(ra, rb)) return;
      const bool aLater = ra.index > rb.index;
      if (ProbePosition(aLater ? ra.key : rb.key, aLater ? rb.key : ra.key) == 27) return;
      const float distance2 = static_cast<float>(d2);
      nearest.Offer(ra.index, distance2, rb.index);
      nearest.Offer(rb.index, distance2, ra.index);
    };
    ForEachNeighbourRuns([&](const CellRun& x, const CellRun& y) {
      if (&x == &y) {
        for (std::uint32_t i = x.begin; i < x.end; ++i)
          for (std::uint32_t j = i + 1; j < x.end; ++j) visit(searched[i], searched[j]);
        return;
      }
      for (std::uint32_t i = x.begin; i < x.end; ++i)
        for (std::uint32_t j = y.begin; j < y.end; ++j) visit(searched[i], searched[j]);
    });
    if (split) {
      // A large atom meets every common atom near it, and the large atoms before it, on
      // cells as wide as the longest bond of all.
      Perceive::PointGrid all(Edge(largest, largest), n);
      for (std::uint32_t i = 0; i < n; ++i) all.Add(i, records_[i].xyz);
      all.Seal();
      for (std::uint32_t i = 0; i < n; ++i) {
        if (records_[i].radius <= kCommonRadius) continue;
        all.ForEachNear(records_[i].xyz, [&](std::uint32_t j) {
          if (records_[j].radius <= kCommonRadius || j < i) visit(i, j);
        });
      }
    }
    // The bonds in the order of the scan by keys: by the later atom, then by the probe
    // that meets the earlier one, the latest earlier atom first.
    std::vector<Ends>& ends = scratch_->ends;
    ends.resize(n);
    for (const Record& r : records_) ends[r.index] = {r.atom, r.atomIdx, r.key};
    std::vector<Found>& found = scratch_->found;
    for (std::uint32_t later = 0; later < n; ++later) {
      found.clear();
      for (const Partner& p : nearest.Kept(later)) {
        if (p.index > later || !nearest.KeepsOffered(p.index, later)) continue;
        found.push_back({ProbePosition(ends[later].key, ends[p.index].key), p.index});
      }
      std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
        return x.position != y.position ? x.position < y.position : x.earlier > y.earlier;
      });
      const Ends& r = ends[later];
      for (const Found& f : found) Bond(r.atom, r.atomIdx, ends[f.earlier].atom, ends[f.earlier].atomIdx);
    }
  }

  // Puts the records in the order of their cells of the given inverse edge (each
  // record's index keeps its place in the molecule's order); the scratch's cells give
  // each record's cell.
  void SortByCell(double inverse) {
    std::vector<std::pair<Cell, std::uint32_t>>& cells = scratch_->cells;
    cells.resize(records_.size());
    for (std::uint32_t i = 0; i < records_.size(); ++i) cells[i] = {CellOf(records_[i].xyz, inverse), i};
    if (!SortPackedCells(cells)) std::sort(cells.begin(), cells.end());
    std::vector<Record>& sorted = scratch_->sorted;
    sorted.clear();
    for (const auto& c : cells) sorted.push_back(records_[c.second]);
    records_.swap(sorted);
  }

  // Sorts distinct keys below 2^bits: a few counting passes over 11-bit digits once
  // there are many of them.
  static void SortKeys(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spare, unsigned bits) {
    constexpr unsigned kDigitBits = 11;
    constexpr std::size_t kFewKeys = 512;
    if (keys.size() < kFewKeys) {
      std::sort(keys.begin(), keys.end());
      return;
    }
    spare.resize(keys.size());
    std::array<std::uint32_t, std::size_t{1} << kDigitBits> starts;
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kDigitBits) - 1;
    for (unsigned shift = 0; shift < bits; shift += kDigitBits) {
      starts.fill(0);
      for (const std::uint64_t key : keys) ++starts[(key >> shift) & kMask];
      std::uint32_t sum = 0;
      for (std::uint32_t& start : starts) sum += std::exchange(start, sum);
      for (const std::uint64_t key : keys) spare[starts[(key >> shift) & kMask]++] = key;
      keys.swap(spare);
    }
  }

  // Sorts the cells and record indexes as pairs, by single integers of the offsets of
  // each cell from the lowest and the index, when they fit in 64 bits (any real
  // structure); false, leaving them as they are, when they do not.
  bool SortPackedCells(std::vector<std::pair<Cell, std::uint32_t>>& cells) const {
    if (cells.empty()) return true;
    Cell lo = cells.front().first;
    Cell hi = lo;
    for (const auto& [c, i] : cells)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
    const auto bitsFor = [](std::uint64_t largest) { return static_cast<unsigned>(std::bit_width(largest)); };
    std::array<unsigned, 3> bits{};
    unsigned total = bitsFor(cells.size() - 1);
    const unsigned indexBits = total;
    for (int k = 0; k < 3; ++k) {
      bits[k] = bitsFor(static_cast<std::uint64_t>(static_cast<std::int64_t>(hi[k]) - lo[k]));
      total += bits[k];
    }
    if (total > 64) return false;
    std::vector<std::uint64_t>& keys = scratch_->cellKeys;
    keys.clear();
    for (const auto& [c, i] : cells) {
      std::uint64_t key = 0;
      for (int k = 0; k < 3; ++k) key = key << bits[k] | static_cast<std::uint64_t>(static_cast<std::int64_t>(c[k]) - lo[k]);
      keys.push_back(key << indexBits | i);
    }
    SortKeys(keys, scratch_->cellKeysSpare, total);
    // Each field is at most 32 bits wide.
    const auto low = [](std::uint64_t value, unsigned n) { return value & ((std::uint64_t{1} << n) - 1); };
    for (std::size_t k = 0; k < keys.size(); ++k) {
      std::uint64_t key = keys[k];
      const auto index = static_cast<std::uint32_t>(low(key, indexBits));
      key >>= indexBits;
      Cell cell;
      for (int axis = 2; axis >= 0; --axis) {
        cell[axis] = static_cast<std::int32_t>(lo[axis] + static_cast<std::int64_t>(low(key, bits[axis])));
        key >>= bits[axis];
      }
      cells[k] = {cell, index};
    }
    return true;
  }

  // Files the searched records, which come in the order of their cells, by cell.
  void FileRuns() {
    const std::vector<std::pair<Cell, std::uint32_t>>& cells = scratch_->cells;
    const std::vector<std::uint32_t>& searched = scratch_->searched;
    std::vector<CellRun>& runs = scratch_->runs;
    runs.clear();
    for (std::uint32_t k = 0; k < searched.size(); ++k) {
      const Cell& cell = cells[searched[k]].first;
      if (runs.empty() || !SameCell(runs.back().cell, cell)) runs.push_back({cell, k, k});
      runs.back().end = k + 1;
    }
  }

  // Field by field: the array's own comparison calls into the C library for 12 bytes.
  static bool SameCell(const Cell& a, const Cell& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

  static bool CellLess(const Cell& a, const Cell& b) {
    if (a[0] != b[0]) return a[0] < b[0];
    return a[1] != b[1] ? a[1] < b[1] : a[2] < b[2];
  }

  // Calls meet(x, x) for every cell of searched records and meet(x, y) once for every
  // two such cells that are neighbours (indexes at most 1 apart on each axis). The cells
  // come in increasing (x, y, z) order, so each meets the 13 neighbours after it through
  // the next cell along z and four columns of three cells, each column found by a walk
  // over the cells that only moves forward.
  template <class Meet>
  void ForEachNeighbourRuns(Meet meet) const {
    const std::vector<CellRun>& runs = scratch_->runs;
    static constexpr std::array<std::array<std::int32_t, 2>, 4> kColumns{{{0, 1}, {1, -1}, {1, 0}, {1, 1}}};
    std::array<std::size_t, kColumns.size()> next{};
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const CellRun& own = runs[r];
      const Cell& c = own.cell;
      meet(own, own);
      if (r + 1 < runs.size() && SameCell(runs[r + 1].cell, Cell{c[0], c[1], c[2] + 1})) meet(own, runs[r + 1]);
      for (std::size_t k = 0; k < kColumns.size(); ++k) {
        const Cell low{c[0] + kColumns[k][0], c[1] + kColumns[k][1], c[2] - 1};
        std::size_t& at = next[k];
        while (at < runs.size() && CellLess(runs[at].cell, low)) ++at;
        for (std::size_t o = at; o < runs.size() && runs[o].cell[0] == low[0] && runs[o].cell[1] == low[1] &&
                                 runs[o].cell[2] <= c[2] + 1;
             ++o)
          meet(own, runs[o]);
      }
    }
  }

  // The nearest partners of each record, up to its bound, as they are offered: nearer
  // first, then the partner earlier in the molecule's order. What is kept does not
  // depend on the order of the offers. Records and partners are named by their places
  // in the molecule's order.
  class NearestPartners {
   public:
    NearestPartners(const std::vector<Record>& records, ConnectorScratch& scratch)
        : starts_(scratch.partnerStarts),
          counts_(scratch.partnerCounts),
          partners_(scratch.partners),
          overflowed_(scratch.overflowed) {
      starts_.resize(records.size() + 1);
      starts_[0] = 0;
      for (const Record& r : records) starts_[r.index + 1] = r.most;
      for (std::size_t i = 0; i < records.size(); ++i) starts_[i + 1] += starts_[i];
      counts_.assign(records.size(), 0);
      overflowed_.assign(records.size(), 0);
      // Only the first counts_[record] partners of a record are ever read.
      if (partners_.size() < starts_.back()) partners_.resize(starts_.back());
    }

    void Offer(std::uint32_t record, float distance2, std::uint32_t index) {
      const Partner p{distance2, index};
      Partner* first = partners_.data() + starts_[record];
      const std::uint32_t most = starts_[record + 1] - starts_[record];
      std::uint32_t& count = counts_[record];
      if (count < most) {
        first[count++] = p;
        if (count == most) std::make_heap(first, first + most);  // the farthest on top
      } else {
        overflowed_[record] = 1;
        if (p < first[0]) {
          std::pop_heap(first, first + most);
          first[most - 1] = p;
          std::push_heap(first, first + most);
        }
      }
    }

    std::span<const Partner> Kept(std::uint32_t record) const {
      return {partners_.data() + starts_[record], counts_[record]};
    }

    // Whether the record keeps a partner that was offered to it: always, unless it was
    // offered more than it keeps.
    bool KeepsOffered(std::uint32_t record, std::uint32_t index) const {
      if (overflowed_[record] == 0) return true;
      for (const Partner& p : Kept(record))
        if (p.index == index) return true;
      return false;
    }

   private:
    std::vector<std::uint32_t>& starts_;
    std::vector<std::uint32_t>& counts_;
    std::vector<Partner>& partners_;
    std::vector<std::uint8_t>& overflowed_;
  };

  // Cells wider than any bond between atoms of these radii, rounding included.
  static double Edge(float a, float b) { return static_cast<double>(a + b) + kTolerance + 0.01; }

  // Whether the search above would meet more candidate pairs than the budget allows
  // (with the warning), counted from the points per cell before any pair is tried: the
  // searched records, already in the order of their cells, and when the large atoms
  // search one by one, every record on the wider cells of their search.
  bool TooDense(float largest, bool split) {
    const std::uint64_t budget = kCandidatesPerAtom * records_.size() + kCandidatesExtra;
    if (WithinBudget(split, budget)) return false;
    // Each point meets the points of its own cell and of the 26 around it.
    std::uint64_t load = 0;
    ForEachNeighbourRuns([&](const CellRun& x, const CellRun& y) {
      const std::uint64_t product = std::uint64_t{x.end - x.begin} * (y.end - y.begin);
      load += &x == &y ? product : 2 * product;
    });
    if (split) {
      const double inverseAll = 1.0 / Edge(largest, largest);
      CellCounts& all = scratch_->allCounts;
      all.Reserve(records_.size());
      for (const Record& r : records_) all.Add(CellOf(r.xyz, inverseAll));
      all.Seal();
      for (const Record& r : records_)
        if (r.radius > kCommonRadius) load += all.Near(CellOf(r.xyz, inverseAll));
    }
    if (load <= budget) return false;
    QZGlobalErrorHandler.Warning(
        "QZDetermineConnectivity(): %zu atoms are packed too densely to bond by distance (%llu candidate pairs); no "
        "bonds made",
        records_.size(), static_cast<unsigned long long>(load / 2));
    return true;
  }

  // A bound on the count of TooDense that needs no walk over the cells: each searched
  // point meets at most 27 cells of at most the fullest cell's points, and each large
  // atom that searches one by one at most every record. True when even that fits the
  // budget (any real structure); false leaves the exact count to decide.
  bool WithinBudget(bool split, std::uint64_t budget) const {
    std::uint64_t fullest = 0;
    for (const CellRun& run : scratch_->runs) fullest = std::max<std::uint64_t>(fullest, run.end - run.begin);
    const std::uint64_t searched = scratch_->searched.size();
    const std::uint64_t large = split ? records_.size() - searched : 0;
    const std::uint64_t all = records_.size();
    // Each product is tested against the budget before it is formed, so none overflows.
    if ((fullest != 0 && searched > budget / (27 * fullest)) || (large != 0 && all > budget / large)) return false;
    return searched * 27 * fullest + large * all <= budget;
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
    if (Bondable(a, b)) Bond(a, b);
  }

  void Bond(const Record& a, const Record& b) { Bond(a.atom, a.atomIdx, b.atom, b.atomIdx); }
  void Bond(QZAtomBase* a, unsigned aIdx, QZAtomBase* b, unsigned bIdx) {
    if (QZBondBase* bond = mol_.NewBond(a, b, 1)) bonds_.push_back({bond, aIdx, bIdx});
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
    if (a.specHydrogen || b.specHydrogen || (a.bonded && b.bonded && a.atom->IsConnected(b.atom))) return false;
    if (a.model != b.model) return false;
    // Two different alternate locations are two versions of the structure: never one
    // molecule, in one residue or across residues.
    if (altLocCheck_ && a.altLoc != ' ' && b.altLoc != ' ' && a.altLoc != b.altLoc) return false;
    bool same;
    if (a.fragment == b.fragment)
      same = a.residueId == b.residueId;
    else if (a.cysSulfur && b.cysSulfur)
      same = QZSameResidue(*a.residue, *b.residue);
    else
      return false;
    // The component dictionary gave the residue's bonds: they are not second-guessed.
    if (same) return !(a.specBonded && b.specBonded);
    return !(a.metal || b.metal || a.isolated || b.isolated);
  }



  // The number of different names among the atom's neighbours.
  static unsigned DistinctNeighbourNames(const QZAtomBase& atom) {
    std::vector<const char*> names;
    for (const QZNbrLink& link : QZAtomNbrs(atom))
      if (link.nbr != nullptr) names.push_back(link.nbr->GetName());
    const auto less = [](const char* x, const char* y) { return std::strcmp(x, y) < 0; };
    const auto same = [](const char* x, const char* y) { return std::strcmp(x, y) == 0; };
    std::sort(names.begin(), names.end(), less);
    return static_cast<unsigned>(std::unique(names.begin(), names.end(), same) - names.begin());
  }

  // The atoms' residues, numbered by their records (QZSameResidue), and the bonds between
  // residues filed by the pair of residues they join, so that the bonds between two
  // residues are found without a pass over all bonds. Atoms are numbered by index; what
  // the pruning asks of an atom's residue is kept by index too, so that looking at a
  // neighbour touches neither it nor its residue record.
  class ResidueBonds {
   public:
    ResidueBonds(const QZMolBase& mol, const std::vector<BondEnds>& bonds) : bonds_(bonds) {
      std::vector<QZAtomBase*> atoms;
      {
        std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
        for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
      }
      const unsigned bound = mol.GetMaxAtomIdx();
      residues_.assign(bound, nullptr);
      places_.assign(bound, Place{});
      std::vector<std::uint8_t> linked(bound, 0);
      std::vector<const QZResidue*> residues;
      residues.reserve(atoms.size());
      std::unordered_map<std::string, std::uint32_t> chains;  // a number for each chain
      const std::string* lastChain = nullptr;
      std::uint32_t chain = 0;
      for (const QZAtomBase* atom : atoms) {
        const QZResidue& residue = QZAtomGetResidue(*atom);
        residues.push_back(&residue);
        const unsigned idx = atom->GetIdx();
        residues_[idx] = &residue;
        linked[idx] = HasLinkFlag(*atom);
        // Atoms of a chain most often follow each other.
        if (lastChain == nullptr || *lastChain != residue.GetChainID()) {
          lastChain = &residue.GetChainID();
          chain = chains.try_emplace(*lastChain, static_cast<std::uint32_t>(chains.size())).first->second;
        }
        places_[idx] = {residue.GetModelNumber(), chain, residue.GetResidueNumber(), residue.GetInsertCode()};
      }
      std::vector<std::uint32_t> order(atoms.size());
      for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
      // Atoms of a structure come by residue, most often already in order.
      const auto less = [&](std::uint32_t a, std::uint32_t b) { return QZResidueLess(*residues[a], *residues[b]); };
      if (!std::is_sorted(order.begin(), order.end(), less)) std::stable_sort(order.begin(), order.end(), less);
      ids_.assign(bound, 0);
      std::uint32_t id = 0;
      for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && QZResidueLess(*residues[order[k - 1]], *residues[order[k]])) ++id;
        ids_[atoms[order[k]]->GetIdx()] = id;
      }
      count_ = order.empty() ? 0 : id + 1;
      // The bonds between residues by their lower residue, then by the higher one, bonds
      // of one pair of residues in the order of the bonds: counted, filed, then sorted
      // within each lower residue.
      starts_.assign(count_ + 1, 0);
      for (const BondEnds& b : bonds_)
        if (ids_[b.begin] != ids_[b.end]) ++starts_[std::min(ids_[b.begin], ids_[b.end]) + 1];
      for (std::size_t r = 0; r < count_; ++r) starts_[r + 1] += starts_[r];
      filed_.resize(starts_[count_]);
      states_.assign(bonds_.size(), 0);
      {
        std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
        for (std::uint32_t k = 0; k < bonds_.size(); ++k) {
          const std::uint32_t x = ids_[bonds_[k].begin];
          const std::uint32_t y = ids_[bonds_[k].end];
          if (x == y) continue;
          filed_[next[std::min(x, y)]++] = {std::max(x, y), k};
          if (linked[bonds_[k].begin] && linked[bonds_[k].end]) states_[k] = kLinked;
        }
      }
      for (std::size_t r = 0; r < count_; ++r)
        std::sort(filed_.begin() + starts_[r], filed_.begin() + starts_[r + 1],
                  [](const Filed& x, const Filed& y) { return x.high != y.high ? x.high < y.high : x.bond < y.bond; });
    }

    std::uint32_t Id(unsigned atomIdx) const { return ids_[atomIdx]; }
    std::uint32_t Count() const { return count_; }
    const QZResidue& Residue(unsigned atomIdx) const { return *residues_[atomIdx]; }

    // Residue numbers and insertion codes of one chain that follow each other.
    bool Adjacent(unsigned atomIdx, unsigned otherIdx) const {
      const Place& a = places_[atomIdx];
      const Place& b = places_[otherIdx];
      if (a.model != b.model || a.chain != b.chain) return false;
      const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
      const char ia = a.insertCode;
      const char ib = b.insertCode;
      const long na = a.number;
      const long nb = b.number;
      if (blank(ia) && blank(ib)) return na - nb == 1 || nb - na == 1;
      if (!blank(ia) && !blank(ib)) return na == nb && (ia - ib == 1 || ib - ia == 1);
      return (!blank(ia) && nb - na == 1) || (!blank(ib) && na - nb == 1) || (na == nb && (ia == 'A' || ib == 'A'));
    }

    // Deletes every bond between an atom of residue a and one of residue b (different),
    // link bonds kept.
    void Break(QZMolBase& mol, std::uint32_t a, std::uint32_t b) {
      const std::uint32_t low = std::min(a, b);
      const std::uint32_t high = std::max(a, b);
      const auto first = filed_.begin() + starts_[low];
      const auto last = filed_.begin() + starts_[low + 1];
      auto it = std::lower_bound(first, last, high, [](const Filed& f, std::uint32_t h) { return f.high < h; });
      for (; it != last && it->high == high; ++it) {
        if (states_[it->bond] != 0) continue;
        states_[it->bond] = kDeleted;
        mol.DeleteBond(bonds_[it->bond].bond);
      }
    }

   private:
    struct Place {
      int model;
      std::uint32_t chain;
      int number;
      char insertCode;
    };
    struct Filed {
      std::uint32_t high;  // the higher residue
      std::uint32_t bond;  // its place in bonds_
    };
    static constexpr std::uint8_t kLinked = 1;   // both atoms carry the link flag: the bond stays
    static constexpr std::uint8_t kDeleted = 2;  // by Break

    const std::vector<BondEnds>& bonds_;

    std::vector<std::uint32_t> ids_;  // by atom index
    std::vector<const QZResidue*> residues_;
    std::vector<Place> places_;
    std::uint32_t count_ = 0;
    std::vector<std::uint32_t> starts_;  // by residue, its first entry as the lower residue
    std::vector<Filed> filed_;
    std::vector<std::uint8_t> states_;  // by place in bonds_
  };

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
    std::optional<ResidueBonds> filed;
    std::vector<std::uint32_t> seenBy;  // the last atom (index + 1) that met the residue as distant
    // Deleting bonds leaves the atoms and their residue records in place. The labels are
    // made only for a handler that shows debug messages.
    const bool debug = QZGlobalErrorHandler.GetLevel() <= QZSystem::QZErrorLevel::Debug;
    std::vector<std::pair<unsigned, std::uint32_t>> distant;   // an atom of the residue, by index, and the residue
    std::vector<std::pair<unsigned, std::uint32_t>> adjacent;
    std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZAtomBase& atom = *atoms->Target();
      const unsigned most = MaxExplicitDegree(atom.GetAtomicNum());
      if (atom.GetExplicitDegree() <= most) continue;
      // Filed at the first overloaded atom, before any bond is broken: most structures
      // have none.
      if (!filed) {
        filed.emplace(mol_, bonds_);
        seenBy.assign(filed->Count(), 0);
      }
      ResidueBonds& index = *filed;
      const unsigned own = atom.GetIdx();
      const std::uint32_t ownId = index.Id(own);
      const std::uint32_t stamp = own + 1;
      distant.clear();
      adjacent.clear();
      for (const QZNbrLink& link : QZAtomNbrs(atom)) {
        if (link.nbr == nullptr) continue;
        const std::uint32_t otherId = index.Id(link.nbrIdx);
        if (otherId == ownId || seenBy[otherId] == stamp) continue;
        if (index.Adjacent(own, link.nbrIdx)) {
          adjacent.emplace_back(link.nbrIdx, otherId);
        } else {
          seenBy[otherId] = stamp;
          distant.emplace_back(link.nbrIdx, otherId);
        }
      }
      const std::string ownLabel = debug ? QZGetResidueLabel(index.Residue(own), " ") : std::string();
      for (const auto& [other, otherId] : distant) {
        if (debug)
          QZGlobalErrorHandler.Debug("Breaking the bond(s) between %s and %s: maximum explicit degree exceeded for %s",
                                     ownLabel.c_str(), QZGetResidueLabel(index.Residue(other), " ").c_str(),
                                     atom.GetName());
        index.Break(mol_, ownId, otherId);
      }
      if (adjacent.empty() || DistinctNeighbourNames(atom) <= most) continue;
      for (const auto& [other, otherId] : adjacent) {
        if (debug)
          QZGlobalErrorHandler.Debug(
              "Breaking the bond(s) between adjacent residues, %s and %s: maximum explicit degree exceeded for %s",
              ownLabel.c_str(), QZGetResidueLabel(index.Residue(other), " ").c_str(), atom.GetName());
        index.Break(mol_, ownId, otherId);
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

  // Every bond it drops has an iron atom at an end or beside both.
  void PruneIronSulfurClusters() {
    bool iron = false;
    {
      std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
      for (; atoms->IsValid() && !iron; atoms->Next()) iron = atoms->Target()->GetAtomicNum() == QZElement::Fe;
    }
    if (!iron) return;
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
  Perceive::ThreadScratch<ConnectorScratch> scratch_;
  std::vector<Record>& records_ = scratch_->records;
  std::vector<BondEnds>& bonds_ = scratch_->bonds;  // the molecule's bonds in their order, as they are made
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

unsigned QZGetMMCIFSpecBondFlagTag() {
  static const unsigned tag = QZSystem::QZGetTagId("__MMCIF_SPEC_BOND_FLAG__");
  return tag;
}

void QZClearMMCIFSpecBondFlags(QZMolBase& mol) {
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) bonds->Target()->DeleteData(QZGetMMCIFSpecBondFlagTag());
}

}  // namespace QZChem
