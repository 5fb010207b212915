#pragma once
// The MDL wedge and hash marks of bonds, kept as int data under the fixed tag 55: they
// belong to one 2D layout and must go when the layout changes.
//
// A Hash or Wedge mark belongs to the bond's begin atom: its narrow end is there, and
// only that atom's stereo is read from it.

namespace QZChem {

class QZBondBase;
class QZMolBase;

// The mark values (Cis and Trans are names of the model that no bond carries as a mark).
namespace QZMDLBondMark {
enum : int {
  None = 0,
  Hash = 1,
  Wedge = 2,
  Cis = 3,
  Trans = 4,
  Wavy = 5,
  DoubleEither = 6,
};
}  // namespace QZMDLBondMark

// The bond's mark; None when it has none.
int QZGetMDLBondStereoMark(const QZBondBase& bond);
// Stores the mark; None deletes it. True.
bool QZSetMDLBondStereoMark(QZBondBase& bond, int mark);

// Deletes the mark of every bond; true.
bool QZClearMDLBondStereoMarks(QZMolBase& mol);

}  // namespace QZChem
