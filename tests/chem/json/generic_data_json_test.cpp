/*
 * Checks how the generic data items of an object are written as JSON members and rebuilt from
 * them. Most tests fill a container, turn it into text through DataText or ContainerText, read
 * that text into a fresh container and compare the two with SameItems. Others start from
 * hand-written JSON and check the resulting item types, the messages and whether the read
 * succeeds. What JSON cannot express by itself, such as int against double or separate items
 * against one vector, travels in a "qzhint" member keyed by the written name. Messages are seen
 * only while a QZErrorCapture is in scope, so it is created before the call under test.
 */
#include "chem/json/generic_data_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/json_document.h"
#include "chem/json/json_handler.h"
#include "chem/json/mol_json.h"
#include "chem/model/residue.h"
#include "common/sd_items.h"
#include "json_test_util.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using JSONTest::ContainerText;
using JSONTest::ExpectPythonReadsTheSame;
using JSONTest::ReadContainerText;
using JSONTest::SameItems;
using JSONTest::WrittenDocument;
using QZSystem::JSONString;
using QZSystem::QZBaseData;
using QZSystem::QZContainer;
using QZSystem::QZErrorCapture;
using QZSystem::QZGetTagId;
using QZSystem::QZTypeId;

// The generic data of the object as the members of one JSON object.
std::string DataText(const QZSystem::QZBase& object, unsigned flags = 0,
                     QZJSONReservedKeys reserved = QZJSONContainerReservedKeys()) {
  // WriteGenericData adds members to an object that is already open, so the braces come from here.
  // The result has no "type" or "version" member, unlike the text ContainerText gives.
  QZMolJSONWriter writer;
  writer.StartObject();
  writer.WriteGenericData(object, reserved, flags);
  writer.EndObject();
  return std::string(writer.GetText());
}

// False means either that the text did not parse or that the reader refused it; in the first case
// the target is not touched by the reader. The document dies on return, so the items in the target
// must not depend on it.
bool ReadDataText(const std::string& text, QZSystem::QZBase& target,
                  QZJSONReservedKeys reserved = QZJSONContainerReservedKeys()) {
  rapidjson::Document document;
  return QZJSONParseDocument(document, text.c_str()) && QZReadJSONData(target, document, reserved);
}

// The items under the name, in order.
std::vector<const QZBaseData*> ItemsOf(const QZSystem::QZBase& object, const char* name) {
  // The iterator is owned here and freed on return. The collected pointers do not own the items
  // and are usable only while the object keeps them.
  std::vector<const QZBaseData*> items;
  const std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> it(object.GetDataIterByTag(name));
  for (; it->IsValid(); it->Next()) items.push_back(it->Target());
  return items;
}

// The ids are compared with literals rather than with each other, so a change in how they are
// computed fails here even if they stay distinct.
TEST(JSONGenericDataTest, TypeIdsOfTheItemKinds) {
  EXPECT_EQ(QZTypeId<int>, 0x2b9fff192bd4c83eull);
  EXPECT_EQ(QZTypeId<float>, 0xa00a62a942b20165ull);
  EXPECT_EQ(QZTypeId<double>, 0xa0880a9ce131dea8ull);
  EXPECT_EQ(QZTypeId<bool>, 0xcd2fd49bc6b014bdull);
  EXPECT_EQ(QZTypeId<std::string>, 0x8985767d77fcf1d8ull);
  EXPECT_EQ(QZTypeId<std::vector<int>>, 0xb6bf91190e045715ull);
  EXPECT_EQ(QZTypeId<std::vector<float>>, 0x48666fd8160a7617ull);
  EXPECT_EQ(QZTypeId<std::vector<double>>, 0x9d55cdd8b28f4037ull);
  EXPECT_EQ(QZTypeId<std::vector<bool>>, 0x3a76911ebb727e2full);
  EXPECT_EQ(QZTypeId<std::vector<std::string>>, 0xb22293d4e873b56bull);
}

