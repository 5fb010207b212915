/*
 * Turns one molecule into flat arrays that the layout can read by index. The constructor gathers
 * atoms and bonds, appends each atom's neighbour links as one contiguous run, then sizes the
 * per-link arrays to match. Link lookup, slots, cached trigonometry and back slots therefore all
 * share the offset firstLink_[idx] + k.
 */
#include "chem/depict/layout_records.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"

namespace QZChem {

QZ2DLayout::QZ2DLayout(QZMolBase& mol) : mol_(&mol) {
  const unsigned maxAtom = mol.GetMaxAtomIdx();
  const unsigned maxBond = mol.GetMaxBondIdx();
  // Sized by the index bound, not the atom count, so indices may have gaps; an unused index keeps
  // count 0 and yields an empty link run.
  atomRecs_.assign(maxAtom, QZ2DAtomRecord{});
  bondRecs_.assign(maxBond, QZ2DBondRecord{});
  firstLink_.assign(maxAtom, 0);
  byIdx_.assign(maxAtom, nullptr);
  atomicNum_.assign(maxAtom, 0);
  inRing_.assign(maxAtom, 0);
  atoms_.reserve(mol.NumAtoms());
  for (std::unique_ptr<QZAtomIter> it(mol.GetAtoms()); it->IsValid(); it->Next()) atoms_.push_back(it->Target());
  bonds_.reserve(mol.NumBonds());
  for (std::unique_ptr<QZBondIter> it(mol.GetBonds()); it->IsValid(); it->Next()) bonds_.push_back(it->Target());

  links_.reserve(2 * bonds_.size());
  atomIdx_.reserve(atoms_.size());
  for (QZAtomBase* atom : atoms_) {
    const unsigned idx = atom->GetIdx();
    atomIdx_.push_back(idx);
    byIdx_[idx] = atom;
    // If the first two atoms have 2 and 3 links, their runs start at 0 and 2, and the next starts
    // at 5.
    firstLink_[idx] = static_cast<unsigned>(links_.size());
    for (const QZNbrLink& link : QZAtomNbrs(*atom))
      if (link.nbr != nullptr && link.nbrIdx < maxAtom && link.bondIdx < maxBond)
        links_.push_back({link.nbr, link.bond, link.nbrIdx, link.bondIdx});
    atomRecs_[idx].count = static_cast<std::uint32_t>(links_.size() - firstLink_[idx]);
    atomicNum_[idx] = static_cast<std::uint16_t>(atom->GetAtomicNum());
    inRing_[idx] = atom->IsInRing() ? 1 : 0;
  }
  // The slot array is sized now that its length is known, so the runs never move.
  slots_.assign(links_.size(), -1.0f);
  // Angle 0 with cosine 1 and sine 0 is already a valid cache entry, so SlotTrig computes only for
  // other angles.
  trigOf_.assign(links_.size(), 0.0f);
  cos_.assign(links_.size(), 1.0);
  sin_.assign(links_.size(), 0.0);
  backSlot_.assign(links_.size(), -1);
  // Needs a second pass: the search reads the neighbour's run, which may come later in atom order.
  for (QZAtomBase* atom : atoms_) {
    const unsigned idx = atom->GetIdx();
    const std::span<const QZ2DLink> links = Links(idx);
    for (unsigned k = 0; k < links.size(); ++k)
      backSlot_[firstLink_[idx] + k] = QZ2DNeighbourSlot(*this, links[k].nbrIdx, idx);
  }
  for (QZAtomBase* atom : atoms_) {
    QZ2DAtomRecord& r = atomRecs_[atom->GetIdx()];
    if (r.count != 0) r.slots = slots_.data() + firstLink_[atom->GetIdx()];
  }
}

QZ2DAtomRecord& QZ2DLayout::Atom(const QZAtomBase& atom) { return atomRecs_[atom.GetIdx()]; }

QZ2DBondRecord& QZ2DLayout::Bond(const QZBondBase& bond) { return bondRecs_[bond.GetIdx()]; }

std::span<const QZ2DLink> QZ2DLayout::Links(const QZAtomBase& atom) const { return Links(atom.GetIdx()); }

int QZ2DNeighbourSlot(const QZ2DLayout& layout, unsigned atomIdx, unsigned nbrIdx) {
  const std::span<const QZ2DLink> links = layout.Links(atomIdx);
  for (unsigned k = 0; k < links.size(); ++k)
    if (links[k].nbrIdx == nbrIdx) return static_cast<int>(k);
  return -1;
}

}  // namespace QZChem
