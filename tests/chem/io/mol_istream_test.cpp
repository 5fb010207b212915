/*
 * Checks the input side of molecule streams: where the bytes come from, which format they are read
 * in, and what survives when the source changes. A stream starts on standard input and can be
 * pointed at a file, a private copy of a string or a source handed to it, with an optional gzip
 * layer on top. A queue of pending molecules sits in front of the bytes, and reopening or moving
 * the stream empties it. The tests mostly compare raw text and leave the parsing of molecules
 * aside.
 */
#include "chem/io/mol_istream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "chem/io/flavor.h"
#include "chem/io/io_test_util.h"
#include "chem/model/graph_mol.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZPlatform::qzistream;
using QZSystem::QZErrorCapture;
using Testing::ZlibGzip;

// Everything the stream has left to read.
std::string Rest(qzmolistream& in) {
  // The operator takes all that is left, blanks and line ends included, not one word as the
  // standard streams do.
  std::string text;
  in.GetStream() >> text;
  return text;
}

// Delivers its data in windows of a few bytes and counts the seeks that reach it;
// tells through a flag when it is deleted.
class ChunkedStream : public qzistream {
 public:
  // A window is copied into the base class's buffer in one go, so chunk must fit in it. The flag
  // that deleted points to must outlive the stream.
  ChunkedStream(std::string data, std::size_t chunk, bool* deleted = nullptr)
      : data_(std::move(data)), chunk_(chunk), deleted_(deleted) {
    atEnd = false;
  }
  // Set in the destructor and not in rawclose, so that a test can tell a closed source from a
  // deleted one.
  ~ChunkedStream() override {
    if (deleted_ != nullptr) *deleted_ = true;
  }

  bool rawclose() override { return true; }
  // At the end the last window stays, as with a string stream.
  bool refill() override {
    // The next byte to load is the window's file offset plus its length. With 100 bytes in chunks
    // of 40, windows start at 0, 40 and 80; the last holds 20 bytes, and the next call gets 100
    // and reports the end.
    const auto offset = static_cast<std::size_t>(position) + windowLength();
    if (offset >= data_.size()) {
      // Position and window stay unchanged here, which is what lets a later seek into the last
      // window work without the device.
      cur = end;
      atEnd = true;
      return false;
    }
    position = static_cast<std::int64_t>(offset);
    const std::size_t n = std::min(chunk_, data_.size() - offset);
    std::memcpy(buffer, data_.data() + offset, n);
    cur = start = buffer;
    end = buffer + n;
    atEnd = false;
    return true;
  }
  bool rawseek(std::int64_t offset) override {
    // Counted before the range check, so refused seeks count as well.
    ++deviceSeeks;
    // An offset equal to the size is valid and means the end.
    if (offset < 0 || offset > static_cast<std::int64_t>(data_.size())) return false;
    position = offset;
    // The window must be emptied before refill, which adds its length to position. A leftover
    // window of 20 bytes would make a seek to 10 load from 30.
    cur = start = end = buffer;
    // The result is ignored because seeking to the very end succeeds even though there is nothing
    // to load.
    refill();
    return true;
  }

  int deviceSeeks = 0;

 private:
  std::string data_;
  std::size_t chunk_;
  bool* deleted_;
};

// An empty molecule, held by a unique_ptr because the pending queue takes ownership.
std::unique_ptr<QZMolBase> Molecule() { return std::make_unique<QZGraphMolecule>(); }

TEST(MolIStreamTest, ANewStreamReadsSmilesFromStandardInput) {
  QZErrorCapture capture;
  qzmolistream in;
  EXPECT_EQ(in.GetFormat(), QZFormat::SMI);
  // Compares addresses, so the stream uses the shared standard input object itself and no copy.
  // Nothing is read from it here.
  EXPECT_EQ(&in.GetStream(), &QZPlatform::qzstdin);
  EXPECT_FALSE(in.GetGzip());
  EXPECT_EQ(in.GetFormatFlavor(QZFormat::PDB), 0x7F16u);
  EXPECT_EQ(in.GetErrorCount(), 0u);
  EXPECT_FALSE(in.GetConfTest().UsesMatching());  // the default test gathers nothing
  EXPECT_EQ(in.tell(), in.GetStream().tell());
  EXPECT_EQ(capture.Text(), "");
}

