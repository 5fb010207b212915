#include "chem/smiles/read_smiles.h"

#include "chem/perceive/small_ring_bond_stereo.h"

namespace QZChem {

bool QZReadSmiles(QZMolBase& mol, const std::string& text, const QZSmilesParseOptions* options,
                  unsigned aromaticityModel) {
  if (!QZParseSmiles(mol, text, options)) return false;
  // The parse leaves every atom and bond with its ring flag (aromaticity perception
  // assigns them again), which the stereo clean-up reads.
  QZClearSmallRingBondStereo(mol);
  QZAssignAromaticFlags(mol, aromaticityModel);
  return true;
}

}  // namespace QZChem
