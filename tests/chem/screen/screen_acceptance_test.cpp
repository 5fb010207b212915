// Which queries the three screen creators accept, and the one warning each refusal gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/screen/mdl_screen_creator.h"
#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/screen_acceptance.h"
#include "chem/screen/smarts_screen_creator.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// The creator is built on the first call and lives until the program ends, so the references and
// pointers the tests put in their tables stay valid. The two functions below work the same way.
const QZMoleculeSubSearchScreenCreator& Molecule() {
  static const QZMoleculeSubSearchScreenCreator creator;
  return creator;
}
const QZMDLSubSearchScreenCreator& MDL() {
  static const QZMDLSubSearchScreenCreator creator;
  return creator;
}
const QZSMARTSSubSearchScreenCreator& SMARTS() {
  static const QZSMARTSSubSearchScreenCreator creator;
  return creator;
}

// An empty string skips the parser and returns the query just as New made it, which is the input
// of the "invalid query molecule" row. A failed parse is recorded as a test failure but does not
// stop the test: the query is still returned, and the caller owns it.
std::unique_ptr<QZQMolBase> Query(const char* smarts) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  if (*smarts != '\0') EXPECT_TRUE(QZParseSmarts(*query, smarts, 0)) << smarts;
  return query;
}

// The warning of a refusal ("" when the query is accepted), checking that the answer and
// the single message agree and that a null label refuses alike in silence.
std::string Verdict(const QZSubSearchScreenCreatorBase& creator, const char* smarts) {
  // Both CanScreenQuery calls below get this one query, so the second also shows that asking once
  // does not change the answer.
  const std::unique_ptr<QZQMolBase> query = Query(smarts);
  bool accepted = false;
  std::string text;
  {
    // The block ends this capture before the silent one starts, so each sees the messages of its
    // own call alone. The answer and the text are declared outside because they are needed after
    // it.
    QZSystem::QZErrorCapture capture;
    accepted = creator.CanScreenQuery(*query, "q7");
    EXPECT_EQ(capture.Messages().size(), accepted ? 0u : 1u) << smarts;
    text = capture.Text();
  }
  QZSystem::QZErrorCapture silent;
  EXPECT_EQ(creator.CanScreenQuery(*query, nullptr), accepted) << smarts;
  EXPECT_TRUE(silent.Messages().empty()) << smarts;
  return accepted ? "" : text;
}

TEST(ScreenAcceptance, OneTableOverTheThreeCreators) {
  // The three endings begin with the quote that closes the name before them: "q7 : '" + mdl +
  // hydrogen reads q7 : 'MDL SubSearch Screen' can not be generated for a query with explicit
  // hydrogen!
  const std::string invalid = "' invalid query molecule!";
  const std::string hydrogen = "' can not be generated for a query with explicit hydrogen!";
  const std::string kinds = "' can not be generated for a query!";
  const std::string mol = "Molecule SubSearch Screen";
  const std::string mdl = "MDL SubSearch Screen";
  const std::string smarts = "SMARTS SubSearch Screen";
  // Each row holds a query and the verdict expected of each creator, where an empty string means
  // accepted: "[#6;H2]" is refused by Molecule alone.
  const struct {
    const char* query;
    std::string molecule, mdl, smarts;
  } cases[] = {
      {"", "q7 : '" + mol + invalid, "q7 : '" + mdl + invalid, "q7 : '" + smarts + invalid},
      // The Molecule creator names the type first, the others the label.
      {"[#1]", mol + " : 'q7" + hydrogen, "q7 : '" + mdl + hydrogen, "q7 : '" + smarts + hydrogen},
      // "C" and "N" fix aromaticity too, which MDL screens do not test.
      {"[C,N]", mol + " : 'q7' can not be generated for a query with undefined atomic number!", mdl + " : 'q7" + kinds,
       ""},
      {"[#6,#7]", mol + " : 'q7' can not be generated for a query with undefined atomic number!", "", ""},
      {"C~C", mol + " : 'q7' can not be generated for a query with undefined bond order!", mdl + " : 'q7" + kinds,
       ""},
      {"c:c", "", mdl + " : 'q7" + kinds, ""},
      {"[#6;H2]", mol + " : 'q7" + kinds, "", ""},
      {"[#6]", "", "", ""},
      {"[$([#6]=[#8])]", mol + " : 'q7' can not be generated for a query with undefined atomic number!",
       mdl + " : 'q7" + kinds, ""},
      {"[#6]-[#8]", "", "", ""},
      {"[#6][#8]", mol + " : 'q7' can not be generated for a query with undefined bond order!", mdl + " : 'q7" + kinds,
       ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Verdict(Molecule(), c.query), c.molecule) << c.query;
    EXPECT_EQ(Verdict(MDL(), c.query), c.mdl) << c.query;
    EXPECT_EQ(Verdict(SMARTS(), c.query), c.smarts) << c.query;
  }
}

