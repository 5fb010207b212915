/*
 * Counts bonds between two element sets with one walk, CountPairs, shared by molecules and
 * queries. The callers differ just in the membership test they pass in: an atomic number for a
 * molecule atom, an expression for a query atom. The setter's two methods forward its stored sets
 * to the free functions.
 */
#include "chem/screen/adjacent_pairs.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"

namespace QZChem {

namespace {

// The pairs of the graph, with in(atom, set) saying whether an atom lies in a set.
template <class In>
std::uint32_t CountPairs(const QZMolBase& graph, const QZSystem::QZBitVector& a, const QZSystem::QZBitVector& b,
                         const In& in) {
  std::uint32_t count = 0;
  const std::unique_ptr<QZAtomIter> atoms(graph.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& x = *atoms->Target();
    if (!in(x, a)) continue;
    const std::unique_ptr<QZAtomIter> neighbours(x.GetAtoms());
    for (; neighbours->IsValid(); neighbours->Next()) {
      const QZAtomBase& y = *neighbours->Target();
      // Each bond is met from both of its ends. With equal sets, a bond between atoms 2 and 5
      // counts from atom 5, while from atom 2 the test 2 >= 5 fails.
      if (x.GetIdx() >= y.GetIdx() && in(y, b)) ++count;
    }
  }
  return count;
}

}  // namespace

std::uint32_t QZScreenCountAdjacentElementPairs(const QZMolBase& mol, const QZSystem::QZBitVector& a,
                                                const QZSystem::QZBitVector& b) {
  return CountPairs(mol, a, b,
                    [](const QZAtomBase& atom, const QZSystem::QZBitVector& set) {
                      return set.IsBitOn(atom.GetAtomicNum());
                    });
}

std::uint32_t QZScreenQueryCountAdjacentElementPairs(const QZQMolBase& query, const QZSystem::QZBitVector& a,
                                                     const QZSystem::QZBitVector& b) {
  const auto in = [](const QZAtomBase& atom, const QZSystem::QZBitVector& set) {
    const QZQAtomBase* queryAtom = ScreenDetail::AsQueryAtom(&atom);
    // An atom is in the set when its expression allows no element outside it: one that allows
    // carbon or nitrogen is within {6, 7} but not within {6}.
    return queryAtom != nullptr && ScreenDetail::ElementsWithin(queryAtom->GetExpr(), set);
  };
  return ScreenDetail::CountWithSplit(query, ScreenDetail::Split::OrOnly,
                                      [&](const QZQMolBase& q) { return CountPairs(q, a, b, in); });
}

std::uint32_t QZScreenAdjacentElementSetter::CountInMolecule(const QZMolBase& mol) const {
  return QZScreenCountAdjacentElementPairs(mol, a_, b_);
}

std::uint32_t QZScreenAdjacentElementSetter::CountInQuery(const QZQMolBase& query) const {
  return QZScreenQueryCountAdjacentElementPairs(query, a_, b_);
}

}  // namespace QZChem
