// Molecules through the molecule streams in the binary formats: the stream's handler,
// graph and multi-conformer records written and read back, the aromaticity of each
// format, failures, rotor-offset reference coordinates, and the string conversions on
// several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_test_util.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/record_framing.h"
#include "chem/binary/rotor_offset.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/conformer.h"
#include "chem/perceive/aromaticity.h"
#include "platform/memory_stream.h"

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// Two molecules are compared through this text, which does not depend on the order of their atoms.
std::string Canonical(const QZMolBase& mol) {
  std::string out;
  QZWriteCanonicalSmiles(out, mol);
  return out;
}

// Writes three molecules into one stream and reads them back in order. They cover a stereo centre,
// an aromatic ring and separate charged parts.
TEST(BinaryFormatsTest, MoleculesRoundTripThroughTheStreams) {
  const char* smiles[] = {"C[C@H](N)C(=O)O", "c1ccncc1", "[NH4+].[Cl-]"};
  for (const unsigned format : {QZFormat::QZB, QZFormat::QZZ}) {
    qzmolostream out;
    ASSERT_TRUE(out.SetFormat(format));
    ASSERT_TRUE(out.openstring());
    for (const char* text : smiles) {
      QZMol mol;
      ASSERT_TRUE(QZReadSmiles(*mol, text));
      // The SMILES serves as the title too, so the title check shows that the records come back in
      // the order written.
      mol->SetTitle(text);
      ASSERT_EQ(QZWriteMolecule(out, *mol), 0u) << text;
    }
    const std::string bytes = out.GetString();
    ASSERT_FALSE(bytes.empty());
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(format));
    ASSERT_TRUE(in.openstring(bytes));
    for (const char* text : smiles) {
      QZMol back;
      ASSERT_TRUE(QZReadMolecule(in, *back)) << text;
      EXPECT_STREQ(back->GetTitle(), text);
      QZGraphMol expected;
      ASSERT_TRUE(QZReadSmiles(*expected, text));
      EXPECT_EQ(Canonical(*back), Canonical(*expected)) << text;
    }
    // After the last record a read has to fail rather than give the last molecule again.
    QZMol none;
    EXPECT_FALSE(QZReadMolecule(in, *none));
  }
}

TEST(BinaryFormatsTest, RecordsOfOtherKindsArePassedOver) {
  // A "QZContainer" record, then a molecule.
  std::string bytes = {0x35, static_cast<char>(0x80 | 2), 0x01, 0x3F};
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(out.openstring());
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CCO"));
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  // The other record stands in front, so the molecule is reached only by going past it.
  bytes += out.GetString();
  QZSystem::QZErrorCapture capture;
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(in.openstring(bytes));
  QZMol back;
  ASSERT_TRUE(QZReadMolecule(in, *back));
  EXPECT_EQ(Canonical(*back), "CCO");
  // A record of another kind reads as a molecule without atoms: passed over silently.
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(in.GetErrorCount(), 0u);
  // The same as single molecules.
  ASSERT_TRUE(in.openstring(bytes));
  QZGraphMol graph;
  ASSERT_TRUE(in.ReadGraphMol(*graph));
  EXPECT_EQ(Canonical(*graph), "CCO");
  // Just one molecule comes out of the two records: the other kind is not handed over as an empty
  // one.
  EXPECT_FALSE(in.ReadGraphMol(*graph));
}

// ---------------------------------------------------------------- helpers

// A multi-conformer molecule of CO in the kind's precision with the conformers given
// (3 values per atom).
QZMol CO(std::initializer_list<std::vector<double>> confs, unsigned kind = 1) {
  // Hydrogens are implicit, so the molecule has two atoms and each conformer takes 2 * 3 = 6
  // values. NewConf gets a bare pointer without a length, so a shorter vector would be read past
  // its end.
  QZMol mol(kind);
  EXPECT_TRUE(QZReadSmiles(*mol, "CO"));
  // Removes what reading the SMILES left, so that the conformers are exactly those given.
  mol->DeleteConfs();
  for (const auto& xyz : confs) mol->NewConf(xyz.data());
  return mol;
}

