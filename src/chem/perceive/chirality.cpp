#include "chem/perceive/chirality.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/canon_hydrogens.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/hybridization.h"
#include "chem/perceive/rings.h"
#include "system/stack_array.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

// Double bonds in rings up to this size are held cis by the ring.
constexpr unsigned kLargestFixingRing = 7;

// Elements below fluorine cannot be stereocentres with a double bond; sulfur and
// phosphorus (sulfoxides, phosphine oxides) can.
constexpr unsigned kFirstDoubleBondedCentre = 9;

// Whether the values hold no two equal ones (sorts them).
bool AllDistinct(std::vector<unsigned>& values) {
  std::sort(values.begin(), values.end());
  return std::adjacent_find(values.begin(), values.end()) == values.end();
}

// Two or more hydrogens rule a centre out unless an explicit isotopic hydrogen tells
// them apart (a CHD centre) and at most one of them is implicit.
bool HydrogensAllowCentre(const QZAtomBase& atom) {
  if (atom.GetTotalHCount() < 2) return true;
  if (atom.GetImplicitHCount() >= 2) return false;
  bool isotopic = false;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid() && !isotopic; nbrs->Next())
    isotopic = nbrs->Target()->GetAtomicNum() == 1 && nbrs->Target()->GetIsotope() != 0;
  return isotopic;
}

enum class CentreAnswer { No, Yes, Unchanged };

// The tetrahedral-centre answer of one atom; `classes` is scratch.
CentreAnswer StereocentreAnswer(const QZAtomBase& atom, bool carbonOnly, std::vector<unsigned>& classes) {
  const unsigned z = atom.GetAtomicNum();
  if (carbonOnly && z != 6) return CentreAnswer::No;
  const unsigned degree = atom.GetDegree();
  if (z == 1 || atom.IsAromatic() || degree <= 2) return CentreAnswer::No;
  if (!HydrogensAllowCentre(atom)) return CentreAnswer::No;
  if (QZAtomHybridizationFromGraph(atom) != 3) return CentreAnswer::No;
  // A secondary amine nitrogen: its mark is whatever a reader or the caller set.
  if (z == 7 && degree == 3 && atom.GetTotalHCount() == 1) return CentreAnswer::Unchanged;
  classes.clear();
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    if (z < kFirstDoubleBondedCentre && bond->GetOrder() == 2) return CentreAnswer::No;
    const QZAtomBase* nbr = bond->GetNbr(&atom);
    classes.push_back(nbr != nullptr ? nbr->GetSymmetryClass() : 0);
  }
  return AllDistinct(classes) ? CentreAnswer::Yes : CentreAnswer::No;
}

bool IsPlainHydrogen(const QZAtomBase& atom) {
  return atom.GetAtomicNum() == 1 && atom.GetFormalCharge() == 0 && atom.GetIsotope() == 0 && atom.GetValence() == 1;
}

// An end of a double bond that can carry cis/trans stereo: two or three connections
// (implicit hydrogens counted), at most one implicit hydrogen, no other multiple bond and
// at most one hydrogen in all (plain explicit ones across single bonds counted).
bool StereoEndQualifies(const QZAtomBase& end) {
  const unsigned implicitH = end.GetImplicitHCount();
  if (implicitH > 1) return false;
  unsigned connections = implicitH, multiple = 0, hydrogens = implicitH;
  std::unique_ptr<QZBondIter> bonds(end.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    ++connections;
    if (bond->GetOrder() != 1) {
      ++multiple;
      continue;
    }
    const QZAtomBase* nbr = bond->GetNbr(&end);
    if (nbr != nullptr && IsPlainHydrogen(*nbr)) ++hydrogens;
  }
  return connections >= 2 && connections <= 3 && multiple <= 1 && hydrogens <= 1;
}

// An end with two other neighbours whose first and last (in bond order, the double bond
// left out) share a class: swapping them changes nothing.
bool EndHasTwinNeighbours(const QZAtomBase& end, const QZBondBase& doubleBond) {
  if (end.GetExplicitDegree() < 3) return false;
  const QZAtomBase* first = nullptr;
  const QZAtomBase* last = nullptr;
  std::unique_ptr<QZBondIter> bonds(end.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    if (bond == &doubleBond) continue;
    const QZAtomBase* nbr = bond->GetNbr(&end);
    if (first == nullptr) first = nbr;
    last = nbr;
  }
  return first != nullptr && last != nullptr && first->GetSymmetryClass() == last->GetSymmetryClass();
}

