/*
 * Keeps crystal data on a molecule as separate named data items and collects it again. Scalars and
 * the cell take one item each, while the two lists are spread over a count item and one string
 * item per element, through SetStrings and GetStrings. The cell setting is stored first and serves
 * as the mark that crystal data is present, which the holder lookup and the reader test before
 * anything else. Both directions stop at the first failure without undoing what was done until
 * then.
 */
#include "chem/cif/crystal_data.h"

#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "system/base.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// The setter and the getter share these keys, so a changed spelling makes items stored under the
// old one unreadable.
constexpr const char* kCellSetting = "SymmetryCellSetting";
constexpr const char* kNameHM = "SpaceGroupNameHM";
constexpr const char* kNameHall = "SpaceGroupNameHall";
constexpr const char* kNumber = "SpaceGroupNumber";
constexpr const char* kCell = "ABCAlphaBetaGamma";
constexpr const char* kOperationsSize = "VecOfSymmopStrings::VecSize";
// The trailing blank belongs to the key: the third operation is stored under
// "VecOfSymmopStrings::VecElement 2".
constexpr const char* kOperationsElement = "VecOfSymmopStrings::VecElement ";
constexpr const char* kExtrasSize = "ExtraCifFields::VecSize";
constexpr const char* kExtrasElement = "ExtraCifFields::VecElement ";

std::string ElementKey(const char* prefix, std::size_t index) { return prefix + std::to_string(index); }

// Stores a count and one string item per element.
template <class Range, class Text>
bool SetStrings(QZMolBase& mol, const char* sizeKey, const char* elementPrefix, const Range& range, Text text) {
  // The count is written for an empty list too, because GetStrings takes a missing count as a
  // failure.
  if (!mol.SetData<unsigned>(sizeKey, static_cast<unsigned>(range.size()))) return false;
  // A shorter list leaves the old tail in place: after four elements, then two, items 2 and 3
  // remain, but the count of 2 keeps GetStrings from reaching them.
  for (std::size_t i = 0; i < range.size(); ++i)
    if (!mol.SetData<std::string>(ElementKey(elementPrefix, i), text(range[i]))) return false;
  return true;
}

// Reads a count and calls add with each element's text; warns and fails at a missing key.
template <class Add>
bool GetStrings(const QZMolBase& mol, const char* sizeKey, const char* elementPrefix, Add add) {
  if (!mol.HasData(sizeKey)) {
    QZGlobalErrorHandler.Warning("QZCifFileEntry: %s missing from mol!", sizeKey);
    return false;
  }
  const unsigned count = mol.GetData<unsigned>(sizeKey);
  std::string key = elementPrefix;
  const std::size_t prefix = key.size();
  for (unsigned i = 0; i < count; ++i) {
    // Cuts the previous index off, so that the key after "... 0" is "... 1" and not "... 01".
    key.resize(prefix);
    key += std::to_string(i);
    const unsigned tag = QZSystem::QZGetTagIdFromString(key);
    if (!mol.HasData(tag)) {
      QZGlobalErrorHandler.Warning("QZCifFileEntry: %s missing from mol!", key.c_str());
      return false;
    }
    // Elements before a missing one have already been handed over when the function fails.
    add(mol.GetData<std::string>(tag));
  }
  return true;
}

}  // namespace

const std::vector<double>& QZEmptyDoubleVector() { return QZSystem::QZDefaultValue<std::vector<double>>(); }

// The title is replaced before the first item is stored, so it changes even when the call returns
// false.
bool QZSetUnitCellInfoOnMol(QZMolBase& mol, const std::string& title, const std::string& cellSetting,
                            const std::string& spaceGroupNameHM, const std::string& spaceGroupNameHall,
                            std::uint32_t spaceGroupNumber, const std::vector<double>& cell,
                            const VecOfSymmopStrings& symmetryOperations, const ExtraCifFields& extraFields) {
  mol.SetTitle(title);
  if (!mol.SetData<std::string>(kCellSetting, cellSetting) || !mol.SetData<std::string>(kNameHM, spaceGroupNameHM) ||
      !mol.SetData<std::string>(kNameHall, spaceGroupNameHall) || !mol.SetData<unsigned>(kNumber, spaceGroupNumber) ||
      !mol.SetData<std::vector<double>>(kCell, cell))
    return false;
  if (!SetStrings(mol, kOperationsSize, kOperationsElement, symmetryOperations,
                  [](const std::string& op) -> const std::string& { return op; }))
    return false;
  return SetStrings(mol, kExtrasSize, kExtrasElement, extraFields,
                    [](const std::pair<std::string, std::string>& field) { return field.first + "::" + field.second; });
}

