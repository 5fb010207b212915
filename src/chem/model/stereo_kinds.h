#pragma once
// The stereo kinds and values that atoms and bonds store and report (SetStereo, GetStereo,
// HasStereoSpecified). Tetrahedral atom stereo and cis/trans bond stereo are stored as
// generic data under the tags of their kinds' numbers.

#include "system/tags.h"

namespace QZChem {

namespace StereoKind {
enum : unsigned {
  Atom = QZSystem::QZTagAtomStereo,  // tetrahedral
  Bond = QZSystem::QZTagBondStereo,  // cis/trans
  Either = 65,                       // HasStereoSpecified: the element's own kind
};
}  // namespace StereoKind

namespace StereoValue {
enum : unsigned {
  None = 0,
  // Atoms: looking from the first neighbour of the given order towards the atom, the
  // others run clockwise or anticlockwise.
  Clockwise = 2,
  Anticlockwise = 3,
  // Bonds: the two given neighbours, one of each end, lie on the same or opposite sides.
  Cis = 3,
  Trans = 4,
};
}  // namespace StereoValue

}  // namespace QZChem
