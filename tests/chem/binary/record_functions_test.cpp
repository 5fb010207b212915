/*
 * Tests the function objects that write containers as tagged records and read them back. Writers
 * with scripted output are nested under collecting and choosing writers, and the bytes that come
 * out are compared with records put together by hand. Other tests feed such bytes to the readers
 * and look at the return code, the items and the kept records of the object. The scripted writers
 * ignore their handler, so a default one does for them, while tests on whole objects pass the one
 * from ChemHandler.
 */
#include "chem/binary/record_functions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "chem/binary/annotation.h"
#include "platform/buffer_codec.h"
#include "qzb_test_util.h"
#include "system/container.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZBase;
using QZSystem::QZContainer;
using QZSystem::QZErrorCapture;
using QZSystem::QZHeader;
using Testing::B;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Items;
using Testing::KeptRecords;
using Testing::Written;

// The two bytes that open the hand-built "QZBasePOD" payloads below, ahead of the items.
const std::string kOrder = B({0x01, 0x3F});

// A child writer that writes fixed bytes and answers as told, counting its calls.
class ScriptedWriter final : public QZWriteFxn<QZContainer> {
 public:
  ScriptedWriter(std::string bytes, bool result, int* calls) : bytes_(std::move(bytes)), result_(result), calls_(calls) {}
  const char* GetTag() const override { return "scripted"; }
  // The copy takes the counter pointer along, so clones count their calls in the same place as the
  // writer they came from.
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<ScriptedWriter>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZContainer&, const QZBinaryIOHandler&) const override {
    ++*calls_;
    // The bytes go out even when the answer is false. A failing writer thus leaves partial output
    // behind, which the enclosing writer has to drop.
    out.write(bytes_);
    return result_;
  }

 private:
  std::string bytes_;
  bool result_;
  // Not owned: the counter must outlive the writer and all its clones.
  int* calls_;
};

TEST(CollectWriteFxnTest, WritesOneRecordOfWhatItsChildrenWrite) {
  QZBinaryIOHandler handler;
  QZContainer object;
  int calls = 0;
  QZCollectWriteFxn<QZContainer> collect("Collected");
  // The children are passed as temporaries, so the collecting writer has to hold copies of its
  // own.
  collect.AddChild(ScriptedWriter("ab", true, &calls));
  collect.AddChild(ScriptedWriter("", true, &calls));
  collect.AddChild(ScriptedWriter("c", true, &calls));
  // One tag and one length frame the joined output of all children: "ab", "" and "c" make three
  // bytes, hence 0x83.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(collect.Write(out, object, handler)); }),
            B({0x00, 0x89}) + "Collected" + B({0x83}) + "abc");
  EXPECT_EQ(calls, 3);
  // A clone has clones of the children.
  const std::unique_ptr<QZWriteFxnBase> clone = collect.Clone();
  // Clone returns the untyped base class, so it must be cast back to the writer for QZContainer
  // before Write can be called.
  EXPECT_EQ(Written([&](auto& out) {
              static_cast<const QZWriteFxn<QZContainer>&>(*clone).Write(out, object, handler);
            }),
            B({0x00, 0x89}) + "Collected" + B({0x83}) + "abc");

  // Children that write nothing leave no record.
  QZCollectWriteFxn<QZContainer> silent("QZContainer");
  silent.AddChild(ScriptedWriter("", true, &calls));
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(silent.Write(out, object, handler)); }), "");
}

TEST(CollectWriteFxnTest, AFailingChildStopsTheRecord) {
  QZBinaryIOHandler handler;
  QZContainer object;
  int calls = 0;
  QZCollectWriteFxn<QZContainer> collect("QZContainer");
  collect.AddChild(ScriptedWriter("x", false, &calls));
  collect.AddChild(ScriptedWriter("y", true, &calls));
  // The child has already written its "x" when it fails. Neither that byte nor the record's tag
  // may reach the output, and the second child is not asked.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_FALSE(collect.Write(out, object, handler)); }), "");
  EXPECT_EQ(calls, 1);
}

