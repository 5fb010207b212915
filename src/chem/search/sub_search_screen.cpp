#include "chem/search/sub_search_screen.h"

#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {
namespace {

// Version "0.9.0".
constexpr std::uint16_t kScreenVersion = 144;

}  // namespace

const QZSubSearchScreenType* QZGetSubSearchScreenType(std::int32_t typeId, std::uint16_t version) {
  static const QZSubSearchScreenType kTypes[] = {
      {1, 768, "Molecule SubSearch Screen", kScreenVersion},
      {2, 896, "MDL SubSearch Screen", kScreenVersion},
      {3, 896, "SMARTS SubSearch Screen", kScreenVersion},
  };
  for (const QZSubSearchScreenType& type : kTypes) {
    if (type.GetTypeId() != typeId) continue;
    if (type.GetVersion() == version) return &type;
    QZSystem::QZGlobalErrorHandler.Warning("QZGetSubSearchScreenType() : screen type version mismatch!");
    return nullptr;
  }
  QZSystem::QZGlobalErrorHandler.Warning("QZGetSubSearchScreenType() : cannot find screen type!");
  return nullptr;
}

void QZSubSearchScreen::SetScreenType(const QZSubSearchScreenType* type) {
  type_ = type;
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
