#pragma once

#include <stdexcept>

namespace QZPlatform {

// The stream exception type. The streams themselves never throw it; the
// destructors of the output streams catch it while they flush and report it
// on qzstderr, so that a derived device may signal a failed write this way.
class QZIOError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace QZPlatform
