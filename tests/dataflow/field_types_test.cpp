// Field-type handlers: the built-in ones, the registry and its priorities.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataflow/field_types.h"
#include "dataflow/record.h"

namespace QZDataFlow {
namespace {

// Checks how field-type handlers are looked up by name and which handler survives when several are
// registered for one name. The built-in handlers and a QZFieldTypeRegistry are separate sources: a
// built-in name isn't found in the global registry. A registry owns the handlers it is given, and
// CountedType makes that visible by counting its own destruction in a variable of the test. The
// registrations run in a fixed order, because each result depends on the priority the earlier ones
// left behind.
TEST(FieldTypesTest, BuiltinHandlers) {
  struct Case {
    const char* name;
    // Not opposites: RecordVec is neither.
    bool object, primitive;
  };
  const std::vector<Case> builtins = {
      {"Int", false, true},       {"String", false, true},    {"Float", false, true},    {"Bool", false, true},
      {"Blob", false, true},      {"Record", true, false},    {"IntVec", false, true},   {"StringVec", false, true},
      {"FloatVec", false, true},  {"BoolVec", false, true},   {"BlobVec", false, true},  {"RecordVec", false, false},
  };
  for (const Case& c : builtins) {
    SCOPED_TRACE(c.name);
    const QZFieldTypeHandler* handler = QZGetBuiltinFieldType(c.name);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetTypeName(), c.name);
    EXPECT_EQ(handler->IsObjectType(), c.object);
    EXPECT_EQ(handler->IsPrimitiveType(), c.primitive);
    EXPECT_EQ(handler->BytesToJSON(QZBytes{0x01, 0x02}), "");
    EXPECT_TRUE(handler->JSONToBytes("{\"value\": 1}").empty());
  }
  // These lookups need the exact name, so another case or a trailing space finds nothing. Range,
  // JSONObject and Link have a QZFieldType but no built-in handler.
  for (const char* name : {"Range", "JSONObject", "Link", "Chem.Mol", "int", "Int ", ""})
    EXPECT_EQ(QZGetBuiltinFieldType(name), nullptr) << name;
  EXPECT_EQ(QZGetFieldTypeRegistry().Find("Int"), nullptr);

  std::string abc = "abc", empty;
  // The text's bytes come without a length in front, so an empty text gives no bytes.
  EXPECT_EQ(QZGetBuiltinFieldType("String")->ObjectToBytes(&abc), (QZBytes{0x61, 0x62, 0x63}));
  EXPECT_TRUE(QZGetBuiltinFieldType("String")->ObjectToBytes(&empty).empty());
  QZBytes blob = {0x00, 0x80};
  EXPECT_EQ(QZGetBuiltinFieldType("Blob")->ObjectToBytes(&blob), blob);
  std::int64_t number = 5;
  EXPECT_TRUE(QZGetBuiltinFieldType("Int")->ObjectToBytes(&number).empty());
  EXPECT_EQ(QZFieldType<QZRange>().GetTypeName(), "Range");
  EXPECT_EQ(QZFieldType<QZLinkObject>().GetTypeName(), "Link");
  EXPECT_FALSE(QZFieldType<QZJSONObject>().IsPrimitiveType());
}

// A handler that counts its deletions.
class CountedType : public QZFieldType<QZRange> {
 public:
  // The counter is borrowed and must outlive the handler, whose destructor writes to it.
  CountedType(std::string name, int* deleted) : name_(std::move(name)), deleted_(deleted) {}
  ~CountedType() override { ++*deleted_; }
  std::string GetTypeName() const override { return name_; }

 private:
  std::string name_;
  int* deleted_;
};

TEST(FieldTypesTest, RegistryKeepsTheHighestPriority) {
  int firstDeleted = 0, secondDeleted = 0, thirdDeleted = 0, refusedDeleted = 0;
  QZFieldTypeRegistry registry;  // deletes its handlers before the counters go
  auto first = std::make_unique<CountedType>("Test.Type", &firstDeleted);
  // Taken before the move empties the unique_ptr, so that later lookups can be compared by
  // address.
  const QZFieldTypeHandler* firstHandler = first.get();
  QZRegisterFieldType(registry, std::move(first), 0);
  EXPECT_EQ(registry.Find("Test.Type"), firstHandler);

  // An equal priority keeps the first handler and deletes the newcomer.
  QZRegisterFieldType(registry, std::make_unique<CountedType>("Test.Type", &secondDeleted), 0);
  // The refused handler is already destroyed when the call returns.
  EXPECT_EQ(secondDeleted, 1);
  EXPECT_EQ(registry.Find("Test.Type"), firstHandler);

  // A higher one replaces it, deleting the first.
  auto third = std::make_unique<CountedType>("Test.Type", &thirdDeleted);
  const QZFieldTypeHandler* thirdHandler = third.get();
  QZRegisterFieldType(registry, std::move(third), 1);
  EXPECT_EQ(firstDeleted, 1);
  EXPECT_EQ(registry.Find("Test.Type"), thirdHandler);

  // A new name needs a priority of at least 0.
  QZRegisterFieldType(registry, std::make_unique<CountedType>("Test.Other", &refusedDeleted), -1);
  EXPECT_EQ(refusedDeleted, 1);
  EXPECT_EQ(registry.Find("Test.Other"), nullptr);
  // Still owned by the registry, which destroys it at the end of the test.
  EXPECT_EQ(thirdDeleted, 0);
}

}  // namespace
}  // namespace QZDataFlow
