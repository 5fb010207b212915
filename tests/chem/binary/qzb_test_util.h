#pragma once
// Byte strings, streams and handlers for the binary record tests.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/unknown_record.h"
#include "platform/memory_stream.h"
#include "system/base.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem::Testing {

// Bytes given as numbers.
inline std::string B(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text.push_back(static_cast<char>(byte));
  return text;
}

// What write(qzostream&) writes.
template <class Write>
std::string Written(Write&& write) {
  auto out = std::make_unique<QZPlatform::qzosstream>();
  write(*out);
  return out->str();
}

// A memory stream over a copy of the bytes (the streams are too large for deep stacks).
inline std::unique_ptr<QZPlatform::qzisstream> Input(const std::string& bytes) {
  auto in = std::make_unique<QZPlatform::qzisstream>();
  in->open(bytes.data(), bytes.size(), true);
  return in;
}

// A handler with the standard chemistry setup.
inline std::unique_ptr<QZBinaryIOHandler> ChemHandler() {
  auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlers(*handler, false, false);
  return handler;
}

// The items of an object in store order, or those under one tag.
inline std::vector<const QZSystem::QZBaseData*> Items(const QZSystem::QZBase& object) {
  std::vector<const QZSystem::QZBaseData*> items;
  const std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(object.GetDataIter());
  for (; it->IsValid(); it->Next()) items.push_back(it->Target());
  return items;
}

// True when both objects hold equal items in the same order: same tags, types and
// values (floating-point values bit for bit; nested objects item by item).
bool SameItems(const QZSystem::QZBase& a, const QZSystem::QZBase& b);

// The records kept under a tag of an object.
inline std::vector<QZUnknownQZBData> KeptRecords(const QZSystem::QZBase& object,
                                                 unsigned tag = QZGetUnknownQZBDataTagId()) {
  std::vector<QZUnknownQZBData> records;
  for (const QZSystem::QZBaseData* item : Items(object))
    if (item->GetTag() == tag && item->GetTypeId() == QZSystem::QZTypeId<QZUnknownQZBData>)
      records.push_back(static_cast<const QZSystem::QZBaseDataT<QZUnknownQZBData>*>(item)->GetValue());
  return records;
}

}  // namespace QZChem::Testing
