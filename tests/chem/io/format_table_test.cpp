// The whole format table as text, compared with tests/data/format_table.txt: per code
// its name, extensions, whether it reads and writes, its default flavors, which probe
// flavors it accepts, whether it has a tokenizer, and what the multi-conformer read and
// write make of a small molecule of two conformers (the bytes written, the records cut
// and the molecules read back). Any change of a format's facts shows up as a line here.
//
// QZ_WRITE_FORMAT_TABLE=<path> writes the table there instead of comparing it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/conf_test.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "chem/smiles/read_smiles.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

std::string Hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// The captured messages on one line each, prefixed.
std::string Messages(const QZErrorCapture& capture, const char* prefix) {
  std::string out;
  for (const auto& message : capture.Messages()) {
    std::string text = message.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text)
      if (c == '\n') c = '|';
    out += std::string("  ") + prefix + " message: " + text + "\n";
  }
  return out;
}

std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The molfile header's date and time, which change from minute to minute, as a fixed text.
std::string WithoutDate(std::string bytes) {
  static const std::string kProgram = "-QZChem-";
  for (std::size_t at = bytes.find(kProgram); at != std::string::npos; at = bytes.find(kProgram, at + 1))
    if (bytes.size() >= at + kProgram.size() + 10) bytes.replace(at + kProgram.size(), 10, "MMDDYYHHmm");
  return bytes;
}

// Printable text as it is, each line prefixed; anything else only by length and hash.
std::string Bytes(const std::string& written) {
  const std::string bytes = WithoutDate(written);
  std::string out = "  bytes: " + std::to_string(bytes.size()) + " " + Hex(Fnv1a(bytes)) + "\n";
  for (unsigned char c : bytes)
    if ((c < 0x20 && c != '\n') || c >= 0x7F) return out;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) out += "  | " + line + "\n";
  return out;
}

std::vector<std::uint32_t> ProbeFlavors(unsigned format) {
  std::vector<std::uint32_t> probes = {0, 0x4000, 0x1FFF, 0x3FFF, 0x7FFF, 0x8000, 0x18000, 0x100000, 0x104000};
  for (unsigned bit = 0; bit < 20; ++bit) probes.push_back(std::uint32_t{1} << bit);
  const std::uint32_t defaults[] = {QZGetDefaultIFlavor(format), QZGetDefaultOFlavor(format)};
  for (std::uint32_t flavor : defaults) {
    probes.push_back(flavor);
    probes.push_back(flavor | 0x8000);
    probes.push_back(flavor & ~0x4000u);
    probes.push_back(flavor | 0x80000000u);
  }
  return probes;
}

// Gathers records whose atom counts agree.
class SameSizeConfTest final : public QZConfTestBase {
 public:
  bool MatchesMolecule(const QZMolBase& current, const QZMolBase& record) const override {
    return current.NumAtoms() == record.NumAtoms();
  }
  bool UsesMatching() const override { return true; }
  bool MergeRecord(QZMCMolBase& mol, QZMolBase& record) const override {
    return QZDefaultConfTest().MergeRecord(mol, record);
  }
  SameSizeConfTest* CreateCopy() const override { return new SameSizeConfTest; }
};

// Phenylethanol in 3D with two conformers, a title per conformer and an SD data item.
QZMol TwoConformers() {
  QZMol mol(1);
  EXPECT_TRUE(QZReadSmiles(*mol, "c1ccccc1CCO phenethyl"));
  float first[30];
  float second[30];
  for (unsigned i = 0; i < 30; ++i) {
    first[i] = static_cast<float>(i % 3 == 0 ? 1.25 * (i / 3) : (i % 3 == 1 ? 0.5 * (i & 4) : 0.0));
    second[i] = first[i] + (i % 3 == 2 ? 0.75f : 0.0f);
  }
  mol->SetCoords(first);
  mol->SetDimension(3);
  QZConfBase* other = mol->NewConf(second);
  EXPECT_NE(other, nullptr);
  other->SetTitle("second");
  QZAddSDData(*mol, "tag", "value");
  return mol;
}

