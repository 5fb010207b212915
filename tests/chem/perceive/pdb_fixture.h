#pragma once
// The protein atoms of tests/data/geometry_pdb.txt (tests/data/make_geometry_fixture.py):
// the ATOM/HETATM records of the first model of rdkit-data PDB files with their residue
// fields, and the bonds Open Babel's ConnectTheDots makes on them.

#include <array>
#include <fstream>
#include <istream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "chem/perceive/placed_mol.h"

namespace QZChem::Testing {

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
  std::set<std::pair<unsigned, unsigned>> openBabelBonds;

  std::unique_ptr<QZGraphMolecule> Build() const {
    auto mol = std::make_unique<QZGraphMolecule>();
    for (const PdbAtom& a : atoms) {
      QZAtomBase* atom = AddAtom(*mol, a.element, a.xyz);
      QZResidue r = MakeResidue(a.residue, a.number, a.altLoc, a.chain);
      r.SetInsertCode(a.insertCode);
      r.SetHetero(a.hetero);
      SetResidue(atom, r, a.name.c_str());
    }
    mol->SetDimension(3);
    return mol;
  }
};

// A field between single quotes (names with blanks); '_' stands for a blank elsewhere.
inline std::string Quoted(std::istream& in) {
  std::string out;
  in >> std::ws;
  in.get();
  std::getline(in, out, '\'');
  return out;
}

inline char Blank(const std::string& field) { return field == "_" ? ' ' : field[0]; }

inline std::vector<PdbStructure> ReadPdbFixture() {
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

}  // namespace QZChem::Testing
