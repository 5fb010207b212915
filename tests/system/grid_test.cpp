/*
 * Checks grid geometry, notification, copying and value storage by setting up a grid, calling its
 * setters and comparing the getters with exact numbers. Refusals are checked from three sides: the
 * false result, the exact text captured from stderr (empty where a refusal is silent), and the
 * state left behind. The single-grid tests cover the base class and fixed grids that point at
 * values held elsewhere. The multi-grid tests then cover one block of values shared by several
 * grid views, which has to follow changes in the grid count, the dimensions and the copying.
 */
#include "system/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace QZSystem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Counts the calls of DimensionsChanged.
class CountingGrid : public QZGridBase {
 public:
  int changes = 0;

 protected:
  void DimensionsChanged() override { ++changes; }
};

// Gathers the bounds as min and max per axis in x, y, z order, so one comparison covers all six.
// The comparison is exact, so the tests use numbers such as 0.5 and 0.25 that binary floats hold
// without rounding.
std::vector<float> Bounds(const QZGridBase& g) {
  return {g.GetXMin(), g.GetXMax(), g.GetYMin(), g.GetYMax(), g.GetZMin(), g.GetZMax()};
}

TEST(GridTest, NewGridIsEmpty) {
  const QZGridBase grid;
  EXPECT_EQ(grid.GetSize(), 0u);
  EXPECT_EQ(grid.GetXDim() + grid.GetYDim() + grid.GetZDim(), 0u);
  EXPECT_FALSE(grid.HasXMid() || grid.HasYMid() || grid.HasZMid() || grid.HasSpacing() || grid.HasTitle());
  // Without a spacing the getter answers 0, and the bounds collapse to 0 instead of being
  // undefined.
  EXPECT_EQ(grid.GetSpacing(), 0.0f);
  EXPECT_EQ(Bounds(grid), std::vector<float>(6, 0.0f));
}

TEST(GridTest, GeometryGivesBoundsAndSize) {
  QZGridBase grid;
  ASSERT_TRUE(grid.SetDimensions(10, 20, 30));
  ASSERT_TRUE(grid.SetMid(0, 0, 0));
  ASSERT_TRUE(grid.SetSpacing(0.5f));
  EXPECT_EQ(grid.GetSize(), 6000u);
  // A bound is the mid plus or minus half of dimension times spacing: for x, 10 * 0.5 / 2 = 2.5,
  // and for z, 30 * 0.5 / 2 = 7.5.
  EXPECT_EQ(Bounds(grid), (std::vector<float>{-2.5f, 2.5f, -5, 5, -7.5f, 7.5f}));
  EXPECT_EQ(grid.GetInverseSpacing(), 2.0f);
  float x, y, z;
  EXPECT_TRUE(grid.GetMid(x, y, z));

  // Every setter keeps the bounds: mids shift them, one dimension rescales its axis.
  ASSERT_TRUE(grid.SetYMid(1));
  // The z half extent becomes 4 * 0.5 / 2 = 1 while x stays as it was. The y mid of 1 has already
  // moved -5..5 to -4..6.
  ASSERT_TRUE(grid.SetZDim(4));
  EXPECT_EQ(grid.GetSize(), 800u);
  EXPECT_EQ(Bounds(grid), (std::vector<float>{-2.5f, 2.5f, -4, 6, -1, 1}));
  // Doubling the spacing scales the extents about the mids, not about 0: y becomes 1 - 10 = -9 and
  // 1 + 10 = 11.
  ASSERT_TRUE(grid.SetSpacing(1));
  EXPECT_EQ(Bounds(grid), (std::vector<float>{-5, 5, -9, 11, -2, 2}));
}

