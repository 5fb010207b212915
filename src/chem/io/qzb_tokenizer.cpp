#include "chem/io/tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "chem/binary/io_handler.h"
#include "chem/binary/record_framing.h"
#include "chem/binary/title_records.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

// Payload bytes are read in pieces of this size as they arrive, never sized by the
// length the record claims.
constexpr std::size_t kChunk = 1 << 16;

// Framing that fails at the end of the input is the end of the records, not a fault.
void WarnUnlessAtEnd(const QZPlatform::qzistream& in, const char* message) {
  if (!in.eof()) QZGlobalErrorHandler.Warning("%s", message);
}

}  // namespace

std::unique_ptr<std::string> QZQZBTokenizer::ReadRecord(QZPlatform::qzistream& in) {
  if (in.peek() < 0) return nullptr;
  const std::int64_t start = in.tell();
  std::string name;
  std::uint8_t code = 0;
  if (!QZBReadTag(in, name, code)) {
    WarnUnlessAtEnd(in, "QZBReadTag failed in QZQZBTokenizer");
    return nullptr;
  }
  std::uint64_t length = 0;
  if (!QZBReadDataLength(in, 0xFFFFFFFFull, length) || length == 0) {
    WarnUnlessAtEnd(in, "QZBReadDataLength failed in QZQZBTokenizer");
    return nullptr;
  }
  auto record = std::make_unique<std::string>();
  {
    QZPlatform::qzosstream head;
    if (!QZBWriteTag(head, name, code)) {
      QZGlobalErrorHandler.Warning("QZBWriteTag failed in QZQZBTokenizer");
      return nullptr;
    }
    if (!QZBWriteDataLength(head, length)) {
      QZGlobalErrorHandler.Warning("QZBWriteDataLength failed in QZQZBTokenizer");
      return nullptr;
    }
    *record = head.str();
  }
  // Within the largest record a handler reads; grown as the bytes come.
  if (length > QZBinaryIOHandler::kDefaultMaxRecordSize) {
    QZGlobalErrorHandler.Warning("Failed to read the required number of bytes");
    return nullptr;
  }
  for (std::uint64_t left = length; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
    const std::size_t at = record->size();
    record->resize(at + want);
    const std::size_t got = in.read(record->data() + at, want);
    if (got != want) {
      QZGlobalErrorHandler.Warning("Failed to read the required number of bytes");
      return nullptr;
    }
    left -= got;
  }
  SetRecordStart(start);
  return record;
}

std::string QZQZBTokenizer::GetTitle(const std::string& record) const { return QZBRecordTitle(record); }

}  // namespace QZChem
