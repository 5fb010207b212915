#include "chem/model/residue_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"

namespace QZChem {
namespace {

struct AtomDef {
  const char* name;
  unsigned atomicNum = 6;
  const char* residue = "ALA";  // null: no residue data
  const char* chain = "A";
  int number = 1;
  char altLoc = ' ';
  bool hetero = false;
};

std::unique_ptr<QZGraphMolecule> Build(const std::vector<AtomDef>& defs) {
  auto mol = std::make_unique<QZGraphMolecule>();
  for (const AtomDef& d : defs) {
    QZAtomBase* atom = mol->NewAtom(d.atomicNum);
    atom->SetName(d.name);
    if (d.residue == nullptr) continue;
    QZResidue r;
    r.SetName(d.residue);
    r.SetChainID(d.chain);
    r.SetResidueNumber(d.number);
    r.SetAltLoc(d.altLoc);
    r.SetHetero(d.hetero);
    QZAtomSetResidue(*atom, r);
  }
  return mol;
}

// The atom names in the molecule's order, each with its alternate location when set.
std::vector<std::string> Names(const QZMolBase& mol) {
  std::vector<std::string> names;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    std::string name = atoms->Target()->GetName();
    if (QZHasResidue(*atoms->Target()) && QZAtomGetResidue(*atoms->Target()).GetAltLoc() != ' ')
      name += QZAtomGetResidue(*atoms->Target()).GetAltLoc();
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> Ordered(const std::vector<AtomDef>& defs) {
  auto mol = Build(defs);
  EXPECT_TRUE(QZOrderAtomsByResidue(*mol));
  return Names(*mol);
}

using Names_ = std::vector<std::string>;

TEST(ResidueOrderTests, AminoAcidAtomsTakeTheStandardOrder) {
  EXPECT_EQ(Ordered({{" CB "}, {" O  ", 8}, {" C  "}, {" CA "}, {" N  ", 7}}),
            (Names_{" N  ", " CA ", " C  ", " O  ", " CB "}));
  // Hydrogens after heavy atoms, hetero atoms after the residue's own; a three-character
  // name counts as padded with a blank.
  EXPECT_EQ(Ordered({{" HA ", 1}, {" OXT", 8, "ALA", "A", 1, ' ', true}, {" CA"}, {" N  ", 7}}),
            (Names_{" N  ", " CA", " HA ", " OXT"}));
}

TEST(ResidueOrderTests, NucleotideAndListedResiduesFollowTheirOrderLists) {
  EXPECT_EQ(Ordered({{" N9 ", 7, "  A"}, {" O5'", 8, "  A"}, {" P  ", 15, "  A"}, {" O3P", 8, "  A"}}),
            (Names_{" O3P", " P  ", " O5'", " N9 "}));
  // Residue order comes first: chain " " after chain "A", then residue numbers.
  EXPECT_EQ(Ordered({{" O  ", 8, "HOH", " ", 1}, {" CA ", 6, "GLY", "A", 2}, {" N  ", 7, "GLY", "A", 2},
                     {" CA ", 6, "ALA", "A", 1}}),
            (Names_{" CA ", " N  ", " CA ", " O  "}));
}

TEST(ResidueOrderTests, AlternateLocationsAndUnknownResidues) {
  EXPECT_EQ(Ordered({{" CB ", 6, "SER", "A", 1, 'B'}, {" CB ", 6, "SER", "A", 1, 'A'}, {" N  ", 7, "SER", "A", 1, 'B'}}),
            (Names_{" N  B", " CB A", " CB B"}));
  // UNL keeps its atoms' order, apart from hydrogens going last.
  EXPECT_EQ(Ordered({{"C2", 6, "UNL"}, {"H1", 1, "UNL"}, {"O9", 8, "UNL"}, {"C1", 6, "UNL"}}),
            (Names_{"C2", "O9", "C1", "H1"}));
}

TEST(ResidueOrderTests, AtomsWithoutResiduesGoLastWithHydrogensAfterHeavyAtoms) {
  EXPECT_EQ(Ordered({{"H1", 1, nullptr}, {"C1", 6, nullptr}, {" CA ", 6}, {"H2", 1, nullptr}, {"O1", 8, nullptr}}),
            (Names_{" CA ", "C1", "O1", "H1", "H2"}));
  // The same with more atoms than the insertion-sort limit: the merge sort is stable too.
  std::vector<AtomDef> many;
  Names_ expected;
  for (int i = 0; i < 40; ++i) many.push_back({i % 2 ? "H" : "C", i % 2 ? 1u : 6u, nullptr});
  for (int i = 0; i < 40; ++i) expected.push_back(i < 20 ? "C" : "H");
  auto mol = Build(many);
  std::vector<QZAtomBase*> before;
  std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) before.push_back(atoms->Target());
  QZOrderAtomsByResidue(*mol);
  EXPECT_EQ(Names(*mol), expected);
  std::vector<QZAtomBase*> after;
  atoms.reset(mol->GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) after.push_back(atoms->Target());
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(after[i], before[2 * i]);
    EXPECT_EQ(after[20 + i], before[2 * i + 1]);
  }
}

TEST(ResidueOrderTests, CompareAtomNames) {
  struct Case {
    const char* residue;
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"ALA", " N  ", " CA ", -1},  {"ALA", " CB ", " O  ", 1},   {"ALA", " CA ", "XX  ", -1},  // unknown last
      {"ALA", " CA", " CA ", 0},    {"UNL", " CB ", " N  ", 0},   {"LIG", "C1", "C2", 0},
      {"  A", " O3P", " P  ", -1},  {" DA", " C1'", " N9 ", -1},  {"ORN", " NE ", " C  ", -1},
      // Character rule: blank fourth character first, then the third, fourth, first and second.
      {"XYZ", " C1 ", " C10", -1},  {"XYZ", " C2 ", " C1 ", 1},   {"XYZ", "1HB ", "2HB ", -1},
      {"XYZ", " CA", " CB", -1},    {"ALA", "Q1  ", "Q2  ", -1},
  };
  for (const Case& c : cases) {
    const int result = QZComparePDBAtomNames(c.residue, c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.residue << " '" << c.a << "' '" << c.b << "'";
  }
}

}  // namespace
}  // namespace QZChem
