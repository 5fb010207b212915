#pragma once

// Buffered byte streams: the common base and the input and output halves.
//
// A stream's window lives on the heap. A device class derived from qzistream or
// qzostream outside the library gets a window of WindowSize bytes when it is
// constructed, ready for its refill() or flush(). The library's own streams make
// theirs when they first need it, so that a stream that is never used, or reads
// memory in place, costs no window: file and wrapper streams take WindowSize bytes on
// their first read or write, a string output stream starts with a small window that
// grows as it fills, and a string input stream never has one.
//
// The streams never throw and never report: failure shows as false or zero
// results and as eof(). Only a window that cannot be made when no memory is left
// throws std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace QZPlatform {

class qzistream;
class qzostream;

class qzstream {
public:
  static constexpr std::size_t WindowSize = 65536;

  virtual bool rawseek(int64_t offset);
  virtual int64_t rawsize();
  virtual int64_t tell();
  virtual ~qzstream() = default;

  // Nothing left in the window and nothing more can come (input), or the
  // window is full and the device refuses data (output).
  bool eof() const { return cur == end && atEnd; }
  // Total length: cached when known, otherwise asked of the device.
  int64_t size();
  // Moves the cursor when the offset lies in the current window, otherwise
  // asks the device to reposition.
  bool seek(int64_t offset);
  // Moves the cursor only when the offset lies in the current window; false, nothing
  // asked of the device and nothing changed, otherwise. Going back a few bytes this way
  // costs nothing on any stream (a pipe, a gzip layer).
  bool seekInWindow(int64_t offset);

protected:
  // The window's storage, read as a char* to its first byte: null while the stream
  // has not made it. Its size is known from the start (0 for a stream that never
  // has one); a copy holds a copy of the bytes, never the same storage.
  class Window {
  public:
    // A window of size bytes, made now or on the first make().
    Window(std::size_t size, bool now);
    Window(const Window& other);
    Window& operator=(const Window& other);

    operator char*() const noexcept { return bytes.get(); }  // NOLINT(google-explicit-constructor)
    // The bytes it has: 0 while it is not made.
    std::size_t capacity() const noexcept { return bytes ? size : 0; }
    // Makes the window if it is not made yet (and has a size).
    void make();
    // Replaces the window by a new one of size bytes; its bytes are lost.
    void remake(std::size_t size);

  private:
    std::unique_ptr<char[]> bytes;
    std::size_t size;
  };

  // A window of WindowSize bytes, made now.
  qzstream();
  // The library's own streams: a window of windowSize bytes, made on first use (0: never).
  explicit qzstream(std::size_t windowSize) noexcept;
  // A copy takes the state and the window bytes; its pointers lie at the same
  // offsets inside its own window. Only streams whose window is their own
  // buffer may be copied (memory and wrapper streams forbid it).
  qzstream(const qzstream& other);
  qzstream& operator=(const qzstream& other);

  // Window state shared by every stream.
  void setClosedWindow();   // cur = start = end = buffer, nothing known, atEnd
  std::size_t windowLength() const { return static_cast<std::size_t>(end - start); }

  Window buffer;
  char* cur;
  char* start;
  char* end;
  uint64_t lastCount = 0;
  int64_t position = 0;
  int64_t cachedSize = 0;
  bool sizeKnown = false;
  bool atEnd = true;

private:
  // Points cur, start and end into this window as other's lie in its own.
  void pointInto(const qzstream& other);
};

class qzistream : public qzstream {
public:
  virtual bool rawopen(const char* name);
  virtual bool rawclose() = 0;
  // Called only when the window is exhausted: installs a new non-empty window
  // and returns true, or sets atEnd and returns false.
  virtual bool refill() = 0;

  // Copies all remaining input into the output stream.
  virtual qzistream& operator>>(qzostream& out);
  // Numbers are read from the next token (see gettoken); text that is not a
  // number reads as its numeric prefix or 0, and a value out of the range of
  // its type as 0. The long forms are 64-bit here, the int forms 32-bit, and
  // the 16-bit forms keep the low bits of the 32-bit value.
  virtual qzistream& operator>>(double& value);
  virtual qzistream& operator>>(float& value);
  virtual qzistream& operator>>(long& value);
  virtual qzistream& operator>>(int& value);
  virtual qzistream& operator>>(short& value);
  virtual qzistream& operator>>(unsigned long& value);
  virtual qzistream& operator>>(unsigned int& value);
  virtual qzistream& operator>>(unsigned short& value);
  // Reads all remaining input, line ends and NUL bytes included.
  virtual qzistream& operator>>(std::string& text);
  virtual qzistream& operator>>(char& value);
  virtual qzistream& operator>>(signed char& value);
  virtual qzistream& operator>>(unsigned char& value);
  virtual qzistream& operator>>(bool& value);
  virtual qzistream& operator>>(qzistream& (*manip)(qzistream&));
  virtual qzistream& operator>>(qzstream& (*manip)(qzstream&));

