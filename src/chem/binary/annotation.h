#pragma once
// Annotations: generic-data items whose value is itself a set of tagged items.
//
// In a generic-data block an annotation item is a handled item whose record,
// "QZBaseQZAnnotation", holds the item's name and then, when the annotation has data,
// one "QZAnnotation" record with the annotation's own block in a "QZBasePOD" record.
// Records kept while reading an annotation are not written again.

#include <cstdint>

#include "system/base.h"
#include "system/type_id.h"

namespace QZChem {
class QZAnnotation;
}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZAnnotation, "class QZChem::QZAnnotation");

namespace QZChem {

// A QZBase with nothing but generic data; copies copy every item.
class QZAnnotation final : public QZSystem::QZBase {
 public:
  std::uint64_t GetTypeId() const override { return QZSystem::QZTypeId<QZAnnotation>; }
  bool IsOfType(std::uint64_t id) const override { return id == GetTypeId() || IsBaseType(id); }
  QZAnnotation* CreateCopy() const override { return new QZAnnotation(*this); }
};

}  // namespace QZChem
