#pragma once
// Parsing helpers for the SMILES reader tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/smiles/parse_smiles.h"

namespace QZChem::Testing {

struct Parsed {
  std::unique_ptr<QZGraphMolecule> mol = std::make_unique<QZGraphMolecule>();
  bool ok = false;
  std::string messages;  // what the error handler printed

  std::vector<QZAtomBase*> Atoms() const {
    std::vector<QZAtomBase*> out;
    std::unique_ptr<QZAtomIter> it(mol->GetAtoms());
    for (; it->IsValid(); it->Next()) out.push_back(it->Target());
    return out;
  }
  std::vector<QZBondBase*> Bonds() const {
    std::vector<QZBondBase*> out;
    std::unique_ptr<QZBondIter> it(mol->GetBonds());
    for (; it->IsValid(); it->Next()) out.push_back(it->Target());
    return out;
  }
};

inline Parsed ParseWith(const std::string& text, const QZSmilesParseOptions& options) {
  Parsed parsed;
  testing::internal::CaptureStderr();
  parsed.ok = QZParseSmiles(*parsed.mol, text, &options);
  parsed.messages = testing::internal::GetCapturedStderr();
  return parsed;
}

inline Parsed Parse(const std::string& text) { return ParseWith(text, QZSmilesParseOptions{}); }
inline Parsed ParseStrict(const std::string& text) { return ParseWith(text, QZSmilesParseOptions{false, true}); }
inline Parsed ParseExtended(const std::string& text) {
  return ParseWith(text, QZSmilesParseOptions{false, false, false, true});
}

// The atom's neighbours in its bond order.
inline std::vector<QZAtomBase*> Neighbours(const QZAtomBase& atom) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> it(atom.GetAtoms());
  for (; it->IsValid(); it->Next()) out.push_back(it->Target());
  return out;
}

}  // namespace QZChem::Testing