  // One line without its end (LF, CR, CR LF or a run of CRs with or without a
  // final LF); control bytes other than TAB are dropped. False only when no
  // byte is left.
  bool getline(std::string& line);
  // The same; nul receives the position in line where the first NUL byte was dropped,
  // std::string::npos when the line held none.
  bool getline(std::string& line, std::size_t& nul);
  // The same, appended to what line holds; line is left alone when no byte is left.
  bool appendline(std::string& line);
  // The same into a buffer: at most capacity - 1 bytes are kept, the rest of
  // an overlong line is skipped.
  bool getline(char* line, std::size_t capacity);
  // Bytes up to the next blank; leading blanks are not skipped.
  bool gettoken(char* token, std::size_t capacity);
  std::size_t read(void* destination, std::size_t n);
  std::size_t read(char* destination, std::size_t n);
  std::size_t read(std::string& destination, std::size_t n);
  bool skip(int64_t n);
  bool skipline();
  // The next byte without consuming it, or -1 when no byte is left.
  int peek() { return ensureByte() ? static_cast<unsigned char>(*cur) : -1; }

protected:
  qzistream() = default;
  explicit qzistream(std::size_t windowSize) noexcept : qzstream(windowSize) {}
  qzistream(const qzistream&) = default;
  qzistream& operator=(const qzistream&) = default;

private:
  bool ensureByte() { return cur != end || refill(); }
  void skipLineEndAfterCR();
  bool appendline(std::string& line, std::size_t* nul);
  template <class T> qzistream& extractInt32(T& value);
};

class qzostream : public qzstream {
public:
  qzostream();
  qzostream(const qzostream&) = default;
  qzostream& operator=(const qzostream&) = default;

  virtual bool rawopen(const char* name);
  virtual void rawclose();
  // Empties the window to the device. The base drops the bytes.
  virtual bool flush();

  // Copies all remaining input of the argument.
  virtual qzostream& operator<<(qzistream& in);
  // Typed values are written as printf formats them; floating-point values
  // always with six decimals and no exponent ("%f"). long is 64-bit.
  virtual qzostream& operator<<(unsigned long long value);
  virtual qzostream& operator<<(double value);
  virtual qzostream& operator<<(float value);
  virtual qzostream& operator<<(unsigned long value);
  virtual qzostream& operator<<(long value);
  virtual qzostream& operator<<(unsigned int value);
  virtual qzostream& operator<<(int value);
  virtual qzostream& operator<<(unsigned short value);
  virtual qzostream& operator<<(short value);
  virtual qzostream& operator<<(char value);
  virtual qzostream& operator<<(signed char value);
  virtual qzostream& operator<<(unsigned char value);
  virtual qzostream& operator<<(bool value);
  // Up to the first NUL byte; write() sends every byte.
  virtual qzostream& operator<<(const std::string& text);
  virtual qzostream& operator<<(const char* text);
  virtual qzostream& operator<<(const signed char* text);
  virtual qzostream& operator<<(const unsigned char* text);
  virtual qzostream& operator<<(qzostream& (*manip)(qzostream&));
  virtual qzostream& operator<<(qzstream& (*manip)(qzstream&));

  // Flushes, closes the device and leaves the stream closed (eof).
  void close();
  std::size_t write(const void* data, std::size_t n);
  std::size_t write(const char* data, std::size_t n);
  std::size_t write(const std::string& data);

protected:
  explicit qzostream(std::size_t windowSize) noexcept;
  void setWritableWindow();  // cur = start = buffer, end = the window's end

private:
  // Room for at least one byte: makes the window on the first write to an open
  // stream that has none yet, flushes a full one. False when the device takes
  // nothing more.
  bool makeRoom();
  void put(char c);
  void putFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Manipulators.
qzostream& qzendl(qzostream& os);   // LF, then flush
qzostream& qzends(qzostream& os);   // one NUL byte
qzostream& qzflush(qzostream& os);  // flush

}  // namespace QZPlatform
