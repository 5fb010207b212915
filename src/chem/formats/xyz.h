#pragma once
// The XYZ format, code 11: a count line, a title line and one line per atom with an
// element (symbol or atomic number), x, y, z and an optional partial charge.
//
// The registered reader runs, after a record, the steps its input flavor asks for:
// 0x10 connectivity from coordinates, 0x8 ring flags, 0x4 bond orders from geometry,
// 0x2 implicit hydrogen counts, 0x1 formal charges from valence (the default 0x401F runs
// all five). Output bits: 0x1 a charge column when some partial charge is not 0, 0x2
// element symbols instead of atomic numbers, 0x4 and 0x8 (QZOFlavor::XYZ). A
// multi-conformer molecule whose coordinates are stored in double precision is written
// with 0x8 unless the flavor holds 0x4; asking for both is refused with a warning.

#include <cstdint>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

namespace QZIFlavor::XYZ {
inline constexpr std::uint32_t FormalCharges = 0x1;
inline constexpr std::uint32_t ImplicitHydrogens = 0x2;
inline constexpr std::uint32_t BondOrders = 0x4;
inline constexpr std::uint32_t RingFlags = 0x8;
inline constexpr std::uint32_t Connectivity = 0x10;
}  // namespace QZIFlavor::XYZ

namespace QZOFlavor::XYZ {
enum : std::uint32_t {
  SinglePrecision = 0x4,  // a molecule stored in double precision is written in single
  DoublePrecision = 0x8,  // eighteen decimals
};
}  // namespace QZOFlavor::XYZ

// Reads one record (no perception). False for a missing or malformed count, title or
// atom line; atoms made before the failure stay in the molecule.
bool QZReadXYZ(qzmolistream& in, QZMolBase& mol);
void QZWriteXYZ(qzmolostream& out, const QZMolBase& mol, bool partialCharges, bool symbols, bool doublePrecision);

// The dispatch handlers of code 11 (registered when the library loads).
bool QZReadXYZRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
bool QZWriteXYZRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

}  // namespace QZChem
