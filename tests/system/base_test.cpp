/*
 * Exercises the tagged data items an object carries: setting, adding, finding, deleting, copying
 * and iterating them by numeric tag or by name. The tests write through the typed calls of
 * QZContainer, then read back values, the order of tags and the text captured from stderr, which
 * shows whether a type mismatch was reported. Tags belong to one object, but the names behind them
 * are registered for the whole process, so the tests use names of their own. The last test walks
 * one object through a chain of changes and watches its change count.
 */
#include "system/base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "system/container.h"
#include "system/iterator.h"

namespace QZSystem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Compared with the whole captured output, newline included, so a second warning would fail a test
// as well.
constexpr char kMismatch[] = "Warning: data type mismatch found when using generic data\n";

// Tags kept clear of the fixed ones the model uses.
constexpr unsigned kTagA = 900;
constexpr unsigned kTagB = 901;
constexpr unsigned kTagC = 902;

// Lists the tags in stored order, duplicates included, so one comparison covers both which items
// exist and how they are arranged. The caller owns the iterator that GetDataIter returns, hence
// the unique_ptr.
std::vector<unsigned> TagsOf(const QZBase& object) {
  std::vector<unsigned> tags;
  std::unique_ptr<QZIterBase<QZBaseData>> it(object.GetDataIter());
  for (; it->IsValid(); it->Next()) tags.push_back(it->Target()->GetTag());
  return tags;
}

std::uint32_t CountTag(const QZBase& object, unsigned tag) { return QZCountIter(object.GetDataIterByTag(tag)); }

TEST(BaseTest, SetReplacesTheFirstItemAndAddAppends) {
  QZContainer object;
  EXPECT_TRUE(object.SetData<int>(kTagA, 1));
  EXPECT_TRUE(object.SetData<int>(kTagA, 2));
  EXPECT_EQ(CountTag(object, kTagA), 1u);
  // The second SetData overwrote the item in place, so there is one item and it holds 2.
  EXPECT_EQ(object.GetData<int>(kTagA), 2);

  EXPECT_TRUE(object.AddData<int>(kTagB, 3));
  EXPECT_TRUE(object.AddData<int>(kTagB, 4));
  EXPECT_EQ(CountTag(object, kTagB), 2u);
  // With several items under one tag, GetData reads the first one added.
  EXPECT_EQ(object.GetData<int>(kTagB), 3);
  // Set changes only the first of several.
  EXPECT_TRUE(object.SetData<int>(kTagB, 5));
  std::unique_ptr<QZIterBase<QZBaseData>> it(object.GetDataIterByTag(kTagB));
  std::vector<int> values;
  // The cast is unchecked and relies on this tag holding int items.
  for (; it->IsValid(); it->Next()) values.push_back(static_cast<QZBaseDataT<int>*>(it->Target())->GetValue());
  EXPECT_EQ(values, (std::vector<int>{5, 4}));
}

TEST(BaseTest, TypeMismatchWarnsAndChangesNothing) {
  QZContainer object;
  ASSERT_TRUE(object.SetData<std::string>(kTagA, "text"));
  CaptureStderr();
  // The refused call neither replaces the string nor adds a float item beside it.
  EXPECT_FALSE(object.SetData<float>(kTagA, 1.5f));
  EXPECT_EQ(GetCapturedStderr(), kMismatch);
  EXPECT_TRUE(object.HasData(kTagA));
  EXPECT_EQ(object.GetData<std::string>(kTagA), "text");

  ASSERT_TRUE(object.SetData<bool>(kTagB, true));
  CaptureStderr();
  // The stored true is not converted to 1; a mismatch gives the default of the type asked for.
  EXPECT_EQ(object.GetData<int>(kTagB), 0);
  EXPECT_EQ(GetCapturedStderr(), kMismatch);

  CaptureStderr();
  // The type is checked before the array is looked at, so even a null, empty array is refused on a
  // bool item.
  EXPECT_FALSE(object.SetFloatArrayData(kTagB, nullptr, 0));
  EXPECT_EQ(GetCapturedStderr(), kMismatch);
  EXPECT_TRUE(object.GetData<bool>(kTagB));
}

