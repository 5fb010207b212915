/*
 * Builds patches of hexagon cells and walks their outlines to get ring templates, then derives
 * further patches by removing cells. Starting shapes come from MakeSpiral or
 * QZMakeHexShapeCandidates, QZNextHexShapeGeneration takes one cell away from each, and
 * QZUniqueHexShapes drops the repeats. A shape holds its cells twice, as a list that fixes the
 * order and as a set for lookup, and both must change together. Defects are only vertices that
 * Outline skips, chosen for the cells present at that moment, so they are added once the cells are
 * in place.
 */
#include "chem/depict/hex_shape.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace QZChem {

namespace {

constexpr float kHalfSqrt3 = 0.8660254f;

// The six neighbours of a cell, always in this order.
constexpr std::array<QZHexCell, 6> kNeighbourOffsets = {{{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}, {0, 1}}};

// The index k must lie in 0 to 5; callers that step around the cell reduce it modulo 6 first.
QZHexCell Neighbour(const QZHexCell& cell, int k) {
  const QZHexCell& d = kNeighbourOffsets[static_cast<std::size_t>(k)];
  return {cell.q + d.q, cell.r + d.r};
}

int Sum(const QZHexVertex& v) { return v.a + v.b + v.c; }

// The three cells at a vertex, in the vertex's order; false for a triple that is no vertex.
bool CellsAt(const QZHexVertex& v, std::array<QZHexCell, 3>& cells) {
  const int s = Sum(v);
  if (s != 1 && s != -1) return false;
  // Taking s off one coordinate gives a triple of sum zero, which is a cell centre. For (1,0,0), s
  // is 1 and the cells are (0,0), (1,-1) and (1,0).
  cells = {{{v.a - s, v.b}, {v.a, v.b - s}, {v.a, v.b}}};
  return true;
}

// The next vertex of the cell clockwise: with the vertex as the cell's centre triple
// plus a unit offset, (0,0,f) -> (-f,0,0), (0,e,0) -> (0,0,-e), (g,0,0) -> (0,-g,0).
QZHexVertex NextClockwise(const QZHexCell& cell, const QZHexVertex& v) {
  // For a vertex of this cell exactly one of the three offsets is nonzero. Around cell (0,0) the
  // walk goes (1,0,0), (0,-1,0), (0,0,1), (-1,0,0), (0,1,0), (0,0,-1) and back.
  const int da = v.a - cell.q;
  const int db = v.b - cell.r;
  const int dc = v.c + cell.q + cell.r;
  int na = 0, nb = 0, nc = 0;
  if (dc != 0) na = -dc;
  else if (db != 0) nc = -db;
  else nb = -da;
  return {cell.q + na, cell.r + nb, -cell.q - cell.r + nc};
}

// Counts the cell steps from (0,0); for (2,-1) it is the largest of 2, 1 and 1, so 2.
int HexDistance(const QZHexCell& c) { return std::max({std::abs(c.q), std::abs(c.r), std::abs(c.q + c.r)}); }

// The two minima are independent, so (q, r) need not be a cell of the list. An empty list leaves
// both at the largest int.
void Minima(const std::vector<QZHexCell>& cells, int& q, int& r) {
  q = std::numeric_limits<int>::max();
  r = std::numeric_limits<int>::max();
  for (const QZHexCell& c : cells) q = std::min(q, c.q), r = std::min(r, c.r);
}

}  // namespace

QZHexPoint QZHexVertexPosition(const QZHexVertex& v) {
  return {static_cast<float>(v.a - v.c) * kHalfSqrt3,
          static_cast<float>(v.b) - static_cast<float>(v.a) / 2.0f - static_cast<float>(v.c) / 2.0f};
}

QZHexShape::QZHexShape(const std::vector<QZHexCell>& cells) {
  for (const QZHexCell& c : cells) AddCell(c);
}

void QZHexShape::AddCell(const QZHexCell& cell) {
  if (set_.insert(cell).second) cells_.push_back(cell);
}

void QZHexShape::RemoveCell(const QZHexCell& cell) {
  if (set_.erase(cell) == 0) return;
  // The set has confirmed the cell, so the search in the list finds it.
  cells_.erase(std::find(cells_.begin(), cells_.end(), cell));
}

int QZHexShape::Contacts(const QZHexCell& cell) const {
  int n = 0;
  for (int k = 0; k < 6; ++k) n += Contains(Neighbour(cell, k)) ? 1 : 0;
  return n;
}

