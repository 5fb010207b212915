#pragma once
// MOPAC input decks, code 13 (written only): a keyword line, the comment, the title and
// one line per atom, in Cartesian coordinates or as a Z-matrix built from the atom
// order, each value flagged for optimisation.
//
// Output bits: 0x1 Cartesian coordinates and the keyword "XYZ "; 0x2 a partial-charge
// column on Z-matrix lines when some partial charge is not 0 (the default 0x4002).

#include <cstdint>

namespace QZChem {

class QZMolBase;
class qzmolostream;

namespace QZOFlavor::MOPAC {
inline constexpr std::uint32_t Cartesian = 0x1;
inline constexpr std::uint32_t PartialCharges = 0x2;
}  // namespace QZOFlavor::MOPAC

// Turns a sequence of positions into internal coordinates: each position given is
// replaced by its distance to the position before, the angle at that position to the
// one before it and the torsion to the one before that (radians; 0 where a predecessor
// does not exist).
class QZInternalCoordAccumulator {
 public:
  void AddPoint(float p[3]);

 private:
  unsigned state_ = 0;  // 0 to 2: positions seen; 3 to 5: which slot is the oldest
  float slots_[3][3] = {};
};

void QZWriteMOPAC(qzmolostream& out, const QZMolBase& mol, bool cartesian, bool partialCharges);

// The dispatch handler of code 13 (registered when the library loads).
bool QZWriteMOPACRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

}  // namespace QZChem
