#pragma once

#include <ctime>

namespace QZSystem {

// Fills when with the current local time. False when the clock cannot be read or
// the local time cannot be formed (the latter also printed by perror).
bool QZCurrentTime(std::tm& when);

}  // namespace QZSystem
