#include "chem/formats/csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// What a record gives: canonical SMILES, title and the SD data as "tag=value" items.
struct Record {
  std::string smiles;
  std::string title;
  std::vector<std::string> data;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
  os << r.smiles << " '" << r.title << "'";
  for (const std::string& item : r.data) os << " [" << item << "]";
  return os;
}

Record Describe(const QZMolBase& mol) {
  Record r;
  QZWriteSmiles(r.smiles, mol, 0x7D);
  r.title = mol.GetTitle() != nullptr ? mol.GetTitle() : "";
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) r.data.push_back(pairs->Target()->tag + "=" + pairs->Target()->value);
  return r;
}

std::vector<Record> ReadAll(qzmolistream& in) {
  std::vector<Record> records;
  QZMol mol;
  while (in.ReadGraphMol(*mol)) {
    records.push_back(Describe(*mol));
    mol->Clear();
  }
  return records;
}

std::vector<Record> ReadAll(const std::string& text, std::uint32_t flavor) {
  qzmolistream in;
  EXPECT_TRUE(in.SetFormat(QZFormat::CSV) && in.SetFlavor(QZFormat::CSV, flavor) && in.openstring(text));
  return ReadAll(in);
}

TEST(CSVRead, EdgeCases) {
  const struct {
    const char* what;
    std::string text;
    std::uint32_t flavor;
    std::vector<Record> records;
  } cases[] = {
      {"header line", "SMILES,Name,MW\nCCO,ethanol,46\nc1ccccc1,benzene,78\n", 0x4001,
       {{"CCO", "ethanol", {"MW=46"}}, {"c1ccccc1", "benzene", {"MW=78"}}}},
      {"header line read as data", "SMILES,Name,MW\nCCO,ethanol,46\n", 0x4000,
       {{"CCO", "ethanol", {"QZ_CSV_COLUMN_1=46"}}}},
      {"first line is data", "CCO,ethanol,46\nCC,ethane,30\n", 0x4001,
       {{"CCO", "ethanol", {"QZ_CSV_COLUMN_1=46"}}, {"CC", "ethane", {"QZ_CSV_COLUMN_1=30"}}}},
      {"generated names", "CCO,ethanol,1,2,3\n", 0x4000,
       {{"CCO", "ethanol", {"QZ_CSV_COLUMN_1=1", "QZ_CSV_COLUMN_2=2", "QZ_CSV_COLUMN_3=3"}}}},
      {"more fields than names", "SMILES,Name\nCCO,ethanol,46,x\n", 0x4001, {{"CCO", "ethanol", {}}}},
      {"fewer fields than names", "SMILES,Name,A,B\nCCO,ethanol,1\nCC\n", 0x4001,
       {{"CCO", "ethanol", {"A=1"}}, {"CC", "", {}}}},
      {"empty fields are data", "SMILES,Name,A,B\nCCO,,,x\n", 0x4001, {{"CCO", "", {"A=", "B=x"}}}},
      {"multi-line value", "SMILES,Name,A\nCCO,ethanol,a|b\n", 0x4001, {{"CCO", "ethanol", {"A=a\nb"}}}},
      {"quoted line of a value", "SMILES,Name,A\nCCO,ethanol,'x|y'|z\n", 0x4001, {{"CCO", "ethanol", {"A=x|y\nz"}}}},
      {"bar-delimited title", "SMILES,Name,A\nCCO,|r:1| x,a|b\n", 0x4001, {{"CCO", "|r:1| x", {"A=a|b"}}}},
      {"quoted fields", "SMILES,Name,A\nCCO,\"ethanol, dry\",\"say \"\"hi\"\"\"\n", 0x4001,
       {{"CCO", "ethanol, dry", {"A=say \"hi\""}}}},
      {"two columns of one name", "SMILES,Name,T,T\nCCO,e,1,2\n", 0x4001, {{"CCO", "e", {"T=1", "T=2"}}}},
      {"line ends", "SMILES,Name\r\nCCO,e\r\nCC,f\rO,g", 0x4001, {{"CCO", "e", {}}, {"CC", "f", {}}, {"O", "g", {}}}},
  };
  for (const auto& c : cases) {
    QZErrorCapture capture;
    EXPECT_EQ(ReadAll(c.text, c.flavor), c.records) << c.what;
  }
}