TEST(MolIStreamTest, OnlyReadableFormatsAreSet) {
  QZErrorCapture capture;
  qzmolistream in;
  // A format that can be written but not read is refused, and the refusal leaves the current
  // format in place.
  EXPECT_FALSE(in.SetFormat(QZFormat::MF));
  EXPECT_EQ(in.GetFormat(), QZFormat::SMI);
  EXPECT_EQ(capture.Text(),
            "Unable to set unknown read format (Molecular Formula) in input stream, using existing format "
            "(Canonical stereo SMILES)");
  EXPECT_TRUE(in.SetFormat(QZFormat::QZB));  // recorded, binary records or not
  EXPECT_EQ(in.GetFormat(), QZFormat::QZB);
  EXPECT_TRUE(in.SetFormat(QZFormat::QZZ));
  EXPECT_EQ(in.GetFormat(), QZFormat::QZZ);
}

TEST(MolIStreamTest, FilesOpenInTheFormatOfTheirExtension) {
  QZTest::TempDir dir;
  const std::string text = "c1ccccc1 benzene\nCCO ethanol\n";
  const struct {
    const char* leaf;
    bool compressed;
    unsigned format;  // 0: the previous one stays
  } cases[] = {
      {"a.smi", false, QZFormat::SMI},  {"a.SDF", false, QZFormat::SDF},    {"a.pdb1", false, QZFormat::PDB},
      {"a.sdf.gz", true, QZFormat::SDF}, {"a.mol2h.gz", true, QZFormat::MOL2H}, {"x.GZ", true, 0},
      {"a.txt", false, 0},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write(c.leaf, c.compressed ? ZlibGzip(text) : text);
    qzmolistream in;
    // CSV is the format of none of the files below, so finding it after open proves that the
    // extension changed nothing.
    ASSERT_TRUE(in.SetFormat(QZFormat::CSV));
    QZErrorCapture capture;
    EXPECT_TRUE(in.open(path.c_str())) << c.leaf;
    EXPECT_EQ(in.GetFormat(), c.format != 0 ? c.format : unsigned{QZFormat::CSV}) << c.leaf;
    // An extension that names no format costs two messages, but the file still opens. For "x.GZ"
    // the gzip layer is switched on all the same.
    EXPECT_EQ(capture.Messages().size(), c.format != 0 ? 0u : 2u) << c.leaf << ": " << capture.Text();
    EXPECT_EQ(in.GetGzip(), c.compressed) << c.leaf;
    EXPECT_EQ(in.GetName(), path);
    EXPECT_TRUE(in.HasMoreInput());
    EXPECT_EQ(Rest(in), text) << c.leaf;
    EXPECT_FALSE(in.HasMoreInput());
    EXPECT_TRUE(in.open(in.GetName().c_str())) << c.leaf;  // the name it holds opens again
    EXPECT_EQ(Rest(in), text) << c.leaf;
  }
}

// The leaf "sdf" looks like an extension but has no dot, so it is neither a format name nor
// standard input. The first open has no file to find and adds a third message to the two about the
// format.
TEST(MolIStreamTest, ANameWithoutADotIsAFile) {
  QZTest::TempDir dir;
  const std::string path = dir.path("sdf");
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::MDL));
  {
    QZErrorCapture capture;
    EXPECT_FALSE(in.open(path.c_str()));
    EXPECT_EQ(capture.Text(),
              "Unable to set unknown read format (UNDEFINED) in input stream, using existing format (MDL Mol)\n"
              "\"" + path + "\" has no file extension that names a molecule format.\n"
              "Unable to open \"" + path + "\" for reading molecules.");
    EXPECT_EQ(in.GetFormat(), QZFormat::MDL);
    EXPECT_FALSE(in.HasMoreInput());  // a failed open leaves nothing to read
  }
  // The same stream and name work once the file exists, so the failed open left no lasting state.
  dir.write("sdf", "CCO\n");
  QZErrorCapture capture;
  EXPECT_TRUE(in.open(path.c_str()));
  EXPECT_EQ(capture.Messages().size(), 2u);  // the unknown extension only
  EXPECT_EQ(in.GetFormat(), QZFormat::MDL);
  EXPECT_EQ(Rest(in), "CCO\n");
}

// The extension is known, so the one message is about the file. The name is empty after the
// failure, and the gzip layer makes no difference.
TEST(MolIStreamTest, AMissingFileFails) {
  QZTest::TempDir dir;
  for (const char* leaf : {"none.sdf", "none.sdf.gz"}) {
    const std::string path = dir.path(leaf);
    qzmolistream in;
    QZErrorCapture capture;
    EXPECT_FALSE(in.open(path.c_str()));
    EXPECT_EQ(capture.Text(), "Unable to open \"" + path + "\" for reading molecules.");
    EXPECT_FALSE(in.HasMoreInput());
    EXPECT_EQ(in.GetName(), "");
  }
}

