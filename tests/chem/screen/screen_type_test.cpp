// Screen types: the packed version, the type ids, the primary screen and the lookup that
// stored screens go through.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "chem/search/sub_search_screen.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

TEST(ScreenType, PackedVersions) {
  const struct {
    const char* text;
    std::uint16_t packed;
  } cases[] = {
      {"0.9.0", 144}, {"1.0.0", 4096}, {"0.0.15", 15}, {"1.2.3", 4131},
      {"0.1.16", 32},     // a patch above 15 runs into the minor
      {"16.0.0", 0},      // cut to 16 bits
      {"1..2.3", 4131},   // runs of dots count as one
      {"1.2", 4128},      // missing fields count 0
      {"", 0},            {"x.9.1", 145},  // a field that is not a number counts 0
      {" +1.2.3", 4131},  // leading blank and plus, as unsigned numbers are read
      {"1.2.3.4", 4131},  // fields past the third are ignored
  };
  for (const auto& c : cases) EXPECT_EQ(QZPackScreenVersion(c.text), c.packed) << c.text;
}

TEST(ScreenType, TypeIdTests) {
  const struct {
    std::int32_t id;
    bool molecule, mdl, smarts;
  } cases[] = {{1, true, false, false}, {2, false, true, false}, {3, false, false, true},
               {0, false, false, false}, {4, false, false, false}, {-1, false, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(QZIsMoleculeScreenType(c.id), c.molecule) << c.id;
    EXPECT_EQ(QZIsMDLScreenType(c.id), c.mdl) << c.id;
    EXPECT_EQ(QZIsSMARTSScreenType(c.id), c.smarts) << c.id;
  }
}

TEST(ScreenType, NewPrimaryScreenHasNoTypeAndThirtyTwoClearBits) {
  const QZPrimarySubSearchScreen screen;
  EXPECT_FALSE(screen.IsValid());
  EXPECT_EQ(screen.GetScreenType(), nullptr);
  EXPECT_EQ(screen.GetSize(), 32u);
  EXPECT_EQ(screen.CountBits(), 0u);
}

// The three types are a stored format: their ids, names, bit counts and versions.
TEST(ScreenType, LookupOfTheThreeTypes) {
  const struct {
    std::int32_t id;
    const char* name;
    std::int32_t bits;
    const char* version;
    std::uint16_t packed;
  } types[] = {{1, "Molecule SubSearch Screen", 768, "0.9.0", 144},
               {2, "MDL SubSearch Screen", 896, "0.9.1", 145},
               {3, "SMARTS SubSearch Screen", 896, "0.9.0", 144}};
  for (const auto& t : types) {
    const QZSubSearchScreenType* type = QZGetSubSearchScreenType(t.id, t.packed);
    ASSERT_NE(type, nullptr) << t.id;
    EXPECT_EQ(type->GetTypeId(), t.id);
    EXPECT_EQ(type->GetName(), t.name);
    EXPECT_EQ(type->GetNumBits(), t.bits);
    EXPECT_EQ(type->GetVersion(), QZPackScreenVersion(t.version));
    EXPECT_EQ(QZFindSubSearchScreenType(t.id), type);
  }
  EXPECT_EQ(QZFindSubSearchScreenType(4), nullptr);
}

TEST(ScreenType, UnknownIdAndOtherVersionWarnAndGiveNull) {
  const struct {
    std::int32_t id;
    std::uint16_t version;
    const char* warning;
  } cases[] = {{4, 144, "QZGetSubSearchScreenType() : cannot find screen type!"},
               {0, 144, "QZGetSubSearchScreenType() : cannot find screen type!"},
               {1, 145, "QZGetSubSearchScreenType() : screen type version mismatch!"},
               // The MDL screen's layout before its sulfur ring-neighbour bits were set.
               {2, 144, "QZGetSubSearchScreenType() : screen type version mismatch!"},
               {3, 0, "QZGetSubSearchScreenType() : screen type version mismatch!"}};
  for (const auto& c : cases) {
    QZSystem::QZErrorCapture capture;
    EXPECT_EQ(QZGetSubSearchScreenType(c.id, c.version), nullptr) << c.id;
    EXPECT_EQ(capture.Text(), c.warning);
  }
}

}  // namespace
}  // namespace QZChem
