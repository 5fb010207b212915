#include "chem/depict/ring_system_sketch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace QZChem {

namespace {

constexpr double kPi = 3.141592653589793;
// Outline candidates are looked for only in ring systems up to this size, and the
// longest kOutlines of them start a relaxation.
constexpr unsigned kMaxOutlineAtoms = 120;
constexpr unsigned kOutlines = 2;
// Ring bonds outside these lengths (the median ring bond being 1) are bad.
constexpr double kLongBond = 2.0;
constexpr double kShortBond = 0.5;

using Adjacency = std::vector<std::vector<unsigned>>;

Adjacency Neighbours(const QZ2DSketch& sketch) {
  Adjacency adj(sketch.Nodes());
  for (const auto& [a, b] : sketch.bonds) {
    adj[a].push_back(b);
    adj[b].push_back(a);
  }
  return adj;
}

bool IsRingBond(const QZ2DSketch& sketch, const std::array<unsigned, 2>& bond) {
  return bond[0] < sketch.atoms && bond[1] < sketch.atoms;
}

double Length(const std::vector<double>& xy, unsigned a, unsigned b) {
  const double dx = xy[2 * a] - xy[2 * b], dy = xy[2 * a + 1] - xy[2 * b + 1];
  return std::sqrt(dx * dx + dy * dy);
}

double MedianRingBond(const QZ2DSketch& sketch, const std::vector<double>& xy) {
  std::vector<double> lengths;
  lengths.reserve(sketch.bonds.size());
  for (const auto& bond : sketch.bonds)
    if (IsRingBond(sketch, bond)) lengths.push_back(Length(xy, bond[0], bond[1]));
  if (lengths.empty()) return 1.0;
  auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
  std::nth_element(lengths.begin(), middle, lengths.end());
  return *middle > 1e-9 ? *middle : 1.0;
}

int Orient(const double* a, const double* b, const double* c) {
  const double v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0;
}

bool Cross(const std::vector<double>& xy, const std::array<unsigned, 2>& p, const std::array<unsigned, 2>& q) {
  const double* a = &xy[2 * p[0]];
  const double* b = &xy[2 * p[1]];
  const double* c = &xy[2 * q[0]];
  const double* d = &xy[2 * q[1]];
  // Segments whose boxes do not meet cannot cross.
  if (std::max(a[0], b[0]) < std::min(c[0], d[0]) || std::max(c[0], d[0]) < std::min(a[0], b[0]) ||
      std::max(a[1], b[1]) < std::min(c[1], d[1]) || std::max(c[1], d[1]) < std::min(a[1], b[1]))
    return false;
  return Orient(a, b, c) * Orient(a, b, d) < 0 && Orient(c, d, a) * Orient(c, d, b) < 0;
}

// A small deterministic direction for a pair of nodes drawn on the same point.
void SplitDirection(unsigned i, unsigned j, double& ux, double& uy) {
  const double angle = 0.7 + 2.3 * static_cast<double>(i) + 1.1 * static_cast<double>(j);
  ux = std::cos(angle);
  uy = std::sin(angle);
}

// Path lengths between every pair of nodes (breadth first from each), n * n entries;
// unreachable pairs keep the largest value.
std::vector<std::uint16_t> PathLengths(const Adjacency& adj) {
  const std::size_t n = adj.size();
  std::vector<std::uint16_t> g(n * n, std::numeric_limits<std::uint16_t>::max());
  std::vector<unsigned> queue;
  for (std::size_t s = 0; s < n; ++s) {
    std::uint16_t* row = &g[s * n];
    row[s] = 0;
    queue.assign(1, static_cast<unsigned>(s));
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const unsigned v = queue[head];
      for (unsigned w : adj[v])
        if (row[w] == std::numeric_limits<std::uint16_t>::max()) {
          row[w] = static_cast<std::uint16_t>(row[v] + 1);
          queue.push_back(w);
        }
    }
  }
  return g;
}

