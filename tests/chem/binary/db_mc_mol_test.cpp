// The database multi-conformer molecule, kind 5.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/binary/db_mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "mc_mol_test_util.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"

namespace QZChem::Testing {
namespace {

// The SD pairs of an object: tag id and text, in order.
std::vector<std::pair<unsigned, std::string>> SDPairs(const QZSystem::QZBase& object) {
  std::vector<std::pair<unsigned, std::string>> pairs;
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(QZGetSDDataPairs(object));
  for (; it->IsValid(); it->Next())
    pairs.emplace_back(it->Target()->GetTag(),
                       static_cast<const QZSystem::QZBaseDataT<std::string>*>(it->Target())->GetValue());
  return pairs;
}

std::unique_ptr<QZDBMCMolTmplt> AsDB(QZMCMolBase* mol) {
  EXPECT_EQ(mol->GetTypeId(), QZDBMCMolTmplt::TypeId());
  return std::unique_ptr<QZDBMCMolTmplt>(static_cast<QZDBMCMolTmplt*>(mol));
}

// Three conformers of ethanol with energies, titles and SD data; the second active.
std::unique_ptr<QZDBMCMolTmplt> ThreeConformers() {
  QZGraphMol graph = Smiles("CCO");
  auto mol = AsDB(QZNewMCMolCopy(*graph, 5));
  mol->SetTitle("ethanol");
  mol->DeleteConfs();
  for (int c = 0; c < 3; ++c) {
    std::vector<float> xyz(3 * mol->GetMaxAtomIdx());
    for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = 0.1f * static_cast<float>(i) + static_cast<float>(c);
    QZConfBase* conf = mol->NewConf(xyz.data());
    conf->SetEnergy(-1.5f * static_cast<float>(c + 1));
    conf->SetTitle("conf" + std::to_string(c));
    QZAddSDData(*conf, "rank", std::to_string(c));
  }
  mol->SetActive(ConfList(*mol)[1]);
  QZAddSDData(*mol, "source", "test");
  return mol;
}

TEST(DBMCMolTests, NewHasOneActiveConformerAndIsModified) {
  auto mol = AsDB(QZNewMCMol(5));
  EXPECT_EQ(mol->NumAtoms(), 0u);
  EXPECT_EQ(mol->NumConfs(), 1u);
  EXPECT_NE(mol->GetActive(), nullptr);
  EXPECT_TRUE(mol->IsModified());
  ASSERT_TRUE(mol->Compress());
  EXPECT_FALSE(mol->GetImage().empty());  // written although without atoms
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMCMolBase>));
  EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMolBase>));
}

TEST(DBMCMolTests, ThreeConformersSurviveCompressAndUnCompress) {
  auto mol = ThreeConformers();
  const std::unique_ptr<QZMCMolBase> before(QZNewMCMolCopy(*mol, 1));
  ASSERT_TRUE(mol->Compress());
  EXPECT_FALSE(mol->HasAtoms());
  ASSERT_TRUE(mol->UnCompress());
  EXPECT_FALSE(mol->IsModified());
  ExpectSameConformers(*before, *mol);
  ASSERT_NE(mol->GetActive(), nullptr);
  EXPECT_EQ(mol->GetActive()->GetIdx(), 1u);
  EXPECT_EQ(SDPairs(*mol), SDPairs(*before));
  EXPECT_EQ(SDPairs(*mol).size(), 1u);
  const std::vector<QZConfBase*> a = ConfList(*before);
  const std::vector<QZConfBase*> b = ConfList(*mol);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(SDPairs(*b[i]), SDPairs(*a[i])) << i;
    EXPECT_EQ(SDPairs(*b[i]).size(), 1u) << i;
  }
}

}  // namespace
}  // namespace QZChem::Testing
