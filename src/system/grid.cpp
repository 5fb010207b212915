/*
 * Keeps grid geometry consistent and lets value storage follow it. The dimension setters work out
 * the new size first, refuse it if it does not fit, and only then store dimensions, size and
 * bounds; last they call DimensionsChanged, through which the owning grids allocate values for the
 * new size. The multi-grid builds its new array and views completely before it replaces the old
 * array. A fixed grid does not react to the hook, so its values pointer stays as it was given.
 */
#include "system/grid.h"

#include <algorithm>
#include <limits>

#include "system/error_handler.h"
#include "system/numeric.h"

namespace QZSystem {
namespace {

constexpr std::uint32_t kMaxSize = std::numeric_limits<std::uint32_t>::max();

// Whether a * b fits 32 bits; when it does not, the size Warning names the two factors.
bool ProductFits(std::uint32_t a, std::uint32_t b) {
  // Dividing avoids forming a product that might wrap: for b = 65536 the quotient is 65535, so a =
  // 65535 fits and a = 65536 does not. The zero tests come first to keep b = 0 out of the
  // division.
  if (a == 0 || b == 0 || a <= kMaxSize / b) return true;
  QZGlobalErrorHandler.Warning("Grid dimensions too large for memory size: %lu x %lu", static_cast<unsigned long>(a),
                               static_cast<unsigned long>(b));
  return false;
}

}  // namespace

std::uint32_t QZCheckGridSize(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!ProductFits(x, y)) return 0;
  const std::uint32_t xy = x * y;
  return ProductFits(xy, z) ? xy * z : 0;
}

void QZGridBase::Clear() {
  title_.clear();
  QZBase::Clear();
  // Comes last so that the views a multi-grid makes anew here copy the emptied title and data.
  DimensionsChanged();
}

std::uint64_t QZGridBase::GetTypeId() const { return QZTypeId<QZGridBase>; }

bool QZGridBase::IsOfType(std::uint64_t id) const {
  return id == QZTypeId<QZGridBase> || id == QZTypeId<QZGridAbstractBase> || IsBaseType(id);
}

bool QZGridBase::GetDimensions(std::uint32_t& x, std::uint32_t& y, std::uint32_t& z) const {
  x = dims_[0];
  y = dims_[1];
  z = dims_[2];
  return true;
}

bool QZGridBase::SetDimensions(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (x == 0 || y == 0 || z == 0) return false;
  if (dims_ == std::array<std::uint32_t, 3>{x, y, z}) return true;
  const std::uint32_t size = QZCheckGridSize(x, y, z);
  if (size == 0) return false;
  dims_ = {x, y, z};
  size_ = size;
  for (int axis = 0; axis < 3; ++axis) UpdateBounds(axis);
  // Must follow the assignment of size_, since the overrides read GetSize.
  DimensionsChanged();
  return true;
}

bool QZGridBase::SetDim(int axis, std::uint32_t value) {
  if (value == 0) return false;
  if (dims_[axis] == value) return true;
  std::array<std::uint32_t, 3> dims = dims_;
  dims[axis] = value;
  const std::uint32_t size = QZCheckGridSize(dims[0], dims[1], dims[2]);
  // Also taken, without a Warning, while another dimension is still 0, so a new grid needs
  // SetDimensions before a single axis can be changed.
  if (size == 0) return false;
  dims_ = dims;
  size_ = size;
  UpdateBounds(axis);
  DimensionsChanged();
  return true;
}

bool QZGridBase::GetMid(float& x, float& y, float& z) const {
  x = mids_[0];
  y = mids_[1];
  z = mids_[2];
  return hasMid_[0] && hasMid_[1] && hasMid_[2];
}

bool QZGridBase::SetMid(float x, float y, float z) {
  // Kept in separate variables so that each axis is tried; a refused x does not stop y and z from
  // being stored.
  const bool xSet = SetXMid(x);
  const bool ySet = SetYMid(y);
  const bool zSet = SetZMid(z);
  return xSet && ySet && zSet;
}

bool QZGridBase::SetMidOf(int axis, float value) {
  if (QZIsNonFinite(value)) {
    QZGlobalErrorHandler.Warning("Set%cMid unable to handle NaN: %f", "XYZ"[axis], static_cast<double>(value));
    return false;
  }
  mids_[axis] = value;
  hasMid_[axis] = true;
  UpdateBounds(axis);
  return true;
}

bool QZGridBase::SetSpacing(float spacing) {
  if (QZIsNonFinite(spacing)) {
    QZGlobalErrorHandler.Warning("SetSpacing unable to handle NaN: %f", static_cast<double>(spacing));
    return false;
  }
  if (!(spacing > 0)) return false;
  spacing_ = spacing;
  inverseSpacing_ = 1.0f / spacing;
  hasSpacing_ = true;
  for (int axis = 0; axis < 3; ++axis) UpdateBounds(axis);
  return true;
}

void QZGridBase::UpdateBounds(int axis) {
  // For 5 points, mid 1 and spacing 2, half is 5 and the bounds are -4 and 6. Until a spacing is
  // set, both bounds equal the mid.
  const float half = static_cast<float>(dims_[axis]) * 0.5f * spacing_;
  max_[axis] = mids_[axis] + half;
  min_[axis] = mids_[axis] - half;
}

template <class T>
std::uint64_t QZFixedGrid<T>::GetTypeId() const {
  return QZTypeId<QZFixedGrid<T>>;
}

template <class T>
bool QZFixedGrid<T>::IsOfType(std::uint64_t id) const {
  return id == QZTypeId<QZFixedGrid<T>> || QZGridBase::IsOfType(id);
}

