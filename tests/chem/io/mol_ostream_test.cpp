#include "chem/io/mol_ostream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chem/io/io_test_util.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "platform/file_stream.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Testing::ZlibGunzip;

// What zlib makes of gzip data: the text, or a note that it is not whole.
std::string Gunzipped(const std::string& data, int* members = nullptr) {
  std::string text;
  if (!ZlibGunzip(data, text, members)) return "<damaged or cut gzip data>";
  return text;
}

std::ostream& Custom(std::ostream& os) { return os; }

TEST(MolOStreamTest, ANewStreamWritesSmilesToStandardOutput) {
  QZErrorCapture capture;
  qzmolostream out;
  EXPECT_EQ(out.GetFormat(), QZFormat::SMI);
  EXPECT_EQ(&out.GetStream(), &QZPlatform::qzstdout);
  EXPECT_TRUE(out.IsValid());
  EXPECT_FALSE(out.GetGzip());
  EXPECT_EQ(out.GetFormatFlavor(QZFormat::PDB), 0x6744u);
  EXPECT_EQ(capture.Text(), "");
}

TEST(MolOStreamTest, OnlyWritableFormatsAreSet) {
  QZErrorCapture capture;
  qzmolostream out;
  EXPECT_FALSE(out.SetFormat(QZFormat::RDF));
  EXPECT_FALSE(out.SetFormat(28));
  EXPECT_EQ(capture.Text(),
            "Unable to set unknown write format (MDL RDF) in output stream, using existing format (Canonical stereo "
            "SMILES)\n"
            "Stream format tag out of range 28\n"
            "Unable to set unknown write format () in output stream, using existing format (Canonical stereo SMILES)");
  EXPECT_EQ(out.GetFormat(), QZFormat::SMI);
  for (unsigned format : {QZFormat::SMI, QZFormat::QZZ, QZFormat::QZZ, QZFormat::QZB, QZFormat::MF}) {
    EXPECT_TRUE(out.SetFormat(format));
    EXPECT_EQ(out.GetFormat(), format);
  }
}

TEST(MolOStreamTest, StringsCollectWhatIsWritten) {
  qzmolostream out;
  {
    QZErrorCapture capture;
    EXPECT_EQ(out.GetString(), "");
    EXPECT_EQ(capture.Text(), "Called qzmolostream::GetString without qzmolostream::openstring.");
  }
  QZErrorCapture capture;
  ASSERT_TRUE(out.openstring());
  out.GetStream() << "CCO ethanol";
  out << std::endl;
  EXPECT_EQ(out.GetString(), "CCO ethanol\n");
  out.GetStream() << "CCN";
  out << std::ends << std::flush << Custom;  // any other manipulator ends the line
  EXPECT_EQ(out.GetString(), std::string("CCO ethanol\nCCN\0\n", 17));
  ASSERT_TRUE(out.openstring());  // from the start again
  out.GetStream() << "C";
  EXPECT_EQ(out.GetString(), "C");
  EXPECT_EQ(capture.Text(), "");
  out.close();
  EXPECT_FALSE(out.IsValid());
  ASSERT_TRUE(out.openstring());
  EXPECT_TRUE(out.IsValid());
}

TEST(MolOStreamTest, GzipStringsAreWholeMembersOneAfterAnother) {
  qzmolostream out;
  ASSERT_TRUE(out.openstring(true));
  EXPECT_TRUE(out.GetGzip());
  out.GetStream() << "c1ccccc1 benzene\n";
  out << std::endl;
  const std::string first = out.GetString();
  int members = 0;
  EXPECT_EQ(Gunzipped(first, &members), "c1ccccc1 benzene\n\n");
  EXPECT_EQ(members, 1);

  const std::string big(300000, 'C');  // several windows
  out.GetStream() << big;
  const std::string both = out.GetString();
  ASSERT_GT(both.size(), first.size());
  EXPECT_EQ(both.compare(0, first.size(), first), 0);  // the first member stays as it was
  EXPECT_EQ(Gunzipped(both, &members), "c1ccccc1 benzene\n\n" + big);
  EXPECT_EQ(members, 2);

  // Without gzip the next string is plain text again.
  ASSERT_TRUE(out.openstring(false));
  EXPECT_FALSE(out.GetGzip());
  out.GetStream() << "CCO";
  EXPECT_EQ(out.GetString(), "CCO");

  // Switched on over the string: the same as openstring with gzip.
  ASSERT_TRUE(out.openstring());
  ASSERT_TRUE(out.SetGzip(true));
  out.GetStream() << "CCN";
  EXPECT_EQ(Gunzipped(out.GetString()), "CCN");
}