// The size of the smallest ring through a - c - b among ring atoms (a path from a to b
// that avoids c, at most six bonds long), 0 when there is none.
unsigned SmallRingThrough(const QZ2DSketch& sketch, const Adjacency& adj, unsigned a, unsigned c, unsigned b) {
  std::vector<int> depth(sketch.atoms, -1);
  std::vector<unsigned> queue{a};
  depth[a] = 0;
  depth[c] = 0;  // never entered
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const unsigned v = queue[head];
    if (depth[v] >= 6) break;
    for (unsigned w : adj[v]) {
      if (w >= sketch.atoms || (v == a && w == c)) continue;
      if (w == b) return static_cast<unsigned>(depth[v]) + 3;
      if (depth[w] < 0) {
        depth[w] = depth[v] + 1;
        queue.push_back(w);
      }
    }
  }
  return 0;
}

// Target distance and weight of every pair of nodes.
struct Targets {
  unsigned n = 0;
  std::vector<float> d;
  std::vector<float> w;
  std::vector<std::uint8_t> bonded;
};

Targets MakeTargets(const QZ2DSketch& sketch, const Adjacency& adj) {
  Targets t;
  t.n = sketch.Nodes();
  const std::size_t n = t.n;
  t.d.assign(n * n, 0.0f);
  t.w.assign(n * n, 0.0f);
  t.bonded.assign(n * n, 0);
  const std::vector<std::uint16_t> g = PathLengths(adj);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const unsigned path = g[i * n + j];
      if (path == std::numeric_limits<std::uint16_t>::max()) continue;
      double d;
      if (path == 1) {
        d = 1.0;
        t.bonded[i * n + j] = t.bonded[j * n + i] = 1;
      } else if (path == 2) {
        // Their shared neighbour decides: the angle of the smallest ring of the three,
        // else an even share of the full turn.
        unsigned c = 0;
        for (unsigned x : adj[i])
          if (g[x * n + j] == 1) {
            c = x;
            break;
          }
        const double degree = static_cast<double>(adj[c].size());
        double angle = 2.0 * kPi / std::max(degree, 2.0);
        if (i < sketch.atoms && j < sketch.atoms && c < sketch.atoms && adj[c].size() <= 4) {
          const unsigned ring = SmallRingThrough(sketch, adj, static_cast<unsigned>(i), c, static_cast<unsigned>(j));
          if (ring != 0) angle = kPi * (ring - 2) / ring;
        }
        d = std::max(2.0 * std::sin(angle / 2.0), 0.5);
      } else {
        d = 0.85 * path;
      }
      t.d[i * n + j] = t.d[j * n + i] = static_cast<float>(d);
      t.w[i * n + j] = t.w[j * n + i] = static_cast<float>(1.0 / (d * d));
    }
  // The ends' other neighbours of a cis/trans bond: close together on one side (cis, as
  // in a ring drawn with 120 degree angles), far apart across (trans), weighed as bonds.
  for (const QZ2DSketchCisTrans& c : sketch.cisTrans) {
    const float d = c.cis ? 1.9f : 2.6f;
    t.d[c.n1 * n + c.n2] = t.d[c.n2 * n + c.n1] = d;
    t.w[c.n1 * n + c.n2] = t.w[c.n2 * n + c.n1] = 4.0f / (d * d);
  }
  return t;
}

// Whether a cis/trans bond is drawn as stored: each end's neighbour off the bond's line
// by a sine of at least 0.1 (about 6 degrees; nearer the line the stereo cannot be read)
// and on the stored sides.
bool SideRight(const std::vector<double>& xy, const QZ2DSketchCisTrans& c) {
  const double* b = &xy[2 * c.b];
  const double* e = &xy[2 * c.e];
  const double* p1 = &xy[2 * c.n1];
  const double* p2 = &xy[2 * c.n2];
  const double dx = e[0] - b[0], dy = e[1] - b[1];
  const double length = std::sqrt(dx * dx + dy * dy);
  const double s1 = (dx * (p1[1] - b[1]) - dy * (p1[0] - b[0])) / (length * std::hypot(p1[0] - b[0], p1[1] - b[1]));
  const double s2 = (dx * (p2[1] - e[1]) - dy * (p2[0] - e[0])) / (length * std::hypot(p2[0] - e[0], p2[1] - e[1]));
  return std::fabs(s1) >= 0.1 && std::fabs(s2) >= 0.1 && (s1 * s2 > 0.0) == c.cis;
}

