#pragma once

// Streams whose device is another stream. A plain wrapper passes bytes through
// unchanged, so its offsets are those of the inner stream; filters (the gzip
// streams) derive from these and override the hooks.
//
// The inner stream is borrowed, or owned (owned = true) and then deleted when
// the wrapper lets go of it: on Detach, on attaching another stream, on
// rawclose and on destruction.
//
// The window (WindowSize bytes) is made on the first read or write.

#include "platform/stream.h"

namespace QZPlatform {

class qziwrapperstream : public qzistream {
public:
  qziwrapperstream(qzistream* source, bool owned);
  // Not copyable: two wrappers would own one inner stream.
  qziwrapperstream(const qziwrapperstream&) = delete;
  qziwrapperstream& operator=(const qziwrapperstream&) = delete;
  ~qziwrapperstream() override;

  bool rawseek(int64_t offset) override;
  int64_t rawsize() override;
  bool rawclose() override;
  bool refill() override;
  // Ends the filter when the source is let go; the plain wrapper has none.
  virtual void closefilter();
  // Prepares the filter for a new source; false refuses it.
  virtual bool openfilter(qzistream* source);

  // False, with the wrapper closed, when there is no source, the source is
  // at its end or the filter refuses it.
  bool Attach(qzistream* source, bool owned);
  void Detach();

protected:
  qzistream* source = nullptr;
  bool owned = false;
};

class qzowrapperstream : public qzostream {
public:
  qzowrapperstream(qzostream* target, bool owned);
  qzowrapperstream(const qzowrapperstream&) = delete;
  qzowrapperstream& operator=(const qzowrapperstream&) = delete;
  // Hands the bytes still in the window to the target, then detaches.
  // A derived filter's destructor must leave the window empty (or the stream
  // failed) before this runs, or the bytes reach the target unfiltered.
  ~qzowrapperstream() override;

  bool rawseek(int64_t offset) override;
  int64_t rawsize() override;
  void rawclose() override;
  // Writes the window to the target and flushes the target; a target that fails
  // fails the wrapper (eof) as well.
  bool flush() override;
  int deviceError() const override;
  // Finishes the filter's output when the target is let go.
  virtual void closefilter();
  virtual bool openfilter(qzostream* target);

  // Attaching the target already held changes nothing.
  bool Attach(qzostream* target, bool owned);
  // Pending bytes go to the target first (through flush()), then closefilter,
  // then the target is flushed and, when owned, deleted.
  void Detach();

protected:
  qzostream* target = nullptr;
  bool owned = false;
};

}  // namespace QZPlatform