// The second atom lies on a different axis in each conformer. Only the molecule gets a title here;
// a test that needs a conformer title sets it itself.
QZMol ThreeConformers() {
  QZMol mol = CO({{0, 0, 0, 1.4, 0, 0}, {0, 0, 0, 0, 1.4, 0}, {0, 0, 0, 0, 0, 1.4}});
  mol->SetTitle("three");
  return mol;
}

// Uses the const write, so shared const molecules can be passed. The records follow each other in
// one string in the order of the list.
std::string WriteAll(unsigned format, const std::vector<const QZMCMolBase*>& mols) {
  qzmolostream out;
  EXPECT_TRUE(out.SetFormat(format));
  EXPECT_TRUE(out.openstring());
  for (const QZMCMolBase* mol : mols) EXPECT_EQ(QZWriteConstMolecule(out, *mol), 0u);
  return out.GetString();
}

// Reads only the head of the first record, enough to tell its kind and whether it is compressed.
// Bytes without a readable head give an empty string.
std::string OuterTag(const std::string& bytes) {
  QZPlatform::qzisstream in;
  in.open(bytes.data(), bytes.size(), true);
  std::string tag;
  std::uint8_t code = 0;
  std::uint64_t length = 0;
  return QZBReadRecordHead(in, tag, code, length) == QZBSuccess ? tag : "";
}

// ---------------------------------------------------------------- the stream's handler

std::atomic<int> testInitializerRuns{0};

// Runs once for each handler built or updated, which the test below counts. Nothing here takes the
// registration back, so handlers built by later tests in the same process run it too; the count is
// compared only in the test that registers it.
bool TestInitializer(QZBinaryIOHandler&) {
  ++testInitializerRuns;
  return true;
}

// Follows one counter through four streams: one input stream, one output stream and the thread's
// two string streams. Each should run the new initializer once, at the moment its handler is next
// needed or updated.
TEST(BinaryStreamHandlerTest, BuiltOnFirstUseAndUpdatedForLaterInitializers) {
  qzmolistream in;
  QZBinaryIOHandler& handler = in.GetBinaryIOHandler();
  EXPECT_NE(handler.FindReader("QZMCMolBase", QZSystem::QZTypeId<QZMCMolBase>), nullptr);
  // Addresses are compared, because the point is that the same handler object is kept and not an
  // equal one built anew.
  EXPECT_EQ(&in.GetBinaryIOHandler(), &handler);
  in.UpdateBinaryIOHandler();  // nothing registered since: the same handler
  EXPECT_EQ(&in.GetBinaryIOHandler(), &handler);

  // A thread's string streams have handlers before the registration.
  const QZMol mol = ThreeConformers();
  std::string bytes;
  // This write and the read below give the thread's string streams their handlers before the
  // registration. The later conversions then test updating existing handlers, not building first
  // ones.
  ASSERT_TRUE(QZWriteMoleculeToString(bytes, QZFormat::QZB, 0, false, *mol));
  QZMol back(1);
  ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::QZB, 0, false, bytes));

  QZRegisterBinaryDefaultInitializer(&TestInitializer);
  in.UpdateBinaryIOHandler();
  // Only the input stream was updated so far; the thread's streams have handlers too but have not
  // been used since.
  EXPECT_EQ(testInitializerRuns, 1);
  // A stream without a handler builds none until a binary format needs it.
  qzmolostream out;
  out.UpdateBinaryIOHandler();
  EXPECT_EQ(testInitializerRuns, 1);
  // The first request builds the handler, with the registered initializer included.
  out.GetBinaryIOHandler();
  EXPECT_EQ(testInitializerRuns, 2);
  // The thread's streams pick it up at their next conversion, once each.
  ASSERT_TRUE(QZWriteMoleculeToString(bytes, QZFormat::QZB, 0, false, *mol));
  ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::QZB, 0, false, bytes));
  // Two runs so far, plus one for the writing and one for the reading stream, make 4. The second
  // pair of conversions below finds both handlers up to date and adds none.
  EXPECT_EQ(testInitializerRuns, 4);
  ASSERT_TRUE(QZWriteMoleculeToString(bytes, QZFormat::QZB, 0, false, *mol));
  ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::QZB, 0, false, bytes));
  EXPECT_EQ(testInitializerRuns, 4);
  EXPECT_EQ(back->NumConfs(), 3u);
}

