#include "chem/screen/element_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_inputs.h"
#include "chem/search/query_mol.h"

namespace QZChem {
namespace {

using Ints = std::vector<std::int32_t>;
using Testing::ScreenMolecule;
using Testing::ScreenQuery;

// Atoms joined in turn by bonds given as (order, aromatic), with ring flags: as many
// bonds as atoms close a ring.
std::unique_ptr<QZGraphMolecule> Chain(const std::vector<unsigned>& elements,
                                       const std::vector<std::pair<unsigned, bool>>& bonds) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (const unsigned z : elements) atoms.push_back(mol->NewAtom(z));
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    QZBondBase* bond = mol->NewBond(atoms[i], atoms[(i + 1) % atoms.size()], bonds[i].first);
    bond->SetAromatic(bonds[i].second);
  }
  QZAssignRingFlags(*mol);
  return mol;
}

const QZQBondBase* FirstBond(const QZQMolBase& query) {
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  return bonds->IsValid() ? bonds->Target() : nullptr;
}

TEST(ElementPaths, AromaticAllowance) {
  struct Case {
    Ints pattern;
    unsigned ringSize;
    bool expected;
  };
  const Case cases[] = {
      {{6, 3, 6}, 0, false},
      {{6, 0, 6, 3, 6}, 0, false},  // an order 3 wins over an order 0
      {{6, 2, 8}, 0, false},
      {{6, 2, 6, 2, 6}, 6, false},
      {{6}, 0, false},  // no orders: every order is 2
      {{}, 5, false},
      {{6, 1, 6, 1, 6, 1, 6}, 6, false},
      {{6, 1, 6, 1, 6, 1, 6, 0}, 0, true},  // not all 1: the 0 allows
      {{6, 0, 6}, 0, true},
      {{6, 0, 6, 1, 8}, 0, true},
      {{6, 1, 6, 2, 6, 1, 6}, 5, true},
      {{6, 1, 6, 2, 6, 1, 6}, 6, false},
      {{6, 1, 6, 2, 6, 1, 6, 2}, 6, true},
      {{6, 1, 6, 2, 6, 1, 6, 2}, 5, false},
      {{6, 1, 6}, 5, true},
      {{6, 1, 6, 1}, 6, false},
      {{6, 1, 6, 2, 6}, 0, false},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const int v : c.pattern) text += std::to_string(v) + " ";
    EXPECT_EQ(QZScreenPathAllowsAromatic(c.pattern, c.ringSize), c.expected) << text << "ring " << c.ringSize;
  }
  // With ring size 0 the allowance is exactly "no order 3 and some order 0", over every
  // list of up to four orders.
  for (unsigned n = 0; n <= 4; ++n) {
    unsigned lists = 1;
    for (unsigned i = 0; i < n; ++i) lists *= 4;
    for (unsigned code = 0; code < lists; ++code) {
      Ints pattern{6};
      bool three = false, zero = false;
      for (unsigned i = 0, c = code; i < n; ++i, c /= 4) {
        const int order = static_cast<int>(c % 4);
        three = three || order == 3;
        zero = zero || order == 0;
        pattern.push_back(order);
        pattern.push_back(6);
      }
      EXPECT_EQ(QZScreenPathAllowsAromatic(pattern, 0), !three && zero) << n << " orders, code " << code;
    }
  }
}

TEST(ElementPaths, QueryBondOrder) {
  struct Case {
    const char* smarts;
    int order;
    bool allowance;
    bool expected;
  };
  const Case cases[] = {
      {"C-,:C", 1, true, true},   {"C-,:C", 1, false, false}, {"C=,:C", 2, true, true},  {"C-,:C", 2, true, false},
      {"C-C", 1, false, true},    {"C-C", 1, true, true},     {"C=C", 1, true, false},   {"C~C", 1, true, false},
      {"C~C", 0, false, true},    {"C:C", 1, true, false},    {"CC", 1, false, false},
      // Order 2 or aromatic or single: not only the order and aromatic bonds.
      {"C-,:,=C", 2, true, false}, {"C-,:,=C", 1, true, false},
  };
  for (const Case& c : cases) {
    const auto query = ScreenQuery(c.smarts);
    EXPECT_EQ(QZQueryBondHasOrder(FirstBond(*query), c.order, c.allowance), c.expected)
        << c.smarts << " order " << c.order << (c.allowance ? " with" : " without") << " allowance";
  }
  EXPECT_FALSE(QZQueryBondHasOrder(nullptr, 0, true));
}

