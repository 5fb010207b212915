// CIP ranking of stereocentre neighbours and stereo from R/S labels: small cases, then
// RDKit's labels on real molecules (tests/data/make_cip_fixture.py).

#include "chem/perceive/cip.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/stereo_kinds.h"
#include "chem/model/graph_mol.h"
#include "chem/smiles/smiles_test_util.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Neighbours;
using Testing::Parse;

unsigned StereoOf(const QZAtomBase& atom) { return atom.GetStereo(Neighbours(atom), StereoKind::Atom); }

// The stereo QZSetCIPStereo gives atom `centre` of `plain` (SMILES without stereo).
unsigned StereoFromLabel(const std::string& plain, unsigned centre, unsigned label, bool* stored = nullptr) {
  Testing::Parsed parsed = Parse(plain);
  EXPECT_TRUE(parsed.ok) << plain;
  QZAtomBase& atom = *parsed.Atoms()[centre];
  const bool ok = QZSetCIPStereo(atom, label);
  if (stored != nullptr) *stored = ok;
  return StereoOf(atom);
}

TEST(CIPStereo, LabelsGiveTheConfigurationOfTheIsomericSmiles) {
  struct Case {
    const char* isomeric;  // the reference configuration at `centre`
    const char* plain;
    unsigned centre;
    unsigned label;  // 1 S, 2 R
  };
  const Case cases[] = {
      {"N[C@@H](C)C(=O)O", "NC(C)C(=O)O", 1, 1},   // L-alanine is S
      {"N[C@H](C)C(=O)O", "NC(C)C(=O)O", 1, 2},    // D-alanine is R
      {"[H][C@@](N)(C)C(=O)O", "[H]C(N)(C)C(=O)O", 1, 2},  // explicit hydrogen, R
      {"F[C@H](Cl)Br", "FC(Cl)Br", 1, 2},          // (R)-bromochlorofluoromethane
      {"[2H][C@](C)(O)[1H]", "[2H]C(C)(O)[1H]", 1, 2},  // resolved by mass only
      {"C[C@@H](CC)C[13CH3]", "CC(CC)C[13CH3]", 1, 1},  // mass, further out
      {"C[C@H]1CCCC(C)(C)C1", "CC1CCCC(C)(C)C1", 1, 1},  // ring, duplicate atoms
      {"O=C[C@H](O)CO", "O=CC(O)CO", 2, 2},        // R-glyceraldehyde: double bond duplicates
      {"C[S@@](=O)c1ccccc1", "CS(=O)c1ccccc1", 1, 2},   // three neighbours and a lone pair
  };
  for (const Case& c : cases) {
    Testing::Parsed reference = Parse(c.isomeric);
    ASSERT_TRUE(reference.ok) << c.isomeric;
    const unsigned expected = StereoOf(*reference.Atoms()[c.centre]);
    ASSERT_NE(expected, StereoValue::None) << c.isomeric;
    bool stored = false;
    EXPECT_EQ(StereoFromLabel(c.plain, c.centre, c.label, &stored), expected) << c.isomeric;
    EXPECT_TRUE(stored) << c.isomeric;
    // The other label gives the mirror image.
    const unsigned mirror = StereoFromLabel(c.plain, c.centre, 3 - c.label);
    EXPECT_NE(mirror, expected) << c.isomeric;
    EXPECT_NE(mirror, StereoValue::None) << c.isomeric;
  }
}

TEST(CIPStereo, RefusesOtherLabelsTiesAndAtomsThatAreNoCentre) {
  struct Case {
    const char* smiles;
    unsigned centre;
    unsigned label;
  };
  const Case cases[] = {
      {"NC(C)C(=O)O", 1, 0},     // labels are 1 and 2 only
      {"NC(C)C(=O)O", 1, 3},
      {"CCC(C)CC", 2, 1},        // two identical branches: tied after the whole graph
      {"CC(C)C", 1, 1},          // three methyls
      {"CCO", 1, 2},             // two bonds and two implicit hydrogens: not eligible
      {"C1CC1", 0, 1},
  };
  for (const Case& c : cases) {
    bool stored = true;
    EXPECT_EQ(StereoFromLabel(c.smiles, c.centre, c.label, &stored), StereoValue::None) << c.smiles;
    EXPECT_FALSE(stored) << c.smiles;
  }
}

