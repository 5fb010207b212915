/*
 * Checks that reading a SMILES string gives a molecule with its derived properties filled in, not
 * just the atoms and bonds of the text. QZReadSmiles is compared with the bare QZParseSmiles to
 * show which aromatic flags and double bond stereo come from the steps after the parse. Further
 * tests cover a failed parse, options and aromaticity model passed down, and a second read into a
 * filled molecule. The last one flattens molecules of several kinds to text with Perceived and
 * compares them with the graph molecule's.
 */
#include "chem/smiles/read_smiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/perceived.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

// Counts flagged atoms whatever set the flag, the parser or the later perception. The caller owns
// the iterator that GetAtoms returns, hence the unique_ptr.
unsigned AromaticAtoms(const QZMolBase& mol) {
  unsigned n = 0;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) n += it->Target()->IsAromatic() ? 1 : 0;
  return n;
}

// Whether some double bond of the molecule carries cis/trans stereo.
bool HasDoubleBondStereo(const QZMolBase& mol) {
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetOrder() == 2 && it->Target()->HasStereoSpecified(QZSystem::QZTagBondStereo)) return true;
  return false;
}

TEST(ReadSmilesTest, PerceivesWhatTheParseLeavesOut) {
  // The two difluoro rings sit on either side of a size limit: the one with six atoms loses its
  // written cis/trans mark, the one with seven keeps it.
  const struct {
    const char* smiles;
    unsigned parsedAromaticAtoms;  // written as aromatic
    unsigned aromaticAtoms;
    bool keepsStereo;
  } cases[] = {
      {"C1=CC=CC=C1", 0, 6, false},
      {"CC(=O)OC1=CC=CC=C1C(=O)[O-].[Na+]", 0, 6, false},
      {"c1ccncc1", 6, 6, false},
      {"C1=CC=CC1", 0, 0, false},
      {"F/C1=C(/F)CCCC1", 0, 0, false},  // a six-ring fixes the double bond's geometry
      {"F/C1=C(/F)CCCCC1", 0, 0, true},
      {"F/C=C/F", 0, 0, true},
  };
  for (const auto& c : cases) {
    QZGraphMolecule parsed;
    ASSERT_TRUE(QZParseSmiles(parsed, c.smiles, nullptr)) << c.smiles;
    QZGraphMolecule read;
    ASSERT_TRUE(QZReadSmiles(read, c.smiles)) << c.smiles;
    // The parse flags just the atoms written in lower case, so "C1=CC=CC=C1" gives 0 here and 6
    // after the read below.
    EXPECT_EQ(AromaticAtoms(parsed), c.parsedAromaticAtoms) << c.smiles;
    EXPECT_EQ(AromaticAtoms(read), c.aromaticAtoms) << c.smiles;
    EXPECT_TRUE(read.IsPerceived(PerceivedFlag::Aromaticity)) << c.smiles;
    // With no model argument the read uses Korvane, and it stores the model used on the molecule
    // as an unsigned value.
    EXPECT_EQ(read.GetData<unsigned>(QZSystem::QZTagAromaticModel), unsigned{AromaticityModel::Korvane});
    EXPECT_EQ(HasDoubleBondStereo(read), c.keepsStereo) << c.smiles;
    EXPECT_EQ(read.NumAtoms(), parsed.NumAtoms()) << c.smiles;
  }
}

TEST(ReadSmilesTest, AFailedParseIsReportedAndPerceivesNothing) {
  QZGraphMolecule mol;
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(QZReadSmiles(mol, "C1=CC=CC=C1C1CC"));
  // Ring label 1 is closed after the sixth atom, then opened again by the seventh and never
  // closed. The caret stands under the last character, at offset 14, not under the open label.
  EXPECT_EQ(capture.Text(), "Problem parsing SMILES:\nUnclosed ring.\nC1=CC=CC=C1C1CC\n              ^");
  EXPECT_GT(mol.NumAtoms(), 0u);  // what the parser built stays
  EXPECT_FALSE(mol.IsPerceived(PerceivedFlag::Aromaticity));
  // The first six atoms form a complete benzene ring, so a perception run after the failure would
  // show up here as 6.
  EXPECT_EQ(AromaticAtoms(mol), 0u);
}