bool QZHasUnitCellInfo(const QZMolBase& mol) { return mol.HasData(kCellSetting); }

// A multi-conformer molecule's own data wins over that of its active conformer. Without data in
// either place the molecule itself comes back, so a caller still has to test the result with
// QZHasUnitCellInfo.
const QZMolBase& QZCrystalDataHolder(const QZMolBase& mol) {
  if (const auto* mc = dynamic_cast<const QZMCMolBase*>(&mol); mc != nullptr && !QZHasUnitCellInfo(mol))
    if (const QZConfBase* active = mc->GetActive(); active != nullptr && QZHasUnitCellInfo(*active)) return *active;
  return mol;
}

QZMolBase& QZCrystalDataHolder(QZMolBase& mol) {
  return const_cast<QZMolBase&>(QZCrystalDataHolder(static_cast<const QZMolBase&>(mol)));
}

// On false the outputs may be partly filled; the title is set even for a molecule without crystal
// data. The cell and both list counts are required, whereas the names and the number stay empty or
// 0 when absent.
bool QZGetUnitCellInfoFromMol(const QZMolBase& mol, std::string& title, std::string& cellSetting,
                              std::string& spaceGroupNameHM, std::string& spaceGroupNameHall, int& spaceGroupNumber,
                              std::vector<double>& cell, VecOfSymmopStrings& symmetryOperations,
                              ExtraCifFields& extraFields) {
  title.clear();
  cellSetting.clear();
  spaceGroupNameHM.clear();
  spaceGroupNameHall.clear();
  spaceGroupNumber = 0;
  cell.clear();
  symmetryOperations.clear();
  extraFields.clear();
  if (const char* molTitle = mol.GetTitle()) title = molTitle;
  // The writer asks for every molecule: the ids of the fixed names are found once.
  static const unsigned cellSettingTag = QZSystem::QZGetTagId(kCellSetting), nameHMTag = QZSystem::QZGetTagId(kNameHM),
                        nameHallTag = QZSystem::QZGetTagId(kNameHall), numberTag = QZSystem::QZGetTagId(kNumber),
                        cellTag = QZSystem::QZGetTagId(kCell);
  if (!mol.HasData(cellSettingTag)) return false;
  cellSetting = mol.GetData<std::string>(cellSettingTag);
  if (mol.HasData(nameHMTag)) spaceGroupNameHM = mol.GetData<std::string>(nameHMTag);
  if (mol.HasData(nameHallTag)) spaceGroupNameHall = mol.GetData<std::string>(nameHallTag);
  if (mol.HasData(numberTag)) spaceGroupNumber = mol.GetData<int>(numberTag);
  if (!mol.HasData(cellTag)) {
    QZGlobalErrorHandler.Warning("QZGetUnitCellInfoFromMol: ABCAlphaBetaGamma missing from mol!");
    return false;
  }
  cell = mol.GetData<std::vector<double>>(cellTag);
  // A rejected cell stays in the output, so callers must go by the return value and not by whether
  // cell is filled.
  if (!IsValidUnitCell(cell)) return false;
  if (!GetStrings(mol, kOperationsSize, kOperationsElement,
                  [&](const std::string& op) { symmetryOperations.push_back(op); }))
    return false;
  return GetStrings(mol, kExtrasSize, kExtrasElement, [&](const std::string& text) {
    // Splits at the first "::", so a value may contain the separator but a name may not: "a::b::c"
    // gives "a" and "b::c". Text without a separator is dropped and does not fail the read.
    const std::size_t separator = text.find("::");
    if (separator != std::string::npos) extraFields.emplace_back(text.substr(0, separator), text.substr(separator + 2));
  });
}

// An entry that is not valid leaves the molecule untouched, its title included.
bool QZCifFileEntry::SetOnMol(QZMolBase& mol) const {
  if (!valid_) return false;
  return QZSetUnitCellInfoOnMol(mol, title_, crystalSystem_, spaceGroupNameHM_, spaceGroupNameHall_, spaceGroupNumber_,
                                cell_, symmetryOperations_, extraFields_);
}

}  // namespace QZChem
