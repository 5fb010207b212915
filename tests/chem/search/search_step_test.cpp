/*
 * Checks that the pool hands out cleared, distinct steps, filling a built-in block before it opens
 * extra ones, and that Reset drops the extra blocks but keeps that first one in use. The plan
 * length is then checked on chains linked by hand through next.
 */
#include "chem/search/internal/search_step.h"

#include <gtest/gtest.h>

#include <set>

namespace QZChem {
namespace {

TEST(QZStepPool, HandsOutClearedStepsFromTheInnerBlockFirst) {
  QZStepPool pool;
  std::set<QZSearchStep*> seen;
  for (std::size_t i = 0; i < QZStepPool::kBlockSteps; ++i) {
    QZSearchStep* step = pool.Take();
    EXPECT_EQ(step->kind, 0);
    EXPECT_EQ(step->next, nullptr);
    EXPECT_EQ(step->atomExpr, nullptr);
    step->kind = QZSearchStep::kExtend;  // dirty it: a later Take must clear it again
    EXPECT_TRUE(seen.insert(step).second);
  }
  EXPECT_EQ(pool.NumExtraBlocks(), 0u);
  // The loop has used up the inner block, so this one step has to open an extra block.
  pool.Take();
  EXPECT_EQ(pool.NumExtraBlocks(), 1u);
}

TEST(QZStepPool, ResetFreesExtraBlocksAndReusesTheInnerOne) {
  QZStepPool pool;
  QZSearchStep* first = pool.Take();
  // With first, 3 * kBlockSteps + 1 steps are out: the inner block's and 2 * kBlockSteps + 1 more,
  // which need three extra blocks.
  for (std::size_t i = 0; i < 3 * QZStepPool::kBlockSteps; ++i) pool.Take()->kind = QZSearchStep::kRoot;
  EXPECT_EQ(pool.NumExtraBlocks(), 3u);
  pool.Reset();
  EXPECT_EQ(pool.NumExtraBlocks(), 0u);
  std::set<QZSearchStep*> again;
  for (std::size_t i = 0; i < QZStepPool::kBlockSteps; ++i) {
    QZSearchStep* step = pool.Take();
    EXPECT_EQ(step->kind, 0);
    again.insert(step);
  }
  EXPECT_EQ(again.count(first), 1u);
  EXPECT_EQ(pool.NumExtraBlocks(), 0u);
}

TEST(QZPlanLength, CountsLinkedSteps) {
  QZStepPool pool;
  EXPECT_EQ(QZPlanLength(nullptr), 0u);
  QZSearchStep* a = pool.Take();
  a->next = pool.Take();
  a->next->next = pool.Take();
  EXPECT_EQ(QZPlanLength(a), 3u);
}

}  // namespace
}  // namespace QZChem
