// The SLN of real SMILES of rdkit-data, which RDKit's SLN parser reads back as the input
// molecule (tests/data/make_sln_fixture.py): the writer must keep writing exactly that.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/sln_writer.h"
#include "chem/smiles/smiles_test_util.h"

namespace QZChem {
namespace {

TEST(SlnRdkitTests, RdkitReadsTheInputMoleculeBack) {
  const std::vector<std::vector<std::string>> lines = Testing::ReadFixture("sln_rdkit.txt", 6);
  ASSERT_EQ(lines.size(), 1500u);
  unsigned same = 0;
  for (const std::vector<std::string>& f : lines) {
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, f[1])) << f[0];
    std::string sln;
    QZWriteSLN(sln, mol, QZSLNFlag::Name);
    EXPECT_EQ(sln, f[2]) << f[0] << " " << f[1];
    QZWriteSLN(sln, mol, QZSLNFlag::Name | QZSLNFlag::Canonical);
    EXPECT_EQ(sln, f[3]) << f[0] << " " << f[1];
    same += f[4] == "same" && f[5] == "same";
  }
  // Every SLN written here reads back as its molecule in RDKit (as measured).
  EXPECT_EQ(same, lines.size());
}

}  // namespace
}  // namespace QZChem
