/*
 * Sets the byte threshold above which QZStackArray takes heap memory.
 */
#include "system/stack_array.h"

namespace QZSystem {

std::uint64_t QZGetStackAllocLimit() noexcept { return 4096; }

}  // namespace QZSystem
