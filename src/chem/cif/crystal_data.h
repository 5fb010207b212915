#pragma once
// Crystal data on a molecule, as generic data under fixed keys, so that it travels with
// the molecule's data and a writer can rebuild the crystal record:
//
//   "SymmetryCellSetting", "SpaceGroupNameHM", "SpaceGroupNameHall"  strings
//   "SpaceGroupNumber"                                               unsigned
//   "ABCAlphaBetaGamma"                                              std::vector<double>
//   "VecOfSymmopStrings::VecSize", "ExtraCifFields::VecSize"         unsigned counts
//   "VecOfSymmopStrings::VecElement 0", ...                          one operation each
//   "ExtraCifFields::VecElement 0", ...                              "tag::value" each
//
// The title is the molecule's title.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/cif/crystal_records.h"

namespace QZChem {

class QZMolBase;

// The shared empty vector that vector getters give for a missing item.
const std::vector<double>& QZEmptyDoubleVector();

// Stores the crystal data; false when a key already holds an item of another type (the
// keys set before it stay set).
bool QZSetUnitCellInfoOnMol(QZMolBase& mol, const std::string& title, const std::string& cellSetting,
                            const std::string& spaceGroupNameHM, const std::string& spaceGroupNameHall,
                            std::uint32_t spaceGroupNumber, const std::vector<double>& cell,
                            const VecOfSymmopStrings& symmetryOperations, const ExtraCifFields& extraFields);

// Whether the molecule carries crystal data ("SymmetryCellSetting"), usable or not.
bool QZHasUnitCellInfo(const QZMolBase& mol);

// Where the molecule's crystal data are: on the molecule, or, for a multi-conformer
// molecule without any of its own, on its active conformer when that carries them (a
// crystal read into a multi-conformer molecule keeps them with the conformer, as a
// record's data stay there). The molecule itself when neither has any.
const QZMolBase& QZCrystalDataHolder(const QZMolBase& mol);
QZMolBase& QZCrystalDataHolder(QZMolBase& mol);

// Loads the crystal data. False, silently, for a molecule without "SymmetryCellSetting";
// false with a warning when the cell or a count or element is missing; false for a cell
// that IsValidUnitCell refuses. On false the outputs keep what was read before.
bool QZGetUnitCellInfoFromMol(const QZMolBase& mol, std::string& title, std::string& cellSetting,
                              std::string& spaceGroupNameHM, std::string& spaceGroupNameHall, int& spaceGroupNumber,
                              std::vector<double>& cell, VecOfSymmopStrings& symmetryOperations,
                              ExtraCifFields& extraFields);

}  // namespace QZChem
