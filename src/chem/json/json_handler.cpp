/*
 * Keeps the JSON handlers in one vector that owns them and in three maps that point into it, so a
 * handler added once is found by type name, item type id or vector type id. The free functions
 * pass their calls to a single function-local registry, so handlers can register from static
 * initializers of other source files in whatever order those run. Nothing here locks the maps, so
 * an AddHandler call must not overlap a lookup.
 */
#include "chem/json/json_handler.h"

#include <utility>

namespace QZChem {

namespace {

template <class Map, class Key>
const QZJSONHandlerBase* Find(const Map& map, const Key& key) {
  const auto it = map.find(key);
  return it != map.end() ? it->second : nullptr;
}

}  // namespace

void QZJSONHandlerRegistry::AddHandler(std::unique_ptr<QZJSONHandlerBase> handler) {
  if (!handler) return;
  // Taken before the move below leaves handler null.
  const QZJSONHandlerBase* added = handler.get();
  owned_.push_back(std::move(handler));
  byName_.insert_or_assign(added->GetTypeName(), added);
  // Id 0 stands for "no such item", so it must not become a key.
  if (const std::uint64_t id = added->GetItemTypeId(); id != 0) byItemType_.insert_or_assign(id, added);
  if (const std::uint64_t id = added->GetVectorTypeId(); id != 0) byVectorType_.insert_or_assign(id, added);
}

const QZJSONHandlerBase* QZJSONHandlerRegistry::FindByName(std::string_view name) const { return Find(byName_, name); }

const QZJSONHandlerBase* QZJSONHandlerRegistry::FindByItemType(std::uint64_t id) const {
  return Find(byItemType_, id);
}

const QZJSONHandlerBase* QZJSONHandlerRegistry::FindByVectorType(std::uint64_t id) const {
  return Find(byVectorType_, id);
}

QZJSONHandlerRegistry& QZGetJSONHandlerRegistry() {
  static QZJSONHandlerRegistry registry;
  return registry;
}

bool QZRegisterJSONHandler(std::unique_ptr<QZJSONHandlerBase> handler) {
  QZGetJSONHandlerRegistry().AddHandler(std::move(handler));
  return true;
}

const QZJSONHandlerBase* QZGetJSONHandler(std::string_view typeName) {
  return QZGetJSONHandlerRegistry().FindByName(typeName);
}

const QZJSONHandlerBase* QZGetJSONItemHandler(std::uint64_t typeId) {
  return QZGetJSONHandlerRegistry().FindByItemType(typeId);
}

const QZJSONHandlerBase* QZGetJSONVectorHandler(std::uint64_t typeId) {
  return QZGetJSONHandlerRegistry().FindByVectorType(typeId);
}

}  // namespace QZChem