std::vector<QZHexCell> QZHexShape::NeighbourCells() const {
  std::vector<QZHexCell> out;
  // An outside cell can touch several shape cells, so it is remembered across the whole loop.
  std::set<QZHexCell> seen;
  for (const QZHexCell& cell : cells_)
    for (int k = 0; k < 6; ++k) {
      const QZHexCell n = Neighbour(cell, k);
      if (!Contains(n) && seen.insert(n).second) out.push_back(n);
    }
  return out;
}

std::vector<QZHexCell> QZHexShape::VertexCells(const QZHexVertex& v) const {
  std::vector<QZHexCell> out;
  std::array<QZHexCell, 3> cells;
  if (!CellsAt(v, cells)) return out;
  for (const QZHexCell& c : cells)
    if (Contains(c)) out.push_back(c);
  return out;
}

int QZHexShape::VertexCellCount(const QZHexVertex& v) const {
  std::array<QZHexCell, 3> cells;
  if (!CellsAt(v, cells)) return 0;
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [&](const QZHexCell& c) { return Contains(c); }));
}

std::vector<QZHexCell> QZHexShape::VertexFreeCells(const QZHexVertex& v) const {
  std::vector<QZHexCell> out;
  std::array<QZHexCell, 3> cells;
  if (!CellsAt(v, cells)) return out;
  for (const QZHexCell& c : cells)
    if (!Contains(c)) out.push_back(c);
  return out;
}

std::vector<QZHexVertex> QZHexShape::Outline() const {
  std::vector<QZHexVertex> out;
  const QZHexCell* startCell = nullptr;
  QZHexVertex start;
  for (const QZHexCell& cell : cells_) {
    // This is the cell's lower right vertex. It is convex when the right and lower right
    // neighbours are both absent, which holds for a cell of largest q, so a shape with cells has a
    // start.
    const QZHexVertex v{cell.q + 1, cell.r, -cell.q - cell.r};
    if (VertexCellCount(v) == 1) {
      startCell = &cell;
      start = v;
      break;
    }
  }
  if (startCell == nullptr) return out;
  QZHexCell current = *startCell;
  QZHexVertex v = start;
  // Six steps per cell plus six exceeds the number of cell edges, so a walk that returns to its
  // start finishes before the limit.
  const std::size_t limit = (3 * cells_.size() + 3) * 2;
  for (std::size_t step = 0; step < limit; ++step) {
    // A defect is left out of the result but still walked through, since the next vertex is
    // computed from it.
    if (std::find(defects_.begin(), defects_.end(), v) == defects_.end()) out.push_back(v);
    v = NextClockwise(current, v);
    const std::vector<QZHexCell> at = VertexCells(v);
    // At a concave corner the outline passes to the other cell's edge; staying on the current cell
    // would lead into the shape along the shared edge.
    if (at.size() == 2) current = at[0] == current ? at[1] : at[0];
    if (v == start) break;
  }
  return out;
}

std::vector<int> QZHexShape::CornerProfile(const std::vector<QZHexVertex>& outline) const {
  std::vector<int> out;
  out.reserve(outline.size());
  for (const QZHexVertex& v : outline) out.push_back(VertexCellCount(v));
  return out;
}

QZHexVertex QZHexShape::OuterPoint(const QZHexVertex& v) const {
  const std::vector<QZHexCell> at = VertexCells(v);
  if (at.size() == 1) {
    const QZHexCell& cell = at[0];
    // A convex vertex differs from its cell's centre in one coordinate, by e. Taking e off the
    // other two steps straight outward: (1,0,0) of cell (0,0) gives (1,-1,-1).
    const int e = Sum(v) > 0 ? 1 : -1;
    QZHexVertex out = v;
    if (v.a == cell.q) out.a -= e;
    if (v.b == cell.r) out.b -= e;
    if (v.c == -cell.q - cell.r) out.c -= e;
    return out;
  }
  if (at.size() == 2) {
    const QZHexCell& c1 = at[0];
    const QZHexCell& c2 = at[1];
    // The two ends of a shared edge add up to the sum of both cell centres, so subtracting one end
    // gives the other. For cells (0,0) and (1,0), (1,0,0) gives (0,0,-1).
    return {c1.q + c2.q - v.a, c1.r + c2.r - v.b, -c1.q - c1.r - c2.q - c2.r - v.c};
  }
  return v;
}