// Standard input is replaced in a child process so that the test runner's own is left alone. The
// child reports through its exit code: 2 when the setup fails, 1 when a check fails, 0 when all is
// well.
TEST(MolIStreamTest, ExtensionOnlyNamesReadStandardInput) {
  QZTest::TempDir dir;
  const std::string text = "CCO\nc1ccccc1\n";
  const std::string path = dir.write("in.gz", ZlibGzip(text));
  // In a child whose standard input is the gzip file.
  EXPECT_EXIT(
      {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::dup2(fd, 0) < 0) std::_Exit(2);
        qzmolistream in;
        const bool opened = in.open(".sdf.gz");
        const bool standard = in.GetFormat() == QZFormat::SDF && in.GetGzip() && in.GetName().empty();
        std::_Exit(opened && standard && Rest(in) == text ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");

  // These names are opened in the parent, where nothing is read, so the test does not wait for
  // input.
  qzmolistream in;
  for (const char* name : {".pdb", "-", static_cast<const char*>(nullptr)}) {
    QZErrorCapture capture;
    EXPECT_TRUE(in.open(name));
    EXPECT_EQ(&in.GetStream(), &QZPlatform::qzstdin);
    // One stream takes the names in turn: ".pdb" sets PDB, then "-" and null bring the format back
    // to SMI.
    EXPECT_EQ(in.GetFormat(), name != nullptr && name[0] == '.' ? unsigned{QZFormat::PDB} : unsigned{QZFormat::SMI});
    EXPECT_EQ(capture.Text(), "");
  }
}

TEST(MolIStreamTest, StringsAreReadFromAPrivateCopy) {
  qzmolistream in;
  std::string text = "CCO ethanol\n";
  ASSERT_TRUE(in.openstring(text));
  // Changing the caller's string after opening must not show in what is read.
  text[0] = 'N';
  EXPECT_EQ(Rest(in), "CCO ethanol\n");
  EXPECT_FALSE(in.HasMoreInput());

  QZErrorCapture capture;
  // An empty text, and null with or without a length, are all refused, but together they produce a
  // single message.
  EXPECT_FALSE(in.openstring(""));
  EXPECT_FALSE(in.openstring(nullptr, 0));
  EXPECT_FALSE(in.openstring(nullptr, 4));
  EXPECT_EQ(capture.Text(), "Unable to open qzmolistream string from buffer");
}

TEST(MolIStreamTest, OpeningStringsReusesOneStringStreamAndOneGzipLayer) {
  qzmolistream in;
  ASSERT_TRUE(in.openstring("C first\n"));
  // Kept for its address: if later strings get the same stream, it has been reused.
  const qzistream* plain = &in.GetStream();
  // A long text followed by a short one shows that nothing of the longer one remains to be read.
  ASSERT_TRUE(in.openstring(std::string(100000, 'C') + "\n"));
  EXPECT_EQ(&in.GetStream(), plain);
  ASSERT_TRUE(in.openstring("N third\n"));
  EXPECT_EQ(&in.GetStream(), plain);
  EXPECT_EQ(Rest(in), "N third\n");

  ASSERT_TRUE(in.SetGzip(true));
  const std::string texts[] = {"CCO one\n", std::string(200000, 'O') + " two\n", "c1ccccc1 three\n"};
  const qzistream* layer = nullptr;
  for (const std::string& text : texts) {
    ASSERT_TRUE(in.openstring(ZlibGzip(text)));
    // The first round records the address of the gzip layer, and later rounds must find the same
    // one. It differs from plain because reading now goes through the layer on top.
    if (layer == nullptr) layer = &in.GetStream();
    EXPECT_NE(layer, plain);
    EXPECT_EQ(&in.GetStream(), layer);
    EXPECT_EQ(Rest(in), text);
  }
  // Half a member read, then the next string: the layer starts afresh.
  ASSERT_TRUE(in.openstring(ZlibGzip(texts[1])));
  std::string line;
  ASSERT_TRUE(in.GetStream().getline(line));
  ASSERT_TRUE(in.openstring(ZlibGzip(texts[0])));
  EXPECT_EQ(Rest(in), texts[0]);

  // An empty string after a file leaves nothing of the file to read.
  QZTest::TempDir dir;
  ASSERT_TRUE(in.open(dir.write("a.smi", "CCO\n").c_str()));
  // The open fails, yet it has already let go of the file, so HasMoreInput is false afterwards.
  EXPECT_FALSE(in.openstring(""));
  EXPECT_FALSE(in.HasMoreInput());
}

// Gzip is a setting of the stream, not of one source: opening the .gz file turns it on, and the
// following string is unpacked too.
TEST(MolIStreamTest, AStringOpensAfterAFileAndTheFileAfterAString) {
  QZTest::TempDir dir;
  const std::string path = dir.write("a.smi.gz", ZlibGzip("CCO file\n"));
  qzmolistream in;
  ASSERT_TRUE(in.open(path.c_str()));
  EXPECT_TRUE(in.GetGzip());
  ASSERT_TRUE(in.openstring(ZlibGzip("CCN string\n")));  // the gzip flag stays on
  EXPECT_EQ(Rest(in), "CCN string\n");
  ASSERT_TRUE(in.open(path.c_str()));
  EXPECT_EQ(Rest(in), "CCO file\n");
  // Switching gzip off reads the file's bytes as they are, not the string.
  ASSERT_TRUE(in.open(path.c_str()));
  ASSERT_TRUE(in.SetGzip(false));
  EXPECT_EQ(Rest(in), ZlibGzip("CCO file\n"));
}

TEST(MolIStreamTest, SeekInsideTheWindowAsksNoDevice) {
  std::string data;
  for (int i = 0; i < 100; ++i) data += static_cast<char>('a' + i % 26);
  // The plain pointer is kept to read deviceSeeks. It stays valid because the stream owns the
  // source and lives to the end of the test.
  auto* source = new ChunkedStream(data, 40);
  qzmolistream in;
  // The last argument hands the source over to the stream, which deletes it later.
  ASSERT_TRUE(in.SetGzip(false, source, true));
  EXPECT_EQ(Rest(in), data);
  EXPECT_TRUE(in.GetStream().eof());
  EXPECT_FALSE(in.HasMoreInput());

  EXPECT_TRUE(in.seek(85));  // the last window holds 80..99
  // 85 is within the window still held, so only the read position moves and the end flag is
  // cleared.
  EXPECT_EQ(source->deviceSeeks, 0);
  EXPECT_FALSE(in.GetStream().eof());
  EXPECT_TRUE(in.HasMoreInput());
  EXPECT_EQ(in.tell(), 85);
  EXPECT_EQ(Rest(in), data.substr(85));

  EXPECT_TRUE(in.seek(10));
  // 10 is outside 80..99, so the source is asked once. It then loads 10..49 and reading goes on
  // from there.
  EXPECT_EQ(source->deviceSeeks, 1);
  EXPECT_EQ(in.tell(), 10);
  EXPECT_EQ(Rest(in), data.substr(10));

  EXPECT_TRUE(in.rewind());
  EXPECT_EQ(Rest(in), data);
}

// The queue is first in, first out, and each molecule carries the offset of its record. While any
// are queued, tell gives the offset of the first; once the queue is empty, it gives the stream's
// own.
TEST(MolIStreamTest, PendingMoleculesComeFirstAndEveryReopeningDropsThem) {
  qzmolistream in;
  ASSERT_TRUE(in.openstring("CCO\nCCN\n"));
  EXPECT_EQ(in.PopPendingMol(), nullptr);
  EXPECT_EQ(in.PeekPendingMol(), nullptr);
  auto first = Molecule();
  first->SetTitle("first");
  in.PushPendingMol(std::move(first), 4);
  auto second = Molecule();
  second->SetTitle("second");
  in.PushPendingMol(std::move(second), 9);
  EXPECT_EQ(in.tell(), 4);  // the first queued record's offset, not the stream's
  EXPECT_STREQ(in.PeekPendingMol()->GetTitle(), "first");
  EXPECT_STREQ(in.PopPendingMol()->GetTitle(), "first");
  EXPECT_EQ(in.tell(), 9);
  EXPECT_STREQ(in.PopPendingMol()->GetTitle(), "second");
  // No bytes have been read so far, so the stream's own offset is still 0.
  EXPECT_EQ(in.tell(), 0);

  // A molecule pending is more input even when the bytes have ended.
  Rest(in);
  EXPECT_FALSE(in.HasMoreInput());
  in.PushPendingMol(Molecule(), 8);
  EXPECT_TRUE(in.HasMoreInput());

  QZTest::TempDir dir;
  const std::string path = dir.write("a.smi", "CCO\n");
  const struct {
    const char* what;
    // Lambdas without captures convert to plain function pointers, which is why the path comes in
    // as an argument.
    void (*drop)(qzmolistream&, const std::string&);
  } drops[] = {
      {"open", [](qzmolistream& s, const std::string& p) { s.open(p.c_str()); }},
      {"openstring", [](qzmolistream& s, const std::string&) { s.openstring("C\n"); }},
      {"close", [](qzmolistream& s, const std::string&) { s.close(); }},
      {"rewind", [](qzmolistream& s, const std::string&) { s.rewind(); }},
      {"seek", [](qzmolistream& s, const std::string&) { s.seek(1); }},
      {"ClearPendingMols", [](qzmolistream& s, const std::string&) { s.ClearPendingMols(); }},
  };
  for (const auto& d : drops) {
    // Opened afresh each round because the operation before it may have closed the stream or moved
    // it.
    in.openstring("CCO\n");
    in.PushPendingMol(Molecule(), 1);
    // Two are queued so that dropping just the first would not pass.
    in.PushPendingMol(Molecule(), 2);
    d.drop(in, path);
    EXPECT_EQ(in.NumPendingMols(), 0u) << d.what;
  }
  // And the destructor frees what is still queued (the leak checker sees the rest).
  in.PushPendingMol(Molecule(), 3);
}

// Close drops the source and its name but keeps format, flavor and gzip, so the stream can be
// opened again without being set up anew.
TEST(MolIStreamTest, CloseEndsTheInputAndKeepsTheSettings) {
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::SDF));
  ASSERT_TRUE(in.SetFlavor(QZFormat::SDF, 0x4003));
  ASSERT_TRUE(in.SetGzip(true));
  in.close();  // on standard input, which stays open for others
  EXPECT_FALSE(in.HasMoreInput());
  // The stream must move off the shared object, or it could still read input after its own close.
  EXPECT_NE(&in.GetStream(), &QZPlatform::qzstdin);
  EXPECT_EQ(in.GetFormat(), QZFormat::SDF);
  EXPECT_EQ(in.GetFormatFlavor(QZFormat::SDF), 0x4003u);
  EXPECT_TRUE(in.GetGzip());
  EXPECT_TRUE(in.SetGzip(true));  // already on: nothing to do

  QZTest::TempDir dir;
  const std::string path = dir.write("a.smi", "CCO\n");
  ASSERT_TRUE(in.open(path.c_str()));
  // The column names are put in by hand, as no CSV is read here. They show which calls keep them:
  // seek does, rewind does not.
  in.GetCSVHeader() = {"SMILES", "Name"};
  in.seek(0);
  EXPECT_EQ(in.GetCSVHeader().size(), 2u);  // seek keeps the column names
  in.rewind();
  EXPECT_TRUE(in.GetCSVHeader().empty());
  EXPECT_EQ(in.GetName(), path);
  in.close();
  EXPECT_EQ(in.GetName(), "");
  EXPECT_FALSE(in.HasMoreInput());
  // A closed stream is not finished for good; the next open works as usual.
  ASSERT_TRUE(in.openstring("CCO\n"));
  EXPECT_EQ(Rest(in), "CCO\n");
}

