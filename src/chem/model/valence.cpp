#include "chem/model/valence.h"

#include <array>

namespace QZChem {

namespace {

// Up to three valences, lowest first; count 0 for none.
struct Valences {
  std::array<std::uint8_t, 3> values{};
  std::uint8_t count = 0;
};

constexpr Valences kNone{};
constexpr Valences V(std::uint8_t a) { return {{a, 0, 0}, 1}; }
constexpr Valences V(std::uint8_t a, std::uint8_t b) { return {{a, b, 0}, 2}; }
constexpr Valences V(std::uint8_t a, std::uint8_t b, std::uint8_t c) { return {{a, b, c}, 3}; }

// The valences of one family of elements at charge -1, 0 and +1.
struct Family {
  Valences anion;
  Valences neutral;
  Valences cation;
};

constexpr Family kBoronGroup{V(4), V(3), kNone};                  // B Al Ga In Tl
constexpr Family kCarbonGroup{V(3), V(4), V(3)};                  // C Si Ge Sn Pb
constexpr Family kNitrogenGroup{V(2), V(3, 5), V(4)};             // N P As Sb Bi
constexpr Family kOxygen{V(1), V(2), V(3)};                       // O
constexpr Family kHeavyChalcogens{V(1), V(2, 4, 6), V(3)};        // S Se Te Po
constexpr Family kHalogens{kNone, V(1), kNone};                   // F Cl Br I At

const Family* FamilyOf(unsigned atomicNum) {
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

}  // namespace

std::span<const std::uint8_t> QZDefaultValences(unsigned atomicNum, int charge) {
  const Family* family = FamilyOf(atomicNum);
  if (family == nullptr) return {};
  const Valences* valences = charge == -1 ? &family->anion
                             : charge == 0 ? &family->neutral
                             : charge == 1 ? &family->cation
                                           : &kNone;
  return {valences->values.data(), valences->count};
}

unsigned QZDefaultValence(unsigned atomicNum, int charge, unsigned valence) {
  const std::span<const std::uint8_t> valences = QZDefaultValences(atomicNum, charge);
  for (const std::uint8_t v : valences)
    if (v >= valence) return v;
  return valences.empty() ? 0 : valences.back();
}

}  // namespace QZChem
