#pragma once
// QZMoleculeSubSearchScreenCreator: the creator of screen type 1, "Molecule SubSearch
// Screen", 768 bits. It screens queries whose atoms all fix an element and whose bonds all
// fix an order or aromaticity, by ring sizes and ring systems, carbon fragments, ring
// substitution, element counts and small element environments.
//
// Contract: molecules are prepared by PrepareMolecule and queries accepted by
// CanScreenQuery and prepared by PrepareQuery before they are screened; then, whenever the
// toolkit's matcher finds the query in the molecule, every bit of the query's screen is in
// the molecule's screen.
//
// The constructor registers the 768 features in a fixed order (molecule_screen_table.cpp);
// with QZMoleculeScreenBitPermutation that order is the bit format of every stored
// Molecule screen. The table also gives the thresholds of the fixed features' slots; the
// computation hands its counts to them by slot. Once built the creator is only read.

#include <cstdint>
#include <memory>
#include <vector>

#include "chem/screen/screen_pattern.h"
#include "chem/screen/screen_setter.h"
#include "chem/screen/slot_screen_creator.h"

namespace QZChem {

class QZScreenTarget;

class QZMoleculeSubSearchScreenCreator final : public QZSlotScreenCreator {
 public:
  QZMoleculeSubSearchScreenCreator();

  bool CanScreenQuery(const QZQMolBase& query, const char* messageHead) const override;
  // The query is strengthened for screening; then its graph takes the elements, orders and
  // aromaticity its expressions fix, and its rings; its bonds also fix the aromaticity of
  // their atoms where they can (QZScreenPrepareAromaticQueryGraph), and every match puts
  // atoms and bonds fixed aromatic on rings, which the graph's ring marks then say.
  bool PrepareQuery(QZQMolBase& query) const override;

 private:
  // Every step of the screen (slots 0 to 139), on the molecule side or the query side.
  void Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const override;
  // The group steps, each once for both sides (the target says which). The side flag of
  // those that take one is true on the molecule side: where a count cannot be trusted the
  // molecule then gets the bits outright, a query none.
  void ScreenFiveMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenSixMemberedRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenLargeRings(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenRingSubstitution(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;
  void ScreenCarbonGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenNitrogenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenSulfurGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenNitrogenOxygenGroups(QZSubSearchScreen& screen, const QZScreenTarget& target) const;
  void ScreenTertiaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;
  void ScreenQuaternaryCentres(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;
  void ScreenThreeAtomPaths(QZSubSearchScreen& screen, const QZScreenTarget& target, bool side) const;

  // Ring topology.
  QZScreenPatternList fusedRingPatterns;
  QZScreenPatterns ringFrameworkPatterns;
  // Five- and six-membered rings: each a counted general pattern, the common patterns and
  // the uncommon ones (counted only) of its uncommon/rare split.
  std::unique_ptr<QZMultiScreenPattern> ring5Pattern;
  QZScreenPatterns ring5CommonPatterns;
  QZScreenPatterns ring5UncommonPatterns;
  std::unique_ptr<QZMultiScreenPattern> aromatic5Pattern;
  QZScreenPatterns aromatic5CommonPatterns;
  QZScreenPatterns aromatic5UncommonPatterns;
  std::unique_ptr<QZMultiScreenPattern> saturated5Pattern;
  QZScreenPatterns saturated5CommonPatterns;
  QZScreenPatterns saturated5UncommonPatterns;
  std::unique_ptr<QZMultiScreenPattern> ring6Pattern;
  QZScreenPatterns ring6CommonPatterns;
  QZScreenPatterns ring6UncommonPatterns;
  std::unique_ptr<QZMultiScreenPattern> aromatic6Pattern;
  QZScreenPatternList aromatic6CommonPatterns;  // the counted benzene pattern first
  QZScreenPatterns aromatic6UncommonPatterns;
  std::unique_ptr<QZMultiScreenPattern> saturated6Pattern;
  QZScreenPatterns saturated6CommonPatterns;
  QZScreenPatterns saturated6UncommonPatterns;
  QZScreenPatterns aliphatic6Patterns;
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
  // Counted features; the halogen setters run only when the halide gate counts one.
  QZScreenSetters bondSetters;
  QZScreenSetters chargeSetters;
  std::unique_ptr<QZScreenSetterBase> halideGate;
  QZScreenSetters halogenSetters;
  QZScreenSetters elementSetters;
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
  // Branch centres and chains, with the counted-only patterns of their splits.
  QZScreenPatterns tertiaryPatterns;
  QZScreenPatterns tertiaryCommonPatterns;
  QZScreenPatterns tertiaryUncommonPatterns;
  QZScreenPatterns quaternaryPatterns;
  QZScreenPatterns quaternaryCommonPatterns;
  QZScreenPatterns quaternaryUncommonPatterns;
  QZScreenPatterns ethaneCommonPatterns;
  QZScreenPatterns ethaneUncommonPatterns;
  QZScreenPatterns propanePatterns;  // also the common patterns of the three-atom split
  QZScreenPatterns propaneUncommonPatterns;
  QZScreenPatterns butanePatterns;
};

}  // namespace QZChem
