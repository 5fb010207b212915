// The property every screen creator must keep: whenever the matcher finds a query Q in a
// molecule M prepared by the creator, every bit of Q's screen is in M's screen. A query bit
// too many drops M from the hits without a word.
//
// Molecules: a fixed-seed sample of NCI's first_5K (rdkit-data). Queries: rdkit-data's
// functional groups, RLewis SMARTS and PAINS; fragments of real molecules as explicit-bond
// SMARTS, as SMILES read as SMARTS and in the query-file form (ring bonds "-,:")
// (tests/data/screen_fragments.txt, made by tests/data/make_screen_fragments.py); and each
// sampled molecule written as an explicit SMARTS of itself, with and without aromaticity,
// which must match it. Queries a creator refuses are counted apart. A table of fixed pairs
// and a carbon grid follow.
//
// The matcher runs only where the query's bits are not all in the molecule's: elsewhere
// the property holds whatever it finds. QZ_SCREEN_PROPERTY=Q,M samples Q queries and M
// molecules (0: all); QZ_SCREEN_PROPERTY=full takes every query and molecule.
// QZ_SCREEN_PROPERTY_DUMP=FILE writes the verdicts for scripts/screen_selectivity.py: a
// line "M" with the first_5K line numbers of the molecules, then per query
// "Q <type id> <source> <SMARTS> <refused|molecules passed> <molecules matched>"
// (tab-separated; molecules by position in the M line, comma-separated).
// QZ_SCREEN_PROPERTY_BITS=FILE writes the screens themselves for scripts/screen_bound.py:
// per creator "D <type id> <bit> <description>" for each bit, "S <type id> <molecule
// position> <bits>" for each molecule, then "B <type id> <source> <SMARTS> <bits|refused>"
// for each query of the verdicts, in their order (bits comma-separated).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/screen_creator_inputs.h"
#include "chem/screen/screen_query_files.h"
#include "chem/screen/screen_registry.h"
#include "chem/search/sub_search.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::QueryText;

constexpr std::size_t kSampleQueries = 600;
constexpr std::size_t kSampleMolecules = 150;

// The molecule as an explicit SMARTS of itself: each atom its element, aromatic or
// aliphatic, each bond its order or aromatic. In the query-file form atoms state no
// aromaticity and ring bonds that are single or aromatic are "-,:" (single or aromatic).
std::string SelfSmarts(const QZMolBase& mol, bool queryFileForm) {
  std::string text;
  std::map<const QZAtomBase*, std::string> closures;
  std::set<const QZAtomBase*> seen;
  std::set<const QZBondBase*> tree;
  const auto bondText = [queryFileForm](const QZBondBase& b) -> std::string {
    if (queryFileForm && b.IsInRing() && (b.IsAromatic() || b.GetOrder() == 1)) return "-,:";
    if (b.IsAromatic()) return ":";
    switch (b.GetOrder()) {
      case 1: return "-";
      case 2: return "=";
      case 3: return "#";
      default: return "~";
    }
  };
  // Tree bonds by a walk with an explicit stack; every other bond closes a ring.
  std::vector<const QZAtomBase*> roots;
  {
    const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      const QZAtomBase* root = atoms->Target();
      if (seen.count(root) != 0) continue;
      roots.push_back(root);
      std::vector<const QZAtomBase*> stack{root};
      seen.insert(root);
      while (!stack.empty()) {
        const QZAtomBase* a = stack.back();
        stack.pop_back();
        const std::unique_ptr<QZBondIter> bonds(a->GetBonds());
        for (; bonds->IsValid(); bonds->Next()) {
          const QZAtomBase* n = bonds->Target()->GetNbr(a);
          if (seen.count(n) != 0) continue;
          seen.insert(n);
          tree.insert(bonds->Target());
          stack.push_back(n);
        }
      }
    }
  }
  int digit = 1;
  {
    const std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase* b = bonds->Target();
      if (tree.count(b) != 0) continue;
      const std::string d = digit < 10 ? std::to_string(digit) : "%" + std::to_string(digit);
      ++digit;
      closures[b->GetBeginAtom()] += bondText(*b) + d;
      closures[b->GetEndAtom()] += d;
    }
  }
  // Writing: a stack of pending texts and atoms.
  for (const QZAtomBase* root : roots) {
    if (!text.empty()) text += ".";
    struct Item {
      const QZAtomBase* atom;  // null: a text to write
      const QZAtomBase* from;
      std::string text;
    };
    std::vector<Item> stack{{root, nullptr, ""}};
    while (!stack.empty()) {
      Item item = stack.back();
      stack.pop_back();
      if (item.atom == nullptr) {
        text += item.text;
        continue;
      }
      const char* aromaticity = queryFileForm ? "" : item.atom->IsAromatic() ? ";a" : ";A";
      text += item.text + "[#" + std::to_string(item.atom->GetAtomicNum()) + aromaticity + "]" + closures[item.atom];
      std::vector<const QZBondBase*> children;
      const std::unique_ptr<QZBondIter> bonds(item.atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next())
        if (tree.count(bonds->Target()) != 0 && bonds->Target()->GetNbr(item.atom) != item.from)
          children.push_back(bonds->Target());
      // Pushed last child first: every child but the last in parentheses.
      for (std::size_t i = children.size(); i-- > 0;) {
        const bool last = i + 1 == children.size();
        if (!last) stack.push_back({nullptr, nullptr, ")"});
        stack.push_back({children[i]->GetNbr(item.atom), item.atom, (last ? "" : "(") + bondText(*children[i])});
      }
    }
  }
  return text;
}

