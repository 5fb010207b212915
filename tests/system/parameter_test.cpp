/*
 * Exercises bool parameters, their legality rules and binary image, and the option groups that own
 * them. A parameter keeps typed lists and text lists side by side: typed setters update both, text
 * setters change just the texts until ConvertTexts runs, and ReadImage changes just the typed
 * lists. Lookups that allow defaults use them while no value is set. Option groups hold parameters
 * and child groups in a fixed number of entries, and copying a group copies those entries too. One
 * test switches the global error handler to non-fatal and has to switch it back.
 */
#include "system/parameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/error_handler.h"
#include "system/options.h"

namespace QZSystem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Texts = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Takes ownership of the iterator, which is deleted on return, so a caller passes a fresh one and
// must not use it afterwards. The values are copied out, so the result doesn't depend on the
// iterator.
std::vector<bool> Drain(QZIterBase<const bool>* iter) {
  const std::unique_ptr<QZIterBase<const bool>> owned(iter);
  std::vector<bool> out;
  for (; iter->IsValid(); iter->Next()) out.push_back(*iter->Target());
  return out;
}

// Reads the typed list, which can differ from what GetValueTexts returns.
std::vector<bool> Values(const QZTypedParameter<bool>& p) { return Drain(p.GetValues()); }
std::vector<bool> Defaults(const QZTypedParameter<bool>& p) { return Drain(p.GetDefaults()); }

// A plain bool parameter whose legal and illegal lists can be filled.
class RangedParameter final : public QZPODParameter<bool> {
 public:
  explicit RangedParameter(const std::string& name) : QZPODParameter<bool>(name) {}
  std::string GetTypeName() const override { return "bool"; }
  RangedParameter* CreateCopy() const override { return new RangedParameter(*this); }
  std::uint64_t GetClassTypeId() const override { return 0; }
};

TEST(ParameterTest, BoolParameterStartsWithItsDefault) {
  QZBoolParameter p("-perceive_entity", false);
  EXPECT_EQ(p.GetName(), "-perceive_entity");
  EXPECT_EQ(Defaults(p), std::vector<bool>{false});
  EXPECT_EQ(p.GetDefaultTexts(), Texts{"false"});
  EXPECT_EQ(p.GetDefaultText(0), "false");
  // An index past the end gives an empty text, not an error.
  EXPECT_EQ(p.GetDefaultText(1), "");
  // HasValue ignores the default, while HasValueOrDefault falls back to it. Index 1 fails in both
  // lists, since there is one default.
  EXPECT_FALSE(p.HasValue(0));
  EXPECT_TRUE(p.HasValueOrDefault(0));
  EXPECT_FALSE(p.HasValueOrDefault(1));
  // Starts as the opposite of the default, so that the false seen below must have been written by
  // the call.
  bool value = true;
  EXPECT_TRUE(p.GetValueOrDefault(value, 0));
  EXPECT_FALSE(value);
  EXPECT_FALSE(p.GetValue(value, 0));

  ASSERT_TRUE(p.SetValue(true));
  EXPECT_TRUE(p.GetValueOrDefault(value, 0));
  EXPECT_TRUE(value);
  EXPECT_EQ(p.GetValueTexts(), Texts{"true"});
  // A set value replaces the defaults in this sequence instead of being added to them: the result
  // is true alone, not false and true.
  EXPECT_EQ(Drain(p.GetValuesOrDefaults()), std::vector<bool>{true});
  ASSERT_TRUE(p.ClearValues());
  EXPECT_TRUE(p.GetValueTexts().empty());
  EXPECT_EQ(Drain(p.GetValuesOrDefaults()), std::vector<bool>{false});

  EXPECT_EQ(p.GetTypeName(), "bool");
  // The ids are hashes of these exact class name strings, so changing a string changes the id. The
  // value type id is taken from the typed base, the class type id from the concrete class.
  EXPECT_EQ(p.GetValueTypeId(), QZFnv1a64("class QZSystem::QZTypedParameter<bool>"));
  EXPECT_EQ(p.GetClassTypeId(), QZFnv1a64("class QZSystem::QZBoolParameter"));
}

TEST(ParameterTest, NameIsOneWord) {
  // Whitespace around a name is trimmed, but whitespace inside it makes the name invalid. The
  // constructor can't report that, so the name stays empty.
  QZBoolParameter trimmed(" word ", true);
  EXPECT_EQ(trimmed.GetName(), "word");
  QZBoolParameter refused("two words", true);
  EXPECT_EQ(refused.GetName(), "");
  EXPECT_TRUE(refused.SetName("\tone\n"));
  EXPECT_EQ(refused.GetName(), "one");
  // A refused name leaves the earlier one in place.
  EXPECT_FALSE(refused.SetName(""));
  EXPECT_FALSE(refused.SetName("a\nb"));
  EXPECT_EQ(refused.GetName(), "one");
  EXPECT_TRUE(refused.SetHelp("What it does."));
  EXPECT_EQ(refused.GetHelp(), "What it does.");
}

