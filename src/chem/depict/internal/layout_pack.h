#pragma once
// Where the separately laid-out components of one drawing go.
//
// Components stand left to right in their order, each centred on y = 0 by the middle of
// its own y range, the first starting at x = 0 and each next one 2.0 to the right of the
// previous one's right edge (4.0 where the side of a reaction changes). Where that row
// would reach beyond x = kMax2DRowWidth, the components fill the rows of a near-square
// block instead: in their order, left to right from x = 0, a row taking components while
// its width stays within the block's width (the larger of the widest component and the
// square root of the area the components take with their gaps); within a row the gaps
// are those of the single row and each component is centred on the row's middle line;
// rows stand 2.0 apart from top to bottom, and the block is centred on y = 0. The
// drawing so stays within a few times the square root of its area from the origin
// (well inside the narrowest coordinate range of the formats written), however many
// components it has.

#include <span>
#include <vector>

namespace QZChem {

// The widest single row, in units of a standard bond.
inline constexpr float kMax2DRowWidth = 1000.0f;

// A component as laid out alone.
struct QZ2DComponentBox {
  float minX = 0.0f;
  float maxX = 0.0f;
  float minY = 0.0f;
  float maxY = 0.0f;
  bool newSide = false;  // a reaction whose side changes from the previous component to this one
};

// Where a component goes: each of its atoms at (x, y) moves to (x - minX + left, y + dy).
struct QZ2DPlacement {
  float left = 0.0f;
  float dy = 0.0f;
};

// The placement of each component, in order; time and memory linear in their number.
std::vector<QZ2DPlacement> QZPack2DComponents(std::span<const QZ2DComponentBox> boxes);

}  // namespace QZChem