// The cis/trans bonds of the sketch drawn as stored, among those listed.
unsigned SidesRight(const QZ2DSketch& sketch, const std::vector<double>& xy, const std::vector<unsigned>& records) {
  unsigned n = 0;
  for (unsigned r : records) n += SideRight(xy, sketch.cisTrans[r]) ? 1 : 0;
  return n;
}

// Crossings among all the bonds; `box` is room kept between counts.
unsigned TotalCrossings(const QZ2DSketch& sketch, const std::vector<double>& xy,
                        std::vector<std::array<double, 4>>& box) {
  // Boxes first: most pairs of bonds are told apart by them.
  const std::size_t m = sketch.bonds.size();
  box.resize(m);
  for (std::size_t p = 0; p < m; ++p) {
    const double* a = &xy[2 * sketch.bonds[p][0]];
    const double* b = &xy[2 * sketch.bonds[p][1]];
    box[p] = {std::min(a[0], b[0]), std::max(a[0], b[0]), std::min(a[1], b[1]), std::max(a[1], b[1])};
  }
  unsigned n = 0;
  for (std::size_t p = 0; p < m; ++p)
    for (std::size_t q = p + 1; q < m; ++q) {
      if (box[p][1] < box[q][0] || box[q][1] < box[p][0] || box[p][3] < box[q][2] || box[q][3] < box[p][2]) continue;
      const auto& a = sketch.bonds[p];
      const auto& b = sketch.bonds[q];
      if (a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1]) continue;
      if (Cross(xy, a, b)) ++n;
    }
  return n;
}

// One sweep of localised stress majorization: each node in turn moves to the weighted
// mean of the points its targets put it at, each pair weighed by `weights` (n * n: the
// stress weights, bonds times the bond weight). A move that would draw one of the
// node's cis/trans bonds (sidesOf) wrong is shortened (halved up to four times) or
// dropped. Returns the longest move.
double Sweep(const QZ2DSketch& sketch, std::vector<double>& xy, const Targets& t, const std::vector<double>& weights,
             const std::vector<std::vector<unsigned>>& sidesOf, std::vector<double>& aims) {
  const std::size_t n = t.n;
  double* p = xy.data();
  aims.resize(2 * n);
  double* aim = aims.data();
  double moved = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double xi = p[2 * i], yi = p[2 * i + 1];
    const float* dRow = &t.d[i * n];
    const double* wRow = &weights[i * n];
    // Where each target puts node i, then their weighted mean (two loops, so that the
    // sums stay in registers).
    for (std::size_t j = 0; j < n; ++j) {
      if (wRow[j] == 0.0) continue;
      const double xj = p[2 * j], yj = p[2 * j + 1];
      double dx = xi - xj, dy = yi - yj;
      double dist2 = dx * dx + dy * dy;
      if (dist2 < 1e-18) {
        SplitDirection(static_cast<unsigned>(i), static_cast<unsigned>(j), dx, dy);
        dist2 = 1.0;
      }
      const double k = dRow[j] / std::sqrt(dist2);
      aim[2 * j] = xj + k * dx;
      aim[2 * j + 1] = yj + k * dy;
    }
    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double w = wRow[j];
      if (w == 0.0) continue;
      sx += w * aim[2 * j];
      sy += w * aim[2 * j + 1];
      sw += w;
    }
    if (sw <= 0.0) continue;
    const double tx = sx / sw, ty = sy / sw;
    const std::vector<unsigned>& sides = sidesOf[i];
    const unsigned right = sides.empty() ? 0 : SidesRight(sketch, xy, sides);
    double step = 1.0;
    for (unsigned attempt = 0; attempt < 5; ++attempt, step *= 0.5) {
      p[2 * i] = xi + step * (tx - xi);
      p[2 * i + 1] = yi + step * (ty - yi);
      if (sides.empty() || SidesRight(sketch, xy, sides) >= right) {
        moved = std::max(moved, step * (std::fabs(tx - xi) + std::fabs(ty - yi)));
        break;
      }
      p[2 * i] = xi;
      p[2 * i + 1] = yi;
    }
  }
  return moved;
}

