// The database molecule, kind 2: a graph molecule that can keep itself as its binary
// image.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/binary/db_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"
#include "system/error_capture.h"

namespace QZChem::Testing {
namespace {

std::unique_ptr<QZDBMolecule> NewDB() {
  std::unique_ptr<QZMolBase> mol(QZNewMol(2));
  EXPECT_EQ(mol->GetTypeId(), QZDBMolecule::TypeId());
  return std::unique_ptr<QZDBMolecule>(static_cast<QZDBMolecule*>(mol.release()));
}

// A database copy of the SMILES, with 3D coordinates and a title.
std::unique_ptr<QZDBMolecule> DBFromSmiles(const std::string& smiles, const std::string& title = "t") {
  QZGraphMol source = Smiles(smiles);
  std::vector<float> xyz(3 * source->GetMaxAtomIdx());
  for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = 0.25f * static_cast<float>(i) - 1.5f;
  source->SetCoords(xyz.data());
  source->SetDimension(3);
  source->SetTitle(title);
  std::unique_ptr<QZMolBase> mol(QZNewMolCopy(*source, 2));
  EXPECT_EQ(mol->GetTypeId(), QZDBMolecule::TypeId());
  return std::unique_ptr<QZDBMolecule>(static_cast<QZDBMolecule*>(mol.release()));
}

std::vector<float> Coords(const QZMolBase& mol) {
  std::vector<float> xyz(3 * mol.GetMaxAtomIdx());
  mol.GetCoords(xyz.data());
  return xyz;
}

TEST(DBMolTests, NewIsAnEmptyUncompressedMolecule) {
  auto mol = NewDB();
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_FALSE(mol->IsModified());
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_TRUE(mol->GetImage().empty());
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMolBase>));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZSystem::QZBase>));
  EXPECT_FALSE(mol->IsOfType(QZGraphMolecule::TypeId()));
  EXPECT_NE(QZDBMolecule::TypeId(), QZGraphMolecule::TypeId());
}

TEST(DBMolTests, CompressAndUnCompressGiveTheSameMolecule) {
  auto mol = DBFromSmiles("C[C@H](N)C(=O)O.[Na+]", "alanine");
  EXPECT_TRUE(mol->IsModified());
  const std::string smiles = Canonical(*mol);
  const std::vector<float> xyz = Coords(*mol);
  ASSERT_TRUE(mol->Compress());
  EXPECT_TRUE(mol->IsCompressed());
  EXPECT_FALSE(mol->GetImage().empty());
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_FALSE(mol->IsCompressed());
  EXPECT_FALSE(mol->IsModified());
  EXPECT_EQ(Canonical(*mol), smiles);
  EXPECT_EQ(Coords(*mol), xyz);
  EXPECT_STREQ(mol->GetTitle(), "alanine");
  EXPECT_EQ(mol->GetDimension(), 3u);
}

}  // namespace
}  // namespace QZChem::Testing
