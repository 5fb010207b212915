#pragma once
// Helpers for the dispatch tests: a scope that plugs reader and writer entries into the
// format table and puts the old ones back, and the texts of captured warnings.

#include <string>
#include <vector>

#include "chem/io/format_handlers.h"
#include "system/error_capture.h"

namespace QZChem::Testing {

class ScopedHandlers {
 public:
  ScopedHandlers(unsigned format, QZFormatHandlers handlers)
      : format_(format), saved_(QZSetFormatHandlers(format, handlers)) {}
  ScopedHandlers(const ScopedHandlers&) = delete;
  ScopedHandlers& operator=(const ScopedHandlers&) = delete;
  ~ScopedHandlers() { QZSetFormatHandlers(format_, saved_); }

 private:
  unsigned format_;
  QZFormatHandlers saved_;
};

inline std::vector<std::string> Texts(const QZSystem::QZErrorCapture& capture) {
  std::vector<std::string> texts;
  for (const auto& message : capture.Messages()) texts.push_back(message.text);
  return texts;
}

}  // namespace QZChem::Testing