TEST(ElementPaths, MoleculePaths) {
  struct Case {
    const char* smiles;
    Ints path;
    bool expected;
  };
  const Case cases[] = {
      {"CCO", {8}, true},
      {"CCC", {8}, false},
      {"CC(=O)N", {7, 1, 6, 2, 8}, true},
      {"CC(O)N", {7, 1, 6, 2, 8}, false},
      {"CCCC", {6, 1, 6, 1, 6, 1, 6}, true},
      {"C1CC1", {6, 1, 6, 1, 6, 1, 6}, false},  // no atom twice
      {"C1CC1", {6, 1, 6, 1, 6}, true},
      {"OCCN", {8, 0, 6, 0, 6, 0, 7}, true},
      {"OCCN", {8, 0, 6, 0, 7}, false},
      {"OCCN", {8, 0, 6, 0, 6, 0, 7, 1}, true},  // a trailing order is not searched
      {"CC", {}, false},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const int v : c.path) text += " " + std::to_string(v);
    EXPECT_EQ(QZScreenHasElementPath(*ScreenMolecule(c.smiles), c.path), c.expected) << c.smiles << text;
  }
}

TEST(ElementPaths, AromaticBondsStandForOrdersUnderTheAllowance) {
  // N-C=O with an aromatic N-C bond stored as order 2.
  const auto amide = Chain({7, 6, 8}, {{2, true}, {2, false}});
  EXPECT_FALSE(QZScreenHasElementPath(*amide, Ints{7, 1, 6, 2, 8})) << "no allowance: the stored order counts";
  EXPECT_TRUE(QZScreenHasElementPath(*amide, Ints{7, 2, 6, 2, 8}));
  // C~C-O with an aromatic C-O bond stored as order 2.
  const auto ether = Chain({6, 6, 8}, {{1, false}, {2, true}});
  EXPECT_TRUE(QZScreenHasElementPath(*ether, Ints{6, 0, 6, 1, 8}));
  EXPECT_FALSE(QZScreenHasElementPath(*ether, Ints{6, 1, 6, 1, 8}));
}

TEST(ElementPaths, QueryPaths) {
  struct Case {
    const char* smarts;
    Ints path;
    bool expected;
  };
  const Case cases[] = {
      {"CO", {8}, true},
      {"[#6,#8]C", {8}, false},
      {"*", {6}, false},
      {"N-C(=O)C", {7, 1, 6, 2, 8}, true},
      {"NC(=O)C", {7, 1, 6, 2, 8}, false},  // the default bond does not fix order 1
      {"NC(=O)C", {7, 0, 6, 2, 8}, true},
      {"C-,:C-O", {6, 0, 6, 1, 8}, true},
      {"C-C-,:O", {6, 0, 6, 1, 8}, true},  // single or aromatic, under the allowance
      {"C-C-,:O", {6, 1, 6, 1, 8}, false},
      {"C-C", {6, 1, 6, 1, 6}, false},  // more bonds than the query has
      // One atom of alternative recursive SMARTS: every alternative must have the path.
      {"[$(N-C=O),$(N-C(=O)C)]", {7, 1, 6, 2, 8}, true},
      {"[$(N-C=O),$(N-C)]", {7, 1, 6, 2, 8}, false},
      {"[$(N-C=O);$(N-C(=O)C)]", {7, 1, 6, 2, 8}, false},  // an AND is not split
  };
  for (const Case& c : cases) {
    std::string text;
    for (const int v : c.path) text += " " + std::to_string(v);
    EXPECT_EQ(QZScreenQueryHasElementPath(*ScreenQuery(c.smarts), c.path), c.expected) << c.smarts << text;
  }
}

TEST(ElementPaths, RingsFromTheStartAtomsFirstBond) {
  const Ints allSingle{6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1};  // no allowance
  QZSystem::QZBitVector everyAtom(6);
  for (unsigned i = 0; i < 6; ++i) everyAtom.SetBitOn(i);
  const std::pair<unsigned, bool> single{1, false}, aromaticDouble{2, true};
  // One aromatic bond of order 2: it is the first bond from either of its atoms.
  const auto one = Chain({6, 6, 6, 6, 6, 6}, {aromaticDouble, single, single, single, single, single});
  EXPECT_TRUE(QZScreenHasElementRing(*one, allSingle, everyAtom));
  // Two of them: one is always a later bond.
  const auto apart = Chain({6, 6, 6, 6, 6, 6}, {aromaticDouble, single, single, aromaticDouble, single, single});
  EXPECT_FALSE(QZScreenHasElementRing(*apart, allSingle, everyAtom));
  const auto adjacent =
      Chain({6, 6, 6, 6, 6, 6}, {aromaticDouble, aromaticDouble, single, single, single, single});
  EXPECT_FALSE(QZScreenHasElementRing(*adjacent, allSingle, everyAtom));
  // A plain double bond is not aromatic: never accepted for order 1.
  const auto plain = Chain({6, 6, 6, 6, 6, 6}, {{2, false}, single, single, single, single, single});
  EXPECT_FALSE(QZScreenHasElementRing(*plain, allSingle, everyAtom));
}

