#pragma once
// QZSlotScreenCreator: what the creators of the system's three screen types share. Their
// fixed features live in slots (QZScreenSlots) described and registered by their tables;
// molecules are prepared alike; and ScreenMolecule and ScreenQuery bind the screen to the
// type and run the creator's one computation, Screen, on the molecule or on the query.
// A molecule the ring searches skip (a carbon grid) cannot be counted: it gets every bit
// of a feature the creator can set, all but those of the slots it never sets and the bits
// that belong to no feature.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chem/screen/screen_creator.h"
#include "chem/screen/screen_slots.h"

namespace QZChem {

class QZScreenTarget;

class QZSlotScreenCreator : public QZSubSearchScreenCreatorBase {
 public:
  bool PrepareMolecule(QZMolBase& mol) const final;
  bool ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const final;
  bool ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const final;

  // The bit of each fixed feature by its slot; 0 for a slot without one.
  const std::vector<std::int32_t>& GetSlotBits() const noexcept { return slots.Bits(); }

 protected:
  // As QZSubSearchScreenCreatorBase, without hash ranges; one slot per bit, and the slots
  // no computation sets.
  QZSlotScreenCreator(std::int32_t typeId, std::int32_t bitCount, std::span<const std::int32_t> permutation,
                      std::string name, const std::string& version, std::vector<std::size_t> neverSetSlots);

  // Every step of the screen, on the molecule side or the query side.
  virtual void Screen(QZSubSearchScreen& screen, const QZScreenTarget& target) const = 0;

  QZScreenSlots slots;

 private:
  // The bits a carbon grid does not get.
  std::vector<std::int32_t> GridClearBits() const;

  const std::vector<std::size_t> neverSetSlots_;
};

}  // namespace QZChem
