// Screens stored by an earlier build (tests/data/screens_stored_sample.txt.gz: molecules
// of NCI first_5K and the rdkit-data and fragment queries, screened by the three creators
// at commit 1d7d7db1) are what the creators compute today, bit for bit, but for the MDL
// slots 332 and 333 (a sulfur with a ring atom within two and three bonds), which that
// build never set and which moved the MDL type to version 0.9.1. A stored screen is a
// format: a bit that moves or a threshold that changes shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "chem/screen/mdl_screen_creator.h"
#include "chem/screen/screen_creator_inputs.h"
#include "chem/screen/screen_registry.h"
#include "platform/buffer_codec.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// The screen in the fixture's hex form: digit k holds bits 4k to 4k + 3.
std::string Hex(const QZSubSearchScreen& screen) {
  std::string text(screen.GetSize() / 4, '0');
  for (std::uint32_t bit = screen.FirstBit(); bit != QZSystem::QZBitVector::kNoBit; bit = screen.NextBit(bit)) {
    const int digit = text[bit / 4] <= '9' ? text[bit / 4] - '0' : text[bit / 4] - 'a' + 10;
    text[bit / 4] = "0123456789abcdef"[digit | 1 << (bit % 4)];
  }
  return text;
}

TEST(StoredScreens, TodaysScreensAreTheStoredOnes) {
  std::ifstream file(QZ_TEST_DATA_DIR "/screens_stored_sample.txt.gz", std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(file)), {});
  std::string text;
  ASSERT_TRUE(QZPlatform::QZDecompressBuffer(text, packed.data(), packed.size(), "gz"));
  const QZSubSearchScreenRegistry& registry = QZGetSubSearchScreenRegistry();
  const auto& mdl = static_cast<const QZMDLSubSearchScreenCreator&>(*registry.GetCreator(2));
  // Today's screen with the MDL sulfur slots cleared, and whether it had them.
  const auto withoutSulfurSlots = [&](QZSubSearchScreen screen, bool& had) {
    had = false;
    if (screen.GetScreenType() != &mdl.GetScreenType()) return screen;
    for (const std::size_t slot : {332u, 333u}) {
      const auto bit = static_cast<std::uint32_t>(mdl.GetSlotBits()[slot]);
      had = had || screen.IsBitOn(bit);
      screen.SetBitOff(bit);
    }
    return screen;
  };
  QZSystem::QZErrorCapture quiet;
  std::map<char, std::size_t> lines;
  std::size_t sulfur = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, type, input, stored;
    ASSERT_TRUE(std::getline(fields, kind, '\t') && std::getline(fields, type, '\t') &&
                std::getline(fields, input, '\t') && std::getline(fields, stored))
        << line;
    const QZSubSearchScreenCreatorBase& creator = *registry.GetCreator(std::stoi(type));
    std::optional<QZSubSearchScreen> screen;
    if (kind == "M")
      screen = Testing::MoleculeScreen(creator, input);
    else
      screen = Testing::QueryScreen(creator, input);
    ++lines[kind[0]];
    if (!screen) {
      EXPECT_EQ(stored, "refused") << type << " " << input;
      continue;
    }
    bool had = false;
    EXPECT_EQ(Hex(withoutSulfurSlots(*screen, had)), stored) << kind << " " << type << " " << input;
    sulfur += had ? 1 : 0;
  }
  EXPECT_EQ(lines['M'], 375u);
  EXPECT_GT(lines['Q'], 1300u);
  EXPECT_GT(sulfur, 10u);  // the sample does reach the MDL sulfur slots
}

}  // namespace
}  // namespace QZChem
