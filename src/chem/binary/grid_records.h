#pragma once
// Grids in records. A grid record ("QZIntGrid", "QZFloatGrid", "QZIntMultiGrid",
// "QZFloatMultiGrid") nests the grid's generic data as a "QZBase" record (absent when
// there is none), its geometry as a "QZGridBase" record (grid_header.h), and its values
// as a data record ("QZIntGridData", ...): 4 bytes a value in the writer's order, a
// multi-grid's sets one after the other. A grid without points has no data record. A
// fixed float multi-grid is written as a float multi-grid and reads back as one.
//
// Geometry comes from files: dimensions whose values would not fit in the bytes left in
// the grid record after the geometry are refused with 4 before anything is allocated.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "system/grid.h"

namespace QZChem {

// The record tags of a grid kind.
template <class G>
struct QZGridTags;
template <>
struct QZGridTags<QZSystem::QZGrid<int>> {
  static constexpr const char* record = "QZIntGrid";
  static constexpr const char* data = "QZIntGridData";
};
template <>
struct QZGridTags<QZSystem::QZGrid<float>> {
  static constexpr const char* record = "QZFloatGrid";
  static constexpr const char* data = "QZFloatGridData";
};
template <>
struct QZGridTags<QZSystem::QZMultiGrid<int>> {
  static constexpr const char* record = "QZIntMultiGrid";
  static constexpr const char* data = "QZIntMultiGridData";
};
template <>
struct QZGridTags<QZSystem::QZMultiGrid<float>> {
  static constexpr const char* record = "QZFloatMultiGrid";
  static constexpr const char* data = "QZFloatMultiGridData";
};
template <>
struct QZGridTags<QZSystem::QZFixedMultiGrid<float>> : QZGridTags<QZSystem::QZMultiGrid<float>> {};

// The grid record: its nested records, read into the same grid while they give 0; the
// last code (0 for an empty payload).
template <class G>
class QZGridReadFxn final : public QZReadFxn<G> {
 public:
  const char* GetTag() const override { return QZGridTags<G>::record; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZGridReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// The geometry: 8 when the payload ends before or right after the flags byte, 4 when a
// field is cut short or the dimensions ask for more values than the grid record holds;
// else 0 (the grid's own setters refuse zero dimensions, NaN and non-positive values).
template <class G>
class QZGridBaseReadFxn final : public QZReadFxn<G> {
 public:
  const char* GetTag() const override { return "QZGridBase"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZGridBaseReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// A grid's values, into the start of its value array: 4, reading nothing, when the
// payload is longer than the array.
template <class G>
class QZGridDataReadFxn final : public QZReadFxn<G> {
 public:
  const char* GetTag() const override { return QZGridTags<G>::data; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZGridDataReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// A multi-grid's values: the payload's length makes the number of sets. 4, reading
// nothing, for a grid without points, an empty payload, a length that is not a whole
// number of sets or a number of sets the grid refuses.
template <class G>
class QZMultiGridDataReadFxn final : public QZReadFxn<G> {
 public:
  const char* GetTag() const override { return QZGridTags<G>::data; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMultiGridDataReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Writes the grid record of a grid or multi-grid. False when the stream took fewer
// bytes or the record would be longer than a record length can say.
template <class G>
class QZGridWriteFxn final : public QZWriteFxn<G> {
 public:
  const char* GetTag() const override { return QZGridTags<G>::record; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZGridWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const G& grid, const QZBinaryIOHandler& handler) const override;
};
template <class G>
using QZMultiGridWriteFxn = QZGridWriteFxn<G>;

// Registers the readers of the grid kinds whose reader switch is set and the writers of
// those whose writer switch is set (switches: int grid, int multi-grid, float grid,
// float multi-grid, and for writers fixed float multi-grid).
struct QZGridSwitches {
  bool intGrid = false;
  bool intMultiGrid = false;
  bool floatGrid = false;
  bool floatMultiGrid = false;
  bool fixedFloatMultiGrid = false;
};
void QZBAddGridReaders(QZBinaryIOHandler& handler, const QZGridSwitches& kinds);
void QZBAddGridWriters(QZBinaryIOHandler& handler, const QZGridSwitches& kinds);

}  // namespace QZChem
