// Components, ring membership, smallest ring sizes and ring systems of real molecules,
// compared with RDKit's answers.

#include <gtest/gtest.h>

#include <vector>

#include "chem/model/mol_builder.h"
#include "chem/perceive/components.h"
#include "chem/perceive/nci_fixture.h"
#include "chem/perceive/rings.h"

namespace QZChem {
namespace {

TEST(RingNciTests, AgreeWithRdkitOnRealMolecules) {
  const auto molecules = Testing::ReadNciMolecules(QZ_TEST_DATA_DIR "/nci_rings.txt");
  // A short or empty fixture would let the loop below pass with little or nothing checked.
  ASSERT_GT(molecules.size(), 1000u);
  unsigned salts = 0;
  for (const auto& expected : molecules) {
    SCOPED_TRACE(expected.name);
    auto mol = expected.Build();
    std::vector<int> parts(mol->GetMaxAtomIdx());
    ASSERT_EQ(QZDetermineComponents(*mol, parts.data()), expected.fragments);
    // The part numbers themselves are compared, so the order of numbering matters here; for ring
    // systems only the count is.
    ASSERT_EQ(parts, expected.parts);
    if (expected.fragments > 1) ++salts;

    // The size queries below rely on these flags, so this has to come first.
    QZAssignRingFlags(*mol);
    const auto atoms = Testing::Atoms(*mol);
    const auto bonds = Testing::Bonds(*mol);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      // A size of 0 in the fixture marks an atom or bond outside every ring.
      ASSERT_EQ(atoms[i]->IsInRing(), expected.atomRingSizes[i] != 0) << "atom " << i;
      ASSERT_EQ(QZAtomSmallestRingSize(*atoms[i]), expected.atomRingSizes[i]) << "atom " << i;
      if (expected.atomRingSizes[i] != 0) {
        ASSERT_TRUE(QZAtomIsInRingOfSize(*atoms[i], expected.atomRingSizes[i]));
      }
    }
    for (std::size_t i = 0; i < bonds.size(); ++i) {
      ASSERT_EQ(bonds[i]->IsInRing(), expected.bondRingSizes[i] != 0) << "bond " << i;
      ASSERT_EQ(QZBondSmallestRingSize(*bonds[i]), expected.bondRingSizes[i]) << "bond " << i;
    }
    std::vector<int> systems(mol->GetMaxAtomIdx());
    ASSERT_EQ(QZDetermineRingSystems(*mol, systems.data()), expected.ringSystems);
  }
  // Molecules of several components must be well represented, or the component check would mostly
  // see the trivial answer of one.
  EXPECT_GT(salts, 100u);
}

}  // namespace
}  // namespace QZChem
