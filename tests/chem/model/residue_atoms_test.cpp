// The atoms of a residue by flood fill over bonds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/residue.h"
#include "chem/model/residue_atoms.h"

namespace QZChem {
namespace {

void SetResidue(QZAtomBase* atom, const char* name, int number) {
  QZResidue residue;
  residue.SetName(name);
  residue.SetResidueNumber(number);
  QZAtomSetResidue(*atom, residue);
}

// Residue A (atoms 0-2 and 5), B (3-4): 0-1-2-3-4-5, so atom 5 of A hangs on B; atom 6 of
// A has no bonds; atom 7 has no residue data.
std::unique_ptr<QZGraphMolecule> SplitResidue() {
  auto mol = Testing::BuildMol({7, 6, 6, 7, 6, 6, 8, 8}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  for (unsigned i : {0, 1, 2, 5, 6}) SetResidue(atoms[i], "ALA", 1);
  for (unsigned i : {3, 4}) SetResidue(atoms[i], "GLY", 2);
  return mol;
}

std::vector<unsigned> Indices(const std::vector<QZAtomBase*>& atoms) {
  std::vector<unsigned> out;
  for (const QZAtomBase* atom : atoms) out.push_back(atom->GetIdx());
  return out;
}

TEST(ResidueAtomsTests, FloodFillStaysInsideTheResidue) {
  auto mol = SplitResidue();
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  std::vector<QZAtomBase*> out = {atoms[7]};  // emptied first
  EXPECT_TRUE(QZFloodFillResidue(*atoms[1], out));
  EXPECT_EQ(Indices(out), (std::vector<unsigned>{1, 0, 2}));  // breadth first from the start
  EXPECT_TRUE(QZFloodFillResidue(*atoms[5], out));
  EXPECT_EQ(Indices(out), (std::vector<unsigned>{5}));  // reached only through GLY
  EXPECT_TRUE(QZFloodFillResidue(*atoms[4], out));
  EXPECT_EQ(Indices(out), (std::vector<unsigned>{4, 3}));
  EXPECT_TRUE(QZFloodFillResidue(*atoms[7], out));  // the default residue: itself
  EXPECT_EQ(Indices(out), (std::vector<unsigned>{7}));
}

TEST(ResidueAtomsTests, ConnectedResidueAtomsIterator) {
  auto mol = SplitResidue();
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  EXPECT_EQ(Indices(Testing::Drain(QZGetResidueAtomsImpl(*atoms[2], 6))), (std::vector<unsigned>{2, 1, 0}));
  EXPECT_EQ(Indices(Testing::Drain(QZGetResidueAtomsImpl(*atoms[6], 15))), (std::vector<unsigned>{6}));
  // The scanning form: every atom of the residue in molecule order.
  EXPECT_EQ(Indices(Testing::Drain(QZGetResidueAtomsImpl(*atoms[2], 4))), (std::vector<unsigned>{0, 1, 2, 5, 6}));
}

}  // namespace
}  // namespace QZChem