// The record of a long-form tag around a payload.
std::string Framed(const std::string& tag, const std::string& payload) {
  // Ten bytes hold the longest code, that of a full 64-bit length.
  std::uint8_t length[10];
  const std::size_t n = QZBEncodeDataLength(payload.size(), length);
  // The tag's length gets a single byte, so tags here may have at most 127 characters. The long
  // form is used unconditionally, so the result matches a writer's output only for names without a
  // built-in code.
  return B({0x00, 0x80 | static_cast<int>(tag.size())}) + tag + std::string(reinterpret_cast<const char*>(length), n) +
         payload;
}

// A collecting writer inside another one writes its record straight into the outer
// payload and puts its length in place afterwards: lengths of one to three bytes, records
// that cross the scratch stream's window, records dropped when empty or failed.
TEST(CollectWriteFxnTest, NestedRecordsGetTheirLengthsInPlace) {
  QZBinaryIOHandler handler;
  QZContainer object;
  int calls = 0;
  // 127 is the longest payload with a one-byte length, 128 needs two bytes, and from 16384 on
  // three are needed, as for 20000, 65527 and 70000.
  const struct {
    std::size_t before;  // bytes of the outer payload before the nested record
    std::size_t inner;   // bytes of the nested payload
  } cases[] = {{0, 1}, {3, 127}, {3, 128}, {0, 300}, {10, 20000}, {0, 70000}, {65520, 200}, {0, 65527}, {70000, 20}};
  for (const auto& c : cases) {
    const std::string before(c.before, 'b');
    const std::string inner(c.inner, 'i');
    QZCollectWriteFxn<QZContainer> nested("Nested");
    nested.AddChild(ScriptedWriter(inner, true, &calls));
    QZCollectWriteFxn<QZContainer> outer("Outer");
    outer.AddChild(ScriptedWriter(before, true, &calls));
    outer.AddChild(nested);
    outer.AddChild(ScriptedWriter("a", true, &calls));
    // The outer length also counts the nested tag and length. For {3, 128} it is 3 + 8 + 2 + 128 +
    // 1 = 142, where 8 is the long-form tag "Nested" and 2 its length code.
    EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(outer.Write(out, object, handler)); }),
              Framed("Outer", before + Framed("Nested", inner) + "a"))
        << c.before << " " << c.inner;
  }

  // An empty nested record leaves nothing; a failed one, or one whose tag cannot be
  // written, fails the outer record, which then writes nothing either.
  const struct {
    const char* tag;
    std::string bytes;
    bool result;
    // An empty text stands for a failed outer record, so the result and the missing bytes are
    // tested together.
    std::string expected;
  } endings[] = {
      {"Nested", "", true, Framed("Outer", "ba")},
      {"Nested", std::string(300, 'x'), false, ""},
      {"", "x", true, ""},
  };
  for (const auto& e : endings) {
    // The empty tag makes the nested writer fail although its child succeeds, since QZBWriteTag
    // refuses an empty name.
    QZCollectWriteFxn<QZContainer> nested(e.tag);
    nested.AddChild(ScriptedWriter(e.bytes, e.result, &calls));
    QZCollectWriteFxn<QZContainer> outer("Outer");
    outer.AddChild(ScriptedWriter("b", true, &calls));
    outer.AddChild(nested);
    outer.AddChild(ScriptedWriter("a", true, &calls));
    EXPECT_EQ(Written([&](auto& out) { EXPECT_EQ(outer.Write(out, object, handler), !e.expected.empty()); }),
              e.expected)
        << e.tag << " " << e.bytes.size();
  }
}