// The tag of the outer record shows which handler wrote it: the compressed format puts "zstd" in
// front of the tag of the molecule.
TEST(BinaryStreamHandlerTest, OutputFormatChoosesTheCompression) {
  const QZMol mol = ThreeConformers();
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::QZZ));
  const QZBinaryIOHandler* zstd = &out.GetBinaryIOHandler();
  ASSERT_TRUE(out.SetFormat(QZFormat::QZZ));  // the same format: not rebuilt
  EXPECT_EQ(&out.GetBinaryIOHandler(), zstd);
  ASSERT_TRUE(out.openstring());
  ASSERT_EQ(QZWriteConstMolecule(out, *mol), 0u);
  EXPECT_EQ(OuterTag(out.GetString()), "zstdQZMCMolBase");
  // Changing the format after the handler was built must take effect on the next record; a handler
  // kept from before would go on compressing.
  ASSERT_TRUE(out.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(out.openstring());
  ASSERT_EQ(QZWriteConstMolecule(out, *mol), 0u);
  EXPECT_EQ(OuterTag(out.GetString()), "QZMCMolBase");
  // Rebuilt for a later initialiser, the compressed format stays compressed.
  ASSERT_TRUE(out.SetFormat(QZFormat::QZZ));
  // A reset has to take the compression from the current format again, not fall back to an
  // uncompressed handler.
  ASSERT_TRUE(out.ResetBinaryIOHandler());
  ASSERT_TRUE(out.openstring());
  ASSERT_EQ(QZWriteConstMolecule(out, *mol), 0u);
  EXPECT_EQ(OuterTag(out.GetString()), "zstdQZMCMolBase");
}

// ---------------------------------------------------------------- reading

TEST(BinaryFormatsTest, StoredAromaticityIsKeptOnlyByTheUncompressedFormat) {
  QZMol mol(1);
  ASSERT_TRUE(QZReadSmiles(*mol, "C1=CC=CC=C1"));
  // The record now says that benzene is not aromatic, which no perception would give. A reader
  // that keeps the stored flags finds no aromatic atom; one that perceives again finds them.
  QZClearAromaticFlags(*mol);
  for (const unsigned format : {QZFormat::QZB, QZFormat::QZZ}) {
    SCOPED_TRACE(format);
    const std::string bytes = WriteAll(format, {mol.Get()});
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(format));
    ASSERT_TRUE(in.openstring(bytes));
    QZGraphMol back;
    ASSERT_TRUE(in.ReadGraphMol(*back));
    bool aromatic = false;
    std::unique_ptr<QZAtomIter> atoms(back->GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) aromatic = aromatic || atoms->Target()->IsAromatic();
    // The uncompressed format hands back the cleared flags, the compressed one an aromatic ring.
    EXPECT_EQ(aromatic, format == QZFormat::QZZ);
  }
}

// Reads one graph record and one record of three conformers in three ways: one conformer at a
// time, as whole molecules, and with both kinds of read mixed on the same stream.
TEST(BinaryFormatsTest, ConformersReadAsSingleMolecules) {
  QZMol first(1);
  ASSERT_TRUE(QZReadSmiles(*first, "CCN"));
  first->SetTitle("first");
  QZMol three = ThreeConformers();
  // Only the second conformer has its own title; the others take that of the molecule, which gives
  // "three", "middle", "three" below.
  Testing::ConfList(*three)[1]->SetTitle("middle");
  const QZGraphMol graph(*first);
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(out.openstring());
  out.WriteByFormat(*graph);  // a "QZMolBase" record
  ASSERT_EQ(QZWriteConstMolecule(out, *three), 0u);
  const std::string bytes = out.GetString();
  ASSERT_EQ(OuterTag(bytes), "QZMolBase");

  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(in.openstring(bytes));
  QZGraphMol mol;
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  EXPECT_STREQ(mol->GetTitle(), "first");
  // The graph record has been read, so this is where the multi-conformer record starts.
  const std::int64_t start = in.tell();
  std::vector<std::string> titles;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(in.ReadGraphMol(*mol)) << i;
    titles.push_back(mol->GetTitle());
    EXPECT_EQ(mol->NumAtoms(), 2u);
    if (i == 0) {
      EXPECT_EQ(in.tell(), start);  // the other two wait, with the record's start
    }
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"three", "middle", "three"}));
  EXPECT_FALSE(in.ReadGraphMol(*mol));
  EXPECT_EQ(in.GetErrorCount(), 0u);

  // The same records read by QZReadMolecule: the graph record, then the whole molecule.
  ASSERT_TRUE(in.openstring(bytes));
  QZMol whole(1);
  ASSERT_TRUE(QZReadMolecule(in, *whole));
  EXPECT_STREQ(whole->GetTitle(), "first");
  // A graph record read into a multi-conformer molecule gives a single conformer.
  EXPECT_EQ(whole->NumConfs(), 1u);
  ASSERT_TRUE(QZReadMolecule(in, *whole));
  EXPECT_STREQ(whole->GetTitle(), "three");
  EXPECT_EQ(whole->NumConfs(), 3u);
  EXPECT_FALSE(QZReadMolecule(in, *whole));

  // Molecules waiting from a single read come first, in order, one per call.
  ASSERT_TRUE(in.openstring(bytes));
  // These two reads take the graph molecule and the first conformer. The other two conformers are
  // left waiting, and the multi-conformer read below has to give them before it goes on in the
  // stream.
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  titles.clear();
  while (QZReadMolecule(in, *whole)) titles.push_back(whole->GetTitle());
  EXPECT_EQ(titles, (std::vector<std::string>{"middle", "three"}));
}

