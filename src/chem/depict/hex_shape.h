#pragma once
// Patches of regular hexagons on the honeycomb lattice, whose outlines carry large rings.
//
// A macrocycle of n atoms drawn along the outline of such a patch has every bond 1 long
// and every angle 120 degrees, with the patch inside the ring. Cells are addressed by
// axial coordinates (q, r): the centre of cell (q, r) lies at (sqrt(3) (q + r/2), 1.5 r).
// Lattice points (vertices) are addressed by triples (a, b, c) whose sum is +1 or -1, at
// ((a - c) sqrt(3)/2, b - a/2 - c/2); neighbouring vertices are 1 apart, and the six
// vertices of cell (q, r) are (q, r, -q-r) plus or minus a unit triple.
//
// An outline with one vertex left out (a defect) carries a ring of odd size: the two
// atoms around the gap are sqrt(3) apart.

#include <compare>
#include <cstdint>
#include <set>
#include <vector>

namespace QZChem {

struct QZHexCell {
  std::int32_t q = 0;
  std::int32_t r = 0;
  auto operator<=>(const QZHexCell&) const = default;
};

struct QZHexVertex {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  auto operator<=>(const QZHexVertex&) const = default;
};

// The position of a vertex in bond-length units (sqrt(3)/2 in single precision).
struct QZHexPoint {
  float x = 0.0f;
  float y = 0.0f;
};
QZHexPoint QZHexVertexPosition(const QZHexVertex& v);

class QZHexShape {
 public:
  QZHexShape() = default;
  // The cells in this order (repeats are dropped).
  explicit QZHexShape(const std::vector<QZHexCell>& cells);

  // Appends the cell unless the shape has it.
  void AddCell(const QZHexCell& cell);
  // Erases the cell; the list keeps the order of the others.
  void RemoveCell(const QZHexCell& cell);
  // Appends one defect vertex chosen on the current outline: the first convex corner
  // between two concave ones, else the first concave corner between two convex ones;
  // nothing when there is neither.
  void AddDefect();

  // Cells in insertion order (the order decides the outline's start and the variants).
  const std::vector<QZHexCell>& Cells() const { return cells_; }
  const std::vector<QZHexVertex>& Defects() const { return defects_; }
  bool Contains(const QZHexCell& cell) const { return set_.contains(cell); }

  // How many of the cell's six neighbours are in the shape.
  int Contacts(const QZHexCell& cell) const;
  // The cells outside the shape that touch it: per shape cell in list order, its six
  // neighbours in the fixed order, each once.
  std::vector<QZHexCell> NeighbourCells() const;
  // The shape cells among the three cells at the vertex, in the vertex's cell order;
  // empty for a triple whose sum is not +1 or -1.
  std::vector<QZHexCell> VertexCells(const QZHexVertex& v) const;
  int VertexCellCount(const QZHexVertex& v) const;
  // The cells at the vertex that are not in the shape, in the vertex's cell order.
  std::vector<QZHexCell> VertexFreeCells(const QZHexVertex& v) const;

  // The outline, clockwise (y up), defects left out; empty for an empty shape. The walk
  // is bounded, so a malformed shape cannot loop.
  std::vector<QZHexVertex> Outline() const;
  // Shape cells at each outline vertex: 1 convex corner, 2 concave.
  std::vector<int> CornerProfile(const std::vector<QZHexVertex>& outline) const;
  // The lattice point one bond away from an outline vertex off the outline: outward from
  // a convex corner, inward (the far end of the shared edge) from a concave one; the
  // vertex itself at a vertex with no or three shape cells.
  QZHexVertex OuterPoint(const QZHexVertex& v) const;
  // Exactly three contacts, and they are consecutive neighbours.
  bool IsRemovableCell(const QZHexCell& cell) const;

  // Starting shapes for a ring of n atoms. The spiral grows from two cells by the cell of
  // two contacts nearest the origin; the row shapes stack rows of width w, m rows, the
  // odd rows one cell wider (wide), as wide and shifted half a cell (even) or one cell
  // narrower (narrow). With odd, one defect is added at the end.
  static QZHexShape MakeSpiral(unsigned n);
  static QZHexShape MakeWideRows(int w, int m, bool odd);
  static QZHexShape MakeEvenRows(int w, int m, bool odd);
  static QZHexShape MakeNarrowRows(int w, int m, bool odd);

 private:
  static QZHexShape MakeRows(int w, int m, bool odd, int oddRowStart, int oddRowWidth);

  std::vector<QZHexCell> cells_;
  std::set<QZHexCell> set_;
  std::vector<QZHexVertex> defects_;
};

// Whether B can be moved onto A by a translation and a turn by a multiple of 60
// degrees (mirror images are not congruent; defects are not compared).
bool QZHexShapesCongruent(const QZHexShape& a, const QZHexShape& b);

// The row and parallelogram shapes for a ring of n atoms, last made first. Shapes whose
// outline does not come out at n are left for the caller to drop.
std::vector<QZHexShape> QZMakeHexShapeCandidates(unsigned n);

// One shape per removable cell (in list order): the shape without it, with as many
// defects as before, chosen again.
std::vector<QZHexShape> QZHexShapeVariants(const QZHexShape& shape);
// The variants of every shape of the list, shape by shape.
std::vector<QZHexShape> QZNextHexShapeGeneration(const std::vector<QZHexShape>& shapes);
// The list without shapes congruent to an earlier one.
std::vector<QZHexShape> QZUniqueHexShapes(const std::vector<QZHexShape>& shapes);

}  // namespace QZChem
