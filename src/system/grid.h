#pragma once
// Grids: regular three-dimensional lattices of values. A grid has a number of points
// along x, y and z, a mid-point, one spacing for all three axes and the bounding box
// that follows from them: for each axis max = mid + (dimension * 0.5) * spacing and
// min = mid - (dimension * 0.5) * spacing, in float. The number of points (the size)
// always fits 32 bits; setters that would break that refuse with a Warning.
//
// QZGridBase is the geometry alone. A fixed grid adds a pointer to size values that
// it does not own; a multi-grid owns several value sets over one geometry and hands
// out one fixed-grid view per set. A grid built from nothing has zero dimensions, zero
// mids and spacing, and no flag set.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/base.h"

namespace QZSystem {
class QZGridAbstractBase;
class QZGridBase;
template <class T>
class QZFixedGrid;
template <class T>
class QZMultiGrid;
template <class T>
class QZGrid;
template <class T>
class QZFixedMultiGrid;
}  // namespace QZSystem

QZ_TYPE_NAME(QZSystem::QZGridAbstractBase, "class QZSystem::QZGridAbstractBase");
QZ_TYPE_NAME(QZSystem::QZGridBase, "class QZSystem::QZGridBase");
QZ_TYPE_NAME(QZSystem::QZFixedGrid<float>, "class QZSystem::QZFixedGrid<float>");
QZ_TYPE_NAME(QZSystem::QZFixedGrid<int>, "class QZSystem::QZFixedGrid<int>");
QZ_TYPE_NAME(QZSystem::QZMultiGrid<float>, "class QZSystem::QZMultiGrid<float>");
QZ_TYPE_NAME(QZSystem::QZMultiGrid<int>, "class QZSystem::QZMultiGrid<int>");
QZ_TYPE_NAME(QZSystem::QZGrid<float>, "class QZSystem::QZGrid<float>");
QZ_TYPE_NAME(QZSystem::QZGrid<int>, "class QZSystem::QZGrid<int>");
QZ_TYPE_NAME(QZSystem::QZFixedMultiGrid<float>, "class QZSystem::QZFixedMultiGrid<float>");

namespace QZSystem {

// x * y * z, or 0 after the Warning "Grid dimensions too large for memory size: %lu x %lu"
// (with the two factors whose product overflowed) when it does not fit 32 bits.
std::uint32_t QZCheckGridSize(std::uint32_t x, std::uint32_t y, std::uint32_t z);

// The root of every grid kind; never made by itself.
class QZGridAbstractBase : public QZBase {
 protected:
  QZGridAbstractBase() = default;
  QZGridAbstractBase(const QZGridAbstractBase&) = default;
  QZGridAbstractBase& operator=(const QZGridAbstractBase&) = default;
};

class QZGridBase : public QZGridAbstractBase {
 public:
  QZGridBase() = default;
  // Copies the generic data, the title and the whole geometry with its flags.
  QZGridBase(const QZGridBase&) = default;
  QZGridBase& operator=(const QZGridBase&) = default;
  ~QZGridBase() override = default;

  // Empties the title and the generic data, then calls DimensionsChanged; the geometry
  // and its flags stay.
  void Clear() override;
  std::uint64_t GetTypeId() const override;
  bool IsOfType(std::uint64_t id) const override;
  QZGridBase* CreateCopy() const override { return new QZGridBase(*this); }

  const std::string& GetTitle() const { return title_; }
  bool HasTitle() const { return !title_.empty(); }
  bool SetTitle(const std::string& title) {
    title_ = title;
    return true;
  }

