#pragma once
// QZSearchTargetData: what the searches read of one target molecule, listed once by a
// QZSearchTargetScope (chem/search/search_target.h): its live atoms in target order, the
// same atoms grouped by element, each atom's live bonds with the atom across them (in the
// atom's bond order) with the flags of both, and counts of atom classes for the matcher's prefilter. The lists
// are those the searches would make themselves, in the same order, so a search that reads
// them finds the same matches in the same order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "chem/search/internal/search_scratch.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The atom classes a target counts and a query may need: class z is the atoms of atomic
// number z (1 to 118), kAromaticElements + z the aromatic ones among them.
namespace QZTargetClass {
inline constexpr std::size_t kElements = 119;
inline constexpr std::size_t kAromaticElements = kElements;
inline constexpr std::size_t kAromatic = 2 * kElements;  // aromatic atoms
inline constexpr std::size_t kRing = kAromatic + 1;      // ring atoms
inline constexpr std::size_t kAtoms = kRing + 1;         // all atoms
inline constexpr std::size_t kCount = kAtoms + 1;
}  // namespace QZTargetClass

// What the matcher reads of a listed target atom and bond without asking it (flags in the
// atom and neighbour records): an atom's aromatic and ring flags; a bond's order (at
// most kOrderMask: higher orders read as kOrderMask), aromatic and ring flags.
namespace QZTargetFlag {
inline constexpr std::uint8_t kAromatic = 1;
inline constexpr std::uint8_t kRing = 2;
inline constexpr std::uint8_t kOrderMask = 0x0F;
inline constexpr std::uint8_t kBondAromatic = 0x10;
inline constexpr std::uint8_t kBondRing = 0x20;
}  // namespace QZTargetFlag

// A number of atoms of one class that a query needs.
struct QZClassNeed {
  std::uint16_t atomClass;
  std::uint16_t count;
};

struct QZSearchTargetData {
  using TargetAtom = QZSearchScratch::TargetAtom;
  using Neighbour = QZSearchScratch::Neighbour;

  const QZMolBase* mol = nullptr;
  unsigned numAtoms = 0;  // the molecule's counts when listed: a changed count unbinds it
  unsigned numBonds = 0;
  std::vector<TargetAtom> atoms;      // live atoms in target order
  std::vector<TargetAtom> byElement;  // the same, grouped by atomic number (1 to 118)
  std::array<std::uint32_t, QZTargetClass::kElements + 1> elementFirst{};  // of z: [z] .. [z + 1]
  std::vector<std::uint32_t> first;   // by atom index: the atom's first entry in neighbours
  std::vector<std::uint32_t> count;   // and its number of entries
  std::vector<Neighbour> neighbours;
  std::vector<std::uint32_t> position;  // by atom index: the atom's entry in atoms, kUnlisted if none
  static constexpr std::uint32_t kUnlisted = UINT32_MAX;
  std::array<std::uint32_t, QZTargetClass::kCount> classCounts{};
  const QZSearchTargetData* outer = nullptr;  // the scope this one hides on the thread
  // Ring sizes 3 to 31 asked of each atom (bit n of ringSizesAsked) and the answers, by
  // atom index; empty until the first question. Only the scope's own thread reads them.
  mutable std::vector<std::uint32_t> ringSizesAsked;
  mutable std::vector<std::uint32_t> ringSizesFound;
  // By atom index, the number of atoms of the atom's ring system (0 for a chain atom): no
  // ring through the atom is larger. Empty until the first question.
  mutable std::vector<std::uint32_t> ringSystemAtoms;

  // The atoms of atomic number z (1 to 118) in target order.
  std::span<const TargetAtom> AtomsOf(std::uint32_t z) const noexcept {
    return {byElement.data() + elementFirst[z], elementFirst[z + 1] - elementFirst[z]};
  }
  // The listed atom of the index, or null.
  const TargetAtom* Listed(std::uint32_t idx) const noexcept {
    return idx < position.size() && position[idx] != kUnlisted ? &atoms[position[idx]] : nullptr;
  }
  // Whether the target holds every class the needs list.
  bool Holds(std::span<const QZClassNeed> needs) const noexcept {
    for (const QZClassNeed& need : needs)
      if (classCounts[need.atomClass] < need.count) return false;
    return true;
  }
};

// The data a scope of the calling thread holds for the molecule; null when no live scope
// covers it (or the molecule's atom or bond count has changed since it was listed).
const QZSearchTargetData* QZFindSearchTarget(const QZMolBase& mol) noexcept;

// QZAtomIsInRingOfSize, answered once per atom and size under a scope of its molecule.
bool QZSearchAtomIsInRingOfSize(const QZAtomBase& atom, unsigned size);

}  // namespace QZChem
