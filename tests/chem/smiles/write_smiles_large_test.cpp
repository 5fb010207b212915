// Canonical SMILES of large symmetric molecules: every atom has many equivalents, so the
// ranking refines and breaks ties over the whole molecule. The texts are pinned: a change
// to the ranking's speed must not change what it writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/chirality.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

// Builds long, repetitive SMILES from small units, reads each one into a molecule and compares the
// writer's output with a stored string character for character, so an equally valid but different
// text also fails. The ring builders write a first unit that opens the ring labels and a last one
// that closes them. One loop takes each table row through QZReadSmiles and then QZWriteSmiles with
// that row's flavor. The second test stops before any writing and checks the symmetry classes
// themselves, atom by atom in the molecule's own order.
std::string Repeat(const std::string& unit, int n) {
  std::string text;
  // Zero or a negative n gives an empty string. CycloAlanine and Cyclodextrin pass n - 2, so n = 2
  // leaves just their first and last units, and a smaller n still gives two units.
  for (int i = 0; i < n; ++i) text += unit;
  return text;
}

// Cyclo(Ala)n, every residue written alike, L-alanine with stereo.
std::string CycloAlanine(int n, bool stereo) {
  // One mark serves all residues because the alpha carbon's neighbours come in the same order in
  // each of them: nitrogen, hydrogen, methyl, carbonyl carbon. Reordering the text of one residue
  // could flip its configuration and break the symmetry.
  const std::string alpha = stereo ? "[C@@H]" : "C";
  // Label 1 opens on the first nitrogen and closes on the last carbonyl carbon, which is why the
  // last residue is spelled separately. For n = 24 that is 1 + 22 + 1 residues.
  return "N1" + alpha + "(C)C(=O)" + Repeat("N" + alpha + "(C)C(=O)", n - 2) + "N" + alpha + "(C)C1=O";
}

// n alpha-1,4 linked glucose units closed into a ring.
std::string Cyclodextrin(int n) {
  // Label 1 opens and closes inside the unit, so each copy can use it again. The trailing O is the
  // end of the chain and bonds to the first carbon of the next copy.
  const std::string unit = "[C@@H]1[C@H](O)[C@@H](O)[C@@H](O[C@@H]1CO)O";
  // substr(7) drops the seven characters "[C@@H]1", which are written anew with label 2 added; the
  // last unit's final O closes that label. The digit order matters: the first carbon has no
  // preceding atom, so its neighbours read H, label 1, O (label 2), C instead of O, H, label 1, C.
  // That is an even permutation, so @@ keeps its meaning, while "21" would invert this one centre.
  return "[C@@H]12" + unit.substr(7) + Repeat(unit, n - 2) + unit + "2";
}

// Two rings of n carbons joined rung by rung: a cage of 2n alike atoms.
std::string Prism(int n) {
  // The % form takes exactly two digits. Labels start at 10 and reach 11 + n, so n must be at most
  // 88; n = 70 ends at %81.
  auto label = [](int k) { return "%" + std::to_string(k); };
  // The first atom opens two bonds: its rung, label 10, and the closure of the first ring, label
  // 10 + n.
  std::string text = "C" + label(10) + label(10 + n);
  // Each further atom of the first ring opens its own rung, for n = 70 labels %11 to %78.
  for (int i = 1; i < n - 1; ++i) text += "C" + label(10 + i);
  // The first C ends the first ring by closing label 10 + n. The second C starts the other ring
  // and opens 11 + n for its closure. The plain chain bond between the two is the last rung, so
  // that rung needs no label.
  text += "C" + label(10 + n) + "C" + label(11 + n);
  // The second ring runs backwards so that each atom meets the rung opened by its counterpart;
  // counting upwards would cross the rungs.
  for (int i = n - 2; i > 0; --i) text += "C" + label(10 + i);
  // The last atom closes the first rung and the second ring. In total 1 + (n - 2) + 2 + (n - 2) +
  // 1 = 2n atoms, each with three bonds, given n of at least 3.
  return text + "C" + label(10) + label(11 + n);
}