  std::uint32_t GetSize() const { return size_; }
  bool GetDimensions(std::uint32_t& x, std::uint32_t& y, std::uint32_t& z) const;
  std::uint32_t GetXDim() const { return dims_[0]; }
  std::uint32_t GetYDim() const { return dims_[1]; }
  std::uint32_t GetZDim() const { return dims_[2]; }
  // False for a 0; true without any change for the current dimensions; false with the
  // size Warning when the product does not fit 32 bits.
  bool SetDimensions(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  bool SetXDim(std::uint32_t x) { return SetDim(0, x); }
  bool SetYDim(std::uint32_t y) { return SetDim(1, y); }
  bool SetZDim(std::uint32_t z) { return SetDim(2, z); }

  // The three mids; true only when all three were set.
  bool GetMid(float& x, float& y, float& z) const;
  float GetXMid() const { return mids_[0]; }
  float GetYMid() const { return mids_[1]; }
  float GetZMid() const { return mids_[2]; }
  bool HasXMid() const { return hasMid_[0]; }
  bool HasYMid() const { return hasMid_[1]; }
  bool HasZMid() const { return hasMid_[2]; }
  // NaN and infinities are refused with a Warning ("SetXMid unable to handle NaN: %f").
  bool SetXMid(float x) { return SetMidOf(0, x); }
  bool SetYMid(float y) { return SetMidOf(1, y); }
  bool SetZMid(float z) { return SetMidOf(2, z); }
  // Sets all three in turn; true only when all three were accepted.
  bool SetMid(float x, float y, float z);

  float GetSpacing() const { return spacing_; }
  float GetInverseSpacing() const { return inverseSpacing_; }
  bool HasSpacing() const { return hasSpacing_; }
  // Values not above 0 are refused; NaN and infinities with a Warning.
  bool SetSpacing(float spacing);

  float GetXMin() const { return min_[0]; }
  float GetYMin() const { return min_[1]; }
  float GetZMin() const { return min_[2]; }
  float GetXMax() const { return max_[0]; }
  float GetYMax() const { return max_[1]; }
  float GetZMax() const { return max_[2]; }

 protected:
  // Called after every change of the dimensions and by Clear.
  virtual void DimensionsChanged() {}

 private:
  bool SetDim(int axis, std::uint32_t value);
  bool SetMidOf(int axis, float value);
  void UpdateBounds(int axis);

  std::string title_;
  std::array<std::uint32_t, 3> dims_{};
  std::array<float, 3> mids_{};
  float spacing_ = 0;
  float inverseSpacing_ = 0;
  std::array<bool, 3> hasMid_{};
  bool hasSpacing_ = false;
  std::array<float, 3> max_{};
  std::array<float, 3> min_{};
  std::uint32_t size_ = 0;
};

// A grid over size values of T (float or int) that it does not own. Copies share the
// values.
template <class T>
class QZFixedGrid : public QZGridBase {
 public:
  QZFixedGrid() = default;
  // The geometry of `geometry` (with its title and generic data) over `values`.
  QZFixedGrid(const QZGridBase& geometry, T* values) : QZGridBase(geometry), values_(values) {}

  std::uint64_t GetTypeId() const override;
  bool IsOfType(std::uint64_t id) const override;
  // A QZFixedGrid over the same values, also for the views of a multi-grid.
  QZFixedGrid* CreateCopy() const override { return new QZFixedGrid(*this); }

  T* GetValues() { return values_; }
  const T* GetValues() const { return values_; }
  // Copies GetSize values into the grid's values. Refused with a Warning when count is
  // not GetSize or when either side has no values.
  bool SetValues(const T* values, std::uint32_t count);

 private:
  T* values_ = nullptr;
};

// The per-grid view of a multi-grid; it answers everything as QZFixedGrid does.
template <class T>
class QZFixedRefGrid final : public QZFixedGrid<T> {
 public:
  using QZFixedGrid<T>::QZFixedGrid;
};

// One value of T (float or int) per point, owned by the grid: GetSize values, all zero
// after every change of the size.
template <class T>
class QZGrid final : public QZGridBase {
 public:
  QZGrid() = default;
  // A deep copy: own values.
  QZGrid(const QZGrid& other);
  QZGrid& operator=(const QZGrid&) = delete;
  ~QZGrid() override;

