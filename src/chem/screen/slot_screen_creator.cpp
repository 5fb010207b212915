/*
 * Runs a derived creator's Screen on a molecule or a query and returns whether the screen is valid
 * afterwards. Both paths bind the screen to the creator's type first and then go through a target
 * that is handed to Screen; the molecule path also supplies the bits a carbon grid must not get.
 */
#include "chem/screen/slot_screen_creator.h"

#include <utility>

#include "chem/screen/screen_groups.h"
#include "chem/screen/screen_prepare.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {

QZSlotScreenCreator::QZSlotScreenCreator(std::int32_t typeId, std::int32_t bitCount,
                                         std::span<const std::int32_t> permutation, std::string name,
                                         const std::string& version, std::vector<std::size_t> neverSetSlots)
    : QZSubSearchScreenCreatorBase(typeId, bitCount, 0, 0, permutation, std::move(name), version),
      slots(static_cast<std::size_t>(bitCount)),
      neverSetSlots_(std::move(neverSetSlots)) {}

bool QZSlotScreenCreator::PrepareMolecule(QZMolBase& mol) const { return QZScreenPrepareMolecule(mol); }

bool QZSlotScreenCreator::ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const {
  screen.SetScreenType(&GetScreenType());
  // GridClearBits goes in as a callable, so its walk over the whole layout runs when it is called,
  // not here.
  QZScreenMoleculeTarget(
      screen, mol, [this] { return GridClearBits(); },
      [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

bool QZSlotScreenCreator::ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const {
  screen.SetScreenType(&GetScreenType());
  QZScreenQueryTarget(query, [&](const QZScreenTarget& target) { Screen(screen, target); });
  return screen.IsValid();
}

std::vector<std::int32_t> QZSlotScreenCreator::GridClearBits() const {
  std::vector<std::int32_t> clear;
  // A slot listed here has to be registered: otherwise Bit gives 0, and bit 0 would be cleared in
  // its place.
  for (const std::size_t s : neverSetSlots_) clear.push_back(slots.Bit(s));
  const QZScreenBitLayout& layout = GetBitLayout();
  // With 896 bits and 876 registered features this loop adds 20 bits.
  for (std::int32_t bit = 0; bit < GetScreenType().GetNumBits(); ++bit)
    if (layout.GetDescription(bit).empty()) clear.push_back(bit);
  return clear;
}

}  // namespace QZChem
