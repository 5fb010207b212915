/*
 * Readies a target molecule for pattern matching by running the perception steps in a fixed order
 * on the molecule itself. Ring flags, aromaticity and hybridization come first, then the two
 * stereo helpers, each of which picks one source of stereo data. Stereo already flagged as
 * perceived is kept.
 */
#include "chem/search/prepare_search.h"

#include <memory>

#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/hybridization.h"
#include "chem/perceive/mdl_stereo.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_3d.h"
#include "system/tags.h"

namespace QZChem {
namespace {

bool HasBondStereoMarks(const QZMolBase& mol) {
  const std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (bonds->Target()->HasData(QZSystem::QZTagBondStereoMark)) return true;
  return false;
}

// The sources are ranked and only the first that applies is used: a 3D molecule with wedge marks
// is read from its coordinates, and parities count only when no bond is marked.
bool PerceiveAtomStereo(QZMolBase& mol) {
  if (mol.GetDimension() == 3) return QZ3DToAtomStereo(mol);
  if (HasBondStereoMarks(mol)) return QZMDLAtomStereoFromWedges(mol, false);
  if (QZHasMDLAtomParityData(mol)) return QZMDLAtomStereoFromParity(mol);
  // With no source left, setting the flag alone makes a later QZPrepareSearch skip this step.
  return mol.SetPerceived(PerceivedFlag::AtomStereo, true);
}

bool PerceiveBondStereo(QZMolBase& mol) {
  const unsigned dimension = mol.GetDimension();
  // Flat 2D coordinates go through the same routine as 3D ones; for any other dimension only the
  // flag is set.
  if (dimension == 2 || dimension == 3) return QZ3DToBondStereo(mol);
  return mol.SetPerceived(PerceivedFlag::BondStereo, true);
}

}  // namespace

bool QZPrepareSearch(QZMolBase& mol) {
  QZAssignRingFlags(mol);
  const unsigned model =
      mol.HasData(QZSystem::QZTagAromaticModel) ? mol.GetData<unsigned>(QZSystem::QZTagAromaticModel) : 0;
  if (model != AromaticityModel::Korvane) QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true, 0, false);
  bool result = QZAssignHybridization(mol);
  if (!mol.IsPerceived(PerceivedFlag::AtomStereo)) result = PerceiveAtomStereo(mol);
  if (!mol.IsPerceived(PerceivedFlag::BondStereo)) result = PerceiveBondStereo(mol);
  return result;
}

bool QZHasMDLAtomParityData(const QZMolBase& mol) {
  const unsigned tag = QZGetMDLAtomParityTag();
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    if (!atom.HasData(tag)) continue;
    const int parity = atom.GetData<int>(tag);
    // Other values do not count, so a molecule whose parities are all 0 or 3 answers false.
    if (parity == 1 || parity == 2) return true;
  }
  return false;
}

}  // namespace QZChem
