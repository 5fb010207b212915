#pragma once
// QZSMARTSSubSearchScreenCreator: the creator of screen type 3, "SMARTS SubSearch Screen",
// 896 bits. It accepts most of SMARTS, recursive SMARTS included, and screens by carbon
// and saturated fragments, ring systems and rings of 3 to 30 atoms with their elements,
// ring substitution and exocyclic bonds, bond, charge and element counts, and element
// paths and environments of two to six atoms.
//
// Contract: molecules are prepared by PrepareMolecule and queries accepted by
// CanScreenQuery and prepared by PrepareQuery before they are screened; then, whenever the
// toolkit's matcher finds the query in the molecule, every bit of the query's screen is in
// the molecule's screen.
//
// The constructor registers 876 features in a fixed order (smarts_screen_table.cpp); with
// QZSMARTSScreenBitPermutation that order is the bit format of every stored SMARTS screen.
// The last 20 entries of the table are never reached: their bits are clear in every
// screen of this type. The table also gives the thresholds of the fixed features' slots;
// the computation hands its counts to them by slot. Once built the creator is only read.

#include <cstdint>
#include <memory>
#include <vector>

#include "chem/screen/screen_pattern.h"
#include "chem/screen/screen_setter.h"
#include "chem/screen/slot_screen_creator.h"

namespace QZChem {

class QZScreenTarget;

class QZSMARTSSubSearchScreenCreator final : public QZSlotScreenCreator {
 public:
  QZSMARTSSubSearchScreenCreator();

  bool CanScreenQuery(const QZQMolBase& query, const char* messageHead) const override;
  bool PrepareQuery(QZQMolBase& query) const override;

 private:
  friend struct QZSMARTSScreenTableAccess;  // the feature table's tests

  // Every step of the screen (slots 0 to 182), on the molecule side or the query side.
  void Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const override;
  // The group steps, each once for both sides (the target says which). The side flag of
  // those that take one is true on the molecule side: where counts cannot be trusted the
  // molecule then gets the bits outright, a query none.
  void ScreenFiveMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenSixMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenMediumRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;
  void ScreenThreeAtomPaths(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;

  // Ring topology.
  QZScreenPatternList fusedRingPatterns;
  QZScreenPatterns ringFrameworkPatterns;
  // The common rings of three to six atoms (counted only), for each size's uncommon bit.
  QZScreenPatterns commonRing3Patterns;
  QZScreenPatterns commonRing4Patterns;
  QZScreenPatterns commonRing5Patterns;
  QZScreenPatterns commonRing6Patterns;
  // Ring substitution: per family a counted general pattern, its split's common and
  // uncommon patterns, and the atom patterns.
  std::unique_ptr<QZMultiScreenPattern> orto5Pattern;
  QZScreenPatterns orto5CommonPatterns;
  QZScreenPatterns orto5UncommonPatterns;
  QZScreenPatterns orto5AtomPatterns;
  std::unique_ptr<QZMultiScreenPattern> meta5Pattern;
  QZScreenPatterns meta5CommonPatterns;
  QZScreenPatterns meta5UncommonPatterns;
  QZScreenPatterns meta5AtomPatterns;
  std::unique_ptr<QZMultiScreenPattern> orto6Pattern;
  QZScreenPatterns orto6CommonPatterns;
  QZScreenPatterns orto6UncommonPatterns;
  QZScreenPatterns orto6AtomPatterns;
  std::unique_ptr<QZMultiScreenPattern> meta6Pattern;
  QZScreenPatterns meta6CommonPatterns;
  QZScreenPatterns meta6UncommonPatterns;
  QZScreenPatterns meta6AtomPatterns;
  std::unique_ptr<QZMultiScreenPattern> para6Pattern;
  QZScreenPatterns para6CommonPatterns;
  QZScreenPatterns para6UncommonPatterns;
  QZScreenPatterns para6AtomPatterns;
  QZMultiScreenPatterns ringExoPatterns;
  // Counted features; each gate's count decides whether the list after it runs.
  QZScreenSetters bondSetters;
  QZScreenSetters chargeSetters;
  QZScreenSetters carbonSetters;
  std::unique_ptr<QZScreenSetterBase> nitrogenGate;
  QZScreenSetters nitrogenSetters;
  std::unique_ptr<QZScreenSetterBase> oxygenGate;
  QZScreenSetters oxygenSetters;
  std::unique_ptr<QZScreenSetterBase> sulphurGate;
  QZScreenSetters sulphurSetters;
  std::unique_ptr<QZScreenSetterBase> phosphorusGate;
  QZScreenSetters phosphorusSetters;
  std::unique_ptr<QZScreenSetterBase> halideGate;
  QZScreenSetters halogenSetters;
  QZScreenSetters elementSetters;
  // Element environments.
  QZScreenPatterns nitrogenPatterns;
  QZScreenPatterns oxygenPatterns;
  QZScreenPatterns sulphurPatterns;
  std::unique_ptr<QZScreenSetterBase> noGate;
  QZScreenSetters noSetters;
  std::unique_ptr<QZScreenSetterBase> osGate;
  QZScreenSetters osSetters;
  std::unique_ptr<QZScreenSetterBase> nosGate;
  QZScreenSetters nosSetters;
  QZScreenPatterns noPatterns;
  QZScreenPatterns nsPatterns;
  QZScreenPatterns osPatterns;
  QZScreenPatterns poPatterns;
  QZScreenPatterns nosPatterns;
  QZScreenPatterns halidePatterns;
  // Chains of three atoms (also the common patterns of their split) and four.
  QZScreenPatterns propanePatterns;
  QZScreenPatterns propaneUncommonPatterns;
  QZScreenPatterns butanePatterns;
};

}  // namespace QZChem
