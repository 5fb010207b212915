#pragma once
// Default valences: the valences an atom of a main-group element takes in ordinary
// compounds, by element and formal charge (-1, 0, +1). The toolkit's one table of them:
// SMILES implicit hydrogens, the implicit-hydrogen model of structures read without
// hydrogens and Kekulé assignment all read it and add their own rules on top.
//
// Charged atoms take the valences of the isoelectronic neutral atom (N+ those of carbon,
// N- those of oxygen, B- those of carbon). The table is inline: readers consult it per atom.

#include <array>
#include <cstdint>
#include <span>

namespace QZChem {

namespace ValenceDetail {

// Up to three valences, lowest first; count 0 for none.
struct Valences {
  std::array<std::uint8_t, 3> values{};
  std::uint8_t count = 0;
};

// The valences of one family of elements at charge -1, 0 and +1.
struct Family {
  Valences anion;
  Valences neutral;
  Valences cation;
};

inline constexpr Valences kNone{};
inline constexpr Family kBoronGroup{{{4}, 1}, {{3}, 1}, kNone};                  // B Al Ga In Tl
inline constexpr Family kCarbonGroup{{{3}, 1}, {{4}, 1}, {{3}, 1}};             // C Si Ge Sn Pb
inline constexpr Family kNitrogenGroup{{{2}, 1}, {{3, 5}, 2}, {{4}, 1}};        // N P As Sb Bi
inline constexpr Family kOxygen{{{1}, 1}, {{2}, 1}, {{3}, 1}};                  // O
inline constexpr Family kHeavyChalcogens{{{1}, 1}, {{2, 4, 6}, 3}, {{3}, 1}};   // S Se Te Po
inline constexpr Family kHalogens{kNone, {{1}, 1}, kNone};                      // F Cl Br I At

constexpr const Family* FamilyOf(unsigned atomicNum) noexcept {
  switch (atomicNum) {
    case 5: case 13: case 31: case 49: case 81: return &kBoronGroup;
    case 6: case 14: case 32: case 50: case 82: return &kCarbonGroup;
    case 7: case 15: case 33: case 51: case 83: return &kNitrogenGroup;
    case 8: return &kOxygen;
    case 16: case 34: case 52: case 84: return &kHeavyChalcogens;
    case 9: case 17: case 35: case 53: case 85: return &kHalogens;
    default: return nullptr;
  }
}

}  // namespace ValenceDetail

// The default valences of the element at the charge, lowest first; empty when the table
// has no row for them (hydrogen, metals, noble gases, charges beyond one).
constexpr std::span<const std::uint8_t> QZDefaultValences(unsigned atomicNum, int charge) noexcept {
  using namespace ValenceDetail;
  const Family* family = FamilyOf(atomicNum);
  if (family == nullptr) return {};
  const Valences& valences = charge == -1 ? family->anion
                             : charge == 0 ? family->neutral
                             : charge == 1 ? family->cation
                                           : kNone;
  return {valences.values.data(), valences.count};
}

// The lowest default valence at or above `valence`, or the highest when `valence` is
// above them all; 0 when the table has no row. With `valence` 0, the lowest.
constexpr unsigned QZDefaultValence(unsigned atomicNum, int charge, unsigned valence) noexcept {
  const std::span<const std::uint8_t> valences = QZDefaultValences(atomicNum, charge);
  for (const std::uint8_t v : valences)
    if (v >= valence) return v;
  return valences.empty() ? 0 : valences.back();
}

}  // namespace QZChem
