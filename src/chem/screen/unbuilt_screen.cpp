/*
 * Sets the type before warning and returning false, so even after the failure the caller holds a
 * screen that carries the requested type.
 */
#include "chem/screen/unbuilt_screen.h"

#include <string>

#include "chem/search/sub_search_screen.h"
#include "system/error_handler.h"

namespace QZChem {

bool QZScreenNotComputed(QZSubSearchScreen& screen, const QZSubSearchScreenType& type) {
  screen.SetScreenType(&type);
  const std::string name = type.GetName();
  QZSystem::QZGlobalErrorHandler.Warning("%s : screens of this type are not computed yet", name.c_str());
  return false;
}

}  // namespace QZChem