// Only the sizes are pinned: adding or dropping a kind fails here until the number is updated,
// while swapping one kind for another goes unnoticed.
TEST(ScreenAcceptance, AllowSets) {
  EXPECT_EQ(QZMoleculeScreenAtomKinds().size(), 10u);
  EXPECT_EQ(QZMoleculeScreenBondKinds().size(), 7u);
  EXPECT_EQ(QZMDLScreenAtomKinds().size(), 21u);
  EXPECT_EQ(QZMDLScreenBondKinds().size(), 9u);
  EXPECT_EQ(QZSMARTSScreenAtomKinds().size(), 25u);
  EXPECT_EQ(QZSMARTSScreenBondKinds().size(), 12u);
}

TEST(ScreenAcceptance, Identity) {
  const struct {
    // A reference, since the type is an abstract view of three different creators and the rows
    // must bind to the shared instances.
    const QZSubSearchScreenCreatorBase& creator;
    std::int32_t id;
    const char* name;
    std::int32_t bits;
    std::uint16_t version;
  } cases[] = {{Molecule(), 1, "Molecule SubSearch Screen", 768, 144},
               {MDL(), 2, "MDL SubSearch Screen", 896, 145},
               {SMARTS(), 3, "SMARTS SubSearch Screen", 896, 144}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.creator.GetScreenType().GetTypeId(), c.id);
    EXPECT_EQ(c.creator.GetScreenType().GetName(), c.name);
    EXPECT_EQ(c.creator.GetScreenType().GetNumBits(), c.bits);
    EXPECT_EQ(c.creator.GetScreenType().GetVersion(), c.version);
    // The layout has to cover exactly as many bits as the type announces; the cast only matches
    // the signed count to the unsigned one.
    EXPECT_EQ(c.creator.GetBitLayout().GetBitCount(), static_cast<std::uint32_t>(c.bits));
  }
}

// Queries carry what their expressions fix: elements 7 and 6 and order 2 onto the graph;
// an atom left open keeps its number.
TEST(ScreenAcceptance, PrepareQueryCopiesFixedValues) {
  // The casts give the list a single element type, without which the loop could not deduce it.
  for (const QZSubSearchScreenCreatorBase* creator :
       {static_cast<const QZSubSearchScreenCreatorBase*>(&Molecule()), static_cast<const QZSubSearchScreenCreatorBase*>(&MDL()),
        static_cast<const QZSubSearchScreenCreatorBase*>(&SMARTS())}) {
    // PrepareQuery changes the query in place, so each creator gets a freshly parsed one.
    const std::unique_ptr<QZQMolBase> query = Query("[#7]=[#6]-[#8,#16]:c");
    std::unique_ptr<QZAtomIter> before(query->GetAtoms());
    // Two steps lead to the third atom, [#8,#16], whose element stays open between two values.
    before->Next();
    before->Next();
    // Read before PrepareQuery, so the later comparison shows the number is unchanged without
    // assuming what the parser stored.
    const unsigned open = before->Target()->GetAtomicNum();
    EXPECT_TRUE(creator->PrepareQuery(*query));
    std::vector<unsigned> elements;
    std::vector<bool> aromatic;
    const std::unique_ptr<QZAtomIter> atoms(query->GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      elements.push_back(atoms->Target()->GetAtomicNum());
      aromatic.push_back(atoms->Target()->IsAromatic());
    }
    EXPECT_EQ(elements, (std::vector<unsigned>{7, 6, open, 6}));
    // The lower-case c fixes aromaticity along with element 6, so the fourth atom must carry the
    // flag too.
    EXPECT_TRUE(aromatic[3]);
    std::vector<unsigned> orders;
    const std::unique_ptr<QZBondIter> bonds(query->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) orders.push_back(bonds->Target()->GetOrder());
    // The bonds come in the order written: = gives 2 and - gives 1. The order of the third,
    // aromatic bond is not checked.
    EXPECT_EQ(orders[0], 2u);
    EXPECT_EQ(orders[1], 1u);
  }
}

}  // namespace
}  // namespace QZChem
