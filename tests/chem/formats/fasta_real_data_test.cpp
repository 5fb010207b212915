// The protein FASTA files of python-biopython-doc against RDKit's MolFromFASTA and Open
// Babel's InChI of RDKit's peptides (tests/data/make_fasta_fixture.py): the same heavy
// atoms and bonds per record, and for every window of 8 residues the same InChI apart
// from the protonation layer (our peptides are zwitterions with charged side chains,
// RDKit's are neutral). That pins every template, with its L configuration.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chem/formats/fasta.h"
#include "chem/formats/inchi.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/smiles/smiles_test_util.h"
#include "platform/file_stream.h"
#include "platform/memory_stream.h"

namespace QZChem {
namespace {

const std::map<std::string, std::string> kFiles = {
    {"alpha", "/usr/share/doc/python-biopython-doc/Doc/examples/alpha.faa"},
    {"beta", "/usr/share/doc/python-biopython-doc/Doc/examples/beta.faa"},
    {"NC_005816", "/usr/share/doc/python-biopython-doc/Tests/GenBank/NC_005816.faa"},
};

// The fixture lines of one kind ("R" records, "W" windows) as tab-separated fields.
std::vector<std::vector<std::string>> FixtureLines(char kind) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/fasta_rdkit.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == kind) out.push_back(Testing::SplitFields(line, '\t'));
  return out;
}

unsigned HeavyAtoms(const QZMolBase& mol) {
  unsigned n = 0;
  for (const QZAtomBase* atom : Testing::Atoms(mol)) n += atom->GetAtomicNum() != 1 ? 1 : 0;
  return n;
}

unsigned HeavyBonds(const QZMolBase& mol) {
  unsigned n = 0;
  for (const QZBondBase* bond : Testing::Bonds(mol))
    n += bond->GetBeginAtom()->GetAtomicNum() != 1 && bond->GetEndAtom()->GetAtomicNum() != 1 ? 1 : 0;
  return n;
}

// The InChI without its protonation layer.
std::string WithoutProtons(const std::string& inchi) {
  const std::size_t p = inchi.find("/p");
  if (p == std::string::npos) return inchi;
  const std::size_t next = inchi.find('/', p + 1);
  return inchi.substr(0, p) + (next == std::string::npos ? "" : inchi.substr(next));
}

TEST(FASTARealData, RecordsHaveTheHeavyAtomsAndBondsOfRDKitsPeptides) {
  const auto lines = FixtureLines('R');
  ASSERT_EQ(lines.size(), 12u);
  std::map<std::string, std::vector<std::pair<unsigned, unsigned>>> read;  // file -> sizes per record
  for (const auto& [name, path] : kFiles) {
    QZPlatform::qzifstream in;
    ASSERT_TRUE(in.open(path.c_str())) << path;
    for (;;) {
      QZGraphMolecule mol;
      if (!QZReadFASTA(in, mol, false, false)) break;
      read[name].emplace_back(HeavyAtoms(mol), HeavyBonds(mol));
    }
  }
  for (const auto& line : lines) {
    const std::size_t colon = line[1].find(':');
    const std::string name = line[1].substr(0, colon);
    const std::size_t record = std::stoul(line[1].substr(colon + 1));
    ASSERT_LE(record, read[name].size()) << line[1];
    EXPECT_EQ(read[name][record - 1].first, std::stoul(line[3])) << line[1];
    EXPECT_EQ(read[name][record - 1].second, std::stoul(line[4])) << line[1];
  }
  // Headers keep their whole text: NC_005816 has headers of more than 80 characters.
  QZPlatform::qzifstream in;
  ASSERT_TRUE(in.open(kFiles.at("NC_005816").c_str()));
  QZGraphMolecule first;
  ASSERT_TRUE(QZReadFASTA(in, first, false, false));
  EXPECT_GT(std::string(first.GetTitle()).size(), 80u);
}

TEST(FASTARealData, EveryWindowHasOpenBabelsInChIApartFromProtonation) {
  const auto lines = FixtureLines('W');
  ASSERT_GT(lines.size(), 2000u);
  unsigned agreed = 0;
  for (const auto& line : lines) {
    QZPlatform::qzisstream in;
    in.open(">w\n" + line[2] + "\n");
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadFASTA(in, mol, false, false)) << line[1];
    const std::string ours = QZMakeInChIText(mol, 0x02, "test");
    if (WithoutProtons(ours) == WithoutProtons(line[3]))
      ++agreed;
    else
      ADD_FAILURE() << line[1] << " " << line[2] << "\n ours   " << ours << "\n theirs " << line[3];
  }
  EXPECT_EQ(agreed, lines.size());
}

}  // namespace
}  // namespace QZChem
