/*
 * Tests the handler that holds the readers and writers of binary records, and the functions that
 * read and write one record through it. A read takes the tag, as a one-byte code or a zero byte
 * and a name, then the length, and passes the payload to the first reader registered for that tag
 * and object kind. A record without a reader is kept on the object and can be written back
 * unchanged. Further tests cover the limits on tag length, record size and nesting, copies of
 * handlers, failing streams, and the initialisers that set up a default handler.
 */
#include "chem/binary/io_handler.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chem/binary/record_functions.h"
#include "platform/file_stream.h"
#include "platform/sanitizer.h"
#include "qzb_test_util.h"
#include "system/container.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using QZSystem::QZBase;
using QZSystem::QZContainer;
using QZSystem::QZErrorCapture;
using QZSystem::QZGlobalErrorHandler;
using Testing::B;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Written;

// Reads a container record by taking its payload and noting which reader ran.
class MarkingReader final : public QZReadFxn<QZContainer> {
 public:
  MarkingReader(std::string tag, int mark) : tag_(std::move(tag)), mark_(mark) {}
  const char* GetTag() const override { return tag_.c_str(); }
  // The tests register temporaries, so the handler needs a copy of its own; this one carries the
  // tag and the mark along.
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<MarkingReader>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZContainer& object, std::uint64_t length,
                 const QZBinaryIOHandler&) const override {
    std::string payload;
    // A short read returns before anything is stored, so the object stays as it was when the
    // payload is cut.
    if (in.read(payload, length) != length) return QZBIncorrectSize;
    object.AddData("mark", mark_);
    object.AddData("payload", payload);
    return QZBSuccess;
  }

 private:
  std::string tag_;
  int mark_;
};

// Writes one fixed record for a container.
class FixedWriter final : public QZWriteFxn<QZContainer> {
 public:
  FixedWriter(std::string tag, std::string bytes) : tag_(std::move(tag)), bytes_(std::move(bytes)) {}
  const char* GetTag() const override { return tag_.c_str(); }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<FixedWriter>(*this); }
  // The bytes go out bare, with no tag or length in front, so the output of a test shows directly
  // which writer ran.
  bool Write(QZPlatform::qzostream& out, const QZContainer&, const QZBinaryIOHandler&) const override {
    return QZBWriteBytes(out, bytes_.data(), bytes_.size());
  }

 private:
  std::string tag_;
  std::string bytes_;
};

int Mark(const QZContainer& object) { return object.GetData<int>("mark"); }

QZBReturn ReadContainer(const std::string& bytes, QZContainer& object, const QZBinaryIOHandler& handler) {
  // The stream is a temporary that lives until the call ends, so each call reads one record from
  // the start of the bytes.
  return QZBinaryReadObject(*Input(bytes), object, handler);
}

TEST(BinaryIOHandlerTest, TheFirstRegistrationReadsAndReplaceTakesItsPlace) {
  QZBinaryIOHandler handler;
  ASSERT_TRUE(handler.AddReader(MarkingReader("rec", 1)));
  ASSERT_TRUE(handler.AddReader(MarkingReader("rec", 2)));
  // The zero byte announces a name, 0x83 is its length 3, and 0x82 the payload length 2; the set
  // high bit marks the last byte of a length.
  const std::string record = B({0x00, 0x83}) + "rec" + B({0x82}) + "ab";
  QZContainer first;
  EXPECT_EQ(ReadContainer(record, first, handler), QZBSuccess);
  EXPECT_EQ(Mark(first), 1);
  EXPECT_EQ(first.GetData<std::string>("payload"), "ab");

  // Without a tag argument the new reader's own tag picks the entry, and the first match is
  // replaced in place: the list keeps its size, and reader 2 still stands behind it.
  ASSERT_TRUE(handler.ReplaceReader(MarkingReader("rec", 3)));
  ASSERT_EQ(handler.GetReaders().size(), 2u);
  QZContainer replaced;
  EXPECT_EQ(ReadContainer(record, replaced, handler), QZBSuccess);
  EXPECT_EQ(Mark(replaced), 3);
  // A tag argument names the entry to replace.
  EXPECT_TRUE(handler.ReplaceReader(MarkingReader("other", 4), "rec"));
  EXPECT_STREQ(handler.GetReaders()[0]->GetTag(), "other");
  EXPECT_FALSE(handler.ReplaceReader(MarkingReader("missing", 5)));
  EXPECT_EQ(handler.GetReaders().size(), 2u);

  // The first entry now carries the tag "other", so this finds the second "rec" reader. Only tag
  // and kind are compared; the mark 0 plays no part.
  EXPECT_TRUE(handler.HasReader(MarkingReader("rec", 0)));
  EXPECT_FALSE(handler.HasReader(MarkingReader("nothing", 0)));
  // A reader of another kind never sees the record.
  EXPECT_FALSE(handler.HasReader(QZBasePODReadFxn<QZBase>()));
}

