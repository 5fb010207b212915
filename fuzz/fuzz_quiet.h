#pragma once
// Warnings are part of the behaviour under test but would drown the fuzzer's output. A
// target calls QZFuzzQuietWarnings() at the top of every input; it acts once.

#include "system/error_handler.h"

inline void QZFuzzQuietWarnings() {
  static const bool quiet = [] {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    return true;
  }();
  (void)quiet;
}
