// CIP ranking when memory runs out: the ranking fails with a warning, nothing escapes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/perceive/cip.h"
#include "chem/smiles/smiles_test_util.h"
#include "common/allocation_failure.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

namespace Failure = QZTest::AllocationFailure;

TEST(CIPMemory, RootThatCannotBeAllocatedFailsTheRanking) {
  if (!Failure::Available()) GTEST_SKIP() << "allocation failure cannot be injected in this build";
  Testing::Parsed parsed = Testing::Parse("FC(Cl)(Br)I");
  ASSERT_TRUE(parsed.ok);
  const QZAtomBase& centre = *parsed.Atoms()[1];
  std::vector<QZAtomBase*> order;
  bool parity = false;
  QZSystem::QZErrorCapture capture;
  Failure::FailAfter(0);
  const bool ranked = QZCIPOrderNeighbours(centre, order, parity);
  Failure::Reset();
  EXPECT_FALSE(ranked);
  EXPECT_TRUE(order.empty());
  EXPECT_NE(capture.Text().find("Internal CIP error: Root tree cannot be allocated."), std::string::npos)
      << capture.Text();
  // With memory the same centre ranks.
  EXPECT_TRUE(QZCIPOrderNeighbours(centre, order, parity));
  EXPECT_EQ(order.size(), 4u);
}

}  // namespace
}  // namespace QZChem