TEST(CSVRead, UnreadableRecords) {
  // Without the header bit, the header line is a record whose SMILES does not parse.
  {
    QZErrorCapture capture;
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::CSV) && in.SetFlavor(QZFormat::CSV, 0x4000) &&
                in.openstring("SMILES,Name,MW\nCCO,ethanol,46\n"));
    EXPECT_EQ(ReadAll(in).size(), 1u);
    EXPECT_EQ(in.GetErrorCount(), 1u);
    EXPECT_NE(capture.Text().find("in Comma Separated Values format."), std::string::npos) << capture.Text();
  }
  // A SMILES field with more text, after the SMILES or after its block of stereo groups
  // (a tab-separated line is one such field), reads the molecule but answers false, with
  // two warnings that say the record is refused; the stream skips the record.
  for (const char* line : {"CCO ethanol,e", "C[C@H](F)Cl |&1:1| x,e", "CCO\tethanol\t46"}) {
    QZErrorCapture capture;
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::CSV) && in.openstring(std::string(line) + "\nCC,f\n"));
    QZMol mol;
    EXPECT_FALSE(in.ReadByFormat(*mol)) << line;
    EXPECT_GE(mol->NumAtoms(), 3u);
    ASSERT_GE(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].text,
              "SMILES field in CSV file format holds text after the SMILES; the record is refused:");
    EXPECT_EQ(capture.Messages()[1].text, "'" + std::string(line).substr(0, std::string(line).find(',')) + "'");
    ASSERT_TRUE(in.rewind());
    EXPECT_EQ(ReadAll(in), (std::vector<Record>{{"CC", "f", {}}})) << line;
    EXPECT_EQ(in.GetErrorCount(), 1u);
  }
  // An empty first line gives no names to read by; the following lines read as records.
  {
    QZErrorCapture capture;
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::CSV) && in.openstring("\nCCO,e,1\n"));
    QZMol mol;
    EXPECT_FALSE(in.ReadByFormat(*mol));
    EXPECT_EQ(in.GetCSVHeader(), std::vector<std::string>{"INVALID_FIELD_NAME"});
    ASSERT_TRUE(in.ReadByFormat(*mol));
    EXPECT_EQ(Describe(*mol), (Record{"CCO", "e", {}}));
  }
  // The same after a seek: reading goes on where the seek left the stream.
  {
    QZErrorCapture capture;
    const std::string text = "\nCCO,e,1\nCC,f,2\n";
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::CSV) && in.openstring(text) && in.seek(static_cast<std::int64_t>(text.find("CC,"))));
    QZMol mol;
    EXPECT_FALSE(in.ReadByFormat(*mol));
    ASSERT_TRUE(in.ReadByFormat(*mol));
    EXPECT_EQ(Describe(*mol), (Record{"CC", "f", {}}));
  }
}

TEST(CSVRead, NamesComeFromTheFirstLineAfterASeek) {
  const std::string text = "SMILES,Name,MW\nCCO,ethanol,46\nCC,ethane,30\n";
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::CSV) && in.SetFlavor(QZFormat::CSV, 0x4001) && in.openstring(text));
  ASSERT_TRUE(in.seek(static_cast<std::int64_t>(text.find("CC,"))));
  EXPECT_EQ(ReadAll(in), (std::vector<Record>{{"CC", "ethane", {"MW=30"}}}));
  // Seeking back to the start without a rewind keeps the names and skips the header.
  ASSERT_TRUE(in.seek(0));
  EXPECT_EQ(ReadAll(in).size(), 2u);
  // A rewind drops the names; they are read again.
  ASSERT_TRUE(in.rewind());
  EXPECT_TRUE(in.GetCSVHeader().empty());
  EXPECT_EQ(ReadAll(in).size(), 2u);
  EXPECT_EQ(in.GetCSVHeader(), (std::vector<std::string>{"SMILES", "Name", "MW"}));
}

