#include "chem/perceive/nearest_nbrs.h"

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/perceive/internal/spatial_cells.h"
#include "system/stable_sort.h"
#include "system/vector_iterators.h"

namespace QZChem {

using namespace SpatialCells;

namespace {

struct Point {
  QZAtomBase* atom;
  float xyz[3];
};

using Pairs = std::vector<QZNbrs>;

QZNbrsIter* Hand(Pairs pairs) { return new QZSystem::QZVectorCacheIter<QZNbrs>(std::move(pairs)); }

// The atoms with finite coordinates, in molecule order; false when the coordinates
// cannot be read.
bool ReadPoints(const QZMolBase& mol, std::vector<Point>& points) {
  std::vector<float> xyz(std::size_t{3} * mol.GetMaxAtomIdx());
  if (!mol.GetCoords(xyz.data())) return false;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    const float* p = &xyz[std::size_t{3} * atom->GetIdx()];
    if (IsFinitePoint(p)) points.push_back({atom, {p[0], p[1], p[2]}});
  }
  return true;
}

void TestPair(const Point& a, const Point& b, double cutoff2, Pairs& out) {
  double dist2;
  if (Dist2Within(a.xyz, b.xyz, cutoff2, dist2) && dist2 < cutoff2) out.push_back({a.atom, b.atom, dist2});
}

Pairs AllPairs(const std::vector<Point>& points, double cutoff2) {
  Pairs out;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j) TestPair(points[i], points[j], cutoff2, out);
  return out;
}

Pairs SortedSweep(std::vector<Point> points, double cutoff, double cutoff2) {
  QZSystem::QZStableSort(points.data(), points.size(), sizeof(Point), [](const void* l, const void* r) {
    const float a = static_cast<const Point*>(l)->xyz[2];
    const float b = static_cast<const Point*>(r)->xyz[2];
    return a < b ? -1 : (b < a ? 1 : 0);
  });
  Pairs out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double top = static_cast<double>(points[i].xyz[2]) + cutoff;
    for (std::size_t j = i + 1; j < points.size() && !(static_cast<double>(points[j].xyz[2]) > top); ++j)
      TestPair(points[i], points[j], cutoff2, out);
  }
  return out;
}

class LocalHash final : public QZNearestNbrsImpl {
 public:
  LocalHash(double cutoff, std::size_t atomCount)
      : cutoff2_(cutoff * cutoff),
        inverse_(1.0 / cutoff),
        mask_(std::bit_floor(atomCount > 0 ? atomCount : std::size_t{1}) - 1),
        heads_(mask_ + 1, -1) {}

  // Stores the point; with pairs, first reports its close pairs among the stored points.
  void Insert(const Point& point, Pairs* pairs) {
    const std::int32_t key = CellKey(point.xyz, inverse_);
    if (pairs != nullptr) Lookup(point, key, *pairs);
    std::int32_t& head = heads_[static_cast<std::uint32_t>(key) & mask_];
    entries_.push_back({head, key, point});
    head = static_cast<std::int32_t>(entries_.size() - 1);
  }

  QZNbrsIter* GetNbrs(const float xyz[3]) const override {
    Pairs out;
    const Point query{nullptr, {xyz[0], xyz[1], xyz[2]}};
    if (IsFinitePoint(query.xyz)) Lookup(query, CellKey(query.xyz, inverse_), out);
    return Hand(std::move(out));
  }

  QZNbrsIter* GetNbrs(const QZAtomBase& atom) const override {
    Pairs out;
    LookupAtom(atom, out);
    return Hand(std::move(out));
  }

  QZNbrsIter* GetNbrs(const QZMolBase& mol) const override {
    Pairs out;
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) LookupAtom(*atoms->Target(), out);
    return Hand(std::move(out));
  }

 private:
  struct Entry {
    std::int32_t next;
    std::int32_t key;
    Point point;
  };

  void LookupAtom(const QZAtomBase& atom, Pairs& out) const {
    const QZMolBase* mol = atom.GetParent();
    Point query{const_cast<QZAtomBase*>(&atom), {0.0f, 0.0f, 0.0f}};
    if (mol == nullptr || !mol->GetCoords(&atom, query.xyz) || !IsFinitePoint(query.xyz)) return;
    Lookup(query, CellKey(query.xyz, inverse_), out);
  }

  // Appends (stored atom, query atom, squared distance) for every stored point closer
  // than the cutoff.
  void Lookup(const Point& query, std::int32_t key, Pairs& out) const {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const std::int32_t probe = OffsetKey(key, dx, dy, dz);
          for (std::int32_t e = heads_[static_cast<std::uint32_t>(probe) & mask_]; e >= 0; e = entries_[e].next) {
            const Entry& entry = entries_[e];
            if (entry.key != probe) continue;
            double dist2;
            if (Dist2Within(entry.point.xyz, query.xyz, cutoff2_, dist2) && dist2 < cutoff2_)
              out.push_back({entry.point.atom, query.atom, dist2});
          }
        }
  }

  double cutoff2_;
  double inverse_;
  std::uint32_t mask_;
  std::vector<std::int32_t> heads_;
  std::vector<Entry> entries_;
};

bool CutoffUsable(double cutoff) { return cutoff > 0.0; }  // false for NaN too

}  // namespace

QZNbrsIter* QZGetNearestNbrs(const QZMolBase& mol, double cutoff, unsigned method) {
  std::vector<Point> points;
  if (!ReadPoints(mol, points)) return nullptr;
  const unsigned n = mol.NumAtoms();
  if (n < 2 || !CutoffUsable(cutoff)) return new QZSystem::QZEmptyIter<QZNbrs>;
  if (method == QZNbrsMethod::Automatic)
    method = n <= 12 ? QZNbrsMethod::AllPairs : (n <= 100 ? QZNbrsMethod::SortedSweep : QZNbrsMethod::SpatialHash);
  const double cutoff2 = cutoff * cutoff;
  if (method == QZNbrsMethod::AllPairs) return Hand(AllPairs(points, cutoff2));
  if (method == QZNbrsMethod::SortedSweep) return Hand(SortedSweep(std::move(points), cutoff, cutoff2));
  LocalHash hash(cutoff, n);
  Pairs pairs;
  for (const Point& point : points) hash.Insert(point, &pairs);
  return Hand(std::move(pairs));
}

std::unique_ptr<QZNearestNbrsImpl> QZNewNearestNbrs(const QZMolBase& mol, double cutoff) {
  if (!CutoffUsable(cutoff)) return nullptr;
  std::vector<Point> points;
  if (!ReadPoints(mol, points)) return nullptr;
  auto hash = std::make_unique<LocalHash>(cutoff, mol.NumAtoms());
  for (const Point& point : points) hash->Insert(point, nullptr);
  return hash;
}

}  // namespace QZChem