TEST(JSONGenericDataTest, ReservedKeysAndSkippedTags) {
  // Every reserved-key list the code passes is sorted, as the binary search needs.
  EXPECT_TRUE(QZJSONReservedKeysSorted(QZJSONContainerReservedKeys()));
  // "qzhint" sorts before "type", so this order is descending. The same array serves further down
  // as the unsorted list.
  const char* const unsorted[] = {"type", "qzhint"};
  EXPECT_FALSE(QZJSONReservedKeysSorted(unsorted));

  const QZJSONReservedKeys list = QZJSONContainerReservedKeys();
  // Leading underscores in front of a listed key leave it reserved, which is what lets the writer
  // add one more underscore to such names. Underscores alone do not count, and neither do a key
  // with a letter added ("types") or missing ("qzhin").
  const struct {
    const char* name;
    bool reserved;
  } keys[] = {{"type", true}, {"_type", true}, {"__version", true}, {"", false}, {"__", false},
              {"types", false}, {"qzhin", false}};
  for (const auto& k : keys) EXPECT_EQ(QZJSONIsReservedKey(list, k.name), k.reserved) << k.name;
  EXPECT_FALSE(QZJSONIsReservedKey({}, "type"));

  // The prepared set answers as the list does, for the lists the readers use and for an
  // unsorted one (searched as the list is).
  const QZJSONReservedKeys lists[] = {list, QZJSONMolReservedKeys(), QZJSONConfReservedKeys(),
                                      QZJSONAtomReservedKeys(), QZJSONBondReservedKeys(), unsorted, {}};
  for (const QZJSONReservedKeys& keys : lists) {
    const QZJSONReservedSet set(keys);
    // The last name is five bytes long with a NUL at the end. It must not match "type", so the set
    // has to compare by length and not stop at the NUL.
    std::vector<std::string> names = {"", "_", "a", "z", "qzhint", "qzhin", "qzhints", "atomx", "chira", "chiral\1",
                                      std::string("type\0", 5)};
    for (const char* key : keys) {
      names.emplace_back(key);
      // Near misses are made from each key: one letter too many, one too few, and the last
      // character raised by one, so "type" gives "types", "typ" and "typf". The last two need a
      // key that is not empty.
      names.push_back(std::string(key) + "s");
      names.emplace_back(key, std::strlen(key) - 1);
      std::string changed(key);
      changed.back() = static_cast<char>(changed.back() + 1);
      names.push_back(changed);
    }
    for (const std::string& name : names) {
      // A plain linear search gives the expected answer independently of how the set is built.
      const bool listed = std::find_if(keys.begin(), keys.end(), [&](const char* key) { return name == key; }) !=
                          keys.end();
      // In the unsorted list a binary search can miss a key that is present, so there the set has
      // to agree with QZJSONIsReservedKey instead of with the linear search. The list is
      // recognised by its address, which works because the key list refers to the array without
      // copying it.
      EXPECT_EQ(set.Contains(name), listed && (keys.data() != unsorted || QZJSONIsReservedKey(keys, name)))
          << "'" << name << "' in a list of " << keys.size();
    }
  }

  // Tags are matched whole and with regard to case: "SDTagData" is skipped but "sdtagdata" is not,
  // and "QZStyleList2" does not cover "QZStyleList3". An empty tag name is skipped as well.
  const struct {
    const char* name;
    bool skipped;
  } tags[] = {{"", true},           {"SDTagData", true}, {"QZStyleList2", true}, {"CDXAtomNumHydrogens", true},
              {"QZMolTitle", true}, {"QZContainer", true}, {"sdtagdata", false}, {"count", false},
              {"QZStyleList3", false}};
  for (const auto& t : tags) EXPECT_EQ(QZJSONSkipDataTag(t.name), t.skipped) << t.name;
}

TEST(JSONGenericDataTest, RegistryFindsTheContainerHandler) {
  const QZJSONHandlerBase* handler = QZGetJSONHandler("container");
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetTypeName(), "container");
  EXPECT_EQ(handler->GetItemTypeId(), QZTypeId<QZContainer>);
  EXPECT_EQ(handler->GetVectorTypeId(), QZTypeId<std::vector<QZContainer>>);
  EXPECT_EQ(handler->GetDefaultFlags(), 0u);
  // One handler object is reachable by name, by item type and by vector type, so the pointers are
  // compared and not just the properties.
  EXPECT_EQ(QZGetJSONItemHandler(QZTypeId<QZContainer>), handler);
  EXPECT_EQ(QZGetJSONVectorHandler(QZTypeId<std::vector<QZContainer>>), handler);
  EXPECT_EQ(QZGetJSONHandler("no such handler type"), nullptr);
  // Nine letters, a NUL and an "x" make eleven bytes. The lookup must use the full length, since
  // stopping at the NUL would find "container".
  EXPECT_EQ(QZGetJSONHandler(std::string("container\0x", 11)), nullptr);
  EXPECT_EQ(QZGetJSONItemHandler(QZTypeId<int>), nullptr);
  // Looking a name up does not make it a tag.
  EXPECT_EQ(QZGetJSONHandler("json handler name never used as a tag"), nullptr);
}

