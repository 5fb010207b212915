/*
 * Keeps the table of screen types and packs their version texts into the numbers they are compared
 * by. The version-checked lookup calls the plain one and adds the warnings. Both hand out pointers
 * into one static table, so a screen can hold such a pointer without owning it.
 */
#include "chem/search/sub_search_screen.h"

#include <vector>

#include "system/error_handler.h"
#include "system/string_convert.h"
#include "system/string_split.h"
#include "system/tags.h"

namespace QZChem {

std::uint16_t QZPackScreenVersion(const std::string& version) {
  std::vector<std::string> fields;
  QZSystem::QZSplitString(fields, version, ".", true);
  fields.resize(3);
  unsigned value[3] = {};
  for (int i = 0; i < 3; ++i) QZSystem::QZStringToUInt(fields[i], value[i], 10);  // 0 when it does not parse
  // Unsigned arithmetic wraps; only the low 16 bits are kept anyway.
  return static_cast<std::uint16_t>(value[0] * 4096u + value[1] * 16u + value[2]);
}

const QZSubSearchScreenType* QZFindSubSearchScreenType(std::int32_t typeId) {
  static const QZSubSearchScreenType kTypes[] = {
      {1, 768, "Molecule SubSearch Screen", QZPackScreenVersion(QZMoleculeScreenVersion)},
      {2, 896, "MDL SubSearch Screen", QZPackScreenVersion(QZMDLScreenVersion)},
      {3, 896, "SMARTS SubSearch Screen", QZPackScreenVersion(QZSMARTSScreenVersion)},
  };
  for (const QZSubSearchScreenType& type : kTypes)
    if (type.GetTypeId() == typeId) return &type;
  return nullptr;
}

const QZSubSearchScreenType* QZGetSubSearchScreenType(std::int32_t typeId, std::uint16_t version) {
  const QZSubSearchScreenType* type = QZFindSubSearchScreenType(typeId);
  if (type == nullptr) {
    QZSystem::QZGlobalErrorHandler.Warning("QZGetSubSearchScreenType() : cannot find screen type!");
    return nullptr;
  }
  // Versions must be equal; an older and a newer one are refused alike.
  if (type->GetVersion() == version) return type;
  QZSystem::QZGlobalErrorHandler.Warning("QZGetSubSearchScreenType() : screen type version mismatch!");
  return nullptr;
}

void QZSubSearchScreen::SetScreenType(const QZSubSearchScreenType* type) {
  type_ = type;
  // Resizing comes before clearing, so the clear covers the bits of the new size. Without a type
  // the old size stays.
  if (type != nullptr) Resize(static_cast<std::uint64_t>(type->GetNumBits()));
  ClearBits();
}

const QZPrimarySubSearchScreen& QZGetDefaultPrimarySubSearchScreen() {
  static const QZPrimarySubSearchScreen screen;
  return screen;
}

unsigned QZGetPrimaryScreenTagId() {
  static const unsigned id = QZSystem::QZGetTagId(QZPrimaryScreenTagName);
  return id;
}

}  // namespace QZChem
