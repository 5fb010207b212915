#pragma once
// Where record payloads are read from and gathered in.
//
// A record's payload is read from memory: the outermost record's payload is read from
// its stream into one buffer, in chunks as the bytes arrive and never more than the
// handler's maximum record size; every record nested in it is read in place from that
// buffer, through the same QZBPayloadStream narrowed to the nested payload. So no
// length read from input sizes an allocation by itself: a nested length longer than the
// bytes left around it is refused before anything is allocated, and each nesting level
// costs no copy and no stack buffer.
//
// Writers gather a payload in a QZBScratch before writing its tag and length, or write a
// record through a QZBRecordWriter, which puts a record nested in a scratch stream's
// payload straight into that stream and its length in place afterwards. Scratch streams
// and the buffers of outermost payloads come from small pools of the calling thread, so
// writing nested records costs neither the stack nor an allocation per record.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "chem/binary/record_framing.h"
#include "platform/stream.h"

namespace QZChem {

// A payload in memory, read in place. eof() is true exactly when the current payload's
// bytes are used up.
class QZBPayloadStream final : public QZPlatform::qzistream {
 public:
  // No window of its own: it reads its payloads in place.
  QZBPayloadStream() noexcept : qzistream(0) {}
  QZBPayloadStream(const QZBPayloadStream&) = delete;
  QZBPayloadStream& operator=(const QZBPayloadStream&) = delete;

  // Reads length borrowed bytes at data.
  void Open(const char* data, std::size_t length);

  // The unread bytes of the current payload.
  std::size_t Remaining() const noexcept { return static_cast<std::size_t>(end - cur); }
  const char* Data() const noexcept { return cur; }
  // Consumes n bytes; n must not exceed Remaining().
  void Consume(std::size_t n) noexcept { cur += n; }
  // The bytes of the enclosing payload after the current one: 0 for an outermost payload.
  std::size_t EnclosingRemaining() const noexcept {
    return enclosingEnd_ != nullptr ? static_cast<std::size_t>(enclosingEnd_ - end) : 0;
  }

  // Readers of the framing that read in place: see QZBParseTag and QZBParseDataLength.
  bool TakeByte(std::uint8_t& byte) noexcept {
    if (cur == end) return false;
    byte = static_cast<std::uint8_t>(*cur++);
    return true;
  }
  QZBTagRead ParseTag(std::string_view& name, std::uint8_t& code) {
    const char* at = cur;
    const QZBTagRead result = QZBParseTag(at, end, name, code);
    cur = const_cast<char*>(at);
    return result;
  }
  bool ParseLength(std::uint64_t& value, std::uint64_t limit = QZBMaxDataLength) {
    const char* at = cur;
    const bool read = QZBParseDataLength(at, end, limit, value);
    cur = const_cast<char*>(at);
    return read;
  }

  bool rawclose() override { return true; }
  bool refill() override;
  int64_t tell() override { return cur - start; }

 private:
  friend class QZBPayloadWindow;
  // The end of the payload around the current window; null outside every window.
  char* enclosingEnd_ = nullptr;
};

// Narrows a payload stream to its next length bytes for the scope's life; at the end
// the stream stands after those bytes, however many were read.
class QZBPayloadWindow {
 public:
  // length must not exceed in.Remaining().
  QZBPayloadWindow(QZBPayloadStream& in, std::size_t length) noexcept;
  QZBPayloadWindow(const QZBPayloadWindow&) = delete;
  QZBPayloadWindow& operator=(const QZBPayloadWindow&) = delete;
  ~QZBPayloadWindow();

 private:
  QZBPayloadStream& in_;
  char* outerEnd_;
  char* outerEnclosingEnd_;
};

// The buffer and stream of an outermost payload, read from any stream; both come from
// the calling thread's pool.
class QZBOwnedPayload {
 public:
  // A stream with its buffer.
  struct Parts {
    QZBPayloadStream stream;
    std::vector<char> bytes;
  };

  QZBOwnedPayload();
  QZBOwnedPayload(const QZBOwnedPayload&) = delete;
  QZBOwnedPayload& operator=(const QZBOwnedPayload&) = delete;
  ~QZBOwnedPayload();

  // Reads exactly length bytes of in, in chunks; false when fewer arrive or when length
  // is above maxSize (with a warning; nothing is read then). arrived, when given,
  // receives the number of bytes that came.
  bool Read(QZPlatform::qzistream& in, std::uint64_t length, std::uint64_t maxSize,
            std::uint64_t* arrived = nullptr);
  QZBPayloadStream& Stream() noexcept { return parts_->stream; }

 private:
  std::unique_ptr<Parts> parts_;
};

// Runs parse(QZBPayloadStream&) over exactly the next length bytes of in and answers
// its code. A payload stream is narrowed in place, and a length longer than its
// remaining bytes gives QZBIncorrectSize at once; any other stream is read into an
// owned payload first (QZBIncorrectSize when that fails). Afterwards in stands after
// the payload.
template <class Parse>
QZBReturn QZBWithPayload(QZPlatform::qzistream& in, std::uint64_t length, std::uint64_t maxSize, Parse&& parse) {
  // The class is final: its type id tells it without a walk through the hierarchy.
  if (typeid(in) == typeid(QZBPayloadStream)) {
    auto& payload = static_cast<QZBPayloadStream&>(in);
    if (length > payload.Remaining()) return QZBIncorrectSize;
    QZBPayloadWindow window(payload, static_cast<std::size_t>(length));
    return parse(payload);
  }
  QZBOwnedPayload owned;
  if (!owned.Read(in, length, maxSize)) return QZBIncorrectSize;
  return parse(owned.Stream());
}

// A memory output stream whose bytes can be measured and copied on without a copy of
// their own.
class QZBScratchStream final : public QZPlatform::qzostream {
 public:
  QZBScratchStream() = default;
  QZBScratchStream(const QZBScratchStream&) = delete;
  QZBScratchStream& operator=(const QZBScratchStream&) = delete;

