// Real molecules written to .qzb and .qzz files through the molecule streams and read
// back through them: the NCI and WEHI SMILES sets, five SD files, RDKit conformer sets
// with and without torsion data, and proteins. Canonical SMILES with stereo, titles,
// carried data and conformer coordinates come back equal.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/conformer_fixture.h"
#include "chem/binary/mc_mol_test_util.h"
#include "chem/binary/mol_data_compare.h"
#include "chem/binary/mol_test_util.h"
#include "chem/binary/rotor_fixture.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "common/sd_items.h"
#include "platform/temp_dir.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using Testing::Canonical;

// Returns an empty vector when the file can't be opened, so callers must check for that. The limit
// is tested before the read, so reaching it consumes no further record, and each pass hands the
// reader a new molecule instead of the one just stored.
std::vector<QZMol> ReadFile(const std::string& path, std::size_t limit = ~std::size_t{0}) {
  std::vector<QZMol> mols;
  qzmolistream in;
  if (!in.open(path.c_str())) return mols;
  for (QZMol mol(1); mols.size() < limit && QZReadMolecule(in, *mol); mol = QZMol(1)) mols.push_back(mol);
  return mols;
}

// The WEHI set: quoted SMILES, then the quoted name.
std::vector<QZMol> ReadWehi() {
  std::vector<QZMol> mols;
  std::ifstream file("/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv");
  std::string line;
  while (std::getline(file, line)) {
    // The match starts at the closing quote of the SMILES. For "CCO","x1" with its quotes, comma
    // is 4 and the size 10: the SMILES is the 3 characters from 1, the title the 10 - 4 - 4 = 2
    // characters from 7.
    const std::size_t comma = line.find("\",\"");
    if (line.size() < 5 || comma == std::string::npos) continue;
    QZMol mol(1);
    // A SMILES that doesn't parse is left out here, so it can't later count as a molecule lost in
    // the round trip.
    if (!QZReadSmiles(*mol, line.substr(1, comma - 1))) continue;
    mol->SetTitle(line.substr(comma + 3, line.size() - comma - 4).c_str());
    mols.push_back(mol);
  }
  return mols;
}

// Writes the molecules to a file of the format's extension and reads them back.
std::vector<QZMol> ThroughFile(const std::vector<QZMol>& mols, const std::string& path) {
  {
    // The inner block destroys the stream before ReadFile opens the same path; otherwise output
    // still in its buffer could be missing from the read.
    qzmolostream out;
    EXPECT_TRUE(out.open(path.c_str()));
    for (const QZMol& mol : mols) {
      QZMol copy = mol;  // the writer may prepare the molecule
      EXPECT_EQ(QZWriteMolecule(out, *copy), 0u);
    }
  }
  return ReadFile(path);
}

// An ASSERT leaves just this function, so the caller has to look at HasFailure itself. Without
// coordinates the number of conformers is still compared.
void ExpectSameMolecules(const std::vector<QZMol>& written, const std::vector<QZMol>& read, bool coordinates) {
  // Must hold before the loop, which indexes read with the positions of written.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(i);
    const QZMCMolBase& a = *written[i];
    const QZMCMolBase& b = *read[i];
    EXPECT_EQ(Canonical(b), Canonical(a));
    EXPECT_STREQ(b.GetTitle(), a.GetTitle());
    EXPECT_EQ(Testing::CarriedDataDifference(a, b), "");
    ASSERT_EQ(b.NumConfs(), a.NumConfs());
    if (coordinates) Testing::ExpectSameConformers(a, b);
    // Stops at the first molecule that differs, instead of repeating one fault for thousands.
    if (::testing::Test::HasFailure()) return;
  }
}

struct Source {
  std::string name;
  std::vector<QZMol> mols;
  // False for the SMILES sets and the torsion sets: their conformer counts are compared, their
  // positions are not.
  bool coordinates;
};

TEST(BinaryRealDataTest, FilesRoundTripThroughTheStreams) {
  std::vector<Source> sources;
  sources.push_back({"nci", ReadFile("/usr/share/RDKit/Data/NCI/first_5K.smi"), false});
  sources.push_back({"wehi", ReadWehi(), false});
  for (const char* path : Testing::kSDFiles) sources.push_back({path, ReadFile(path), true});
  for (const char* path : {"/usr/share/RDKit/Contrib/CalcLigRMSD/data/aurka_protein_2c6e.pdb",
                           "/usr/share/RDKit/Contrib/CalcLigRMSD/data/6c83.pdb"})
    sources.push_back({path, ReadFile(path), true});
  Source conformers{"conformers", {}, true};
  for (const auto& m : Testing::ReadConformerFixture(QZ_TEST_DATA_DIR "/nci_conformers.txt.gz"))
    conformers.mols.push_back(Testing::BuildFixtureMolecule(m, 1));
  sources.push_back(std::move(conformers));
  Source torsions{"torsions", {}, false};
  for (const auto& set : Testing::ReadRotorSets(QZ_TEST_DATA_DIR "/nci_rotor_confs.txt"))
    torsions.mols.push_back(Testing::BuildRotorSet(set, 1, true));
  sources.push_back(std::move(torsions));

  const QZTest::TempDir dir;
  std::size_t total = 0;
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    // A missing input file gives an empty list, which would otherwise pass with nothing compared.
    ASSERT_FALSE(source.mols.empty());
    total += source.mols.size();
    for (const char* extension : {".qzb", ".qzz"}) {
      SCOPED_TRACE(extension);
      // The sources share the names set.qzb and set.qzz, so opening for output has to replace what
      // the previous source left there.
      const std::vector<QZMol> read = ThroughFile(source.mols, dir.path("set" + std::string(extension)));
      ExpectSameMolecules(source.mols, read, source.coordinates);
      if (::testing::Test::HasFailure()) return;
    }
  }
  // A floor for the whole run, since a source cut down to a single molecule would still pass the
  // check for emptiness.
  EXPECT_GT(total, 6000u);
}

}  // namespace
}  // namespace QZChem
