// The search order on random queries, against a plain transcription of the ordering
// rules: every step scans the whole query, as the rules are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chem/search/expr_analysis.h"
#include "chem/search/expr_walk.h"
#include "chem/search/internal/search_order.h"
#include "chem/search/test_query.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Query;

struct Elements {
  std::vector<QZQAtomBase*> atoms;
  std::vector<QZQBondBase*> bonds;
};

// Collects atoms and bonds in iteration order, the query order that breaks ties and lays out the
// result vectors. The query keeps ownership.
Elements Live(const QZQMolBase& query) {
  Elements e;
  for (std::unique_ptr<QZQAtomIter> it(query.GetQAtoms()); it->IsValid(); it->Next()) e.atoms.push_back(it->Target());
  for (std::unique_ptr<QZQBondIter> it(query.GetQBonds()); it->IsValid(); it->Next()) e.bonds.push_back(it->Target());
  return e;
}

// An expression that implies no element, such as *, is definite for neither value of hydrogen, so
// a false answer for one does not mean true for the other.
bool Definite(const QZAtomBase* atom, bool hydrogen) {
  int element = 0;
  const auto* q = static_cast<const QZQAtomBase*>(atom);
  if (!QZExprImpliedElement(q->GetExpr(), element).IsTrue()) return false;
  return hydrogen ? element == 1 : element != 1;
}

QZBondBase* FirstBond(const QZAtomBase* atom) {
  std::unique_ptr<QZBondIter> it(atom->GetBonds());
  return it->IsValid() ? it->Target() : nullptr;
}