// Ownership ends when another source takes the place of the old one or when the stream is
// destroyed. Closing alone does not end it.
TEST(MolIStreamTest, AnOwnedSourceIsDeletedOnceNoLongerRead) {
  bool deleted = false;
  const std::string text = "CCO\n";
  {
    qzmolistream in;
    // Windows of 7 bytes are shorter than a gzip header, which takes at least 10, so the layer has
    // to gather even the header from more than one refill.
    ASSERT_TRUE(in.SetGzip(true, new ChunkedStream(ZlibGzip(text), 7, &deleted), true));
    EXPECT_EQ(Rest(in), text);
    in.close();
    EXPECT_FALSE(deleted);  // closed, still owned
    ASSERT_TRUE(in.openstring("C\n"));
    // Opening a string replaces the source, and that is the moment the old one is deleted.
    EXPECT_TRUE(deleted);
  }
  // Reset for the second case, where the destructor has to do the deleting.
  deleted = false;
  {
    qzmolistream in;
    ASSERT_TRUE(in.SetGzip(false, new ChunkedStream(text, 2, &deleted), true));
    // With no source given, SetGzip keeps the current one and only puts the layer over it, so it
    // must not be deleted on the way.
    ASSERT_TRUE(in.SetGzip(true));  // the same source, now through gzip
    EXPECT_FALSE(deleted);
    EXPECT_EQ(Rest(in), text);  // not gzip data: passed through
  }
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace QZChem
