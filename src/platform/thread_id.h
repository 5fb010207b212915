#pragma once

#include <cstdint>

namespace QZPlatform {

// The operating system's id of the calling thread. It is read once per thread and
// then served from a thread-local copy, so it is cheap enough for hot paths.
std::uint32_t QZCurrentThreadId() noexcept;

}  // namespace QZPlatform
