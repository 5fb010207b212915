/*
 * Builds a list of named pairs of functions, where one counts a feature in a molecule and the
 * other counts the same feature in a query, both with the same arguments. MakeTwins starts the
 * list and passes it to AddTopologyTwins and AddRingSubstitutionTwins, which append to it. Setter
 * classes go through AddTwinSetter, while free functions are wrapped in lambdas on the spot. Every
 * pair holds its arguments by value or through a shared pointer, so the list stays usable after
 * its builders have returned. A parsed query goes through PrepareScreenQuery before its counts are
 * taken.
 */
#pragma once
// Queries as the setters receive them, and every counted screen feature of the setters
// as a pair of counts, its molecule twin and its query twin, over a spread of arguments:
// elements, orders, charges, hydrogen and bond counts, every fixed element set, and the
// ring features (rings of a size, aromatic rings, ring content, exocyclic bonds, ring
// substitution), and the topology features (element paths and rings, branches, adjacent
// pairs, fragments and neighbourhoods; a yes/no test counts 1 or 0). For the property test
// of the twins and for the fuzz targets of the SMILES and SMARTS readers.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/screen/adjacent_pairs.h"
#include "chem/screen/branch_patterns.h"
#include "chem/screen/element_count_setters.h"
#include "chem/screen/element_paths.h"
#include "chem/screen/element_setters.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/exo_bonds.h"
#include "chem/screen/fragments.h"
#include "chem/screen/neighbourhoods.h"
#include "chem/screen/ring_content.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/ring_substitution.h"
#include "chem/perceive/rings.h"
#include "chem/screen/screen_setter.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/query_mol.h"
#include "system/predicate.h"

namespace QZChem::Testing {

// Copies the fixed elements (0 where open) and bond orders onto the query and perceives
// its rings.
inline void PrepareScreenQuery(QZQMolBase& query) {
  // The iterator belongs to the caller, so the unique_ptr frees it; the same holds for the bonds
  // below.
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    int element = 0;
    // An expression that leaves the element open, such as [N,O], must not keep what the call may
    // have written to element, nor a number the atom had before, so 0 is stored explicitly.
    if (!QZExprImpliedElement(atoms->Target()->GetExpr(), element).IsTrue()) element = 0;
    atoms->Target()->SetAtomicNum(static_cast<unsigned>(element));
  }
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    int order = 0;
    // Unlike the atoms, a bond whose order is not settled is left alone: it keeps the order it
    // already had and is not set to 0.
    if (QZExprImpliedBondOrder(bonds->Target()->GetExpr(), order).IsTrue())
      bonds->Target()->SetOrder(static_cast<unsigned>(order));
  }
  // Ring perception needs the complete set of bonds, so this function is for a query that has been
  // fully parsed. Bonds added later would call for another run.
  QZAssignRingFlags(query);
}

using MolCount = std::function<std::uint32_t(const QZMolBase&)>;
using QueryCount = std::function<std::uint32_t(const QZQMolBase&)>;

// Both functions must be built from the same arguments, and the name should list them, since it is
// what tells one twin from another when a comparison fails.
struct Twin {
  std::string name;
  MolCount mol;
  // A query is also a QZMolBase, so a function meant for molecules would be accepted here without
  // complaint. The compiler does not catch a pair whose query side calls the molecule version.
  QueryCount query;
};

// Both functions share one setter, so they cannot differ in their arguments. A std::function
// copies what it holds; with the shared_ptr, copying a Twin copies only the pointer, and the
// setter lives until the last copy is gone.
template <class Setter, class... Args>
inline void AddTwinSetter(std::vector<Twin>& twins, const std::string& name, Args... args) {
  // The setter's constructor must take the list of feature bits as its last parameter. It is empty
  // here because only the counts are wanted and no screen is written.
  auto setter = std::make_shared<Setter>(args..., std::vector<QZScreenFeatureBit>{});
  twins.push_back({name, [setter](const QZMolBase& m) { return setter->CountInMolecule(m); },
                   [setter](const QZQMolBase& q) { return setter->CountInQuery(q); }});
}

