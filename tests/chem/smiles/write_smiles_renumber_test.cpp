// Canonical SMILES of stereo molecules must not depend on the order of the atoms and
// bonds: cages and metal complexes whose stereo atoms have neighbours the ranking cannot
// tell apart, so that the writer's search for an order decides the marks.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/perceive/canon_test_util.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles_test_util.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

using Testing::ReadQuiet;
using Testing::Write;

// Every text written for the molecule in many random atom and bond orders (fixed seed),
// and read back from its text in each such order, with how often it came.
std::map<std::string, int> TextsOfRenumberings(const std::string& smiles, int times) {
  std::map<std::string, int> texts;
  const std::unique_ptr<QZGraphMolecule> mol = ReadQuiet(smiles);
  EXPECT_NE(mol, nullptr) << smiles;
  if (mol == nullptr) return texts;
  std::mt19937 random(2024);
  ++texts[Write(*mol)];
  for (int t = 0; t < times; ++t) {
    const std::unique_ptr<QZGraphMolecule> shuffled = Testing::Shuffled(*mol, random);
    ++texts[Write(*shuffled)];
    const std::unique_ptr<QZGraphMolecule> back = ReadQuiet(Write(*shuffled, SMI::Default & ~SMI::Canonical));
    if (back != nullptr) ++texts[Write(*back)];
  }
  return texts;
}

std::string Listed(const std::map<std::string, int>& texts) {
  std::string out;
  for (const auto& [text, count] : texts) out += "\n  " + std::to_string(count) + " " + text;
  return out;
}

TEST(WriteSmilesRenumberTest, EveryOrderGivesOneText) {
  const char* const molecules[] = {
      // A ferrocene with explicit bonds to every ring carbon, both ring carbons marked.
      "OC[C@@]12C3=C4C5=C1[Fe]16782345[C@H]2C7=C6C1=C82",
      "C[C@]12C3=C4C5=C1[Fe]16782345[C@@H]2C7=C6C1=C82",
      // Two adamantyls joined at a bridgehead, the other bridgeheads marked.
      "C1[C@H]2C[C@H]3C[C@H]1CC(C2)(C3)C12C[C@@H]3C[C@H](C[C@H](C3)C1)C2",
      "C1[C@@H]2C[C@@H]3C[C@@H]1CC(C2)(C3)C12C[C@H]3C[C@@H](C[C@@H](C3)C1)C2",
      "N[C@]12C[C@H]3C[C@@H](C[C@H](C3)C1)C2",
      // Ring stereo with equivalent ring neighbours: decalin, 1,4-cyclohexanes, inositol.
      "C1CCC[C@H]2CCCC[C@@H]2C1",
      "C[C@@H]1CC[C@@H](CC1)[C@H]1CC[C@H](C)CC1",
      "C(/C=C/[C@H]1CC[C@@H](CC1)/C=C/C)C",
      "O[C@H]1[C@H](O)[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
      // A pseudo-asymmetric centre between two centres of opposite configuration.
      "OC(=O)[C@@H](O)[C@H](O)[C@@H](O)C(=O)O",
  };
  for (const char* smiles : molecules) {
    const std::map<std::string, int> texts = TextsOfRenumberings(smiles, 60);
    EXPECT_EQ(texts.size(), 1u) << smiles << Listed(texts);
  }
}

// Canonical text shows a mark only where it tells two molecules apart: a stored mark on
// an atom or double bond that the molecule's symmetry makes meaningless is left out, so
// the text is the one of the molecule without it.
TEST(WriteSmilesRenumberTest, MarksOnlyWhereStereoIsReal) {
  const struct {
    const char* smiles;
    const char* expected;
  } cases[] = {
      // Two equal substituents: the same text as without the mark.
      {"C[C@H](CC)CC", "CCC(C)CC"},
      {"CC(CC)CC", "CCC(C)CC"},
      // A spiro nitrogen between two symmetric rings; a dioxolane spiro carbon.
      {"C1CC[N@+]2(C1)CCCC2", "C1CC[N+]2(C1)CCCC2"},
      {"C[C@@]1(OCCO1)CC", "CCC1(OCCO1)C"},
      // Ferrocene ring carbons: each ring's mirror moves nothing else.
      {"OC[C@@]12C3=C4C5=C1[Fe]16782345[C@H]2C7=C6C1=C82", "C(C12C3=C4[Fe]3156789(C4=C52)C1C6=C7C8=C91)O"},
      // A double bond with two equal substituents at an end, in a chain and on a ring.
      {"C/C=C(/C)C", "CC=C(C)C"},
      {"C/C=C1/CCCCC1", "CC=C1CCCCC1"},
      // The ring's other atom has no stereo: nothing for the mark to be relative to.
      {"C[C@H]1CCC(C)(C)CC1", "CC1CCC(CC1)(C)C"},
      // Real stereocentres and ring stereo keep their marks.
      {"C[C@H](F)[C@H](C)CC", "CC[C@@H](C)[C@H](C)F"},
      {"C[C@H]1CC[C@@H](C)CC1", "C[C@H]1CC[C@H](CC1)C"},
      {"C[C@H]1CC[C@H](C)CC1", "C[C@H]1CC[C@@H](CC1)C"},
      {"C1CCC[C@H]2CCCC[C@@H]2C1", "C1CC[C@H]2CCCC[C@@H]2CC1"},
      {"C/C=C1/CC[C@H](C)CC1", "C/C=C/1\\CC[C@H](CC1)C"},
      // The middle carbon between centres of opposite configuration (ribitol, xylitol)
      // keeps its mark; between two of one configuration it says nothing either way.
      {"OC[C@H](O)[C@H](O)[C@H](O)CO", "C([C@H]([C@H]([C@H](CO)O)O)O)O"},
      {"OC[C@H](O)[C@@H](O)[C@H](O)CO", "C([C@H]([C@@H]([C@H](CO)O)O)O)O"},
      {"OC[C@H](O)[C@H](O)[C@@H](O)CO", "C(O)[C@H](O)[C@@H](O)[C@@H](O)CO"},
      {"OC[C@H](O)[C@@H](O)[C@@H](O)CO", "C(O)[C@H](O)[C@@H](O)[C@@H](O)CO"},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<QZGraphMolecule> mol = ReadQuiet(c.smiles);
    ASSERT_NE(mol, nullptr) << c.smiles;
    EXPECT_EQ(Write(*mol), c.expected) << c.smiles;
  }
  // Written in input order, the stored marks stay.
  const std::unique_ptr<QZGraphMolecule> mol = ReadQuiet("C[C@H](CC)CC");
  ASSERT_NE(mol, nullptr);
  EXPECT_EQ(Write(*mol, SMI::Default & ~SMI::Canonical), "C[C@H](CC)CC");
  const std::unique_ptr<QZGraphMolecule> bond = ReadQuiet("C/C=C(/C)C");
  ASSERT_NE(bond, nullptr);
  EXPECT_EQ(Write(*bond, SMI::Default & ~SMI::Canonical), "C/C=C(/C)\\C");
}

}  // namespace
}  // namespace QZChem