// Sweeps of the relaxation, until the nodes settle. With keepCrossings no sweep may add
// crossings: a sweep that does is taken back and made shorter (a half, a quarter, an
// eighth of each move); when that adds crossings too the relaxation ends there.
void Relax(const QZ2DSketch& sketch, std::vector<double>& xy, const Targets& t, unsigned sweeps, double bondWeight,
           const std::vector<std::vector<unsigned>>& sidesOf, bool keepCrossings) {
  // A sweep that moves no node by more than 0.03 of a bond has settled enough: the
  // sweeps after it seldom change the faults of the drawing.
  constexpr double kSettled = 0.03;
  std::vector<std::array<double, 4>> boxes;
  unsigned crossings = keepCrossings ? TotalCrossings(sketch, xy, boxes) : 0;
  std::vector<double> weights(t.w.size());
  for (std::size_t k = 0; k < weights.size(); ++k) weights[k] = t.bonded[k] ? t.w[k] * bondWeight : t.w[k];
  std::vector<double> before, after, aims;
  for (unsigned sweep = 0; sweep < sweeps; ++sweep) {
    if (keepCrossings) before = xy;
    double moved = Sweep(sketch, xy, t, weights, sidesOf, aims);
    if (keepCrossings) {
      unsigned now = TotalCrossings(sketch, xy, boxes);
      if (now > crossings) {
        after = xy;
        for (double share = 0.5; share > 0.1 && now > crossings; share *= 0.5) {
          for (std::size_t k = 0; k < xy.size(); ++k) xy[k] = before[k] + share * (after[k] - before[k]);
          now = TotalCrossings(sketch, xy, boxes);
          moved *= 0.5;
        }
        if (now > crossings) {
          xy = before;
          return;
        }
      }
      crossings = now;
    }
    if (moved < kSettled) return;
  }
}

// Cycles of ring atoms as bond sets (bit per ring bond).
using BondSet = std::vector<std::uint64_t>;

// The ring atoms of a bond set in cycle order when it is one simple cycle, else empty.
std::vector<unsigned> CycleOrder(const QZ2DSketch& sketch, const std::vector<unsigned>& ringBonds,
                                 const BondSet& set) {
  // Each atom of a simple cycle has exactly two of its bonds: a degree count and two
  // neighbour slots per atom are all the walk needs.
  std::vector<unsigned> degree(sketch.atoms, 0), nbr(2 * static_cast<std::size_t>(sketch.atoms), 0);
  unsigned edges = 0;
  for (std::size_t e = 0; e < ringBonds.size(); ++e) {
    if (!(set[e / 64] >> (e % 64) & 1)) continue;
    const auto& bond = sketch.bonds[ringBonds[e]];
    for (unsigned end = 0; end < 2; ++end) {
      const unsigned v = bond[end];
      if (degree[v] == 2) return {};
      nbr[2 * v + degree[v]++] = bond[1 - end];
    }
    ++edges;
  }
  unsigned start = sketch.atoms;
  for (unsigned v = 0; v < sketch.atoms; ++v) {
    if (degree[v] == 0) continue;
    if (degree[v] != 2) return {};
    if (start == sketch.atoms) start = v;
  }
  if (start == sketch.atoms) return {};
  std::vector<unsigned> order{start};
  unsigned previous = start, current = nbr[2 * start];
  while (current != start && order.size() <= edges) {
    order.push_back(current);
    const unsigned next = nbr[2 * current] == previous ? nbr[2 * current + 1] : nbr[2 * current];
    previous = current;
    current = next;
  }
  if (order.size() != edges) return {};
  return order;
}