TEST(ReadSmilesTest, OptionsAndModelReachTheirSteps) {
  QZSystem::QZErrorCapture capture;
  // The options are filled by position, so reordering members of the same type would still compile
  // and change what these tests ask for. The third value is the one that keeps the error text
  // empty here.
  const QZSmilesParseOptions quiet{false, false, true, false};
  QZGraphMolecule failed;
  EXPECT_FALSE(QZReadSmiles(failed, "C1CC", &quiet));
  EXPECT_EQ(capture.Text(), "");

  // The second value makes a leading space an error; the default options accept it.
  const QZSmilesParseOptions strict{false, true, false, false};
  QZGraphMolecule lenient;
  QZGraphMolecule refused;
  EXPECT_TRUE(QZReadSmiles(lenient, " C"));
  EXPECT_FALSE(QZReadSmiles(refused, " C", &strict));

  // With the first value set, the bonds of a ring written in lower case keep order 5 after the
  // read instead of alternating single and double orders.
  const QZSmilesParseOptions aromaticOrders{true, false, true, false};
  QZGraphMolecule written;
  ASSERT_TRUE(QZReadSmiles(written, "c1ccccc1", &aromaticOrders));
  std::unique_ptr<QZBondIter> bonds(written.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) EXPECT_EQ(bonds->Target()->GetOrder(), 5u);

  QZGraphMolecule benzene;
  ASSERT_TRUE(QZReadSmiles(benzene, "C1=CC=CC=C1", nullptr, AromaticityModel::Daylight));
  EXPECT_EQ(AromaticAtoms(benzene), 6u);
  EXPECT_EQ(benzene.GetData<unsigned>(QZSystem::QZTagAromaticModel), unsigned{AromaticityModel::Daylight});
}

// The first read adds 3 atoms, with the word after the space adding none, and the second adds 6,
// which makes 9.
TEST(ReadSmilesTest, ASecondReadAppendsAndPerceivesTheWhole) {
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, "CCO ethanol"));
  ASSERT_TRUE(QZReadSmiles(mol, "C1=CC=CC=C1"));
  EXPECT_EQ(mol.NumAtoms(), 9u);
  EXPECT_EQ(AromaticAtoms(mol), 6u);
}

// What reading leaves on every atom and bond, as text.
std::string Perceived(const QZMolBase& mol) {
  std::string out;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* a = atoms->Target();
    // An aromatic ring carbon with one implicit hydrogen becomes "6arH1 ". The parentheses are
    // needed because + binds tighter than the conditional operator.
    out += std::to_string(a->GetAtomicNum()) + (a->IsAromatic() ? "a" : "") + (a->IsInRing() ? "r" : "") + "H" +
           std::to_string(a->GetImplicitHCount()) + " ";
  }
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* b = bonds->Target();
    // Begin and end indexes are part of the text, so two molecules match only if atoms are
    // numbered and bonds directed alike.
    out += std::to_string(b->GetBeginIdx()) + "-" + std::to_string(b->GetEndIdx()) + ":" + std::to_string(b->GetOrder()) +
           (b->IsAromatic() ? "a" : "") + (b->IsInRing() ? "r" : "") + " ";
  }
  return out;
}

// The graph molecule is read and perceived through its store, the other kinds through
// the molecule interface: both give the same molecule.
TEST(ReadSmilesTest, EveryMoleculeKindReadsAlike) {
  const char* const cases[] = {
      "c1ccc2c(c1)[nH]c1ccccc12.Cl", "O=c1cc[nH]cc1", "C1=CC=CC=C1C(=O)[O-].[Na+]", "c1cc2ccc3cccc4ccc(c1)c2c34",
      "[nH]1cccc1-c1cccs1", "C1CC1CC(N)c1ccco1", "c1ccccc1c1ccccn1", "C1CCCCCCCCCCC1c1ccccc1",
  };
  for (const char* smiles : cases) {
    SCOPED_TRACE(smiles);
    QZGraphMolecule graph;
    ASSERT_TRUE(QZReadSmiles(graph, smiles));
    const std::string expected = Perceived(graph);
    // Held by base pointer, so the call below passes a QZMolBase&, whereas the one above passes a
    // QZGraphMolecule&.
    std::vector<std::unique_ptr<QZMolBase>> others;
    others.emplace_back(QZNewMol(3));
    others.emplace_back(QZNewMCMol(1));
    for (const auto& other : others) {
      QZSystem::QZErrorCapture capture;
      EXPECT_EQ(QZReadSmiles(*other, smiles), true);
      EXPECT_EQ(Perceived(*other), expected);
    }
  }
}

}  // namespace
}  // namespace QZChem