// The look-up follows every change of the list: replacements under another tag, copies
// (which answer with their own readers) and clearing.
TEST(BinaryIOHandlerTest, FindReaderFollowsReplaceCopyAndClear) {
  const std::uint64_t type = QZSystem::QZTypeId<QZContainer>;
  QZBinaryIOHandler handler;
  // This entry of another kind takes index 0, so the two "rec" readers stand at 1 and 2 and a
  // look-up that returned plain positions per kind would show.
  ASSERT_TRUE(handler.AddReader(QZBasePODReadFxn<QZBase>()));
  ASSERT_TRUE(handler.AddReader(MarkingReader("rec", 1)));
  ASSERT_TRUE(handler.AddReader(MarkingReader("rec", 2)));
  EXPECT_EQ(handler.FindReader("rec", type), handler.GetReaders()[1].get());
  // The same tag under another object kind finds nothing: tag and type together form the key.
  EXPECT_EQ(handler.FindReader("rec", QZSystem::QZTypeId<QZBase>), nullptr);

  ASSERT_TRUE(handler.ReplaceReader(MarkingReader("other", 3), "rec"));
  EXPECT_EQ(handler.FindReader("other", type), handler.GetReaders()[1].get());
  // Once entry 1 has changed its tag, "rec" must lead to the later registration at index 2, which
  // was hidden until now.
  EXPECT_EQ(handler.FindReader("rec", type), handler.GetReaders()[2].get());

  // CreateCopy hands over ownership through a plain pointer, so the result goes straight into a
  // unique_ptr.
  const std::unique_ptr<QZBinaryIOHandler> copy(handler.CreateCopy());
  EXPECT_EQ(copy->FindReader("rec", type), copy->GetReaders()[2].get());
  EXPECT_EQ(copy->FindReader("other", type), copy->GetReaders()[1].get());

  handler.Clear();
  EXPECT_EQ(handler.FindReader("rec", type), nullptr);
  // The copy still answers after the original is cleared, which it could not do if it pointed into
  // the original's readers.
  EXPECT_EQ(copy->FindReader("rec", type), copy->GetReaders()[2].get());
}

TEST(BinaryIOHandlerTest, WritersAreChosenByKindAndReplacedOnlyWhenRegistered) {
  QZBinaryIOHandler handler;
  QZContainer object;
  // Without a writer the default writer writes nothing.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject(out, object, handler)); }), "");
  // Replacing is not adding: with no entry of that tag the call returns false and the list stays
  // empty.
  EXPECT_FALSE(handler.ReplaceWriter(FixedWriter("w", "1")));
  EXPECT_TRUE(handler.GetWriters().empty());
  ASSERT_TRUE(handler.AddWriter(FixedWriter("w", "1")));
  ASSERT_TRUE(handler.AddWriter(FixedWriter("w", "2")));
  EXPECT_EQ(Written([&](auto& out) { QZBinaryWriteObject(out, object, handler); }), "1");
  EXPECT_TRUE(handler.ReplaceWriter(FixedWriter("w", "3")));
  EXPECT_EQ(Written([&](auto& out) { QZBinaryWriteObject(out, object, handler); }), "3");
  EXPECT_TRUE(handler.HasWriter(FixedWriter("w", "")));
  // Only writers of the object's own kind are asked.
  EXPECT_EQ(Written([&](auto& out) { QZBinaryWriteObject<QZBase>(out, object, handler); }), "");
}

