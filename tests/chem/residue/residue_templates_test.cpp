// The hetero-group table, and side-chain matching where perception cannot reach.

#include "chem/residue/residue_templates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chem/model/pdb_names.h"
#include "chem/residue/internal/residue_work.h"
#include "chem/residue/residue_test_util.h"

namespace QZChem {
namespace {

// Takes each table row from its SMILES to a molecule, to a bare skeleton and back to text, which
// must equal the key that lookup uses. The matching tests then fill work records by hand and call
// the side-chain matcher directly, while the last test runs full perception on a ring residue.
TEST(ResidueTemplatesTests, EveryHeteroRowWritesBackItsOwnSkeleton) {
  EXPECT_EQ(QZGetHeteroGroups().size(), 21u);
  for (const QZHeteroGroup& group : QZGetHeteroGroups()) {
    auto mol = Testing::FromSmiles(group.smiles);
    ASSERT_NE(mol, nullptr) << group.residue;
    const std::vector<QZAtomBase*> atoms = Testing::HeavyAtoms(*mol);
    QZGraphMolecule skeleton;
    QZBuildSkeleton(atoms, skeleton);
    EXPECT_EQ(QZSkeletonSmiles(skeleton), group.smiles) << group.residue;
    // Names are packed four characters per heavy atom with no separator, so a three-atom group
    // needs exactly 12.
    EXPECT_EQ(std::strlen(group.names), 4 * atoms.size()) << group.residue;
    // Comparing addresses also proves the keys unique: of two rows with the same SMILES, one would
    // get the other's address.
    EXPECT_EQ(QZFindHeteroGroup(group.smiles), &group);
  }
  EXPECT_EQ(QZFindHeteroGroup("[C][C]"), nullptr);
}

// Matching from an alpha carbon whose N and C are placed.
const char* MatchFrom(const QZMolBase& mol, unsigned alpha, std::vector<unsigned> placed) {
  const ResidueWork::Graph graph = ResidueWork::BuildGraph(mol);
  std::vector<ResidueWork::Record> work(graph.Size(), ResidueWork::Record{});
  for (unsigned i = 0; i < graph.Size(); ++i) work[i].atomicNum = static_cast<std::uint8_t>(graph.atoms[i]->GetAtomicNum());
  for (unsigned i : placed) {
    work[i].nameIndex = 1;
    work[i].number = 1;
    work[i].chain = 1;
  }
  // The alpha carbon joins the residue of the placed atoms, but its name index stays 0, unlike
  // theirs.
  work[alpha].number = 1;
  work[alpha].chain = 1;
  // The graph and records die on return, so the name handed back must not point into them.
  return ResidueWork::MatchSideChain(graph, work.data(), alpha);
}

TEST(ResidueTemplatesTests, TwoSideChainBranchesMatchNothing) {
  // N0 CA1 C2 and two methyls on CA.
  auto mol = Testing::BuildMol({7, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {1, 3}, {1, 4}});
  EXPECT_EQ(MatchFrom(*mol, 1, {0, 2}), nullptr);
  // One methyl: alanine; none: glycine.
  mol = Testing::BuildMol({7, 6, 6, 6}, {{0, 1}, {1, 2}, {1, 3}});
  EXPECT_STREQ(MatchFrom(*mol, 1, {0, 2}), "ALA");
  mol = Testing::BuildMol({7, 6, 6}, {{0, 1}, {1, 2}});
  EXPECT_STREQ(MatchFrom(*mol, 1, {0, 2}), "GLY");
  // An oxygen on CA leads nowhere known: the remembered glycine.
  mol = Testing::BuildMol({7, 6, 6, 8, 6}, {{0, 1}, {1, 2}, {1, 3}, {3, 4}});
  EXPECT_STREQ(MatchFrom(*mol, 1, {0, 2}), "GLY");
}

TEST(ResidueTemplatesTests, ProlineClosesOnItsOwnNitrogen) {
  auto mol = Testing::FromSmiles("N1CCCC1C(=O)O");
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  // Atoms 1 and 4 both neighbour the nitrogen; the one bearing the carboxyl carbon is CA, and the
  // other, reached last around the ring, is CD.
  EXPECT_EQ(Testing::Describe(std::vector<QZAtomBase*>{atoms[0], atoms[1], atoms[4]}),
            (std::vector<std::string>{"PRO 1 A ' N  '", "PRO 1 A ' CD '", "PRO 1 A ' CA '"}));
}

}  // namespace
}  // namespace QZChem
