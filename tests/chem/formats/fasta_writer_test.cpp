// FASTA output of molecules whose atoms carry residues.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/formats/fasta.h"
#include "chem/formats/format_test_util.h"
#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "platform/memory_stream.h"

namespace QZChem {
namespace {

struct ResidueAtom {
  const char* name;
  int number;
  const char* chain;
};

std::string WriteResidues(const std::vector<ResidueAtom>& atoms, const char* title = "") {
  QZGraphMolecule mol;
  mol.SetTitle(title);
  for (const ResidueAtom& a : atoms) {
    QZAtomBase* atom = mol.NewAtom(6u);
    QZResidue residue;
    residue.SetName(a.name);
    residue.SetResidueNumber(a.number);
    residue.SetChainID(a.chain);
    QZAtomSetResidue(*atom, residue);
  }
  mol.NewAtom(8u);  // an atom without residue data is passed over
  QZPlatform::qzosstream out;
  QZWriteFASTA(out, mol, "Id");
  return out.str();
}

TEST(FASTAWriter, ChainsLettersAndLines) {
  // Two atoms per residue; LYN and the deoxy names have no letter; RNA nucleotides and
  // the cysteine and histidine variants have theirs.
  EXPECT_EQ(WriteResidues({{"ALA", 1, "A"},
                           {"ALA", 1, "A"},
                           {"LYN", 2, "A"},
                           {"CYX", 3, "A"},
                           {"HIP", 4, "A"},
                           {"GLY", 5, "A"},
                           {"GLY", 5, "A"},
                           {"  A", 1, "B"},
                           {" DA", 2, "B"},
                           {"  U", 3, "B"},
                           {"  T", 4, "B"}},
                          "my protein"),
            ">IdA my protein\nACHG\n>IdB my protein\nAUT\n");
  // A blank chain is not written, nor an empty title.
  EXPECT_EQ(WriteResidues({{"TRP", 1, " "}, {"UNK", 2, " "}}), ">Id\nWX\n");

  std::vector<ResidueAtom> long73;
  for (int i = 1; i <= 73; ++i) long73.push_back({"VAL", i, " "});
  const std::vector<std::string> lines = Testing::Lines(WriteResidues(long73));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], std::string(72, 'V'));
  EXPECT_EQ(lines[2], "V");

  // Exactly 72 letters end with one newline, no empty line.
  std::vector<ResidueAtom> long72(long73.begin(), long73.begin() + 72);
  EXPECT_EQ(WriteResidues(long72), ">Id\n" + std::string(72, 'V') + "\n");
  EXPECT_EQ(WriteResidues({}), "");
}

}  // namespace
}  // namespace QZChem