// Read from a pipe, the first line is read again after the header test.
TEST(CSVRead, FirstRecordFromAPipe) {
  const std::string path = ::testing::TempDir() + "qz_csv_pipe.csv";
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&path] { std::ofstream(path) << "CCO,ethanol,46\nCC,ethane,30\n"; });
  qzmolistream in;
  ASSERT_TRUE(in.SetFlavor(QZFormat::CSV, 0x4001));
  const bool opened = in.open(path.c_str());
  std::vector<Record> records;
  if (opened) records = ReadAll(in);
  writer.join();
  std::remove(path.c_str());
  ASSERT_TRUE(opened);
  EXPECT_EQ(records, (std::vector<Record>{{"CCO", "ethanol", {"QZ_CSV_COLUMN_1=46"}},
                                          {"CC", "ethane", {"QZ_CSV_COLUMN_1=30"}}}));
}

QZMol Molecule(const std::string& smiles, const std::vector<std::pair<std::string, std::string>>& data) {
  QZMol mol;
  EXPECT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, 0x4000, false, smiles));
  for (const auto& [tag, value] : data) QZAddSDData(*mol, tag, value);
  return mol;
}

std::string WriteAll(std::vector<QZMol>& mols, std::uint32_t flavor) {
  qzmolostream out;
  EXPECT_TRUE(out.SetFormat(QZFormat::CSV) && out.SetFlavor(QZFormat::CSV, flavor) && out.openstring());
  for (QZMol& mol : mols) EXPECT_EQ(QZWriteMolecule(out, *mol), 0u);
  return out.GetString();
}

TEST(CSVWrite, ColumnsFollowTheFirstMolecule) {
  std::vector<QZMol> mols;
  mols.push_back(Molecule("OCC ethanol", {{"MW", "46"}, {"Note", "two\nlines"}, {"T", "1"}, {"T", "2"}}));
  mols.push_back(Molecule("CC ethane", {{"Other", "x"}, {"T", "3"}, {"MW", "30"}}));
  mols.push_back(Molecule("C", {{"Note", "a|b\n'c\r\n\nd"}, {"MW", "1,5"}, {"T", "say \"hi\""}}));
  EXPECT_EQ(WriteAll(mols, 0x4001),
            "SMILES,TITLE,MW,Note,T,T\n"
            "CCO,ethanol,46,two|lines,1,2\n"
            "CC,ethane,30,,3,\n"
            "C,,\"1,5\",'a|b'|'''c'|d,say \"hi\",\n");
  // Streams take no other CSV output flavor; the writer without the header bit writes
  // only the records, and they read back.
  QZErrorCapture capture;
  qzmolostream out;
  EXPECT_FALSE(out.SetFlavor(QZFormat::CSV, 0x4000));
  ASSERT_TRUE(out.SetFormat(QZFormat::CSV) && out.openstring());
  QZMol again = Molecule("OCC ethanol", {{"MW", "46"}, {"Note", "two\nlines"}});
  QZWriteCSV(out, *again, 0, "test");
  const std::string text = out.GetString();
  EXPECT_EQ(text, "CCO,ethanol,46,two|lines\n");
  EXPECT_EQ(ReadAll(text, 0x4000),
            (std::vector<Record>{{"CCO", "ethanol", {"QZ_CSV_COLUMN_1=46", "QZ_CSV_COLUMN_2=two\nlines"}}}));
}

// A one-line value that holds a '|' or begins with a single quote is quoted as the
// line of a multi-line value is: the reader splits at '|' and takes quotes away.
TEST(CSVWrite, OneLineValuesWithBarsOrQuotesReadBackUnchanged) {
  std::vector<QZMol> mols;
  mols.push_back(Molecule("CCO ethanol", {{"A", "a|b"}, {"B", "'quoted'"}, {"C", "p,q|r"}, {"D", "it's"}}));
  // A title whose first word is between bars no longer stops the other fields' splitting.
  mols.push_back(Molecule("CC |r:1| x", {{"A", "x|y"}, {"B", "two\nlines"}}));
  const std::string text = WriteAll(mols, 0x4001);
  EXPECT_EQ(text,
            "SMILES,TITLE,A,B,C,D\n"
            "CCO,ethanol,'a|b','''quoted''',\"'p,q|r'\",it's\n"
            "CC,'|r:1| x','x|y',two|lines,,\n");
  EXPECT_EQ(ReadAll(text, 0x4001),
            (std::vector<Record>{{"CCO", "ethanol", {"A=a|b", "B='quoted'", "C=p,q|r", "D=it's"}},
                                 {"CC", "|r:1| x", {"A=x|y", "B=two\nlines", "C=", "D="}}}));
}