// A record of the tag around the payload.
std::string Framed(const char* tag, const std::string& payload) {
  // Writes the tag, the payload's size in bytes and the payload. A payload may itself be a framed
  // record, which is how the damaged molecule below gets its nested coordinates.
  QZPlatform::qzosstream out;
  QZBWriteTag(out, tag);
  QZBWriteDataLength(out, static_cast<std::uint64_t>(payload.size()));
  out.write(payload.data(), payload.size());
  return out.str();
}

TEST(BinaryFormatsTest, DamagedRecordsAreReportedAndCounted) {
  const QZMol mol = ThreeConformers();
  // A multi-conformer record whose coordinates come before any atoms, then a good one.
  const std::string bytes =
      Framed("QZMCMolBase", Framed("QZMCMolCartConf", std::string("\x82", 1))) + WriteAll(QZFormat::QZB, {mol.Get()});
  {
    // Each block opens the same bytes in a new stream, so its error count starts at 0. The read
    // has to succeed with the second record while the first adds exactly one error.
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::QZB));
    ASSERT_TRUE(in.openstring(bytes));
    QZSystem::QZErrorCapture capture;
    QZMol back(1);
    ASSERT_TRUE(QZReadMolecule(in, *back));
    EXPECT_EQ(back->NumConfs(), 3u);
    EXPECT_NE(capture.Text().find("Error reading multi-conformer mol \""), std::string::npos) << capture.Text();
    EXPECT_EQ(in.GetErrorCount(), 1u);
  }
  {
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::QZB));
    ASSERT_TRUE(in.openstring(bytes));
    QZSystem::QZErrorCapture capture;
    // The single-molecule read takes another path and reports with another message, but it also
    // goes on to the good record and counts one error.
    QZGraphMol back;
    ASSERT_TRUE(in.ReadGraphMol(*back));
    EXPECT_NE(capture.Text().find("Error reading from QZBinary v2, return value was \""), std::string::npos);
    EXPECT_EQ(in.GetErrorCount(), 1u);
  }
}

// ---------------------------------------------------------------- writing

// Reference coordinates for rotor offsets in single precision, one set.
void AddFloatRotorCart(QZMCMolBase& mol) {
  // Sized by the highest atom index and not by the number of atoms, three values for each index.
  // For the two atoms of CO these are 6 floats.
  std::vector<float> values(3 * mol.GetMaxAtomIdx(), 0.5f);
  mol.SetData<float>(QZGetMCMolRotorCartTagId(), values.data(), static_cast<std::uint32_t>(values.size()));
}

// The type id tells float from double data; 0 means that the molecule has no such data.
std::uint64_t RotorCartType(const QZMolBase& mol) {
  const QZSystem::QZBaseData* item = mol.FindData(QZGetMCMolRotorCartTagId());
  return item != nullptr ? item->GetTypeId() : 0;
}

