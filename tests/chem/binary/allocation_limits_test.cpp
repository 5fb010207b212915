// No length read from input sizes an allocation by itself: records, values and kept
// records that claim more bytes than arrive fail without a large allocation.
//
// A test learns the largest single allocation made on its thread while it watches: from
// the allocator hook of AddressSanitizer, or, in a build without it, from replacement
// allocation functions that this unit installs for the whole test program
// (common/allocation_failure.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "chem/binary/conf_coord_records.h"
#include "chem/binary/generic_data.h"
#include "chem/binary/io_handler.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "common/allocation_failure.h"
#include "platform/sanitizer.h"
#include "qzb_test_util.h"
#include "system/container.h"
#include "system/error_capture.h"

namespace {
namespace Failure = QZTest::AllocationFailure;

#if defined(QZ_ADDRESS_SANITIZER)
thread_local std::size_t* largestAllocation = nullptr;
#endif
}  // namespace

#if defined(QZ_ADDRESS_SANITIZER)
extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t n) {
  if (largestAllocation != nullptr && n > *largestAllocation) *largestAllocation = n;
}
#endif

namespace QZChem {
namespace {

using QZSystem::QZContainer;
using Testing::B;
using Testing::ChemHandler;
using Testing::Input;

// The largest single allocation made on this thread while it lives.
class AllocationWatch {
 public:
#if defined(QZ_ADDRESS_SANITIZER)
  AllocationWatch() { largestAllocation = &largest_; }
  ~AllocationWatch() { largestAllocation = nullptr; }
  std::size_t Largest() const { return largest_; }

 private:
  std::size_t largest_ = 0;
#else
  AllocationWatch() { Failure::Watch(); }
  ~AllocationWatch() { Failure::Largest(); }
  std::size_t Largest() const { return Failure::LargestSoFar(); }
#endif
};

// Far below every claim; the tag registry takes its pages of names in 1 MB blocks.
constexpr std::size_t kSmall = std::size_t{16} << 20;

TEST(AllocationLimitsTest, RecordsClaimingGigabytesFailWithoutAllocatingThem) {
  auto handler = ChemHandler();
  const std::string claim = B({0x7F, 0x7F, 0x7F, 0x7F, 0x8F});  // 4294967295
  const std::string belowLimit = B({0x00, 0x00, 0x00, 0x00, 0x84});  // 1073741824, the default maximum
  const struct {
    const char* name;
    std::string bytes;
    QZBReturn result;
  } cases[] = {
      {"a container record", B({53}) + claim, QZBIncorrectSize},
      {"a kept record", B({99}) + claim, QZBReadLengthFailed},
      {"a container record within the maximum", B({53}) + belowLimit + "abc", QZBIncorrectSize},
      {"a kept record within the maximum", B({99}) + belowLimit + "abc", QZBReadLengthFailed},
      {"a nested record", B({53, 0x87, 31}) + claim + "x", QZBIncorrectSize},
      {"a string in a block", B({53, 0x8F, 1, 0x8D, 0x01, 0x3F, 0x00, 0x81, 's', 16}) + claim + "ab",
       QZBIncorrectSize},
      {"a handled value in a block",
       B({53, 0x96, 1, 0x94, 0x01, 0x3F, 0x00, 0x81, 'h', 96, 0x00, 0x82, '!', 'H', 81}) + claim + "abcd",
       QZBIncorrectSize},
  };
  for (const auto& c : cases) {
    QZSystem::QZErrorCapture quiet;
    auto in = Input(c.bytes);
    QZContainer object;
    AllocationWatch watch;
    EXPECT_EQ(QZBinaryReadObject(*in, object, *handler), c.result) << c.name;
    EXPECT_LT(watch.Largest(), kSmall) << c.name;
  }
}

TEST(AllocationLimitsTest, BlocksClaimingGigabytesFailWithoutAllocatingThem) {
  auto handler = ChemHandler();
  QZContainer object;
  AllocationWatch watch;
  EXPECT_EQ(QZBReadGenericData(*Input(B({0x01, 0x3F})), object, 1000000000, *handler), QZBIncorrectSize);
  EXPECT_LT(watch.Largest(), kSmall);
}

// An allocation that fails anywhere in a coordinate record leaves the molecule with at
// least one conformer, also after the reader deleted the old ones.
TEST(AllocationLimitsTest, ConformerReadersKeepOneConformerWhenAllocationFails) {
#if defined(QZ_ADDRESS_SANITIZER)
  GTEST_SKIP() << "allocation failures are injected by the replacement allocation functions";
#else
  std::string payload = B({0x83, 0x80, 0x3F});
  for (int i = 0; i < 3 * 3 * 9; ++i) {
    const float v = 0.25f * static_cast<float>(i);
    payload.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  const auto handler = ChemHandler();
  unsigned thrown = 0;
  for (long after = 0; after < 64; ++after) {
    QZMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, "OC(=O)C(N)CCCS"));
    auto in = Input(payload);
    Failure::FailAfter(after);
    try {
      QZMCMolCartConfReadFxn().Read(*in, *mol, payload.size(), *handler);
    } catch (const std::bad_alloc&) {
      ++thrown;
    }
    Failure::Reset();
    EXPECT_GE(mol->NumConfs(), 1u) << after;
  }
  EXPECT_GT(thrown, 2u);
#endif
}

}  // namespace
}  // namespace QZChem
