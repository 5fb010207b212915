#pragma once
// The electrostatic energy of a backbone hydrogen bond N-H...O=C (kcal/mol), from the
// four distances between the donor's N and H and the acceptor's C and O (Angstrom): point
// charges +0.42 e on C and -0.42 e on O, +0.20 e on H and -0.20 e on N, with 332
// kcal A/(mol e^2), so 27.888 in all. A bond exists below -0.5 kcal/mol.

namespace QZChem {

inline constexpr double kQZBackboneHBondFactor = 27.888;
inline constexpr double kQZBackboneHBondCutoff = -0.5;

inline double QZBackboneHBondEnergy(double rHO, double rNC, double rNO, double rHC) {
  return kQZBackboneHBondFactor * (1.0 / rHC + 1.0 / rNO - 1.0 / rHO - 1.0 / rNC);
}

// Strictly below the cutoff: an energy of exactly -0.5 makes no bond.
inline bool QZIsBackboneHBond(double energy) { return energy < kQZBackboneHBondCutoff; }

}  // namespace QZChem
