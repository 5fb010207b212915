#pragma once
// What the fuzz targets share: quieting warnings, the check that ends a run, and the
// one input stream a target reads each input from.

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "platform/memory_stream.h"
#include "system/error_handler.h"

// Warnings are part of the behaviour under test but would drown the fuzzer's output. A
// target calls QZFuzzQuietWarnings() at the top of every input; it acts once.
inline void QZFuzzQuietWarnings() {
  static const bool quiet = [] {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    return true;
  }();
  (void)quiet;
}

// A broken invariant ends the run so that the fuzzer keeps the input.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

// One input stream serves every run, one use at a time: fewer large allocations keep the
// sanitizer's quarantine, and so the memory, small.
inline QZPlatform::qzisstream& Input(const void* data, std::size_t size) {
  static const auto in = std::make_unique<QZPlatform::qzisstream>();
  in->open(data, size, false);
  return *in;
}
