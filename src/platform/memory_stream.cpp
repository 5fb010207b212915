#include "platform/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace QZPlatform {

// ---------------------------------------------------------------- qzisstream

qzisstream::qzisstream() noexcept : qzistream(0) {}

qzisstream::~qzisstream() { reset(); }

int64_t qzisstream::tell() { return cur - start; }

bool qzisstream::rawclose() { return true; }

bool qzisstream::refill() {
  // Nothing comes after the data.
  cur = end;
  atEnd = true;
  return false;
}

void qzisstream::closefilter() {}

void qzisstream::reset() {
  closefilter();
  ownedData.reset();
  setClosedWindow();
}

bool qzisstream::open(const void* data, std::size_t length, bool copy) {
  reset();
  if (data == nullptr || length == 0) return false;
  const char* bytes = static_cast<const char*>(data);
  if (copy) {
    ownedData.reset(new (std::nothrow) char[length]);
    if (!ownedData) return false;
    std::memcpy(ownedData.get(), data, length);
    bytes = ownedData.get();
  }
  // The window only ever reads the data; the base keeps one pointer type for
  // input and output.
  start = cur = const_cast<char*>(bytes);
  end = start + length;
  cachedSize = static_cast<int64_t>(length);
  sizeKnown = true;
  atEnd = true;  // eof() once every byte is consumed
  return true;
}

bool qzisstream::open(const std::string& text) {
  reset();
  if (text.empty()) return false;
  return open(text.data(), text.size(), true);
}

// ---------------------------------------------------------------- qzosstream

qzosstream::qzosstream() noexcept : qzostream(FirstWindowSize) {}

bool qzosstream::flush() {
  const auto count = static_cast<std::size_t>(cur - buffer);
  text.append(buffer, count);
  position += static_cast<int64_t>(count);
  // A full window gives way to a larger one (its bytes are in the text now).
  if (count != 0 && count == buffer.capacity() && count < WindowSize) {
    buffer.remake(std::min(2 * count, WindowSize));
    setWritableWindow();
  }
  cur = buffer;
  return true;
}

bool qzosstream::rawopen(const char*) {
  atEnd = false;
  end = buffer + buffer.capacity();
  return false;
}

void qzosstream::releasetext() { std::string().swap(text); }

std::string qzosstream::str() {
  flush();
  return text;
}

void qzosstream::clear() {
  std::string().swap(text);
  setClosedWindow();
  setWritableWindow();
  atEnd = false;
}

}  // namespace QZPlatform