// What QZReadMolecule makes of the input under the conformer test: per molecule its
// title, atoms and conformers, then the messages.
std::string ReadBack(unsigned format, const std::string& bytes, bool gather) {
  std::string out = std::string("  read (") + (gather ? "gathering" : "default") + "):";
  QZErrorCapture capture;
  qzmolistream in;
  in.SetFormat(format);
  if (gather) in.SetConfTest(std::make_unique<SameSizeConfTest>());
  in.openstring(bytes);
  QZMol mol(1);
  for (int n = 0; n < 10 && QZReadMolecule(in, *mol); ++n)
    out += std::string(" [") + mol->GetTitle() + " " + std::to_string(mol->NumAtoms()) + "a " +
           std::to_string(mol->NumConfs()) + "c]";
  out += " errors " + std::to_string(in.GetErrorCount()) + "\n";
  return out + Messages(capture, "read");
}

// What qzmolistream::ReadGraphMol makes of the input: per molecule its title, atoms and
// aromatic atoms.
std::string ReadGraphs(unsigned format, const std::string& bytes) {
  std::string out = "  graph read:";
  QZErrorCapture capture;
  qzmolistream in;
  in.SetFormat(format);
  in.openstring(bytes);
  QZMol mol(1);
  for (int n = 0; n < 10 && in.ReadGraphMol(*mol); ++n) {
    unsigned aromatic = 0;
    std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) aromatic += atoms->Target()->IsAromatic() ? 1 : 0;
    out += std::string(" [") + mol->GetTitle() + " " + std::to_string(mol->NumAtoms()) + "a " +
           std::to_string(aromatic) + "ar]";
  }
  out += " errors " + std::to_string(in.GetErrorCount()) + "\n";
  return out + Messages(capture, "graph read");
}

// The records the format's tokenizer cuts from the bytes, with their titles.
std::string Tokenize(unsigned format, const std::string& bytes) {
  std::unique_ptr<QZTokenizerBase> tokenizer = QZCreateTokenizer(format, 0);
  if (!tokenizer) return "  tokenizer: none\n";
  std::string out = "  tokenizer:";
  QZErrorCapture capture;
  QZPlatform::qzisstream in;
  if (!bytes.empty()) in.open(bytes);
  for (int n = 0; n < 10; ++n) {
    std::unique_ptr<std::string> record = tokenizer->ReadRecord(in);
    if (!record) break;
    out += " [" + std::to_string(record->size()) + " @" + std::to_string(tokenizer->GetRecordStart()) + " '" +
           tokenizer->GetTitle(*record) + "']";
  }
  return out + "\n" + Messages(capture, "tokenizer");
}