// Joins the values with spaces, zeros and signs included: "charge" with {-1, 0} gives "charge -1
// 0". The braces refuse a narrowing conversion, which is why callers cast their unsigned values to
// int.
inline std::string TwinName(const char* what, std::initializer_list<int> args) {
  std::string name = what;
  for (const int a : args) name += " " + std::to_string(a);
  return name;
}

// Element paths and rings, branch patterns, adjacent pairs, fragments and neighbourhoods.
inline void AddTopologyTwins(std::vector<Twin>& t) {
  using Ints = std::vector<std::int32_t>;
  // The same format as TwinName for a list whose length is known only at run time: {7, 1, 6} under
  // "path" gives "path 7 1 6".
  const auto name = [](const char* what, const Ints& list) {
    std::string text = what;
    for (const std::int32_t v : list) text += " " + std::to_string(v);
    return text;
  };
  // A path starts and ends with an element and has a bond order between neighbours, so its length
  // is odd: {7, 1, 6, 2, 6} is nitrogen, single bond, carbon, double bond, carbon. The shortest,
  // {8}, is one atom without a bond.
  const Ints paths[] = {
      {8},          {7, 1, 6, 1, 6}, {7, 1, 6, 2, 6}, {7, 1, 6, 1, 7}, {7, 1, 6, 2, 7}, {6, 1, 7, 1, 7},
      {6, 1, 7, 2, 7}, {7, 1, 6, 1, 8}, {7, 1, 6, 2, 8}, {7, 2, 6, 2, 8}, {8, 2, 7, 1, 8}, {8, 1, 7, 1, 6},
      {8, 2, 7, 1, 6}, {6, 0, 6, 1, 8}, {6, 0, 6, 0, 6, 0, 6}, {6, 1, 6, 1, 6, 1, 6}, {16, 0, 6, 0, 7},
  };
  // The array is gone when this function returns, so each lambda captures its own copy of the
  // path. A reference would dangle by the time the twin is called.
  for (const Ints& path : paths)
    t.push_back({name("path", path), [path](const QZMolBase& m) { return QZScreenHasElementPath(m, path) ? 1u : 0u; },
                 [path](const QZQMolBase& q) { return QZScreenQueryHasElementPath(q, path) ? 1u : 0u; }});
  // A ring lists an element and a bond order for each atom, so it has twice as many numbers as the
  // ring size beside it. The last order closes the ring: in {6, 1, 6, 2, 6, 1, 6, 2, 7, 1} the
  // final 1 joins the nitrogen to the first carbon.
  const std::pair<unsigned, Ints> rings[] = {
      {3, {6, 0, 6, 0, 6, 0}},
      {3, {8, 0, 6, 0, 6, 0}},
      {4, {7, 0, 6, 0, 6, 0, 6, 0}},
      {5, {6, 0, 6, 0, 6, 0, 6, 0, 6, 0}},
      {5, {7, 0, 6, 0, 7, 0, 6, 0, 6, 0}},
      {5, {16, 0, 6, 0, 7, 0, 6, 0, 6, 0}},
      {5, {6, 1, 6, 2, 6, 1, 6, 2, 7, 1}},
      {6, {6, 0, 6, 0, 6, 0, 6, 0, 6, 0, 6, 0}},
      {6, {7, 0, 6, 0, 6, 0, 7, 0, 6, 0, 6, 0}},
      {6, {6, 1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 1}},
      {6, {6, 1, 6, 2, 6, 1, 6, 2, 6, 1, 6, 2}},
  };
  for (const auto& [size, ring] : rings) {
    // Structured bindings cannot be captured by a lambda before C++20, hence the two named copies.
    const unsigned n = size;
    const Ints pattern = ring;
    t.push_back({name("element ring", ring),
                 [n, pattern](const QZMolBase& m) {
                   // The order of the two tests matters: the ring size test gets the set first,
                   // and the element test then works with it. The && keeps that order and gives 0
                   // at once when there is no ring of this size. A set made inside the call
                   // carries nothing over from an earlier molecule.
                   QZSystem::QZBitVector set;
                   return QZScreenHasRingOfSize(m, n, set) && QZScreenHasElementRing(m, pattern, set) ? 1u : 0u;
                 },
                 [n, pattern](const QZQMolBase& q) {
                   QZSystem::QZBitVector set;
                   return QZScreenHasRingOfSize(q, n, set) && QZScreenQueryHasElementRing(q, pattern, set) ? 1u : 0u;
                 }});
  }
  // The branches hold pairs with the bond order first and the element second, the reverse of a
  // ring list. Centre 6 with {1, 7, 2, 8, 1, 8} is a carbon with a single bond to nitrogen, a
  // double bond to oxygen and a single bond to oxygen.
  struct Branch {
    int centre;
    Ints branches;
    bool ringOnly;
  };
  const Branch branches[] = {
      {6, {1, 6, 1, 6, 1, 7}, false}, {6, {2, 6, 1, 6, 1, 7}, false}, {6, {0, 6, 0, 6, 2, 7}, false},
      {7, {1, 6, 1, 6, 1, 6}, false}, {6, {0, 6, 0, 6, 0, 7}, true},  {6, {0, 6, 0, 7, 0, 7}, true},
      {7, {0, 6, 0, 6, 0, 6}, true},  {6, {1, 7, 2, 8, 1, 8}, false}, {6, {1, 6, 2, 8, 1, 7}, false},
      {7, {1, 6, 2, 8, 1, 8}, false}, {6, {1, 7, 1, 7, 2, 8}, false}, {6, {0, 8, 2, 8}, false},
  };
  // The name begins with the kind, so an open and a ring-only pattern with equal numbers would
  // still differ: "branch 6 of 0 8 2 8" against "ring branch 6 of 0 6 0 6 0 7". The struct is
  // captured whole, by value, as the array is local.
  for (const Branch& b : branches)
    t.push_back({name(b.ringOnly ? "ring branch" : "branch", Ints{b.centre}) + name(" of", b.branches),
                 [b](const QZMolBase& m) {
                   return QZScreenHasBranchPattern(m, b.centre, b.branches, b.ringOnly) ? 1u : 0u;
                 },
                 [b](const QZQMolBase& q) {
                   return QZScreenQueryHasBranchPattern(q, b.centre, b.branches, b.ringOnly) ? 1u : 0u;
                 }});
  AddTwinSetter<QZScreenAdjacentElementSetter>(t, "adjacent N O", QZMakeNOElementSet(), QZMakeNOElementSet());
  AddTwinSetter<QZScreenAdjacentElementSetter>(t, "adjacent O S", QZMakeOSElementSet(), QZMakeOSElementSet());
  AddTwinSetter<QZScreenAdjacentElementSetter>(t, "adjacent N O S", QZMakeNOSElementSet(), QZMakeNOSElementSet());
  t.push_back({"largest carbon fragment", [](const QZMolBase& m) { return QZScreenLargestCarbonFragment(m); },
               [](const QZQMolBase& q) { return QZScreenQueryLargestCarbonFragment(q); }});
  t.push_back({"largest carbon ring fragment", [](const QZMolBase& m) { return QZScreenLargestCarbonRingFragment(m); },
               [](const QZQMolBase& q) { return QZScreenQueryLargestCarbonRingFragment(q); }});
  t.push_back({"largest saturated carbon fragment",
               [](const QZMolBase& m) { return QZScreenLargestSaturatedCarbonFragment(m); },
               [](const QZQMolBase& q) { return QZScreenQueryLargestSaturatedCarbonFragment(q); }});
  t.push_back({"largest saturated fragment", [](const QZMolBase& m) { return QZScreenLargestSaturatedFragment(m); },
               [](const QZQMolBase& q) { return QZScreenQuerySaturatedFragment(q); }});
  // One function name serves molecule and query here, whereas the carbon and saturated fragments
  // above have a separate query function.
  t.push_back({"largest ring system", [](const QZMolBase& m) { return QZScreenLargestRingSystem(m); },
               [](const QZQMolBase& q) { return QZScreenLargestRingSystem(q); }});
  // Plain copies of k and r are captured, so the lambdas do not depend on the temporary vector,
  // which ends with the loop.
  for (const auto& kr : std::vector<std::pair<unsigned, unsigned>>{{2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}, {4, 2}}) {
    const unsigned k = kr.first, r = kr.second;
    t.push_back({TwinName("non-carbon neighbours", {static_cast<int>(k), static_cast<int>(r)}),
                 [k, r](const QZMolBase& m) { return QZScreenCountAtomsWithNonCarbonNeighbours(m, k, r); },
                 [k, r](const QZQMolBase& q) { return QZScreenQueryCountAtomsWithNonCarbonNeighbours(q, k, r); }});
  }
  // The third argument of the count stays at 1 and is still written into the name: "near ring
  // atoms 7 1 2" is element 7 with r = 2.
  for (const int z : {6, 7, 8, 16}) {
    for (const unsigned r : {1u, 2u, 3u})
      t.push_back({TwinName("near ring atoms", {z, 1, static_cast<int>(r)}),
                   [z, r](const QZMolBase& m) { return QZScreenCountElementNearRingAtoms(m, z, 1, r); },
                   [z, r](const QZQMolBase& q) { return QZScreenQueryCountElementNearRingAtoms(q, z, 1, r); }});
  }
  // Atoms with at least m atoms within two bonds, from the histogram, which the creators
  // apply to queries unchanged.
  for (const unsigned m : {6u, 7u, 8u, 9u}) {
    // The histogram maps a neighbourhood size to the number of atoms that have it. The map is
    // sorted, so lower_bound skips the smaller sizes and the rest is summed: with {5: 2, 7: 3, 9:
    // 1} and m = 7 the result is 3 + 1 = 4, and with m = 10 it is 0.
    const auto atLeast = [m](const QZMolBase& target) {
      std::map<unsigned, int> histogram;
      QZScreenNeighbourhoodSizeHistogram(histogram, target, 2, QZSystem::QZIsTrue<QZAtomBase>());
      std::uint32_t n = 0;
      for (auto it = histogram.lower_bound(m); it != histogram.end(); ++it) n += static_cast<std::uint32_t>(it->second);
      return n;
    };
    // The lambda takes a QZMolBase, so it serves as the molecule function directly, and the query
    // function only passes its query on to a copy of it.
    t.push_back({TwinName("neighbourhood of two bonds at least", {static_cast<int>(m)}), atLeast,
                 [atLeast](const QZQMolBase& q) { return atLeast(q); }});
  }
}