// The inputs are mostly not in canonical form themselves, so the expected text shows the writer's
// choice of start atom, branch order and labels; cubane, for one, comes back unchanged.
TEST(WriteSmilesLargeTest, SymmetricMoleculesKeepTheirCanonicalText) {
  const struct {
    const char* name;
    std::string smiles;
    // Default in each row but the alanine ring without stereo, which passes Canonical alone.
    std::uint32_t flavor;
    // Adjacent literals join into one string and may break inside an atom, as in "[" followed by
    // "C@@H]", so no character may be added at the line ends.
    const char* expected;
  } cases[] = {
      {"cyclo(L-Ala)24", CycloAlanine(24, true), SMI::Default,
       "C[C@H]1C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)"
       "N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)"
       "N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)N[C@H](C(=O)"
       "N1)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C"},
      {"cyclo(Ala)48 without stereo", CycloAlanine(48, false), SMI::Canonical,
       "CC1C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)"
       "NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)"
       "NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)"
       "NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)NC(C(=O)"
       "N1)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C)C"},
      {"alpha-cyclodextrin", Cyclodextrin(6), SMI::Default,
       "C([C@@H]1[C@H]2[C@@H]([C@H]([C@@H](O1)O[C@H]3[C@H](O[C@H]([C@@H]([C@H]3O)O)O[C@H]4[C@H](O[C@H](["
       "C@@H]([C@H]4O)O)O[C@H]5[C@H](O[C@H]([C@@H]([C@H]5O)O)O[C@H]6[C@H](O[C@H]([C@@H]([C@H]6O)O)O[C@H]"
       "7[C@H](O[C@@H](O2)[C@@H]([C@H]7O)O)CO)CO)CO)CO)CO)O)O)O"},
      {"gamma-cyclodextrin", Cyclodextrin(8), SMI::Default,
       "C([C@@H]1[C@H]2[C@@H]([C@H]([C@@H](O1)O[C@H]3[C@H](O[C@H]([C@@H]([C@H]3O)O)O[C@H]4[C@H](O[C@H](["
       "C@@H]([C@H]4O)O)O[C@H]5[C@H](O[C@H]([C@@H]([C@H]5O)O)O[C@H]6[C@H](O[C@H]([C@@H]([C@H]6O)O)O[C@H]"
       "7[C@H](O[C@H]([C@@H]([C@H]7O)O)O[C@H]8[C@H](O[C@H]([C@@H]([C@H]8O)O)O[C@H]9[C@H](O[C@@H](O2)[C@@"
       "H]([C@H]9O)O)CO)CO)CO)CO)CO)CO)CO)O)O)O"},
      {"poly-L-alanine of 50 residues", Repeat("N[C@@H](C)C(=O)", 50) + "O", SMI::Default,
       "C[C@@H](C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H]("
       "C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O"
       ")N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@"
       "H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C"
       "(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N["
       "C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H]("
       "C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O"
       ")N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)O)N"},
      {"branched chain of 99 atoms", Repeat("CC(C)", 33), SMI::Default,
       "CCCC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C"
       ")CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)CC(C)C"},
      {"ethylene glycol chain of 1000 atoms", Repeat("OCC", 333) + "O", SMI::Default,
       "C(COCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCC"
       "OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCO)O"},
      {"alternating polyol of 70 stereocentres", "OC" + Repeat("[C@H](O)[C@@H](O)", 35) + "CO", SMI::Default,
       "C([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@"
       "@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H](["
       "C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]("
       "[C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H"
       "]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H]([C@@H]([C@H](CO)O)O)O)O)O)O)O)O)O)O)"
       "O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)O)"
       "O)O)O)O)O)O)O)O)O)O)O)O)O"},
      {"prism of 140 atoms", Prism(70), SMI::Default,
       "C12C3C4C1C5C4C6C5C7C6C8C7C9C8C1C9C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C"
       "4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C"
       "4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C1C1C4C4C2C3C41"},
      {"two rings of 70 atoms", "C1" + Repeat("C", 69) + "1.C1" + Repeat("C", 69) + "1", SMI::Default,
       "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC1.C1CCCCCCCCCCCCCCCCCCCCC"
       "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC1"},
      {"polyene of 51 cis/trans bonds", "F/C=C/" + Repeat("C/C=C/", 50) + "F", SMI::Default,
       "C(/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C"
       "/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/F)/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C="
       "C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C=C/C/C="
       "C/C/C=C/C/C=C/C/C=C/F"},
      {"ethylene glycol chain between two attachment points", "[*:1]" + Repeat("OCC", 50) + "O[*:2]", SMI::Default,
       "[R1]OCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOC"
       "COCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCOCCO[R2]"},
      {"cubane", "C12C3C4C1C5C2C3C45", SMI::Default,
       "C12C3C4C1C5C2C3C45"},
      {"bicyclo[2.2.2]octane", "C1CC2CCC1CC2", SMI::Default,
       "C1CC2CCC1CC2"},
      {"ring of 201 atoms", "C1" + Repeat("C", 200) + "1", SMI::Default,
       "C1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
       "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
       "CCCCCCCCCC1"},
      {"anthracene", "c1ccc2cc3ccccc3cc2c1", SMI::Default,
       "c1ccc2cc3ccccc3cc2c1"},
  };
  for (const auto& c : cases) {
    QZGraphMolecule mol;
    // A failed read ends the whole test, leaving later rows unchecked, whereas a text mismatch
    // below is reported and the loop goes on.
    ASSERT_TRUE(QZReadSmiles(mol, c.smiles)) << c.name;
    std::string text;
    QZWriteSmiles(text, mol, c.flavor);
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

// The symmetry classes of cyclo(L-Ala)12: every residue alike, six classes repeating
// (the alpha hydrogen folded into its carbon gets class 0).
TEST(WriteSmilesLargeTest, CyclicPeptideResiduesShareTheirClasses) {
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, CycloAlanine(12, true)));
  // This has to succeed before GetSymmetryClass is read below.
  ASSERT_TRUE(QZPerceiveSymmetryClasses(mol));
  std::vector<unsigned> classes;
  // The unique_ptr takes ownership of the iterator that GetAtoms returns and deletes it when the
  // test ends.
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) classes.push_back(atoms->Target()->GetSymmetryClass());
  std::vector<unsigned> expected;
  // Per residue the order is that of the text: N 37, alpha carbon 13, its hydrogen 0, methyl 1,
  // carbonyl carbon 25, oxygen 49. The nonzero numbers lie 12 apart, the number of residues
  // sharing each class, so another ring size would need other values.
  for (int i = 0; i < 12; ++i) expected.insert(expected.end(), {37, 13, 0, 1, 25, 49});
  // Comparing whole vectors also fixes the atom count, 12 * 6 = 72, and the order of the atoms.
  EXPECT_EQ(classes, expected);
}

}  // namespace
}  // namespace QZChem
