// Where the separately laid-out components of a drawing go: one row while it stays
// narrow, the rows of a near-square block beyond.

#include "chem/depict/internal/layout_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace QZChem {
namespace {

// A component of the given size whose own layout starts at (x, y).
QZ2DComponentBox Box(float width, float height, float x = 0.0f, float y = 0.0f, bool newSide = false) {
  return {x, x + width, y, y + height, newSide};
}

struct Placed {
  double minX, maxX, minY, maxY;
};

Placed Where(const QZ2DComponentBox& box, const QZ2DPlacement& place) {
  const double dx = static_cast<double>(place.left) - box.minX;
  return {box.minX + dx, box.maxX + dx, static_cast<double>(box.minY) + place.dy,
          static_cast<double>(box.maxY) + place.dy};
}

TEST(Pack2DComponentsTest, ANarrowDrawingIsOneRow) {
  // Left to right from x = 0, 2.0 apart and 4.0 where the side of a reaction changes,
  // each centred on y = 0 by the middle of its own y range.
  const std::vector<QZ2DComponentBox> boxes{Box(3.0f, 1.0f, -1.5f, 2.0f), Box(0.0f, 0.0f, 0.0f, 0.0f),
                                            Box(2.0f, 4.0f, 5.0f, -1.0f, true), Box(1.0f, 1.0f)};
  const std::vector<QZ2DPlacement> places = QZPack2DComponents(boxes);
  ASSERT_EQ(places.size(), boxes.size());
  const float lefts[] = {0.0f, 5.0f, 9.0f, 13.0f};
  const float dys[] = {-2.5f, 0.0f, -1.0f, -0.5f};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(places[i].left, lefts[i]) << i;
    EXPECT_EQ(places[i].dy, dys[i]) << i;
  }
  EXPECT_TRUE(QZPack2DComponents({}).empty());
}

// Points 2.0 apart make a row of width 2 (n - 1): the widest row holds 501 of them.
TEST(Pack2DComponentsTest, TheRowEndsAtItsWidestWidth) {
  const std::vector<QZ2DComponentBox> fits(501, Box(0.0f, 0.0f));
  const std::vector<QZ2DPlacement> row = QZPack2DComponents(fits);
  EXPECT_EQ(row.back().left, kMax2DRowWidth);
  EXPECT_EQ(row.back().dy, 0.0f);

  const std::vector<QZ2DComponentBox> beyond(502, Box(0.0f, 0.0f));
  const std::vector<QZ2DPlacement> block = QZPack2DComponents(beyond);
  EXPECT_LT(block.back().left, 100.0f);
  EXPECT_NE(block.back().dy, 0.0f);
}

// Many components of mixed sizes fill the rows of a block in their order: no two overlap
// or come closer than the gap, the block is about as tall as it is wide, and it is
// centred on y = 0.
TEST(Pack2DComponentsTest, ManyComponentsFillANearSquareBlock) {
  struct Case {
    const char* name;
    std::vector<QZ2DComponentBox> boxes;
  };
  std::vector<Case> cases;
  cases.push_back({"points", std::vector<QZ2DComponentBox>(20000, Box(0.0f, 0.0f))});
  std::vector<QZ2DComponentBox> solvated{Box(60.0f, 45.0f, -10.0f, -20.0f)};  // a protein among waters and ions
  for (int i = 0; i < 5000; ++i)
    solvated.push_back(i % 50 == 0 ? Box(0.0f, 0.0f, 3.0f, 3.0f) : Box(1.6f, 0.9f, 0.0f, -0.5f));
  cases.push_back({"solvated", solvated});
  std::vector<QZ2DComponentBox> mixed;
  for (int i = 0; i < 3000; ++i)
    mixed.push_back(Box(float(i % 7), float(i % 5), float(i % 3), -float(i % 4), i == 1500));
  cases.push_back({"mixed reaction", mixed});
  cases.push_back({"one wide", {Box(1500.0f, 1.0f), Box(2.0f, 2.0f), Box(2.0f, 2.0f)}});

  for (const Case& c : cases) {
    const std::vector<QZ2DPlacement> places = QZPack2DComponents(c.boxes);
    ASSERT_EQ(places.size(), c.boxes.size()) << c.name;
    double area = 0.0, widest = 0.0;
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      const QZ2DComponentBox& b = c.boxes[i];
      area += (b.maxX - b.minX + 2.0) * (b.maxY - b.minY + 2.0);
      widest = std::max(widest, double(b.maxX) - b.minX);
      const Placed p = Where(b, places[i]);
      minX = std::min(minX, p.minX), maxX = std::max(maxX, p.maxX);
      minY = std::min(minY, p.minY), maxY = std::max(maxY, p.maxY);
      placed.push_back(p);
    }
    const double side = std::max(widest, std::sqrt(area));
    EXPECT_NEAR(minX, 0.0, 1e-3) << c.name;
    EXPECT_LE(maxX, side + 1e-3) << c.name;
    EXPECT_LE(maxY - minY, 2.0 * side) << c.name;
    EXPECT_NEAR(minY + maxY, 0.0, 1e-2) << c.name;
    // In order: the next component stands to the right on the same row (the gap apart,
    // twice that where the side changes), or starts a lower row at x = 0.
    std::size_t rowStart = 0;
    for (std::size_t i = 1; i < placed.size(); ++i) {
      const Placed& p = placed[i - 1];
      const Placed& q = placed[i];
      if (q.minX > p.maxX) {
        EXPECT_NEAR(q.minX - p.maxX, c.boxes[i].newSide ? 4.0 : 2.0, 1e-3) << c.name << " " << i;
        continue;
      }
      EXPECT_NEAR(q.minX, 0.0, 1e-3) << c.name << " " << i;
      // Every component of the new row lies at least the gap below every one of the row before.
      double rowBottom = 1e30;
      for (std::size_t k = rowStart; k < i; ++k) rowBottom = std::min(rowBottom, placed[k].minY);
      std::size_t next = i + 1;
      while (next < placed.size() && placed[next].minX > placed[next - 1].maxX) ++next;
      for (std::size_t k = i; k < next; ++k)
        ASSERT_GE(rowBottom - placed[k].maxY, 2.0 - 1e-3) << c.name << " " << k;
      rowStart = i;
    }
  }
}

}  // namespace
}  // namespace QZChem
