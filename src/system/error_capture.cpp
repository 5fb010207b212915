#include "system/error_capture.h"

#include "system/error_handler_impl.h"

namespace QZSystem {
namespace {

// The calling thread's most recently made capture that is still alive; the others hang
// behind it through their outer_ links.
thread_local QZErrorCapture* innermost = nullptr;

}  // namespace

QZErrorCapture::QZErrorCapture(QZErrorHandler& front) noexcept : front_(front), outer_(innermost) {
  innermost = this;
}

QZErrorCapture::~QZErrorCapture() {
  // Scoped captures end innermost first; unlinking from anywhere in the chain keeps the
  // chain whole should one outlive a capture made after it.
  for (QZErrorCapture** link = &innermost; *link != nullptr; link = &(*link)->outer_) {
    if (*link == this) {
      *link = outer_;
      break;
    }
  }
}

QZErrorCapture* QZErrorCapture::FirstFor(QZErrorCapture* start, const QZErrorHandler& front) noexcept {
  for (QZErrorCapture* capture = start; capture != nullptr; capture = capture->outer_)
    if (&capture->front_ == &front) return capture;
  return nullptr;
}

QZErrorCapture* QZErrorCapture::Innermost(const QZErrorHandler& front) noexcept { return FirstFor(innermost, front); }

std::string QZErrorCapture::Text() const {
  std::string text;
  for (const QZErrorMessage& message : messages_) {
    std::size_t end = message.text.size();
    while (end > 0 && message.text[end - 1] == '\n') --end;
    if (&message != &messages_.front()) text += '\n';
    text.append(message.text, 0, end);
  }
  return text;
}

void QZErrorCapture::Deliver() {
  std::vector<QZErrorMessage> messages;
  messages.swap(messages_);
  QZErrorCapture* const outer = FirstFor(outer_, front_);
  for (QZErrorMessage& message : messages) {
    if (outer != nullptr) {
      outer->messages_.push_back(std::move(message));
    } else {
      front_.GetImpl().Msg(message.level, message.text);
    }
  }
}

}  // namespace QZSystem
