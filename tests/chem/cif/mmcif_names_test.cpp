/*
 * Tests how atom names are laid out in four characters by element, and the predicates that compare
 * atoms and bonds by residue. A padded name is computed, stored on the atom and then recognised
 * again, so the three name functions must agree on one layout. The predicates are also used
 * through copies made by CreateCopy, which the caller owns.
 */
#include "chem/cif/mmcif_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"

namespace QZChem {
namespace {

TEST(MMCIFNamesTest, PadsToFourCharactersAfterTheElementSymbol) {
  const struct {
    unsigned atomicNum;
    const char* name;
    // A one-letter symbol is set off by a blank, so carbon CA gives " CA " while iron FE starts at
    // once. Names of four or more characters stay whole, and atomic numbers 0 and 200 add no
    // blank.
    const char* padded;
  } cases[] = {
      {6, "CA", " CA "},   {6, "C1'", " C1'"}, {26, "FE", "FE  "},  {0, "X", "X   "},
      {6, "HD11", "HD11"}, {6, "LONGER", "LONGER"}, {1, "", "    "}, {200, "Q", "Q   "},
  };
  QZGraphMol mol;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QZAtomBase* atom = mol->NewAtom(c.atomicNum);
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(QZPadPDBAtomName(*atom, c.name), c.padded);
    ASSERT_TRUE(QZSetPaddedAtomName(*atom, c.name));
    EXPECT_STREQ(atom->GetName(), c.padded);
    EXPECT_TRUE(QZHasPaddedAtomName(*atom, c.name));
  }
}

TEST(MMCIFNamesTest, PaddedNameMatchesOnlyTheSameLayout) {
  QZGraphMol mol;
  QZAtomBase* carbon = mol->NewAtom(6);
  // This is the layout of a two-letter symbol, so it doesn't match CA on a carbon atom.
  carbon->SetName("CA  ");
  EXPECT_FALSE(QZHasPaddedAtomName(*carbon, "CA"));
  carbon->SetName(" CA ");
  EXPECT_TRUE(QZHasPaddedAtomName(*carbon, "CA"));
  EXPECT_FALSE(QZHasPaddedAtomName(*carbon, "C"));
}

TEST(MMCIFNamesTest, AtomIsInResidueNeedsResidueData) {
  QZGraphMol mol;
  QZAtomBase* bare = mol->NewAtom(6);
  QZAtomBase* withDefault = mol->NewAtom(6);
  // A default residue set explicitly counts as residue data; the bare atom has none and must not
  // match even a default residue.
  QZAtomSetResidue(*withDefault, QZResidue());
  QZResidue ala;
  ala.SetName("ALA");
  QZAtomBase* inAla = mol->NewAtom(6);
  QZAtomSetResidue(*inAla, ala);

  const QZAtomIsInResidue inDefault{QZResidue()};
  EXPECT_FALSE(inDefault(*bare));
  EXPECT_TRUE(inDefault(*withDefault));
  EXPECT_FALSE(inDefault(*inAla));
  const std::unique_ptr<QZSystem::QZUnaryPredicate<QZAtomBase>> copy(QZAtomIsInResidue(ala).CreateCopy());
  EXPECT_TRUE((*copy)(*inAla));
  EXPECT_FALSE((*copy)(*withDefault));
}

TEST(MMCIFNamesTest, IntraResidueBondComparesBothEnds) {
  QZGraphMol mol;
  QZResidue first;
  first.SetResidueNumber(1);
  QZResidue second;
  second.SetResidueNumber(2);
  QZAtomBase* a = mol->NewAtom(6);
  QZAtomBase* b = mol->NewAtom(6);
  QZAtomBase* c = mol->NewAtom(7);
  QZAtomSetResidue(*a, first);
  QZAtomSetResidue(*b, first);
  QZAtomSetResidue(*c, second);
  const QZBondBase* inside = mol->NewBond(a, b, 1);
  const QZBondBase* across = mol->NewBond(b, c, 1);
  const std::unique_ptr<QZBondPred> intra(QZIsIntraResidueBond().CreateCopy());
  EXPECT_TRUE((*intra)(*inside));
  EXPECT_FALSE((*intra)(*across));
}

}  // namespace
}  // namespace QZChem