// Every atom of a prism of two 30-rings has three identical branches: the tree grows past
// its node limit and the ranking gives up with a warning.
TEST(CIPStereo, ACageStopsAtTheNodeLimit) {
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> atoms;
  constexpr int n = 30;
  for (int i = 0; i < 2 * n; ++i) atoms.push_back(mol.NewAtom(6u));
  for (int i = 0; i < n; ++i) {
    mol.NewBond(atoms[i], atoms[(i + 1) % n], 1);
    mol.NewBond(atoms[n + i], atoms[n + (i + 1) % n], 1);
    mol.NewBond(atoms[i], atoms[n + i], 1);
  }
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(QZSetCIPStereo(*atoms[0], 1));
  EXPECT_NE(capture.Text().find("Internal CIP error: node limit reached for atom IDX: 0, NODES: "), std::string::npos)
      << capture.Text();
}

TEST(CIPOrderNeighbours, RanksByAtomicNumberThenMassAndTracksTheImplicitHydrogen) {
  Testing::Parsed parsed = Parse("BrC(Cl)F");  // implicit H ranks last: no parity change
  std::vector<QZAtomBase*> order;
  bool parity = false;
  ASSERT_TRUE(QZCIPOrderNeighbours(*parsed.Atoms()[1], order, parity));
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->GetAtomicNum(), 35u);
  EXPECT_EQ(order[1]->GetAtomicNum(), 17u);
  EXPECT_EQ(order[2]->GetAtomicNum(), 9u);
  EXPECT_FALSE(parity);

  // O > C > implicit H > atomic number 0: the hydrogen is third (position 2), and moving
  // it to the end is an odd permutation.
  Testing::Parsed deuterated = Parse("OC(*)C");
  order.clear();
  parity = false;
  ASSERT_TRUE(QZCIPOrderNeighbours(*deuterated.Atoms()[1], order, parity));
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->GetAtomicNum(), 8u);
  EXPECT_EQ(order[1]->GetAtomicNum(), 6u);
  EXPECT_EQ(order[2]->GetAtomicNum(), 0u);
  EXPECT_TRUE(parity);
}

// RDKit's label on each centre, applied to the same molecule read without that centre's
// stereo, gives the stereo the isomeric SMILES gave. Centres that atomic number and mass
// cannot rank are listed.
TEST(CIPStereo, AgreesWithRDKitLabelsOnRealMolecules) {
  const auto lines = Testing::ReadFixture("cip_rdkit.txt", 3);
  ASSERT_GT(lines.size(), 150u);
  unsigned centres = 0, agreed = 0, checked = 0;
  std::vector<std::string> unranked;
  for (const auto& line : lines) {
    Testing::Parsed parsed = Parse(line[1]);
    ASSERT_TRUE(parsed.ok) << line[0];
    const std::vector<QZAtomBase*> atoms = Testing::HeavyAtoms(*parsed.mol);  // [C@H] hydrogens are atoms
    for (const std::string& item : Testing::SplitFields(line[2], ',')) {
      ++centres;
      const unsigned pos = static_cast<unsigned>(std::stoul(item.substr(0, item.find('='))));
      const unsigned label = item.back() == 'S' ? 1u : 2u;
      ASSERT_LT(pos, atoms.size()) << line[0];
      QZAtomBase& atom = *atoms[pos];
      const std::vector<QZAtomBase*> nbrs = Neighbours(atom);
      const unsigned expected = atom.GetStereo(nbrs, StereoKind::Atom);
      if (expected == StereoValue::None) continue;  // not a centre our reading keeps
      ++checked;
      atom.SetStereo(nbrs, StereoKind::Atom, StereoValue::None);
      testing::internal::CaptureStderr();
      const bool stored = QZSetCIPStereo(atom, label);
      testing::internal::GetCapturedStderr();
      if (!stored) {
        unranked.push_back(line[0] + " " + item);
        continue;
      }
      EXPECT_EQ(atom.GetStereo(nbrs, StereoKind::Atom), expected) << line[0] << " " << line[1] << " " << item;
      ++agreed;
    }
  }
  std::cout << centres << " labelled centres, " << checked << " with stereo, " << agreed
            << " agree; ranked only by rules beyond atomic number and mass: " << unranked.size() << "\n";
  for (const std::string& u : unranked) std::cout << "  " << u << "\n";
  EXPECT_EQ(centres, 594u);
  EXPECT_EQ(checked, 593u);  // one labelled nitrogen is no stereocentre of the SMILES reading
  EXPECT_EQ(agreed + unranked.size(), checked);
  // Two centres of the EGFR set whose branches differ only by the configuration of a
  // stereocentre further out (CIP rules 4 and 5), which atomic number and mass cannot see.
  EXPECT_EQ(unranked, (std::vector<std::string>{"egfr:51 12=S", "egfr:89 2=S"}));
}

}  // namespace
}  // namespace QZChem
