#pragma once

// gzip streams (RFC 1952) over other streams, doing their own framing around
// raw deflate.
//
// qzigzstream reads one or more concatenated members, skipping the optional
// header fields and checking each member's CRC-32 and length; input that does
// not start with the gzip magic bytes 1F 8B is delivered unchanged. Damaged
// input (a bad header, a deflate error, a CRC or length mismatch, input that
// ends inside a member, or bytes after a member that are neither zero padding
// nor another member) ends the data after the bytes decoded before the damage:
// one diagnostic line says why, and failed() tells the caller.
//
// qzogzstream writes one member (the header 1F 8B 08 00 00 00 00 00 00 0B,
// the deflate data, the CRC-32 and the length) in its life. It compresses its
// window only when the window is full and when it finishes (on Detach, close()
// or destruction): flush() and qzendl push nothing out. A failed write to the
// target or a deflate error ends the stream (eof) without a trailer.
//
// Both streams report their diagnostic lines ("qzigzstream crc error", "...
// fill error: REASON", ...) through QZDiagnostic (platform/diagnostic.h): with
// the toolkit loaded, to the error handler at level Info, where a
// QZErrorCapture on the thread keeps them. The line "Caught QZIOError during
// qzogzstream destruction: ..." goes to qzstderr, as the other streams' do.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wrapper_stream.h"

namespace QZPlatform {

struct QZGzState;

class qzigzstream : public qziwrapperstream {
public:
  // Nothing is read until the first refill.
  qzigzstream(qzistream* source, bool owned);
  ~qzigzstream() override;

  // A backward seek decodes again from the source's offset 0 and fails, with
  // the stream unchanged, when the source cannot go back there (a pipe).
  bool rawseek(int64_t offset) override;
  // The decoded length, found by decoding the rest of the input; tell() is
  // kept. 0 when the source cannot go back to offset 0 (its size is 0).
  int64_t rawsize() override;
  bool refill() override;
  // Ends the decompressor; the next refill starts afresh.
  void closefilter() override;

  // The input was damaged: the data ended early (see above).
  bool failed() const;
  // The decoded offset from which the bytes delivered may be wrong or cut short: the
  // first byte of a member whose deflate data is corrupt or whose CRC or length does not
  // match; the last byte delivered when the input ends inside deflate data (what came
  // before decoded right, but something may stop in the middle there). INT64_MAX while
  // no byte delivered is known to be bad, also after damage that spares them all (a
  // broken header, a trailer cut off after complete deflate data, bytes after the last
  // member).
  int64_t damagedFrom() const;
  // The diagnostic line of the damage; empty while there is none.
  const std::string& failure() const;
  // Whether damage is written as a diagnostic line (on at first). A caller that reports
  // it in its own words turns this off and asks failed(), failure() and damagedFrom().
  void reportDamage(bool on);

private:
  bool restart();

  std::unique_ptr<QZGzState> gzState;
};

class qzogzstream : public qzowrapperstream {
public:
  // Nothing reaches the target before the first full window or the finish.
  qzogzstream(qzostream* target, bool owned);
  ~qzogzstream() override;

  bool rawseek(int64_t offset) override;  // always false
  int64_t rawsize() override;             // the uncompressed bytes written so far
  bool flush() override;
  // Finishes the member: compresses the window and writes the trailer.
  void closefilter() override;

  // A deflate error or a failed write to the target ended the stream; the
  // target holds no trailer.
  bool failed() const;

private:
  bool compressWindow();
  void fail();

  std::unique_ptr<QZGzState> gzState;
  // Compress the window even when it is not full (while finishing).
  bool forceFlush = false;
};

}  // namespace QZPlatform