TEST(ParameterTest, TextOperationsLeaveTheTypedListsUntilConverted) {
  QZBoolParameter p("p", false);
  // Reading a bool ignores case and accepts several spellings, yet the stored text keeps the
  // spelling it was given.
  for (const char* text : {"TRUE", "Yes", "1"}) {
    EXPECT_TRUE(p.SetValueText(text)) << text;
    EXPECT_EQ(p.GetValueTexts(), Texts{text});
  }
  // Refused texts change nothing, so the list still holds the 1 from the last pass of the loop.
  EXPECT_FALSE(p.SetValueText("2"));
  EXPECT_FALSE(p.AddValueText(""));
  EXPECT_EQ(p.GetValueTexts(), Texts{"1"});
  EXPECT_TRUE(p.AddValueText("off"));
  EXPECT_TRUE(p.SetDefaultText("on"));
  // The typed lists still hold what the typed operations gave them.
  EXPECT_TRUE(Values(p).empty());
  EXPECT_EQ(Defaults(p), std::vector<bool>{false});

  // Conversion replaces the typed lists with what the texts say: 1 and off become true and false,
  // and the default on becomes true. The texts keep their spelling.
  ASSERT_TRUE(p.ConvertTexts());
  EXPECT_EQ(Values(p), (std::vector<bool>{true, false}));
  EXPECT_EQ(Defaults(p), std::vector<bool>{true});
  EXPECT_EQ(p.GetValueTexts(), (Texts{"1", "off"}));
}

