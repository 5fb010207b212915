// Warnings printed before a search when the target lacks perception the query needs.
// They never change a result.
#include <memory>

#include "chem/model/perceived.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/hybridization.h"
#include "chem/perceive/rings.h"
#include "chem/search/internal/search_geometry.h"
#include "chem/search/internal/sub_search_impl.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

constexpr unsigned kAtomStereo = StereoKind::Atom;
constexpr unsigned kBondStereo = StereoKind::Bond;

// The first neighbour of end other than other that is not a hydrogen, or null.
const QZAtomBase* Reference(const QZAtomBase* end, const QZAtomBase* other) {
  if (end == nullptr) return nullptr;
  for (std::unique_ptr<QZAtomIter> it(end->GetAtoms()); it->IsValid(); it->Next()) {
    const QZAtomBase* nbr = it->Target();
    if (nbr != other && nbr->GetAtomicNum() != 1) return nbr;
  }
  return nullptr;
}

bool AtomStereoUnperceived(const QZMolBase& target) {
  if (target.IsPerceived(PerceivedFlag::AtomStereo)) return false;
  bool candidate = false;
  for (std::unique_ptr<QZAtomIter> it(target.GetAtoms()); it->IsValid(); it->Next()) {
    const QZAtomBase* atom = it->Target();
    if (atom->HasStereoSpecified(kAtomStereo)) return false;
    if (!candidate && atom->GetAtomicNum() != 1 && !atom->IsAromatic() &&
        QZAtomHybridizationFromGraph(*atom) == 3)
      candidate = true;
  }
  return candidate;
}

bool BondStereoUnperceived(const QZMolBase& target) {
  if (target.IsPerceived(PerceivedFlag::BondStereo)) return false;
  const unsigned dimension = target.GetDimension();
  if (dimension > 1) return false;
  bool candidate = false;
  for (std::unique_ptr<QZBondIter> it(target.GetBonds()); it->IsValid(); it->Next()) {
    const QZBondBase* bond = it->Target();
    if (bond->HasStereoSpecified(kBondStereo)) return false;
    if (candidate || bond->GetOrder() != 2 || bond->IsAromatic()) continue;
    if (bond->IsInRing() && QZBondSmallestRingSize(*bond) < 8) continue;
    const QZAtomBase* begin = bond->GetBeginAtom();
    const QZAtomBase* end = bond->GetEndAtom();
    const QZAtomBase* p = Reference(begin, end);
    const QZAtomBase* q = Reference(end, begin);
    if (p == nullptr || q == nullptr) continue;
    if (dimension == 1) {
      const double angle = QZSearchDihedralDegrees(target, p, begin, end, q);
      if (angle < 30.0 || angle > 150.0) continue;
    }
    candidate = true;
  }
  return candidate;
}

}  // namespace

void QZSubSearchImpl::WarnUnpreparedTarget(const QZMolBase& target, const char* caller) const {
  QZSystem::QZErrorHandler& handler = QZSystem::QZGlobalErrorHandler;
  const char* title = target.GetTitle();
  if (!stereoAtoms_.empty() && AtomStereoUnperceived(target))
    handler.Warning(
        "%s is unable to match atom stereo in the target (%s) for patterns with atom stereo, call "
        "QZPrepareSearch on the target first",
        caller, title);
  if (!stereoBonds_.empty() && BondStereoUnperceived(target))
    handler.Warning(
        "%s is unable to match bond stereo in the target (%s) for patterns with bond stereo, call "
        "QZPrepareSearch on the target first",
        caller, title);
  if (usesHybridization_ && !target.IsPerceived(PerceivedFlag::Hybridization))
    handler.Warning(
        "%s is unable to match unset hybridization in the target (%s) for patterns with set hybridization, "
        "call QZPrepareSearch on the target first",
        caller, title);
  if (!hydrogenWarnings_ || namesHydrogen_ == usesHydrogenCounts_) return;

  bool hydrogenAtom = false;
  bool implicitHydrogen = false;
  for (std::unique_ptr<QZAtomIter> it(target.GetAtoms()); it->IsValid(); it->Next()) {
    const QZAtomBase* atom = it->Target();
    if (atom->GetAtomicNum() == 1) hydrogenAtom = true;
    if (atom->GetImplicitHCount() != 0) implicitHydrogen = true;
    if (hydrogenAtom && implicitHydrogen) return;
  }
  if (!hydrogenAtom && !implicitHydrogen) return;  // no hydrogens at all: nothing to miss
  if (namesHydrogen_ && !hydrogenAtom)
    handler.Warning(
        "%s is unable to match implicit hydrogen(s) in the target (%s) for patterns with explicit "
        "hydrogen(s), suppress the hydrogens of the query or call QZAddExplicitHydrogens on the target first",
        caller, title);
  if (usesHydrogenCounts_ && !implicitHydrogen)
    handler.Warning(
        "%s is unable to match explicit hydrogen(s) in the target (%s) for patterns with implicit "
        "hydrogen(s), add explicit hydrogens to the query or call QZSuppressHydrogens on the target first",
        caller, title);
}

}  // namespace QZChem
