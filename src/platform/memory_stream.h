#pragma once

// Streams over memory: qzisstream reads a block of bytes, qzosstream collects
// everything written to it in a string.

#include <memory>
#include <string>

#include "platform/stream.h"

namespace QZPlatform {

// The whole data is one window, read in place: borrowed from the caller (who
// keeps it valid and unchanged while the stream reads it) or an owned copy.
// seek() reaches every offset from 0 to length - 1.
class qzisstream : public qzistream {
public:
  // Defined out of line, so that a value-initialised stream (make_unique) does not
  // zero its window first.
  qzisstream();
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
  // Out of line, as for qzisstream.
  qzosstream();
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
