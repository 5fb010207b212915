#pragma once

// Streams over memory: qzisstream reads a block of bytes, qzosstream collects
// everything written to it in a string.

#include <memory>
#include <string>

#include "platform/stream.h"

namespace QZPlatform {

// The whole data is one window, read in place: borrowed from the caller (who
// keeps it valid and unchanged while the stream reads it) or an owned copy.
// The stream has no window of its own. seek() reaches every offset from 0 to
// length - 1.
class qzisstream : public qzistream {
public:
  qzisstream() noexcept;
  // Not copyable: the window is memory the stream borrows or owns, and a copy
  // would share it.
  qzisstream(const qzisstream&) = delete;
  qzisstream& operator=(const qzisstream&) = delete;
  ~qzisstream() override;

  int64_t tell() override;
  bool rawclose() override;
  bool refill() override;
  // Called first by reset(); filters over the data end themselves here.
  virtual void closefilter();

  // Reads length bytes at data, copied when copy is set. False (and closed)
  // for no data.
  bool open(const void* data, std::size_t length, bool copy);
  // Reads an owned copy of the text. False for an empty text.
  bool open(const std::string& text);
  void reset();

private:
  std::unique_ptr<char[]> ownedData;  // the copy, when the stream made one
};

class qzosstream : public qzostream {
public:
  // The window is made on the first write, FirstWindowSize bytes, and each time a
  // full one is flushed it gives way to one twice its size, up to WindowSize.
  static constexpr std::size_t FirstWindowSize = 4096;

  qzosstream() noexcept;
  qzosstream(const qzosstream&) = default;
  qzosstream& operator=(const qzosstream&) = default;
  // Bytes still in the window are not flushed.
  ~qzosstream() override = default;

  bool flush() override;
  bool rawopen(const char* name) override;
  // Empties the text and releases its storage; the window is untouched.
  virtual void releasetext();

  // Everything written so far (the window is flushed first).
  std::string str();
  // An empty, writable stream, ready for reuse.
  void clear();

private:
  std::string text;
};

}  // namespace QZPlatform