TEST(CollectWriteFxnTest, ACompressedRecordCountsTheCompressedBytes) {
  QZBinaryIOHandler handler;
  QZContainer object;
  int calls = 0;
  const std::string payload(5000, 'z');
  for (const char* method : {"gz", "zstd"}) {
    QZCollectWriteFxn<QZContainer> collect("zQZMCMolBase", true, method);
    collect.AddChild(ScriptedWriter(payload, true, &calls));
    const std::string record = Written([&](auto& out) { EXPECT_TRUE(collect.Write(out, object, handler)); });
    // The tag has a built-in code and so takes one byte, which is why the length is read from
    // index 1.
    ASSERT_EQ(record[0], 34) << method;
    auto in = Input(record.substr(1));
    const std::uint64_t length = QZBReadDataLength(*in);
    // The payload starts after the tag byte and the length code, whose size depends on how well
    // the method packed the data.
    const std::string packed = record.substr(1 + QZBLengthCodeSize(static_cast<std::uint32_t>(length)));
    EXPECT_EQ(packed.size(), length) << method;
    // Unpacking has to give back the children's bytes alone: the tag and the length stay outside
    // the compressed part.
    std::string unpacked;
    ASSERT_TRUE(QZPlatform::QZDecompressBuffer(unpacked, packed.data(), packed.size(), method));
    EXPECT_EQ(unpacked, payload) << method;
  }
}

// Writers are tried in the order they were added, and the first that writes something ends the
// search. The empty one is passed over and "third" is never asked, hence two calls.
TEST(WriteOneFxnTest, KeepsTheFirstOutput) {
  QZBinaryIOHandler handler;
  QZContainer object;
  int calls = 0;
  QZWriteOneFxn<QZContainer> one;
  one.Add(ScriptedWriter("", true, &calls));
  one.Add(ScriptedWriter("second", true, &calls));
  one.Add(ScriptedWriter("third", true, &calls));
  // The tag is only there because GetTag must return something; the output below is the chosen
  // writer's bytes with no frame around them.
  EXPECT_STREQ(one.GetTag(), "This tag should never end up in a file");
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(one.Write(out, object, handler)); }), "second");
  EXPECT_EQ(calls, 2);
  const std::unique_ptr<QZWriteFxnBase> clone = one.Clone();
  EXPECT_EQ(Written([&](auto& out) {
              static_cast<const QZWriteFxn<QZContainer>&>(*clone).Write(out, object, handler);
            }),
            "second");

  QZWriteOneFxn<QZContainer> failing;
  failing.Add(ScriptedWriter("", true, &calls));
  // A failure ends the search as well. Its partial bytes are dropped, and the next writer does not
  // step in for it.
  failing.Add(ScriptedWriter("partial", false, &calls));
  failing.Add(ScriptedWriter("never", true, &calls));
  EXPECT_EQ(Written([&](auto& out) { EXPECT_FALSE(failing.Write(out, object, handler)); }), "");
  // With nothing to choose from, writing nothing counts as success.
  QZWriteOneFxn<QZContainer> empty;
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(empty.Write(out, object, handler)); }), "");
}

TEST(TransmogWriteFxnTest, WritesTheObjectAsItsBaseKind) {
  auto handler = ChemHandler();
  QZContainer object;
  object.AddData("x", 5);
  // The item is its name as a long-form tag, one more byte, and the int 5 in four bytes, lowest
  // first.
  const std::string block = kOrder + B({0x00, 0x81, 'x', 0x01, 0x05, 0x00, 0x00, 0x00});
  // The lengths build up from the inside: two opening bytes and eight for the item make 10 (0x8A).
  // With the tag and length of that record the "QZBase" payload has 12 (0x8C), and the container
  // record around it below has 14 (0x8E).
  const std::string base = B({31, 0x8C, 1, 0x8A}) + block;
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE((QZTransmogWriteFxn<QZContainer, QZBase>().Write(out, object, *handler))); }),
            base);
  // Read as a container, the nested "QZBase" record adds to the same object.
  QZContainer back;
  const std::string container = B({53, 0x8E}) + base;
  ASSERT_EQ(QZBinaryReadObject(*Input(container), back, *handler), QZBSuccess);
  EXPECT_EQ(back.GetData<int>("x"), 5);
}

