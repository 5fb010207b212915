#include "chem/depict/internal/layout_pack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace QZChem {

namespace {

constexpr float kGap = 2.0f;

// The space before a component that follows another in a row.
float GapBefore(const QZ2DComponentBox& box) { return box.newSide ? 2.0f * kGap : kGap; }

// The shift that centres a component on y = 0 by the middle of its y range.
float Centring(const QZ2DComponentBox& box) { return -0.5f * box.minY - 0.5f * box.maxY; }

// The single row; false when it reaches beyond kMax2DRowWidth.
bool PackRow(std::span<const QZ2DComponentBox> boxes, std::vector<QZ2DPlacement>& out) {
  float offset = 0.0f;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const QZ2DComponentBox& box = boxes[i];
    if (i != 0 && box.newSide) offset += kGap;
    if (offset - box.minX + box.maxX > kMax2DRowWidth) return false;
    out[i] = {offset, Centring(box)};
    offset = offset - box.minX + box.maxX + kGap;
  }
  return true;
}

// The rows of a near-square block, filled in order.
void PackBlock(std::span<const QZ2DComponentBox> boxes, std::vector<QZ2DPlacement>& out) {
  double area = 0.0;
  double widest = 0.0;
  for (const QZ2DComponentBox& box : boxes) {
    const double w = static_cast<double>(box.maxX) - box.minX;
    const double h = static_cast<double>(box.maxY) - box.minY;
    area += (w + kGap) * (h + kGap);
    widest = std::max(widest, w);
  }
  const double width = std::max(widest, std::sqrt(area));

  // Left to right within rows, the rows from y = 0 downwards.
  std::vector<double> middles;  // the middle line of each row
  std::vector<std::size_t> rowOf(boxes.size());
  double top = 0.0;     // of the current row
  double height = 0.0;  // of the current row
  double right = 0.0;   // the current row's right edge
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const QZ2DComponentBox& box = boxes[i];
    const double w = static_cast<double>(box.maxX) - box.minX;
    const double h = static_cast<double>(box.maxY) - box.minY;
    double left = right + GapBefore(box);
    if (i == 0 || left + w > width) {
      if (i != 0) top -= height + kGap;
      middles.push_back(0.0);
      height = 0.0;
      left = 0.0;
    }
    height = std::max(height, h);
    middles.back() = top - 0.5 * height;
    rowOf[i] = middles.size() - 1;
    out[i].left = static_cast<float>(left);
    right = left + w;
  }
  // The block reaches from y = 0 down to the last row's bottom: centred on y = 0.
  const double lift = -0.5 * (top - height);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    out[i].dy = static_cast<float>(static_cast<double>(Centring(boxes[i])) + middles[rowOf[i]] + lift);
}

}  // namespace

std::vector<QZ2DPlacement> QZPack2DComponents(std::span<const QZ2DComponentBox> boxes) {
  std::vector<QZ2DPlacement> out(boxes.size());
  if (!PackRow(boxes, out)) PackBlock(boxes, out);
  return out;
}

}  // namespace QZChem