bool IsStereoDoubleBond(const QZBondBase& bond) {
  // An aromatic ring's Kekulé double bond is no double bond of its own, even in a
  // macrocycle too large for the ring-size test (porphyrins, annulenes).
  if (bond.GetOrder() != 2 || bond.IsAromatic()) return false;
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr || !StereoEndQualifies(*begin) || !StereoEndQualifies(*end)) return false;
  if (bond.IsInRing()) {
    const unsigned size = QZBondSmallestRingSize(bond);
    if (size != 0 && size <= kLargestFixingRing) return false;
  }
  return !EndHasTwinNeighbours(*begin, bond) && !EndHasTwinNeighbours(*end, bond);
}

// A ring atom that could take its configuration from the ring: see QZGetRingStereoAtoms.
bool IsRingStereoCandidate(const QZAtomBase& atom, std::vector<unsigned>& others) {
  if (!atom.IsInRing() || atom.IsChiral() || atom.GetTotalHCount() >= 2) return false;
  const unsigned z = atom.GetAtomicNum();
  const unsigned degree = atom.GetDegree();
  if (!((z == 16 && degree == 3) || ((z == 6 || z == 15) && degree == 4))) return false;
  unsigned ringNbrs = 0;
  unsigned ringClass = 0;
  others.clear();
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    const QZAtomBase* nbr = bond->GetNbr(&atom);
    const unsigned cls = nbr != nullptr ? nbr->GetSymmetryClass() : 0;
    if (!bond->IsInRing()) {
      others.push_back(cls);
    } else if (++ringNbrs == 1) {
      ringClass = cls;
    } else if (ringNbrs > 2 || cls != ringClass) {
      return false;
    }
  }
  if (ringNbrs != 2 || others.empty() || others.size() > 2) return false;
  return others.size() == 1 || others[0] != others[1];
}

}  // namespace

bool QZPerceiveSymmetryClasses(QZMolBase& mol, bool loadImplicitOnly, bool topological) {
  if (mol.NumAtoms() == 0) return false;
  QZCanonRanking state(mol);
  if (loadImplicitOnly)
    QZCanonLoadImplicitHCounts(state);
  else
    QZCanonFoldExplicitHydrogens(state, true, false, false);
  {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) atoms->Target()->SetSymmetryClass(0);
  }
  state.AddAtomsInState();
  if (topological)
    QZCanonRankAtomsTopological(state);
  else
    QZCanonRankAtomsWithIsotopes(state);
  state.ReleaseRingProfiles();
  // Each atom gets the 1-based order position of its class's head.
  QZAtomBase* const* order = state.Order();
  unsigned current = 0;
  for (std::uint32_t pos = 0; pos < state.NumOrdered(); ++pos) {
    if (state.AtomRecord(*order[pos]).classSize != 0) current = pos + 1;
    order[pos]->SetSymmetryClass(current);
  }
  return true;
}

bool QZPerceiveChirality(QZMolBase& mol, bool carbonOnly) {
  if (mol.IsPerceived(PerceivedFlag::Chirality)) return true;
  if (!mol.IsPerceived(PerceivedFlag::Aromaticity)) QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true);
  // Ring sizes are read from the stored ring flags (an aromaticity model of none leaves
  // them unperceived).
  QZAssignRingFlags(mol);
  const bool hasAtoms = QZPerceiveSymmetryClasses(mol, false, false);
  mol.SetPerceived(PerceivedFlag::Chirality, true);
  if (!hasAtoms) return true;

  std::vector<unsigned> classes;
  {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZAtomBase* atom = atoms->Target();
      const CentreAnswer answer = StereocentreAnswer(*atom, carbonOnly, classes);
      if (answer != CentreAnswer::Unchanged) atom->SetChiral(answer == CentreAnswer::Yes);
    }
  }
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) bonds->Target()->SetChiral(IsStereoDoubleBond(*bonds->Target()));
  return true;
}

QZAtomIter* QZGetRingStereoAtoms(QZMolBase& mol) {
  QZPerceiveChirality(mol, false);
  std::vector<QZAtomBase*> candidates;
  std::vector<unsigned> others;
  {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (IsRingStereoCandidate(*atoms->Target(), others)) candidates.push_back(atoms->Target());
  }
  std::vector<QZAtomBase*> kept;
  if (candidates.size() >= 2) {
    const unsigned bound = mol.GetMaxAtomIdx();
    QZSystem::QZStackArray<int> systems(bound);
    QZDetermineRingSystems(mol, systems.data());
    const QZInSamePart sameSystem(systems.data(), bound, true);
    for (QZAtomBase* atom : candidates)
      if (std::any_of(candidates.begin(), candidates.end(),
                      [&](const QZAtomBase* other) { return other != atom && sameSystem(*atom, *other); }))
        kept.push_back(atom);
  }
  return new QZSystem::QZVectorPtrCacheIter<QZAtomBase>(std::move(kept));
}

}  // namespace QZChem
