#pragma once
// QZMDLSubSearchScreenCreator: the creator of screen type 2, "MDL SubSearch Screen", 896
// bits. It accepts queries with or- and not-combinations, element lists, mass, charge,
// hydrogen counts, degrees and ring bond counts, but no atom aromaticity, and screens them
// by fragments, ring sizes and their contents, ring substitution, exocyclic bonds, element
// counts and small element environments.
//
// Contract: molecules are prepared by PrepareMolecule and queries accepted by
// CanScreenQuery and prepared by PrepareQuery before they are screened; then, whenever the
// toolkit's matcher finds the query in the molecule, every bit of the query's screen is in
// the molecule's screen.
//
// The constructor registers the 893 features in a fixed order (mdl_screen_table.cpp); with
// QZMDLScreenBitPermutation that order is the bit format of every stored MDL screen. The
// table also gives the thresholds of the fixed features' slots; the computation hands its
// counts to them by slot. Once built the creator is only read.

#include <cstdint>
#include <memory>
#include <vector>

#include "chem/screen/screen_pattern.h"
#include "chem/screen/screen_setter.h"
#include "chem/screen/slot_screen_creator.h"

namespace QZChem {

class QZScreenTarget;

class QZMDLSubSearchScreenCreator final : public QZSlotScreenCreator {
 public:
  QZMDLSubSearchScreenCreator();

  bool CanScreenQuery(const QZQMolBase& query, const char* messageHead) const override;
  // The query graph takes the elements, orders and aromaticity its expressions fix, and its
  // rings; its bonds also fix the aromaticity of their atoms where they can
  // (QZScreenPrepareAromaticQueryGraph), and every match puts atoms and bonds fixed aromatic
  // on rings, which the graph's ring marks then say.
  bool PrepareQuery(QZQMolBase& query) const override;

 private:
  // Every step of the screen (slots 0 to 412), on the molecule side or the query side.
  void Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const override;
  // The group steps, each once for both sides (the target says which). The side flag of
  // the centres is true on the molecule side: with a three-membered ring the molecule then
  // gets the uncommon and rare bits outright, a query none.
  void ScreenSaturatedFragments(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenThreeMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenFourMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenFiveMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenSixMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenExocyclicBonds(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenNitrogenAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenOxygenAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenSulfurAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenPhosphorusAtoms(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenNonCarbonNeighbourhoods(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenNitrogenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenNitrogenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenTertiaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;
  void ScreenQuaternaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;

  // Ring topology.
  QZScreenPatternList fusedRingPatterns;
  QZScreenPatterns ringFrameworkPatterns;
  // Count-only: the common rings of 3 to 6 atoms, for the uncommon bits.
  QZScreenPatterns commonRing3Patterns;
  QZScreenPatterns commonRing4Patterns;
  QZScreenPatterns commonRing5Patterns;
  QZScreenPatterns commonRing6Patterns;
  QZScreenPatterns ringPatterns;
  // Counted features; each gated list runs only when its gate counts one.
  std::unique_ptr<QZScreenSetterBase> halideGate;
  QZScreenSetters halogenSetters;
  QZScreenSetters elementSetters;
  std::unique_ptr<QZScreenSetterBase> noGate;
  QZScreenSetters noSetters;
  std::unique_ptr<QZScreenSetterBase> osGate;
  QZScreenSetters osSetters;
  std::unique_ptr<QZScreenSetterBase> nosGate;
  QZScreenSetters nosSetters;
  // Element environments.
  QZScreenPatterns carbonPatterns;
  QZScreenPatterns nitrogenPatterns;
  QZScreenPatterns oxygenPatterns;
  QZScreenPatterns sulphurPatterns;
  QZScreenPatterns noPatterns;
  QZScreenPatterns nsPatterns;
  QZScreenPatterns osPatterns;
  QZScreenPatterns poPatterns;
  QZScreenPatterns nosPatterns;
  QZScreenPatterns halidePatterns;
  // Branch centres and three-atom paths, with the count-only patterns of their splits.
  QZScreenPatterns tertiaryPatterns;
  QZScreenPatterns tertiaryCommonPatterns;
  QZScreenPatterns tertiaryUncommonPatterns;
  QZScreenPatterns quaternaryPatterns;
  QZScreenPatterns quaternaryCommonPatterns;
  QZScreenPatterns quaternaryUncommonPatterns;
  QZScreenPatterns pathCommonPatterns;
  QZScreenPatterns pathUncommonPatterns;
};

}  // namespace QZChem