TEST(MolOStreamTest, GzipFilesAreWholeWhenTheStreamEnds) {
  QZTest::TempDir dir;
  const std::string text = "CCO ethanol\nc1ccccc1 benzene\n";
  const std::string destroyed = dir.path("destroyed.sdf.gz");
  {
    qzmolostream out;
    ASSERT_TRUE(out.open(destroyed.c_str()));
    EXPECT_EQ(out.GetFormat(), QZFormat::SDF);
    EXPECT_TRUE(out.GetGzip());
    EXPECT_EQ(out.GetName(), destroyed);
    out.GetStream() << text;
    out << std::endl;
  }
  EXPECT_EQ(Gunzipped(QZTest::TempDir::read(destroyed)), text + "\n");

  const std::string closed = dir.path("closed.smi.gz");
  const std::string reopened = dir.path("reopened.smi.gz");
  const std::string left = dir.path("left.smi.gz");
  qzmolostream out;
  ASSERT_TRUE(out.open(closed.c_str()));
  out.GetStream() << text;
  out.close();
  EXPECT_EQ(Gunzipped(QZTest::TempDir::read(closed)), text);
  EXPECT_FALSE(out.IsValid());
  EXPECT_TRUE(out.GetGzip());  // the flag survives close

  ASSERT_TRUE(out.open(reopened.c_str()));
  out.GetStream() << "first";
  ASSERT_TRUE(out.open(left.c_str()));  // the open ends the member of the file before
  out.GetStream() << "second";
  EXPECT_EQ(Gunzipped(QZTest::TempDir::read(reopened)), "first");
  ASSERT_TRUE(out.openstring());  // and so does openstring
  EXPECT_EQ(Gunzipped(QZTest::TempDir::read(left)), "second");
  {
    QZErrorCapture capture;
    out.GetString();
    EXPECT_EQ(capture.Text(), "");
  }
  // GetString on a gzip file reports, and leaves the file's member alone.
  ASSERT_TRUE(out.open(left.c_str()));
  out.GetStream() << "third";
  QZErrorCapture capture;
  EXPECT_EQ(out.GetString(), "");
  EXPECT_EQ(capture.Text(), "Called qzmolostream::GetString without qzmolostream::openstring.");
  out.GetStream() << " and more";
  out.close();
  EXPECT_EQ(Gunzipped(QZTest::TempDir::read(left)), "third and more");
}

TEST(MolOStreamTest, FilesOpenInTheFormatOfTheirExtension) {
  QZTest::TempDir dir;
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::CSV));
  const std::string plain = dir.path("a.pdb12");
  ASSERT_TRUE(out.open(plain.c_str()));
  EXPECT_EQ(out.GetFormat(), QZFormat::PDB);
  EXPECT_FALSE(out.GetGzip());
  out.GetStream() << "HETATM";
  ASSERT_TRUE(out.open(out.GetName().c_str()));  // the name it holds opens (and truncates) again
  EXPECT_EQ(out.GetName(), plain);
  out.GetStream() << "ATOM";
  out.close();
  EXPECT_EQ(QZTest::TempDir::read(plain), "ATOM");

  for (const char* name : {".sdf", "-", static_cast<const char*>(nullptr)}) {
    QZErrorCapture capture;
    EXPECT_TRUE(out.open(name));
    EXPECT_EQ(&out.GetStream(), &QZPlatform::qzstdout);
    EXPECT_EQ(out.GetFormat(), name != nullptr && name[0] == '.' ? unsigned{QZFormat::SDF} : unsigned{QZFormat::SMI});
    EXPECT_EQ(out.GetName(), "");
    EXPECT_EQ(capture.Text(), "");
  }

  const std::string unknown = dir.path("a.txt");
  QZErrorCapture capture;
  EXPECT_TRUE(out.open(unknown.c_str()));
  EXPECT_EQ(out.GetFormat(), QZFormat::SMI);
  EXPECT_EQ(capture.Text(),
            "Unable to set unknown write format (UNDEFINED) in output stream, using existing format (Canonical stereo "
            "SMILES)\nThe extension \"txt\" of \"" + unknown + "\" names no molecule format this stream can use.");
}

TEST(MolOStreamTest, AFileThatCannotBeWrittenFails) {
  QZTest::TempDir dir;
  const std::string plain = dir.path("missing/a.sdf");
  const std::string packed = dir.path("missing/a.sdf.gz");
  qzmolostream out;
  QZErrorCapture capture;
  EXPECT_FALSE(out.open(plain.c_str()));
  EXPECT_FALSE(out.IsValid());
  EXPECT_FALSE(out.open(packed.c_str()));
  EXPECT_FALSE(out.IsValid());
  EXPECT_EQ(capture.Text(), "Unable to open \"" + plain + "\" for writing molecules.\nUnable to open " + packed +
                                " as gzipped stream.");
}

TEST(MolOStreamTest, AnOwnedTargetIsClosedAndDeletedByTheStream) {
  qzmolostream out;
  auto* target = new QZPlatform::qzosstream;
  ASSERT_TRUE(out.SetGzip(true, target, true));
  out.GetStream() << "CCO";
  ASSERT_TRUE(out.SetGzip(false));  // ends the member in the target, which stays
  out.GetStream() << " plain";
  std::string text = target->str();
  const std::size_t member = text.size() - 6;
  EXPECT_EQ(Gunzipped(text.substr(0, member)), "CCO");
  EXPECT_EQ(text.substr(member), " plain");
  out.close();  // deletes it; the stream writes nothing more
  EXPECT_FALSE(out.IsValid());
  out.GetStream() << "dropped";
}