TEST(CSVWrite, ReadsBackThroughTheHeader) {
  std::vector<QZMol> mols;
  mols.push_back(Molecule("C[C@H](N)C(=O)O alanine", {{"ID", "1"}, {"Note", "x, y\nz"}}));
  mols.push_back(Molecule("c1ccncc1 pyridine", {{"ID", "2"}, {"Note", ""}}));
  const std::string text = WriteAll(mols, 0x4001);
  const std::vector<Record> back = ReadAll(text, 0x4001);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], (Record{Describe(*mols[0]).smiles, "alanine", {"ID=1", "Note=x, y\nz"}}));
  EXPECT_NE(back[0].smiles.find('@'), std::string::npos);
  EXPECT_EQ(back[1], (Record{"c1ccncc1", "pyridine", {"ID=2", "Note="}}));
}

// The SMILES column carries what the writer puts there: enhanced stereo groups follow
// the SMILES as a block between bars, which is neither a multi-line value nor a title.
TEST(CSVWrite, StereoGroupsAndAttachmentsReadBack) {
  const struct {
    const char* smiles;
    const char* block;  // expected in the written SMILES field, "" for none
  } cases[] = {
      {"C[C@H](O)CC |&1:1|", " |&1:2|"},
      {"C[C@H](O)[C@@H](C)Cl |o1:1,3|", " |o1:1,2|"},
      {"C[C@H](O)[C@@H](C)Cl |a:1,&1:3|", " |a:1,&1:2|"},
      {"C[C@H](F)Cl |&1:1| with a title", " |&1:1|"},
      {"*CC", ""},
      {"[*:1]CC[*:2]", ""},
      {"[R1]C[C@H](O)[R2] |&1:2|", " |&1:2|"},
  };
  std::vector<QZMol> mols;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    QZMol mol;
    ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::CXSMILES, 0x4000, false, c.smiles)) << c.smiles;
    QZAddSDData(*mol, "ID", std::to_string(mols.size()));
    expected.push_back(QZCSVMolToSmiles(*mol, "test"));
    EXPECT_NE(expected.back().find(c.block), std::string::npos) << expected.back();
    mols.push_back(std::move(mol));
  }
  const std::string text = WriteAll(mols, 0x4001);
  for (const std::uint32_t flavor : {0x4000u, 0x4001u}) {
    QZErrorCapture capture;
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::CSV) && in.SetFlavor(QZFormat::CSV, flavor) && in.openstring(text));
    QZMol mol;
    for (std::size_t i = 0; i < mols.size(); ++i) {
      ASSERT_TRUE(in.ReadGraphMol(*mol)) << cases[i].smiles << "\n" << text;
      EXPECT_EQ(QZCSVMolToSmiles(*mol, "test"), expected[i]) << text;
      EXPECT_EQ(mol->NumGroups(), mols[i]->NumGroups()) << cases[i].smiles;
      EXPECT_STREQ(mol->GetTitle(), mols[i]->GetTitle());
      EXPECT_EQ(Describe(*mol).data, std::vector<std::string>{(flavor == 0x4001 ? "ID=" : "QZ_CSV_COLUMN_1=") +
                                                              std::to_string(i)});
    }
    EXPECT_FALSE(in.ReadGraphMol(*mol));
    // Without the header bit the header line is a record whose SMILES does not parse.
    EXPECT_EQ(in.GetErrorCount(), flavor == 0x4000 ? 1u : 0u) << capture.Text();
  }
}

}  // namespace
}  // namespace QZChem
