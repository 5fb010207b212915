#include "chem/depict/layout_2d.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "chem/depict/layout_overlap.h"
#include "chem/depict/internal/layout_pack.h"
#include "chem/depict/layout_place.h"
#include "chem/depict/layout_records.h"
#include "chem/depict/layout_ring_systems.h"
#include "chem/depict/layout_rings.h"
#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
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
  if (!QZLayout2DRingSystems(layout, root, dx, dy, macrocycles)) return false;
  QZPlace2DRings(layout);
  QZAssignNeighbourAngles(layout);
  QZCheck2DDoubleBondStereo(layout);
  layout.Atom(root).x = 0.0f;
  layout.Atom(root).y = 0.0f;
  QZResolve2DOverlaps(layout, root, dx, dy);
  QZWrite2DCoords(layout);
  return true;
}

namespace {

// The components of a molecule laid out one by one, each in a scratch copy of its own
// atoms and bonds, and kept until they are packed: their boxes, and the coordinates of
// their atoms in the order the component index lists them. Each component costs in
// proportion to its own atoms and bonds, whatever the number of components.
class ComponentLayouts {
 public:
  ComponentLayouts(QZMolBase& mol, const QZComponentIndex& index)
      : mol_(mol), index_(index), copier_(mol, QZSubsetHeader::WithoutData) {
    boxes_.reserve(index.Count());
    starts_.reserve(std::size_t{index.Count()} + 1);
    starts_.push_back(0);
    xyz_.reserve(std::size_t{3} * mol.NumAtoms());
  }

  // Lays out the next component; false when its layout fails.
  bool LayOutNext(bool macrocycles, std::span<const unsigned> roles) {
    const unsigned part = static_cast<unsigned>(boxes_.size()) + 1;
    const std::span<const QZAtomBase* const> atoms = index_.Atoms(part);
    QZGraphMol copy(1);
    copier_.Copy(*copy, atoms, index_.Bonds(part));
    if (!QZLayout2DComponent(*copy, macrocycles)) return false;
    // The copy's atoms are the listed ones, in list order.
    scratch_.assign(std::size_t{3} * copy->GetMaxAtomIdx(), 0.0f);
    copy->GetCoords(scratch_.data());
    QZ2DComponentBox box;
    bool any = false;
    for (std::unique_ptr<QZAtomIter> it(copy->GetAtoms()); it->IsValid(); it->Next()) {
      const float* p = &scratch_[std::size_t{3} * it->Target()->GetIdx()];
      xyz_.insert(xyz_.end(), p, p + 3);
      if (!any || p[0] < box.minX) box.minX = p[0];
      if (!any || p[0] > box.maxX) box.maxX = p[0];
      if (!any || p[1] < box.minY) box.minY = p[1];
      if (!any || p[1] > box.maxY) box.maxY = p[1];
      any = true;
    }
    // Where the reaction role changes between the first atoms of two neighbouring
    // components, their sides of the reaction meet.
    if (!roles.empty() && part > 1 && !atoms.empty()) {
      const std::span<const QZAtomBase* const> previous = index_.Atoms(part - 1);
      box.newSide = !previous.empty() && roles[atoms.front()->GetIdx()] != roles[previous.front()->GetIdx()];
    }
    boxes_.push_back(box);
    starts_.push_back(xyz_.size() / 3);
    return true;
  }

  // Packs the components laid out so far and gives the molecule's atoms their places.
  void Place() const {
    const std::vector<QZ2DPlacement> places = QZPack2DComponents(boxes_);
    for (std::size_t c = 0; c < boxes_.size(); ++c) {
      const std::span<const QZAtomBase* const> atoms = index_.Atoms(static_cast<unsigned>(c) + 1);
      const QZ2DComponentBox& box = boxes_[c];
      const std::size_t laid = std::min(atoms.size(), starts_[c + 1] - starts_[c]);
      for (std::size_t k = 0; k < laid; ++k) {
        const float* p = &xyz_[3 * (starts_[c] + k)];
        const float out[3] = {p[0] - box.minX + places[c].left, p[1] + places[c].dy, p[2]};
        mol_.SetCoords(atoms[k], out);
      }
    }
  }

 private:
  QZMolBase& mol_;
  const QZComponentIndex& index_;
  QZSubsetCopier copier_;
  std::vector<QZ2DComponentBox> boxes_;
  std::vector<std::size_t> starts_;  // of each component's coordinates, in atoms
  std::vector<float> xyz_;
  std::vector<float> scratch_;  // a copy's coordinates by its atom index
};

}  // namespace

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

  QZComponentIndex index(mol);
  const unsigned count = index.Count();
  if (count <= 1) {
    const bool ok = QZLayout2DComponent(mol, macrocycles);
    restoreRoles();
    if (!ok) return false;
    mol.SetDimension(2);
    return true;
  }

  index.Group();
  ComponentLayouts layouts(mol, index);
  for (unsigned c = 1; c <= count; ++c) {
    if (!layouts.LayOutNext(macrocycles, roles)) {
      // The components laid out before the failing one keep their places.
      layouts.Place();
      restoreRoles();
      return false;
    }
  }
  layouts.Place();
  restoreRoles();
  mol.SetDimension(2);
  return true;
}

}  // namespace QZChem