// A handler whose name and ids are chosen by the test, so that registrations can be made to
// collide. Its reads refuse and its writes emit fixed numbers, as the registry test uses it only
// as something to look up.
class FakeHandler final : public QZJSONHandlerBase {
 public:
  FakeHandler(std::string name, std::uint64_t item, std::uint64_t vector) : name_(name), item_(item), vector_(vector) {}
  bool Read(QZSystem::QZBase&, const std::string&, const rapidjson::Value&) const override { return false; }
  bool VRead(QZSystem::QZBase&, const std::string&, const rapidjson::Value&, bool) const override { return false; }
  void Write(const QZBaseData&, QZMolJSONWriter& writer, unsigned) const override { writer.Int(1); }
  void VWrite(const QZBaseData&, QZMolJSONWriter& writer, unsigned) const override { writer.Int(2); }
  std::string GetTypeName() const override { return name_; }
  std::uint64_t GetItemTypeId() const override { return item_; }
  std::uint64_t GetVectorTypeId() const override { return vector_; }
  std::uint32_t GetDefaultFlags() const override { return 0; }

 private:
  std::string name_;
  std::uint64_t item_;
  std::uint64_t vector_;
};

TEST(JSONGenericDataTest, SecondRegistrationReplacesTheFirstInEachMap) {
  QZJSONHandlerRegistry registry;
  auto first = std::make_unique<FakeHandler>("a", 1, 2);
  // The raw pointer is taken before the move, because the registry then owns the handler.
  const QZJSONHandlerBase* a = first.get();
  registry.AddHandler(std::move(first));
  // Replacement works per map, not per handler. This one takes over the name "a" but has item id
  // 3, so ids 1 and 2 still lead to the first handler until the third, named "c", claims them.
  // After that no lookup gives the first one.
  auto byName = std::make_unique<FakeHandler>("a", 3, 0);
  const QZJSONHandlerBase* b = byName.get();
  registry.AddHandler(std::move(byName));
  auto byIds = std::make_unique<FakeHandler>("c", 1, 2);
  const QZJSONHandlerBase* c = byIds.get();
  registry.AddHandler(std::move(byIds));
  EXPECT_EQ(registry.FindByName("a"), b);
  EXPECT_EQ(registry.FindByName("c"), c);
  EXPECT_EQ(registry.FindByItemType(1), c);
  EXPECT_EQ(registry.FindByItemType(3), b);
  EXPECT_EQ(registry.FindByVectorType(2), c);
  // The second handler gave 0 as its vector id, and that must not create an entry: 0 stands for
  // having no vector type.
  EXPECT_EQ(registry.FindByVectorType(0), nullptr);
  // A replaced handler stays alive.
  EXPECT_EQ(a->GetTypeName(), "a");
}

TEST(JSONGenericDataTest, IntAndDoubleItems) {
  QZContainer object;
  object.SetData<int>("count", 3);
  object.SetData<double>("ratio", 0.5);
  const std::string text = DataText(object);
  // Members are written in ascending tag id, not in the order they were set. The ids are asked for
  // rather than assumed, so the expected text follows whichever is lower.
  const bool countFirst = QZGetTagId("count") < QZGetTagId("ratio");
  EXPECT_EQ(text, countFirst ? R"({"count":3,"ratio":0.5,"qzhint":{"count":"i"}})"
                             : R"({"ratio":0.5,"count":3,"qzhint":{"count":"i"}})");
  QZContainer read;
  ASSERT_TRUE(ReadDataText(text, read));
  EXPECT_TRUE(SameItems(read, object));
  // A JSON number without a hint is read as a double, which is why only "count" carries the hint
  // "i".
  EXPECT_EQ(read.FindData(QZGetTagId("count"))->GetTypeId(), QZTypeId<int>);
  EXPECT_EQ(read.FindData(QZGetTagId("ratio"))->GetTypeId(), QZTypeId<double>);
}

TEST(JSONGenericDataTest, SeveralItemsUnderOneTag) {
  QZContainer strings;
  strings.AddData<std::string>("name", std::string("a"));
  strings.AddData<std::string>("name", std::string("b"));
  strings.AddData<std::string>("name", std::string("c"));
  // The hint "m" marks an array that stands for several items under one tag. Without it the same
  // array is read as a single vector item, as the next block shows with identical values.
  EXPECT_EQ(DataText(strings), R"({"name":["a","b","c"],"qzhint":{"name":"m"}})");
  QZContainer read;
  ASSERT_TRUE(ReadDataText(DataText(strings), read));
  EXPECT_EQ(ItemsOf(read, "name").size(), 3u);
  EXPECT_TRUE(SameItems(read, strings));

  QZContainer vector;
  vector.SetData<std::vector<std::string>>("name", {"a", "b", "c"});
  EXPECT_EQ(DataText(vector), R"({"name":["a","b","c"]})");
  QZContainer readVector;
  ASSERT_TRUE(ReadDataText(DataText(vector), readVector));
  EXPECT_EQ(ItemsOf(readVector, "name").size(), 1u);
  EXPECT_TRUE(SameItems(readVector, vector));

  QZContainer ints;
  ints.AddData<int>("n", 1);
  ints.AddData<int>("n", 2);
  // The letters combine: "m" keeps the items separate and "i" or "f" gives their number type.
  // Doubles would need only the "m".
  EXPECT_EQ(DataText(ints), R"({"n":[1,2],"qzhint":{"n":"mi"}})");
  QZContainer floats;
  floats.AddData<float>("f", 1.5f);
  floats.AddData<float>("f", 2.0f);
  EXPECT_EQ(DataText(floats), R"({"f":[1.5,2.0],"qzhint":{"f":"mf"}})");
  for (const QZContainer* object : {&ints, &floats}) {
    QZContainer back;
    ASSERT_TRUE(ReadDataText(DataText(*object), back));
    EXPECT_TRUE(SameItems(back, *object));
  }
}

