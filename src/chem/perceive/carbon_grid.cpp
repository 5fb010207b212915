/*
 * Compares the heavy-atom degree counts of a molecule or listed part with those of a square carbon
 * sheet, without checking how the atoms connect. Both entry points feed one shared test through a
 * visitor that can stop the walk early. The query's rings are examined only once the target has
 * passed.
 */
#include "chem/perceive/carbon_grid.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

constexpr unsigned kMinGridAtoms = 121;

// The lattice test over `count` atoms, given one by one to the visitor `forEach`.
template <class ForEachAtom>
bool IsCarbonGrid(std::size_t count, ForEachAtom forEach) {
  // Hydrogens count towards this minimum, although the visitor skips them.
  if (count < kMinGridAtoms) return false;
  unsigned degree[5] = {0, 0, 0, 0, 0};
  bool carbons = true;
  forEach([&](const QZAtomBase& atom) {
    if (!carbons || atom.GetAtomicNum() == 1) return carbons;
    const unsigned d = atom.GetHvyDegree();
    // The range check also keeps d a valid index into degree.
    if (atom.GetAtomicNum() != 6 || d < 2 || d > 4) return carbons = false;
    ++degree[d];
    return true;
  });
  if (!carbons || degree[2] != 4) return false;
  // An 11 by 11 sheet has 36 edge and 81 inner atoms: k is 9, x is 81, within 72.9 to 89.1.
  const unsigned k = degree[3] / 4;
  const double x = static_cast<double>(k) * k;
  return 0.9 * degree[4] <= x && x <= 1.1 * degree[4];
}

bool SkipRingSearch(bool grid, const QZMolBase& query) {
  if (!grid) return false;
  // Sized by the index bound, not the atom count, as entries go by atom index.
  std::vector<int> systems(query.GetMaxAtomIdx());
  if (QZDetermineRingSystems(query, systems.data()) == 0) return false;
  QZSystem::QZGlobalErrorHandler.Warning("Skipping subsearch for ring in 2D grid shaped molecule");
  return true;
}

}  // namespace

bool QZIsCarbonGridMolecule(const QZMolBase& mol) {
  return IsCarbonGrid(mol.NumAtoms(), [&mol](auto visit) {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (!visit(*atoms->Target())) return;
  });
}

bool QZIsCarbonGridPart(std::span<const QZAtomBase* const> atoms) {
  return IsCarbonGrid(atoms.size(), [atoms](auto visit) {
    for (const QZAtomBase* atom : atoms)
      if (!visit(*atom)) return;
  });
}

bool QZSkipRingSubSearchForGrid(const QZMolBase& target, const QZMolBase& query) {
  return SkipRingSearch(QZIsCarbonGridMolecule(target), query);
}

bool QZSkipRingSubSearchForGrid(std::span<const QZAtomBase* const> part, const QZMolBase& query) {
  return SkipRingSearch(QZIsCarbonGridPart(part), query);
}

}  // namespace QZChem