TEST(GridTest, OversizedDimensionsAreRefusedWithTheFactorsThatOverflow) {
  // The size is multiplied up from x to z, and the warning names the step that left 32 bits. 65536
  // * 65536 is 2^32, one more than fits, so the first case fails at x times y. In the second,
  // 65536 * 65535 = 4294901760 still fits and the factor 2 breaks it, so the text shows that
  // partial product.
  const struct {
    std::uint32_t x, y, z;
    const char* warning;
  } cases[] = {
      {65536, 65536, 1, "Warning: Grid dimensions too large for memory size: 65536 x 65536\n"},
      {65536, 65535, 2, "Warning: Grid dimensions too large for memory size: 4294901760 x 2\n"},
  };
  for (const auto& c : cases) {
    CaptureStderr();
    EXPECT_EQ(QZCheckGridSize(c.x, c.y, c.z), 0u);
    EXPECT_EQ(GetCapturedStderr(), c.warning);
    QZGridBase grid;
    // Valid dimensions go in first, so that the refused call has something to spoil: the size must
    // still be 2 * 3 * 4 = 24 afterwards.
    ASSERT_TRUE(grid.SetDimensions(2, 3, 4));
    CaptureStderr();
    EXPECT_FALSE(grid.SetDimensions(c.x, c.y, c.z));
    EXPECT_EQ(GetCapturedStderr(), c.warning);
    EXPECT_EQ(grid.GetSize(), 24u);
    EXPECT_EQ(grid.GetXDim(), 2u);
  }
  EXPECT_EQ(QZCheckGridSize(65536, 65535, 1), 4294901760u);
  // Here 0 is the true product, the same value a refusal returns, so the result alone does not
  // tell the two cases apart.
  EXPECT_EQ(QZCheckGridSize(0, 65536, 65536), 0u);

  QZGridBase grid;
  ASSERT_TRUE(grid.SetDimensions(65536, 65535, 1));
  CaptureStderr();
  // A setter for one dimension runs the same check against the dimensions already stored, and the
  // old z of 1 survives the refusal.
  EXPECT_FALSE(grid.SetZDim(2));
  EXPECT_EQ(GetCapturedStderr(), "Warning: Grid dimensions too large for memory size: 4294901760 x 2\n");
  EXPECT_EQ(grid.GetZDim(), 1u);
}

TEST(GridTest, DimensionChangesAreReportedToTheGridKind) {
  CountingGrid grid;
  CaptureStderr();
  // A zero dimension is refused without a warning, unlike an oversized one, and the hook is not
  // called for it.
  EXPECT_FALSE(grid.SetDimensions(0, 2, 2));
  EXPECT_FALSE(grid.SetXDim(0));
  // One dimension alone cannot make a size while the others are 0.
  EXPECT_FALSE(grid.SetXDim(3));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(grid.changes, 0);

  ASSERT_TRUE(grid.SetDimensions(1, 2, 3));
  // Setting the values already in place succeeds but does not count as a change, so a derived grid
  // is not made to rebuild for nothing.
  EXPECT_TRUE(grid.SetDimensions(1, 2, 3));
  EXPECT_TRUE(grid.SetYDim(2));
  EXPECT_EQ(grid.changes, 1);
  ASSERT_TRUE(grid.SetYDim(5));
  EXPECT_EQ(grid.changes, 2);
  // Spacing and mids move the bounds but leave the number of values alone, so the hook stays
  // quiet.
  ASSERT_TRUE(grid.SetSpacing(2));
  ASSERT_TRUE(grid.SetXMid(1));
  EXPECT_EQ(grid.changes, 2);

  grid.SetTitle("t");
  grid.SetData<int>("GridTestTag", 5);
  // Clear calls the hook once although the dimensions stay at 1 x 5 x 3 = 15. It drops the title
  // and the attached data and keeps spacing and mids, so it is not a reset to an empty grid.
  grid.Clear();
  EXPECT_EQ(grid.changes, 3);
  EXPECT_FALSE(grid.HasTitle());
  EXPECT_FALSE(grid.HasData("GridTestTag"));
  EXPECT_EQ(grid.GetSize(), 15u);
  EXPECT_TRUE(grid.HasSpacing());
  EXPECT_TRUE(grid.HasXMid());
}

