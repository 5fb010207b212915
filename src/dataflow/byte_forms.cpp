/*
 * Puts a varint length in front of text, byte strings and chunk payloads as they are appended to a
 * caller's buffer, and checks such a length before copying a byte string back out.
 */
#include "dataflow/byte_forms.h"

namespace QZDataFlow {

void QZByteWriter::WriteString(std::string_view text) {
  WriteVarint(static_cast<std::int64_t>(text.size()));
  buffer_.insert(buffer_.end(), text.begin(), text.end());
}

void QZByteWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  WriteVarint(static_cast<std::int64_t>(bytes.size()));
  WriteRaw(bytes);
}

void QZByteWriter::WriteRaw(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void QZByteWriter::WriteDouble(double value) {
  std::uint8_t bytes[8];
  std::memcpy(bytes, &value, 8);
  WriteRaw(bytes);
}

void QZWriteChunk(const QZChunkBuilder& chunk, QZBytes& parent, bool force) {
  // Skipping drops the key too. Key "ab" with payload 05 gives 02 61 62 01 05; forced with no
  // payload it gives 02 61 62 00.
  if (chunk.payload.empty() && !force) return;
  QZByteWriter writer(parent);
  writer.WriteString(chunk.key);
  writer.WriteBytes(chunk.payload);
}

void QZEmitChunk(const QZChunkBuilder& chunk, QZBytes& output, bool force) { QZWriteChunk(chunk, output, force); }

QZBytes QZByteReader::ReadBytes(bool& error) {
  const std::int64_t length = ReadVarintChecked(error);
  if (error) return {};
  // The sign test must precede the cast, which would turn -1 into a huge unsigned count.
  if (length < 0 || length > QZMaxByteStringLength || static_cast<std::uint64_t>(length) > Remaining()) {
    error = true;
    return {};
  }
  QZBytes bytes(pos_, pos_ + length);
  pos_ += length;
  return bytes;
}

}  // namespace QZDataFlow