bool QZHexShape::IsRemovableCell(const QZHexCell& cell) const {
  // Removing a cell with three contacts takes three edges off the outline and exposes three
  // others, so the ring size stays the same. Being consecutive keeps the neighbours joined to each
  // other.
  if (Contacts(cell) != 3) return false;
  for (int k = 0; k < 6; ++k)
    if (Contains(Neighbour(cell, k)) && Contains(Neighbour(cell, (k + 5) % 6)) && Contains(Neighbour(cell, (k + 4) % 6)))
      return true;
  return false;
}

void QZHexShape::AddDefect() {
  const std::vector<QZHexVertex> outline = Outline();
  const std::vector<int> corners = CornerProfile(outline);
  const std::size_t n = outline.size();
  // The outer loop sets the priority: the whole outline is searched for the first pattern before
  // the second is tried. Earlier defects are already missing from the outline, so a repeated call
  // picks another vertex.
  for (const auto& [previous, self, next] : {std::array<int, 3>{2, 1, 2}, std::array<int, 3>{1, 2, 1}})
    for (std::size_t i = 0; i < n; ++i)
      if (corners[(i + n - 1) % n] == previous && corners[i] == self && corners[(i + 1) % n] == next) {
        defects_.push_back(outline[i]);
        return;
      }
}

QZHexShape QZHexShape::MakeSpiral(unsigned n) {
  QZHexShape shape({{0, 0}, {1, 0}});
  // Tracks the outline length, which is 10 for two joined cells. Rings below 9 therefore get the
  // two-cell shape with its outline of 10 unchanged.
  unsigned i = 10;
  while (i < n) {
    const std::vector<QZHexCell> candidates = shape.NeighbourCells();
    const QZHexCell* best = nullptr;
    // A cell with two contacts lengthens the outline by 2. The strict comparison lets the earlier
    // candidate win a tie.
    for (const QZHexCell& c : candidates)
      if (shape.Contacts(c) == 2 && (best == nullptr || HexDistance(c) < HexDistance(*best))) best = &c;
    if (best == nullptr) break;
    shape.AddCell(*best);
    // Cells that now have three contacts fill notches without changing the length, so i grows by 2
    // only.
    for (const QZHexCell& c : candidates)
      if (!shape.Contains(c) && shape.Contacts(c) == 3) shape.AddCell(c);
    i += 2;
  }
  // For n = 11 the loop stops at 12, and one defect brings the outline down to 11.
  if (i == n + 1) shape.AddDefect();
  return shape;
}

QZHexShape QZHexShape::MakeRows(int w, int m, bool odd, int oddRowStart, int oddRowWidth) {
  QZHexShape shape;
  int b = 0;
  for (int r = 0; r < m; r += 2) {
    for (int j = 0; j < w; ++j) shape.AddCell({j + b, r});
    if (r + 1 < m)
      for (int j = 0; j < oddRowWidth; ++j) shape.AddCell({b + j + oddRowStart, r + 1});
    // Two rows up shift a cell right by one full width, so the start moves back by one to keep the
    // stack upright. With w = 2, row 0 has q from 0 to 1 and row 2 from -1 to 0.
    --b;
  }
  if (odd) shape.AddDefect();
  return shape;
}

// An odd row starting at -1 lies half a cell to the left, so with w + 1 cells it overhangs both
// sides equally; one starting at 0 lies half a cell to the right.
QZHexShape QZHexShape::MakeWideRows(int w, int m, bool odd) { return MakeRows(w, m, odd, -1, w + 1); }
QZHexShape QZHexShape::MakeEvenRows(int w, int m, bool odd) { return MakeRows(w, m, odd, 0, w); }
QZHexShape QZHexShape::MakeNarrowRows(int w, int m, bool odd) { return MakeRows(w, m, odd, 0, w - 1); }