TEST(GroupReadFxnTest, AnEmptyPayloadChangesNothing) {
  auto handler = ChemHandler();
  QZContainer object;
  // Read gets the payload length from its caller and starts behind the tag and length, so 0 here
  // means a record with no content.
  EXPECT_EQ((QZGroupReadFxn<QZContainer, QZContainer>("QZContainer").Read(*Input(""), object, 0, *handler)),
            QZBSuccess);
  EXPECT_TRUE(Items(object).empty());
}

TEST(GroupReadFxnTest, ANestedFailureEndsTheRecordAndKeepsWhatWasRead) {
  auto handler = ChemHandler();
  const std::string pod = B({1, 0x8A}) + kOrder + B({0x00, 0x81, 'x', 0x01, 0x05, 0x00, 0x00, 0x00});
  // The second "QZBasePOD" record has one payload byte, less than the two that open such a
  // payload. The outer length is 12 for the good record plus 3 for the short one, 15 (0x8F).
  const std::string record = B({53, 0x8F}) + pod + B({1, 0x81, 0x00});
  QZContainer object;
  EXPECT_EQ(QZBinaryReadObject(*Input(record), object, *handler), QZBIncorrectSize);
  // There is no rollback: the item from the first record stays although the call as a whole
  // reports an error.
  EXPECT_EQ(object.GetData<int>("x"), 5);
}

TEST(UnknownDataWriteFxnTest, RecordsGoBackOnlyWithTheirOwnKind) {
  auto handler = ChemHandler();
  // A container record holding a kept record and a "QZBase" record holding another.
  const std::string keptOuter = B({0x00, 0x85}) + "outer" + B({0x81}) + "o";
  const std::string keptInner = B({57, 0x82}) + "in";
  // The 2 stands for tag byte 31 and its one-byte length, so the payload is 9 + 2 + 4 = 15 bytes.
  const std::string record = B({53}) + Written([&](auto& out) {
                               QZBWriteDataLength(out, static_cast<std::uint32_t>(keptOuter.size() + 2 + keptInner.size()));
                             }) +
                             keptOuter + B({31, static_cast<int>(0x80 | keptInner.size())}) + keptInner;
  QZContainer object;
  ASSERT_EQ(QZBinaryReadObject(*Input(record), object, *handler), QZBSuccess);
  const std::vector<QZUnknownQZBData> kept = KeptRecords(object);
  ASSERT_EQ(kept.size(), 2u);
  // Both kept records end up on the same object, and only the stored type tells at which level
  // each was found. The writers below rely on it: each puts out just the records of its own type.
  EXPECT_EQ(kept[0].GetObjectType(), QZSystem::QZTypeId<QZContainer>);
  EXPECT_EQ(kept[1].GetObjectType(), QZSystem::QZTypeId<QZBase>);
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(QZUnknownDataWriteFxn<QZContainer>().Write(out, object, *handler)); }),
            keptOuter);
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(QZUnknownDataWriteFxn<QZBase>().Write(out, object, *handler)); }),
            keptInner);
}

TEST(TypedDataTest, AnEmptyContainerItemIsItsNameAlone) {
  auto handler = ChemHandler();
  QZContainer empty;
  // On its own an empty container leaves no bytes at all; as a named item it must still leave its
  // name, or the item would be lost.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject(out, empty, *handler)); }), "");

  // One name is written in the long form, the other as the single byte 53.
  for (const char* name : {"box", "QZContainer"}) {
    SCOPED_TRACE(name);
    QZContainer object;
    object.AddData(name, empty);
    const QZSystem::QZBaseData& item = *Items(object)[0];
    const std::string nameTag = Written([&](auto& out) { QZBWriteTag(out, name); });
    const std::string record =
        Written([&](auto& out) { EXPECT_TRUE(QZBaseQZBWriteFxn<QZContainer>("QZBaseQZContainer").Write(out, item, *handler)); });
    // The payload is the name tag and nothing more: five bytes for "box" (0x85), one for
    // "QZContainer" (0x81).
    EXPECT_EQ(record, Written([](auto& out) { QZBWriteTag(out, "QZBaseQZContainer"); }) +
                          B({0x80 | static_cast<int>(nameTag.size())}) + nameTag);

    QZContainer back;
    // The item's record stands here without a container record around it, so it is read at the
    // QZBase level.
    ASSERT_EQ(QZBinaryReadObject<QZBase>(*Input(record), back, *handler), QZBSuccess);
    ASSERT_EQ(Items(back).size(), 1u);
    EXPECT_EQ(Items(back)[0]->GetTypeId(), QZSystem::QZTypeId<QZContainer>);
    EXPECT_EQ(Items(back)[0]->GetTag(), QZSystem::QZGetTagId(name));
    EXPECT_TRUE(Items(back.GetData<QZContainer>(name)).empty());
  }
}

