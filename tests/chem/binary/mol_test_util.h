#pragma once
// Molecules for the graph-molecule record tests.

#include <string>

#include <gtest/gtest.h>

#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem::Testing {

// A graph molecule read from SMILES.
inline QZGraphMol Smiles(const std::string& text) {
  QZGraphMol mol;
  EXPECT_TRUE(QZReadSmiles(*mol, text)) << text;
  return mol;
}

// Canonical SMILES with stereo and stereo groups: what the round trips compare.
inline std::string Canonical(const QZMolBase& mol) {
  std::string out;
  QZWriteSmiles(out, mol, QZOFlavor::SMI::Default | QZOFlavor::SMI::StereoGroups);
  return out;
}

}  // namespace QZChem::Testing