TEST(JSONGenericDataTest, MixedRunsAndArraysOfArrays) {
  QZContainer mixed;
  mixed.AddData<int>("mixed", 1);
  mixed.AddData<std::string>("mixed", std::string("x"));
  // The run is not purely int, so no number letter is added. On reading, the first element sets
  // the expected kind: 1 makes it number, and "x" then fails the whole read.
  EXPECT_EQ(DataText(mixed), R"({"mixed":[1,"x"],"qzhint":{"mixed":"m"}})");
  {
    // The inner block ends this capture before the next one starts, so the later check sees only
    // its own messages.
    QZErrorCapture capture;
    QZContainer read;
    EXPECT_FALSE(ReadDataText(DataText(mixed), read));
    EXPECT_EQ(capture.Text(), "JSON: Heterogenous array of data found, key: mixed, expected type: number");
  }

  QZContainer vectors;
  vectors.AddData<std::vector<int>>("v", {1, 2});
  vectors.AddData<std::vector<int>>("v", {3});
  // A run of vectors becomes an array of arrays with the element hint alone. The reader has no
  // item kind for that shape, so it keeps the whole value as a JSONString with a message, and the
  // read still succeeds. This case therefore does not restore the original items.
  EXPECT_EQ(DataText(vectors), R"({"v":[[1,2],[3]],"qzhint":{"v":"i"}})");
  QZErrorCapture capture;
  QZContainer read;
  ASSERT_TRUE(ReadDataText(DataText(vectors), read));
  EXPECT_EQ(capture.Text(), "JSON: Can not read JSON array with key: v, stored as JSONString");
  EXPECT_EQ(read.GetData<JSONString>("v").GetText(), "[[1,2],[3]]");
}

// QZResidue has no handler, so each of the three residues is left out with a message of its own
// while the rest is still written. "r" keeps [1,2], "only" has nothing left and gets no member,
// and "tail" is down to one item and is written as plain 5, not as [5].
TEST(JSONGenericDataTest, ItemsWithoutAJSONForm) {
  QZContainer object;
  object.AddData<int>("r", 1);
  object.AddData<QZResidue>("r", QZResidue());
  object.AddData<int>("r", 2);
  object.AddData<QZResidue>("only", QZResidue());
  object.AddData<int>("tail", 5);
  object.AddData<QZResidue>("tail", QZResidue());
  QZErrorCapture capture;
  const std::string text = DataText(object);
  ASSERT_EQ(capture.Messages().size(), 3u);
  // rfind with position 0 tests for a prefix. The type name at the end of the message is left
  // unchecked.
  EXPECT_EQ(capture.Messages()[0].text.rfind("JSON: Can not write object with key: ", 0), 0u);
  EXPECT_NE(capture.Messages()[0].text.find(", no handler for internal generic data type: "), std::string::npos);
  rapidjson::Document document;
  ASSERT_TRUE(QZJSONParseDocument(document, text.c_str())) << text;
  EXPECT_EQ(QZJSONValueToString(document["r"]), "[1,2]");
  EXPECT_FALSE(document.HasMember("only"));
  EXPECT_EQ(QZJSONValueToString(document["tail"]), "5");
}

TEST(JSONGenericDataTest, JSONStringItems) {
  QZContainer object;
  object.SetData<JSONString>("raw", JSONString(R"({"type":"unknown kind","x":[1,2]})"));
  // Copied unquoted into the output, this text would end the value after 1 and add a member called
  // "injected". It is written as an ordinary string instead, and the member count of 2 below
  // confirms that nothing was added.
  object.SetData<JSONString>("bad", JSONString(R"(1,"injected":2)"));
  QZErrorCapture capture;
  const std::string text = DataText(object);
  EXPECT_EQ(capture.Text(), "JSON: JSONString with key: bad is not one JSON value, written as a string");
  rapidjson::Document document;
  ASSERT_TRUE(QZJSONParseDocument(document, text.c_str())) << text;
  EXPECT_EQ(document.MemberCount(), 2u);
  EXPECT_EQ(QZJSONValueToString(document["raw"]), R"({"type":"unknown kind","x":[1,2]})");
  EXPECT_STREQ(document["bad"].GetString(), R"(1,"injected":2)");
}

