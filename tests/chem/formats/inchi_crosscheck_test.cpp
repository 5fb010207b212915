// InChI and InChIKey of three rdkit-data SMILES sets and of the records of five rdkit-data
// SD files against Open Babel, which links the same InChI library
// (tests/data/make_inchi_fixture.py), and the round trip of every InChI of the NCI set
// through the parser.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/formats/inchi.h"
#include "chem/io/mol_istream.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

struct Expected {
  std::string inchi;
  std::string key;
};

// The keys are the set names in the first column of the fixture. They are looked up with at(), so
// a fixture set without a file here throws instead of being skipped.
const std::map<std::string, std::string>& SetFiles() {
  static const std::map<std::string, std::string> files = {
      {"first_5K", "/usr/share/RDKit/Data/NCI/first_5K.smi"},
      {"chembl", "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi"},
      {"wehi", "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"},
  };
  return files;
}

// The n-th entry is compared with the n-th fixture line of the set, so the file order is kept and
// only empty lines are dropped.
std::vector<std::string> SmilesOf(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  const bool csv = path.ends_with(".csv");
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (csv) {
      // The first field is taken without its quotes: in "CCO",1 the closing quote is at index 4,
      // so 3 characters are copied from index 1.
      out.push_back(line.substr(1, line.find('"', 1) - 1));
    } else {
      // A line without blank or tab is taken whole, since the search then gives npos.
      out.push_back(line.substr(0, line.find_first_of(" \t")));
    }
  }
  return out;
}

// Lines are grouped by set and keep their order within it; the number in the second column is read
// only to get past it. A fixture that cannot be opened gives an empty map, which the size checks
// of the comparing tests catch.
std::map<std::string, std::vector<Expected>> ReadFixture(const std::string& name = "inchi_openbabel.txt") {
  std::map<std::string, std::vector<Expected>> out;
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string set, number;
    Expected e;
    std::getline(fields, set, '\t');
    std::getline(fields, number, '\t');
    std::getline(fields, e.inchi, '\t');
    std::getline(fields, e.key, '\t');
    out[set].push_back(e);
  }
  return out;
}

TEST(InChICrossCheckTest, TextsAndKeysEqualOpenBabels) {
  const auto fixture = ReadFixture();
  ASSERT_EQ(fixture.size(), 3u);
  std::size_t compared = 0;
  for (const auto& [set, expected] : fixture) {
    const std::vector<std::string> smiles = SmilesOf(SetFiles().at(set));
    // The pairing below is by index, so the lengths must agree first; one line more or less would
    // shift every later comparison.
    ASSERT_EQ(smiles.size(), expected.size()) << set;
    for (std::size_t i = 0; i < smiles.size(); ++i) {
      std::unique_ptr<QZMolBase> mol(QZNewMol(1));
      QZSystem::QZErrorCapture capture;
      ASSERT_TRUE(QZReadSmiles(*mol, smiles[i])) << smiles[i];
      // Flavor 0x02 keeps the stereo layer and adds no title, so the result can be compared with
      // the bare fixture text.
      EXPECT_EQ(QZMakeInChIText(*mol, 0x02, "test"), expected[i].inchi) << set << " " << i + 1 << " " << smiles[i];
      EXPECT_EQ(QZMakeInChIKeyText(*mol, 0x02, "test"), expected[i].key) << set << " " << i + 1;
      ++compared;
    }
  }
  // The fixed total, 16016, keeps the test from passing when a source file and the fixture have
  // shrunk together.
  EXPECT_EQ(compared, 4999u + 1017u + 10000u);
}

const std::map<std::string, std::string>& SDFiles() {
  static const std::map<std::string, std::string> files = {
      {"nci", "/usr/share/RDKit/Data/NCI/first_200.props.sdf"},
      {"pubchem", "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf"},
      {"bzr", "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"},
      {"egfr", "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"},
      {"cdk2", "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"},
  };
  return files;
}

TEST(InChICrossCheckTest, SDRecordTextsAndKeysEqualOpenBabels) {
  const auto fixture = ReadFixture("inchi_openbabel_sd.txt");
  // Both sizes must match, as the loop runs over the fixture alone and would not notice a file
  // that has no lines there.
  ASSERT_EQ(fixture.size(), SDFiles().size());
  std::size_t compared = 0;
  for (const auto& [set, expected] : fixture) {
    qzmolistream in;
    ASSERT_TRUE(in.open(SDFiles().at(set).c_str())) << set;
    QZSystem::QZErrorCapture capture;
    for (const Expected& e : expected) {
      QZGraphMolecule mol;
      ASSERT_TRUE(in.ReadGraphMol(mol)) << set << " " << compared + 1;
      EXPECT_EQ(QZMakeInChIText(mol, 0x02, "test"), e.inchi) << set << " " << mol.GetTitle();
      EXPECT_EQ(QZMakeInChIKeyText(mol, 0x02, "test"), e.key) << set << " " << mol.GetTitle();
      ++compared;
    }
    // One more read must fail, which shows that the file holds no records beyond those of the
    // fixture.
    QZGraphMolecule extra;
    EXPECT_FALSE(in.ReadGraphMol(extra)) << set;
  }
  EXPECT_EQ(compared, 975u);
}

TEST(InChICrossCheckTest, EveryInChIIsWellFormedAndFirst5KRoundTrips) {
  const auto fixture = ReadFixture();
  // The check of form covers both fixtures; the slower round trip through the parser below takes
  // the first_5K set alone.
  for (const auto& file : {fixture, ReadFixture("inchi_openbabel_sd.txt")})
    for (const auto& [set, expected] : file)
      for (const Expected& e : expected) EXPECT_TRUE(QZIsWellFormedInChI(e.inchi)) << e.inchi;
  std::size_t same = 0;
  for (const Expected& e : fixture.at("first_5K")) {
    std::unique_ptr<QZMolBase> mol(QZNewMol(1));
    QZSystem::QZErrorCapture capture;
    EXPECT_TRUE(QZParseInChI(*mol, e.inchi)) << e.inchi;
    const std::string again = QZMakeInChIText(*mol, 0x02, "test");
    EXPECT_EQ(again, e.inchi);
    // The comparison adds 1 or 0, so the total at the end also pins how many texts were tried.
    same += again == e.inchi;
  }
  EXPECT_EQ(same, 4999u);
}

}  // namespace
}  // namespace QZChem
