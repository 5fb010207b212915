/*
 * Looks the tag id up on the first call and returns the cached value afterwards.
 */
#include "chem/search/query_source_tag.h"

#include "chem/search/expr_walk.h"
#include "system/tags.h"

namespace QZChem {

unsigned QZGetQuerySourceTag() {
  static const unsigned tag = QZSystem::QZGetTagId(QZGetQuerySourceTagName());
  return tag;
}

}  // namespace QZChem