template <class T>
bool QZFixedGrid<T>::SetValues(const T* values, std::uint32_t count) {
  if (count != GetSize()) {
    QZGlobalErrorHandler.Warning("Attempting to set grid data with wrong size array");
    return false;
  }
  // A grid made without values has nowhere to copy them to.
  if (values == nullptr || (values_ == nullptr && count != 0)) {
    QZGlobalErrorHandler.Warning("Attempting to set grid data with zero pointer");
    return false;
  }
  std::copy_n(values, count, values_);
  return true;
}

template <class T>
QZMultiGrid<T>::QZMultiGrid(const QZMultiGrid& other) : QZGridBase(other) {
  const std::size_t total = static_cast<std::size_t>(other.numGrids_) * other.gridSize_;
  auto values = std::make_unique_for_overwrite<T[]>(total);
  std::copy_n(other.values_.get(), total, values.get());
  Replace(std::move(values), other.numGrids_, other.gridSize_);
}

template <class T>
QZMultiGrid<T>::~QZMultiGrid() = default;

template <class T>
std::uint64_t QZMultiGrid<T>::GetTypeId() const {
  return QZTypeId<QZMultiGrid<T>>;
}

template <class T>
bool QZMultiGrid<T>::IsOfType(std::uint64_t id) const {
  return id == QZTypeId<QZMultiGrid<T>> || QZGridBase::IsOfType(id);
}

template <class T>
bool QZMultiGrid<T>::SetNumGrids(std::uint32_t n) {
  if (n == 0) return false;
  if (n == numGrids_) return true;
  const std::uint32_t size = GetSize();
  if (size == 0) return false;
  if ((numGrids_ != 0 && size > kMaxSize / numGrids_) || size > kMaxSize / n) return false;
  // New grids start as zeros; the first min(n, old) grids keep their values.
  auto values = std::make_unique<T[]>(static_cast<std::size_t>(n) * size);
  // Growing from 2 to 3 grids of 10 values copies 20 and leaves the last 10 zero; with no grids
  // before, the count is 0 and the null source is not read.
  std::copy_n(values_.get(), static_cast<std::size_t>(std::min(n, numGrids_)) * gridSize_, values.get());
  Replace(std::move(values), n, size);
  return true;
}

template <class T>
void QZMultiGrid<T>::DimensionsChanged() {
  if (numGrids_ == 0) return;
  const std::uint32_t size = GetSize();
  if (size == gridSize_) {
    // An equal size can hide another shape, such as 2 x 3 x 4 turned into 4 x 3 x 2, so the views
    // still need the current geometry.
    views_ = MakeViews(values_.get(), numGrids_, size);
    return;
  }
  if (!ProductFits(size, numGrids_)) {
    Replace(nullptr, 0, 0);
    return;
  }
  Replace(std::make_unique<T[]>(static_cast<std::size_t>(numGrids_) * size), numGrids_, size);
}

template <class T>
typename QZMultiGrid<T>::Views QZMultiGrid<T>::MakeViews(T* values, std::uint32_t n, std::uint32_t size) const {
  Views views;
  views.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i)
    views.push_back(std::make_unique<QZFixedRefGrid<T>>(*this, values + static_cast<std::size_t>(i) * size));
  return views;
}

template <class T>
void QZMultiGrid<T>::Replace(std::unique_ptr<T[]> values, std::uint32_t n, std::uint32_t size) {
  // Making the views is the step that can throw, so it comes before any member changes. They point
  // into the heap array, whose address stays the same when its owner is moved.
  Views views = MakeViews(values.get(), n, size);
  values_ = std::move(values);
  views_ = std::move(views);
  numGrids_ = n;
  gridSize_ = size;
}

template <class T>
QZGrid<T>::QZGrid(const QZGrid& other) : QZGridBase(other), valueCount_(other.valueCount_) {
  if (valueCount_ == 0) return;
  values_ = std::make_unique_for_overwrite<T[]>(valueCount_);
  std::copy_n(other.values_.get(), valueCount_, values_.get());
}

template <class T>
QZGrid<T>::~QZGrid() = default;

template <class T>
std::uint64_t QZGrid<T>::GetTypeId() const {
  return QZTypeId<QZGrid<T>>;
}

template <class T>
bool QZGrid<T>::IsOfType(std::uint64_t id) const {
  return id == QZTypeId<QZGrid<T>> || QZGridBase::IsOfType(id);
}

template <class T>
void QZGrid<T>::DimensionsChanged() {
  const std::uint32_t size = GetSize();
  if (size == valueCount_) return;
  values_ = size != 0 ? std::make_unique<T[]>(size) : nullptr;
  valueCount_ = size;
}

template <class T>
std::uint64_t QZFixedMultiGrid<T>::GetTypeId() const {
  return QZTypeId<QZFixedMultiGrid<T>>;
}

template <class T>
bool QZFixedMultiGrid<T>::IsOfType(std::uint64_t id) const {
  return id == QZTypeId<QZFixedMultiGrid<T>> || QZMultiGrid<T>::IsOfType(id);
}

template <class T>
void QZFixedMultiGrid<T>::DimensionsChanged() {
  QZMultiGrid<T>::DimensionsChanged();
  // The base hook does nothing while it has no grids, so the chosen number is requested here: 3
  // sets on 2 x 2 x 2 points give 24 zeros. This also brings the sets back after an overflow
  // dropped them, once the size fits.
  if (this->GetNumGrids() == 0 && this->GetSize() != 0) this->SetNumGrids(numGrids_);
}

// These members are defined in this file and not in the header, so another value type needs a line
// here and an extern declaration there.
template class QZFixedGrid<float>;
template class QZFixedGrid<int>;
template class QZMultiGrid<float>;
template class QZMultiGrid<int>;
template class QZGrid<float>;
template class QZGrid<int>;
template class QZFixedMultiGrid<float>;

}  // namespace QZSystem
