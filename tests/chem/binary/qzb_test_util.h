#pragma once
// Byte strings, streams and handlers for the binary record tests.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "chem/binary/io_handler.h"
#include "chem/binary/record_framing.h"
#include "chem/binary/unknown_record.h"
#include "platform/buffer_codec.h"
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

// ---------------------------------------------------------------- record runs

struct Record {
  std::string tag;
  std::string payload;
};

// The records of a run of records.
inline std::vector<Record> Records(std::string_view bytes) {
  std::vector<Record> records;
  const char* at = bytes.data();
  const char* end = at + bytes.size();
  while (at != end) {
    std::string_view name;
    std::uint8_t code = 0;
    std::uint64_t length = 0;
    if (QZBParseTag(at, end, name, code) == QZBTagRead::Failed || !QZBParseDataLength(at, end, ~0ull, length) ||
        length > static_cast<std::uint64_t>(end - at)) {
      ADD_FAILURE() << "not a run of records";
      break;
    }
    records.push_back({std::string(name), std::string(at, length)});
    at += length;
  }
  return records;
}

inline std::vector<std::string> Tags(std::string_view bytes) {
  std::vector<std::string> tags;
  for (const Record& r : Records(bytes)) tags.push_back(r.tag);
  return tags;
}

// The payload of the one outer record of a multi-conformer molecule, decompressed.
inline std::string NestedPayload(const std::string& written) {
  const std::vector<Record> outer = Records(written);
  EXPECT_EQ(outer.size(), 1u);
  if (outer.empty()) return {};
  if (outer[0].tag == "QZMCMolBase") return outer[0].payload;
  std::string plain;
  EXPECT_TRUE(QZPlatform::QZDecompressBuffer(plain, outer[0].payload.data(), outer[0].payload.size(),
                                             outer[0].tag == "zQZMCMolBase" ? "gz" : "zstd"));
  return plain;
}

}  // namespace QZChem::Testing
