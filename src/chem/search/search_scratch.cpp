#include "chem/search/internal/search_scratch.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/thread_local.h"

namespace QZChem {

namespace {

// One thread's scratches by nesting depth; the first `depth` are lent out. There are
// never more than the deepest nesting of searches the thread has run.
struct ThreadScratches {
  std::vector<std::unique_ptr<QZSearchScratch>> byDepth;
  std::size_t depth = 0;
};

}  // namespace

QZScratchLease::QZScratchLease() {
  ThreadScratches& mine = QZPlatform::QZThreadValue<ThreadScratches>::Get();
  if (mine.depth == mine.byDepth.size()) mine.byDepth.push_back(std::make_unique<QZSearchScratch>());
  scratch_ = mine.byDepth[mine.depth++].get();
}

QZScratchLease::~QZScratchLease() { --QZPlatform::QZThreadValue<ThreadScratches>::Get().depth; }

std::size_t QZScratchLease::ThreadScratchCount() {
  return QZPlatform::QZThreadValue<ThreadScratches>::Get().byDepth.size();
}

}  // namespace QZChem
