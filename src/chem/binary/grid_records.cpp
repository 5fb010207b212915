/*
 * Moves grids between memory and nested binary records. Writing builds the generic data and
 * geometry in scratch memory, adds up the lengths and then sends the values straight from the
 * grid's own array. Reading loops over the nested records and passes them through the handler to
 * readers that all change the same grid. Geometry has to come before values, because the value
 * readers check and copy by the dimensions already set. The switches given to the two registration
 * functions decide which grid kinds take part.
 */
#include "chem/binary/grid_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "chem/binary/grid_header.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/record_functions.h"

namespace QZChem {
namespace {

static_assert(std::endian::native == std::endian::little, "grid values are written in the machine's order");

using QZSystem::QZFixedMultiGrid;
using QZSystem::QZGrid;
using QZSystem::QZMultiGrid;

template <class G>
constexpr bool kMulti = std::is_base_of_v<QZMultiGrid<int>, G> || std::is_base_of_v<QZMultiGrid<float>, G>;

// The number of value sets a grid holds (one for a plain grid).
template <class G>
std::uint64_t Sets(const G& grid) {
  // A plain grid without points counts as zero sets, which makes the writer leave out its data
  // record.
  if constexpr (kMulti<G>)
    return grid.GetNumGrids();
  else
    return grid.GetSize() != 0 ? 1 : 0;
}

// Reads 4 * n bytes of 32-bit words, swapping each when swap is set.
bool TakeWords(QZBPayloadStream& in, void* words, std::size_t n, bool swap) {
  // Checked before the copy, so a short payload consumes nothing and leaves words untouched.
  if (in.Remaining() < 4 * n) return false;
  std::memcpy(words, in.Data(), 4 * n);
  in.Consume(4 * n);
  if (swap) QZBSwapUnits(words, 4 * n, 4);
  return true;
}

// Reads the geometry into the grid, which allocates `sets` value sets of the new size
// when its dimensions change; room is what the grid record holds after the geometry.
QZBReturn ReadGeometry(QZBPayloadStream& in, QZSystem::QZGridBase& grid, std::uint64_t length, std::uint64_t sets,
                       std::uint64_t room) {
  std::uint8_t intFlag;
  std::uint8_t floatMarker;
  std::uint8_t flags;
  if (!in.TakeByte(intFlag) || !in.TakeByte(floatMarker) || !in.TakeByte(flags) || in.Remaining() == 0)
    return QZBEndOfFile;
  std::uint32_t dims[3];
  float mids[3];
  std::uint8_t spacing[4];
  // The dimensions follow the integer flag, the mids the float marker. The spacing is taken as raw
  // bytes, put in order below and turned into a float only when its flag bit is set.
  if (!TakeWords(in, dims, 3, QZBNeedsByteSwapFlag(intFlag)) ||
      !TakeWords(in, mids, 3, QZBNeedsByteSwap(floatMarker)) || !TakeWords(in, spacing, 1, false))
    return QZBIncorrectSize;
  if (QZBNeedsByteSwap(floatMarker)) std::reverse(spacing, spacing + 4);
  std::uint64_t titleLength = 0;
  if (!in.ParseLength(titleLength)) return QZBIncorrectSize;
  std::string title;
  // In a 40-byte record a title length of 50 is passed over as no title, while 20 is refused,
  // since fewer than 20 bytes can be left after the 31 fixed ones.
  if (titleLength != 0 && titleLength < length) {
    if (titleLength > in.Remaining()) return QZBIncorrectSize;
    title.assign(in.Data(), static_cast<std::size_t>(titleLength));
    in.Consume(static_cast<std::size_t>(titleLength));
    // The title ends at its first zero byte, if it has one.
    title.resize(std::strlen(title.c_str()));
  }
  // Values the record cannot hold are never allocated.
  if (sets != 0 && dims[0] != 0 && dims[1] != 0 && dims[2] != 0) {
    // x * y * z * 4 * sets <= room, without overflow.
    const std::uint64_t most = room / (4 * sets) / dims[1] / dims[2];
    // With room 100, 2 sets and y = z = 2 the limit is 100 / 8 / 2 / 2 = 3: x = 3 needs 96 bytes
    // and passes, x = 4 needs 128 and is refused. The zero tests above keep the divisors from
    // being 0.
    if (dims[0] > most) return QZBIncorrectSize;
  }
  // The grid is first changed here, so a record refused above leaves it as it was. The dimensions
  // apply regardless of the flags; for the other fields a clear bit means the setter is not
  // called.
  grid.SetDimensions(dims[0], dims[1], dims[2]);
  if (flags & 1u) grid.SetXMid(mids[0]);
  if (flags & 2u) grid.SetYMid(mids[1]);
  if (flags & 4u) grid.SetZMid(mids[2]);
  if (flags & 8u) grid.SetSpacing(std::bit_cast<float>(spacing));
  if (flags & 16u) grid.SetTitle(title);
  return QZBSuccess;
}

}  // namespace

template <class G>
QZBReturn QZGridReadFxn<G>::Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                                 const QZBinaryIOHandler& handler) const {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    QZBReturn result = QZBSuccess;
    while (result == QZBSuccess && payload.Remaining() != 0) result = QZBinaryReadObject<G>(payload, grid, handler);
    return result;
  });
}