// Outline candidates: the smallest cycle through each ring bond, grown by joining a
// smallest cycle that shares a path with it, longest first (at most `keep`).
std::vector<std::vector<unsigned>> OutlineCycles(const QZ2DSketch& sketch, const Adjacency& adj, unsigned keep) {
  std::vector<unsigned> ringBonds;
  for (unsigned b = 0; b < sketch.bonds.size(); ++b)
    if (IsRingBond(sketch, sketch.bonds[b])) ringBonds.push_back(b);
  const std::size_t words = (ringBonds.size() + 63) / 64;
  auto bondBit = [&](unsigned a, unsigned b) -> std::size_t {
    for (std::size_t e = 0; e < ringBonds.size(); ++e) {
      const auto& bond = sketch.bonds[ringBonds[e]];
      if ((bond[0] == a && bond[1] == b) || (bond[0] == b && bond[1] == a)) return e;
    }
    return ringBonds.size();
  };
  std::vector<BondSet> cycles;
  auto addCycle = [&](const BondSet& set) {
    if (std::find(cycles.begin(), cycles.end(), set) != cycles.end()) return false;
    cycles.push_back(set);
    return true;
  };
  std::vector<int> parent(sketch.atoms);
  for (std::size_t e = 0; e < ringBonds.size(); ++e) {
    const unsigned u = sketch.bonds[ringBonds[e]][0];
    const unsigned v = sketch.bonds[ringBonds[e]][1];
    std::fill(parent.begin(), parent.end(), -1);
    parent[u] = static_cast<int>(u);
    std::vector<unsigned> queue{u};
    for (std::size_t head = 0; head < queue.size() && parent[v] < 0; ++head) {
      const unsigned x = queue[head];
      for (unsigned y : adj[x]) {
        if (y >= sketch.atoms || parent[y] >= 0 || (x == u && y == v)) continue;
        parent[y] = static_cast<int>(x);
        queue.push_back(y);
      }
    }
    if (parent[v] < 0) continue;
    BondSet set(words, 0);
    set[e / 64] |= std::uint64_t{1} << (e % 64);
    for (unsigned x = v; x != u; x = static_cast<unsigned>(parent[x])) {
      const std::size_t bit = bondBit(x, static_cast<unsigned>(parent[x]));
      set[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    addCycle(set);
  }
  const std::size_t smallest = cycles.size();
  constexpr std::size_t kMaxCycles = 96;
  for (std::size_t from = 0, round = 0; round < 4 && from < cycles.size(); ++round) {
    const std::size_t to = cycles.size();
    for (std::size_t c = from; c < to && cycles.size() < kMaxCycles; ++c)
      for (std::size_t s = 0; s < smallest && cycles.size() < kMaxCycles; ++s) {
        BondSet joined(words);
        bool shared = false;
        for (std::size_t k = 0; k < words; ++k) {
          joined[k] = cycles[c][k] ^ cycles[s][k];
          shared = shared || (cycles[c][k] & cycles[s][k]) != 0;
        }
        if (shared && !CycleOrder(sketch, ringBonds, joined).empty()) addCycle(joined);
      }
    from = to;
  }
  std::vector<std::vector<unsigned>> orders;
  for (const BondSet& set : cycles) orders.push_back(CycleOrder(sketch, ringBonds, set));
  std::stable_sort(orders.begin(), orders.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  if (orders.size() > keep) orders.resize(keep);
  return orders;
}

// The ring atoms not fixed, each moved to the mean of its ring neighbours until they
// settle (Tutte's barycentric embedding).
void FillBarycentric(const QZ2DSketch& sketch, const Adjacency& adj, const std::vector<std::uint8_t>& fixed,
                     std::vector<double>& xy) {
  for (unsigned v = 0; v < sketch.atoms; ++v)
    if (!fixed[v]) SplitDirection(v, 0, xy[2 * v], xy[2 * v + 1]), xy[2 * v] *= 0.01, xy[2 * v + 1] *= 0.01;
  for (unsigned round = 0; round < 200; ++round) {
    double moved = 0.0;
    for (unsigned v = 0; v < sketch.atoms; ++v) {
      if (fixed[v]) continue;
      double sx = 0.0, sy = 0.0;
      unsigned k = 0;
      for (unsigned w : adj[v])
        if (w < sketch.atoms) sx += xy[2 * w], sy += xy[2 * w + 1], ++k;
      if (k == 0) continue;
      sx /= k, sy /= k;
      moved = std::max(moved, std::fabs(sx - xy[2 * v]) + std::fabs(sy - xy[2 * v + 1]));
      xy[2 * v] = sx, xy[2 * v + 1] = sy;
    }
    if (moved < 1e-6) break;
  }
}

// The turn at each atom of an outline walked with unit steps: +1 convex, -1 reflex, so
// that each cis/trans bond along it is drawn as stored (the turns at its two ends alike
// for cis, opposite for trans); atoms without such a bond turn convex.
std::vector<int> OutlineTurns(const QZ2DSketch& sketch, const std::vector<unsigned>& outline) {
  const std::size_t n = outline.size();
  std::vector<int> turns(n, 1);
  for (std::size_t k = 1; k < n; ++k)
    for (const QZ2DSketchCisTrans& c : sketch.cisTrans) {
      const unsigned a = outline[k - 1], b = outline[k];
      if (!((c.b == a && c.e == b) || (c.b == b && c.e == a))) continue;
      turns[k] = c.cis ? turns[k - 1] : -turns[k - 1];
    }
  return turns;
}

// Ring atoms inside an outline, the outline drawn with unit sides (a regular polygon,
// or with reflex corners where its cis/trans bonds need them) and the other ring atoms
// at the mean of their neighbours.
std::vector<double> Barycentric(const QZ2DSketch& sketch, const Adjacency& adj, const std::vector<unsigned>& outline) {
  std::vector<double> xy(sketch.xy.size(), 0.0);
  std::vector<std::uint8_t> fixed(sketch.atoms, 0);
  const std::size_t n = outline.size();
  const std::vector<int> turns = OutlineTurns(sketch, outline);
  const double reflex = static_cast<double>(std::count(turns.begin(), turns.end(), -1));
  const double convex = static_cast<double>(n) - reflex;
  // Convex corners turn so that the whole outline turns once; reflex ones by 60 degrees.
  constexpr double kReflexTurn = kPi / 3.0;
  double turn = convex > 0.0 ? (2.0 * kPi + reflex * kReflexTurn) / convex : 0.0;
  std::vector<int> used = turns;
  if (reflex == 0.0 || turn >= 0.9 * kPi) {
    std::fill(used.begin(), used.end(), 1);
    turn = 2.0 * kPi / static_cast<double>(n);
  }
  // Walk the outline, then spread the gap that keeps it from closing over its corners.
  std::vector<double> px(n + 1, 0.0), py(n + 1, 0.0);
  double heading = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    px[k + 1] = px[k] + std::cos(heading);
    py[k + 1] = py[k] + std::sin(heading);
    const int next = used[(k + 1) % n];
    heading += next > 0 ? turn : -kReflexTurn;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double f = static_cast<double>(k) / static_cast<double>(n);
    xy[2 * outline[k]] = px[k] - f * px[n];
    xy[2 * outline[k] + 1] = py[k] - f * py[n];
    fixed[outline[k]] = 1;
  }
  FillBarycentric(sketch, adj, fixed, xy);
  return xy;
}

// A hub (a ring atom with five or more ring bonds: the metal of a sandwich or chelate
// complex) in the middle with its neighbours round it in the order a walk of the rest
// of the system meets them, so that the hub's rings stay together; the other ring atoms
// at the mean of their neighbours.
std::vector<double> HubStart(const QZ2DSketch& sketch, const Adjacency& adj, unsigned hub) {
  std::vector<unsigned> around;
  std::vector<std::uint8_t> seen(sketch.atoms, 0), isNbr(sketch.atoms, 0);
  for (unsigned w : adj[hub])
    if (w < sketch.atoms) isNbr[w] = 1;
  seen[hub] = 1;
  for (unsigned first : adj[hub]) {
    if (first >= sketch.atoms || seen[first]) continue;
    std::vector<unsigned> stack{first};
    while (!stack.empty()) {
      const unsigned v = stack.back();
      stack.pop_back();
      if (seen[v]) continue;
      seen[v] = 1;
      if (isNbr[v]) around.push_back(v);
      for (auto it = adj[v].rbegin(); it != adj[v].rend(); ++it)
        if (*it < sketch.atoms && !seen[*it]) stack.push_back(*it);
    }
  }
  std::vector<double> xy(sketch.xy.size(), 0.0);
  std::vector<std::uint8_t> fixed(sketch.atoms, 0);
  fixed[hub] = 1;
  for (std::size_t k = 0; k < around.size(); ++k) {
    const double angle = 2.0 * kPi * static_cast<double>(k) / static_cast<double>(around.size());
    xy[2 * around[k]] = std::cos(angle);
    xy[2 * around[k] + 1] = std::sin(angle);
    fixed[around[k]] = 1;
  }
  FillBarycentric(sketch, adj, fixed, xy);
  return xy;
}

// What a drawing xy of the sketch gets wrong; `boxes` is room kept between counts.
QZ2DSketchFaults Measure(const QZ2DSketch& sketch, const std::vector<double>& xy, const Adjacency& adj,
                         std::vector<std::array<double, 4>>& boxes) {
  QZ2DSketchFaults f;
  const unsigned n = sketch.Nodes();
  const double scale = MedianRingBond(sketch, xy);
  double shortest = std::numeric_limits<double>::max(), longest = 0.0;
  for (const auto& bond : sketch.bonds) {
    if (!IsRingBond(sketch, bond)) continue;
    const double length = Length(xy, bond[0], bond[1]) / scale;
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);
    if (length > kLongBond || length < kShortBond) ++f.badBonds;
  }
  if (longest > 0.0) f.spread = longest - shortest;
  // Squared distances against squared bounds: no root for the many pairs far apart.
  const double close2 = 0.25 * scale * scale, coincident2 = 0.09 * scale * scale;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i + 1; j < n; ++j) {
      const double dx = xy[2 * i] - xy[2 * j], dy = xy[2 * i + 1] - xy[2 * j + 1];
      const double d2 = dx * dx + dy * dy;
      if (d2 >= close2) continue;
      if (d2 < coincident2) ++f.coincident;
      if (std::find(adj[i].begin(), adj[i].end(), j) == adj[i].end()) ++f.close;
    }
  f.crossings = TotalCrossings(sketch, xy, boxes);
  for (const QZ2DSketchCisTrans& c : sketch.cisTrans) f.wrongSides += SideRight(xy, c) ? 0 : 1;
  return f;
}