TEST(BinaryIOHandlerTest, TagsUpTo1023BytesRegister) {
  // 1023 bytes is the longest tag accepted; 1024 is already refused, for readers, writers and data
  // writers alike.
  const std::string longest(1023, 't');
  QZBinaryIOHandler handler;
  EXPECT_TRUE(handler.AddReader(MarkingReader(longest, 1)));
  EXPECT_TRUE(handler.AddWriter(FixedWriter(longest, "")));
  EXPECT_TRUE(handler.AddDataWriter(QZBaseQZBWriteFxn<QZContainer>(longest)));

  // With this setting on, an error ends the process, as the death test below shows. It is switched
  // off so that the calls return false, and back on before the checks because the error handler is
  // shared by the whole program.
  QZGlobalErrorHandler.SetFatalOnError(false);
  QZErrorCapture capture;
  const std::string tooLong(1024, 't');
  EXPECT_FALSE(handler.AddReader(MarkingReader(tooLong, 1)));
  EXPECT_FALSE(handler.AddWriter(FixedWriter(tooLong, "")));
  EXPECT_FALSE(handler.AddDataWriter(QZBaseQZBWriteFxn<QZContainer>(tooLong)));
  QZGlobalErrorHandler.SetFatalOnError(true);
  EXPECT_EQ(capture.Text(),
            "Attempt to register reader function which has a tag length of > 1024 bytes\n"
            "Attempt to register writer function which has a tag length of > 1024 bytes\n"
            "Attempt to register writer function which has a tag length of > 1024 bytes");
  for (const auto& message : capture.Messages()) EXPECT_EQ(message.level, QZSystem::QZErrorLevel::Error);
  // Each list holds just the entry with the 1023-byte tag, so a refused function leaves no trace.
  EXPECT_EQ(handler.GetReaders().size(), 1u);
  EXPECT_EQ(handler.GetWriters().size(), 1u);
  EXPECT_EQ(handler.GetDataWriters().size(), 1u);
}

TEST(BinaryIOHandlerDeathTest, AnOverlongTagIsAnError) {
  // In this style the child process runs the test binary anew up to the statement, instead of only
  // forking, which is the safer way when threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QZBinaryIOHandler handler;
  EXPECT_EXIT(handler.AddReader(MarkingReader(std::string(1024, 't'), 1)), testing::ExitedWithCode(1),
              "Fatal: Attempt to register reader function which has a tag length of > 1024 bytes\n");
}

TEST(BinaryIOHandlerTest, DefaultsMustHaveTheDefaultForm) {
  QZBinaryIOHandler handler;
  // The flag asks to install a default function. A function that has a tag and works on a given
  // object kind does not qualify and is refused.
  EXPECT_FALSE(handler.AddReader(MarkingReader("rec", 1), true));
  EXPECT_FALSE(handler.AddWriter(FixedWriter("w", "1"), true));
  EXPECT_TRUE(handler.AddReader(QZDefaultReader(), true));
  EXPECT_TRUE(handler.AddWriter(QZDefaultWriter(), true));
  // The default reader and writer are stored apart from the lists, so a tag look-up cannot find
  // them.
  EXPECT_TRUE(handler.GetReaders().empty());
  auto in = Input("abcdef");
  // A default reader consumes the payload: the first call takes 4 of the 6 bytes, and the second
  // finds only 2 and reports the wrong size.
  EXPECT_EQ(handler.GetDefaultReader().Read(*in, 4), QZBSuccess);
  EXPECT_EQ(handler.GetDefaultReader().Read(*in, 4), QZBIncorrectSize);
}