TEST(GridTest, NonFiniteAndNonPositiveValuesAreRefused) {
  QZGridBase grid;
  ASSERT_TRUE(grid.SetDimensions(2, 2, 2));
  // Finite values that are not positive are refused silently. The warning is kept for non-finite
  // ones, and infinities share the NaN wording.
  CaptureStderr();
  EXPECT_FALSE(grid.SetSpacing(0));
  EXPECT_FALSE(grid.SetSpacing(-1));
  EXPECT_EQ(GetCapturedStderr(), "");
  CaptureStderr();
  EXPECT_FALSE(grid.SetSpacing(kNaN));
  EXPECT_FALSE(grid.SetSpacing(-kInf));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: SetSpacing unable to handle NaN: nan\nWarning: SetSpacing unable to handle NaN: -inf\n");
  EXPECT_FALSE(grid.HasSpacing());

  CaptureStderr();
  // The three axes are set independently: x and z are stored even though y is refused and the call
  // as a whole answers false. The later refusals of infinity and NaN leave the stored 1 and 3
  // alone.
  EXPECT_FALSE(grid.SetMid(1, kNaN, 3));
  EXPECT_FALSE(grid.SetXMid(kInf));
  EXPECT_FALSE(grid.SetZMid(kNaN));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: SetYMid unable to handle NaN: nan\nWarning: SetXMid unable to handle NaN: inf\n"
            "Warning: SetZMid unable to handle NaN: nan\n");
  EXPECT_TRUE(grid.HasXMid());
  EXPECT_FALSE(grid.HasYMid());
  EXPECT_TRUE(grid.HasZMid());
  EXPECT_EQ(grid.GetXMid(), 1.0f);
  EXPECT_EQ(grid.GetZMid(), 3.0f);
  float x, y, z;
  // GetMid answers true once all three axes have a mid; with y missing it reports false.
  EXPECT_FALSE(grid.GetMid(x, y, z));
  ASSERT_TRUE(grid.SetYMid(2));
  EXPECT_TRUE(grid.GetMid(x, y, z));
  EXPECT_EQ(std::vector<float>({x, y, z}), (std::vector<float>{1, 2, 3}));
}

TEST(GridTest, TypeIdsAndCopies) {
  QZGridBase grid;
  grid.SetDimensions(2, 3, 4);
  grid.SetSpacing(0.25f);
  grid.SetTitle("copy me");
  grid.SetData<int>("GridTestTag", 7);
  // A type id is the FNV-1a hash of the spelled-out class name, so renaming a class or its
  // namespace changes its id.
  EXPECT_EQ(grid.GetTypeId(), QZFnv1a64("class QZSystem::QZGridBase"));
  EXPECT_TRUE(grid.IsOfType(QZFnv1a64("class QZSystem::QZGridAbstractBase")));
  EXPECT_TRUE(grid.IsOfType(QZTypeId<QZBase>));
  EXPECT_FALSE(grid.IsOfType(QZTypeId<QZFixedGrid<float>>));

  // CreateCopy returns a raw pointer that the caller owns, hence the smart pointer around it.
  const std::unique_ptr<QZGridBase> copy(grid.CreateCopy());
  EXPECT_EQ(copy->GetTitle(), "copy me");
  EXPECT_EQ(copy->GetData<int>("GridTestTag"), 7);
  EXPECT_EQ(copy->GetSize(), 24u);
  EXPECT_EQ(Bounds(*copy), Bounds(grid));
  EXPECT_EQ(copy->GetInverseSpacing(), 4.0f);

  std::vector<int> values(24, 1);
  const QZFixedRefGrid<int> view(grid, values.data());
  const std::unique_ptr<QZGridBase> viewCopy(view.CreateCopy());
  // The view reports the id of the plain fixed grid, so ids cannot tell the two classes apart.
  // That is why the checks on the copy below need dynamic_cast.
  EXPECT_EQ(view.GetTypeId(), QZFnv1a64("class QZSystem::QZFixedGrid<int>"));
  EXPECT_EQ(viewCopy->GetTypeId(), view.GetTypeId());
  EXPECT_TRUE(viewCopy->IsOfType(QZTypeId<QZGridBase>));
  EXPECT_FALSE(viewCopy->IsOfType(QZTypeId<QZFixedGrid<float>>));
  // The copy is a plain fixed grid over the same values.
  auto* fixed = dynamic_cast<QZFixedGrid<int>*>(viewCopy.get());
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(dynamic_cast<QZFixedRefGrid<int>*>(viewCopy.get()), nullptr);
  // The copy shares the pointer instead of duplicating the values, so the vector has to outlive
  // both grids.
  EXPECT_EQ(fixed->GetValues(), values.data());
}

