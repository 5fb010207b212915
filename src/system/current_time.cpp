/*
 * Reads the system clock and converts it with localtime_r, which writes into the caller's std::tm,
 * not shared static storage.
 */
#include "system/current_time.h"

#include <cstdio>

namespace QZSystem {

bool QZCurrentTime(std::tm& when) {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  if (localtime_r(&now, &when) == nullptr) {
    std::perror("QZCurrentTime received error from localtime_s");
    return false;
  }
  return true;
}

}  // namespace QZSystem
