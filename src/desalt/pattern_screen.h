#pragma once
// Cheap tests that tell, before any matching, that a pattern cannot remove a component.
//
// A component is removed when one unique match of a pattern covers all of its c heavy
// atoms. Every atom of the pattern lands on its own atom of the component, so a pattern
// can only do that when
//   - it has no more atoms than the component,
//   - it has at most c atoms that can only land on heavy atoms and at least c atoms that
//     can land on one,
//   - the component holds every element the pattern's atoms fix, as often as they fix it,
//   - every heavy element of the component is one that some pattern atom accepts.
// What a pattern atom accepts is read from its expression by the three-valued analysis,
// which only answers True when it is sure; anything undecided screens nothing. So a
// screen never turns away a pattern that could have removed the component.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace QZChem {
class QZQMolBase;
}

namespace QZDESALT {

// Elements below this atomic number are told apart; all above share one slot.
inline constexpr unsigned kScreenElements = 128;

// One component, counted from its atoms.
struct ComponentProfile {
  using ElementSet = std::bitset<kScreenElements + 1>;

  // Clears every count (the profile is reused).
  void Reset();
  // Counts one atom of the component.
  void Add(unsigned atomicNum);

  unsigned atoms = 0;  // live atoms, hydrogens and dummy atoms included
  unsigned heavy = 0;  // atoms of atomic number above 1
  std::uint32_t counts[kScreenElements + 1] = {};
  ElementSet present;        // every element with a count
  ElementSet heavyElements;  // the elements above 1 among them
};

class PatternScreen {
 public:
  // The screen of a prepared pattern query.
  explicit PatternScreen(const QZChem::QZQMolBase& query);

  // False when the pattern cannot cover every heavy atom of the component.
  bool MayCover(const ComponentProfile& component) const;
  // True when every pattern atom can only land on a heavy atom: then any match of a
  // pattern that passed the screen covers the whole component.
  bool AllAtomsHeavy() const { return minHeavy_ == atoms_; }

  unsigned MinHeavy() const { return minHeavy_; }
  unsigned MaxHeavy() const { return maxHeavy_; }

 private:
  unsigned atoms_ = 0;
  unsigned minHeavy_ = 0;  // atoms that can only land on heavy atoms
  unsigned maxHeavy_ = 0;  // atoms that can land on a heavy atom
  std::vector<std::pair<unsigned, unsigned>> required_;  // (element, count)
  ComponentProfile::ElementSet accepted_;                // heavy elements some atom accepts
  bool acceptsAnyElement_ = false;
};

// The screens of a pattern list, indexed by the heavy-atom count they accept: the
// loop over the patterns for a component visits only those whose heavy-atom bounds
// take the component's count, still in list order.
class ScreenSet {
 public:
  ScreenSet() = default;
  explicit ScreenSet(std::vector<PatternScreen> screens);

  std::size_t size() const { return screens_.size(); }
  const PatternScreen& operator[](std::size_t k) const { return screens_[k]; }
  // The positions, in increasing order, of the patterns that may cover a component of
  // `heavy` heavy atoms; every other screen turns such a component away.
  std::span<const std::uint32_t> Candidates(unsigned heavy) const;

 private:
  std::vector<PatternScreen> screens_;
  std::vector<std::vector<std::uint32_t>> byHeavy_;  // by heavy-atom count; none beyond
};

}  // namespace QZDESALT
