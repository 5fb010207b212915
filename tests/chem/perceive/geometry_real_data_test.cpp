// Perception from coordinates on real molecules and proteins of rdkit-data, against the
// files' own bonds and Open Babel's answers (tests/data/make_geometry_fixture.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "chem/perceive/bond_orders_3d.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/placed_mol.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/sd_fixture.h"

namespace QZChem {
namespace {

using Pair = std::pair<unsigned, unsigned>;
using Testing::ReadSdFixture;
using Testing::SdMolecule;

// Molecules whose file bond orders Open Babel reproduces and this perception does not,
// each with the rule that makes the difference (tests/data/geometry_sd_known.txt).
std::map<std::string, std::string> ReadKnownDifferences() {
  std::ifstream in(QZ_TEST_DATA_DIR "/geometry_sd_known.txt");
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    out[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return out;
}

std::set<Pair> PairsOf(const QZMolBase& mol) {
  std::set<Pair> out;
  for (const auto& t : Testing::BondTriples(mol)) out.insert({t[0], t[1]});
  return out;
}

// The file's orders up to the choice of Kekulé structure (as the fixture script judges
// Open Babel): non-aromatic bonds equal, aromatic bonds 1 or 2 with as many double bonds
// at every atom as the file has.
bool KekuleRight(const SdMolecule& file, const QZMolBase& mol) {
  std::map<unsigned, int> balance;
  for (const auto& t : Testing::BondTriples(mol)) {
    const auto it = file.bonds.find({t[0], t[1]});
    if (it == file.bonds.end()) return false;
    const auto [order, aromatic] = it->second;
    if (!aromatic) {
      if (t[2] != order) return false;
      continue;
    }
    if (t[2] != 1 && t[2] != 2) return false;
    for (unsigned atom : {t[0], t[1]}) balance[atom] += (t[2] == 2) - (order == 2);
  }
  return std::all_of(balance.begin(), balance.end(), [](const auto& b) { return b.second == 0; });
}

TEST(GeometryRealDataTests, SdMoleculesGetTheirBondsBackAndMostBondOrders) {
  const std::vector<SdMolecule> molecules = ReadSdFixture();
  ASSERT_EQ(molecules.size(), 575u);
  const std::map<std::string, std::string> known = ReadKnownDifferences();
  unsigned ours = 0, openBabel = 0;
  unsigned aromaticBoth = 0, aromaticFileOnly = 0, aromaticOursOnly = 0;
  unsigned charged = 0, sameCharges = 0;
  std::set<std::string> missing;
  for (const SdMolecule& file : molecules) {
    auto mol = file.BareAtoms();
    const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
    QZDetermineConnectivity(*mol, true);
    std::set<Pair> filePairs;
    for (const auto& b : file.bonds) filePairs.insert(b.first);
    EXPECT_EQ(PairsOf(*mol), filePairs) << file.name;
    QZAssignRingFlags(*mol);
    QZAssignBondOrdersFromGeometry(*mol);
    const bool right = KekuleRight(file, *mol);
    ours += right;
    for (const auto& [pair, value] : file.bonds) {
      const bool flagged = mol->GetBond(atoms[pair.first], atoms[pair.second])->IsAromatic();
      aromaticBoth += value.second && flagged;
      aromaticFileOnly += value.second && !flagged;
      aromaticOursOnly += !value.second && flagged;
    }
    if (right && file.hydrogens) {
      QZAssignFormalChargesFromValence(*mol);
      ++charged;
      bool same = true;
      for (const QZAtomBase* atom : atoms) {
        const auto it = file.charges.find(atom->GetIdx());
        same &= atom->GetFormalCharge() == (it == file.charges.end() ? 0 : it->second);
      }
      sameCharges += same;
    }
    openBabel += file.openBabelRight;
    if (file.openBabelRight && !right && !known.count(file.name)) missing.insert(file.name);
    if (right && known.count(file.name)) ADD_FAILURE() << file.name << " is right now: drop it from the known list";
  }
  std::string names;
  for (const std::string& n : missing) names += " " + n;
  EXPECT_TRUE(missing.empty()) << missing.size() << " molecules Open Babel gets right and we do not:" << names;
  // Measured when these checks were written: a drop is a regression.
  EXPECT_GE(ours, 507u);
  EXPECT_GE(aromaticBoth, 8094u);
  EXPECT_LE(aromaticFileOnly + aromaticOursOnly, 28u);
  EXPECT_EQ(sameCharges, charged);
  std::cout << "bond orders as in the file: " << ours << " of " << molecules.size() << " (Open Babel " << openBabel
            << ")\naromatic bonds: " << aromaticBoth << " as in the file, " << aromaticFileOnly << " only there, "
            << aromaticOursOnly << " only here\nformal charges as in the file: " << sameCharges << " of " << charged
            << " molecules with hydrogens and right bond orders\n";
}


struct PdbAtom {
  unsigned element;
  std::array<double, 3> xyz;
  std::string name;  // four characters
  char altLoc;
  std::string residue;  // three characters
  std::string chain;
  int number;
  char insertCode;
  bool hetero;
};

struct PdbStructure {
  std::string name;
  std::vector<PdbAtom> atoms;
  std::set<Pair> openBabelBonds;

  std::unique_ptr<QZGraphMolecule> Build() const {
    auto mol = std::make_unique<QZGraphMolecule>();
    for (const PdbAtom& a : atoms) {
      QZAtomBase* atom = Testing::AddAtom(*mol, a.element, a.xyz);
      QZResidue r = Testing::MakeResidue(a.residue, a.number, a.altLoc, a.chain);
      r.SetInsertCode(a.insertCode);
      r.SetHetero(a.hetero);
      Testing::SetResidue(atom, r, a.name.c_str());
    }
    mol->SetDimension(3);
    return mol;
  }
};

// A field between single quotes (names with blanks); '_' stands for a blank elsewhere.
std::string Quoted(std::istream& in) {
  std::string out;
  in >> std::ws;
  in.get();
  std::getline(in, out, '\'');
  return out;
}

char Blank(const std::string& field) { return field == "_" ? ' ' : field[0]; }

std::vector<PdbStructure> ReadPdbFixture() {
  std::ifstream in(QZ_TEST_DATA_DIR "/geometry_pdb.txt");
  std::vector<PdbStructure> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    if (line[0] == 'P') {
      out.emplace_back();
      std::string tag;
      fields >> tag >> out.back().name;
    } else if (line[0] == 'C') {
      std::string tag;
      fields >> tag;
      for (unsigned a, b; fields >> a >> b;) out.back().openBabelBonds.insert({a, b});
    } else {
      PdbAtom a;
      std::string alt, chain, icode;
      int het;
      fields >> a.element >> a.xyz[0] >> a.xyz[1] >> a.xyz[2];
      a.name = Quoted(fields);
      fields >> alt;
      a.residue = Quoted(fields);
      fields >> chain >> a.number >> icode >> het;
      a.altLoc = Blank(alt);
      a.chain = std::string(1, Blank(chain));
      a.insertCode = Blank(icode);
      a.hetero = het != 0;
      out.back().atoms.push_back(a);
    }
  }
  return out;
}

bool IsWater(const PdbAtom& a) { return a.residue == "HOH"; }

bool SameResidue(const PdbAtom& a, const PdbAtom& b) {
  return a.residue == b.residue && a.number == b.number && a.chain == b.chain && a.insertCode == b.insertCode;
}

double Distance(const PdbAtom& a, const PdbAtom& b) {
  return std::hypot(a.xyz[0] - b.xyz[0], a.xyz[1] - b.xyz[1], a.xyz[2] - b.xyz[2]);
}

// Bonds where the two perceptions part on purpose, beyond the rules the test recognises
// by itself: an oxygen that clashes with an arginine nitrogen (1.0 A) and a further atom
// has more bonds than an oxygen may, and the bonds to the other residue go.
const std::set<std::string> kKnownProteinDifferences = {
    "5dt0 ARG180 NH1 GLU183 OE1",
};

TEST(GeometryRealDataTests, ProteinsKeepResiduesWatersAndLocationsApart) {
  const std::vector<PdbStructure> structures = ReadPdbFixture();
  ASSERT_EQ(structures.size(), 4u);
  for (const PdbStructure& s : structures) {
    auto mol = s.Build();
    QZDetermineConnectivity(*mol, true);
    const std::set<Pair> ours = PairsOf(*mol);
    const std::vector<PdbAtom>& atoms = s.atoms;

    // Every peptide bond: C of one amino acid to N of the next in its chain, when close.
    unsigned peptides = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      if (atoms[i].name != " C  " || atoms[i].hetero) continue;
      for (std::size_t j = 0; j < atoms.size(); ++j) {
        const PdbAtom& n = atoms[j];
        if (n.name != " N  " || n.hetero || n.chain != atoms[i].chain || n.number != atoms[i].number + 1) continue;
        if (atoms[i].altLoc != ' ' && n.altLoc != ' ' && atoms[i].altLoc != n.altLoc) continue;
        if (Distance(atoms[i], n) > 2.0) continue;
        ++peptides;
        EXPECT_TRUE(ours.count({std::min(i, j), std::max(i, j)})) << s.name << " peptide bond " << atoms[i].number;
      }
    }
    EXPECT_GT(peptides, 200u) << s.name;

    // No water bonded outside itself, no bond between locations A and B.
    for (const Pair& p : ours) {
      const PdbAtom& a = atoms[p.first];
      const PdbAtom& b = atoms[p.second];
      if (IsWater(a) || IsWater(b)) {
        EXPECT_TRUE(SameResidue(a, b)) << s.name << " water bonded to " << b.residue;
      }
      if (a.altLoc != ' ' && b.altLoc != ' ') {
        EXPECT_EQ(a.altLoc, b.altLoc) << s.name << " " << a.number;
      }
    }

    // The bonds equal ConnectTheDots' but where a residue rule applies: its bonds between
    // locations A and B or to a water, and what its valence pruning does around them.
    std::vector<unsigned> crowded(atoms.size(), 0);
    const auto mark = [&](const std::set<Pair>& bonds) {
      for (const auto& [x, y] : bonds) {
        if (atoms[y].altLoc != ' ' || IsWater(atoms[y])) crowded[x] = 1;
        if (atoms[x].altLoc != ' ' || IsWater(atoms[x])) crowded[y] = 1;
      }
    };
    mark(ours);
    mark(s.openBabelBonds);
    std::vector<Pair> difference;
    std::set_symmetric_difference(ours.begin(), ours.end(), s.openBabelBonds.begin(), s.openBabelBonds.end(),
                                  std::back_inserter(difference));
    unsigned explained = 0;
    for (const Pair& p : difference) {
      const PdbAtom& a = atoms[p.first];
      const PdbAtom& b = atoms[p.second];
      const std::string key = s.name + " " + a.residue + std::to_string(a.number) + " " + a.name.substr(1, 3) + " " +
                              b.residue + std::to_string(b.number) + " " + b.name.substr(1, 3);
      const bool locations = a.altLoc != ' ' && b.altLoc != ' ' && a.altLoc != b.altLoc;
      const bool water = (IsWater(a) || IsWater(b)) && !SameResidue(a, b);
      const bool alternate = a.altLoc != ' ' || b.altLoc != ' ' || crowded[p.first] || crowded[p.second];
      const bool listed = kKnownProteinDifferences.count(key) > 0;
      EXPECT_TRUE(locations || water || alternate || listed) << key << (ours.count(p) ? " only here" : " only in Open Babel");
      explained += locations || water || alternate || listed;
    }
    std::cout << s.name << ": " << ours.size() << " bonds, " << difference.size() << " differ from ConnectTheDots ("
              << explained << " by residue rules)\n";
  }
}

}  // namespace
}  // namespace QZChem
