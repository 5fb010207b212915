// Turning a crystal block into a molecule.

#include <vector>

#include "chem/cif/crystal_geometry.h"
#include "chem/cif/crystal_join.h"
#include "chem/cif/crystal_records.h"
#include "chem/cif/internal/crystal_bond.h"
#include "chem/model/atom.h"
#include "chem/model/mol.h"

namespace QZChem {

// GetBondMatrixForCifFileAtomSites gives pairs of indexes into sites, so atoms has to run in step
// with it: each site adds one atom, and atoms[i] belongs to sites[i]. A matrix that does not have
// nine entries ends the work with the dimension and title set but no atom added.
void CifAtomSiteSets::AddAtomsAndBondsToMol(QZMolBase& mol, bool makeBonds, const std::string& title,
                                            const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix) {
  mol.SetDimension(3);
  mol.SetTitle(title);
  if (cellMatrix.size() != 9) return;
  std::vector<QZAtomBase*> atoms;
  atoms.reserve(sites.size());
  for (const CifFileAtomSite& site : sites) {
    QZAtomBase* atom = mol.NewAtom(0u);
    atom->SetAtomicNum(site.atomicNum);
    atom->SetName(site.label);
    if (site.formalCharge != 0) atom->SetFormalCharge(site.formalCharge);
    // A site without three coordinates still gets its atom, with no position set here. Skipping it
    // would shift the later indexes and bond the wrong atoms.
    if (site.fracCoords.size() == 3) {
      const std::vector<double> xyz =
          FractionalToCartesian(cellMatrix, site.fracCoords[0], site.fracCoords[1], site.fracCoords[2]);
      mol.SetCoords(atom, xyz.data());
    }
    atoms.push_back(atom);
  }
  if (!makeBonds) return;
  for (const auto& [i, k] : GetBondMatrixForCifFileAtomSites(sites, true, false, cellMatrix))
    Cif::NewCrystalBond(mol, atoms[i], atoms[k]);
}

bool CifCrystalBlock::MakeMol(QZMolBase& mol) const {
  if (!valid) return false;
  std::vector<double> matrix;
  if (!entry.GetFractionalToCartesianMatrix(matrix)) return false;
  if (!sites.success) return false;
  // The checks above come first so that a refused block leaves the molecule untouched. The join
  // needs the bonds made here to tell fragments apart.
  CifAtomSiteSets::AddAtomsAndBondsToMol(mol, true, entry.GetTitle(), sites.keptSites, matrix);
  if (!CombineFragmentsAcrossLatticeTranslations(mol, matrix)) return false;
  return entry.SetOnMol(mol);
}

}  // namespace QZChem
