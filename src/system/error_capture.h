#pragma once
// Holding back a thread's messages while a piece of work runs, so that the caller
// decides what becomes of them: a wrapper that turns a failure into an exception of
// its own takes the reasons from here and prints nothing, and a call that succeeded
// hands its warnings on as if nothing had held them.
//
//   QZErrorCapture capture;
//   if (!QZParseSmiles(mol, text, nullptr)) throw ParseError(capture.Text());
//   capture.Deliver();  // the warnings of a successful parse are printed as usual

#include <cstdint>
#include <string>
#include <vector>

#include "system/error_handler.h"

namespace QZSystem {

struct QZErrorMessage {
  std::uint32_t level;  // as reported: an Error stays an Error
  std::string text;
};

// While it lives, every message that the calling thread reports through front and that
// passes the thread's threshold is kept here instead of being printed and counted.
// Messages of other threads are not kept. Captures nest: a message goes to the
// innermost live capture of its thread and front.
//
// Nothing kept ends the process: an Error is kept as an Error whatever the
// error-is-fatal switch says, and so would a Fatal or Usage message be (the front sends
// none; only code that hands them to an implementation directly, past the front and
// any capture, ends the process with them). Deliver hands the kept messages on as if
// they were reported at that moment: to the enclosing capture when there is one, else
// to the handler, which prints and counts them and applies the switch (with it on, a
// delivered Error ends the process). What is still kept when the capture ends is
// dropped, uncounted.
//
// A capture belongs to the thread that made it and ends on that thread, inner captures
// before outer ones, as scoped objects do.
class QZErrorCapture {
 public:
  explicit QZErrorCapture(QZErrorHandler& front = QZGlobalErrorHandler) noexcept;
  QZErrorCapture(const QZErrorCapture&) = delete;
  QZErrorCapture& operator=(const QZErrorCapture&) = delete;
  ~QZErrorCapture();

  // The kept messages, oldest first.
  const std::vector<QZErrorMessage>& Messages() const { return messages_; }
  // The kept texts, one line each: line breaks at the end of a text are dropped, and
  // the lines are joined by single line breaks.
  std::string Text() const;
  // Hands the kept messages on, oldest first, and keeps nothing more of them.
  void Deliver();

 private:
  // The front hands over the messages of its thread's innermost capture.
  friend class QZErrorHandler;
  static QZErrorCapture* Innermost(const QZErrorHandler& front) noexcept;
  // The first capture for front from start outwards, or null.
  static QZErrorCapture* FirstFor(QZErrorCapture* start, const QZErrorHandler& front) noexcept;

  QZErrorHandler& front_;
  QZErrorCapture* outer_;  // the capture of this thread made before this one, or null
  std::vector<QZErrorMessage> messages_;
};

}  // namespace QZSystem
