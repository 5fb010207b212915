// Warnings printed before a search when the target lacks perception the query needs.
// They never change a result.
#include <algorithm>
#include <memory>
#include <span>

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

// What the warnings read of a target: a whole molecule, or a part of one (whole
// components) taken as a copy of it would be, with nothing perceived.
class WarnedTarget {
 public:
  explicit WarnedTarget(const QZMolBase& mol) : mol_(mol), whole_(true) {}
  // whole_ stays false here, so IsPerceived answers false for a part whatever the molecule has
  // perceived.
  WarnedTarget(const QZMolBase& mol, std::span<const QZAtomBase* const> part) : mol_(mol), part_(part) {}

  const QZMolBase& Mol() const { return mol_; }
  bool IsPerceived(unsigned flag) const { return whole_ && mol_.IsPerceived(flag); }

  // Calls visit(atom) for each atom until it answers true; true when one did.
  template <class Visit>
  bool AnyAtom(Visit visit) const {
    // The part's atoms are visited in the order of the span, without walking the rest of the
    // molecule.
    if (!whole_) return std::any_of(part_.begin(), part_.end(), [&](const QZAtomBase* a) { return visit(*a); });
    for (std::unique_ptr<QZAtomIter> it(mol_.GetAtoms()); it->IsValid(); it->Next())
      if (visit(*it->Target())) return true;
    return false;
  }
  // The same for each bond (of a part: each bond once, from its begin atom).
  template <class Visit>
  bool AnyBond(Visit visit) const {
    if (!whole_)
      return AnyAtom([&](const QZAtomBase& atom) {
        // Because a part holds whole components, the begin atom of each of its bonds is in the
        // part too. With a cut component, bonds beginning outside it would be missed.
        for (std::unique_ptr<QZBondIter> it(atom.GetBonds()); it->IsValid(); it->Next())
          if (it->Target()->GetBeginAtom() == &atom && visit(*it->Target())) return true;
        return false;
      });
    for (std::unique_ptr<QZBondIter> it(mol_.GetBonds()); it->IsValid(); it->Next())
      if (visit(*it->Target())) return true;
    return false;
  }

 private:
  const QZMolBase& mol_;
  std::span<const QZAtomBase* const> part_;
  bool whole_ = false;
};

// True when no atom carries stereo yet at least one looks able to: not hydrogen, not aromatic, and
// with hybridization 3 worked out from the graph. A single specified atom is enough to silence the
// warning.
bool AtomStereoUnperceived(const WarnedTarget& target) {
  if (target.IsPerceived(PerceivedFlag::AtomStereo)) return false;
  bool specified = false;
  bool candidate = false;
  // The visitor answers through the two captured flags, and the return value of AnyAtom is not
  // needed. The scan stops at the first specified atom, while a candidate does not stop it, since
  // a specified atom may still follow.
  target.AnyAtom([&](const QZAtomBase& atom) {
    if (atom.HasStereoSpecified(kAtomStereo)) return specified = true;
    if (!candidate && atom.GetAtomicNum() != 1 && !atom.IsAromatic() && QZAtomHybridizationFromGraph(atom) == 3)
      candidate = true;
    return false;
  });
  return !specified && candidate;
}

// The counterpart for double bonds. From two dimensions up there is nothing to warn about, because
// BondStereoLeaf reads the dihedral angle there when no stereo is stored.
bool BondStereoUnperceived(const WarnedTarget& target) {
  if (target.IsPerceived(PerceivedFlag::BondStereo)) return false;
  const unsigned dimension = target.Mol().GetDimension();
  if (dimension > 1) return false;
  bool specified = false;
  bool candidate = false;
  target.AnyBond([&](const QZBondBase& bond) {
    if (bond.HasStereoSpecified(kBondStereo)) return specified = true;
    if (candidate || bond.GetOrder() != 2 || bond.IsAromatic()) return false;
    // RingRelation settles bonds in rings of up to seven atoms without stored stereo, so only
    // larger rings count as candidates.
    if (bond.IsInRing() && QZBondSmallestRingSize(bond) < 8) return false;
    const QZAtomBase* begin = bond.GetBeginAtom();
    const QZAtomBase* end = bond.GetEndAtom();
    const QZAtomBase* p = Reference(begin, end);
    const QZAtomBase* q = Reference(end, begin);
    // An end with no neighbour but hydrogens, besides the other end, gives no reference atom, so
    // the bond is no candidate.
    if (p == nullptr || q == nullptr) return false;
    if (dimension == 1) {
      const double angle = QZSearchDihedralDegrees(target.Mol(), p, begin, end, q);
      if (angle < 30.0 || angle > 150.0) return false;
    }
    candidate = true;
    return false;
  });
  return !specified && candidate;
}

