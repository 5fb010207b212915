// Residues built from the built-in templates, and the residue queries.

#include "chem/residue/residue_build.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/pdb_names.h"
#include "chem/model/residue_atoms.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/rings.h"
#include "chem/residue/residue_test_util.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem {
namespace {

// Builds residues from templates and compares them with molecules read from SMILES, as canonical
// text, so atom order does not matter. A peptide grows by passing the returned carbonyl carbon and
// one serial counter from call to call. The query tests tag atoms by hand, or leave that to
// perception, and check which atoms and residues come back.
std::string Canonical(QZMolBase& mol) {
  QZAssignRingFlags(mol);
  // Histidine is spelled with double bonds and phenylalanine in lowercase, so both molecules get
  // aromatic flags here before writing; otherwise the spelling could decide the comparison.
  QZAssignAromaticFlags(mol);
  std::string text;
  QZWriteCanonicalSmiles(text, mol);
  return text;
}

TEST(ResidueBuildTests, EachTemplateIsTheLZwitterion) {
  const char* zwitterions[20] = {
      "[NH3+][C@@H](C)C(=O)[O-]",
      "[NH3+][C@@H](CCCNC(=[NH2+])N)C(=O)[O-]",
      "[NH3+][C@@H](CC(=O)N)C(=O)[O-]",
      "[NH3+][C@@H](CC(=O)[O-])C(=O)[O-]",
      "[NH3+][C@@H](CS)C(=O)[O-]",
      "[NH3+][C@@H](CCC(=O)N)C(=O)[O-]",
      "[NH3+][C@@H](CCC(=O)[O-])C(=O)[O-]",
      "[NH3+]CC(=O)[O-]",
      "[NH3+][C@@H](CC1=CN=CN1)C(=O)[O-]",
      "[NH3+][C@@H]([C@@H](C)CC)C(=O)[O-]",
      "[NH3+][C@@H](CC(C)C)C(=O)[O-]",
      "[NH3+][C@@H](CCCC[NH3+])C(=O)[O-]",
      "[NH3+][C@@H](CCSC)C(=O)[O-]",
      "[NH3+][C@@H](Cc1ccccc1)C(=O)[O-]",
      "[NH2+]1CCC[C@H]1C(=O)[O-]",
      "[NH3+][C@@H](CO)C(=O)[O-]",
      "[NH3+][C@@H]([C@H](O)C)C(=O)[O-]",
      "[NH3+][C@@H](Cc1c[nH]c2ccccc12)C(=O)[O-]",
      "[NH3+][C@@H](Cc1ccc(O)cc1)C(=O)[O-]",
      "[NH3+][C@@H](C(C)C)C(=O)[O-]",
  };
  for (unsigned t = 0; t < 20; ++t) {
    QZGraphMolecule built;
    QZResidue residue;
    residue.SetName(QZGetResidueName(t + 1));
    int serial = 1;
    const QZAtomBase* c = QZBuildResidueFromTemplate(built, nullptr, t, residue, serial, true, true);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetName(), " C  ");
    auto parsed = Testing::FromSmiles(zwitterions[t]);
    EXPECT_EQ(Canonical(built), Canonical(*parsed)) << residue.GetName();
    // The counter holds the next free serial: glycine's five heavy atoms take 1 to 5 and leave 6.
    // Hydrogens stay implicit and use no number.
    EXPECT_EQ(serial, static_cast<int>(built.NumAtoms()) + 1);
    for (const QZAtomBase* atom : Testing::Atoms(built))
      EXPECT_NE(QZGetPDBAtomIndex(atom->GetName()), 0u) << residue.GetName() << " '" << atom->GetName() << "'";
  }
  QZGraphMolecule none;
  QZResidue residue;
  int serial = 1;
  EXPECT_EQ(QZBuildResidueFromTemplate(none, nullptr, 23, residue, serial, true, true), nullptr);
}

TEST(ResidueBuildTests, PeptideFromTemplates) {
  QZGraphMolecule mol;
  QZResidue ala;
  ala.SetName("ALA");
  QZResidue gly;
  gly.SetName("GLY");
  gly.SetResidueNumber(2);
  int serial = 1;
  QZAtomBase* c = QZBuildResidueFromTemplate(mol, nullptr, 0, ala, serial, true, false);
  // Passing alanine's carbon links the residues: atoms 0 to 4 are alanine with its C at index 2,
  // atoms 5 to 8 are glycine with its N at 5. With the last argument false neither gets a terminal
  // oxygen, so 5 + 4 = 9.
  QZBuildResidueFromTemplate(mol, c, 7, gly, serial, true, false);
  ASSERT_EQ(mol.NumAtoms(), 9u);
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(mol);
  // The first nitrogen has no predecessor and stays a charged NH3; the one at index 5 is bonded to
  // alanine's carbon, so it is neutral with one hydrogen.
  EXPECT_EQ(atoms[0]->GetFormalCharge(), 1);
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), 3u);
  EXPECT_EQ(atoms[5]->GetFormalCharge(), 0);
  EXPECT_EQ(atoms[5]->GetImplicitHCount(), 1u);
  EXPECT_TRUE(atoms[5]->IsConnected(atoms[2]));
  EXPECT_EQ(QZAtomGetResidue(*atoms[8]).GetSerialNumber(), 9);
  EXPECT_EQ(QZAtomGetResidue(*atoms[8]).GetName(), "GLY");
  // The terminal oxygen on the last residue, counted by the serial counter.
  QZGraphMolecule mol2;
  serial = 1;
  c = QZBuildResidueFromTemplate(mol2, nullptr, 0, ala, serial, true, false);
  c = QZBuildResidueFromTemplate(mol2, c, 7, gly, serial, true, true);
  ASSERT_EQ(mol2.NumAtoms(), 10u);
  EXPECT_EQ(serial, 11);
  const QZAtomBase* oxt = Testing::Atoms(mol2).back();
  EXPECT_STREQ(oxt->GetName(), " OXT");
  EXPECT_EQ(oxt->GetFormalCharge(), -1);
  // By now c is glycine's carbon, because the second call's result replaced alanine's.
  EXPECT_TRUE(oxt->IsConnected(c));
}

