/*
 * Checks the text written for one atom or one bond at a time, apart from the walk that writes a
 * whole molecule. Most rows read a SMILES, pick an atom or bond by its index and pass it to
 * QZWriteSmilesAtom or QZWriteSmilesBond with a chosen hydrogen count, mark or direction and
 * flavor. Cases that are easier to set up directly, such as unusual atomic numbers and bond
 * orders, are built by hand. Both writers append to the caller's string, so a string that is used
 * again has to be cleared first.
 */
#include "chem/smiles/smiles_tokens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

// A refused SMILES is recorded as a failure but does not stop the test, which goes on with
// whatever the molecule then holds. The caller must keep the result alive while it uses the atom
// and bond pointers taken from it.
std::unique_ptr<QZGraphMolecule> Read(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  return mol;
}

using Testing::Atoms;
using Testing::Bonds;

// Negative because 0 is a real request: "ClC(F)(Br)C" is written with no hydrogens.
constexpr int kOwn = -1;  // the atom's own implicit hydrogen count

// Brackets are dropped only where the bare symbol gives the same hydrogens back. "[SH](=O)C" has
// bonds adding up to 3, which a reader fills to 4 with one hydrogen, so "S" is enough. "[SH2]=O"
// also has V 4, but its bonds add up to 2, already a normal valence of sulfur, so a bare "S" would
// lose both hydrogens.
TEST(SmilesAtomTokenTest, Table) {
  const struct {
    const char* smiles;
    unsigned atom;
    int hydrogens;
    // 2 gives "@@" and 3 gives "@". A mark that is written also forces the brackets, as "[C@]"
    // shows.
    int mark;
    std::uint32_t flavor;
    const char* token;
  } cases[] = {
      {"c1cc[nH]c1", 3, kOwn, 0, 0, "[nH]"},  // pyrrole nitrogen: V 3, aromatic, one H
      {"c1cc[nH]c1", 3, kOwn, 0, SMI::Kekule, "N"},
      {"c1cc[nH]c1", 0, kOwn, 0, 0, "c"},
      {"c1ccncc1", 3, kOwn, 0, 0, "n"},
      {"C", 0, kOwn, 0, 0, "C"},
      {"C", 0, kOwn, 0, SMI::BracketHydrogens, "[CH4]"},
      {"[13CH4]", 0, kOwn, 0, SMI::Isotopes, "[13CH4]"},
      {"[13CH4]", 0, kOwn, 0, 0, "C"},
      {"[NH4+]", 0, kOwn, 0, 0, "[NH4+]"},
      {"[O-2]", 0, kOwn, 0, 0, "[O-2]"},
      {"[O-]C", 0, kOwn, 0, 0, "[O-]"},
      {"[Fe+2]", 0, kOwn, 0, 0, "[Fe+2]"},
      {"[Fe+]", 0, kOwn, 0, 0, "[Fe+]"},
      {"[Fe]", 0, kOwn, 0, 0, "[Fe]"},
      {"SC", 0, kOwn, 0, 0, "S"},              // sulfur V 2
      {"[SH](=O)C", 0, kOwn, 0, 0, "S"},       // V 4, one H
      {"[SH2]=O", 0, kOwn, 0, 0, "[SH2]"},     // V 4, two H
      {"[SH](C)C", 0, kOwn, 0, 0, "[SH]"},     // V 3
      {"CS(=O)(=O)C", 1, kOwn, 0, 0, "S"},     // V 6
      {"*", 0, kOwn, 0, 0, "*"},
      {"[*H]", 0, kOwn, 0, 0, "[*H]"},
      {"[*:3]", 0, kOwn, 0, SMI::RGroups, "[R3]"},
      {"[*:3]", 0, kOwn, 0, SMI::RGroups | SMI::AtomMaps, "[R3]"},
      {"[*:3]", 0, kOwn, 0, SMI::AtomMaps, "[*:3]"},
      {"[*:3]", 0, kOwn, 0, 0, "*"},
      {"c1cc[se]c1", 3, kOwn, 0, 0, "[se]"},
      {"c1cc[se]c1", 3, kOwn, 0, SMI::Kekule, "[Se]"},
      {"[H]Cl", 0, kOwn, 0, 0, "[H]"},
      {"[H]Cl", 0, 1, 0, 0, "[HH]"},
      {"ClC(F)(Br)C", 1, 0, 3, 0, "[C@]"},
      {"ClC(F)C", 1, 1, 2, 0, "[C@@H]"},
      {"ClCC", 1, 2, 3, 0, "C"},               // two hydrogens: no mark
      {"ClCC", 1, 2, 3, SMI::BracketHydrogens, "[CH2]"},
      {"ClC(F)(Br)C", 1, 0, 8, 0, "C"},        // only 2 and 3 are marks
      {"C", 0, 12, 0, SMI::BracketHydrogens, "[CH12]"},
      {"[CH3:7]C", 0, kOwn, 0, SMI::AtomMaps, "[CH3:7]"},
      {"[CH3:7]C", 0, kOwn, 0, 0, "C"},
      {"[13CH3:7][N+](C)(C)C", 1, kOwn, 0, SMI::Default, "[N+]"},
      {"[13CH3:7][N+](C)(C)C", 0, kOwn, 3, SMI::Default, "[13CH3:7]"},  // a mark is kept off with 3 H
      {"[13CH2:7](F)[N+](C)(C)C", 0, 1, 2, SMI::Default, "[13C@@H:7]"},
      {"N", 0, kOwn, 0, 0, "N"},
      {"[NH2]C", 0, kOwn, 0, 0, "N"},
      {"[NH]C", 0, kOwn, 0, 0, "[NH]"},        // V 2
      {"B(C)(C)C", 0, kOwn, 0, 0, "B"},
      {"[BH2]C", 0, kOwn, 0, 0, "B"},          // V 3
      {"[BH]C", 0, kOwn, 0, 0, "[BH]"},        // V 2
      {"O=P(O)(O)O", 1, kOwn, 0, 0, "P"},      // V 5, no H
      {"[PH2](=O)O", 0, kOwn, 0, 0, "[PH2]"},  // V 5, two H
      {"[IH3]", 0, kOwn, 0, 0, "[IH3]"},
      {"FI(F)F", 1, kOwn, 0, 0, "I"},          // V 3, no H
      {"[Cl-]", 0, kOwn, 0, 0, "[Cl-]"},
  };
  for (const auto& c : cases) {
    auto mol = Read(c.smiles);
    const QZAtomBase& atom = *Atoms(*mol).at(c.atom);
    const unsigned h = c.hydrogens == kOwn ? atom.GetImplicitHCount() : static_cast<unsigned>(c.hydrogens);
    // The leading "x" must survive, which shows that the token is appended and does not replace
    // the text.
    std::string out = "x";
    QZWriteSmilesAtom(out, atom, h, c.mark, c.flavor);
    EXPECT_EQ(out, std::string("x") + c.token) << c.smiles << " atom " << c.atom << " flavor " << c.flavor;
    // Bits from 0x2000 up change nothing.
    std::string high;
    // SMI::All covers the low 13 bits, so a flavor of 0 becomes 0xFFFFE000 here.
    QZWriteSmilesAtom(high, atom, h, c.mark, c.flavor | ~SMI::All);
    EXPECT_EQ(high, c.token) << c.smiles;
  }
}

