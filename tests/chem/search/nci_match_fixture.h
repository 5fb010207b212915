/*
 * Loads a text fixture of molecules and expected match counts into memory for matcher tests. The
 * first character of each line selects its meaning: Q adds a query, M opens a molecule, and A, B
 * and C fill the atoms, bonds and counts of the molecule opened last. The order of lines therefore
 * matters: M must come before its A, B and C lines, and atoms before the bonds that index them.
 */
#pragma once
// The matcher fixture of real molecules: graphs of the first NCI molecules of rdkit-data
// with the match counts, unique and all mappings, that RDKit finds for simple queries
// (tests/data/nci_matches.txt, made by tests/data/make_match_fixture.py).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"

namespace QZChem::Testing {

struct FixtureMol {
  std::unique_ptr<QZGraphMolecule> mol;
  std::vector<unsigned> counts;  // per query: unique, all
};

// Skips the tag letter and its separator; a line shorter than two characters makes substr throw.
// Reading stops at the first token that is not a number.
inline std::vector<unsigned> Numbers(const std::string& line) {
  std::istringstream in(line.substr(2));
  std::vector<unsigned> out;
  int v = 0;
  while (in >> v) out.push_back(static_cast<unsigned>(v));
  return out;
}

inline std::vector<int> SignedNumbers(const std::string& line) {
  std::istringstream in(line.substr(2));
  std::vector<int> out;
  int v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

// Appends to both vectors without clearing them. ASSERT and FAIL leave only this function, so a
// caller has to check for a fatal failure before using the result.
inline void ReadFixture(std::vector<std::string>& queries, std::vector<FixtureMol>& mols) {
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/nci_matches.txt");
  ASSERT_TRUE(in) << "missing fixture";
  std::string line;
  std::vector<QZAtomBase*> atoms;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    switch (line[0]) {
      case 'Q':
        queries.push_back(line.substr(2));
        break;
      case 'M':
        mols.push_back({std::make_unique<QZGraphMolecule>(), {}});
        atoms.clear();
        break;
      case 'A': {
        const std::vector<int> v = SignedNumbers(line);
        // Each atom takes four numbers: element, charge, implicit hydrogens, aromatic flag. An
        // incomplete group at the end is ignored.
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
          QZAtomBase* atom = mols.back().mol->NewAtom(static_cast<unsigned>(v[i]));
          atom->SetFormalCharge(v[i + 1]);
          atom->SetImplicitHCount(static_cast<unsigned>(v[i + 2]));
          atom->SetAromatic(v[i + 3] != 0);
          atoms.push_back(atom);
        }
        break;
      }
      case 'B': {
        const std::vector<unsigned> v = Numbers(line);
        // Each bond takes two atom positions, an order and an aromatic flag. The positions count
        // from 0 within the current molecule, and at() throws on one that is out of range.
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
          QZBondBase* bond = mols.back().mol->NewBond(atoms.at(v[i]), atoms.at(v[i + 1]), v[i + 2]);
          bond->SetAromatic(v[i + 3] != 0);
        }
        // Ring flags depend on the bonds, so they are set only after the whole line is read.
        QZAssignRingFlags(*mols.back().mol);
        break;
      }
      case 'C':
        mols.back().counts = Numbers(line);
        break;
      default:
        FAIL() << "bad fixture line " << line;
    }
  }
}

}  // namespace QZChem::Testing
