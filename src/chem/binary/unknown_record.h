#pragma once
// Records that no reader claimed, kept whole on the object being read so that a later
// write can put them back unchanged.

#include <cstdint>
#include <string>
#include <utility>

#include "system/base.h"
#include "system/type_id.h"

namespace QZChem {
class QZUnknownQZBData;
}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZUnknownQZBData, "class QZChem::QZUnknownQZBData");

namespace QZChem {

// One kept record: its payload bytes as read, the type id of the kind of object being
// read when it turned up, and its tag as read (the name, empty for a code without one,
// and the code byte, 0 for a tag written as a name). Valid when the payload is not
// empty.
class QZUnknownQZBData {
 public:
  QZUnknownQZBData() = default;
  QZUnknownQZBData(std::string payload, std::uint64_t objectType, std::string tagName, std::uint8_t tagCode)
      : payload_(std::move(payload)), objectType_(objectType), tagName_(std::move(tagName)), tagCode_(tagCode) {}

  const std::string& GetPayload() const noexcept { return payload_; }
  std::uint64_t GetObjectType() const noexcept { return objectType_; }
  const std::string& GetTagName() const noexcept { return tagName_; }
  std::uint8_t GetTagCode() const noexcept { return tagCode_; }
  bool IsValid() const noexcept { return !payload_.empty(); }

  bool operator==(const QZUnknownQZBData&) const = default;

 private:
  std::string payload_;
  std::uint64_t objectType_ = 0;
  std::string tagName_;
  std::uint8_t tagCode_ = 0;
};

// The tag id of "QZUnknownQZBData", under which records kept by the record readers are
// filed; looked up once per process.
unsigned QZGetUnknownQZBDataTagId();

// Appends a copy of a valid record to the object under "QZUnknownQZBData", after the
// object's other items. An invalid record is not attached: false.
bool QZBAttachUnknownData(const QZUnknownQZBData& record, QZSystem::QZBase& object);

}  // namespace QZChem