TEST(SmilesAtomTokenTest, SymbolsBeyondTheTableAndNames) {
  QZGraphMolecule mol;
  // No element symbol exists for 119, so the token falls back to "#" and the number.
  QZAtomBase* heavy = mol.NewAtom(119u);
  QZAtomBase* dummy = mol.NewAtom(0u);
  dummy->SetName("Xx");
  // The same index supplies the 4 of both "[R4]" and "[*:4]"; with flavor 0 neither it nor the
  // name is written.
  dummy->SetMapIdx(4);
  std::string out;
  QZWriteSmilesAtom(out, *heavy, 0, 0, 0);
  EXPECT_EQ(out, "[#119]");
  heavy->SetAromatic(true);  // such symbols are never aromatic
  out.clear();
  QZWriteSmilesAtom(out, *heavy, 0, 0, 0);
  EXPECT_EQ(out, "[#119]");
  const struct {
    std::uint32_t flavor;
    const char* token;
  } dummies[] = {
      {SMI::DummyAtomNames, "[Xx]"},
      {SMI::DummyAtomNames | SMI::RGroups, "[R4]"},  // the R-group form wins
      {SMI::AtomMaps, "[*:4]"},
      {0, "*"},
  };
  for (const auto& d : dummies) {
    out.clear();
    QZWriteSmilesAtom(out, *dummy, 0, 0, d.flavor);
    EXPECT_EQ(out, d.token) << d.flavor;
  }
}

