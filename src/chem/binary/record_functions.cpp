/*
 * Holds the parts of the record writers that do not depend on the object's type: the numbering of
 * collecting writes, the output of a gathered payload, and the return of records kept unread. The
 * numbering lives in a per-thread counter that QZBCollectSpan moves on construction and
 * destruction, so spans must nest like scopes.
 */
#include "chem/binary/record_functions.h"

#include <memory>
#include <string>

#include "chem/binary/unknown_record.h"
#include "platform/buffer_codec.h"
#include "system/error_handler.h"
#include "system/iterator.h"

namespace QZChem {

namespace {

struct CollectSpans {
  std::uint64_t number = 0;
  unsigned depth = 0;
};

thread_local CollectSpans collectSpans;

}  // namespace

QZBCollectSpan::QZBCollectSpan() noexcept {
  CollectSpans& spans = collectSpans;
  // The number only grows, while depth tells whether a span is open. An outer span starts as 1, a
  // nested one as 2, and when that ends the outer one goes on as 3, so what was kept under 1 is
  // worked out again.
  ++spans.number;
  ++spans.depth;
}

QZBCollectSpan::~QZBCollectSpan() {
  CollectSpans& spans = collectSpans;
  ++spans.number;
  --spans.depth;
}

std::uint64_t QZBCurrentCollectSpan() noexcept {
  const CollectSpans& spans = collectSpans;
  return spans.depth == 0 ? 0 : spans.number;
}

bool QZBWriteCollected(QZPlatform::qzostream& out, const char* tag, QZBScratchStream& payload, const char* method) {
  if (payload.Empty()) return true;
  if (method == nullptr)
    return QZBWriteTag(out, tag) && QZBWritePayloadLength(out, payload.Size(), tag) && payload.WriteTo(out);
  const std::string& bytes = payload.Bytes();
  std::string packed;
  // Compression runs before the tag is written, so its failure leaves out untouched.
  if (!QZPlatform::QZCompressBuffer(packed, bytes.data(), bytes.size(), method)) {
    QZSystem::QZGlobalErrorHandler.Warning("QZB record \"%s\" could not be compressed with \"%s\"", tag, method);
    return false;
  }
  return QZBWriteTag(out, tag) && QZBWritePayloadLength(out, packed.size(), tag) &&
         QZBWriteBytes(out, packed.data(), packed.size());
}

bool QZBWriteUnknownRecords(QZPlatform::qzostream& out, const QZSystem::QZBase& object, std::uint64_t type) {
  const unsigned tag = QZGetUnknownQZBDataTagId();
  bool complete = true;
  for (const QZSystem::QZBaseData* kept : object.GetDataItems()) {
    const QZSystem::QZBaseData& item = *kept;
    if (item.GetTag() != tag || item.GetTypeId() != QZSystem::QZTypeId<QZUnknownQZBData>) continue;
    const auto& record = static_cast<const QZSystem::QZBaseDataT<QZUnknownQZBData>&>(item).GetValue();
    // Only what a reader would have kept goes back.
    if (record.GetObjectType() != type || !record.IsValid() || (record.GetTagCode() == 0 && record.GetTagName().empty()))
      continue;
    const std::string& payload = record.GetPayload();
    // The size is checked before the tag goes out, so an oversized payload leaves no tag behind.
    // The old value of complete stands last in the chain: an earlier failure is remembered, yet
    // later records are still written.
    complete = QZBPayloadFits(payload.size(), record.GetTagName().c_str()) &&
               QZBWriteTag(out, record.GetTagName(), record.GetTagCode()) &&
               QZBWriteDataLength(out, static_cast<std::uint32_t>(payload.size())) &&
               QZBWriteBytes(out, payload.data(), payload.size()) && complete;
  }
  return complete;
}

}  // namespace QZChem