template <class G>
QZBReturn QZGridBaseReadFxn<G>::Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                                     const QZBinaryIOHandler& handler) const {
  // Read in place, the payload stream knows what follows the geometry in the grid
  // record; an outermost geometry record has nothing after it.
  const std::uint64_t room =
      typeid(in) == typeid(QZBPayloadStream) ? static_cast<QZBPayloadStream&>(in).EnclosingRemaining() : 0;
  // The set count the grid has now, before its data record is read, is what new dimensions would
  // allocate. With a room of 0, nonzero dimensions are refused unless this count is 0.
  std::uint64_t sets = 1;
  if constexpr (kMulti<G>) sets = grid.GetNumGrids();
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    return ReadGeometry(payload, grid, length, sets, room);
  });
}

template <class G>
QZBReturn QZGridDataReadFxn<G>::Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                                     const QZBinaryIOHandler& handler) const {
  // Widened to 64 bits before multiplying, so 2^30 points give 2^32 bytes and not 0. A shorter
  // payload fills the first values and leaves the rest alone.
  if (length > std::uint64_t{grid.GetSize()} * 4) return QZBIncorrectSize;
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    std::memcpy(grid.GetValues(), payload.Data(), static_cast<std::size_t>(length));
    return QZBSuccess;
  });
}

template <class G>
QZBReturn QZMultiGridDataReadFxn<G>::Read(QZPlatform::qzistream& in, G& grid, std::uint64_t length,
                                          const QZBinaryIOHandler& handler) const {
  const std::uint64_t setBytes = std::uint64_t{grid.GetSize()} * 4;
  // The zero test comes first because the remainder divides by setBytes. With 12 points a set
  // takes 48 bytes: a length of 144 makes 3 sets, 100 is refused.
  if (setBytes == 0 || length == 0 || length % setBytes != 0) return QZBIncorrectSize;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    // The sets must exist before the copy, and GetValues is asked for the array only afterwards.
    if (!grid.SetNumGrids(static_cast<std::uint32_t>(length / setBytes))) return QZBIncorrectSize;
    std::memcpy(grid.GetValues(), payload.Data(), static_cast<std::size_t>(length));
    return QZBSuccess;
  });
}

