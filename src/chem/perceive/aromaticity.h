#pragma once
// Aromaticity perception under one of five aromaticity models.
//
// A model says how many pi electrons each kind of ring atom contributes; a ring is
// aromatic when its atoms' contributions add up to 4n + 2. The answer is stored in the
// atoms' and bonds' aromatic flags, the molecule's perceived flag 2 and the model code
// under the fixed tag 58.

namespace QZChem {

class QZMolBase;

namespace AromaticityModel {
enum : unsigned {
  Undefined = 0,  // no aromaticity: every flag cleared
  Daylight = 1,
  Korvane = 2,  // the toolkit's default
  Tripos = 3,
  MMFF = 4,  // used with maximum ring size 6 and iteration
  MDL = 5,   // used by the MDL reader with maximum ring size AromaticityOption::MDLRingLimit
};
}  // namespace AromaticityModel

// Named values for the options of QZAssignAromaticFlags.
namespace AromaticityOption {
inline constexpr bool Overwrite = true;   // flags already set are cleared first
inline constexpr bool KeepSet = false;    // flags already set stay set
inline constexpr bool Iterate = true;     // repeat without atoms whose double bond is outside
inline constexpr bool Once = false;       // one search
inline constexpr unsigned NoRingLimit = 0;
inline constexpr unsigned MDLRingLimit = 10;  // what the MDL reader uses
}  // namespace AromaticityOption

// Marks the aromatic ring atoms and bonds under the model (model 0 clears every flag)
// and records the model as perceived. Does nothing while the molecule's aromaticity is
// perceived under the same model. maxRingSize 0 means no limit (large polycyclic
// molecules still get a limit of 50 or 30 atoms). With overwrite false, flags already
// set stay set. With iterate, atoms of an aromatic ring whose double bond lies outside
// every aromatic ring are excluded and the search repeated. A model above 5 is reported
// at Error level and changes nothing.
void QZAssignAromaticFlags(QZMolBase& mol, unsigned model = AromaticityModel::Korvane, bool overwrite = true,
                           unsigned maxRingSize = 0, bool iterate = false);

// Clears every atom's and bond's aromatic flag and stores model 0; the perceived flags
// stay as they are.
void QZClearAromaticFlags(QZMolBase& mol);

}  // namespace QZChem