TEST(BinaryIOHandlerTest, CopiesAreIndependent) {
  auto handler = ChemHandler();
  handler->SetMaxDepth(7);
  handler->SetMaxRecordSize(1000);
  const std::unique_ptr<QZBinaryIOHandler> copy(handler->CreateCopy());
  ASSERT_EQ(copy->GetReaders().size(), handler->GetReaders().size());
  ASSERT_EQ(copy->GetWriters().size(), handler->GetWriters().size());
  ASSERT_EQ(copy->GetDataWriters().size(), handler->GetDataWriters().size());
  for (std::size_t i = 0; i < copy->GetReaders().size(); ++i) {
    // The function objects must be different ones with equal tags and types in the same order,
    // since the order decides which registration wins.
    EXPECT_NE(copy->GetReaders()[i].get(), handler->GetReaders()[i].get());
    EXPECT_STREQ(copy->GetReaders()[i]->GetTag(), handler->GetReaders()[i]->GetTag());
    EXPECT_EQ(copy->GetReaders()[i]->GetType(), handler->GetReaders()[i]->GetType());
  }
  EXPECT_EQ(copy->GetMaxDepth(), 7u);
  EXPECT_EQ(copy->GetMaxRecordSize(), 1000u);
  EXPECT_TRUE(copy->IsOfType(QZSystem::QZTypeId<QZBinaryIOHandler>));
  EXPECT_TRUE(copy->IsOfType(QZSystem::QZTypeId<QZBase>));

  QZContainer object;
  object.AddData("x", 5);
  const std::string bytes = Written([&](auto& out) { QZBinaryWriteObject(out, object, *handler); });
  EXPECT_EQ(Written([&](auto& out) { QZBinaryWriteObject(out, object, *copy); }), bytes);

  // Clearing the original shows that nothing is shared: it now writes nothing, while the copy
  // gives the same bytes as before and reads them back.
  handler->Clear();
  EXPECT_TRUE(handler->GetReaders().empty());
  EXPECT_EQ(Written([&](auto& out) { QZBinaryWriteObject(out, object, *handler); }), "");
  EXPECT_EQ(Written([&](auto& out) { QZBinaryWriteObject(out, object, *copy); }), bytes);
  QZContainer back;
  EXPECT_EQ(ReadContainer(bytes, back, *copy), QZBSuccess);
  EXPECT_EQ(back.GetData<int>("x"), 5);
}

TEST(BinaryReadObjectTest, CodesForRecordsThatCannotBeRead) {
  auto handler = ChemHandler();
  // Code 53 has a reader in the standard setup and code 99 has none, so the same cut payload gives
  // two results: the reader reports a wrong size, while keeping the record reports a failed
  // length. An empty payload is refused too, with a code that depends on whether input follows.
  // The long row of bytes without a high bit never ends its length.
  const struct {
    std::string bytes;
    QZBReturn result;
  } cases[] = {
      {"", QZBReadTagFailed},
      {B({0x00, 0x80}), QZBReadTagFailed},       // a long-form name of length 0
      {B({0x00, 0x81, 0x00, 0x85}), QZBReadTagFailed},  // a name that is empty as a C text
      {B({53}), QZBReadTagFailed},               // the input ends right after the tag
      {B({53, 0x00}), QZBEndOfFile},             // the length is cut by the end
      {B({53, 0x80}), QZBEndOfFile},             // an empty payload at the very end
      {B({53, 0x80, 0x01}), QZBReadLengthFailed},  // an empty payload
      {B({53, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x01}), QZBReadLengthFailed},
      {B({53, 0x85, 0x01}), QZBIncorrectSize},   // a payload cut short
      {B({99, 0x85, 0x01}), QZBReadLengthFailed},  // a kept record cut short
  };
  for (const auto& c : cases) {
    // Takes up the messages of the failing reads; only the return codes matter here.
    QZErrorCapture quiet;
    QZContainer object;
    EXPECT_EQ(ReadContainer(c.bytes, object, *handler), c.result) << testing::PrintToString(c.bytes);
  }
}

TEST(BinaryReadObjectTest, ABuiltinNameInTheLongFormIsReadLikeItsCode) {
  QZBinaryIOHandler handler;
  ASSERT_TRUE(handler.AddReader(MarkingReader("QZMolTitle", 25)));
  // 25 is the one-byte code of "QZMolTitle", and 0x8A the length 10 of the name spelled out. Both
  // must lead to the same reader, which is registered by name.
  for (const std::string& record : {B({25, 0x81}) + "t", B({0x00, 0x8A}) + "QZMolTitle" + B({0x81}) + "t"}) {
    QZContainer object;
    EXPECT_EQ(ReadContainer(record, object, handler), QZBSuccess);
    EXPECT_EQ(Mark(object), 25);
    EXPECT_EQ(object.GetData<std::string>("payload"), "t");
  }
}

