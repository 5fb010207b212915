#pragma once
// PDB lines and molecules for the PDB reader and writer tests.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chem/formats/pdb_reader.h"
#include "chem/io/mol_istream.h"
#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"

namespace QZChem::Testing {

struct PDBAtom {
  int serial = 1;
  const char* name = " CA ";
  const char* residue = "ALA";
  char chain = 'A';
  int number = 1;
  double x = 0.0, y = 0.0, z = 0.0;
  char altLoc = ' ';
  const char* element = " C";
  bool hetero = false;
  const char* charge = "  ";
};

// A full 80-column ATOM or HETATM line.
inline std::string AtomLine(const PDBAtom& a) {
  char line[160];
  std::snprintf(line, sizeof line, "%s%5d %-4s%c%-3s %c%4d    %8.3f%8.3f%8.3f  1.00 20.00          %2s%2s",
                a.hetero ? "HETATM" : "ATOM  ", a.serial, a.name, a.altLoc, a.residue, a.chain, a.number, a.x, a.y,
                a.z, a.element, a.charge);
  return line;
}

// Every molecule the text gives, one reader call each, until a call returns false.
inline std::vector<std::unique_ptr<QZGraphMolecule>> ReadAll(const std::string& text, unsigned flavor) {
  qzmolistream in;
  in.openstring(text);
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  for (;;) {
    auto mol = std::make_unique<QZGraphMolecule>();
    if (!QZReadPDBMolecule(in, *mol, flavor)) break;
    mols.push_back(std::move(mol));
  }
  return mols;
}

inline std::unique_ptr<QZGraphMolecule> ReadOne(const std::string& text, unsigned flavor) {
  auto mols = ReadAll(text, flavor);
  return mols.empty() ? nullptr : std::move(mols.front());
}

inline std::vector<QZAtomBase*> AtomsOf(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

}  // namespace QZChem::Testing
