/*
 * Checks the helpers that take apart the fixed-column text of MDL records and translate their
 * codes for charge, bond type and bond stereo. A field is named by its first column, counted from
 * 1, and a width; its text is then read as an integer, as a strictly laid-out decimal or as a free
 * decimal. A field the line does not reach gives an empty optional, which keeps it apart from a
 * real 0. The tests share no state and can run in any order.
 */
#include "chem/formats/mdl_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "chem/model/mdl_bond_stereo_marks.h"
#include "system/string_edit.h"

namespace QZChem {
namespace {

// A minus counts wherever it stands and a second one does not cancel it, so "3-" is -3 and "--5"
// is -5. Blank and empty fields read as 0, so the value alone cannot show that a number was
// missing. The lower limit is -INT_MAX, not INT_MIN.
TEST(MDLLayoutTest, ColumnIntegersSkipAllButDigitsAndMinus) {
  const struct {
    const char* field;
    int value;
  } cases[] = {
      {"   ", 0},
      {"  3", 3},
      {" -3", -3},
      {"-3 ", -3},
      {"3- ", -3},
      {" 3-", -3},
      {"-  3", -3},
      {"+12", 12},
      {"1 2", 12},
      {"a7b", 7},
      {"", 0},
      {"--5", -5},
      {"999", 999},
      // Digits beyond the int range stop growing.
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", -INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(QZMDLColumnInt(c.field), c.value) << '"' << c.field << '"';
}

// The point must be followed by exactly four digits that end the field. The number is the run of
// characters touching the point, so in " 3 -1.5000" the 3 is ignored and the value is -1.5. A
// stray character inside that run gives 0, as in "   +1.5000", while the same plus set off by a
// blank does no harm.
TEST(MDLLayoutTest, ColumnDecimalsNeedTheirPointAndFourDigits) {
  const struct {
    const char* field;
    float value;
  } cases[] = {
      {"   -0.5000", -0.5f}, {"    1.2500", 1.25f}, {"12345.6789", 12345.6789f}, {"  -12.0001", -12.0001f},
      {"    0.0000", 0.0f},  {"    1,2500", 0.0f},  {"   12.500 ", 0.0f},        {"   1a.5000", 0.0f},
      {"   +1.5000", 0.0f},  {"  + 1.5000", 1.5f},  {" 3 -1.5000", -1.5f},       {"9 -11.5000", -11.5f},
      {"    1.5", 0.0f},     {"     .5000", 0.5f},  {"    -.5000", -0.5f},       {"1 2 3.1000", 3.1f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(QZMDLColumnDecimal(c.field), c.value) << '"' << c.field << '"';
}

// Only blanks may surround the number, and a readable beginning is not enough: "1.2.3" gives
// nothing rather than 1.2. Overflow, hexadecimal and nan are refused too, although the C library's
// strtod accepts the last two.
TEST(MDLLayoutTest, FreeDecimalsAreWholeNumbersOrNothing) {
  const struct {
    const char* field;
    std::optional<float> value;
  } cases[] = {
      {"       1.5", 1.5f}, {"1.5       ", 1.5f}, {"  +2      ", 2.0f},  {"    -.5   ", -0.5f},
      {"1e3", 1000.0f},     {"-2.5E-1", -0.25f},   {"          ", {}},    {"1.2.3", {}},
      {"1 .5", {}},         {"abc", {}},           {"1e999", {}},         {".", {}},
      {"-", {}},            {"0x10", {}},          {"nan", {}},           {"1e", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(QZMDLFreeDecimal(c.field), c.value) << '"' << c.field << '"';
  // A laid-out field is read by its columns alone; one that is not gives nothing.
  EXPECT_EQ(QZMDLLaidOutDecimal(" 3 -1.5000"), -1.5f);
  // QZMDLColumnDecimal answers 0 both here and for a true zero. The empty result tells the two
  // apart.
  EXPECT_EQ(QZMDLLaidOutDecimal("       1.5"), std::nullopt);
  EXPECT_EQ(QZMDLLaidOutDecimal("    0.0000"), 0.0f);
}

TEST(MDLLayoutTest, FieldsAreReadOnlyWhenTheLineReachesTheirLastColumn) {
  const std::string counts = "  3  2  0  0  1  0            999 V2000";
  EXPECT_EQ(QZMDLReadColumnInt(counts, 1, 3), 3);
  EXPECT_EQ(QZMDLReadColumnInt(counts, 4, 3), 2);
  EXPECT_EQ(QZMDLReadColumnInt(counts, 7, 3), 0);
  EXPECT_EQ(QZMDLReadColumnInt(counts, 13, 3), 1);
  EXPECT_EQ(QZMDLField(counts, 35, 5), "V2000");
  EXPECT_EQ(QZMDLReadColumnInt("  3  2", 7, 3), std::nullopt);
  // The line has 8 characters and the field covers columns 7-9, so nothing is read even though a
  // digit is there.
  EXPECT_EQ(QZMDLReadColumnInt("  3  2 1", 7, 3), std::nullopt);
  EXPECT_EQ(QZMDLReadColumnInt("  3  2  1", 7, 3), 1);
  EXPECT_EQ(QZMDLField("abc", 0, 1), std::nullopt);
  EXPECT_EQ(QZMDLReadColumnDecimal("    1.5000", 1), 1.5f);
  EXPECT_EQ(QZMDLReadColumnDecimal("    1.500", 1), std::nullopt);
}

TEST(MDLLayoutTest, AtomLineWithTabsIsExpandedBeforeColumnsAreTaken) {
  // The blanks before the symbol as a tab: it fills columns 31-32 up to the stop.
  const std::string beforeSymbol = QZSystem::QZExpandTabsToColumns("    1.0000   -2.5000    0.0000\tCl  0  3");
  EXPECT_EQ(QZMDLField(beforeSymbol, 32, 3), " Cl");
  EXPECT_EQ(QZMDLReadColumnDecimal(beforeSymbol, 21), 0.0f);
  // A tab for the leading blanks of z: after expansion every field is in its column.
  const std::string raw = "    1.0000   -2.5000\t0.0000 Cl  0  3";
  // Twenty characters precede the tab, so it widens to columns 21-24 and z ends in column 30, as
  // its ten-column field requires.
  const std::string expanded = QZSystem::QZExpandTabsToColumns(raw);
  EXPECT_EQ(QZMDLReadColumnDecimal(expanded, 11), -2.5f);
  EXPECT_EQ(QZMDLReadColumnDecimal(expanded, 21), 0.0f);
  EXPECT_EQ(QZMDLField(expanded, 32, 3), "Cl ");
  EXPECT_EQ(QZMDLReadColumnInt(expanded, 37, 3), 3);
  // Taken from the raw line the symbol's columns hold something else.
  EXPECT_EQ(QZMDLField(raw, 32, 3), " 0 ");
}

// Each token follows the lenient integer rule. One without digits still yields 0, so later values
// keep their positions in the list.
TEST(MDLLayoutTest, TokenIntegers) {
  EXPECT_EQ(QZMDLTokenInts("  2   1  -1 \t 3   2"), (std::vector<int>{2, 1, -1, 3, 2}));
  EXPECT_EQ(QZMDLTokenInts("1-"), std::vector<int>{-1});
  EXPECT_EQ(QZMDLTokenInts(" \t "), std::vector<int>{});
  EXPECT_EQ(QZMDLTokenInts("x 4"), (std::vector<int>{0, 4}));
}

// Apart from 0 and the radical code 4, an accepted code stands for the charge 4 - code: 1 gives 3,
// 7 gives -3 and -1 gives 5.
TEST(MDLLayoutTest, ChargeCodes) {
  const struct {
    int code;
    std::optional<int> charge;
    bool radical;
  } cases[] = {
      {0, 0, false},
      {1, 3, false},
      {2, 2, false},
      {3, 1, false},
      {4, 0, true},
      {5, -1, false},
      {6, -2, false},
      {7, -3, false},
      {-1, 5, false},
      {8, std::nullopt, false},
      {-2, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const std::optional<QZMDLCharge> read = QZMDLChargeFromCode(c.code);
    ASSERT_EQ(read.has_value(), c.charge.has_value()) << c.code;
    if (!read) continue;
    EXPECT_EQ(read->charge, *c.charge) << c.code;
    EXPECT_EQ(read->doubletRadical, c.radical) << c.code;
    // Codes 0 and 4 both carry charge 0, so the way back from the charge cannot return 4.
    if (!c.radical) {
      EXPECT_EQ(QZMDLCodeFromCharge(*c.charge), c.code);
    }
  }
  EXPECT_EQ(QZMDLCodeFromCharge(4), std::nullopt);
  EXPECT_EQ(QZMDLCodeFromCharge(-4), std::nullopt);
}

TEST(MDLLayoutTest, BondTypesAndStereoCodes) {
  // Types 5 to 8 fall back to order 1, and 0 signals a type that is not accepted.
  for (int type = 1; type <= 4; ++type) EXPECT_EQ(QZMDLBondOrderFromType(type), unsigned(type));
  for (int type = 5; type <= 8; ++type) EXPECT_EQ(QZMDLBondOrderFromType(type), 1u);
  for (int type : {0, 9, -1}) EXPECT_EQ(QZMDLBondOrderFromType(type), 0u);

  using M = std::optional<int>;
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(1, 0), M(QZMDLBondMark::None));
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(1, 1), M(QZMDLBondMark::Wedge));
  // The bond order takes part in the lookup: code 4 is a wavy mark on a single bond but
  // DoubleEither on a double one.
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(1, 4), M(QZMDLBondMark::Wavy));
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(1, 6), M(QZMDLBondMark::Hash));
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(1, 3), std::nullopt);
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(2, 0), M(QZMDLBondMark::None));
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(2, 3), M(QZMDLBondMark::DoubleEither));
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(2, 4), M(QZMDLBondMark::DoubleEither));
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(2, 1), std::nullopt);
  EXPECT_EQ(QZMDLMarkFromBondStereoCode(3, 1), std::nullopt);
  // V3000 numbers the marks differently: wavy is 2 and hash is 3, against 4 and 6 above.
  EXPECT_EQ(QZMDLMarkFromV3000Config(1, 1), M(QZMDLBondMark::Wedge));
  EXPECT_EQ(QZMDLMarkFromV3000Config(1, 2), M(QZMDLBondMark::Wavy));
  EXPECT_EQ(QZMDLMarkFromV3000Config(1, 3), M(QZMDLBondMark::Hash));
  EXPECT_EQ(QZMDLMarkFromV3000Config(2, 2), M(QZMDLBondMark::DoubleEither));
  EXPECT_EQ(QZMDLMarkFromV3000Config(2, 1), std::nullopt);
  EXPECT_EQ(QZMDLBondStereoCodeFromMark(1, QZMDLBondMark::Hash), 6);
  EXPECT_EQ(QZMDLBondStereoCodeFromMark(1, QZMDLBondMark::Wedge), 1);
  // Codes 3 and 4 both read as this mark, but only 3 is written. A mark that does not suit the
  // order gives 0, not an empty result.
  EXPECT_EQ(QZMDLBondStereoCodeFromMark(2, QZMDLBondMark::DoubleEither), 3);
  EXPECT_EQ(QZMDLBondStereoCodeFromMark(2, QZMDLBondMark::Wedge), 0);
}

}  // namespace
}  // namespace QZChem
