// Real SMILES of rdkit-data read here and by RDKit (tests/data/smiles_rdkit.txt, written by
// scripts/crosscheck_smiles.py): heavy atoms, hydrogens and formal charges must agree
// wherever both accept the input, and so do the aromatic atoms (default model here,
// RDKit's default there), except for the differences listed and explained below.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/aromaticity.h"
#include "chem/smiles/parse_smiles.h"
#include "chem/smiles/smiles_test_util.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

struct Reference {
  std::string name;
  std::string smiles;
  bool ok = false;
  unsigned heavy = 0;
  unsigned hydrogens = 0;
  std::map<unsigned, int> charges;  // heavy-atom position -> charge
  std::vector<unsigned> aromatic;   // heavy-atom positions
};

std::vector<Reference> ReadReferences() {
  std::vector<Reference> out;
  for (const std::vector<std::string>& f : Testing::ReadFixture("smiles_rdkit.txt", 7)) {
    Reference r;
    r.name = f[0];
    r.smiles = f[1];
    r.ok = f[2] == "1";
    if (r.ok) {
      r.heavy = static_cast<unsigned>(std::stoul(f[3]));
      r.hydrogens = static_cast<unsigned>(std::stoul(f[4]));
      r.charges = Testing::ParseCharges(f[5]);
      r.aromatic = Testing::ParseRanges(f[6]);
    }
    out.push_back(std::move(r));
  }
  return out;
}

struct Ours {
  bool ok = false;
  unsigned heavy = 0;
  unsigned hydrogens = 0;
  std::map<unsigned, int> charges;
  std::vector<unsigned> aromatic;
};

Ours Read(const std::string& smiles) {
  Ours ours;
  QZGraphMolecule mol;
  const QZSmilesParseOptions options{false, false, true, false};
  ours.ok = QZParseSmiles(mol, smiles, &options);
  if (!ours.ok) return ours;
  QZAssignAromaticFlags(mol);
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    ours.hydrogens += atom->GetImplicitHCount();
    if (atom->GetAtomicNum() == 1) ++ours.hydrogens;
    if (atom->GetAtomicNum() <= 1) continue;
    if (atom->GetFormalCharge() != 0) ours.charges[ours.heavy] = atom->GetFormalCharge();
    if (atom->IsAromatic()) ours.aromatic.push_back(ours.heavy);
    ++ours.heavy;
  }
  return ours;
}

std::string Positions(const std::vector<unsigned>& positions) {
  std::string out;
  for (unsigned p : positions) {
    if (!out.empty()) out += ',';
    out += std::to_string(p);
  }
  return out.empty() ? "-" : out;
}

class SmilesRdkitTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    references_ = new std::vector<Reference>(ReadReferences());
    // Odd real input reports problems; what is compared here is the result.
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    ours_ = new std::vector<Ours>();
    for (const Reference& r : *references_) ours_->push_back(Read(r.smiles));
  }
  static void TearDownTestSuite() {
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Info);
    delete references_;
    references_ = nullptr;
    delete ours_;
    ours_ = nullptr;
  }
  // The fixture's lines and what this reader makes of each, in the same order.
  static std::vector<Reference>* references_;
  static std::vector<Ours>* ours_;
};

std::vector<Reference>* SmilesRdkitTest::references_ = nullptr;
std::vector<Ours>* SmilesRdkitTest::ours_ = nullptr;

// RDKit refuses atoms above the valences it allows; this reader (like the format) checks
// no valences and reads these as written.
const std::set<std::string> kRdkitValenceRejects = {
    "nci:1826",  // [Sb-3] with six chlorines
    "nci:2098",  // nitro group on mercury written [N+](=O)(=O): five bonds to N+
    "nci:3227",  // triiodide I[I]I: iodine with two bonds
    "nci:3400",  // ferrocene drawn with bonds: [C-] with five bonds
    "nci:4509",  // CCO1=O=C1: oxygen with four bonds
    "nci:4597",  // [Be] with four bonds
};

// RDKit's sanitisation rewrites hypervalent halogen oxides into charge-separated form
// (perchloric acid OCl(=O)(=O)=O becomes O[Cl+3]([O-])([O-])[O-]); the reader keeps the
// bonds and charges as written.
const std::set<std::string> kRdkitChargeRewrites = {"nci:872"};

// Aromaticity models differ. The default model here gives a positive ring oxygen pi
// electrons only with two ring neighbours and nothing else (pyrylium); RDKit also counts
// an oxonium bound to a metal (a copper chelate of two furan rings here).
const std::set<std::string> kAromaticModelDifferences = {"nci:3888"};

TEST_F(SmilesRdkitTest, EverySmilesRdkitReadsIsReadHere) {
  ASSERT_GT(references_->size(), 7000u);
  std::set<std::string> onlyHere;
  unsigned both = 0;
  for (std::size_t i = 0; i < references_->size(); ++i) {
    const Reference& r = (*references_)[i];
    const Ours& ours = (*ours_)[i];
    EXPECT_TRUE(ours.ok || !r.ok) << r.name << " " << r.smiles;
    if (ours.ok && !r.ok) onlyHere.insert(r.name);
    if (ours.ok && r.ok) ++both;
  }
  EXPECT_EQ(onlyHere, kRdkitValenceRejects);
  EXPECT_GT(both, 7000u);
}

TEST_F(SmilesRdkitTest, HeavyAtomsHydrogensAndChargesAgree) {
  unsigned compared = 0;
  for (std::size_t i = 0; i < references_->size(); ++i) {
    const Reference& r = (*references_)[i];
    const Ours& ours = (*ours_)[i];
    if (!r.ok || !ours.ok) continue;
    ++compared;
    EXPECT_EQ(ours.heavy, r.heavy) << r.name << " " << r.smiles;
    EXPECT_EQ(ours.hydrogens, r.hydrogens) << r.name << " " << r.smiles;
    if (kRdkitChargeRewrites.count(r.name) != 0) {
      EXPECT_NE(ours.charges, r.charges) << r.name << ": no longer rewritten by RDKit?";
      continue;
    }
    EXPECT_EQ(ours.charges, r.charges) << r.name << " " << r.smiles;
  }
  EXPECT_GT(compared, 7000u);
}

TEST_F(SmilesRdkitTest, AromaticAtomsAgreeWithTheDefaultModel) {
  unsigned aromaticMolecules = 0;
  for (std::size_t i = 0; i < references_->size(); ++i) {
    const Reference& r = (*references_)[i];
    const Ours& ours = (*ours_)[i];
    if (!r.ok || !ours.ok) continue;
    if (!r.aromatic.empty()) ++aromaticMolecules;
    if (kAromaticModelDifferences.count(r.name) != 0) {
      EXPECT_NE(ours.aromatic, r.aromatic) << r.name;
      continue;
    }
    EXPECT_EQ(Positions(ours.aromatic), Positions(r.aromatic)) << r.name << " " << r.smiles;
  }
  EXPECT_GT(aromaticMolecules, 5000u);
}

}  // namespace
}  // namespace QZChem
