/*
 * Lets perception fill in bond orders, implicit hydrogens and formal charges while values marked
 * as stated survive. The marks are data entries on bonds and atoms, so they must be set before the
 * assigning functions run; QZClearStatedMarks removes them, after which every value counts as
 * open. Bond orders are protected by saving, perceiving and writing back, whereas the hydrogen and
 * charge steps receive a per-atom mask of stated charges.
 */
#include "chem/cif/internal/stated_data.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/perceive/bond_orders_3d.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/implicit_hydrogens.h"
#include "system/tags.h"

namespace QZChem {

namespace {

unsigned StatedChargeTag() {
  static const unsigned tag = QZSystem::QZGetTagId("__MMCIF_SPEC_CHARGE_FLAG__");
  return tag;
}

// Both the mark and an order from 1 to 3 are needed, so a marked bond of order 0 or 4 still counts
// as open.
bool HasStatedOrder(const QZBondBase& bond) {
  const unsigned order = bond.GetOrder();
  return order >= 1 && order <= 3 && bond.HasData(QZGetMMCIFSpecBondFlagTag());
}

std::vector<QZAtomBase*> AtomsOf(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

}  // namespace

void QZMarkStatedCharge(QZAtomBase& atom) { atom.SetData<bool>(StatedChargeTag(), true); }

void QZAssignOpenBondOrders(QZMolBase& mol) {
  struct StatedBond {
    QZBondBase* bond;
    unsigned order;
    bool aromatic;
  };
  // An atom whose bonds all have stated orders keeps what perception would give it; one
  // of stated charge keeps that charge.
  struct KeptAtom {
    QZAtomBase* atom;
    int charge;
    unsigned hydrogens;
    bool aromatic;
    bool settled;
  };
  enum : std::uint8_t { kNoBond, kStatedBonds, kOpenBond };
  std::vector<std::uint8_t> bonds(mol.GetMaxAtomIdx(), kNoBond);
  std::vector<StatedBond> stated;
  bool open = false;
  {
    std::unique_ptr<QZBondIter> it(mol.GetBonds());
    for (; it->IsValid(); it->Next()) {
      QZBondBase* bond = it->Target();
      const bool known = HasStatedOrder(*bond);
      if (known)
        stated.push_back({bond, bond->GetOrder(), bond->IsAromatic()});
      else
        open = true;
      for (const QZAtomBase* end : {bond->GetBeginAtom(), bond->GetEndAtom()}) {
        std::uint8_t& state = bonds[end->GetIdx()];
        // Open is sticky: one open bond makes the atom open whatever order its bonds come in, and
        // a later stated bond cannot undo that. Atoms without bonds stay at kNoBond.
        state = known && state != kOpenBond ? kStatedBonds : kOpenBond;
      }
    }
  }
  // With every bond stated there is nothing to perceive. A molecule without bonds does not return
  // here, because its stated list is empty.
  if (!stated.empty() && !open) return;
  std::vector<KeptAtom> kept;
  // These values must be read before perception, which may overwrite them.
  for (QZAtomBase* atom : AtomsOf(mol)) {
    const bool settled = bonds[atom->GetIdx()] == kStatedBonds;
    if (settled || atom->HasData(StatedChargeTag()))
      kept.push_back({atom, atom->GetFormalCharge(), atom->GetImplicitHCount(), atom->IsAromatic(), settled});
  }
  QZAssignBondOrdersFromGeometry(mol);
  for (const StatedBond& s : stated) {
    s.bond->SetOrder(s.order);
    s.bond->SetAromatic(s.aromatic);
  }
  for (const KeptAtom& k : kept) {
    k.atom->SetFormalCharge(k.charge);
    // An atom with a stated charge but an open bond gets only its charge back; its hydrogens and
    // aromaticity stay as perceived, in keeping with the new orders.
    if (!k.settled) continue;
    k.atom->SetImplicitHCount(k.hydrogens);
    k.atom->SetAromatic(k.aromatic);
  }
}

namespace {

// A byte per atom index, 1 for an atom of stated charge; empty when there is none.
std::vector<std::uint8_t> StatedChargeAtoms(const QZMolBase& mol) {
  std::vector<std::uint8_t> stated;
  for (const QZAtomBase* atom : AtomsOf(mol)) {
    if (!atom->HasData(StatedChargeTag())) continue;
    if (stated.empty()) stated.assign(mol.GetMaxAtomIdx(), 0);
    stated[atom->GetIdx()] = 1;
  }
  return stated;
}

}  // namespace

void QZAssignOpenImplicitHydrogenCounts(QZMolBase& mol) {
  QZAssignImplicitHydrogenCounts(mol, StatedChargeAtoms(mol));
}

void QZAssignOpenFormalCharges(QZMolBase& mol) { QZAssignFormalChargesFromValence(mol, StatedChargeAtoms(mol)); }

void QZClearStatedMarks(QZMolBase& mol) {
  QZClearMMCIFSpecBondFlags(mol);
  for (QZAtomBase* atom : AtomsOf(mol)) atom->DeleteData(StatedChargeTag());
}

}  // namespace QZChem