// The ring substitution features of systems of n atoms at a bonds apart, each numbering
// the systems first as its callers do.
inline void AddRingSubstitutionTwins(std::vector<Twin>& t, unsigned n, unsigned a) {
  using Parts = QZScreenRingParts;
  // Signed copies for the names only; the counts take the unsigned originals.
  const int nn = static_cast<int>(n);
  const int aa = static_cast<int>(a);
  // Turns a count that needs numbered ring systems into a function of the molecule alone. The
  // system numbers are made anew in each call, so one twin can be applied to many molecules.
  const auto onMolecule = [n](auto count) {
    return [n, count](const QZMolBase& m) -> std::uint32_t {
      Parts atomParts;
      Parts bondParts;
      // C++ does not fix the order in which these arguments are evaluated. The parts are
      // nevertheless filled when count's body runs, because count takes them by reference. A count
      // that took them by value could receive copies made before the numbering.
      return count(m, QZScreenNumberRingSizeSystems(m, n, atomParts, bondParts), atomParts, bondParts);
    };
  };
  // The same wrapper for queries. It calls the numbering under the same name, so a query's systems
  // are numbered for the same ring size n as the molecule's.
  const auto onQuery = [n](auto count) {
    return [n, count](const QZQMolBase& q) -> std::uint32_t {
      Parts atomParts;
      Parts bondParts;
      return count(q, QZScreenNumberRingSizeSystems(q, n, atomParts, bondParts), atomParts, bondParts);
    };
  };
  // The name gives n before a, but the counts take a before n. Both are unsigned, so swapping them
  // would compile: "ring branch pairs 6 2" must become a call with 2 first and 6 second.
  t.push_back({TwinName("ring branch pairs", {nn, aa}),
               onMolecule([n, a](const QZMolBase& m, std::uint32_t c, const Parts& ap, const Parts& bp) {
                 return QZScreenCountRingBranchPairs(m, a, n, c, ap, bp);
               }),
               onQuery([n, a](const QZQMolBase& q, std::uint32_t c, const Parts& ap, const Parts& bp) {
                 return QZScreenQueryCountRingBranchPairs(q, a, n, c, ap, bp);
               })});
  t.push_back({TwinName("hetero ring branch pair", {nn, aa}),
               onMolecule([n, a](const QZMolBase& m, std::uint32_t c, const Parts& ap, const Parts& bp) {
                 return QZScreenHasHeteroRingBranchPair(m, a, n, c, ap, bp) ? 1u : 0u;
               }),
               onQuery([n, a](const QZQMolBase& q, std::uint32_t c, const Parts& ap, const Parts& bp) {
                 return QZScreenQueryHasHeteroRingBranchPair(q, a, n, c, ap, bp) ? 1u : 0u;
               })});
  // Each pair of elements is listed in one order only: 6 with 7 is here, 7 with 6 is not.
  for (const auto& elements : std::vector<std::pair<int, int>>{{6, 6}, {6, 7}, {6, 8}, {6, 16}, {7, 7}, {8, 8}, {7, 8}}) {
    const int z1 = elements.first;
    const int z2 = elements.second;
    t.push_back({TwinName("element ring branch pair", {nn, aa, z1, z2}),
                 onMolecule([n, a, z1, z2](const QZMolBase& m, std::uint32_t c, const Parts& ap, const Parts& bp) {
                   return QZScreenHasElementRingBranchPair(m, a, n, z1, z2, c, ap, bp) ? 1u : 0u;
                 }),
                 onQuery([n, a, z1, z2](const QZQMolBase& q, std::uint32_t c, const Parts& ap, const Parts& bp) {
                   return QZScreenQueryHasElementRingBranchPair(q, a, n, z1, z2, c, ap, bp) ? 1u : 0u;
                 })});
  }
  // The ring element is fixed at 7 and only the branch element varies, yet both appear in the
  // name: "ring element with branch 6 2 7 8" is n = 6, a = 2, ring element 7 and branch element 8.
  // This brings the twins of one call to twelve.
  for (const int e : {6, 7, 8})
    t.push_back({TwinName("ring element with branch", {nn, aa, 7, e}),
                 onMolecule([n, a, e](const QZMolBase& m, std::uint32_t c, const Parts& ap, const Parts& bp) {
                   return QZScreenHasRingElementWithBranch(m, a, n, 7, e, c, ap, bp) ? 1u : 0u;
                 }),
                 onQuery([n, a, e](const QZQMolBase& q, std::uint32_t c, const Parts& ap, const Parts& bp) {
                   return QZScreenQueryHasRingElementWithBranch(q, a, n, 7, e, c, ap, bp) ? 1u : 0u;
                 })});
}

