/*
 * Moves bytes between a window in memory and another stream that serves as the device. Reading
 * fills the window from the source in refill; writing collects bytes there until flush hands them
 * to the target. Attaching a different stream first lets go of the old one through Detach, then
 * offers the new one to openfilter. Constructors and destructors reach only the hooks defined
 * here, since virtual calls made there ignore derived overrides.
 */
#include "platform/wrapper_stream.h"

#include "platform/file_stream.h"

namespace QZPlatform {

// ---------------------------------------------------------------- qziwrapperstream

qziwrapperstream::qziwrapperstream(qzistream* src, bool own) : qzistream(WindowSize) { Attach(src, own); }

qziwrapperstream::~qziwrapperstream() { Detach(); }

bool qziwrapperstream::Attach(qzistream* src, bool own) {
  // Attaching the source already held keeps its ownership but runs openfilter again unless it is
  // at its end, so a derived constructor can reach its own hook this way.
  if (src != source) {
    Detach();
    source = src;
    owned = own;
  }
  if (source != nullptr && !source->eof()) atEnd = !openfilter(source);
  return !atEnd;
}

void qziwrapperstream::Detach() {
  // Runs while the source still exists, but also when none is attached, so an override must cope
  // with a null source.
  closefilter();
  if (source != nullptr && owned) delete source;
  setClosedWindow();
  source = nullptr;
  owned = false;
}

void qziwrapperstream::closefilter() {}

bool qziwrapperstream::openfilter(qzistream*) { return true; }

bool qziwrapperstream::rawclose() {
  Detach();
  return true;
}

bool qziwrapperstream::refill() {
  // The consumed window counts even when nothing follows, so that tell()
  // reports the bytes delivered once the source has ended.
  position += static_cast<int64_t>(windowLength());
  if (source != nullptr) buffer.make();
  cur = start = end = buffer;
  if (source == nullptr) {
    atEnd = true;
    return false;
  }
  const std::size_t got = source->read(buffer, WindowSize);
  if (got == 0) {
    atEnd = true;
    return false;
  }
  end = buffer + got;
  return true;
}

bool qziwrapperstream::rawseek(int64_t offset) {
  if (source == nullptr || !source->seek(offset)) return false;
  position = offset;
  // Emptied before refill, which would otherwise add the old window's length to the new position.
  cur = start = end = buffer;
  atEnd = false;
  return refill();
}

int64_t qziwrapperstream::rawsize() { return source == nullptr ? 0 : source->size(); }

// ---------------------------------------------------------------- qzowrapperstream

qzowrapperstream::qzowrapperstream(qzostream* tgt, bool own) : qzostream(WindowSize) { Attach(tgt, own); }

qzowrapperstream::~qzowrapperstream() {
  try {
    Detach();
  } catch (const QZIOError& e) {
    qzstderr << "Caught QZIOError during qzowrapperstream destruction: " << e.what() << qzendl;
  }
}

bool qzowrapperstream::Attach(qzostream* tgt, bool own) {
  if (tgt == target) return !atEnd;
  Detach();
  target = tgt;
  owned = own;
  if (target != nullptr && !target->eof()) {
    end = buffer + buffer.capacity();
    atEnd = !openfilter(target);
  }
  return !atEnd;
}

void qzowrapperstream::Detach() {
  // Bytes written to the wrapper but not yet passed on would otherwise be
  // lost when the target is let go (as on destruction without close()).
  if (target != nullptr && !atEnd && cur != start) flush();
  closefilter();
  if (target != nullptr) {
    // Comes after closefilter so that whatever the filter writes on closing gets through as well,
    // and before the target is deleted.
    target->flush();
    if (owned) delete target;
  }
  setClosedWindow();
  target = nullptr;
  owned = false;
}

void qzowrapperstream::closefilter() {}

bool qzowrapperstream::openfilter(qzostream*) { return true; }

void qzowrapperstream::rawclose() { Detach(); }

bool qzowrapperstream::flush() {
  if (target == nullptr) return false;
  const auto count = static_cast<std::size_t>(cur - buffer);
  target->write(buffer, count);
  const bool flushed = target->flush();
  cur = buffer;
  // The position is that of the window's start: at 4096 with 300 bytes pending it becomes 4396,
  // even when the target's flush failed.
  position += static_cast<int64_t>(count);
  if (!flushed) setFailedWindow();
  return flushed;
}

int qzowrapperstream::deviceError() const { return target != nullptr ? target->deviceError() : 0; }

bool qzowrapperstream::rawseek(int64_t offset) {
  if (target == nullptr) return false;
  // Pending bytes belong at the old offset, so they go out before the target moves.
  flush();
  if (!target->seek(offset)) return false;
  position = offset;
  return true;
}

int64_t qzowrapperstream::rawsize() { return target == nullptr ? 0 : target->size(); }

}  // namespace QZPlatform
