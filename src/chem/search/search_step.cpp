/*
 * Hands out search steps from a free list threaded through fixed-size blocks, first the built-in
 * one and then heap blocks added when the list runs dry.
 */
#include "chem/search/internal/search_step.h"

namespace QZChem {

void QZStepPool::Thread(QZSearchStep* block) noexcept {
  for (std::size_t i = 0; i < kBlockSteps; ++i) {
    block[i] = QZSearchStep{};
    block[i].next = i + 1 < kBlockSteps ? &block[i + 1] : free_;
  }
  free_ = block;
}

void QZStepPool::Rethread() noexcept {
  free_ = nullptr;
  Thread(inner_.data());
}

QZSearchStep* QZStepPool::Take() {
  if (free_ == nullptr) {
    extra_.push_back(std::make_unique<QZSearchStep[]>(kBlockSteps));
    Thread(extra_.back().get());
  }
  QZSearchStep* step = free_;
  free_ = step->next;
  *step = QZSearchStep{};
  return step;
}

// Steps taken earlier must not be used afterwards: heap blocks are freed and the built-in block is
// handed out again.
void QZStepPool::Reset() noexcept {
  extra_.clear();
  Rethread();
}

std::size_t QZPlanLength(const QZSearchStep* first) noexcept {
  std::size_t n = 0;
  for (; first != nullptr; first = first->next) ++n;
  return n;
}

}  // namespace QZChem
