/*
 * Runs a fresh layout, then checks the drawn atom stereo and bond stereo in turn, repairing what
 * is wrong, and registers this routine during static initialisation.
 */
#include "chem/depict/layout_stereo.h"

#include "chem/depict/layout_2d.h"
#include "chem/formats/mdl_writer.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mol.h"
#include "chem/perceive/stereo_depiction.h"

namespace QZChem {

bool QZLayout2DWithStereoCheck(QZMolBase& mol) {
  if (!QZGenerate2DCoords(mol, false)) return false;
  bool atomsRight = QZHasCorrectAtomStereoDepiction(mol);
  if (!atomsRight) atomsRight = QZRepairAtomStereoDepiction(mol);
  // Runs even after a failed atom repair, because the two results are joined only at the end.
  bool bondsRight = QZHasCorrectBondStereoDepiction(mol);
  if (!bondsRight) bondsRight = QZRepairBondStereoDepiction(mol);
  QZClearMDLBondStereoMarks(mol);
  return atomsRight && bondsRight;
}

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  QZSetLayoutForWriting(&QZLayout2DWithStereoCheck);
  return true;
}();

}  // namespace

}  // namespace QZChem