// Each call creates new setters and a new list, always in the same order, so an index means the
// same twin from one call to the next. With many targets it pays to make the list once and keep
// it.
inline std::vector<Twin> MakeTwins() {
  std::vector<Twin> t;
  AddTwinSetter<QZScreenTripleBondSetter>(t, "triple");
  AddTwinSetter<QZScreenAnyChargeSetter>(t, "any charge");
  AddTwinSetter<QZScreenHalideSetter>(t, "halide");
  // Element 0 is passed here; the loop over the elements below adds the same charges for each
  // element. The 0 is kept in the name so that "charge 1 0" and "charge 1 7" can be told apart.
  for (const int charge : {1, -1}) AddTwinSetter<QZScreenChargeSetter>(t, TwinName("charge", {charge, 0}), charge, 0);
  // Ten element pairs with four orders and two setters give 80 twins. The order comes first in
  // both the name and the constructor: "chain bond 2 6 8" is order 2 between elements 6 and 8.
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{
           {0, 0}, {6, 0}, {6, 6}, {6, 7}, {6, 8}, {7, 0}, {8, 0}, {16, 0}, {7, 8}, {6, 16}}) {
    for (const int order : {0, 1, 2, 3}) {
      AddTwinSetter<QZScreenAliphaticBondSetter>(t, TwinName("aliphatic bond", {order, a, b}), order, a, b);
      AddTwinSetter<QZScreenChainBondSetter>(t, TwinName("chain bond", {order, a, b}), order, a, b);
    }
  }
  // Every element listed here adds 51 twins: four plain counts, two charges, thirty from the loop
  // over n and fifteen from the loop over the orders. An addition to the list therefore lengthens
  // each run over a target noticeably.
  for (const int z : {5, 6, 7, 8, 9, 14, 15, 16, 17, 35, 53}) {
    AddTwinSetter<QZScreenElementSetter>(t, TwinName("element", {z}), z);
    AddTwinSetter<QZScreenAromaticElementSetter>(t, TwinName("aromatic element", {z}), z);
    AddTwinSetter<QZScreenAliphaticElementSetter>(t, TwinName("aliphatic element", {z}), z);
    AddTwinSetter<QZScreenRingElementSetter>(t, TwinName("ring element", {z}), z);
    for (const int charge : {1, -1}) AddTwinSetter<QZScreenChargeSetter>(t, TwinName("charge", {charge, z}), charge, z);
    for (const int n : {0, 1, 2, 3, 4}) {
      AddTwinSetter<QZScreenConnectionElementSetter>(t, TwinName("connections", {z, n}), z, n);
      AddTwinSetter<QZScreenDegreeElementSetter>(t, TwinName("degree", {z, n}), z, n);
      AddTwinSetter<QZScreenHCountElementSetter>(t, TwinName("H count", {z, n}), z, n);
      AddTwinSetter<QZScreenMinHvyValenceElementSetter>(t, TwinName("min heavy valence", {z, n}), z, n);
      // This count is a pair of free functions and not a setter class with both methods, so the
      // two sides are wrapped by hand. Take care that both receive z and n in the same order.
      t.push_back({TwinName("min H count", {z, n}),
                   [z, n](const QZMolBase& m) { return QZScreenCountElementMinHCount(m, z, n); },
                   [z, n](const QZQMolBase& q) { return QZScreenQueryCountElementMinHCount(q, z, n); }});
      t.push_back({TwinName("ring min H count", {z, n}),
                   [z, n](const QZMolBase& m) { return QZScreenCountRingElementMinHCount(m, z, n); },
                   [z, n](const QZQMolBase& q) { return QZScreenQueryCountRingElementMinHCount(q, z, n); }});
    }
    for (const int order : {1, 2, 3}) {
      // The minimum starts at 0 here, while h in the loop below starts at 1.
      for (const int minimum : {0, 1, 2})
        AddTwinSetter<QZScreenBondOrderElementSetter>(t, TwinName("bond order element", {z, order, minimum}), z, order,
                                                  minimum);
      for (const int h : {1, 2})
        t.push_back({TwinName("H bond order element", {z, order, h}),
                     [z, order, h](const QZMolBase& m) { return QZScreenCountElementHBondOrderAtoms(m, z, order, h); },
                     [z, order, h](const QZQMolBase& q) {
                       return QZScreenQueryCountElementHBondOrderAtoms(q, z, order, h);
                     }});
    }
  }
  // Each set is built once and then copied into the setters that use it, since AddTwinSetter takes
  // its arguments by value. The array may therefore end with this function.
  const std::pair<const char*, QZSystem::QZBitVector> sets[] = {
      {"common metals", QZMakeCommonMetalSet()},     {"N O", QZMakeNOElementSet()},
      {"N O S", QZMakeNOSElementSet()},              {"N O P S", QZMakeNOPSElementSet()},
      {"O S", QZMakeOSElementSet()},                 {"not H C", QZMakeNonHCElementSet()},
      {"not H C N O", QZMakeNonHCNOElementSet()},    {"not H C N O S", QZMakeNonHCNOSElementSet()},
      {"not organic", QZMakeNonOrganicElementSet()}, {"metals", QZMakeMetalElementSet()},
      {"uncommon metals", QZMakeUncommonMetalSet()},
  };
  for (const auto& [name, set] : sets) {
    const std::string prefix = std::string("set ") + name;
    AddTwinSetter<QZScreenElementSetSetter>(t, prefix, set);
    for (const int n : {1, 2, 3, 4})
      AddTwinSetter<QZScreenMinHvyValenceElementSetSetter>(t, prefix + " min heavy valence " + std::to_string(n), set,
                                                           n);
    // The last constructor argument stays at 1 and is left out of the name, so a second value for
    // it would also need a new name to keep the twins distinct.
    for (const int order : {1, 2})
      AddTwinSetter<QZScreenBondOrderElementSetSetter>(t, prefix + " bond order " + std::to_string(order), set, order,
                                                       1);
  }
  // The bounds are the constants of the screen code, both included, so this loop follows a change
  // of them. The loop over ring content further down has its own fixed range of 3 to 8.
  for (unsigned n = kQZMinScreenRingSize; n <= kQZMaxScreenRingSize; ++n) {
    const int size = static_cast<int>(n);
    t.push_back({TwinName("rings of size", {size}), [n](const QZMolBase& m) { return QZScreenCountRingsOfSize(m, n); },
                 [n](const QZQMolBase& q) { return QZScreenQueryCountRingsOfSize(q, n); }});
    for (const int mode : {1, 2, 3})
      t.push_back({TwinName("aromatic rings of size", {size, mode}),
                   [n, mode](const QZMolBase& m) { return QZScreenCountAromaticRingsOfSize(m, n, mode); },
                   [n, mode](const QZQMolBase& q) { return QZScreenQueryCountAromaticRingsOfSize(q, n, mode); }});
  }
  // Fusion atoms, bridge atoms and the complex framework are counted by one function name for both
  // sides, with no separate query version.
  t.push_back({"fusion atoms", [](const QZMolBase& m) { return QZScreenCountFusionAtoms(m); },
               [](const QZQMolBase& q) { return QZScreenCountFusionAtoms(q); }});
  t.push_back({"bridge atoms", [](const QZMolBase& m) { return QZScreenCountBridgeAtoms(m); },
               [](const QZQMolBase& q) { return QZScreenCountBridgeAtoms(q); }});
  t.push_back({"complex ring framework",
               [](const QZMolBase& m) { return QZScreenHasComplexRingFramework(m) ? 1u : 0u; },
               [](const QZQMolBase& q) { return QZScreenHasComplexRingFramework(q) ? 1u : 0u; }});
  for (const int z : {6, 7, 8, 16}) {
    for (const int order : {1, 2}) {
      // The ring argument is unsigned for the count and cast to int for the name alone: "exo bond
      // 8 2 6" is element 8, order 2, ring 6.
      for (const unsigned ring : {0u, 5u, 6u})
        t.push_back({TwinName("exo bond", {z, order, static_cast<int>(ring)}),
                     [z, order, ring](const QZMolBase& m) { return QZScreenCountExoBondAtoms(m, z, order, ring); },
                     [z, order, ring](const QZQMolBase& q) {
                       return QZScreenQueryCountExoBondAtoms(q, z, order, ring);
                     }});
    }
  }
  for (const int order : {1, 2}) {
    AddTwinSetter<QZScreenExoElementSetSetter>(t, TwinName("exo bond set N O", {order}), QZMakeNOElementSet(), order);
    AddTwinSetter<QZScreenExoElementSetSetter>(t, TwinName("exo bond set not H C", {order}), QZMakeNonHCElementSet(),
                                               order);
  }
  // Each ring size adds 44 twins: two plain counts, six from the loop over k, and thirty-six from
  // the loop over the elements 7, 8 and 16. The six sizes together add 264.
  for (unsigned n = 3; n <= 8; ++n) {
    const int size = static_cast<int>(n);
    t.push_back({TwinName("carbocycles", {size}), [n](const QZMolBase& m) { return QZScreenCountCarbocycles(m, n); },
                 [n](const QZQMolBase& q) { return QZScreenQueryCountCarbocycles(q, n); }});
    t.push_back({TwinName("saturated rings", {size}),
                 [n](const QZMolBase& m) { return QZScreenCountSaturatedRings(m, n); },
                 [n](const QZQMolBase& q) { return QZScreenQueryCountSaturatedRings(q, n); }});
    for (const unsigned k : {1u, 2u, 3u}) {
      const int kk = static_cast<int>(k);
      t.push_back({TwinName("rings with carbons", {size, kk}),
                   [n, k](const QZMolBase& m) { return QZScreenCountRingsWithCarbons(m, n, k); },
                   [n, k](const QZQMolBase& q) { return QZScreenQueryCountRingsWithCarbons(q, n, k); }});
      t.push_back({TwinName("rings with hetero", {size, kk}),
                   [n, k](const QZMolBase& m) { return QZScreenCountRingsWithHetero(m, n, k); },
                   [n, k](const QZQMolBase& q) { return QZScreenQueryCountRingsWithHetero(q, n, k); }});
    }
    for (const int z : {7, 8, 16}) {
      for (const unsigned k : {1u, 2u}) {
        const int kk = static_cast<int>(k);
        t.push_back({TwinName("rings with element", {size, z, kk}),
                     [n, z, k](const QZMolBase& m) { return QZScreenCountRingsWithElement(m, n, z, k); },
                     [n, z, k](const QZQMolBase& q) { return QZScreenQueryCountRingsWithElement(q, n, z, k); }});
        t.push_back({TwinName("saturated rings with element", {size, z, kk}),
                     [n, z, k](const QZMolBase& m) { return QZScreenCountSaturatedRingsWithElement(m, n, z, k); },
                     [n, z, k](const QZQMolBase& q) {
                       return QZScreenQueryCountSaturatedRingsWithElement(q, n, z, k);
                     }});
        // Only modes 2 and 3 are used here, though the plain aromatic ring count above also runs
        // with mode 1.
        for (const int mode : {2, 3}) {
          t.push_back({TwinName("aromatic rings with element", {size, z, kk, mode}),
                       [n, z, k, mode](const QZMolBase& m) {
                         return QZScreenCountAromaticRingsWithElement(m, n, z, k, mode);
                       },
                       [n, z, k, mode](const QZQMolBase& q) {
                         return QZScreenQueryCountAromaticRingsWithElement(q, n, z, k, mode);
                       }});
          // Takes the same arguments as the twin before it, so only the word "exactly" in the name
          // keeps the two apart in a report.
          t.push_back({TwinName("aromatic rings with element exactly", {size, z, kk, mode}),
                       [n, z, k, mode](const QZMolBase& m) {
                         return QZScreenCountAromaticRingsWithElementExactly(m, n, z, k, mode);
                       },
                       [n, z, k, mode](const QZQMolBase& q) {
                         return QZScreenQueryCountAromaticRingsWithElementExactly(q, n, z, k, mode);
                       }});
        }
      }
    }
  }
  AddTopologyTwins(t);
  // Nine combinations of ring size and distance, with twelve twins each, add 108. Each combination
  // numbers its ring systems again for every target, since the twins share no numbering.
  for (const unsigned n : {5u, 6u, 7u})
    for (const unsigned a : {1u, 2u, 3u}) AddRingSubstitutionTwins(t, n, a);
  return t;
}

}  // namespace QZChem::Testing