TEST(TypedDataTest, HeadersAndAnnotationsTravelInTheirOwnRecords) {
  auto handler = ChemHandler();
  QZHeader header;
  header.AddData("h", 1);
  QZAnnotation note;
  note.AddData("n", 2.5);
  QZContainer object;
  object.AddData("head", header);
  object.AddData("note", note);
  const std::string record = Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject(out, object, *handler)); });
  // Long-form tags hold their names as plain bytes, so a text search can find them; a tag written
  // by its code would not show up.
  EXPECT_NE(record.find("QZBaseQZHeader"), std::string::npos);
  EXPECT_NE(record.find("QZHeader"), std::string::npos);
  EXPECT_NE(record.find("QZAnnotation"), std::string::npos);
  QZContainer back;
  ASSERT_EQ(QZBinaryReadObject(*Input(record), back, *handler), QZBSuccess);
  ASSERT_EQ(Items(back).size(), 2u);
  // Items come back in the order they were added, the header first.
  EXPECT_EQ(Items(back)[0]->GetTypeId(), QZSystem::QZTypeId<QZHeader>);
  EXPECT_EQ(back.GetData<QZHeader>("head").GetData<int>("h"), 1);
  EXPECT_EQ(back.GetData<QZAnnotation>("note").GetData<double>("n"), 2.5);
}

TEST(TypedDataTest, BrokenTypedPayloads) {
  auto handler = ChemHandler();
  // Called directly with bare payloads, so the cases hold no tag or length of the record itself.
  const QZBaseQZBReadFxn<QZContainer> reader("QZBaseQZContainer");
  const struct {
    const char* name;
    std::string payload;
    QZBReturn result;
    // Items on the object afterwards. A failed payload leaves none, even where the name "c" was
    // read and only the value broke.
    std::size_t items;
  } cases[] = {
      {"empty", "", QZBSuccess, 0},
      {"a name of length 0 with bytes after it", B({0x00, 0x80, 0x01}), QZBReadTagFailed, 0},
      {"a name cut short", B({0x00, 0x85}) + "ab", QZBReadTagFailed, 0},
      {"a value that cannot be read", B({0x00, 0x81, 'c', 53, 0x80, 0x01}), QZBReadLengthFailed, 0},
      // A record nobody reads is kept on the (empty) value.
      {"a value of an unknown record", B({0x00, 0x81, 'c', 25, 0x81}) + "t", QZBSuccess, 1},
  };
  for (const auto& c : cases) {
    // Collects the warnings that the broken payloads may raise; only the result and the items are
    // compared.
    QZErrorCapture quiet;
    QZContainer object;
    EXPECT_EQ(reader.Read(*Input(c.payload), object, c.payload.size(), *handler), c.result) << c.name;
    EXPECT_EQ(Items(object).size(), c.items) << c.name;
    if (c.items == 1) {
      const QZContainer& value = object.GetData<QZContainer>("c");
      ASSERT_EQ(KeptRecords(value).size(), 1u);
      // Payload, owner type, tag name and code must all survive, since writing the record back
      // depends on them.
      EXPECT_EQ(KeptRecords(value)[0], QZUnknownQZBData("t", QZSystem::QZTypeId<QZContainer>, "QZMolTitle", 25));
    }
  }
}

}  // namespace
}  // namespace QZChem