// Each call starts from a default residue, so atoms given the same name, number and chain count as
// one residue in the queries.
void SetResidue(QZAtomBase* atom, const char* name, int number, const char* chain) {
  QZResidue residue;
  residue.SetName(name);
  residue.SetResidueNumber(number);
  residue.SetChainID(chain);
  QZAtomSetResidue(*atom, residue);
}

std::vector<unsigned> Indices(QZAtomIter* iter) { return Testing::Indices(Testing::Drain(iter)); }

TEST(ResidueBuildTests, ResidueAtomsByScanAndByFloodFill) {
  // Residue A (atoms 0-2 and 5) and B (3-4) along 0-1-2-3-4-5: atom 5 hangs on B.
  auto mol = Testing::BuildMol({7, 6, 6, 7, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  for (unsigned i : {0, 1, 2, 5}) SetResidue(atoms[i], "ALA", 1, "A");
  for (unsigned i : {3, 4}) SetResidue(atoms[i], "GLY", 2, "A");
  const QZMolBase& constMol = *mol;
  const QZResidue ala = QZAtomGetResidue(*atoms[0]);
  // With 4 the whole molecule is scanned and atom 5 is found too. With 6 the search follows bonds
  // inside the residue and stops at atom 3, which is glycine, so atom 5 is not reached.
  EXPECT_EQ(Indices(QZGetResidueAtomsImpl(constMol, ala, 4)), (std::vector<unsigned>{0, 1, 2, 5}));
  EXPECT_EQ(Indices(QZGetResidueAtomsImpl(constMol, ala, 6)), (std::vector<unsigned>{0, 1, 2}));
  // From atom 5 the walk ends at once, as its one neighbour, atom 4, is in the other residue.
  EXPECT_EQ(Indices(QZGetResidueAtomsImpl(*atoms[5], 6)), (std::vector<unsigned>{5}));
  EXPECT_EQ(Indices(QZGetResidueAtomsImpl(*atoms[5], 4)), (std::vector<unsigned>{0, 1, 2, 5}));
  EXPECT_EQ(Indices(QZGetResidueAtomsImpl(*mol, ala, 15)), (std::vector<unsigned>{0, 1, 2}));
  // A const query without perceived residues warns and answers from what is there.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Indices(QZGetResidueAtomsImpl(constMol, ala, 0)), (std::vector<unsigned>{0, 1, 2, 5}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("must have perceived residues"), std::string::npos);
}

TEST(ResidueBuildTests, NonConstQueryPerceivesFirst) {
  auto mol = Testing::FromSmiles("NC(C)C(=O)NCC(=O)O");
  // Taken before the query, because perception reorders the molecule and index 1 could then be
  // another atom.
  QZAtomBase* alpha = Testing::Atoms(*mol)[1];
  const std::vector<QZAtomBase*> ala = Testing::Drain(QZGetResidueAtomsImpl(*alpha, 0));
  EXPECT_EQ(ala.size(), 5u);
  for (const QZAtomBase* atom : ala) EXPECT_EQ(QZAtomGetResidue(*atom).GetName(), "ALA");
}

TEST(ResidueBuildTests, DistinctResiduesSorted) {
  auto mol = Testing::BuildMol({6, 6, 6, 6}, {});
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
  // Atoms with no residue assigned contribute nothing, so the iterator starts out invalid.
  EXPECT_FALSE(std::unique_ptr<QZSystem::QZIterBase<QZResidue>>(QZGetResidues(*mol))->IsValid());
  SetResidue(atoms[0], "ALA", 1, "A");
  SetResidue(atoms[1], "ALA", 1, "B");
  SetResidue(atoms[2], "GLY", 2, "A");
  SetResidue(atoms[3], "ALA", 1, "A");
  std::vector<std::string> labels;
  std::unique_ptr<QZSystem::QZIterBase<QZResidue>> residues(QZGetResidues(*mol));
  for (; residues->IsValid(); residues->Next())
    labels.push_back(residues->Target()->GetChainID() + std::to_string(residues->Target()->GetResidueNumber()));
  // Atoms 0 and 3 share A1 and give one entry. Chain sorts before number, so A2 precedes B1.
  EXPECT_EQ(labels, (std::vector<std::string>{"A1", "A2", "B1"}));
}

}  // namespace
}  // namespace QZChem