// A flush per record must cost no compression: the gzip layer compresses whole windows.
TEST(MolOStreamTest, AFlushPerRecordCompressesLikeOneDeflate) {
  std::ifstream file(Testing::EgfrSdf, std::ios::binary);
  ASSERT_TRUE(file) << Testing::EgfrSdf << " missing: run scripts/setup-debian.sh";
  const std::string sdf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> records;
  for (std::size_t from = 0; from < sdf.size();) {
    const std::size_t next = sdf.find("$$$$\n", from);
    const std::size_t to = next == std::string::npos ? sdf.size() : next + 5;
    records.push_back(sdf.substr(from, to - from));
    from = to;
  }
  ASSERT_EQ(records.size(), 365u);

  qzmolostream out;
  ASSERT_TRUE(out.openstring(true));
  for (const std::string& record : records) {
    out.GetStream().write(record);
    out << std::flush;
  }
  const std::string packed = out.GetString();
  EXPECT_EQ(Gunzipped(packed), sdf);
  const std::size_t reference = Testing::ZlibGzip(sdf).size();
  EXPECT_LE(packed.size(), reference * 11 / 10) << "zlib's default level gives " << reference;
}

// A device that refuses bytes (/dev/full, reached through names whose extensions give
// the format) fails the stream: the write that meets it answers 13, one warning gives the
// system's reason, and the stream stays failed until it is opened again. Through gzip
// the failure may only show when the member ends, at close.
TEST(MolOStreamTest, AFullDeviceFailsTheStreamWithTheSystemsReason) {
  QZTest::TempDir dir;
  const std::string plain = dir.path("full.smi");
  const std::string packed = dir.path("full.smi.gz");
  std::filesystem::create_symlink("/dev/full", plain);
  std::filesystem::create_symlink("/dev/full", packed);
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CCO ethanol"));

  qzmolostream out;
  ASSERT_TRUE(out.open(plain.c_str()));
  {
    QZErrorCapture capture;
    EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::StreamNotValid);
    EXPECT_EQ(capture.Text(), "Unable to write molecules to \"" + plain + "\": No space left on device");
  }
  EXPECT_FALSE(out.IsValid());
  EXPECT_FALSE(out.AllWritten());
  {
    QZErrorCapture capture;
    EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::StreamNotValid);
    out.close();
    EXPECT_EQ(capture.Text(), "");  // told once
  }
  EXPECT_FALSE(out.AllWritten());

  ASSERT_TRUE(out.open(packed.c_str()));
  EXPECT_TRUE(out.AllWritten());
  {
    QZErrorCapture capture;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::Written);
    EXPECT_TRUE(out.AllWritten());  // the bytes wait in the gzip layer
    out.close();
    EXPECT_EQ(capture.Text(), "Unable to write molecules to \"" + packed + "\": No space left on device");
  }
  EXPECT_FALSE(out.AllWritten());

  // More than the layer keeps: the failure shows while writing, whether a molecule's
  // record meets it or bytes written straight to the byte stream do; it is told once.
  ASSERT_TRUE(out.open(packed.c_str()));
  {
    QZErrorCapture capture;
    std::mt19937 random(7);
    std::string noise(100000, ' ');
    unsigned code = QZWriteCode::Written;
    for (int i = 0; i < 100 && code == QZWriteCode::Written; ++i) {
      for (char& c : noise) c = static_cast<char>(random());
      out.GetStream().write(noise);
      mol->SetTitle(std::to_string(i));
      code = QZWriteMolecule(out, *mol);
    }
    EXPECT_EQ(code, QZWriteCode::StreamNotValid);
    EXPECT_FALSE(out.AllWritten());
    out.close();
    EXPECT_EQ(capture.Text(), "Unable to write molecules to \"" + packed + "\": No space left on device");
  }

  // Opened again on a file that takes the bytes, the stream writes.
  const std::string good = dir.path("good.smi");
  ASSERT_TRUE(out.open(good.c_str()));
  EXPECT_TRUE(out.AllWritten());
  EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::Written);
  out.close();
  EXPECT_TRUE(out.AllWritten());
  EXPECT_EQ(QZTest::TempDir::read(good).substr(0, 4), "CCO ");
}

// A stream flushes its own device only: closing or destroying one that writes a string
// or a file leaves what waits in standard output's window alone (another thread may be
// writing it).
TEST(MolOStreamTest, StreamsFlushOnlyTheirOwnDevice) {
  QZPlatform::qzstdout.flush();
  testing::internal::CaptureStdout();
  QZPlatform::qzstdout << "waiting";
  QZTest::TempDir dir;
  {
    qzmolostream strings;
    ASSERT_TRUE(strings.openstring());
    strings.GetStream() << "CCO";
    strings.close();
    qzmolostream file;
    ASSERT_TRUE(file.open(dir.path("a.smi").c_str()));
    file.close();
    qzmolostream unused;
    ASSERT_TRUE(unused.openstring(true));
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // A stream that writes standard output flushes it.
  testing::internal::CaptureStdout();
  {
    qzmolostream out;
    out.GetStream() << " CCO";
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "waiting CCO");
}

}  // namespace
}  // namespace QZChem