void AddFragmentQueries(std::vector<QueryText>& out) {
  for (const std::string& line : Testing::ReadLines(std::string(QZ_TEST_DATA_DIR) + "/screen_fragments.txt")) {
    const std::size_t tab = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab + 1);
    if (tab == std::string::npos || tab2 == std::string::npos) continue;
    out.push_back({"fragment " + line.substr(0, tab) + " " + line.substr(tab + 1, tab2 - tab - 1), line.substr(tab2 + 1)});
  }
}

struct Counts {
  std::size_t queries = 0, refused = 0, pairs = 0, subsets = 0, matched = 0, screenedOut = 0, violations = 0;
  std::size_t passedUnmatched = 0;
};

TEST(ScreenProperty, MatchedQueryBitsAreInTheMolecule) {
  const auto [sampleQueries, sampleMolecules] = Testing::SampleSizes("QZ_SCREEN_PROPERTY", kSampleQueries, kSampleMolecules);
  std::vector<QueryText> collection;
  Testing::AddFunctionalGroupQueries(collection);
  Testing::AddRLewisQueries(collection);
  Testing::AddPainsQueries(collection);
  AddFragmentQueries(collection);
  const std::vector<std::string> nci = Testing::NciSmiles();
  ASSERT_GT(collection.size(), 1500u) << "rdkit-data or the fragment fixture is missing";
  ASSERT_GT(nci.size(), 4000u) << "rdkit-data is missing";

  QZSystem::QZErrorCapture quiet;
  std::vector<QueryText> queries;
  for (const std::size_t i : Testing::Sample(collection.size(), sampleQueries, 59)) queries.push_back(collection[i]);
  const std::vector<std::size_t> molecules = Testing::Sample(nci.size(), sampleMolecules, 60);

  std::ofstream dump;
  if (const char* path = std::getenv("QZ_SCREEN_PROPERTY_DUMP"); path != nullptr) {
    dump.open(path);
    dump << "M";
    for (std::size_t i = 0; i < molecules.size(); ++i) dump << (i == 0 ? "\t" : ",") << molecules[i];
    dump << "\n";
  }
  std::ofstream bitsDump;
  if (const char* path = std::getenv("QZ_SCREEN_PROPERTY_BITS"); path != nullptr) bitsDump.open(path);
  const auto join = [](const std::vector<std::size_t>& list) {
    std::string text;
    for (const std::size_t i : list) text += (text.empty() ? "" : ",") + std::to_string(i);
    return text;
  };
  const auto screenBits = [](const QZSubSearchScreen& screen) {
    std::string text;
    for (std::uint32_t bit = screen.FirstBit(); bit != QZSystem::QZBitVector::kNoBit; bit = screen.NextBit(bit))
      text += (text.empty() ? "" : ",") + std::to_string(bit);
    return text;
  };
  const QZScreenCreators& creators = QZGetSubSearchScreenRegistry().GetCreators();
  ASSERT_FALSE(creators.empty());
  for (const auto& creatorPtr : creators) {
    const QZSubSearchScreenCreatorBase& creator = *creatorPtr;
    const std::string typeName = creator.GetScreenType().GetName();
    const auto typeId = creator.GetScreenType().GetTypeId();
    if (bitsDump.is_open())
      for (std::int32_t bit = 0; bit < creator.GetScreenType().GetNumBits(); ++bit)
        bitsDump << "D\t" << typeId << "\t" << bit << "\t"
                 << creator.GetBitLayout().GetDescription(bit) << "\n";
    struct Molecule {
      std::size_t line;
      std::unique_ptr<QZGraphMolecule> mol;
      QZSubSearchScreen screen;
    };
    std::vector<Molecule> mols;
    std::vector<QueryText> all = queries;
    for (const std::size_t m : molecules) {
      Molecule entry{m, Testing::CreatorMolecule(creator, nci[m]), {}};
      creator.ScreenMolecule(entry.screen, *entry.mol);
      if (bitsDump.is_open()) bitsDump << "S\t" << typeId << "\t" << mols.size() << "\t" << screenBits(entry.screen) << "\n";
      all.push_back({"self", SelfSmarts(*entry.mol, false), mols.size()});
      all.push_back({"self query-file form", SelfSmarts(*entry.mol, true), mols.size()});
      mols.push_back(std::move(entry));
    }
    std::map<std::string, Counts> bySource;
    std::map<std::string, std::size_t> failingBits;
    for (const QueryText& q : all) {
      Counts& counts = bySource[q.source];
      ++counts.queries;
      const std::optional<QZSubSearchScreen> queryScreen = Testing::QueryScreen(creator, q.smarts);
      if (bitsDump.is_open() && q.sourceMolecule == SIZE_MAX)
        bitsDump << "B\t" << typeId << "\t" << q.source << "\t" << q.smarts << "\t"
                 << (queryScreen ? screenBits(*queryScreen) : "refused") << "\n";
      if (!queryScreen) {
        ++counts.refused;
        if (dump.is_open() && q.sourceMolecule == SIZE_MAX)
          dump << "Q\t" << typeId << "\t" << q.source << "\t" << q.smarts << "\trefused\t\n";
        continue;
      }
      std::vector<std::size_t> passed;
      std::vector<std::size_t> found;
      const QZSubSearch matcher(q.smarts.c_str());
      const auto check = [&](const Molecule& m, std::size_t position) {
        ++counts.pairs;
        std::vector<std::uint32_t> missing;
        for (std::uint32_t bit = queryScreen->FirstBit(); bit != QZSystem::QZBitVector::kNoBit;
             bit = queryScreen->NextBit(bit))
          if (!m.screen.IsBitOn(bit)) missing.push_back(bit);
        if (missing.empty()) {
          // Passed: the matcher decides (counted for the screen's selectivity).
          ++counts.subsets;
          passed.push_back(position);
          if (matcher.SingleMatch(*m.mol)) {
            ++counts.matched;
            found.push_back(position);
          } else {
            ++counts.passedUnmatched;
          }
          return;
        }
        if (!matcher.SingleMatch(*m.mol)) {
          ++counts.screenedOut;
          return;
        }
        ++counts.violations;
        for (const std::uint32_t bit : missing) {
          const std::string description = creator.GetBitLayout().GetDescription(static_cast<std::int32_t>(bit));
          if (++failingBits[description] <= 3)
            ADD_FAILURE() << typeName << ": query " << q.source << " " << q.smarts << " matches " << nci[m.line]
                          << " but sets bit " << bit << " '" << description << "' the molecule lacks";
        }
      };
      if (q.sourceMolecule != SIZE_MAX) {
        // A molecule's own SMARTS: screened alone, and it must match its molecule.
        const Molecule& m = mols[q.sourceMolecule];
        EXPECT_TRUE(matcher.SingleMatch(*m.mol)) << q.smarts << " in " << nci[m.line];
        check(m, q.sourceMolecule);
        continue;
      }
      for (std::size_t i = 0; i < mols.size(); ++i) check(mols[i], i);
      if (dump.is_open())
        dump << "Q\t" << typeId << "\t" << q.source << "\t" << q.smarts << "\t" << join(passed) << "\t" << join(found) << "\n";
    }
    std::size_t violations = 0;
    for (const auto& [source, c] : bySource) {
      std::cout << typeName << " " << source << ": " << c.queries << " queries, " << c.refused << " refused, "
                << c.pairs << " pairs, " << c.matched << " matched, " << c.passedUnmatched
                << " passed the screen without a match, " << c.screenedOut << " screened out, " << c.violations
                << " violations\n";
      violations += c.violations;
    }
    for (const auto& [description, n] : failingBits) std::cout << "failing bit '" << description << "': " << n << "\n";
    EXPECT_EQ(violations, 0u) << typeName;
  }
}

