#pragma once
// The exceptions of the desalter. Each carries only its message.

#include <stdexcept>
#include <string>

namespace QZDESALT {

// The common base that callers catch; never thrown by itself.
class QZDesaltError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A pattern file could not be opened, or failed while it was read.
class PatternFileError : public QZDesaltError {
 public:
  using QZDesaltError::QZDesaltError;
};

// A pattern line whose SMARTS does not give a matcher.
class InvalidPatternError : public QZDesaltError {
 public:
  using QZDesaltError::QZDesaltError;
};

}  // namespace QZDESALT
