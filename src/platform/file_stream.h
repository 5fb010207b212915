#pragma once

// Streams over file descriptors, and the three standard streams.
//
// File names are UTF-8. Descriptors 0, 1 and 2 belong to the process: no file
// stream ever closes them.

#include <string>

#include "platform/io_error.h"
#include "platform/stream.h"

namespace QZPlatform {

struct QZStdStreamsInit;

// The window (WindowSize bytes) is made on the first read or write.
class qzifstream : public qzistream {
public:
  qzifstream() noexcept;
  // A copy reads through its own duplicate of the descriptor (sharing the
  // file position), so that each copy closes only what it owns.
  qzifstream(const qzifstream& other);
  qzifstream& operator=(const qzifstream& other);
  ~qzifstream() override;

  bool rawseek(int64_t offset) override;
  int64_t rawsize() override;
  bool rawopen(const char* name) override;
  bool rawclose() override;
  bool refill() override;

  // Closes any previous file first. False, with the stream at its end, when
  // the file cannot be opened; qzstdin refuses (it keeps reading standard input).
  bool open(const char* name);
  void close();

  // Reads at an absolute offset; neither the window nor the file position
  // moves, so threads may read one file through one stream at once. The bytes
  // read, or -1.
  int64_t ReadAt(void* destination, uint32_t count, int64_t offset) const;

protected:
  int fd = -1;

private:
  friend struct QZStdStreamsInit;
};

class qzofstream : public qzostream {
public:
  // The descriptor -1 gives a closed stream; any other is written to, and
  // closed with the stream when it is above 2.
  explicit qzofstream(int descriptor = -1) noexcept;
  // A copy writes through its own duplicate of the descriptor. Note that it
  // also takes the bytes waiting in the window.
  qzofstream(const qzofstream& other);
  qzofstream& operator=(const qzofstream& other);
  ~qzofstream() override;

  bool rawopen(const char* name) override;
  void rawclose() override;
  // A write the descriptor refuses fails the stream: it stays at its end (eof), and
  // takes no more bytes, until it is opened again.
  bool flush() override;
  int deviceError() const override { return error; }

  // Creates or truncates the file.
  bool open(const char* name);

protected:
  int fd = -1;
  int error = 0;  // errno of the write that failed
};

// Opens for reading and writing (creating or truncating the file) and adds
// positional reads; the molecule database keeps its file in one.
class qziofstream : public qzofstream {
public:
  qziofstream() noexcept;
  qziofstream(const qziofstream& other) = default;
  qziofstream& operator=(const qziofstream& other) = default;
  ~qziofstream() override;

  bool rawopen(const char* name) override;

  // Closes any previous file and opens a new temporary file (QZCreateTemporaryFile,
  // file_util.h) whose name starts with the prefix; its name goes to name. The file
  // stays when the stream is closed: deleting it is the caller's. False when none
  // could be made.
  bool openTemporary(const char* prefix, std::string& name);

  // Reads at an absolute offset; neither the window nor the file position
  // moves. The bytes read, or -1.
  int64_t ReadAt(void* destination, uint32_t count, int64_t offset) const;
};

// The standard streams on descriptors 2, 0 and 1. They are built before the
// static initialisers of any translation unit that includes this header run
// (the object below counts those units), stay usable until the process ends,
// and are flushed when the last of those units is torn down. They are never
// destroyed: they own nothing but their windows, and exit handlers that run
// late may still write to them.
extern qzofstream& qzstderr;
extern qzifstream& qzstdin;
extern qzofstream& qzstdout;

struct QZStdStreamsInit {
  QZStdStreamsInit();
  ~QZStdStreamsInit();
  QZStdStreamsInit(const QZStdStreamsInit&) = delete;
  QZStdStreamsInit& operator=(const QZStdStreamsInit&) = delete;
};
static const QZStdStreamsInit qzStdStreamsInit;

}  // namespace QZPlatform