TEST(GridTest, SetValuesCopiesExactlyTheSize) {
  QZGridBase geometry;
  geometry.SetDimensions(2, 2, 1);
  std::vector<float> storage(4, 0);
  QZFixedGrid<float> grid(geometry, storage.data());
  const std::vector<float> source = {1, 2, 3, 4};

  CaptureStderr();
  // Both refusals come before a write: the length must equal the size, 2 * 2 * 1 = 4, and the
  // source must not be null. The storage is still four zeros afterwards.
  EXPECT_FALSE(grid.SetValues(source.data(), 3));
  EXPECT_FALSE(grid.SetValues(nullptr, 4));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: Attempting to set grid data with wrong size array\n"
            "Warning: Attempting to set grid data with zero pointer\n");
  EXPECT_EQ(storage, std::vector<float>(4, 0));
  EXPECT_TRUE(grid.SetValues(source.data(), 4));
  EXPECT_EQ(storage, source);

  // A grid made without values has nowhere to put them.
  QZFixedGrid<float> empty(geometry, nullptr);
  CaptureStderr();
  // A null destination gives the same warning as a null source.
  EXPECT_FALSE(empty.SetValues(source.data(), 4));
  EXPECT_EQ(GetCapturedStderr(), "Warning: Attempting to set grid data with zero pointer\n");
}

std::vector<int> AllValues(const QZMultiGrid<int>& grids) {
  const int* values = grids.GetValues();
  // The grids lie back to back in one block, so the total is count times size. Widening the count
  // first makes the product a size_t instead of a 32-bit one.
  return std::vector<int>(values, values + std::size_t{grids.GetNumGrids()} * grids.GetSize());
}