TEST(BinaryReadObjectTest, RecordsNobodyReadsAreKeptAndWrittenBackByTheirKind) {
  auto handler = ChemHandler();
  // A molecule title met in a container, once by code and once by name; then records of
  // codes without a name.
  const std::string records = B({25, 0x82}) + "ab" + B({0x00, 0x8A}) + "QZMolTitle" + B({0x81}) + "c" +
                              B({57, 0x81}) + "d" + B({5, 0x81}) + "e" + B({200, 0x81}) + "f";
  QZContainer object;
  auto in = Input(records);
  // Each call consumes exactly one record and leaves the stream at the next tag; a length misread
  // once would spoil the records after it.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(QZBinaryReadObject(*in, object, *handler), QZBSuccess) << i;
  EXPECT_TRUE(in->eof());

  const std::vector<QZUnknownQZBData> kept = Testing::KeptRecords(object);
  ASSERT_EQ(kept.size(), 5u);
  const std::uint64_t container = QZSystem::QZTypeId<QZContainer>;
  // The code is kept beside the name: 25 for the record read by its code, 0 for the one read by
  // its name. That is how each can be written back in the form it came in.
  EXPECT_EQ(kept[0], QZUnknownQZBData("ab", container, "QZMolTitle", 25));
  EXPECT_EQ(kept[1], QZUnknownQZBData("c", container, "QZMolTitle", 0));
  EXPECT_EQ(kept[2], QZUnknownQZBData("d", container, "", 57));
  EXPECT_EQ(kept[3], QZUnknownQZBData("e", container, "", 5));
  EXPECT_EQ(kept[4], QZUnknownQZBData("f", container, "", 200));

  // Only the unknown-data writer of the kind they were read into writes them, as read.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(QZUnknownDataWriteFxn<QZContainer>().Write(out, object, *handler)); }),
            records);
  // The records were noted as read into a QZContainer, so the writer for QZBase passes over them
  // and still succeeds.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(QZUnknownDataWriteFxn<QZBase>().Write(out, object, *handler)); }),
            "");
  // The standard container record leaves them out.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject(out, object, *handler)); }), "");
}

TEST(BinaryReadObjectTest, ARecordLongerThanTheHandlerTakesIsRefused) {
  auto handler = ChemHandler();
  // The limit applies to the payload: 5 bytes against a maximum of 4.
  handler->SetMaxRecordSize(4);
  QZErrorCapture capture;
  QZContainer object;
  EXPECT_EQ(ReadContainer(B({53, 0x85}) + "12345", object, *handler), QZBIncorrectSize);
  EXPECT_EQ(capture.Text(), "QZB record of 5 bytes exceeds the maximum record size of 4 bytes");
  // The limit also holds for records that nobody reads; the result code differs, and nothing is
  // kept on the object.
  EXPECT_EQ(ReadContainer(B({99, 0x85}) + "12345", object, *handler), QZBReadLengthFailed);
  EXPECT_FALSE(object.HasData(QZGetUnknownQZBDataTagId()));
}

// levels "QZBase" records, one inside the other, around a "QZBasePOD" record with an
// int item "x".
std::string NestedBaseRecords(int levels) {
  // Code 1 and the length 10 lead the payload, which ends in the item's name "x" and its int value
  // 5 in little-endian bytes.
  const std::string innermost = B({1, 0x8A, 0x01, 0x3F, 0x00, 0x81, 'x', 0x01, 0x05, 0x00, 0x00, 0x00});
  // sizes[level] is the full size of the record at that level: one tag byte, the length code and
  // the content. With 12 bytes innermost, level 1 takes 1 + 1 + 12 = 14 and level 2 takes 16. The
  // sizes are worked out from the inside first because the headers are written from the outside
  // in.
  std::vector<std::uint32_t> sizes(levels + 1);
  sizes[0] = static_cast<std::uint32_t>(innermost.size());
  for (int level = 1; level <= levels; ++level)
    sizes[level] = 1 + QZBLengthCodeSize(sizes[level - 1]) + sizes[level - 1];
  return Written([&](auto& out) {
    const std::uint8_t tag = 31;
    for (int level = levels; level >= 1; --level) {
      out.write(&tag, 1);
      // A header gives the size of its content, which is the whole record one level further in,
      // not its own size.
      QZBWriteDataLength(out, sizes[level - 1]);
    }
    out.write(innermost);
  });
}

