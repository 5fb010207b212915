/*
 * Converts hydrogens between a count on the parent and atoms of their own. Going explicit, the
 * atoms to treat are collected first, then each gets its new hydrogens at its own position, and
 * QZPlaceHydrogens3D may spread them out afterwards. Going implicit takes two passes: the first
 * decides every fold and adds up the counts on an unchanged molecule, the second writes the
 * counts, deletes the hydrogens and restores stereo. The isotope tests serve the first pass,
 * through QZHydrogenFoldTarget, when stereo is to be kept.
 */
#include "chem/perceive/hydrogen_conversion.h"

#include <atomic>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/residue.h"
#include "chem/perceive/hydrogen_placement.h"
#include "system/stack_array.h"
#include "system/tags.h"

namespace QZChem {

namespace {

constexpr unsigned kAtomStereo = QZSystem::QZTagAtomStereo;

std::atomic<QZHydrogenNamer> gHydrogenNamer{nullptr};

// Each count at most 1, one of them not 0, and the counting found something isotopic.
bool DistinctIsotopes(const QZAtomBase& atom) {
  // A CHD group counts 1 natural and 1 of mass 2 and passes; CH2 with two natural hydrogens fails.
  // A single explicit natural hydrogen passes as well, since counts[0] is 1 with no implicit ones.
  unsigned counts[4];
  if (!QZAtomCountHydrogenIsotopes(atom, counts)) return false;
  bool any = false;
  for (const unsigned c : counts) {
    if (c > 1) return false;
    any = any || c != 0;
  }
  return any;
}

std::vector<QZAtomBase*> NeighboursOtherThan(const QZAtomBase& atom, const QZAtomBase* skip) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (nbrs->Target() != skip) out.push_back(nbrs->Target());
  return out;
}

}  // namespace

bool QZAtomCountHydrogenIsotopes(const QZAtomBase& atom, unsigned counts[4]) {
  for (unsigned i = 0; i < 4; ++i) counts[i] = 0;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    const QZAtomBase* nbr = nbrs->Target();
    if (nbr == nullptr || nbr->GetAtomicNum() != 1) continue;
    const unsigned mass = nbr->GetIsotope();
    if (mass < 4) ++counts[mass];
  }
  const unsigned implicit = atom.GetImplicitHCount();
  counts[0] += implicit;
  // Implicit hydrogens were added to counts[0], so it exceeds implicit exactly when an explicit
  // natural hydrogen was met.
  return counts[1] != 0 || counts[2] != 0 || counts[3] != 0 || counts[0] > implicit;
}

bool QZIsIsotopicHydrogenStereoCenter(const QZAtomBase& atom) {
  if (atom.GetAtomicNum() == 1 || atom.GetTotalHCount() == 0 || !atom.HasData(kAtomStereo)) return false;
  return DistinctIsotopes(atom);
}

bool QZIsIsotopicHydrogenStereoBondAtom(const QZAtomBase& atom) {
  if (atom.GetAtomicNum() == 1 || atom.GetTotalHCount() == 0) return false;
  const QZAtomBase* partner = nullptr;
  bool explicitH = false;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    const QZAtomBase* nbr = bond->GetNbr(&atom);
    if (nbr == nullptr) continue;
    if (bond->GetOrder() == 2 && bond->HasData(QZSystem::QZTagBondStereo)) partner = nbr;
    if (bond->GetOrder() == 1 && nbr->GetAtomicNum() == 1) explicitH = true;
  }
  // The partner's hydrogens may be the ones that differ, but this atom needs an explicit hydrogen
  // of its own.
  if (partner == nullptr || !explicitH) return false;
  return DistinctIsotopes(atom) || DistinctIsotopes(*partner);
}

QZAtomBase* QZHydrogenFoldTarget(const QZAtomBase& hydrogen, const QZAtomBase* heavy, bool keepPolar,
                                 bool keepStereo, bool keepIsotopes) {
  if (hydrogen.GetAtomicNum() != 1 || hydrogen.GetImplicitHCount() != 0 || hydrogen.GetFormalCharge() != 0 ||
      hydrogen.GetExplicitDegree() != 1 || hydrogen.GetExplicitValence() != 1)
    return nullptr;
  if (keepIsotopes && hydrogen.GetIsotope() != 0) return nullptr;
  if (keepPolar && hydrogen.IsPolarHydrogen()) return nullptr;
  QZAtomBase* target = nullptr;
  std::unique_ptr<QZAtomIter> nbrs(hydrogen.GetAtoms());
  if (nbrs->IsValid()) target = nbrs->Target();
  if (heavy != nullptr && hydrogen.IsConnected(heavy)) target = const_cast<QZAtomBase*>(heavy);
  if (target == nullptr) return nullptr;
  if (keepStereo && (QZIsIsotopicHydrogenStereoCenter(*target) || QZIsIsotopicHydrogenStereoBondAtom(*target)))
    return nullptr;
  return target;
}

