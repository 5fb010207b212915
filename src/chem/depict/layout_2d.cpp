#include "chem/depict/layout_2d.h"

#include <memory>
#include <vector>

#include "chem/depict/layout_overlap.h"
#include "chem/depict/layout_place.h"
#include "chem/depict/layout_records.h"
#include "chem/depict/layout_ring_systems.h"
#include "chem/depict/layout_rings.h"
#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/components.h"
#include "chem/perceive/rings.h"

namespace QZChem {

bool QZLayout2DComponent(QZMolBase& mol, bool macrocycles) {
  QZ2DLayout layout(mol);
  if (layout.Atoms().empty()) return true;
  unsigned root = layout.Atoms().front()->GetIdx();
  QZInit2DBondRecords(layout);
  QZLabel2DTree(layout, root, 1, 1);
  float dx = 1.0f;
  float dy = 0.0f;
  if (!QZLayout2DRingSystems(layout, root, dx, dy, {}, macrocycles)) return false;
  QZPlace2DRings(layout);
  QZAssignNeighbourAngles(layout);
  QZCheck2DDoubleBondStereo(layout);
  layout.Atom(root).x = 0.0f;
  layout.Atom(root).y = 0.0f;
  QZResolve2DOverlaps(layout, root, dx, dy);
  QZWrite2DCoords(layout);
  return true;
}

bool QZGenerate2DCoords(QZMolBase& mol, bool macrocycles) {
  if (mol.NumAtoms() == 0) return true;
  QZAssignRingFlags(mol);
  const unsigned bound = mol.GetMaxAtomIdx();
  std::vector<QZAtomBase*> atoms(bound, nullptr);
  for (std::unique_ptr<QZAtomIter> it(mol.GetAtoms()); it->IsValid(); it->Next())
    atoms[it->Target()->GetIdx()] = it->Target();

  // Reaction roles are set aside so that the component copies lay out as plain molecules.
  bool reaction = mol.IsRxn();
  for (const QZAtomBase* atom : atoms)
    if (atom != nullptr && atom->GetRxnRole() != 0) reaction = true;
  std::vector<unsigned> roles;
  if (reaction) {
    roles.assign(bound, 0);
    for (QZAtomBase* atom : atoms)
      if (atom != nullptr) roles[atom->GetIdx()] = atom->GetRxnRole(), atom->SetRxnRole(0);
    mol.SetRxn(false);
  }
  auto restoreRoles = [&] {
    if (!reaction) return;
    for (QZAtomBase* atom : atoms)
      if (atom != nullptr) atom->SetRxnRole(roles[atom->GetIdx()]);
    mol.SetRxn(true);
  };

  std::vector<int> parts(bound, 0);
  const unsigned count = QZDetermineComponents(mol, parts.data());
  if (count <= 1) {
    const bool ok = QZLayout2DComponent(mol, macrocycles);
    restoreRoles();
    if (!ok) return false;
    mol.SetDimension(2);
    return true;
  }

  QZPartPredT<QZAtomBase> inPart(parts.data(), bound);
  std::vector<unsigned> source;
  std::vector<float> xyz;
  float offset = 0.0f;
  int previousFirst = -1;
  for (unsigned c = 1; c <= count; ++c) {
    QZGraphMol copy(1);
    inPart.SetPart(static_cast<int>(c));
    source.assign(bound, 0);
    QZCopyMoleculeSubset(*copy, mol, inPart, false, false, nullptr, nullptr, source.data());
    if (!QZLayout2DComponent(*copy, macrocycles)) {
      restoreRoles();
      return false;
    }
    xyz.assign(3 * static_cast<std::size_t>(copy->GetMaxAtomIdx()), 0.0f);
    copy->GetCoords(xyz.data());
    std::vector<QZAtomBase*> copied;
    for (std::unique_ptr<QZAtomIter> it(copy->GetAtoms()); it->IsValid(); it->Next()) copied.push_back(it->Target());
    if (copied.empty()) continue;
    const unsigned first = source[copied.front()->GetIdx()];
    if (reaction && previousFirst >= 0 && roles[first] != roles[static_cast<unsigned>(previousFirst)]) offset += 2.0f;
    previousFirst = static_cast<int>(first);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const QZAtomBase* atom : copied) {
      const float* p = &xyz[3 * static_cast<std::size_t>(atom->GetIdx())];
      if (!any || p[0] < minX) minX = p[0];
      if (!any || p[0] > maxX) maxX = p[0];
      if (!any || p[1] < minY) minY = p[1];
      if (!any || p[1] > maxY) maxY = p[1];
      any = true;
    }
    const float shiftY = -0.5f * minY - 0.5f * maxY;
    for (const QZAtomBase* atom : copied) {
      const float* p = &xyz[3 * static_cast<std::size_t>(atom->GetIdx())];
      const float out[3] = {p[0] - minX + offset, p[1] + shiftY, p[2]};
      mol.SetCoords(atoms[source[atom->GetIdx()]], out);
    }
    offset = offset - minX + maxX + 2.0f;
  }
  restoreRoles();
  mol.SetDimension(2);
  return true;
}

}  // namespace QZChem