// An omitted symbol between aromatic ring atoms would be read as an aromatic bond, so a single
// ring bond there needs its "-". Under Kekule the atoms are upper case and an omitted bond is
// single, so the "-" goes away.
TEST(SmilesBondTokenTest, Table) {
  const struct {
    const char* smiles;
    // The indexes fit a ring bond being counted where its digit opens. In "c1ccc2c(c1)-c1ccccc1-2"
    // the ring bond of digit 1 is 0, the next three bonds are 1 to 3, and bond 4 is the one closed
    // by "-2".
    unsigned bond;
    // -1 is no direction, 1 writes a backslash and 2 a slash.
    int direction;
    std::uint32_t flavor;
    const char* symbol;
  } cases[] = {
      {"CC", 0, -1, 0, ""},
      {"CC", 0, -1, SMI::ExplicitBonds, "-"},
      {"C=C", 0, -1, 0, "="},
      {"C#C", 0, -1, 0, "#"},
      {"C=C", 0, 2, 0, "/"},   // a direction wins over the order
      {"CC", 0, 1, 0, "\\"},
      {"c1ccccc1", 1, -1, 0, ""},
      {"c1ccccc1", 1, -1, SMI::ExplicitBonds, ":"},
      {"c1ccccc1", 1, 2, 0, "/"},  // a direction even on an aromatic bond
      {"c1ccccc1", 0, -1, SMI::Kekule, "="},
      {"c1ccccc1", 1, -1, SMI::Kekule, ""},
      {"c1ccccc1", 1, -1, SMI::Kekule | SMI::ExplicitBonds, "-"},
      {"c1ccccc1-c1ccccc1", 6, -1, 0, ""},            // the biphenyl link
      {"c1ccccc1-c1ccccc1", 6, -1, SMI::ExplicitBonds, "-"},
      {"c1ccc2c(c1)-c1ccccc1-2", 4, -1, 0, "-"},      // a non-aromatic ring bond between aromatic atoms
      {"c1ccc2c(c1)-c1ccccc1-2", 4, -1, SMI::Kekule, ""},
      {"c1ccccc1C", 6, -1, 0, ""},                    // single bond to a non-aromatic atom
  };
  for (const auto& c : cases) {
    auto mol = Read(c.smiles);
    std::string out;
    QZWriteSmilesBond(out, *Bonds(*mol).at(c.bond), c.direction, c.flavor);
    EXPECT_EQ(out, c.symbol) << c.smiles << " bond " << c.bond << " flavor " << c.flavor;
  }
}

TEST(SmilesBondTokenTest, OrdersAndAromaticChainAtoms) {
  QZGraphMolecule mol;
  QZAtomBase* a = mol.NewAtom(6u);
  QZAtomBase* b = mol.NewAtom(6u);
  QZBondBase* bond = mol.NewBond(a, b, 4);
  std::string out;
  QZWriteSmilesBond(out, *bond, -1, 0);
  EXPECT_EQ(out, "$");
  // Orders without a symbol add nothing to the text.
  for (unsigned order : {0u, 5u, 9u}) {
    bond->SetOrder(order);
    out.clear();
    QZWriteSmilesBond(out, *bond, -1, 0);
    EXPECT_EQ(out, "") << order;
  }
  // Two aromatic atoms that are in no ring: "-".
  bond->SetOrder(1);
  // Only the atoms become aromatic, not the bond. The biphenyl link in the table is also a single
  // bond between aromatic atoms but is written as nothing, so here the missing ring brings out the
  // "-".
  a->SetAromatic(true);
  b->SetAromatic(true);
  out.clear();
  QZWriteSmilesBond(out, *bond, -1, 0);
  EXPECT_EQ(out, "-");
}

}  // namespace
}  // namespace QZChem
