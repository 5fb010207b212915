#include "chem/perceive/carbon_grid.h"

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

constexpr unsigned kMinGridAtoms = 121;

}  // namespace

bool QZIsCarbonGridMolecule(const QZMolBase& mol) {
  if (mol.NumAtoms() < kMinGridAtoms) return false;
  unsigned degree[5] = {0, 0, 0, 0, 0};
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    if (atom->GetAtomicNum() == 1) continue;
    const unsigned d = atom->GetHvyDegree();
    if (atom->GetAtomicNum() != 6 || d < 2 || d > 4) return false;
    ++degree[d];
  }
  if (degree[2] != 4) return false;
  const unsigned k = degree[3] / 4;
  const double x = static_cast<double>(k) * k;
  return 0.9 * degree[4] <= x && x <= 1.1 * degree[4];
}

bool QZSkipRingSubSearchForGrid(const QZMolBase& target, const QZMolBase& query) {
  if (!QZIsCarbonGridMolecule(target)) return false;
  std::vector<int> systems(query.GetMaxAtomIdx());
  if (QZDetermineRingSystems(query, systems.data()) == 0) return false;
  QZSystem::QZGlobalErrorHandler.Warning("Skipping subsearch for ring in 2D grid shaped molecule");
  return true;
}

}  // namespace QZChem