// The order numbers of the atoms, then the bonds, in query order (-1: none).
std::vector<int> ReferenceOrder(const QZQMolBase& query, bool whole) {
  const Elements e = Live(query);
  // Sized by the maximum index because the entries are looked up by GetIdx.
  std::vector<int> atomNumber(query.GetMaxAtomIdx(), -1);
  std::vector<int> bondNumber(query.GetMaxBondIdx(), -1);
  std::vector<bool> atomSeen(query.GetMaxAtomIdx(), false);
  std::vector<bool> bondSeen(query.GetMaxBondIdx(), false);
  std::vector<QZQAtomBase*> deferred;
  int counter = 0;
  const auto byIdx = [&](const QZAtomBase* atom) {
    return *std::find_if(e.atoms.begin(), e.atoms.end(), [&](const QZQAtomBase* a) { return a == atom; });
  };
  // Only the whole order defers hydrogens: one bond, to an atom known not to be hydrogen. [#1]C
  // defers its hydrogen, [#1][#1] defers none. Marking atom and bond as seen here keeps them out
  // of the root scan, the levels and the closure pass.
  if (whole) {
    for (QZQAtomBase* a : e.atoms) {
      if (!Definite(a, true) || a->GetDegree() != 1) continue;
      QZBondBase* b = FirstBond(a);
      if (b == nullptr || b->GetNbr(a) == nullptr || !Definite(b->GetNbr(a), false)) continue;
      deferred.push_back(a);
      atomSeen[a->GetIdx()] = true;
      bondSeen[b->GetIdx()] = true;
    }
  }
  // Each round picks a root and numbers everything reachable from it, so a query with several
  // components takes several rounds.
  for (;;) {
    QZQAtomBase* root = nullptr;
    for (QZQAtomBase* a : e.atoms) {
      if (atomSeen[a->GetIdx()]) continue;
      if (!whole) {
        root = a;
        break;
      }
      // The scan compares with the current best only, and a tie keeps the earlier atom. Where
      // differently charged atoms each beat the other, the last change wins: [N+].[N-].[N+].[N+2]
      // moves through atoms 0, 1, 2 and roots at 3.
      if (root == nullptr || QZSearchOrderLess(*a, *root)) root = a;
    }
    if (root == nullptr) break;
    atomNumber[root->GetIdx()] = counter++;
    atomSeen[root->GetIdx()] = true;
    std::vector<QZQAtomBase*> frontier{root};
    while (!frontier.empty()) {
      std::vector<QZQAtomBase*> next;
      std::vector<std::pair<QZQAtomBase*, QZBondBase*>> level;
      for (QZQAtomBase* f : frontier) {
        for (std::unique_ptr<QZBondIter> it(f->GetBonds()); it->IsValid(); it->Next()) {
          QZBondBase* b = it->Target();
          const QZAtomBase* x = b->GetNbr(f);
          // Atoms are marked on discovery, not when numbered, so an atom reachable from two
          // frontier atoms enters the level once. Its second bond stays unseen and is left for the
          // closure pass.
          if (bondSeen[b->GetIdx()] || x == nullptr || atomSeen[x->GetIdx()]) continue;
          level.emplace_back(byIdx(x), b);
          atomSeen[x->GetIdx()] = true;
          bondSeen[b->GetIdx()] = true;
          next.push_back(byIdx(x));
        }
      }
      // Written out because std::stable_sort requires a strict weak ordering, which the comparator
      // does not give for charged atoms of one element. The result depends on exactly these
      // adjacent comparisons.
      for (std::size_t i = 1; i < level.size(); ++i)  // stable insertion sort, better first
        for (std::size_t j = i; j > 0 && QZSearchOrderLess(*level[j].first, *level[j - 1].first); --j)
          std::swap(level[j], level[j - 1]);
      // An atom shares its number with the bond that reaches it, as one search step places both.
      for (const auto& [atom, bond] : level) {
        atomNumber[atom->GetIdx()] = counter;
        bondNumber[bond->GetIdx()] = counter++;
      }
      // Ring closures take their own numbers after the level, in query order. In C1CC1 the root is
      // 0, the two neighbours and their bonds are 1 and 2, and the bond between the neighbours
      // gets 3.
      for (QZQBondBase* b : e.bonds) {
        if (bondSeen[b->GetIdx()] || !atomSeen[b->GetBeginIdx()] || !atomSeen[b->GetEndIdx()]) continue;
        bondNumber[b->GetIdx()] = counter++;
        bondSeen[b->GetIdx()] = true;
      }
      // The next frontier keeps discovery order, not the sorted order of the level, and this
      // decides how ties fall one level further out.
      frontier = next;
    }
  }
  // Deferred hydrogens on stereo atoms are numbered before the other deferred ones, following the
  // query order of the stereo atoms.
  for (QZQAtomBase* s : e.atoms) {
    if (deferred.empty() || !QZExprHasAtomStereo(s->GetExpr())) continue;
    for (std::unique_ptr<QZBondIter> it(s->GetBonds()); it->IsValid(); it->Next()) {
      const auto d = std::find(deferred.begin(), deferred.end(), it->Target()->GetNbr(s));
      if (d == deferred.end()) continue;
      atomNumber[(*d)->GetIdx()] = counter;
      bondNumber[it->Target()->GetIdx()] = counter++;
      deferred.erase(d);
    }
  }
  // The remaining hydrogens follow in query order, each sharing a number with its bond.
  for (QZQAtomBase* h : deferred) {
    atomNumber[h->GetIdx()] = counter;
    if (QZBondBase* b = FirstBond(h); b != nullptr && bondNumber[b->GetIdx()] < 0) bondNumber[b->GetIdx()] = counter;
    ++counter;
  }
  std::vector<int> out;
  for (const QZQAtomBase* a : e.atoms) out.push_back(atomNumber[a->GetIdx()]);
  for (const QZQBondBase* b : e.bonds) out.push_back(bondNumber[b->GetIdx()]);
  return out;
}

// Runs the real ordering, which leaves its numbers as tags on the query, and reads them back in
// the layout of ReferenceOrder so that the two vectors compare directly.
std::vector<int> OrderNumbers(QZQMolBase& query, bool whole) {
  // A number left from an earlier ordering must not show through.
  const Elements e = Live(query);
  for (QZQAtomBase* a : e.atoms) a->SetData<int>(QZSystem::QZTagSearchOrder, -1);
  for (QZQBondBase* b : e.bonds) b->SetData<int>(QZSystem::QZTagSearchOrder, -1);
  QZOrderAtomsForSearch(query, whole);
  std::vector<int> out;
  for (const QZQAtomBase* a : e.atoms) out.push_back(a->GetData<int>(QZSystem::QZTagSearchOrder));
  for (const QZQBondBase* b : e.bonds) out.push_back(b->GetData<int>(QZSystem::QZTagSearchOrder));
  return out;
}

