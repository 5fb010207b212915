/*
 * Gives the abstract atom its default behaviour, built on the few values that a molecule kind must
 * supply. Counts and neighbour tests walk the live bonds through one shared helper, while less
 * common properties live in the atom's tagged data. Hydrogens may be bonded atoms or just an
 * implicit count, so the total figures add both. The calls between methods are virtual, so
 * overriding one, such as the hydrogen test, also changes the results built on it.
 */
#include "chem/model/atom.h"

#include <memory>
#include <mutex>

#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

namespace {

void WarnOnce(std::once_flag& flag, const char* text) {
  // The text is passed as an argument to "%s", so a percent sign in it is not taken as a format.
  // call_once keeps the warning single even when several threads arrive together.
  std::call_once(flag, [text] { QZSystem::QZGlobalErrorHandler.Warning("%s", text); });
}

// Each deprecated method has its own flag, so one warning does not silence the others.
std::once_flag getAxialWarned;
std::once_flag setAxialWarned;
std::once_flag alphaBetaWarned;

// Calls visit(neighbour, bond) for the atom's live bonds until visit answers false.
template <class Visit>
void ForEachBond(const QZAtomBase& atom, Visit visit) {
  // GetBonds hands over a new iterator; the unique_ptr frees it on the early return too.
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZBondBase* bond = bonds->Target();
    if (!visit(bond->GetNbr(&atom), bond)) return;
  }
}

}  // namespace

bool QZAtomBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZAtomBase> || QZSystem::QZBase::IsBaseType(id);
}

bool QZAtomBase::SetInRing(bool inRing) { return SetData<bool>(QZSystem::QZTagInRing, inRing); }

bool QZAtomBase::SetChiral(bool chiral) {
  // A missing flag reads as not chiral, so clearing a flag that was never set stores nothing.
  if (chiral || HasData(QZSystem::QZTagChiral)) SetData<bool>(QZSystem::QZTagChiral, chiral);
  return true;
}

bool QZAtomBase::SetAxial(bool) {
  WarnOnce(setAxialWarned, "SetAxial method of the QZAtomBase class is deprecated");
  return false;
}

// The role is stored as an int item, so GetRxnRole must read it as int and cast back.
bool QZAtomBase::SetRxnRole(unsigned role) {
  return SetData<int>(QZSystem::QZTagRxnRole, static_cast<int>(role));
}

bool QZAtomBase::SetRadius(double radius) { return SetData<double>(QZSystem::QZTagRadius, radius); }

bool QZAtomBase::GetAxial() const {
  WarnOnce(getAxialWarned, "GetAxial method of the QZAtomBase class is deprecated");
  return false;
}

unsigned QZAtomBase::GetRxnRole() const { return static_cast<unsigned>(GetData<int>(QZSystem::QZTagRxnRole)); }

unsigned QZAtomBase::GetValence() const { return GetImplicitHCount() + GetExplicitValence(); }

// Sums bond orders, leaving out bonds to hydrogen atoms; a bond without a neighbour counts as
// heavy. A carbon with a double bond to oxygen, a single bond to carbon and one to a hydrogen atom
// gives 2 + 1 = 3, where GetExplicitValence gives 4.
unsigned QZAtomBase::GetHvyValence() const {
  unsigned valence = 0;
  ForEachBond(*this, [&](const QZAtomBase* nbr, const QZBondBase* bond) {
    if (nbr == nullptr || !nbr->IsHydrogen()) valence += bond->GetOrder();
    return true;
  });
  return valence;
}

unsigned QZAtomBase::GetDegree() const { return GetImplicitHCount() + GetExplicitDegree(); }

// Counts bonds rather than orders, so the same carbon gives 2.
unsigned QZAtomBase::GetHvyDegree() const {
  unsigned degree = 0;
  ForEachBond(*this, [&](const QZAtomBase* nbr, const QZBondBase*) {
    if (nbr == nullptr || !nbr->IsHydrogen()) ++degree;
    return true;
  });
  return degree;
}

unsigned QZAtomBase::GetExplicitValence() const {
  unsigned valence = 0;
  ForEachBond(*this, [&](const QZAtomBase*, const QZBondBase* bond) {
    valence += bond->GetOrder();
    return true;
  });
  return valence;
}