template <class G>
bool QZGridWriteFxn<G>::Write(QZPlatform::qzostream& out, const G& grid, const QZBinaryIOHandler& handler) const {
  // The nested records are built aside because the grid record's length goes ahead of them; if one
  // fails, nothing has reached out yet.
  QZBScratch head;
  if (!QZBinaryWriteObject<QZSystem::QZBase>(*head, grid, handler) || !QZWriteGridHeader(*head, grid)) return false;
  const std::uint64_t valueBytes = Sets(grid) * grid.GetSize() * 4;
  // Holds just the tag and length of the data record. The values are not copied here, so their
  // bytes are added separately to the outer length below.
  QZBScratch data;
  if (valueBytes != 0 && !(QZBWriteTag(*data, QZGridTags<G>::data) && QZBWriteDataLength(*data, valueBytes)))
    return false;
  const char* tag = GetTag();
  return QZBWriteTag(out, tag) && QZBWritePayloadLength(out, head->Size() + data->Size() + valueBytes, tag) &&
         head->WriteTo(out) && data->WriteTo(out) &&
         QZBWriteBytes(out, grid.GetValues(), static_cast<std::size_t>(valueBytes));
}

namespace {

template <class G>
void AddReaders(QZBinaryIOHandler& handler) {
  handler.AddReader(QZGridReadFxn<G>());
  // Both value readers answer to the same data tag, so a grid kind gets the one that suits it: the
  // plain reader fills a fixed array, the other sets the number of sets first.
  if constexpr (kMulti<G>)
    handler.AddReader(QZMultiGridDataReadFxn<G>());
  else
    handler.AddReader(QZGridDataReadFxn<G>());
  handler.AddReader(QZGridBaseReadFxn<G>());
  handler.AddReader(QZGroupReadFxn<G, QZSystem::QZBase>("QZBase"));
}

}  // namespace

void QZBAddGridReaders(QZBinaryIOHandler& handler, const QZGridSwitches& kinds) {
  if (kinds.intGrid) AddReaders<QZGrid<int>>(handler);
  if (kinds.intMultiGrid) AddReaders<QZMultiGrid<int>>(handler);
  if (kinds.floatGrid) AddReaders<QZGrid<float>>(handler);
  if (kinds.floatMultiGrid) AddReaders<QZMultiGrid<float>>(handler);
}

void QZBAddGridWriters(QZBinaryIOHandler& handler, const QZGridSwitches& kinds) {
  if (kinds.intGrid) handler.AddWriter(QZGridWriteFxn<QZGrid<int>>());
  if (kinds.intMultiGrid) handler.AddWriter(QZMultiGridWriteFxn<QZMultiGrid<int>>());
  if (kinds.floatGrid) handler.AddWriter(QZGridWriteFxn<QZGrid<float>>());
  if (kinds.floatMultiGrid) handler.AddWriter(QZMultiGridWriteFxn<QZMultiGrid<float>>());
  if (kinds.fixedFloatMultiGrid) handler.AddWriter(QZMultiGridWriteFxn<QZFixedMultiGrid<float>>());
}

// The members are defined in this file alone, so a grid kind used elsewhere needs its
// instantiation in this list to link.
template class QZGridReadFxn<QZGrid<int>>;
template class QZGridReadFxn<QZGrid<float>>;
template class QZGridReadFxn<QZMultiGrid<int>>;
template class QZGridReadFxn<QZMultiGrid<float>>;
template class QZGridBaseReadFxn<QZGrid<int>>;
template class QZGridBaseReadFxn<QZGrid<float>>;
template class QZGridBaseReadFxn<QZMultiGrid<int>>;
template class QZGridBaseReadFxn<QZMultiGrid<float>>;
template class QZGridDataReadFxn<QZGrid<int>>;
template class QZGridDataReadFxn<QZGrid<float>>;
template class QZMultiGridDataReadFxn<QZMultiGrid<int>>;
template class QZMultiGridDataReadFxn<QZMultiGrid<float>>;
template class QZGridWriteFxn<QZGrid<int>>;
template class QZGridWriteFxn<QZGrid<float>>;
template class QZGridWriteFxn<QZMultiGrid<int>>;
template class QZGridWriteFxn<QZMultiGrid<float>>;
template class QZGridWriteFxn<QZFixedMultiGrid<float>>;

}  // namespace QZChem
