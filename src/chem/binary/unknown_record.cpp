/*
 * Files a record on an object as tagged data; an empty one is refused before the tag is looked up.
 */
#include "chem/binary/unknown_record.h"

#include "system/tags.h"

namespace QZChem {

unsigned QZGetUnknownQZBDataTagId() {
  static const unsigned id = QZSystem::QZGetTagId("QZUnknownQZBData");
  return id;
}

bool QZBAttachUnknownData(const QZUnknownQZBData& record, QZSystem::QZBase& object) {
  if (!record.IsValid()) return false;
  return object.AddData(QZGetUnknownQZBDataTagId(), record);
}

}  // namespace QZChem
