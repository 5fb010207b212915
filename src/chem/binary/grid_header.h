#pragma once
// The header record of a grid, "QZGridBase": its geometry and title. The grid records
// write it before their values.

#include "platform/stream.h"
#include "system/grid.h"

namespace QZChem {

// Writes the tag "QZGridBase", the payload length and the payload: the byte-order flag
// 1 and marker 0x3F; a flag byte (bit 0 x-mid set, bit 1 y-mid, bit 2 z-mid, bit 3
// spacing, bit 4 a title); the three dimensions (unsigned 32-bit), the three mids and
// the spacing (32-bit float), all little-endian and written whether set or not; the
// title's length as a 64-bit length code and its bytes. Always true.
bool QZWriteGridHeader(QZPlatform::qzostream& out, const QZSystem::QZGridBase& grid);

}  // namespace QZChem