TEST(ElementPaths, MoleculeRings) {
  struct Case {
    const char* smiles;
    unsigned size;
    Ints ring;
    bool expected;
  };
  const Ints sixCarbons{6, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0};
  const Case cases[] = {
      {"C1CCCCC1", 6, sixCarbons, true},
      {"C1CCCCC1", 6, {6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, true},
      {"c1ccccc1", 6, {6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, false},
      {"c1ccccc1", 6, {6, 1, 6, 2, 6, 1, 6, 2, 6, 1, 6, 2}, true},
      {"c1ccncc1", 6, {7, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, true},
      {"c1ccncc1", 6, {7, 0, 6, 0, 6, 0, 7, 0, 6, 0, 6, 0}, false},
      {"c1cnccn1", 6, {7, 0, 6, 0, 6, 0, 7, 0, 6, 0, 6, 0}, true},  // from either nitrogen, either way
      {"c1cncnc1", 6, {7, 0, 6, 0, 6, 0, 7, 0, 6, 0, 6, 0}, false},
      {"C1CCCCC1", 5, {6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, false},  // no ring of five: the set is empty
      {"CCCCCC", 6, sixCarbons, false},
      {"C1CCC2CCCCC2C1", 6, sixCarbons, true},
      {"C1CCCC1", 6, {}, false},
  };
  for (const Case& c : cases) {
    const auto mol = ScreenMolecule(c.smiles);
    QZSystem::QZBitVector set;
    QZScreenHasRingOfSize(*mol, c.size, set);
    EXPECT_EQ(QZScreenHasElementRing(*mol, c.ring, set), c.expected) << c.smiles << " size " << c.size;
  }
  // An atom outside the set is never on the ring.
  const auto mol = ScreenMolecule("C1CCCCC1");
  QZSystem::QZBitVector set;
  ASSERT_TRUE(QZScreenHasRingOfSize(*mol, 6, set));
  set.SetBitOff(3);
  EXPECT_FALSE(QZScreenHasElementRing(*mol, sixCarbons, set));
}

TEST(ElementPaths, QueryRings) {
  struct Case {
    const char* smarts;
    Ints ring;
    bool expected;
  };
  const Case cases[] = {
      {"C1CCCCC1", {6, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, true},
      {"C1CCCCC1", {6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, false},  // default bonds fix no order
      {"C1-C-C-C-C-C-1", {6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}, true},
      {"[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1", {6, 1, 6, 2, 6, 1, 6, 2, 6, 1, 6, 2}, false},
      {"C1CCNCC1", {7, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, true},
      {"C1CC[#6,#7]CC1", {7, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0}, false},
  };
  for (const Case& c : cases) {
    const auto query = ScreenQuery(c.smarts);
    QZSystem::QZBitVector set;
    QZScreenHasRingOfSize(*query, 6, set);
    EXPECT_EQ(QZScreenQueryHasElementRing(*query, c.ring, set), c.expected) << c.smarts;
  }
}

// A search that spends its step budget answers true for a molecule and false for a query,
// whether or not the path or ring is there.
TEST(ElementPaths, SpentBudgetMeansPresentForMoleculesAbsentForQueries) {
  const Ints present{6, 1, 6, 1, 8};
  const Ints absent{8, 1, 6, 1, 8};
  const auto mol = ScreenMolecule("CCCCO");
  const auto query = ScreenQuery("C-C-C-C-O");
  EXPECT_TRUE(QZScreenHasElementPath(*mol, present));
  EXPECT_FALSE(QZScreenHasElementPath(*mol, absent));
  EXPECT_TRUE(QZScreenHasElementPath(*mol, absent, 1));
  EXPECT_TRUE(QZScreenQueryHasElementPath(*query, present));
  EXPECT_FALSE(QZScreenQueryHasElementPath(*query, present, 1));
  // Enough steps for the walks from the earlier start atoms and the one that finds it.
  EXPECT_TRUE(QZScreenQueryHasElementPath(*query, present, 64));

  const Ints nitrogenRing{7, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0};
  const auto cyclohexane = ScreenMolecule("C1CCCCC1");
  const auto piperidineQuery = ScreenQuery("C1CCNCC1");
  QZSystem::QZBitVector set;
  ASSERT_TRUE(QZScreenHasRingOfSize(*cyclohexane, 6, set));
  EXPECT_FALSE(QZScreenHasElementRing(*cyclohexane, nitrogenRing, set));
  QZSystem::QZBitVector querySet;
  ASSERT_TRUE(QZScreenHasRingOfSize(*piperidineQuery, 6, querySet));
  EXPECT_TRUE(QZScreenQueryHasElementRing(*piperidineQuery, nitrogenRing, querySet));
  EXPECT_FALSE(QZScreenQueryHasElementRing(*piperidineQuery, nitrogenRing, querySet, 2));
  // No start atom of the element: nothing to walk, no step taken.
  EXPECT_FALSE(QZScreenHasElementRing(*cyclohexane, nitrogenRing, set, 0));
  const Ints nitrogenLater{6, 0, 6, 0, 6, 0, 7, 0, 6, 0, 6, 0};
  EXPECT_FALSE(QZScreenHasElementRing(*cyclohexane, nitrogenLater, set));
  EXPECT_TRUE(QZScreenHasElementRing(*cyclohexane, nitrogenLater, set, 1));
}

}  // namespace
}  // namespace QZChem