  bool flush() override;

  // Appends bytes, straight into the window when they fit.
  void Append(const void* data, std::size_t n) {
    if (static_cast<std::size_t>(end - cur) >= n) {
      if (n != 0) std::memcpy(cur, data, n);
      cur += n;
    } else {
      write(data, n);
    }
  }
  void AppendByte(std::uint8_t byte) {
    if (cur != end)
      *cur++ = static_cast<char>(byte);
    else
      write(&byte, 1);
  }

  std::uint64_t Size() const noexcept { return spilled_.size() + static_cast<std::size_t>(cur - start); }
  bool Empty() const noexcept { return Size() == 0; }
  // Writes every byte gathered so far to out; false when out took fewer.
  bool WriteTo(QZPlatform::qzostream& out) const;
  // Every byte gathered so far, in one piece.
  const std::string& Bytes();
  // Empties the stream for reuse.
  void Reset();
  // Drops the bytes from the first size on; size must not exceed Size().
  void Truncate(std::uint64_t size);
  // Puts the length code of the bytes after the byte at at into that byte, which was
  // kept for it, moving those bytes on when the code takes more than one byte.
  void PutLength(std::uint64_t at);

 private:
  std::string spilled_;
};

// A scratch stream of the calling thread's pool for the scope's life, empty at the start.
class QZBScratch {
 public:
  // The streams the calling thread keeps for reuse.
  struct Pool;

  QZBScratch();
  QZBScratch(const QZBScratch&) = delete;
  QZBScratch& operator=(const QZBScratch&) = delete;
  ~QZBScratch();

  QZBScratchStream& operator*() noexcept { return *stream_; }
  QZBScratchStream* operator->() noexcept { return stream_.get(); }

 private:
  Pool& pool_;  // takes the stream back
  std::unique_ptr<QZBScratchStream> stream_;
};

// One record written with its head first: straight into out when out is a scratch stream
// (the length goes in place when the record is finished), else gathered in a scratch of
// the pool and written to out when finished. A record that is not finished, or whose
// payload stayed empty, leaves out as it was.
class QZBRecordWriter {
 public:
  // A record with the tag, written by its built-in code when code is not 0, else by name
  // (QZBWriteTag).
  QZBRecordWriter(QZPlatform::qzostream& out, const char* tag, std::uint8_t code = 0);
  QZBRecordWriter(QZBScratchStream& out, const char* tag, std::uint8_t code = 0)
      : tag_(tag), out_(out), payload_(&out), code_(code) {
    BeginInPlace();
  }
  QZBRecordWriter(const QZBRecordWriter&) = delete;
  QZBRecordWriter& operator=(const QZBRecordWriter&) = delete;
  // Drops the record unless it was finished.
  ~QZBRecordWriter() {
    if (!finished_ && !gathered_) payload_->Truncate(mark_);
  }

  // Where the payload goes.
  QZBScratchStream& Payload() noexcept { return *payload_; }
  // Completes the record; an empty payload writes nothing and gives true. False when the
  // tag cannot be written, the payload does not fit in a 32-bit length (after the warning
  // of QZBPayloadFits) or out took fewer bytes; a record in place is then dropped.
  bool Finish();

 private:
  // Writes the tag and keeps the length's byte.
  void BeginInPlace() {
    mark_ = payload_->Size();
    if (code_ != 0)
      payload_->AppendByte(code_);
    else if (!QZBWriteTag(*payload_, tag_))
      return;  // nothing stands in out; a payload makes Finish fail
    lengthAt_ = payload_->Size();
    payload_->AppendByte(0);
    tagWritten_ = true;
  }

  const char* tag_;
  QZPlatform::qzostream& out_;
  QZBScratchStream* payload_;
  std::optional<QZBScratch> gathered_;
  std::uint8_t code_;
  bool tagWritten_ = false;     // in place: the tag and the kept length byte stand in out
  bool finished_ = false;
  std::uint64_t mark_ = 0;      // in place: out's size before the record
  std::uint64_t lengthAt_ = 0;  // in place: where the length goes
};

// Counts one level of record nesting on the calling thread for the scope's life.
// Exceeded() is true, after the warning "QZB records nested deeper than %u levels",
// when the level is beyond maxDepth.
class QZBNestingLevel {
 public:
  explicit QZBNestingLevel(unsigned maxDepth);
  QZBNestingLevel(const QZBNestingLevel&) = delete;
  QZBNestingLevel& operator=(const QZBNestingLevel&) = delete;
  ~QZBNestingLevel();

  bool Exceeded() const noexcept { return exceeded_; }

 private:
  // The calling thread's level.
  unsigned& depth_;
  bool exceeded_;
};

}  // namespace QZChem
