// Hexagon patches: outlines, corners, outer points, defects, generators and congruence.

#include "chem/depict/hex_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace QZChem {
namespace {

// Checks the geometry of hexagon patches: cells given as (q, r) pairs, and the walk along their
// edges given as vertices with three integer coordinates. Dist, Centre and SignedArea2 turn both
// into plane coordinates, so that lengths, corners and the sense of the walk are measured apart
// from the integer arithmetic under test. Later tests go from single patches to the generators of
// starting shapes, then to congruence, which the last test needs for comparing variants. Edges
// have length 1, and expected outline sizes follow from six edges a cell less two for each shared
// edge.
double Dist(const QZHexPoint& a, const QZHexPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Neighbours in a row are sqrt(3) apart and rows 1.5 apart, each row shifted by half a cell. The
// division by 2.0 keeps that half for odd r: cell (1, -1) has x = sqrt(3) * 0.5 = 0.866 and y =
// -1.5.
QZHexPoint Centre(const QZHexCell& c) {
  return {static_cast<float>(std::sqrt(3.0) * (c.q + c.r / 2.0)), static_cast<float>(1.5 * c.r)};
}

// Twice the signed area of the outline polygon: negative for a clockwise walk (y up).
double SignedArea2(const std::vector<QZHexVertex>& outline) {
  double sum = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const QZHexPoint p = QZHexVertexPosition(outline[i]);
    // The modulo joins the last vertex to the first; without this closing edge the sum would
    // depend on where the origin lies.
    const QZHexPoint q = QZHexVertexPosition(outline[(i + 1) % outline.size()]);
    sum += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return sum;
}

// Swapping q and r leaves q*q + q*r + r*r, and so all distances between centres, unchanged but
// reverses the sense of rotation: a reflection, not a turn.
QZHexShape Mirror(const QZHexShape& shape) {
  QZHexShape out;
  for (const QZHexCell& c : shape.Cells()) out.AddCell({c.r, c.q});
  return out;
}

TEST(HexShapeTests, OutlineLengths) {
  struct Case {
    std::string name;
    std::vector<QZHexCell> cells;
    std::size_t outline;
  };
  // Each size is 6 * cells - 2 * shared edges. The 2 by 2 block shares five edges, two along the
  // rows and three between them, which gives 24 - 10 = 14; the 3 by 2 block shares nine, 36 - 18 =
  // 18.
  const std::vector<Case> cases = {
      {"one cell", {{0, 0}}, 6},
      {"two cells", {{0, 0}, {1, 0}}, 10},
      {"three touching", {{0, 0}, {1, 0}, {1, -1}}, 12},
      {"row of three", {{0, 0}, {1, 0}, {2, 0}}, 14},
      {"2 by 2", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 14},
      {"3 by 2", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, 18},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    const QZHexShape shape(c.cells);
    const std::vector<QZHexVertex> outline = shape.Outline();
    EXPECT_EQ(outline.size(), c.outline) << c.name;
    for (std::size_t i = 0; i < outline.size(); ++i)
      EXPECT_NEAR(Dist(QZHexVertexPosition(outline[i]), QZHexVertexPosition(outline[(i + 1) % outline.size()])), 1.0,
                  1e-5)
          << c.name << " " << i;
    if (!outline.empty()) EXPECT_LT(SignedArea2(outline), 0.0) << c.name << " runs clockwise";
  }
}

TEST(HexShapeTests, TwoCellOutlineStartsRightOfTheSecondCell) {
  const QZHexShape shape({{0, 0}, {1, 0}});
  const std::vector<QZHexVertex> outline = shape.Outline();
  ASSERT_EQ(outline.size(), 10u);
  // The start of the walk is pinned as well as its length. Cell (1, 0) has its centre at (1.732,
  // 0), so this vertex, 0.866 to the right and 0.5 down, is its lower right corner.
  EXPECT_EQ(outline[0], (QZHexVertex{2, 0, -1}));
  EXPECT_NEAR(QZHexVertexPosition(outline[0]).x, 2.5980762, 1e-6);
  EXPECT_NEAR(QZHexVertexPosition(outline[0]).y, -0.5, 1e-6);
  const std::vector<int> corners = shape.CornerProfile(outline);
  EXPECT_EQ(std::count(corners.begin(), corners.end(), 2), 2);  // the two ends of the shared edge
  EXPECT_EQ(std::count(corners.begin(), corners.end(), 1), 8);
}

TEST(HexShapeTests, VertexCells) {
  const QZHexShape shape({{0, 0}, {1, 0}});
  EXPECT_EQ(shape.VertexCells({1, 0, 0}), (std::vector<QZHexCell>{{0, 0}, {1, 0}}));
  // Three cells meet at a vertex; the free ones are those the patch lacks, so the two lists
  // together make up the three.
  EXPECT_EQ(shape.VertexFreeCells({1, 0, 0}), (std::vector<QZHexCell>{{1, -1}}));
  EXPECT_EQ(shape.VertexCellCount({2, 0, -1}), 1);
  EXPECT_TRUE(shape.VertexCells({1, 1, 1}).empty());  // sum 3: no vertex
  EXPECT_TRUE(shape.VertexFreeCells({0, 0, 0}).empty());
  EXPECT_EQ(shape.Contacts({1, -1}), 2);
  // Twelve neighbour places around two cells, less the two cells themselves, less (1, -1) and (0,
  // 1), which touch both and count once: 8.
  EXPECT_EQ(shape.NeighbourCells().size(), 8u);
}

TEST(HexShapeTests, OuterPoints) {
  const QZHexShape shape({{0, 0}, {1, 0}, {1, -1}, {3, 0}});
  const std::vector<QZHexVertex> outline = QZHexShape({{0, 0}, {1, 0}}).Outline();
  const QZHexShape pair({{0, 0}, {1, 0}});
  int convex = 0, concave = 0;
  for (const QZHexVertex& v : outline) {
    const QZHexVertex out = pair.OuterPoint(v);
    EXPECT_NE(std::abs(out.a + out.b + out.c), 0);
    // The coordinates of a vertex sum to 1 or -1, and the two ends of an edge have opposite signs.
    // The outer point is one edge away, so its sum must be the negated one.
    EXPECT_EQ(out.a + out.b + out.c, -(v.a + v.b + v.c));
    const std::vector<QZHexCell> at = pair.VertexCells(v);
    EXPECT_NEAR(Dist(QZHexVertexPosition(out), QZHexVertexPosition(v)), 1.0, 1e-5);
    if (at.size() == 1) {
      ++convex;
      // With a single cell the outer point continues the line from the centre through the vertex:
      // 1 to the vertex and 1 beyond it.
      EXPECT_NEAR(Dist(QZHexVertexPosition(out), Centre(at[0])), 2.0, 1e-5);
    } else {
      ++concave;
      // The far end of the shared edge lies 1 from both cell centres.
      EXPECT_NEAR(Dist(QZHexVertexPosition(out), Centre(at[0])), 1.0, 1e-5);
      EXPECT_NEAR(Dist(QZHexVertexPosition(out), Centre(at[1])), 1.0, 1e-5);
    }
  }
  EXPECT_EQ(convex, 8);
  EXPECT_EQ(concave, 2);
  // An inner vertex (three cells) and a vertex of no cell answer themselves.
  EXPECT_EQ(shape.OuterPoint({1, 0, 0}), (QZHexVertex{1, 0, 0}));
  // The sum 9 + 0 - 8 = 1 makes this a proper vertex; it is returned unchanged only because no
  // cell of the patch touches it.
  EXPECT_EQ(shape.OuterPoint({9, 0, -8}), (QZHexVertex{9, 0, -8}));
}

TEST(HexShapeTests, RemovableCells) {
  // (0,0) touches neighbours 0, 2 and 4: three contacts, not consecutive.
  const QZHexShape apart({{0, 0}, {1, 0}, {0, -1}, {-1, 1}});
  EXPECT_EQ(apart.Contacts({0, 0}), 3);
  // The number of contacts alone does not decide: the three neighbours do not touch one another,
  // so taking out the middle cell would break the patch into three pieces.
  EXPECT_FALSE(apart.IsRemovableCell({0, 0}));
  // Neighbours 0, 1 and 2: removable, and removing it keeps the outline length.
  QZHexShape fan({{0, 0}, {1, 0}, {1, -1}, {0, -1}});
  ASSERT_TRUE(fan.IsRemovableCell({0, 0}));
  const std::size_t before = fan.Outline().size();
  fan.RemoveCell({0, 0});
  // Three consecutive contacts leave three free edges. Removal trades these for the three edges
  // once shared, so the length stays at 14: 24 - 2 * 5 before and 18 - 2 * 2 after.
  EXPECT_EQ(fan.Outline().size(), before);
  EXPECT_EQ(fan.Cells(), (std::vector<QZHexCell>{{1, 0}, {1, -1}, {0, -1}}));
  fan.RemoveCell({7, 7});  // absent: nothing changes
  EXPECT_EQ(fan.Cells().size(), 3u);
}

TEST(HexShapeTests, SpiralsAndDefects) {
  const QZHexShape twelve = QZHexShape::MakeSpiral(12);
  EXPECT_EQ(twelve.Cells(), (std::vector<QZHexCell>{{0, 0}, {1, 0}, {1, -1}}));
  EXPECT_TRUE(twelve.Defects().empty());
  EXPECT_EQ(twelve.Outline().size(), 12u);

  // Outlines made of whole cells have even lengths, since 6 * cells - 2 * shared is even. An odd
  // size therefore takes the cells of the next even one and a defect that drops one vertex.
  const QZHexShape eleven = QZHexShape::MakeSpiral(11);
  EXPECT_EQ(eleven.Cells(), twelve.Cells());
  ASSERT_EQ(eleven.Defects().size(), 1u);
  const std::vector<QZHexVertex> outline = eleven.Outline();
  ASSERT_EQ(outline.size(), 11u);
  int gaps = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const double d = Dist(QZHexVertexPosition(outline[i]), QZHexVertexPosition(outline[(i + 1) % outline.size()]));
    // Where a vertex is left out, its two neighbours follow each other directly; two edges of
    // length 1 meeting at 120 degrees span sqrt(3). Exactly one such gap is expected, and each
    // other step must still be 1.
    if (std::abs(d - std::sqrt(3.0)) < 1e-5) ++gaps;
    else EXPECT_NEAR(d, 1.0, 1e-5) << i;
  }
  EXPECT_EQ(gaps, 1);

  for (unsigned n = 9; n <= 64; ++n) {
    const QZHexShape spiral = QZHexShape::MakeSpiral(n);
    EXPECT_EQ(spiral.Outline().size(), n) << n;
  }
}

TEST(HexShapeTests, StartingCandidates) {
  for (unsigned n : {11u, 12u, 15u, 16u, 19u, 20u}) EXPECT_TRUE(QZMakeHexShapeCandidates(n).empty()) << n;
  for (unsigned n : {13u, 14u}) {
    const std::vector<QZHexShape> shapes = QZMakeHexShapeCandidates(n);
    ASSERT_EQ(shapes.size(), 4u) << n;
    for (const QZHexShape& s : shapes) EXPECT_EQ(s.Outline().size(), n) << n;
    // Made last, listed first: the 2 by 2 rows; the 1 by 3 parallelogram comes last.
    EXPECT_EQ(shapes.back().Cells(), (std::vector<QZHexCell>{{0, 0}, {0, 1}, {0, 2}}));
  }
  // Every candidate of every size ends its outline (bounded walk), and most fit.
  for (unsigned n = 9; n <= 64; ++n)
    for (const QZHexShape& s : QZMakeHexShapeCandidates(n)) EXPECT_LE(s.Outline().size(), 6 * s.Cells().size()) << n;
}

TEST(HexShapeTests, RowShapes) {
  // Wide rows go from 2 to 3 cells, the second starting at q = -1 so that it juts out half a cell
  // on both sides. Narrow rows lose a cell instead, and even rows keep their count, q stepping
  // back on every second row so that the block stays upright.
  EXPECT_EQ(QZHexShape::MakeWideRows(2, 2, false).Cells(),
            (std::vector<QZHexCell>{{0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
  EXPECT_EQ(QZHexShape::MakeEvenRows(2, 3, false).Cells(),
            (std::vector<QZHexCell>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 2}, {0, 2}}));
  EXPECT_EQ(QZHexShape::MakeNarrowRows(3, 2, false).Cells(),
            (std::vector<QZHexCell>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}));
  const QZHexShape odd = QZHexShape::MakeEvenRows(2, 2, true);
  EXPECT_EQ(odd.Defects().size(), 1u);
  // The 2 by 2 block has an outline of 14; its one defect takes away a vertex.
  EXPECT_EQ(odd.Outline().size(), 13u);
}

TEST(HexShapeTests, Congruence) {
  const QZHexShape row({{0, 0}, {1, 0}, {2, 0}});
  const QZHexShape column({{0, 0}, {0, 1}, {0, 2}});
  const QZHexShape shifted({{5, -3}, {6, -3}, {7, -3}});
  EXPECT_TRUE(QZHexShapesCongruent(row, column));
  EXPECT_TRUE(QZHexShapesCongruent(column, row));
  EXPECT_TRUE(QZHexShapesCongruent(row, shifted));
  EXPECT_FALSE(QZHexShapesCongruent(row, QZHexShape({{0, 0}, {1, 0}})));
  // The same number of cells, but a triangle instead of a row: an equal count is not enough.
  EXPECT_FALSE(QZHexShapesCongruent(row, QZHexShape({{0, 0}, {1, 0}, {1, -1}})));
  // A shape without mirror symmetry is not congruent to its mirror image.
  const QZHexShape hook({{0, 0}, {1, 0}, {2, 0}, {2, 1}});
  EXPECT_FALSE(QZHexShapesCongruent(hook, Mirror(hook)));
  EXPECT_FALSE(QZHexShapesCongruent(Mirror(hook), hook));
  EXPECT_TRUE(QZHexShapesCongruent(row, Mirror(row)));
  // Turns by 60 degrees and shifts.
  QZHexShape turned;
  // (q, r) to (-r, q + r) is a turn by 60 degrees about the origin, followed here by a shift of
  // (4, -2). The end cell (2, 1) of the hook lands on (3, 1).
  for (const QZHexCell& c : hook.Cells()) turned.AddCell({-c.r + 4, c.q + c.r - 2});
  EXPECT_TRUE(QZHexShapesCongruent(hook, turned));
  EXPECT_TRUE(QZHexShapesCongruent(turned, hook));
}

TEST(HexShapeTests, VariantsAndUnique) {
  // The end cells of a row have one contact each and the middle one has two on opposite sides, so
  // no cell can be removed.
  EXPECT_TRUE(QZHexShapeVariants(QZHexShape({{0, 0}, {1, 0}, {2, 0}})).empty());
  // The spiral of 16 has removable cells; each variant keeps the outline length and the
  // number of defects.
  for (unsigned n : {16u, 17u, 24u}) {
    const QZHexShape spiral = QZHexShape::MakeSpiral(n);
    const std::vector<QZHexShape> variants = QZHexShapeVariants(spiral);
    EXPECT_FALSE(variants.empty()) << n;
    for (const QZHexShape& v : variants) {
      EXPECT_EQ(v.Cells().size() + 1, spiral.Cells().size());
      EXPECT_EQ(v.Defects().size(), spiral.Defects().size());
      EXPECT_EQ(v.Outline().size(), n) << n;
    }
    // The same spiral goes in twice, so each variant is made twice. After the duplicates are
    // dropped, no more may remain than one spiral yields.
    const std::vector<QZHexShape> unique = QZUniqueHexShapes(QZNextHexShapeGeneration({spiral, spiral}));
    EXPECT_LE(unique.size(), variants.size());
    for (std::size_t i = 0; i < unique.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(QZHexShapesCongruent(unique[i], unique[j]));
  }
}

}  // namespace
}  // namespace QZChem