bool QZHexShapesCongruent(const QZHexShape& a, const QZHexShape& b) {
  if (a.Cells().size() != b.Cells().size()) return false;
  int aq = 0, ar = 0;
  Minima(a.Cells(), aq, ar);
  std::vector<QZHexCell> turned = b.Cells();
  for (int turn = 0; turn < 6; ++turn) {
    int bq = 0, br = 0;
    Minima(turned, bq, br);
    // Checking one direction is enough, because both shapes have equally many cells and no
    // repeats.
    if (std::all_of(turned.begin(), turned.end(),
                    [&](const QZHexCell& c) { return a.Contains({c.q + aq - bq, c.r + ar - br}); }))
      return true;
    // Turns the cells by 60 degrees clockwise about the origin: (1,0) becomes (1,-1), then (0,-1).
    for (QZHexCell& c : turned) c = {c.q + c.r, -c.q};
  }
  return false;
}

std::vector<QZHexShape> QZMakeHexShapeCandidates(unsigned n) {
  std::vector<QZHexShape> made;
  // An odd ring is built on the outline one longer and shortened by a defect, so n = 17 uses c =
  // 18.
  const int c = static_cast<int>(n + (n & 1u));
  const bool odd = (n & 1u) != 0;
  if (c % 4 == 0) {
    if (c >= 12)
      for (int i = 1; i < c / 8; ++i) {
        // With an even number of rows, wide rows of width w have an outline of 4(w + m). For n =
        // 24, i = 2 and m = 4 give 24; for n = 20 no pair passes the tests and the list is empty.
        const int m = c / 4 - i;
        if (m % 2 == 0 && i > 1) made.push_back(QZHexShape::MakeWideRows(i, m, odd));
        if (i % 2 == 0 && m > 1) made.push_back(QZHexShape::MakeWideRows(m, i, odd));
      }
  } else {
    for (int i = 1; i <= (c + 2) / 8; ++i) {
      // An i by j parallelogram has an outline of 4(i + j) - 2, which this choice of j makes equal
      // to c. For n = 18, i = 2 gives j = 3.
      const int j = (c + 2) / 4 - i;
      QZHexShape parallelogram;
      for (int k = 0; k < j; ++k)
        for (int l = 0; l < i; ++l) parallelogram.AddCell({l, k});
      if (odd) parallelogram.AddDefect();
      made.push_back(parallelogram);
      if (i > 1 && j > 1) {
        made.push_back(QZHexShape::MakeEvenRows(i, j, odd));
        made.push_back(QZHexShape::MakeEvenRows(j, i, odd));
        // Wide and narrow stacks match the parallelogram's outline only with an odd number of
        // rows; with an even number, wide ones come out two longer and narrow ones two shorter.
        if (j % 2 == 1) made.push_back(QZHexShape::MakeWideRows(i, j, odd));
        if (i % 2 == 1) made.push_back(QZHexShape::MakeWideRows(j, i, odd));
        if (i > 2 && j % 2 == 1) made.push_back(QZHexShape::MakeNarrowRows(i, j, odd));
        if (j > 2 && i % 2 == 1) made.push_back(QZHexShape::MakeNarrowRows(j, i, odd));
      }
    }
  }
  // Each shape goes to the front of the list as it is made.
  std::reverse(made.begin(), made.end());
  return made;
}

std::vector<QZHexShape> QZHexShapeVariants(const QZHexShape& shape) {
  std::vector<QZHexShape> out;
  for (const QZHexCell& cell : shape.Cells()) {
    if (!shape.IsRemovableCell(cell)) continue;
    // Copying only the cells drops the old defects, whose vertices may no longer lie on the new
    // outline.
    QZHexShape variant(shape.Cells());
    variant.RemoveCell(cell);
    for (std::size_t d = 0; d < shape.Defects().size(); ++d) variant.AddDefect();
    out.push_back(std::move(variant));
  }
  return out;
}

// The result is empty when no shape has a removable cell. Congruent variants are kept here.
std::vector<QZHexShape> QZNextHexShapeGeneration(const std::vector<QZHexShape>& shapes) {
  std::vector<QZHexShape> out;
  for (const QZHexShape& shape : shapes)
    for (QZHexShape& variant : QZHexShapeVariants(shape)) out.push_back(std::move(variant));
  return out;
}

// The first of several congruent shapes is kept along with its defects, even where a later one
// differs in them.
std::vector<QZHexShape> QZUniqueHexShapes(const std::vector<QZHexShape>& shapes) {
  std::vector<QZHexShape> out;
  for (const QZHexShape& shape : shapes)
    if (std::none_of(out.begin(), out.end(), [&](const QZHexShape& kept) { return QZHexShapesCongruent(kept, shape); }))
      out.push_back(shape);
  return out;
}

}  // namespace QZChem
