#pragma once
// A fixture for the error handler tests: a handler that writes to memory, with a front
// over it.

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_stream.h"
#include "system/error_handler.h"
#include "system/error_handler_stream_impl.h"

namespace QZSystem::Testing {

class MemoryErrorHandlerTest : public ::testing::Test {
 protected:
  // What the handler wrote since the last call.
  std::string Take() {
    std::string text = out.str();
    out.clear();
    return text;
  }

  QZPlatform::qzosstream out;
  QZErrorHandlerStreamImpl impl{&out};
  QZErrorHandler front{&impl, false};
};

}  // namespace QZSystem::Testing
