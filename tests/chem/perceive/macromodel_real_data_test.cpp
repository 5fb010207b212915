// MacroModel atom types of rdkit-data molecules with every hydrogen explicit, against
// Open Babel's MacroModel writer (tests/data/make_macromodel_fixture.py).

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/macromodel_types.h"

namespace QZChem {
namespace {

// Rebuilds the fixture's molecules as graphs, assigns atom types to them and compares each atom's
// type with the one recorded for it. Mismatches are grouped by Kind and checked against
// kKnownDifferences in both directions: a group missing from the table fails, and so does a table
// entry that no atom shows. Atom order ties the data together, because bonds name their ends by
// position and the same position pairs a built atom with its recorded type.
struct FixtureAtom {
  unsigned z;
  int charge;
  bool aromatic;
  int openBabel;
};

// The ends a and b are zero-based positions in the atom list of the same molecule.
struct FixtureBond {
  unsigned a, b, order;
  bool aromatic;
};

struct FixtureMol {
  std::string name;
  std::vector<FixtureAtom> atoms;
  std::vector<FixtureBond> bonds;
};

// An M line starts a molecule; the A and B lines after it append to out.back(), so an M line has
// to come first. A file that cannot be opened gives an empty vector, which the molecule count in
// the test catches.
std::vector<FixtureMol> ReadFixture() {
  std::ifstream in(QZ_TEST_DATA_DIR "/macromodel_openbabel.txt");
  std::vector<FixtureMol> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Skips the tag letter and its separator. A line holding the tag alone would make substr
    // throw.
    std::istringstream fields(line.substr(2));
    if (line[0] == 'M') {
      out.emplace_back();
      fields >> out.back().name;
    } else if (line[0] == 'A') {
      FixtureAtom a;
      int aromatic;
      // One line may carry many atoms, four numbers each, and reading ends at the first incomplete
      // group. The flag is read as an int because extraction into a bool fails on values other
      // than 0 and 1.
      while (fields >> a.z >> a.charge >> aromatic >> a.openBabel) {
        a.aromatic = aromatic != 0;
        out.back().atoms.push_back(a);
      }
    } else if (line[0] == 'B') {
      FixtureBond b;
      int aromatic;
      while (fields >> b.a >> b.b >> b.order >> aromatic) {
        b.aromatic = aromatic != 0;
        out.back().bonds.push_back(b);
      }
    }
  }
  return out;
}

// (element, aromatic, our type, Open Babel's type)
using Kind = std::tuple<unsigned, bool, int, int>;

// The kinds of difference, each with what makes it. Open Babel types from its own
// perception of charged groups and resonance; the table here reads the formal charges
// and bonds as they stand.
const std::map<Kind, std::string> kKnownDifferences = {
    {{6, false, 2, 11}, "guanidine carbon: Open Babel types a neutral guanidine as guanidinium (C+)"},
    {{7, false, 25, 35}, "guanidine nitrogen: Open Babel's guanidinium type; here an N next to a double bond"},
    {{7, false, 25, 26}, "sulfonamide nitrogen: its neighbour S has double bonds, so it is unsaturated here"},
    {{7, false, 31, 25}, "nitro nitrogen: N+ with a double bond here (31), Open Babel's neutral sp2 type (25)"},
    {{7, false, 32, 26}, "amine oxide nitrogen: N+ without double bonds or hydrogens here (32), Open Babel 26"},
    {{8, false, 18, 20}, "nitro and carboxylate O-: 18 by the formal charge here, Open Babel's resonance type 20"},
    {{8, false, 16, 15}, "oxime oxygen (C=N-O-H): two bonds and no implicit hydrogen make 16 here, Open Babel 15"},
    {{8, true, 16, 15}, "aromatic ring oxygen (pyrone, xanthene): two bonds and no hydrogen make 16 here"},
    {{8, false, 20, 15}, "O+ of a carbonyl bound to a metal: 20 by the charge here, Open Babel's carbonyl 15"},
    {{16, false, 101, 49}, "thiocarbonyl sulfur: one bond and no hydrogen make 101 here, Open Babel 49"},
    {{29, false, 0, 62}, "copper: no MacroModel type here, Open Babel's catch-all 62"},
    {{34, false, 0, 62}, "selenium: no MacroModel type here, Open Babel's catch-all 62"},
};

TEST(MacroModelRealDataTests, TypesAsOpenBabelWritesThem) {
  const std::vector<FixtureMol> molecules = ReadFixture();
  // Stops here on a short or absent fixture, since the comparisons below would then run over too
  // few atoms to mean much.
  ASSERT_EQ(molecules.size(), 600u);
  std::map<Kind, unsigned> differences;
  std::map<Kind, std::string> firstSeen;
  std::map<int, unsigned> sameByType;
  unsigned atoms = 0, same = 0;
  for (const FixtureMol& m : molecules) {
    QZGraphMolecule mol;
    std::vector<QZAtomBase*> made;
    for (const FixtureAtom& a : m.atoms) {
      QZAtomBase* atom = mol.NewAtom(a.z);
      atom->SetFormalCharge(a.charge);
      atom->SetAromatic(a.aromatic);
      made.push_back(atom);
    }
    // Needs all atoms in place first, as a bond may name any of them; at() throws on a position
    // outside the molecule.
    for (const FixtureBond& b : m.bonds) mol.NewBond(made.at(b.a), made.at(b.b), b.order)->SetAromatic(b.aromatic);
    // Runs once charges, orders and flags are all set, because the types are derived from them.
    QZAssignMacroModelTypes(mol);
    for (std::size_t i = 0; i < made.size(); ++i) {
      ++atoms;
      const int ours = made[i]->GetIntType();
      const int theirs = m.atoms[i].openBabel;
      if (ours == theirs) {
        ++same;
        ++sameByType[ours];
        continue;
      }
      const Kind kind{m.atoms[i].z, m.atoms[i].aromatic, ours, theirs};
      // operator[] creates a missing count as 0, so only the first atom of a kind passes the test
      // and its place is kept as the example to look up.
      if (differences[kind]++ == 0) firstSeen[kind] = m.name + " atom " + std::to_string(i);
    }
  }
  for (const auto& [kind, count] : differences) {
    const auto [z, aromatic, ours, theirs] = kind;
    const auto known = kKnownDifferences.find(kind);
    // EXPECT rather than ASSERT, so that one run reports every unlisted kind.
    EXPECT_NE(known, kKnownDifferences.end()) << "element " << z << (aromatic ? " (aromatic)" : "") << ": " << ours
                                              << " here, " << theirs << " in Open Babel, " << count << " atoms, first "
                                              << firstSeen[kind];
    std::cout << count << " x element " << z << ": " << ours << " here, " << theirs << " in Open Babel ("
              << firstSeen[kind] << "): " << (known != kKnownDifferences.end() ? known->second : "UNLISTED") << "\n";
  }
  // Keeps the table from outliving its reasons: an entry left in place could later hide a
  // difference that comes back.
  for (const auto& [kind, reason] : kKnownDifferences)
    if (!differences.count(kind)) ADD_FAILURE() << reason << ": no longer seen, drop it";
  // Measured when written: a drop is a regression.
  EXPECT_GE(same, 19223u);
  std::cout << same << " of " << atoms << " atoms typed as Open Babel types them; types in common:";
  for (const auto& [type, count] : sameByType) std::cout << " " << type;
  std::cout << "\n";
}

}  // namespace
}  // namespace QZChem