// Records nested deeper than the limit fail with 2 and one warning, on a small stack.
void* ReadNestedRecords(void* result) {
  auto handler = ChemHandler();
  QZContainer object;
  QZErrorCapture capture;
  // The comparison with the single message also shows that the levels add no further messages
  // while the failure passes back up.
  const QZBReturn code = QZBinaryReadObject<QZBase>(*Input(NestedBaseRecords(100000)), object, *handler);
  const bool clean = code == QZBCheckFailed && capture.Text() == "QZB records nested deeper than 128 levels" &&
                     !object.HasData("x");
  // At the limit itself the records read.
  QZContainer reached;
  // 127 "QZBase" records and the "QZBasePOD" record inside them make 128 levels, exactly the
  // limit; the value 5 proves that the innermost one was reached.
  const bool deepest = QZBinaryReadObject<QZBase>(*Input(NestedBaseRecords(127)), reached, *handler) == QZBSuccess &&
                       reached.GetData<int>("x") == 5;
  *static_cast<bool*>(result) = clean && deepest;
  return nullptr;
}

TEST(BinaryReadObjectTest, DeepNestingFailsCleanlyOnASmallStack) {
  // The thread is made with pthreads because std::thread offers no way to set the stack size.
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // AddressSanitizer's redzones make every frame several times larger; without the
  // nesting limit 100,000 levels would overflow either stack many times over.
#ifdef QZ_ADDRESS_SANITIZER
  constexpr std::size_t kStack = 1024 * 1024;
#else
  // 256 KiB shared by 128 levels leaves at most 2 KiB of stack for each, so larger local buffers
  // in the reading functions can break this test.
  constexpr std::size_t kStack = 256 * 1024;
#endif
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStack), 0);
  bool clean = false;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &ReadNestedRecords, &clean), 0);
  // The thread writes its result through the address of clean, so the join must come before the
  // variable is read or goes out of scope.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_TRUE(clean);
}

TEST(BinaryReadObjectTest, EachThreadCountsItsOwnNesting) {
  auto handler = ChemHandler();
  // 120 levels and the innermost record make 121, below the limit of 128. A count shared by the
  // threads would pass it as soon as two of them were deep in a read, for instance 2 * 121 = 242.
  const std::string nested = NestedBaseRecords(120);
  std::atomic<int> read{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        QZContainer object;
        if (QZBinaryReadObject<QZBase>(*Input(nested), object, *handler) == QZBSuccess && object.GetData<int>("x") == 5)
          ++read;
      }
    });
  for (std::thread& thread : threads) thread.join();
  // Four threads with 20 reads each give 80, so a single failed read shows up. The counter is
  // atomic because all four raise it.
  EXPECT_EQ(read.load(), 80);
}

TEST(BinaryWriteObjectTest, AStreamThatTakesFewerBytesFails) {
  auto handler = ChemHandler();
  QZContainer object;
  // If a stream buffers its output, a short record could rest in the buffer without meeting the
  // device's error during the write; a long text makes that less likely.
  object.AddData("text", std::string(200000, 'x'));
  auto full = std::make_unique<QZPlatform::qzofstream>();
  // On Linux each write to /dev/full fails for lack of space, while /dev/null takes everything, so
  // the same record must fail on one and succeed on the other.
  ASSERT_TRUE(full->open("/dev/full"));
  EXPECT_FALSE(QZBinaryWriteObject(*full, object, *handler));
  auto sink = std::make_unique<QZPlatform::qzofstream>();
  ASSERT_TRUE(sink->open("/dev/null"));
  EXPECT_TRUE(QZBinaryWriteObject(*sink, object, *handler));
}

