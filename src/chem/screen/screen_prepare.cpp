/*
 * Puts molecules and query graphs into the form the screen counts read, changing each in place. A
 * molecule has its hydrogen atoms folded into implicit counts before perception runs on what is
 * left. A query is prepared from its expressions: what they fix is copied onto its atoms and
 * bonds, and then the ring flags are perceived. The aromatic variant wraps that step, adding tests
 * to the expressions before the copy and marking ring members after the perception, so its three
 * calls must stay in this order.
 */
#include "chem/screen/screen_prepare.h"

#include <memory>
#include <vector>

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/perceive/rings.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/expr_logic.h"
#include "chem/search/expr_shared.h"
#include "chem/search/prepare_search.h"
#include "chem/search/query_mol.h"

namespace QZChem {
namespace {

// A missing expression fixes nothing, so it counts as not aromatic here.
bool FixedAromatic(const QZExprBase* expr) {
  return expr != nullptr && ScreenDetail::FixesFlag(&QZExprImpliedAromaticity, expr, true);
}

// Aromaticity perception makes only ring atoms of degree at most 3 (hydrogens counted)
// aromatic (aromatic_classes.h), each on two aromatic ring bonds: so a query atom on two
// bonds fixed not aromatic, or on four bonds, is aliphatic in every match.
void AddAromaticityTests(QZQMolBase& query) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZQAtomBase& atom = *atoms->Target();
    bool aromatic = false;
    // An atom that settles its aromaticity either way keeps its test.
    if (atom.GetExpr() == nullptr || QZExprImpliedAromaticity(atom.GetExpr(), aromatic).IsTrue()) continue;
    const std::unique_ptr<QZQBondIter> bonds(atom.GetQBonds());
    bool aromaticBond = false;
    unsigned bondCount = 0, aliphaticBonds = 0;
    // One bond fixed aromatic settles the atom, so the loop stops there; the two counts may then
    // be partial, but the condition below no longer depends on them.
    for (; bonds->IsValid() && !aromaticBond; bonds->Next()) {
      const QZExprBase* expr = bonds->Target()->GetExpr();
      aromaticBond = FixedAromatic(expr);
      ++bondCount;
      if (expr != nullptr && ScreenDetail::FixesFlag(&QZExprImpliedAromaticity, expr, false)) ++aliphaticBonds;
    }
    // The test takes the value of aromaticBond: true after a ":" bond, false when the atom got
    // here by its bond counts. An atom with two bonds fixed not aromatic has aliphaticBonds 2 and
    // gains a not-aromatic test; with one such bond and one open bond it stays as it is. The old
    // expression is copied because the new AND takes ownership of its operands.
    if (aromaticBond || aliphaticBonds >= 2 || bondCount >= 4)
      atom.SetExpr(QZAndExpr(std::unique_ptr<QZExprBase>(atom.GetExpr()->CreateCopy()),
                             std::make_unique<QZAromaticExpr>(aromaticBond)));
  }
}

// After the graph's own rings are perceived, which would clear the marks.
void MarkAromaticRingMembers(QZQMolBase& query) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (FixedAromatic(atoms->Target()->GetExpr())) atoms->Target()->SetInRing(true);
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (FixedAromatic(bonds->Target()->GetExpr())) bonds->Target()->SetInRing(true);
}

}  // namespace

void QZScreenSuppressHydrogens(QZMolBase& mol) {
  QZMakeHydrogensImplicit(mol, false, false, false);
  std::vector<QZAtomBase*> hydrogens;
  {
    // The hydrogens are collected first, so no iterator over the molecule is open while atoms are
    // deleted. Deletion also waits until all neighbours are counted, as a deleted hydrogen could
    // no longer be found from the other end of an H-H bond.
    const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms(QZHasAtomicNum(1)));
    for (; atoms->IsValid(); atoms->Next()) hydrogens.push_back(atoms->Target());
  }
  for (QZAtomBase* hydrogen : hydrogens) {
    const std::unique_ptr<QZAtomIter> neighbours(hydrogen->GetAtoms());
    for (; neighbours->IsValid(); neighbours->Next()) {
      QZAtomBase* neighbour = neighbours->Target();
      neighbour->SetImplicitHCount(neighbour->GetImplicitHCount() + 1);
    }
  }
  for (QZAtomBase* hydrogen : hydrogens) mol.DeleteAtom(hydrogen);
}

bool QZScreenPerceiveMolecule(QZMolBase& mol) { return QZPrepareSearch(mol); }

bool QZScreenHasStereoParityData(const QZMolBase& mol) { return QZHasMDLAtomParityData(mol); }

bool QZScreenPrepareMolecule(QZMolBase& mol) {
  QZScreenSuppressHydrogens(mol);
  QZScreenPerceiveMolecule(mol);
  return true;
}

bool QZScreenPrepareQueryGraph(QZQMolBase& query) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZQAtomBase* atom = atoms->Target();
    int element = 0;
    // Only a definite answer is copied. Element 0 is passed over, while bond order 0 below is
    // accepted; the sign checks keep a negative value from turning into a huge unsigned one.
    if (QZExprImpliedElement(atom->GetExpr(), element).IsTrue() && element > 0)
      atom->SetAtomicNum(static_cast<unsigned>(element));
    bool aromatic = false;
    if (QZExprImpliedAromaticity(atom->GetExpr(), aromatic).IsTrue()) atom->SetAromatic(aromatic);
  }
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZQBondBase* bond = bonds->Target();
    int order = 0;
    if (QZExprImpliedBondOrder(bond->GetExpr(), order).IsTrue() && order >= 0)
      bond->SetOrder(static_cast<unsigned>(order));
    bool aromatic = false;
    if (QZExprImpliedAromaticity(bond->GetExpr(), aromatic).IsTrue()) bond->SetAromatic(aromatic);
  }
  QZAssignRingFlags(query);
  return true;
}

// In "[#7]:[#6]:[#6]" the three atoms first gain an aromatic test, which the copy then turns into
// aromatic flags. The graph has no ring of its own, so the last step marks the three atoms and two
// bonds as ring members.
bool QZScreenPrepareAromaticQueryGraph(QZQMolBase& query) {
  AddAromaticityTests(query);
  QZScreenPrepareQueryGraph(query);
  MarkAromaticRingMembers(query);
  return true;
}

}  // namespace QZChem