// Stubs of the drawing xy placed as QZPlace2DSketchStubs says.
void PlaceStubs(const QZ2DSketch& sketch, const Adjacency& adj, std::vector<double>& xy) {
  const double scale = MedianRingBond(sketch, xy);
  std::vector<unsigned> stubs;
  std::vector<double> angles;
  for (unsigned a = 0; a < sketch.atoms; ++a) {
    stubs.clear();
    angles.clear();
    for (unsigned w : adj[a]) {
      if (w >= sketch.atoms) {
        stubs.push_back(w);
        continue;
      }
      angles.push_back(std::atan2(xy[2 * w + 1] - xy[2 * a + 1], xy[2 * w] - xy[2 * a]));
    }
    if (stubs.empty()) continue;
    std::sort(angles.begin(), angles.end());
    double low = 0.0, gap = 2.0 * kPi;
    for (std::size_t k = 0; k < angles.size(); ++k) {
      const double next = k + 1 < angles.size() ? angles[k + 1] : angles[0] + 2.0 * kPi;
      if (k == 0 || next - angles[k] > gap) low = angles[k], gap = next - angles[k];
    }
    for (std::size_t k = 0; k < stubs.size(); ++k) {
      const double angle = low + gap * static_cast<double>(k + 1) / static_cast<double>(stubs.size() + 1);
      xy[2 * stubs[k]] = xy[2 * a] + scale * std::cos(angle);
      xy[2 * stubs[k] + 1] = xy[2 * a + 1] + scale * std::sin(angle);
    }
  }
}