TEST(ParameterTest, SetValuesFromTextTakesAListOrNothing) {
  QZBoolParameter p("p", false);
  // Commas and whitespace both separate items, so this gives three. Unlike SetValueText, the call
  // fills the typed list at once and stores normalized texts, with 0 becoming false and on
  // becoming true.
  ASSERT_TRUE(p.SetValuesFromText("true, 0 ,on"));
  EXPECT_EQ(Values(p), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(p.GetValueTexts(), (Texts{"true", "false", "true"}));
  // The list is taken whole or not at all: true,maybe stores nothing although its first item is
  // readable. A text without items is refused too, and doesn't clear the values.
  for (const char* text : {"true,maybe", "", " ,\t\n"}) {
    EXPECT_FALSE(p.SetValuesFromText(text)) << text;
    EXPECT_EQ(Values(p), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(p.GetValueTexts(), (Texts{"true", "false", "true"}));
  }
}

TEST(ParameterTest, HasValueTextComparesValuesOrElseDefaults) {
  QZBoolParameter p("p", false);
  // With no value set, the text is converted and compared with the default, so off matches false.
  EXPECT_TRUE(p.HasValueText("off"));
  EXPECT_FALSE(p.HasValueText("on"));
  ASSERT_TRUE(p.SetValue(true));
  EXPECT_TRUE(p.HasValueText("on"));
  // The default false no longer counts once a value is set.
  EXPECT_FALSE(p.HasValueText("no"));
  EXPECT_FALSE(p.HasValueText("maybe"));
  // The plain comparison of texts, value by value.
  EXPECT_TRUE(p.QZParameter::HasValueText("true"));
  // The qualified call bypasses the override, so on is not converted and differs from the stored
  // text true.
  EXPECT_FALSE(p.QZParameter::HasValueText("on"));
  p.ClearValues();
  EXPECT_TRUE(p.QZParameter::HasValueText("false"));
}

TEST(ParameterTest, BoolParameterRefusesLegalAndIllegalLists) {
  QZBoolParameter p("p", false);
  // The entries are readable, so it is the parameter type that refuses them. Legality then depends
  // just on whether a text reads as a bool.
  EXPECT_FALSE(p.AddLegalValue("true"));
  EXPECT_FALSE(p.AddIllegalValue("true"));
  EXPECT_FALSE(p.AddLegalRange("inf", "true"));
  EXPECT_FALSE(p.AddIllegalRange("0", "1"));
  EXPECT_EQ(QZCountIter(p.GetLegalValues()), 0u);
  EXPECT_TRUE(p.IsLegal(true));
  EXPECT_TRUE(p.IsLegalText("F"));
  EXPECT_FALSE(p.IsLegalText("maybe"));
}

TEST(ParameterTest, LegalAndIllegalValuesAndRanges) {
  {
    RangedParameter p("p");
    // As either bound, inf means no upper limit, so this range starts at true and excludes false.
    EXPECT_TRUE(p.AddLegalRange("inf", "true"));
    EXPECT_TRUE(p.IsLegal(true));
    EXPECT_FALSE(p.IsLegal(false));
    EXPECT_FALSE(p.SetValue(false));
    // One illegal item refuses the whole list, so the legal 1 is not stored either.
    EXPECT_FALSE(p.SetValuesFromText("1 0"));
    EXPECT_TRUE(Values(p).empty());
    EXPECT_TRUE(p.SetValuesFromText("1 yes"));
    EXPECT_FALSE(p.IsLegalText("no"));
    // The parameter holds two true values here, and this range would cover them. Below, a
    // parameter without values accepts an illegal range over true.
    EXPECT_FALSE(p.AddIllegalRange("inf", "true"));
  }
  const struct {
    const char* first;
    const char* second;
    // Bounds may come in either order. For example, false with -inf means everything up to false,
    // so true is illegal, while true with false spans both values.
    bool falseLegal, trueLegal;
  } legalRanges[] = {
      {"-inf", "false", true, false}, {"true", "inf", false, true}, {"false", "-inf", true, false},
      {"true", "false", true, true},  {"1", "1", false, true},
  };
  for (const auto& r : legalRanges) {
    RangedParameter p("p");
    p.AddLegalRange(r.first, r.second);
    EXPECT_EQ(p.IsLegal(false), r.falseLegal) << r.first << " " << r.second;
    EXPECT_EQ(p.IsLegal(true), r.trueLegal) << r.first << " " << r.second;
  }
  {
    // A legal value adds to what the ranges allow; illegal entries win.
    RangedParameter p("p");
    p.AddLegalRange("inf", "true");
    // False lies outside the range but becomes legal through this entry, until the illegal entry
    // off, which reads as the same value, overrides it.
    ASSERT_TRUE(p.AddLegalValue("no"));
    EXPECT_TRUE(p.IsLegal(false));
    ASSERT_TRUE(p.AddIllegalValue("off"));
    EXPECT_FALSE(p.IsLegal(false));
    ASSERT_TRUE(p.AddIllegalRange("true", "1"));
    EXPECT_FALSE(p.IsLegal(true));
    // Ranges are not counted among the legal values.
    EXPECT_EQ(QZCountIter(p.GetLegalValues()), 1u);
    EXPECT_FALSE(p.AddLegalValue("maybe"));
  }
  {
    // Texts compared without regard to case, ranges aside.
    RangedParameter p("p");
    p.AddLegalValue("ON");
    EXPECT_TRUE(p.QZParameter::IsLegalText("on"));
    // Both texts mean true as bools, but the base class compares spelling, so true doesn't match
    // ON.
    EXPECT_FALSE(p.QZParameter::IsLegalText("true"));
    p.AddIllegalValue("On");
    EXPECT_FALSE(p.QZParameter::IsLegalText("oN"));
  }
}

TEST(ParameterDeathTest, UnreadableLegalRangeIsAnError) {
  // The threadsafe style runs the test binary again for the child process, which repeats this test
  // from its start up to the death statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RangedParameter p("ranged");
  // A range that is infinite at both ends is accepted here and reported when a value is checked
  // against it.
  ASSERT_TRUE(p.AddLegalRange("-inf", "inf"));
  EXPECT_EXIT(p.IsLegal(true), ::testing::ExitedWithCode(1),
              "Fatal: Invalid legal range for parameter ranged is \\(-inf to inf\\)");

  // With errors not fatal the range refuses every value.
  QZGlobalErrorHandler.SetFatalOnError(false);
  // Capturing has to start before the checks. Each of the three calls writes one warning, SetValue
  // included, because it checks legality before storing.
  CaptureStderr();
  EXPECT_FALSE(p.IsLegal(true));
  EXPECT_FALSE(p.IsLegal(false));
  EXPECT_FALSE(p.SetValue(true));
  const std::string out = GetCapturedStderr();
  // The handler is global, so without this line later tests in the same process would run with
  // non-fatal errors.
  QZGlobalErrorHandler.SetFatalOnError(true);
  const std::string line = "Warning: Invalid legal range for parameter ranged is (-inf to inf)\n";
  EXPECT_EQ(out, line + line + line);
}

TEST(ParameterTest, ImageHoldsTypedValuesAndDefaults) {
  QZBoolParameter p("p", false);
  // Adds to the default given to the constructor, so the image carries two defaults.
  ASSERT_TRUE(p.AddDefault(false));
  ASSERT_TRUE(p.SetValue(true));
  // Each list is a kind byte, a four-byte count and one byte per bool. The values take 1 + 4 + 1 =
  // 6 bytes and the two defaults 1 + 4 + 2 = 7, 13 in all. The counts are little-endian here.
  const Bytes expected = {0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(p.GetImageSize(), expected.size());
  Bytes image(p.GetImageSize());
  EXPECT_EQ(p.WriteImage(image.data()), expected.size());
  EXPECT_EQ(image, expected);

  // Starts with the opposite value and default, so that both lists visibly change when the image
  // is read.
  QZBoolParameter read("r", true);
  read.SetValue(false);
  EXPECT_EQ(read.ReadImage(image.data(), image.size()), 13u);
  EXPECT_EQ(Values(read), std::vector<bool>{true});
  EXPECT_EQ(Defaults(read), (std::vector<bool>{false, false}));
  // The texts stay as they were.
  EXPECT_EQ(read.GetValueTexts(), Texts{"false"});
  EXPECT_EQ(read.GetDefaultTexts(), Texts{"true"});
}

TEST(ParameterTest, ReadImageVariantsAndRefusals) {
  // A consumed count of 0 marks a refused image, which leaves both lists untouched even if its
  // first list was complete. In the first case, 0x41 announces a big-endian count of 2, the bytes
  // 7 and 0 give true and false, and a second list of one default follows: 7 + 6 = 13 bytes.
  const struct {
    Bytes image;
    std::size_t consumed;
    std::vector<bool> values, defaults;  // after reading into values [false], defaults [true]
  } cases[] = {
      // Big-endian counts; any non-zero byte is true.
      {{0x41, 0, 0, 0, 2, 7, 0, 0x41, 0, 0, 0, 1, 0}, 13, {true, false}, {false}},
      // A second kind other than 1 keeps the defaults and ends the image.
      {{0x01, 1, 0, 0, 0, 1, 0x06, 0xEE}, 7, {true}, {true}},
      {{0x21, 0, 0, 0, 0, 0x00}, 6, {}, {true}},
      // A first kind other than 1 reads nothing.
      {{0x02, 1, 0, 0, 0, 1}, 1, {false}, {true}},
      {{0x00}, 1, {false}, {true}},
      // Images shorter than their counts are refused.
      {{}, 0, {false}, {true}},
      {{0x01, 1, 0, 0}, 0, {false}, {true}},
      {{0x01, 1, 0, 0, 0, 1}, 0, {false}, {true}},
      {{0x01, 0, 0, 0, 0, 0x01, 1, 0, 0}, 0, {false}, {true}},
      {{0x01, 0, 0, 0, 0, 0x01, 2, 0, 0, 0, 1}, 0, {false}, {true}},
      {{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1}, 0, {false}, {true}},
      {{0x01, 0, 0, 0, 0, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0}, 0, {false}, {true}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    QZBoolParameter p("p", true);
    p.SetValue(false);
    // An empty vector may give a null pointer here, together with size 0.
    EXPECT_EQ(p.ReadImage(c.image.data(), c.image.size()), c.consumed) << i;
    EXPECT_EQ(Values(p), c.values) << i;
    EXPECT_EQ(Defaults(p), c.defaults) << i;
  }
}

TEST(ParameterTest, CopiesCarryEveryList) {
  RangedParameter p("p");
  p.SetHelp("help");
  p.AddLegalValue("yes");
  p.SetDefault(true);
  // The text is stored although yes is the one legal value, and the typed list stays empty. That
  // is why the copy has the text no but no value at index 0.
  p.SetValueText("no");
  const std::unique_ptr<QZParameter> copy(p.CreateCopy());
  EXPECT_EQ(copy->GetName(), "p");
  EXPECT_EQ(copy->GetHelp(), "help");
  EXPECT_EQ(copy->GetValueTexts(), Texts{"no"});
  EXPECT_EQ(copy->GetDefaultText(0), "true");
  EXPECT_TRUE(copy->HasDefault(0));
  EXPECT_FALSE(copy->HasValue(0));
  EXPECT_EQ(QZCountIter(copy->GetLegalValues()), 1u);
  EXPECT_FALSE(copy->IsLegalText("no"));
}

// An option group as its owners build one: a fixed set of parameters in its entries.
class TestOptions final : public QZOptions {
 public:
  // Reserves two parameter entries and one child entry, which stays null until SetChild fills it.
  TestOptions() : QZOptions("Test Options", 2, 1) {
    SetParameter(0, std::make_unique<QZBoolParameter>("-first", false));
    SetParameter(1, std::make_unique<QZBoolParameter>("-second", true));
  }
  TestOptions* CreateCopy() const override { return new TestOptions(*this); }

 private:
  // Private, so code outside the class copies a group through CreateCopy, which keeps the concrete
  // type behind a base pointer.
  TestOptions(const TestOptions&) = default;
};

// The cast is unchecked: entry i must exist and hold a QZBoolParameter. GetParameter returns null
// past the end.
bool Switch(const QZOptions& options, std::size_t i) {
  bool value = false;
  static_cast<QZBoolParameter*>(options.GetParameter(i))->GetValueOrDefault(value, 0);
  return value;
}

TEST(OptionsTest, GroupsOwnAndCopyTheirEntries) {
  TestOptions options;
  EXPECT_EQ(options.GetName(), "Test Options");
  EXPECT_TRUE(options.IsValid());
  ASSERT_EQ(options.GetNumParameters(), 2u);
  // Counts entries, filled or not, so an empty child entry still counts as one.
  EXPECT_EQ(options.GetNumChildren(), 1u);
  EXPECT_EQ(options.GetChild(0), nullptr);
  EXPECT_EQ(options.GetParameter(2), nullptr);
  // The number of entries is fixed, so setting one past the end is refused instead of extending
  // the group.
  EXPECT_FALSE(options.SetParameter(2, std::make_unique<QZBoolParameter>("-third", false)));
  EXPECT_FALSE(Switch(options, 0));
  EXPECT_TRUE(Switch(options, 1));

  // Makes the parent's first switch differ from the new child's, so that the copy shows which
  // group each value came from.
  static_cast<QZBoolParameter*>(options.GetParameter(0))->SetValue(true);
  ASSERT_TRUE(options.SetChild(0, std::make_unique<TestOptions>()));
  const std::unique_ptr<QZOptions> copy(options.CreateCopy());
  EXPECT_EQ(copy->GetName(), "Test Options");
  EXPECT_TRUE(Switch(*copy, 0));
  EXPECT_NE(copy->GetParameter(0), options.GetParameter(0));
  ASSERT_NE(copy->GetChild(0), nullptr);
  EXPECT_NE(copy->GetChild(0), options.GetChild(0));
  EXPECT_FALSE(Switch(*copy->GetChild(0), 0));

  // Replacing an entry deletes what it held.
  ASSERT_TRUE(options.SetParameter(0, std::make_unique<QZBoolParameter>("-first", false)));
  EXPECT_FALSE(Switch(options, 0));
  EXPECT_TRUE(Switch(*copy, 0));
}

TEST(OptionsTest, CopiesCarryTheExtraTextsAndIntegerOnTheirOwn) {
  TestOptions options;
  EXPECT_EQ(options.GetExtraText(), "");
  EXPECT_TRUE(options.GetExtraTexts().empty());
  EXPECT_EQ(options.GetExtraInt(), 0);

  options.SetExtraText("second");
  options.SetExtraTexts({"a", "", "c"});
  // The smallest 32-bit int, written as a difference because 2147483648 itself doesn't fit in an
  // int.
  options.SetExtraInt(-2147483647 - 1);
  auto child = std::make_unique<TestOptions>();
  child->SetExtraText("child");
  child->SetExtraInt(7);
  ASSERT_TRUE(options.SetChild(0, std::move(child)));

  const std::unique_ptr<QZOptions> copy(options.CreateCopy());
  EXPECT_EQ(copy->GetExtraText(), "second");
  EXPECT_EQ(copy->GetExtraTexts(), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(copy->GetExtraInt(), -2147483647 - 1);
  ASSERT_NE(copy->GetChild(0), nullptr);
  EXPECT_EQ(copy->GetChild(0)->GetExtraText(), "child");
  EXPECT_EQ(copy->GetChild(0)->GetExtraInt(), 7);

  // Changing either side leaves the other as it was.
  options.SetExtraText("changed");
  options.SetExtraTexts({});
  options.SetExtraInt(1);
  // Changes the child in place. The copy keeps 7, which shows that children are duplicated and not
  // shared.
  options.GetChild(0)->SetExtraInt(8);
  EXPECT_EQ(copy->GetExtraText(), "second");
  EXPECT_EQ(copy->GetExtraTexts().size(), 3u);
  EXPECT_EQ(copy->GetExtraInt(), -2147483647 - 1);
  EXPECT_EQ(copy->GetChild(0)->GetExtraInt(), 7);
  copy->SetExtraTexts({"d"});
  EXPECT_TRUE(options.GetExtraTexts().empty());
}

}  // namespace
}  // namespace QZSystem