TEST(JSONGenericDataTest, ObjectsWithoutAHandlerAreKeptAsText) {
  const std::string text = R"({"k":{"type":"no such kind","a":[1,{"b":null}],"c":1.5}})";
  QZErrorCapture capture;
  QZContainer read;
  ASSERT_TRUE(ReadDataText(text, read));
  EXPECT_EQ(capture.Text(), "JSON: Can not read JSON object with key: k, stored as JSONString");
  EXPECT_EQ(read.GetData<JSONString>("k").GetText(), R"({"type":"no such kind","a":[1,{"b":null}],"c":1.5})");
  // A JSONString is written as the JSON it holds, without quotes or a hint, so an object of an
  // unknown type passes through reading and writing with its text unchanged.
  EXPECT_EQ(DataText(read), text);
}

TEST(JSONGenericDataTest, ReadingSpecialValues) {
  QZErrorCapture capture;
  QZContainer read;
  // None of these oddities fails the read. 3000000000 is above the int maximum of 2147483647, so
  // its hint is dropped and it stays a double. -7.9 is cut toward zero to -7, and -2147483648 is
  // the lowest int and still fits. An empty array has no element to take a type from, so it is
  // ignored.
  ASSERT_TRUE(ReadDataText(
      R"({"nothing":null,"big":3000000000,"cut":-7.9,"low":-2147483648,"e":[],"qzhint":{"big":"i","cut":"i","low":"i"}})",
      read));
  EXPECT_EQ(capture.Text(),
            "JSON: Null value ignored, key: nothing\n"
            "JSON: Numeric value out of range for integer, key: big, ignoring hint\n"
            "JSON: Empty array ignored, key: e");
  EXPECT_FALSE(read.HasData("nothing"));
  EXPECT_FALSE(read.HasData("e"));
  EXPECT_EQ(read.FindData(QZGetTagId("big"))->GetTypeId(), QZTypeId<double>);
  EXPECT_EQ(read.GetData<double>("big"), 3000000000.0);
  EXPECT_EQ(read.GetData<int>("cut"), -7);
  // Written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(read.GetData<int>("low"), -2147483647 - 1);
}

TEST(JSONGenericDataTest, IntArraysOutsideTheIntRangeAreReadAsDoubles) {
  for (const char* hint : {"i", "mi"}) {
    QZErrorCapture capture;
    QZContainer read;
    // One element out of range moves the whole array to double, including the 1 that would fit,
    // and gives one message even though two elements are too large. Only the number type of the
    // hint is dropped: with "mi" the "m" still holds, giving three separate doubles instead of one
    // vector.
    ASSERT_TRUE(ReadDataText(std::string(R"({"a":[1,3000000000,-1e300],"qzhint":{"a":")") + hint + "\"}}", read));
    EXPECT_EQ(capture.Text(), "JSON: Numeric value out of range for integer, key: a, ignoring hint");
    if (hint[0] == 'i') {
      EXPECT_EQ(read.GetData<std::vector<double>>("a"), (std::vector<double>{1, 3000000000.0, -1e300}));
    } else {
      ASSERT_EQ(ItemsOf(read, "a").size(), 3u);
      EXPECT_EQ(read.GetData<double>("a"), 1.0);
    }
  }
}