// The drawing xy of the sketch normalised as QZNormalize2DSketch says.
void Normalize(const QZ2DSketch& sketch, std::vector<double>& xy) {
  const double scale = MedianRingBond(sketch, xy);
  const unsigned n = sketch.Nodes();
  if (n == 0) return;
  double cx = 0.0, cy = 0.0;
  for (unsigned i = 0; i < n; ++i) cx += xy[2 * i], cy += xy[2 * i + 1];
  cx /= n, cy /= n;
  for (unsigned i = 0; i < n; ++i) {
    xy[2 * i] = (xy[2 * i] - cx) / scale;
    xy[2 * i + 1] = (xy[2 * i + 1] - cy) / scale;
  }
}

}  // namespace

bool QZ2DSketchBetter(const QZ2DSketchFaults& a, const QZ2DSketchFaults& b) {
  if (a.wrongSides != b.wrongSides) return a.wrongSides < b.wrongSides;
  if (a.coincident != b.coincident) return a.coincident < b.coincident;
  if (a.badBonds != b.badBonds) return a.badBonds < b.badBonds;
  if (a.close + a.crossings != b.close + b.crossings) return a.close + a.crossings < b.close + b.crossings;
  return a.spread < b.spread - 0.05;
}

QZ2DSketchFaults QZMeasure2DSketch(const QZ2DSketch& sketch) {
  std::vector<std::array<double, 4>> boxes;
  return Measure(sketch, sketch.xy, Neighbours(sketch), boxes);
}

