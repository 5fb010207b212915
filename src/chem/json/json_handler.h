#pragma once
// JSON handlers: how generic-data items of types the generic-data JSON code does not
// know itself are written and read. A handler writes items of one type (and vectors of
// them) and rebuilds them from JSON objects whose "type" member names it. The
// process-wide registry finds a handler by that name (reading) and by the type id of a
// single item or of a vector item (writing). Handlers are registered while the library
// loads and only read afterwards; they hold no state.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/fwd.h>

#include "system/base.h"

namespace QZChem {

class QZMolJSONWriter;

class QZJSONHandlerBase {
 public:
  virtual ~QZJSONHandlerBase() = default;

  // Rebuilds one item from the object and stores it on the target under the tag named
  // by key.
  virtual bool Read(QZSystem::QZBase& target, const std::string& key, const rapidjson::Value& object) const = 0;
  // Rebuilds items from an array of objects that all name this handler: one vector item,
  // or with separate one item per element under the same tag.
  virtual bool VRead(QZSystem::QZBase& target, const std::string& key, const rapidjson::Value& array,
                     bool separate) const = 0;
  // Writes the item's value as one JSON value.
  virtual void Write(const QZSystem::QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const = 0;
  // Writes a vector item as one JSON array.
  virtual void VWrite(const QZSystem::QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const = 0;

  // The "type" of the objects this handler writes and reads.
  virtual std::string GetTypeName() const = 0;
  // The type ids of the single and vector items it writes; 0 for none.
  virtual std::uint64_t GetItemTypeId() const = 0;
  virtual std::uint64_t GetVectorTypeId() const = 0;
  // The flags the generic-data writer passes to Write and VWrite.
  virtual std::uint32_t GetDefaultFlags() const = 0;

  // The number of objects and arrays the value of one item opens at most, counting its
  // own; the generic-data writer leaves out an item that would nest deeper than a
  // reader accepts. Values that nest generic data of their own check again there.
  virtual unsigned GetValueDepth() const { return 1; }
};

class QZJSONHandlerRegistry {
 public:
  QZJSONHandlerRegistry() = default;
  QZJSONHandlerRegistry(const QZJSONHandlerRegistry&) = delete;
  QZJSONHandlerRegistry& operator=(const QZJSONHandlerRegistry&) = delete;

  // Takes the handler; it replaces any earlier one with the same type name, item type
  // id or vector type id in that lookup. A replaced handler stays alive, since another
  // lookup may still return it.
  void AddHandler(std::unique_ptr<QZJSONHandlerBase> handler);

  const QZJSONHandlerBase* FindByName(std::string_view name) const;
  const QZJSONHandlerBase* FindByItemType(std::uint64_t id) const;
  const QZJSONHandlerBase* FindByVectorType(std::uint64_t id) const;

 private:
  std::vector<std::unique_ptr<QZJSONHandlerBase>> owned_;
  std::map<std::string, const QZJSONHandlerBase*, std::less<>> byName_;
  std::map<std::uint64_t, const QZJSONHandlerBase*> byItemType_;
  std::map<std::uint64_t, const QZJSONHandlerBase*> byVectorType_;
};

// The single registry, created empty on first use.
QZJSONHandlerRegistry& QZGetJSONHandlerRegistry();
// Adds the handler to the registry; always true (for load-time registration).
bool QZRegisterJSONHandler(std::unique_ptr<QZJSONHandlerBase> handler);

// The handler for a type name (exact bytes), a single item's type id or a vector item's
// type id; null when none is registered. A name is not registered as a tag.
const QZJSONHandlerBase* QZGetJSONHandler(std::string_view typeName);
const QZJSONHandlerBase* QZGetJSONItemHandler(std::uint64_t typeId);
const QZJSONHandlerBase* QZGetJSONVectorHandler(std::uint64_t typeId);

}  // namespace QZChem
