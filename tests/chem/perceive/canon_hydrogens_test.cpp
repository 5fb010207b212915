/*
 * Checks which explicit hydrogens are folded into the hydrogen count of the atom they sit on and
 * which stay atoms in the canonical ranking. Folded reads a SMILES, builds a ranking state for it,
 * runs the folding and writes one token per atom in atom order, which the table test compares as a
 * string. The last test uses the state directly to check the limit of the count and the order that
 * follows.
 */
#include "chem/perceive/canon_hydrogens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/canon_test_util.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::ReadMol;

// Per atom: "f" folded hydrogen, else its record's hydrogen count.
std::string Folded(const std::string& smiles, bool isotopes, bool atomStereo, bool bondStereo,
                   std::uint32_t flavor = 0) {
  auto mol = ReadMol(smiles);
  QZCanonRanking state(*mol, flavor);
  QZCanonFoldExplicitHydrogens(state, isotopes, atomStereo, bondStereo);
  std::string out;
  for (const QZAtomBase* atom : Atoms(*mol)) {
    const QZCanonAtomRecord& rec = state.AtomRecord(*atom);
    if (!out.empty()) out += ' ';
    if (rec.writerState == CanonAtomState::FoldedHydrogen) {
      out += 'f';
      // The folded hydrogen's bond leaves the ranking.
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      // A hydrogen with two bonds is not folded, so the first bond the iterator gives is the only
      // one.
      EXPECT_EQ(state.BondRecord(*bonds->Target()).kind, CanonBondKind::FoldedHydrogen) << smiles;
    } else {
      out += std::to_string(rec.implicitHCount);
    }
  }
  return out;
}

TEST(CanonFoldHydrogensTest, WhichHydrogensStayAtoms) {
  const struct {
    const char* smiles;
    bool isotopes, atomStereo, bondStereo;
    std::uint32_t flavor;
    // One token per atom in input order. [2H]C gives "0 3" when the deuterium stays, its own count
    // and then the carbon's; folded it gives "f 4", the carbon's 3 plus 1. A hydrogen written
    // inside a stereocentre's bracket is an atom too, so [2H][C@@H](F)C has five tokens.
    const char* expected;
    const char* why;
  } cases[] = {
      {"[H]C([H])([H])[H]", false, false, false, 0, "f 4 f f f", "plain hydrogens fold"},
      {"[H][H]", false, false, false, 0, "f 1", "of two bonded hydrogens the first folds into the second"},
      {"[2H]C", true, false, false, 0, "0 3", "a deuterium stays with isotopes"},
      {"[2H]C", false, false, false, 0, "f 4", "and folds as a plain hydrogen without"},
      {"[H:1]C", false, false, false, 0x20, "0 3", "a mapped hydrogen stays with atom maps"},
      {"[H:1]C", false, false, false, 0x4, "f 4", "and folds without"},
      {"C[H+]", false, false, false, 0, "3 0", "a charged hydrogen stays"},
      {"[H]1CC1", false, false, false, 0, "0 2 2", "a hydrogen with two bonds stays"},
      {"C=[H]", false, false, false, 0, "2 0", "a hydrogen on a double bond stays"},
      {"C/C=N/[H]", false, false, true, 0, "3 1 0 0", "the imine hydrogen carries the direction mark"},
      {"C/C=N/[H]", false, false, false, 0, "3 1 1 f", "and folds without bond stereo"},
      {"[H]/C(C)=C/C", false, false, true, 0, "f 1 3 1 3", "a double-bond carbon with a heavy single bond"},
      {"[2H][C@@H](F)C", false, true, false, 0, "0 0 0 0 3", "hydrogens that make a stereocentre"},
      {"[2H][C@@H](F)C", false, false, false, 0, "f 2 f 0 3", "fold without atom stereo"},
      {"N[C@@]([H])(C)C(=O)O", false, true, false, 0, "2 1 f 3 0 0 1", "an ordinary stereocentre's hydrogen folds"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Folded(c.smiles, c.isotopes, c.atomStereo, c.bondStereo, c.flavor), c.expected) << c.why;
}

TEST(CanonFoldHydrogensTest, TheHydrogenCountNeverWraps) {
  // A carbon whose count would pass 255 keeps the hydrogens beyond that as atoms.
  auto mol = ReadMol("[H]C([H])[H]");
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  // Starting from 253, the first two hydrogens bring the count to 254 and 255; the third would
  // make it 256 and has to stay an atom.
  atoms[1]->SetImplicitHCount(253);
  QZCanonRanking state(*mol);
  QZCanonFoldExplicitHydrogens(state, false, false, false);
  EXPECT_EQ(state.AtomRecord(*atoms[1]).implicitHCount, 255u);
  EXPECT_EQ(state.AtomRecord(*atoms[0]).writerState, CanonAtomState::FoldedHydrogen);
  EXPECT_EQ(state.AtomRecord(*atoms[2]).writerState, CanonAtomState::FoldedHydrogen);
  EXPECT_EQ(state.AtomRecord(*atoms[3]).writerState, CanonAtomState::Unvisited);
  // Folded hydrogens stay out of the order.
  state.AddAtomsInState();
  // The two that remain are the carbon and the hydrogen that did not fold.
  EXPECT_EQ(state.NumOrdered(), 2u);
}

}  // namespace
}  // namespace QZChem
