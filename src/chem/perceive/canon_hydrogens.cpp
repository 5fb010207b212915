#include "chem/perceive/canon_hydrogens.h"

#include <algorithm>
#include <memory>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/hydrogen_conversion.h"

namespace QZChem {

namespace {

constexpr unsigned kMaxCount = 255;  // the record's hydrogen count is one byte

// A stereocentre whose hydrogens differ by isotope and are needed to tell its
// neighbours apart.
bool KeepsIsotopicStereoHydrogen(const QZAtomBase& centre) {
  if (centre.GetAtomicNum() == 1 || centre.GetTotalHCount() == 0 || centre.GetHvyDegree() >= 3 ||
      !centre.HasStereoSpecified(StereoKind::Atom))
    return false;
  unsigned counts[4];
  if (!QZAtomCountHydrogenIsotopes(centre, counts)) return false;
  if (std::any_of(counts, counts + 4, [](unsigned c) { return c > 1; })) return false;
  return counts[1] != 0 || counts[2] != 0 || counts[3] != 0;
}

// An end of a stereo double bond whose only other neighbours are hydrogens: one of them
// carries the direction mark.
bool KeepsDoubleBondHydrogen(const QZAtomBase& end) {
  if (end.GetAtomicNum() == 1 || end.GetTotalHCount() == 0) return false;
  bool stereoDouble = false;
  std::unique_ptr<QZBondIter> bonds(end.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    const QZAtomBase* nbr = bond->GetNbr(&end);
    if (bond->GetOrder() == 1 && nbr != nullptr && nbr->GetAtomicNum() != 1) return false;
    if (bond->GetOrder() == 2 && bond->HasStereoSpecified(StereoKind::Bond)) stereoDouble = true;
  }
  return stereoDouble;
}

// The hydrogen's only bond when it is a single bond, else null.
QZBondBase* SingleBondOf(const QZAtomBase& hydrogen) {
  std::unique_ptr<QZBondIter> bonds(hydrogen.GetBonds());
  if (!bonds->IsValid()) return nullptr;
  QZBondBase* bond = bonds->Target();
  bonds->Next();
  if (bonds->IsValid() || bond->GetOrder() != 1) return nullptr;
  return bond;
}

}  // namespace

void QZCanonFoldExplicitHydrogens(QZCanonRanking& state, bool isotopes, bool atomStereo, bool bondStereo) {
  const bool keepMapped = (state.flavor & CanonFlavor::MappedHydrogens) != 0;
  const QZMolBase& mol = state.Mol();
  // Every atom's own hydrogens first, so that the limit below sees the whole count.
  QZCanonLoadImplicitHCounts(state);
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* h = atoms->Target();
    if (h->GetIdx() >= state.NumAtomRecords()) continue;
    QZCanonAtomRecord& rec = state.AtomRecord(*h);
    if (rec.implicitHCount != 0 || h->GetAtomicNum() != 1) continue;
    if (keepMapped && h->GetMapIdx() != 0) continue;
    if (h->GetFormalCharge() != 0 || (isotopes && h->GetIsotope() != 0)) continue;
    QZBondBase* bond = SingleBondOf(*h);
    if (bond == nullptr || bond->GetIdx() >= state.NumBondRecords()) continue;
    const QZAtomBase* nbr = bond->GetNbr(h);
    if (nbr == nullptr || nbr->GetIdx() >= state.NumAtomRecords()) continue;
    if (atomStereo && KeepsIsotopicStereoHydrogen(*nbr)) continue;
    if (bondStereo && KeepsDoubleBondHydrogen(*nbr)) continue;
    QZCanonAtomRecord& target = state.AtomRecord(*nbr);
    if (target.implicitHCount >= kMaxCount) continue;
    ++target.implicitHCount;
    rec.writerState = CanonAtomState::FoldedHydrogen;
    state.BondRecord(*bond).kind = CanonBondKind::FoldedHydrogen;
  }
}

}  // namespace QZChem