TEST(MultiGridTest, ResizingKeepsTheFirstGrids) {
  QZMultiGrid<int> grids;
  EXPECT_FALSE(grids.SetNumGrids(2));  // no geometry yet
  ASSERT_TRUE(grids.SetDimensions(2, 2, 1));
  grids.SetTitle("multi");
  EXPECT_FALSE(grids.SetNumGrids(0));
  ASSERT_TRUE(grids.SetNumGrids(2));
  std::iota(grids.GetValues(), grids.GetValues() + 8, 1);

  // Growing from 2 to 3 grids keeps the first eight values and fills the new grid with zeros.
  ASSERT_TRUE(grids.SetNumGrids(3));
  EXPECT_EQ(AllValues(grids), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
  for (std::uint32_t i = 0; i < 3; ++i) {
    const QZFixedRefGrid<int>* view = grids.GetGrid(i);
    ASSERT_NE(view, nullptr);
    // The block's address is asked for again after the resize, and view i must start 4 * i values
    // into it.
    EXPECT_EQ(view->GetValues(), grids.GetValues() + 4 * i);
    EXPECT_EQ(view->GetSize(), 4u);
    EXPECT_EQ(view->GetTitle(), "multi");
  }
  EXPECT_EQ(grids.GetGrid(3), nullptr);

  ASSERT_TRUE(grids.SetNumGrids(1));
  EXPECT_EQ(AllValues(grids), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(grids.GetGrid(1), nullptr);
  EXPECT_EQ(grids.GetGrid(0)->GetValues(), grids.GetValues());
  EXPECT_TRUE(grids.SetNumGrids(1));

  // Writing through a view changes the multi-grid's values.
  const int replacement[] = {9, 9, 9, 9};
  ASSERT_TRUE(grids.GetGrid(0)->SetValues(replacement, 4));
  EXPECT_EQ(AllValues(grids), (std::vector<int>{9, 9, 9, 9}));
}

TEST(MultiGridTest, TotalMustFit32Bits) {
  QZMultiGrid<float> grids;
  ASSERT_TRUE(grids.SetDimensions(65536, 32768, 1));
  // One grid of 65536 * 32768 = 2^31 values fits, two make 2^32 and do not. The refusal leaves the
  // count at 0.
  EXPECT_FALSE(grids.SetNumGrids(2));
  EXPECT_EQ(grids.GetNumGrids(), 0u);
}

TEST(MultiGridTest, GeometryChangesRebuildTheViews) {
  QZMultiGrid<float> grids;
  ASSERT_TRUE(grids.SetDimensions(2, 1, 1));
  ASSERT_TRUE(grids.SetNumGrids(2));
  std::iota(grids.GetValues(), grids.GetValues() + 4, 1.0f);

  // The same size in another shape keeps the values; the views take the new shape.
  ASSERT_TRUE(grids.SetDimensions(1, 2, 1));
  EXPECT_EQ(grids.GetGrid(1)->GetYDim(), 2u);
  // With two values per grid, grid 1 starts at the third value of the block, which is 3.
  EXPECT_EQ(grids.GetGrid(1)->GetValues()[0], 3.0f);

  // Another size gives every grid that many zeros.
  ASSERT_TRUE(grids.SetZDim(3));
  ASSERT_EQ(grids.GetNumGrids(), 2u);
  for (std::uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(grids.GetGrid(i)->GetSize(), 6u);
    EXPECT_EQ(grids.GetGrid(i)->GetValues(), grids.GetValues() + 6 * i);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(grids.GetGrid(i)->GetValues()[k], 0.0f);
  }

  // A size whose total would not fit 32 bits drops the grids with the size warning.
  CaptureStderr();
  // The call succeeds because a single grid of this size fits. Only the total for the two existing
  // grids overflows, so the new dimensions stay and the grids go.
  ASSERT_TRUE(grids.SetDimensions(65536, 65535, 1));
  EXPECT_EQ(GetCapturedStderr(), "Warning: Grid dimensions too large for memory size: 4294901760 x 2\n");
  EXPECT_EQ(grids.GetNumGrids(), 0u);
  EXPECT_EQ(grids.GetGrid(0), nullptr);
}

TEST(MultiGridTest, CopiesOwnTheirValues) {
  QZMultiGrid<int> grids;
  ASSERT_TRUE(grids.SetDimensions(1, 1, 2));
  ASSERT_TRUE(grids.SetNumGrids(2));
  std::iota(grids.GetValues(), grids.GetValues() + 4, 1);
  const std::unique_ptr<QZMultiGrid<int>> copy(grids.CreateCopy());
  EXPECT_EQ(copy->GetTypeId(), QZFnv1a64("class QZSystem::QZMultiGrid<int>"));
  EXPECT_TRUE(copy->IsOfType(QZTypeId<QZGridBase>));
  EXPECT_EQ(AllValues(*copy), AllValues(grids));
  EXPECT_NE(copy->GetValues(), grids.GetValues());
  // The copied views must point into the copy's own block, not the source's: grid 1 starts 1 * 2
  // values in.
  EXPECT_EQ(copy->GetGrid(1)->GetValues(), copy->GetValues() + 2);
}

}  // namespace
}  // namespace QZSystem