void QZPlace2DSketchStubs(QZ2DSketch& sketch) { PlaceStubs(sketch, Neighbours(sketch), sketch.xy); }

void QZNormalize2DSketch(QZ2DSketch& sketch) { Normalize(sketch, sketch.xy); }

bool QZImprove2DSketch(QZ2DSketch& sketch, bool keepGiven) {
  const unsigned n = sketch.Nodes();
  const Adjacency adj = Neighbours(sketch);
  PlaceStubs(sketch, adj, sketch.xy);
  Normalize(sketch, sketch.xy);
  if (n < 3 || n > kMax2DSketchNodes) return false;
  const Targets targets = MakeTargets(sketch, adj);
  std::vector<std::vector<unsigned>> sidesOf(n);
  for (unsigned r = 0; r < sketch.cisTrans.size(); ++r) {
    const QZ2DSketchCisTrans& c = sketch.cisTrans[r];
    for (unsigned node : {c.n1, c.b, c.e, c.n2}) sidesOf[node].push_back(r);
  }

  // Starts: barycentric embeddings inside the larger cycles (relaxed without adding
  // crossings), then the drawing given (relaxed freely).
  struct Start {
    std::vector<double> xy;
    bool keepCrossings;
  };
  std::vector<Start> starts;
  if (sketch.atoms <= kMaxOutlineAtoms)
    for (const std::vector<unsigned>& outline : OutlineCycles(sketch, adj, kOutlines)) {
      if (outline.size() < 3) continue;
      std::vector<double> xy = Barycentric(sketch, adj, outline);
      PlaceStubs(sketch, adj, xy);
      starts.push_back({std::move(xy), true});
    }
  unsigned hub = 0;
  for (unsigned v = 1; v < sketch.atoms; ++v)
    if (adj[v].size() > adj[hub].size()) hub = v;
  unsigned hubRingBonds = 0;
  for (unsigned w : adj[hub]) hubRingBonds += w < sketch.atoms ? 1 : 0;
  if (hubRingBonds >= 5) {
    std::vector<double> xy = HubStart(sketch, adj, hub);
    PlaceStubs(sketch, adj, xy);
    starts.push_back({std::move(xy), false});
  }
  starts.push_back({sketch.xy, false});
  // Sweeps cost n * n each: a bound on their total keeps large systems cheap.
  constexpr double kWork = 4e6;
  const double perStart = kWork / (static_cast<double>(starts.size()) * n * n);
  const unsigned sweeps = static_cast<unsigned>(std::clamp(perStart / 2.0, 6.0, 15.0));

  std::vector<std::array<double, 4>> boxes;
  QZ2DSketchFaults best;
  bool found = false;
  if (keepGiven) {
    best = Measure(sketch, sketch.xy, adj, boxes);
    found = true;
  }
  bool changed = false;
  std::vector<double> trial;
  for (Start& start : starts) {
    for (double bondWeight : {0.0, 1.0, 4.0}) {
      // Weight 0 stands for the start itself, unrelaxed.
      if (bondWeight > 0.0)
        Relax(sketch, start.xy, targets, sweeps, bondWeight, sidesOf, start.keepCrossings);
      trial = start.xy;
      Normalize(sketch, trial);
      const QZ2DSketchFaults faults = Measure(sketch, trial, adj, boxes);
      if (!found || QZ2DSketchBetter(faults, best)) {
        best = faults;
        found = true;
        sketch.xy = trial;
        changed = true;
      }
    }
    // The first clean drawing ends the search, and so does a sound one (no faults but
    // close pairs and crossings): the remaining starts seldom do better.
    if (best.wrongSides + best.coincident + best.badBonds == 0) break;
  }
  return changed;
}

}  // namespace QZChem