  std::uint64_t GetTypeId() const override;
  bool IsOfType(std::uint64_t id) const override;
  QZGrid* CreateCopy() const override { return new QZGrid(*this); }

  // GetSize values in point order (null while the size is 0).
  T* GetValues() { return values_.get(); }
  const T* GetValues() const { return values_.get(); }

 protected:
  void DimensionsChanged() override;

 private:
  std::unique_ptr<T[]> values_;
  std::uint32_t valueCount_ = 0;
};

// Several value sets of T (float or int) over one geometry, stored grid after grid.
// The views are replaced, and pointers to earlier ones become invalid, whenever the
// number of grids or the size changes; a view carries the geometry, title and generic
// data the multi-grid had when the views were made.
template <class T>
class QZMultiGrid : public QZGridBase {
 public:
  QZMultiGrid() = default;
  // A deep copy: own values and views.
  QZMultiGrid(const QZMultiGrid& other);
  QZMultiGrid& operator=(const QZMultiGrid&) = delete;
  ~QZMultiGrid() override;

  std::uint64_t GetTypeId() const override;
  bool IsOfType(std::uint64_t id) const override;
  QZMultiGrid* CreateCopy() const override { return new QZMultiGrid(*this); }

  std::uint32_t GetNumGrids() const { return numGrids_; }
  // Resizes to n grids of GetSize values: existing grids keep their values, new ones
  // are zero. False for n = 0, for an empty geometry and when n * GetSize does not fit
  // 32 bits; an allocation failure throws and leaves the multi-grid as it was.
  bool SetNumGrids(std::uint32_t n);
  // All values, GetNumGrids * GetSize of them, grid after grid.
  T* GetValues() { return values_.get(); }
  const T* GetValues() const { return values_.get(); }
  // The view of grid i, or null beyond the last grid.
  QZFixedRefGrid<T>* GetGrid(std::uint32_t i) const { return i < views_.size() ? views_[i].get() : nullptr; }

 protected:
  // Keeps the values while the size stays, else gives every grid GetSize zeros; when
  // the new total does not fit 32 bits, all grids go after the size Warning. The
  // views are made anew either way.
  void DimensionsChanged() override;

 private:
  using Views = std::vector<std::unique_ptr<QZFixedRefGrid<T>>>;
  Views MakeViews(T* values, std::uint32_t n, std::uint32_t size) const;
  // Installs values of n grids of size each, with new views.
  void Replace(std::unique_ptr<T[]> values, std::uint32_t n, std::uint32_t size);

  std::uint32_t numGrids_ = 0;
  std::uint32_t gridSize_ = 0;  // the size each grid of values_ has
  std::unique_ptr<T[]> values_;
  Views views_;
};

// A multi-grid whose number of value sets is chosen when it is made: the sets appear,
// all zero, as soon as the geometry has points.
template <class T>
class QZFixedMultiGrid final : public QZMultiGrid<T> {
 public:
  explicit QZFixedMultiGrid(std::uint32_t numGrids) : numGrids_(numGrids) {}
  QZFixedMultiGrid(const QZFixedMultiGrid&) = default;
  QZFixedMultiGrid& operator=(const QZFixedMultiGrid&) = delete;

  std::uint64_t GetTypeId() const override;
  bool IsOfType(std::uint64_t id) const override;
  QZFixedMultiGrid* CreateCopy() const override { return new QZFixedMultiGrid(*this); }

 protected:
  void DimensionsChanged() override;

 private:
  std::uint32_t numGrids_;
};

extern template class QZFixedGrid<float>;
extern template class QZFixedGrid<int>;
extern template class QZMultiGrid<float>;
extern template class QZMultiGrid<int>;
extern template class QZGrid<float>;
extern template class QZGrid<int>;
extern template class QZFixedMultiGrid<float>;

}  // namespace QZSystem