bool QZMakeAtomHydrogensExplicit(QZMolBase& mol, QZAtomBase& atom) {
  const unsigned count = atom.GetImplicitHCount();
  if (count == 0) return true;
  double xyz[3] = {0.0, 0.0, 0.0};
  mol.GetCoords(&atom, xyz);
  for (unsigned i = 0; i < count; ++i) {
    QZAtomBase* h = mol.NewAtom(1u);
    // The hydrogen starts exactly on its parent. QZPlaceHydrogens3D recognises hydrogens still to
    // be placed by that shared position.
    mol.SetCoords(h, xyz);
    mol.NewBond(&atom, h, 1);
  }
  // The count must drop to 0 now that atoms stand for it, or a later fold would add the same
  // hydrogens twice.
  atom.SetImplicitHCount(0);
  if (QZHasResidue(atom)) {
    // The pointer is loaded once, so the null test and the call see the same namer even if another
    // thread registers a new one in between.
    if (const QZHydrogenNamer name = gHydrogenNamer.load()) name(atom);
  }
  return true;
}

void QZSetHydrogenNamer(QZHydrogenNamer namer) { gHydrogenNamer.store(namer); }

bool QZMakeHydrogensExplicit(QZMolBase& mol, bool heteroOnly, bool place3D) {
  // Collected first: the walk must not meet the hydrogens it makes.
  std::vector<QZAtomBase*> targets;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    if (atom->GetImplicitHCount() == 0) continue;
    if (heteroOnly && (atom->GetAtomicNum() == 6 || atom->GetAtomicNum() == 1)) continue;
    targets.push_back(atom);
  }
  atoms.reset();
  for (QZAtomBase* atom : targets) QZMakeAtomHydrogensExplicit(mol, *atom);
  // Placement covers the whole molecule, so hydrogens that already lay on their parent before this
  // call are moved too.
  if (!targets.empty() && place3D && mol.GetDimension() == 3) return QZPlaceHydrogens3D(mol);
  return true;
}

bool QZMakeHydrogensImplicit(QZMolBase& mol, bool keepPolar, bool keepStereo, bool keepIsotopes) {
  if (!mol.HasAtoms()) return false;
  const unsigned bound = mol.GetMaxAtomIdx();
  QZSystem::QZStackArray<QZAtomBase*> target(bound);
  QZSystem::QZStackArray<unsigned> count(bound);
  QZSystem::QZStackArray<bool> stereo(bound);
  for (unsigned i = 0; i < bound; ++i) {
    target[i] = nullptr;
    count[i] = 0;
    stereo[i] = false;
  }
  std::vector<QZAtomBase*> atoms;
  {
    std::unique_ptr<QZAtomIter> iter(mol.GetAtoms());
    for (; iter->IsValid(); iter->Next())
      if (iter->Target()->GetIdx() < bound) atoms.push_back(iter->Target());
  }
  bool any = false;
  for (QZAtomBase* atom : atoms) {
    const unsigned idx = atom->GetIdx();
    const unsigned own = atom->GetImplicitHCount();
    // A hydrogen that has implicit hydrogens or has just received one must stay. In H2 the first
    // atom folds into the second, raising its count to 1; the second then fails this test, so one
    // atom remains to hold the count.
    const bool untouched = own == 0 && count[idx] == 0;
    count[idx] += own;
    if (!untouched) continue;
    QZAtomBase* into = QZHydrogenFoldTarget(*atom, nullptr, keepPolar, keepStereo, keepIsotopes);
    if (into == nullptr || into->GetIdx() >= bound) continue;
    // Only the tally changes here. Explicit hydrogens add to the parent's own implicit count, so a
    // carbon with 2 implicit and 1 explicit hydrogen ends at 3.
    ++count[into->GetIdx()];
    target[idx] = into;
    stereo[idx] = into->HasData(kAtomStereo);
    any = true;
  }
  if (!any) return false;
  for (QZAtomBase* atom : atoms) {
    const unsigned idx = atom->GetIdx();
    QZAtomBase* into = target[idx];
    if (into == nullptr) {
      atom->SetImplicitHCount(count[idx]);
      continue;
    }
    // The configuration read with the hydrogen last is the one of the other neighbours
    // around the implicit hydrogen.
    std::vector<QZAtomBase*> others;
    unsigned value = 0;
    if (stereo[idx]) {
      others = NeighboursOtherThan(*into, atom);
      if (!others.empty()) {
        std::vector<QZAtomBase*> withH = others;
        withH.push_back(atom);
        // The configuration has to be read while the hydrogen still exists, and written back after
        // the deletion in terms of the remaining neighbours. A value of 0 writes nothing back.
        value = into->GetStereo(withH, kAtomStereo);
      }
    }
    mol.DeleteAtom(atom);
    if (value != 0) into->SetStereo(others, kAtomStereo, value);
  }
  return true;
}

}  // namespace QZChem