// Tests each kind of warning on its own, so one search can print several. The query's needs are
// checked before the target, which spares a walk over the target when the query does not use the
// feature.
void Warn(const QZSubSearchImpl& matcher, const WarnedTarget& target, const char* caller) {
  QZSystem::QZErrorHandler& handler = QZSystem::QZGlobalErrorHandler;
  const char* title = target.Mol().GetTitle();
  if (!matcher.GetStereoAtoms().empty() && AtomStereoUnperceived(target))
    handler.Warning(
        "%s is unable to match atom stereo in the target (%s) for patterns with atom stereo, call "
        "QZPrepareSearch on the target first",
        caller, title);
  if (!matcher.GetStereoBonds().empty() && BondStereoUnperceived(target))
    handler.Warning(
        "%s is unable to match bond stereo in the target (%s) for patterns with bond stereo, call "
        "QZPrepareSearch on the target first",
        caller, title);
  if (matcher.UsesHybridization() && !target.IsPerceived(PerceivedFlag::Hybridization))
    handler.Warning(
        "%s is unable to match unset hybridization in the target (%s) for patterns with set hybridization, "
        "call QZPrepareSearch on the target first",
        caller, title);
  // The hydrogen warnings concern a query that uses just one form, hydrogen atoms or hydrogen
  // counts. A query with both or neither leaves here, so at most one of the two warnings below is
  // printed.
  if (!matcher.GetHydrogenWarnings() || matcher.NamesHydrogen() == matcher.UsesHydrogenCounts()) return;

  bool hydrogenAtom = false;
  bool implicitHydrogen = false;
  // The scan ends as soon as both forms of hydrogen have been seen. A target that has both gets no
  // warning.
  if (target.AnyAtom([&](const QZAtomBase& atom) {
        if (atom.GetAtomicNum() == 1) hydrogenAtom = true;
        if (atom.GetImplicitHCount() != 0) implicitHydrogen = true;
        return hydrogenAtom && implicitHydrogen;
      }))
    return;
  if (!hydrogenAtom && !implicitHydrogen) return;  // no hydrogens at all: nothing to miss
  // An example is a query that names a hydrogen atom, searched in a target whose hydrogens are all
  // implicit counts.
  if (matcher.NamesHydrogen() && !hydrogenAtom)
    handler.Warning(
        "%s is unable to match implicit hydrogen(s) in the target (%s) for patterns with explicit "
        "hydrogen(s), suppress the hydrogens of the query or call QZAddExplicitHydrogens on the target first",
        caller, title);
  if (matcher.UsesHydrogenCounts() && !implicitHydrogen)
    handler.Warning(
        "%s is unable to match explicit hydrogen(s) in the target (%s) for patterns with implicit "
        "hydrogen(s), add explicit hydrogens to the query or call QZSuppressHydrogens on the target first",
        caller, title);
}

}  // namespace

// Repeats the query-side conditions of Warn without needing a target. Keep the two in step: a
// condition added to Warn but not here would make this answer false for a matcher that can warn.
bool QZSubSearchImpl::ComputeMayWarn() const noexcept {
  return !stereoAtoms_.empty() || !stereoBonds_.empty() || usesHybridization_ ||
         (hydrogenWarnings_ && namesHydrogen_ != usesHydrogenCounts_);
}

void QZSubSearchImpl::WarnUnpreparedTarget(const QZMolBase& target, const char* caller) const {
  Warn(*this, WarnedTarget(target), caller);
}

// The part must consist of whole components, since its bonds are found from their begin atoms. The
// view made here lasts only for this call, so the caller's span need not outlive it.
void QZSubSearchImpl::WarnUnpreparedPart(const QZMolBase& target, std::span<const QZAtomBase* const> part,
                                         const char* caller) const {
  Warn(*this, WarnedTarget(target, part), caller);
}

}  // namespace QZChem