TEST(BaseTest, BoolDataRefReadsOnlyBools) {
  QZContainer object;
  ASSERT_TRUE(object.SetData<bool>(kTagA, true));
  EXPECT_TRUE(object.GetBoolDataRef(kTagA));
  ASSERT_TRUE(object.SetData<int>(kTagB, 1));
  CaptureStderr();
  const bool& mismatched = object.GetBoolDataRef(kTagB);
  EXPECT_EQ(GetCapturedStderr(), kMismatch);
  EXPECT_FALSE(mismatched);
  // A missing tag gives the same shared false, silently; it is const, so no caller can
  // make later missing flags read true.
  CaptureStderr();
  const bool& missing = object.GetBoolDataRef(kTagC);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_FALSE(missing);
  EXPECT_EQ(&missing, &mismatched);
  static_assert(std::is_same_v<decltype(object.GetBoolDataRef(kTagC)), const bool&>);
}

// Absence is an ordinary answer and not an error: each type gives its default value, and one
// capture around the whole test shows that no call warns.
TEST(BaseTest, MissingTagsGiveTheDefaultSilently) {
  QZContainer object;
  CaptureStderr();
  EXPECT_EQ(object.GetData<int>(kTagA), 0);
  EXPECT_EQ(object.GetData<double>(kTagA), 0.0);
  EXPECT_FALSE(object.GetData<bool>(kTagA));
  EXPECT_EQ(object.GetData<std::string>(kTagA), "");
  EXPECT_TRUE(object.GetData<std::vector<int>>(kTagA).empty());
  EXPECT_FALSE(object.HasData(kTagA));
  EXPECT_FALSE(object.DeleteData(kTagA));
  EXPECT_EQ(CountTag(object, kTagA), 0u);
  EXPECT_EQ(QZCountIter(object.GetDataIter()), 0u);
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(BaseTest, StringDataByNameFallsBackToOneEmptyString) {
  QZContainer object;
  // Kept as a reference because its address is compared further down, after more items have been
  // added.
  const std::string& missing = object.GetStringDataByName("QZBaseTestString");
  EXPECT_EQ(missing, "");
  ASSERT_TRUE(object.SetData<std::string>("QZBaseTestString", "cell"));
  EXPECT_EQ(object.GetStringDataByName("QZBaseTestString"), "cell");
  ASSERT_TRUE(object.SetData<int>("QZBaseTestNumber", 3));
  CaptureStderr();
  // An item of the wrong type gives the very same fallback string as a missing one, but with a
  // warning.
  EXPECT_EQ(&object.GetStringDataByName("QZBaseTestNumber"), &missing);
  EXPECT_EQ(GetCapturedStderr(), kMismatch);
}

TEST(BaseTest, UnsignedAndSignedIntShareTheirItems) {
  QZContainer object;
  ASSERT_TRUE(object.SetData<unsigned>(kTagA, 4000000000u));
  CaptureStderr();
  EXPECT_EQ(object.GetData<unsigned>(kTagA), 4000000000u);
  // The same 32 bits read as signed: 4000000000 - 4294967296 = -294967296. In the other direction,
  // the -1 stored below reads back as 0xffffffff.
  EXPECT_EQ(object.GetData<int>(kTagA), static_cast<int>(4000000000u));
  EXPECT_TRUE(object.SetData<int>(kTagA, -1));
  EXPECT_EQ(object.GetData<unsigned>(kTagA), 0xffffffffu);
  EXPECT_TRUE(object.AddData<unsigned>(kTagB, 7u));
  EXPECT_EQ(object.GetData<int>(kTagB), 7);
  EXPECT_EQ(GetCapturedStderr(), "");
  // Unsigned values are stored as int items, which is why neither type warns about the other.
  EXPECT_EQ(object.FindData(kTagA)->GetTypeId(), QZTypeId<int>);
}

TEST(BaseTest, DeleteRemovesEveryItemOfTheTagAndKeepsTheOrder) {
  QZContainer object;
  object.AddData<int>(kTagA, 1);
  object.AddData<int>(kTagB, 2);
  object.AddData<int>(kTagA, 3);
  object.AddData<int>(kTagC, 4);
  // A different type under the same tag: deletion goes by tag alone and has to take this one too.
  object.AddData<double>(kTagA, 5.0);
  // No item has tag 1000, so the call returns false and the list below is unchanged.
  EXPECT_FALSE(object.DeleteData(kTagA + 100));
  EXPECT_EQ(TagsOf(object), (std::vector<unsigned>{kTagA, kTagB, kTagA, kTagC, kTagA}));
  EXPECT_TRUE(object.DeleteData(kTagA));
  // From A, B, A, C, A the three A items go, and B and C keep their order.
  EXPECT_EQ(TagsOf(object), (std::vector<unsigned>{kTagB, kTagC}));
  EXPECT_FALSE(object.HasData(kTagA));
}

TEST(BaseTest, TagNamesStandForTheirIds) {
  QZContainer object;
  EXPECT_TRUE(object.SetData<std::string>("BaseTest.name", "value"));
  const unsigned id = QZGetTagId("BaseTest.name");
  EXPECT_EQ(object.GetData<std::string>(id), "value");
  EXPECT_EQ(object.GetData<std::string>(std::string("BaseTest.name")), "value");
  // AddData does not compare types with the items already there, so the tag now holds a string and
  // a double.
  EXPECT_TRUE(object.AddData<double>(std::string("BaseTest.name"), 2.5));
  EXPECT_EQ(CountTag(object, id), 2u);
  EXPECT_EQ(QZCountIter(object.GetDataIterByTag("BaseTest.name")), 2u);
  EXPECT_TRUE(object.DeleteData(std::string("BaseTest.name")));
  EXPECT_FALSE(object.HasData("BaseTest.name"));

  // Asking for a name never seen registers it.
  const unsigned probe = QZGetTagId("BaseTest.probe");
  EXPECT_FALSE(object.HasData("BaseTest.never seen"));
  // Ids are handed out one after another, so the name first seen right after the probe gets the
  // next id. This needs both names to be new to the process when the test first runs; using either
  // one elsewhere could break it.
  EXPECT_STREQ(QZGetTagName(probe + 1), "BaseTest.never seen");
}

TEST(BaseTest, CopiesAreDeepAndAssignmentKeepsTheStore) {
  QZContainer source;
  source.SetData<std::string>(kTagA, "a");
  source.AddData<std::vector<int>>(kTagB, {1, 2, 3});
  QZContainer copy(source);
  copy.SetData<std::string>(kTagA, "changed");
  // Changing the copy left the source alone, so the two do not share items.
  EXPECT_EQ(source.GetData<std::string>(kTagA), "a");
  EXPECT_EQ(copy.GetData<std::vector<int>>(kTagB), (std::vector<int>{1, 2, 3}));

  QZContainer target;
  target.SetData<int>(kTagC, 9);
  target = source;
  // Assignment replaces the items: the 9 under kTagC is gone and not merged with the new ones.
  EXPECT_EQ(TagsOf(target), (std::vector<unsigned>{kTagA, kTagB}));
  QZContainer& self = target;  // through a reference, as a self-assignment happens in real code
  // An assignment that cleared the target before copying would lose everything here.
  target = self;
  EXPECT_EQ(TagsOf(target), (std::vector<unsigned>{kTagA, kTagB}));

  const QZContainer empty;
  target = empty;
  EXPECT_TRUE(TagsOf(target).empty());
  // An object that has been emptied may differ inside from one that never held data, so copies of
  // both kinds are tried.
  const QZContainer copy_of_emptied(target);
  EXPECT_TRUE(TagsOf(copy_of_emptied).empty());
  EXPECT_TRUE(TagsOf(QZContainer(empty)).empty());

  QZContainer moved(std::move(copy));
  EXPECT_EQ(moved.GetData<std::string>(kTagA), "changed");
}

TEST(BaseTest, AppendAndReplaceCopyAnotherObjectsItems) {
  QZContainer object, other;
  object.SetData<int>(kTagA, 1);
  other.SetData<int>(kTagB, 2);
  other.SetData<int>(kTagC, 3);
  object.AppendData(other);
  EXPECT_EQ(TagsOf(object), (std::vector<unsigned>{kTagA, kTagB, kTagC}));
  // The source grows while it is being read, so the append must settle on the original three
  // items; following the moving end would not stop at six.
  object.AppendData(object);
  EXPECT_EQ(TagsOf(object), (std::vector<unsigned>{kTagA, kTagB, kTagC, kTagA, kTagB, kTagC}));

  object.ReplaceData(other);
  EXPECT_EQ(TagsOf(object), (std::vector<unsigned>{kTagB, kTagC}));
  // Clearing first and copying afterwards would leave nothing to copy.
  object.ReplaceData(object);  // replacing with itself keeps the items
  EXPECT_EQ(TagsOf(object), (std::vector<unsigned>{kTagB, kTagC}));
  object.ReplaceData(QZContainer());
  EXPECT_TRUE(TagsOf(object).empty());

  // The item passed in is a temporary that dies with this statement, so the value read on the next
  // line comes from the object's own copy.
  EXPECT_TRUE(object.AddBaseData(QZBaseDataT<double>(kTagA, 0.5)));
  EXPECT_EQ(object.GetData<double>(kTagA), 0.5);
  object.Clear();
  EXPECT_FALSE(object.HasData(kTagA));
}

TEST(BaseTest, FloatArraysAreCopiedInAndReplaced) {
  QZContainer object;
  const float first[] = {1.0f, 2.0f, 3.0f};
  ASSERT_TRUE(object.SetFloatArrayData(kTagA, first, 3));
  // The object keeps ownership of the item. The pointer is used through the rest of the test,
  // which works because later sets change the item in place.
  auto* item = static_cast<QZBaseDataTPtr<float*>*>(object.FindData(kTagA));
  ASSERT_NE(item, nullptr);
  // Written as a literal and not through QZTypeId, so a change in how type ids come out is
  // noticed.
  EXPECT_EQ(item->GetTypeId(), 0xa3a6f49c5478393dull);
  EXPECT_EQ(item->GetSize(), 3u);
  // The elements were copied, so the caller's array need not outlive the call.
  EXPECT_NE(item->GetArray(), first);
  EXPECT_EQ(item->GetArray()[2], 3.0f);

  const float second[] = {4.0f, 5.0f};
  ASSERT_TRUE(object.SetFloatArrayData(kTagA, second, 2));
  // Still the same item, although its length went from 3 to 2.
  EXPECT_EQ(object.FindData(kTagA), item);
  EXPECT_EQ(item->GetSize(), 2u);
  EXPECT_EQ(item->GetArray()[1], 5.0f);

  // An item may take a part of its own array.
  ASSERT_TRUE(item->SetArray(item->GetArray() + 1, 1));
  EXPECT_EQ(item->GetSize(), 1u);
  // The array was {4, 5}; starting at offset 1 with length 1 leaves {5}. SetArray has to copy the
  // part before it releases the old array, as the source lies inside it.
  EXPECT_EQ(item->GetArray()[0], 5.0f);

  std::unique_ptr<QZBaseData> copy(item->CreateCopy());
  // A null source empties the item whatever the count says, so the 4 does not yield four zeros.
  // The copy taken just before keeps its own element.
  ASSERT_TRUE(object.SetFloatArrayData(kTagA, nullptr, 4));
  EXPECT_EQ(item->GetSize(), 0u);
  EXPECT_EQ(item->GetArray(), nullptr);
  EXPECT_EQ(copy->GetSize(), 1u);
  EXPECT_EQ(static_cast<QZBaseDataTPtr<float*>*>(copy.get())->GetArray()[0], 5.0f);

  // Other element types, through the array form of SetData.
  const unsigned ids[] = {7, 8};
  ASSERT_TRUE(object.SetData<unsigned>(kTagB, ids, 2));
  EXPECT_EQ(object.FindData(kTagB)->GetTypeId(), 0x6b876650bf091d53ull);
  CaptureStderr();
  const int signed_ids[] = {1};
  // Arrays are stricter than single values: int and unsigned share their scalar items, but their
  // array items have different types.
  EXPECT_FALSE(object.SetData<int>(kTagB, signed_ids, 1));
  EXPECT_EQ(GetCapturedStderr(), kMismatch);
  // A fresh item with no source keeps zeroed elements for the caller to fill.
  QZBaseDataTPtr<double*> zeroed(kTagC, nullptr, 2);
  EXPECT_EQ(zeroed.GetSize(), 2u);
  // Here null with a count does give elements: the constructor makes two zeros, where setting an
  // existing item from null empties it.
  EXPECT_EQ(zeroed.GetArray()[1], 0.0);
}

TEST(BaseTest, IteratorsOverItems) {
  QZContainer object;
  // For a missing tag the result is still an iterator that must be released, just one that is not
  // valid from the start.
  std::unique_ptr<QZIterBase<QZBaseData>> none(object.GetDataIterByTag(kTagA));
  EXPECT_FALSE(none->IsValid());
  object.AddData<int>(kTagB, 1);
  object.AddData<int>(kTagA, 2);
  object.AddData<int>(kTagB, 3);
  object.AddData<int>(kTagA, 4);
  std::unique_ptr<QZIterBase<QZBaseData>> by_tag(object.GetDataIterByTag(kTagA));
  ASSERT_TRUE(by_tag->IsValid());
  // The items are B1, A2, B3, A4, so the iterator starts at 2 and Next skips the 3 to reach 4.
  EXPECT_EQ(static_cast<QZBaseDataT<int>*>(by_tag->Target())->GetValue(), 2);
  by_tag->Next();
  EXPECT_EQ(static_cast<QZBaseDataT<int>*>(by_tag->Target())->GetValue(), 4);
  // Next hands back the iterator, so its validity can be tested in the same expression.
  EXPECT_FALSE(by_tag->Next().IsValid());
  EXPECT_EQ(CountTag(object, kTagC), 0u);
  EXPECT_EQ(QZCountIter(object.GetDataIter()), 4u);
}

TEST(BaseTest, NestedContainersAndHeaders) {
  QZContainer inner;
  inner.SetData<double>(kTagA, 1.25);
  QZContainer outer;
  ASSERT_TRUE(outer.SetData<QZContainer>(kTagB, inner));
  ASSERT_TRUE(outer.SetData<QZHeader>(kTagC, QZHeader()));
  ASSERT_TRUE(outer.SetData<JSONString>("BaseTest.json", JSONString("{\"a\":1}")));
  EXPECT_EQ(outer.GetData<QZContainer>(kTagB).GetData<double>(kTagA), 1.25);
  EXPECT_EQ(outer.FindData(kTagB)->GetTypeId(), QZTypeId<QZContainer>);
  EXPECT_EQ(outer.FindData(kTagC)->GetTypeId(), QZTypeId<QZHeader>);
  // As stored items, headers and containers have different type ids, so one cannot be read as the
  // other without a mismatch.
  EXPECT_NE(QZTypeId<QZHeader>, QZTypeId<QZContainer>);
  EXPECT_EQ(outer.GetData<JSONString>("BaseTest.json").GetText(), "{\"a\":1}");

  const QZHeader header;
  std::unique_ptr<QZBase> header_copy(header.CreateCopy());
  // Asked directly, a header object reports the type of QZContainer; its own id serves for stored
  // items and is not accepted by IsOfType either.
  EXPECT_EQ(header.GetTypeId(), QZTypeId<QZContainer>);
  EXPECT_EQ(header_copy->GetTypeId(), QZTypeId<QZContainer>);
  EXPECT_TRUE(header.IsOfType(QZTypeId<QZContainer>));
  EXPECT_TRUE(header.IsOfType(QZTypeId<QZBase>));
  EXPECT_FALSE(header.IsOfType(QZTypeId<QZHeader>));
  // The class keyword and the namespace are part of the name, so the spelling itself is being held
  // fixed.
  EXPECT_EQ(QZTypeName<QZBase>::value, "class QZSystem::QZBase");

  std::unique_ptr<QZBase> outer_copy(outer.CreateCopy());
  // The original is emptied before the copy is read, so a nested container shared between the two
  // would be noticed.
  outer = QZContainer();
  EXPECT_EQ(static_cast<QZContainer*>(outer_copy.get())->GetData<QZContainer>(kTagB).GetData<double>(kTagA), 1.25);
}

// The change count grows with every change of the items and with nothing else.
TEST(BaseTest, TheChangeCountGrowsWithEveryChange) {
  QZContainer object;
  EXPECT_EQ(object.GetDataChangeCount(), 0u);
  const float values[2] = {1, 2};
  QZContainer other;
  other.SetData<int>(kTagC, 3);
  // One change and the name to print if it fails. The lambdas capture nothing so that they convert
  // to plain function pointers, which is why the objects arrive as arguments.
  struct Step {
    const char* name;
    void (*change)(QZContainer&, const QZContainer&, const float*);
  };
  // The order matters, because each row works on what the earlier ones left. "SetData in place"
  // needs the item made one row before, "array in place" needs the array, and "DeleteData" needs
  // the items under kTagA to be there still.
  const Step steps[] = {
      {"AddData", [](QZContainer& o, const QZContainer&, const float*) { o.AddData<int>(kTagA, 1); }},
      {"SetData new", [](QZContainer& o, const QZContainer&, const float*) { o.SetData<int>(kTagB, 1); }},
      {"SetData in place", [](QZContainer& o, const QZContainer&, const float*) { o.SetData<int>(kTagB, 2); }},
      {"array", [](QZContainer& o, const QZContainer&, const float* v) { o.SetFloatArrayData(kTagC, v, 2); }},
      {"array in place", [](QZContainer& o, const QZContainer&, const float* v) { o.SetFloatArrayData(kTagC, v, 1); }},
      {"AddBaseData", [](QZContainer& o, const QZContainer& x, const float*) { o.AddBaseData(*x.FindData(kTagC)); }},
      {"AppendData", [](QZContainer& o, const QZContainer& x, const float*) { o.AppendData(x); }},
      {"mutable FindData", [](QZContainer& o, const QZContainer&, const float*) { o.FindData(kTagA); }},
      {"DeleteData", [](QZContainer& o, const QZContainer&, const float*) { o.DeleteData(kTagA); }},
      {"ReplaceData", [](QZContainer& o, const QZContainer& x, const float*) { o.ReplaceData(x); }},
      {"assign", [](QZContainer& o, const QZContainer& x, const float*) { o = x; }},
      {"Clear", [](QZContainer& o, const QZContainer&, const float*) { o.Clear(); }},
      {"move in", [](QZContainer& o, const QZContainer& x, const float*) { o = QZContainer(x); }},
      {"move in nothing", [](QZContainer& o, const QZContainer&, const float*) { o = QZContainer(); }},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = object.GetDataChangeCount();
    step.change(object, other, values);
    // Growth is required but not its amount. In the last row the assigned temporary starts with a
    // count of 0, so the target has to go on from its own count and not take over the other one.
    EXPECT_GT(object.GetDataChangeCount(), before) << step.name;
  }
  // Questions and refused changes leave it.
  object.SetData<int>(kTagA, 1);
  const std::uint64_t seen = object.GetDataChangeCount();
  // Looking through a const reference picks the const FindData, which does not count. The mutable
  // one does, as its caller may write through the pointer it gets.
  const QZContainer& view = object;
  EXPECT_NE(view.FindData(kTagA), nullptr);
  EXPECT_EQ(object.GetData<int>(kTagA), 1);
  EXPECT_TRUE(object.HasData(kTagA));
  // Nothing is stored under kTagB at this point, so the refused deletion must not count as a
  // change.
  EXPECT_FALSE(object.DeleteData(kTagB));
  // Not used further: merely obtaining an iterator must leave the count alone.
  std::unique_ptr<QZIterBase<QZBaseData>> it(object.GetDataIter());
  EXPECT_EQ(object.GetDataChangeCount(), seen);
}

}  // namespace
}  // namespace QZSystem