TEST(ChemSetupTest, FeatureBitsSwitchTheQZBaseRecords) {
  QZBinaryIOHandler bare;
  // Zero for both readers and writers switches off the optional records only; the setup itself
  // still succeeds.
  ASSERT_TRUE(QZBinaryIOHandler::SetupChemHandlersFromFeatures(bare, "0", "0"));
  auto standard = ChemHandler();
  QZContainer object;
  object.AddData("x", 5);
  const std::string base = Written([&](auto& out) { QZBinaryWriteObject<QZBase>(out, object, *standard); });
  ASSERT_FALSE(base.empty());
  // 31 is the one-byte code of "QZBase", the same that NestedBaseRecords writes for its outer
  // records.
  EXPECT_EQ(base[0], 31);
  // Without the feature bits there is no "QZBase" writer, and the record is kept whole.
  EXPECT_EQ(Written([&](auto& out) { QZBinaryWriteObject<QZBase>(out, object, bare); }), "");
  QZContainer kept;
  // Success here means that the record was kept, not understood: "x" is missing from the object,
  // and the record hangs on it under its own name.
  ASSERT_EQ(QZBinaryReadObject<QZBase>(*Input(base), kept, bare), QZBSuccess);
  EXPECT_FALSE(kept.HasData("x"));
  ASSERT_EQ(Testing::KeptRecords(kept).size(), 1u);
  EXPECT_EQ(Testing::KeptRecords(kept)[0].GetTagName(), "QZBase");
  // Containers, headers and annotations are always there.
  const std::string container = Written([&](auto& out) { QZBinaryWriteObject(out, object, bare); });
  EXPECT_EQ(container, Written([&](auto& out) { QZBinaryWriteObject(out, object, *standard); }));
  QZContainer back;
  ASSERT_EQ(QZBinaryReadObject(*Input(container), back, bare), QZBSuccess);
  EXPECT_EQ(back.GetData<int>("x"), 5);
}

// ---------------------------------------------------------------- default initialisers

int firstPassFailures = 0;
// An initialiser is a plain function that cannot carry state, so the tests steer it through
// globals. Zero lets FailsAlways succeed, which is its state outside the one block that sets it.
int alwaysFailing = 0;
int runs = 0;

bool FailsOnce(QZBinaryIOHandler&) {
  ++runs;
  // The old value is tested and then lowered: starting from 1, the first call sees 1 and fails,
  // the second sees 0 and succeeds, and later calls see negative values and go on succeeding.
  return firstPassFailures-- <= 0;
}

bool FailsAlways(QZBinaryIOHandler&) { return alwaysFailing == 0; }

TEST(BinaryDefaultInitializersTest, TheChemistrySetupRunsFirstAndFailuresAreRetried) {
  // The count is taken before registering and compared relatively, since other initialisers may be
  // there already; at least one, the chemistry setup, must be.
  const unsigned before = QZGetNumBinaryDefaultInitializers();
  ASSERT_GE(before, 1u);
  QZRegisterBinaryDefaultInitializer(&FailsOnce);
  QZRegisterBinaryDefaultInitializer(&FailsAlways);
  EXPECT_EQ(QZGetNumBinaryDefaultInitializers(), before + 2);

  QZBinaryIOHandler handler;
  {
    QZErrorCapture capture;
    firstPassFailures = 1;
    runs = 0;
    QZRunBinaryDefaultInitializers(handler);
    // One failed call and one retry make two runs. A failure that the retry mends gives no
    // message.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(capture.Text(), "");
  }
  // The chemistry setup ran: containers are written.
  QZContainer object;
  object.AddData("x", 5);
  EXPECT_NE(Written([&](auto& out) { QZBinaryWriteObject(out, object, handler); }), "");
  {
    QZErrorCapture capture;
    alwaysFailing = 1;
    QZRunBinaryDefaultInitializers(handler);
    // The function stays registered after this test, so the flag is put back to keep later default
    // setups from failing.
    alwaysFailing = 0;
    EXPECT_EQ(capture.Text(), "Default Initializer failed during setup.");
    ASSERT_EQ(capture.Messages().size(), 1u);
    // A lasting failure is a warning, not an error, so it does not end the process even while
    // errors are fatal, and it is reported once.
    EXPECT_EQ(capture.Messages()[0].level, QZSystem::QZErrorLevel::Warning);
  }
}

}  // namespace
}  // namespace QZChem