TEST(BinaryFormatsTest, RotorCartDataIsWrittenInTheConformersPrecision) {
  // Conformers of kind 2 are in double precision while the reference data is float, so the write
  // has to convert it.
  QZMol mol = CO({{0, 0, 0, 1.4, 0, 0}}, 2);
  AddFloatRotorCart(*mol);
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(out.openstring());
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  EXPECT_EQ(RotorCartType(*mol), QZSystem::QZTypeId<float*>);  // put back
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(in.openstring(out.GetString()));
  QZMol back(2);
  ASSERT_TRUE(QZReadMolecule(in, *back));
  // Doubles come back, so the conversion went into the record and not just through memory.
  EXPECT_EQ(RotorCartType(*back), QZSystem::QZTypeId<double*>);

  // Also when the write fails.
  qzmolostream full;
  QZSystem::QZErrorCapture capture;
  // On Linux each write to this device fails for lack of space, which gives a failing write
  // without filling a disk.
  ASSERT_TRUE(full.open("/dev/full"));
  ASSERT_TRUE(full.SetFormat(QZFormat::QZB));
  EXPECT_EQ(QZWriteMolecule(full, *mol), 13u);
  // The float data has to be back even though the write failed; otherwise a failed write would
  // leave the caller's molecule changed.
  EXPECT_EQ(RotorCartType(*mol), QZSystem::QZTypeId<float*>);
}

TEST(BinaryFormatsTest, InvalidRotorConverterFailsTheConstWrite) {
  QZMol mol = CO({{0, 0, 0, 1.4, 0, 0}});
  // One set of coordinates for two atoms takes 6 values, so 2 floats do not make a whole set. The
  // write must give the error code although the stream itself is fine.
  const float two[] = {1, 2};
  mol->SetData<float>(QZGetMCMolRotorCartTagId(), two, 2);
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(out.openstring());
  QZSystem::QZErrorCapture capture;
  EXPECT_EQ(QZWriteConstMolecule(out, *mol), 13u);
}

TEST(BinaryFormatsTest, FullDeviceGivesThirteen) {
  const QZMol mol = ThreeConformers();
  qzmolostream out;
  QZSystem::QZErrorCapture capture;
  ASSERT_TRUE(out.open("/dev/full"));
  ASSERT_TRUE(out.SetFormat(QZFormat::QZZ));
  // QZWriteMolecule is given a copy here because the molecule above is const.
  QZMol copy(*mol, 1);
  EXPECT_EQ(QZWriteMolecule(out, *copy), 13u);
}

TEST(BinaryFormatsTest, StringConversionsOnTwoThreads) {
  std::vector<QZMol> mols;
  for (const char* smiles : {"C[C@H](N)C(=O)O", "c1ccncc1", "F/C=C/F", "[NH4+].[Cl-]"}) {
    QZMol mol = ThreeConformers();
    ASSERT_TRUE(QZReadSmiles(*mol, smiles));
    mol->SetTitle(smiles);
    mols.push_back(mol);
  }
  mols.push_back(ThreeConformers());
  std::atomic<int> failures{0};
  // Both threads share the molecules and only read them; bytes and back are local to each round.
  // Failures go into an atomic counter, so the threads need no lock and the one check is made
  // after they end.
  auto run = [&](unsigned format) {
    for (int round = 0; round < 20; ++round)
      for (const QZMol& mol : mols) {
        std::string bytes;
        QZMol back(1);
        // The conditions stop at the first failure, so a failed write is not read back and a round
        // adds at most one per molecule. The flag from round % 2 is the same for the write and its
        // read, so both settings are tried in turn.
        if (!QZWriteMoleculeToString(bytes, format, 0, round % 2 == 1, *mol) ||
            !QZReadMoleculeFromString(*back, format, 0, round % 2 == 1, bytes) ||
            Canonical(*back) != Canonical(*mol) || back->NumConfs() != mol->NumConfs() ||
            std::string(back->GetTitle()) != mol->GetTitle())
          ++failures;
      }
  };
  // Each thread keeps to one format, so the two formats are converted at the same time.
  std::thread a(run, QZFormat::QZB);
  std::thread b(run, QZFormat::QZZ);
  // Both joins come before the check, so the count is final, and before the shared molecules go
  // out of scope.
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace QZChem
