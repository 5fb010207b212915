#include "platform/thread_id.h"

#include <unistd.h>

namespace QZPlatform {

std::uint32_t QZCurrentThreadId() noexcept {
  // Cached per thread: gettid is a system call. A forked child keeps its parent
  // thread's id, so objects keyed by it stay consistent across the fork.
  __attribute__((tls_model("initial-exec"))) static thread_local std::uint32_t id = 0;
  if (id == 0) id = static_cast<std::uint32_t>(gettid());
  return id;
}

}  // namespace QZPlatform