unsigned QZAtomBase::GetExplicitHCount() const {
  unsigned count = 0;
  ForEachBond(*this, [&](const QZAtomBase* nbr, const QZBondBase*) {
    // A missing neighbour is not a hydrogen here but is heavy in GetHvyDegree, so by default the
    // two counts together cover each live bond exactly once.
    if (nbr != nullptr && nbr->GetAtomicNum() == 1) ++count;
    return true;
  });
  return count;
}

unsigned QZAtomBase::GetTotalHCount() const { return GetImplicitHCount() + GetExplicitHCount(); }

QZBondBase* QZAtomBase::GetBond(const QZAtomBase* neighbour) const {
  QZBondBase* found = nullptr;
  ForEachBond(*this, [&](const QZAtomBase* nbr, QZBondBase* bond) {
    // Neighbours are compared by address. Returning true moves on to the next bond, and false ends
    // the walk at the first match.
    if (nbr != neighbour) return true;
    found = bond;
    return false;
  });
  return found;
}

double QZAtomBase::GetRadius() const { return GetData<double>(QZSystem::QZTagRadius); }

bool QZAtomBase::IsHydrogen() const { return GetAtomicNum() == 1; }

bool QZAtomBase::IsHetero() const {
  const unsigned n = GetAtomicNum();
  return n != 1 && n != 6;
}

bool QZAtomBase::IsPolarHydrogen() const {
  if (GetAtomicNum() != 1) return false;
  bool polar = false;
  ForEachBond(*this, [&](const QZAtomBase* nbr, const QZBondBase*) {
    // Each bond overwrites the flag, so the walk must stop at the first hetero neighbour or a
    // later bond could reset it. A wildcard neighbour makes the hydrogen polar as well.
    polar = nbr != nullptr && nbr->IsHetero();
    return !polar;
  });
  return polar;
}

bool QZAtomBase::IsCarbon() const { return GetAtomicNum() == 6; }
bool QZAtomBase::IsNitrogen() const { return GetAtomicNum() == 7; }
bool QZAtomBase::IsOxygen() const { return GetAtomicNum() == 8; }

bool QZAtomBase::IsHalogen() const { return QZIsHalogenElement(GetAtomicNum()); }
bool QZAtomBase::IsMetal() const { return QZIsMetalElement(GetAtomicNum()); }
bool QZAtomBase::IsSulfur() const { return GetAtomicNum() == 16; }
bool QZAtomBase::IsPhosphorus() const { return GetAtomicNum() == 15; }

bool QZAtomBase::IsConnected(const QZAtomBase* atom) const {
  bool connected = false;
  ForEachBond(*this, [&](const QZAtomBase* nbr, const QZBondBase*) {
    connected = nbr == atom;
    return !connected;
  });
  return connected;
}

bool QZAtomBase::IsChiral() const { return GetData<bool>(QZSystem::QZTagChiral); }

// An aromatic atom, or one bonded by a single bond to an atom that carries unsaturation
// towards a third atom (a bond of order other than 1, or aromatic). Without includePS a
// phosphorus or sulfur at that third place does not count.
bool QZAtomBase::HasAlphaBetaUnsat(bool includePS) const {
  WarnOnce(alphaBetaWarned,
           "HasAlphaBetaUnsat method of the QZAtomBase class is deprecated use QZHasAlphaBetaUnsat "
           "predicate instead");
  if (IsAromatic()) return true;
  bool found = false;
  ForEachBond(*this, [&](const QZAtomBase* alpha, const QZBondBase* bond) {
    // Only single bonds lead on to the second walk; returning true here skips to the next bond of
    // this atom.
    if (bond->GetOrder() != 1 || alpha == nullptr) return true;
    ForEachBond(*alpha, [&](const QZAtomBase* beta, const QZBondBase* next) {
      // Skips the bond that leads back to this atom.
      if (beta == this) return true;
      if (!includePS && beta != nullptr && (beta->GetAtomicNum() == 15 || beta->GetAtomicNum() == 16))
        return true;
      // An aromatic bond counts even when its stored order is 1. For a methyl carbon next to a
      // carbonyl carbon, the bond on to oxygen has order 2, so the search succeeds.
      if (next->GetOrder() == 1 && !next->IsAromatic()) return true;
      found = true;
      return false;
    });
    // The inner false ended only the walk around alpha; this ends the outer one.
    return !found;
  });
  return found;
}

}  // namespace QZChem