// Pairs where a query bit once went missing from a molecule the query matches, and
// queries on a carbon grid (which the ring searches skip), for every creator that accepts
// the query.
TEST(ScreenProperty, FixedPairs) {
  const struct {
    const char* query;
    const char* molecule;
  } pairs[] = {
      {"[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1", "C1CCCCC1"},
      {"[#7]1:[#6,#7]:[#6]:[#6]:[#6]:1", "c1cn[nH]c1"},
      {"[#6]1-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:1", "C1CCCCC1"},
      {"[#6]-[#6]1-[#6]-[#6](-[#6])-[#6]-[#6]-[#6]-1", "CC12CCCC1(C)C2"},
      {"[#6]1-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:1-[#8]", "OC1CCCC1"},
      {"[#7]1-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:1", "c1ccncc1"},
  };
  QZSystem::QZErrorCapture quiet;
  for (const auto& creator : QZGetSubSearchScreenRegistry().GetCreators()) {
    const std::string typeName = creator->GetScreenType().GetName();
    for (const auto& pair : pairs) {
      const std::optional<QZSubSearchScreen> query = Testing::QueryScreen(*creator, pair.query);
      if (!query) continue;
      const auto mol = Testing::CreatorMolecule(*creator, pair.molecule);
      ASSERT_TRUE(QZSubSearch(pair.query).SingleMatch(*mol)) << pair.query << " in " << pair.molecule;
      QZSubSearchScreen screen;
      creator->ScreenMolecule(screen, *mol);
      for (std::uint32_t bit = query->FirstBit(); bit != QZSystem::QZBitVector::kNoBit; bit = query->NextBit(bit))
        EXPECT_TRUE(screen.IsBitOn(bit)) << typeName << ": " << pair.query << " in " << pair.molecule << " sets bit "
                                         << bit << " '"
                                         << creator->GetBitLayout().GetDescription(static_cast<std::int32_t>(bit)) << "'";
    }
    // A square lattice of 11 x 11 carbons.
    const auto grid = Testing::CarbonGrid(11);
    creator->PrepareMolecule(*grid);
    QZSubSearchScreen gridScreen;
    creator->ScreenMolecule(gridScreen, *grid);
    for (const char* smarts : {"[#6]1-[#6]-[#6]-[#6]-1", "[#6]-[#6](-[#6])(-[#6])-[#6]",
                               "[#6]-[#6]1-[#6]-[#6](-[#6])-[#6]-[#6]-1-[#6]", "[#6]1-,:[#6]-,:[#6]-,:[#6]-,:1-[#6]"}) {
      const std::optional<QZSubSearchScreen> query = Testing::QueryScreen(*creator, smarts);
      if (!query) continue;
      for (std::uint32_t bit = query->FirstBit(); bit != QZSystem::QZBitVector::kNoBit; bit = query->NextBit(bit))
        EXPECT_TRUE(gridScreen.IsBitOn(bit)) << typeName << ": " << smarts << " on the grid sets bit " << bit;
    }
  }
}

}  // namespace
}  // namespace QZChem