// A random query: components, branches and ring closures over atoms that tie, defer,
// carry stereo, and (charged ones of one element) each count as better than the other.
std::string RandomQuery(std::mt19937& rng) {
  // Repeated entries weight the draw: of 18 entries, three are plain C and two are [#1].
  static const char* const kAtoms[] = {"C",    "C",    "C",     "c",     "N",    "O",    "Cl", "[#1]", "[#1]",
                                       "[N+]", "[N-]", "[N+2]", "[O-]",  "[C@]", "[Na]", "*",  "[c;R]", "[C-]"};
  const auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  const unsigned atoms = 1 + pick(30);
  std::string text;
  std::vector<unsigned> branchAtoms;  // atoms written in each open branch
  std::vector<std::pair<int, unsigned>> rings;  // open digit, atom that opened it
  int nextDigit = 1;
  for (unsigned i = 0; i < atoms; ++i) {
    if (i > 0) {
      // A dot is written only outside branches, at most three branches are open at once, and a
      // branch closes only after it holds an atom. Other draws just extend the chain.
      const unsigned r = pick(10);
      if (r == 0 && branchAtoms.empty()) {
        text += '.';
      } else if (r == 1 && branchAtoms.size() < 3) {
        text += '(';
        branchAtoms.push_back(0);
      } else if (r == 2 && !branchAtoms.empty() && branchAtoms.back() > 0) {
        text += ')';
        branchAtoms.pop_back();
      }
    }
    text += kAtoms[pick(sizeof kAtoms / sizeof kAtoms[0])];
    if (!branchAtoms.empty()) ++branchAtoms.back();
    // The oldest open ring closes first, and no sooner than two atoms after its opening, so the
    // very next atom cannot close it. Each digit from 1 to 9 is used once.
    if (!rings.empty() && i >= rings.front().second + 2 && pick(3) == 0) {
      text += std::to_string(rings.front().first);
      rings.erase(rings.begin());
    } else if (nextDigit < 10 && pick(5) == 0) {
      rings.emplace_back(nextDigit, i);
      text += std::to_string(nextDigit++);
    }
  }
  // Two extra carbons keep that distance even for a ring opened on the last atom: C1 becomes
  // C1CC1. The final carbon closes every ring still open.
  if (!rings.empty()) {
    text += "CC";
    for (const auto& [digit, atom] : rings) text += std::to_string(digit);
  }
  for (; !branchAtoms.empty(); branchAtoms.pop_back()) text += ')';
  return text;
}

TEST(QZOrderAtomsForSearch, FollowsTheRulesOnRandomQueries) {
  // The fixed seed, with a plain remainder instead of a library distribution, gives the same
  // queries with any standard library, so a failure can be repeated.
  std::mt19937 rng(20240607);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = RandomQuery(rng);
    SCOPED_TRACE(text);
    auto query = Query(text);
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(whole ? "whole" : "rooted");
      const std::vector<int> expected = ReferenceOrder(*query, whole);
      ASSERT_EQ(OrderNumbers(*query, whole), expected);
    }
  }
}

TEST(QZOrderAtomsForSearch, ChargedAtomsOfOneElementFollowTheComparatorAsWritten) {
  // Charged atoms of one element and different charge each count as better than the
  // other: a root scan moves on at every change of charge, and a level sorts by
  // insertion under that answer.
  for (const char* text : {"[N+].[N-].[N+].[N+2]", "[N+].[N+].[N-].[N-]", "C([N+])([N-])([N+2])[N-]",
                           "O[C@]([N-])([N+])[#1]", "[O-].[O-].C.[N+2].[N+]"}) {
    SCOPED_TRACE(text);
    auto query = Query(text);
    EXPECT_EQ(OrderNumbers(*query, true), ReferenceOrder(*query, true));
  }
}

}  // namespace
}  // namespace QZChem