std::string DumpFormat(unsigned format) {
  std::string out = "code " + std::to_string(format) + "\n";
  {
    QZErrorCapture capture;
    out += std::string("  name: '") + QZGetFormatString(format) + "'\n";
    out += Messages(capture, "name");
  }
  out += "  readable " + std::to_string(QZIsReadableFormat(format)) + " writable " +
         std::to_string(QZIsWritableFormat(format)) + "\n";
  out += "  default in " + Hex(QZGetDefaultIFlavor(format)) + " out " + Hex(QZGetDefaultOFlavor(format)) + "\n";
  {
    QZErrorCapture capture;
    std::string in = "  valid in: ";
    std::string outFlavors = "  valid out:";
    for (std::uint32_t probe : ProbeFlavors(format)) {
      in += QZIsValidIFlavor(format, probe) ? '1' : '0';
      outFlavors += QZIsValidOFlavor(format, probe) ? '1' : '0';
    }
    out += in + "\n" + outFlavors + "\n" + Messages(capture, "flavor");
  }

  // Writing through a stream set to the format.
  std::string bytes;
  {
    QZErrorCapture capture;
    qzmolostream os;
    os.openstring();
    const bool set = os.SetFormat(format);
    QZMol mol = TwoConformers();
    const unsigned code = QZWriteMolecule(os, *mol);
    bytes = os.GetString();
    out += "  write: set " + std::to_string(set) + " code " + std::to_string(code) + " confs after " +
           std::to_string(mol->NumConfs()) + " title after '" + mol->GetTitle() + "'\n";
    out += Bytes(bytes);
    out += Messages(capture, "write");
  }
  {
    QZErrorCapture capture;
    qzmolostream os;
    os.openstring();
    os.SetFormat(format);
    const QZMol mol = TwoConformers();
    const unsigned code = QZWriteConstMolecule(os, *mol);
    const std::string constBytes = os.GetString();
    out += "  const write: code " + std::to_string(code) + (WithoutDate(constBytes) == WithoutDate(bytes) ? " same bytes\n" : " other bytes\n");
    if (WithoutDate(constBytes) != WithoutDate(bytes)) out += Bytes(constBytes);
    out += Messages(capture, "const write");
  }
  // A format read but not written reads what the SD writer wrote.
  if (!QZIsWritableFormat(format) && QZIsReadableFormat(format)) {
    qzmolostream os;
    os.openstring();
    os.SetFormat(QZFormat::SDF);
    QZMol mol = TwoConformers();
    QZWriteMolecule(os, *mol);
    bytes = os.GetString();
    out += "  reading SD output instead\n";
  }
  out += Tokenize(format, bytes);
  out += ReadGraphs(format, bytes);
  out += ReadBack(format, bytes, false);
  out += ReadBack(format, bytes, true);
  return out;
}

std::string DumpTable() {
  std::string out;
  for (unsigned format = 0; format < QZFormat::MAXFORMAT + 3; ++format) out += DumpFormat(format);

  // Every known extension and what it maps back to.
  out += "extensions\n";
  const char* extensions[] = {"smi", "mdl", "mol", "rxn", "ent", "pdb", "pdb12", "mol2", "syb", "usm", "ism",
                              "isosmi", "mol2h", "sd", "sdf", "can", "mf", "xyz", "fasta", "seq", "mopac",
                              "pac", "qzb", "dat", "mmd", "mmod", "sln", "rd", "rdf", "cdx", "skc", "inchi",
                              "inchikey", "csv", "json", "cif", "qzz", "mmcif", "cxsmiles", "SDF.gz", "x"};
  for (const char* extension : extensions)
    out += std::string("  ") + extension + " -> " + std::to_string(QZGetFileFormat(extension)) + "\n";
  return out;
}

TEST(FormatTableTest, TheWholeTableIsAsRecorded) {
  const std::string table = DumpTable();
  if (const char* path = std::getenv("QZ_WRITE_FORMAT_TABLE")) {
    std::ofstream(path, std::ios::binary) << table;
    GTEST_SKIP() << "written to " << path;
  }
  std::ifstream file(QZ_TEST_DATA_DIR "/format_table.txt", std::ios::binary);
  ASSERT_TRUE(file) << "missing " QZ_TEST_DATA_DIR "/format_table.txt";
  std::stringstream golden;
  golden << file.rdbuf();
  // Line by line, so that a difference names its format.
  std::istringstream want(golden.str());
  std::istringstream got(table);
  std::string code = "?";
  std::string wantLine;
  std::string gotLine;
  int line = 0;
  for (;;) {
    const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
    const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
    ++line;
    if (!moreWant && !moreGot) break;
    if (gotLine.rfind("code ", 0) == 0) code = gotLine;
    ASSERT_EQ(moreWant ? wantLine : "<end>", moreGot ? gotLine : "<end>") << "line " << line << " in " << code;
  }
}

// The same answers at any time after load: a second dump equals the first.
TEST(FormatTableTest, TheTableDoesNotChangeWhileInUse) { EXPECT_EQ(DumpTable(), DumpTable()); }

}  // namespace
}  // namespace QZChem