TEST(JSONGenericDataTest, FloatsOutsideTheFloatRangeBecomeInfinite) {
  QZContainer read;
  // 1e300 is far beyond the largest float, about 3.4e38. Unlike an int hint, the float hint is
  // kept and the value becomes infinite with its sign, while 0.5 in the same array is unaffected.
  ASSERT_TRUE(ReadDataText(R"({"f":1e300,"v":[-1e300,0.5],"qzhint":{"f":"f","v":"f"}})", read));
  EXPECT_EQ(read.GetData<float>("f"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(read.GetData<std::vector<float>>("v"), (std::vector<float>{-std::numeric_limits<float>::infinity(), 0.5f}));
}

TEST(JSONGenericDataTest, MembersOfTheWrongKindFailTheRead) {
  // These are hard errors, in contrast to unknown types, which are kept as text. A "type" that is
  // not a string fails even in the second element after a valid first one, and an array of plain
  // values takes its expected kind from its first element.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"a":1,"qzhint":[]})", "JSON: must be an object type, key: qzhint"},
      {R"({"a":1,"qzhint":{"a":1}})", "JSON: expects type of: string, key: a"},
      {R"({"a":{"type":1}})", "JSON: expects type of: string, key: type"},
      {R"({"a":[{"type":"container"},{"type":2}]})", "JSON: expects type of: string, key: type"},
      {R"({"a":[true,1]})", "JSON: Heterogenous array of data found, key: a, expected type: boolean"},
      {R"({"a":["x",1]})", "JSON: Heterogenous array of data found, key: a, expected type: string"},
  };
  for (const auto& c : cases) {
    QZErrorCapture capture;
    QZContainer read;
    EXPECT_FALSE(ReadDataText(c.text, read)) << c.text;
    EXPECT_EQ(capture.Text(), c.message) << c.text;
  }
  // A setter that refuses a value (the tag holds another type) fails the read too.
  QZErrorCapture capture;
  QZContainer read;
  read.SetData<int>("a", 1);
  EXPECT_FALSE(ReadDataText(R"({"a":"text"})", read));
}

TEST(JSONGenericDataTest, EscapingAngles) {
  QZContainer object;
  object.SetData<std::string>("a<b>", std::string("a<b"));
  // The flag applies to member names as well as to string values.
  EXPECT_EQ(DataText(object, QZJSONFlagEscapeAngles), R"({"a&lt;b&gt;":"a&lt;b"})");
  EXPECT_EQ(DataText(object), R"({"a<b>":"a<b"})");
}

TEST(JSONGenericDataTest, ReservedNamesInAContainer) {
  QZContainer container;
  // The container writes its own "type", "version" and "qzhint", so items with those names gain
  // one underscore. "_type" has to move as well, to "__type", or it would clash with the renamed
  // "type". The reader takes one underscore off again.
  container.SetData<std::string>("type", std::string("x"));
  container.SetData<std::string>("_type", std::string("y"));
  container.SetData<int>("version", 2);
  container.SetData<std::string>("qzhint", std::string("z"));
  const std::string text = ContainerText(container);
  rapidjson::Document document;
  ASSERT_TRUE(QZJSONParseDocument(document, text.c_str())) << text;
  EXPECT_STREQ(document["type"].GetString(), "container");
  EXPECT_STREQ(document["_type"].GetString(), "x");
  EXPECT_STREQ(document["__type"].GetString(), "y");
  EXPECT_EQ(document["_version"].GetInt(), 2);
  // The hint is filed under the written name "_version", not under the tag name.
  EXPECT_STREQ(document["qzhint"]["_version"].GetString(), "i");
  QZContainer read;
  ASSERT_TRUE(ReadContainerText(text, read));
  EXPECT_TRUE(SameItems(read, container));
}

TEST(JSONGenericDataTest, ContainerMembersInAscendingTagId) {
  QZContainer container;
  container.SetData<std::string>("type", std::string("x"));
  container.SetData<int>("count", 3);
  // The order follows the id of the tag "type", not of the written name "_type". The container's
  // own "type" and "version" come first and "qzhint" last.
  const bool countFirst = QZGetTagId("count") < QZGetTagId("type");
  EXPECT_EQ(ContainerText(container),
            std::string(R"({"type":"container","version":"0.91",)") +
                (countFirst ? R"("count":3,"_type":"x")" : R"("_type":"x","count":3)") + R"(,"qzhint":{"count":"i"}})");
}

TEST(JSONGenericDataTest, NestedContainers) {
  QZContainer inner;
  inner.SetData<double>("x", 1.25);
  QZContainer outer;
  outer.SetData<QZContainer>("inner", inner);
  outer.SetData<std::vector<QZContainer>>("list", {inner, inner});
  QZContainer read;
  ASSERT_TRUE(ReadContainerText(ContainerText(outer), read));
  EXPECT_TRUE(SameItems(read, outer));

  // Separate containers under one tag come back as separate items.
  QZContainer separate;
  separate.AddData<QZContainer>("c", inner);
  separate.AddData<QZContainer>("c", inner);
  const std::string text = ContainerText(separate);
  // The inner containers hold just a double, which needs no hint, so this "qzhint" belongs to the
  // outer container.
  EXPECT_NE(text.find(R"("qzhint":{"c":"m"})"), std::string::npos) << text;
  QZContainer readSeparate;
  ASSERT_TRUE(ReadContainerText(text, readSeparate));
  EXPECT_EQ(ItemsOf(readSeparate, "c").size(), 2u);
  EXPECT_TRUE(SameItems(readSeparate, separate));
}

TEST(JSONGenericDataTest, ContainerVersions) {
  QZErrorCapture capture;
  QZContainer read;
  // A version above 0.91 makes the container handler refuse the object. The read still succeeds,
  // with the object kept complete as text under its tag, so the data is not lost.
  ASSERT_TRUE(ReadDataText(R"({"c":{"type":"container","version":"1.0","a":1}})", read));
  EXPECT_EQ(capture.Text(),
            "JSON: document version 1.0, not compatible with current reader version: 0.91\n"
            "JSON: Can not read JSON object with key: c, stored as JSONString");
  EXPECT_EQ(read.GetData<JSONString>("c").GetText(), R"({"type":"container","version":"1.0","a":1})");

  QZContainer missing;
  // Leaving the version out has the same effect as one that is too new.
  ASSERT_TRUE(ReadDataText(R"({"c":{"type":"container","a":1}})", missing));
  EXPECT_EQ(missing.FindData(QZGetTagId("c"))->GetTypeId(), QZTypeId<JSONString>);
}

TEST(JSONGenericDataTest, ArraysOfContainers) {
  const std::string array = R"([{"type":"container","version":"0.91","a":1},{"type":"container","version":"0","b":"x"}])";
  for (bool separate : {true, false}) {
    rapidjson::Document document;
    ASSERT_TRUE(QZJSONParseDocument(document, (R"({"c":)" + array + "}").c_str()));
    QZContainer read;
    // The handler is called directly to choose between the two forms: with separate set, each
    // object becomes an item of its own, otherwise they form one vector item. The older version
    // "0" is accepted next to "0.91".
    ASSERT_TRUE(QZGetJSONHandler("container")->VRead(read, "c", document["c"], separate));
    const std::vector<const QZBaseData*> items = ItemsOf(read, "c");
    if (separate) {
      ASSERT_EQ(items.size(), 2u);
      EXPECT_EQ(items[0]->GetTypeId(), QZTypeId<QZContainer>);
      EXPECT_EQ(items[1]->GetTypeId(), QZTypeId<QZContainer>);
    } else {
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(read.GetData<std::vector<QZContainer>>("c").size(), 2u);
      EXPECT_EQ(read.GetData<std::vector<QZContainer>>("c")[1].GetStringDataByName("b"), "x");
    }
  }
  // Objects of different types are kept as text.
  QZErrorCapture capture;
  QZContainer read;
  // The first element would be readable by itself, but one handler reads the whole array, so a
  // differing type turns all of it into text.
  ASSERT_TRUE(ReadDataText(R"({"c":[{"type":"container","version":"0"},{"type":"other"}]})", read));
  EXPECT_EQ(capture.Text(), "JSON: Can not read JSON array of objects with key: c, stored as JSONString");
}

// A chain of containers, each holding the next under "c".
QZContainer Chain(unsigned levels) {
  QZContainer chain;
  chain.SetData<int>("leaf", 1);
  for (unsigned i = 1; i < levels; ++i) {
    QZContainer outer;
    outer.SetData<QZContainer>("c", chain);
    chain = std::move(outer);
  }
  return chain;
}

TEST(JSONGenericDataTest, DeepValuesAreLeftOutSoTheDocumentReadsBack) {
  QZErrorCapture capture;
  // 200 levels are more than the writer allows. It reports what it leaves out, and the shortened
  // text must still be accepted by the reader.
  const std::string text = ContainerText(Chain(200));
  EXPECT_FALSE(capture.Messages().empty());
  QZContainer read;
  ASSERT_TRUE(ReadContainerText(text, read));
  // The innermost container has an int and so a "qzhint" object one level deeper than itself. A
  // chain of QZJSONMaxDepth - 1 containers thus reaches exactly QZJSONMaxDepth, which must still
  // be readable.
  EXPECT_EQ(ReadContainerText(ContainerText(Chain(QZJSONMaxDepth - 1)), read), true);

  QZContainer deepText;
  // The depth of a JSONString adds to that of the containers around it. Here two containers
  // enclose 127 arrays, which would put the innermost at level 129, so the text is left out
  // although it is valid JSON by itself.
  deepText.SetData<JSONString>("t", JSONString(std::string(127, '[') + std::string(127, ']')));
  QZContainer nested;
  nested.SetData<QZContainer>("n", deepText);
  const std::string nestedText = ContainerText(nested);
  EXPECT_EQ(nestedText.find("[[["), std::string::npos);
  ASSERT_TRUE(ReadContainerText(nestedText, read));
}

// Every kind of item, written and read back by us and by Python's json module.
TEST(JSONGenericDataTest, RoundTripsAndPythonReadsTheSame) {
  std::vector<WrittenDocument> documents;
  // Does our own round trip at once and collects the text for a single Python comparison at the
  // end. The strict argument tells whether the text is expected to be standard JSON.
  const auto add = [&](const QZContainer& container, bool strict, unsigned flags = 0) {
    const std::string text = ContainerText(container, flags);
    QZContainer read;
    QZErrorCapture capture;  // a JSONString object names no handler
    EXPECT_TRUE(ReadContainerText(text, read)) << text;
    EXPECT_TRUE(SameItems(read, container)) << text;
    documents.push_back({text, strict, container});
  };

  QZContainer scalars;
  scalars.SetData<int>("count", 3);
  scalars.SetData<int>("negative", -2147483647 - 1);
  scalars.SetData<double>("ratio", 0.5);
  // The smallest positive and the largest finite double. They come back equal only if enough
  // digits are written and neither is rounded to zero or infinity.
  scalars.SetData<double>("small", 5e-324);
  scalars.SetData<double>("large", 1.7976931348623157e308);
  // Minus zero equals zero under ==, and 2.0 below could pass for an integer, so both depend on
  // how the number is spelled.
  scalars.SetData<double>("minus zero", -0.0);
  scalars.SetData<double>("whole", 2.0);
  scalars.SetData<float>("float", 0.1f);
  scalars.SetData<bool>("yes", true);
  scalars.SetData<bool>("no", false);
  // Quotes, a backslash, control characters that JSON requires to be escaped, and UTF-8 sequences
  // of two and three bytes.
  scalars.SetData<std::string>("text", std::string("\"quoted\" \\ \x01\x1f tab\t \xc3\xa9\xe2\x82\xac <b>"));
  scalars.SetData<std::string>("empty", std::string());
  // The length is given because the constructor would otherwise stop at the NUL and store just
  // "a".
  scalars.SetData<std::string>("nul", std::string("a\0b", 3));
  add(scalars, true);

  QZContainer vectors;
  vectors.SetData<std::vector<int>>("ints", {1, -2, 2147483647});
  vectors.SetData<std::vector<float>>("floats", {0.25f, -1e30f});
  vectors.SetData<std::vector<double>>("doubles", {0.1, 1e-300});
  vectors.SetData<std::vector<bool>>("bools", {true, false, true});
  vectors.SetData<std::vector<std::string>>("strings", {"x", "", "\xce\xb1"});
  vectors.AddData<double>("runs", 1.5);
  vectors.AddData<double>("runs", 2.5);
  vectors.AddData<bool>("flags", true);
  vectors.AddData<bool>("flags", false);
  vectors.AddData<float>("fs", 1.0f);
  vectors.AddData<float>("fs", 3.5f);
  add(vectors, true);

  QZContainer special;
  // Standard JSON has no form for NaN or infinity, so this container is added as not strict.
  // SameItems has to accept NaN against NaN here, although == does not.
  special.SetData<double>("nan", std::nan(""));
  special.SetData<double>("inf", std::numeric_limits<double>::infinity());
  special.SetData<std::vector<double>>("infs", {-std::numeric_limits<double>::infinity(), 1.0});
  add(special, false);

  QZContainer nested;
  nested.SetData<QZContainer>("one", scalars);
  nested.SetData<std::vector<QZContainer>>("many", {vectors, scalars});
  nested.AddData<QZContainer>("sep", vectors);
  nested.AddData<QZContainer>("sep", scalars);
  // Its "type" names no handler, so the object is read back as a JSONString and matches the item
  // that was written.
  nested.SetData<JSONString>("raw", JSONString(R"({"type":"unknown","v":[1,2.5,"s",true,null,{}]})"));
  nested.SetData<std::string>("type", std::string("reserved name"));
  add(nested, true);

  ExpectPythonReadsTheSame(documents);
}

}  // namespace
}  // namespace QZChem

namespace QZChem {
namespace {

// The data items of real SD files, one container per record: written, read by Python's
// json (strictly) and by us, with the same items.
TEST(JSONGenericDataTest, SDDataOfRealFiles) {
  std::vector<JSONTest::WrittenDocument> documents;
  for (const char* path : Testing::kSDFiles) {
    SCOPED_TRACE(path);
    const std::vector<QZSystem::QZContainer> records = Testing::SDItems(path);
    // Without a minimum count, a reader that returned few or no records would let the loop below
    // pass without testing much. The total after the loops guards the whole set in the same way.
    ASSERT_GT(records.size(), 40u);
    for (const QZSystem::QZContainer& record : records) {
      const std::string text = JSONTest::ContainerText(record);
      QZSystem::QZContainer read;
      // ASSERT leaves the test at the first record that fails, so the Python comparison runs only
      // when each record has survived our own round trip.
      ASSERT_TRUE(JSONTest::ReadContainerText(text, read)) << text;
      ASSERT_TRUE(JSONTest::SameItems(read, record)) << text;
      documents.push_back({text, true, record});
    }
  }
  EXPECT_GT(documents.size(), 500u);
  JSONTest::ExpectPythonReadsTheSame(documents);
}

}  // namespace
}  // namespace QZChem
