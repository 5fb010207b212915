/*
 * Turns a query into a linked chain of search steps drawn from the pool. Atoms and bonds are each
 * sorted by their order number and then merged like two sorted lists, one step per distinct turn.
 * An atom with no bond of its number starts a root step, an atom and a bond sharing a number form
 * an extend step, and a bond alone closes a ring or stays loose. An empty query gives a null
 * chain.
 */
#include "chem/search/internal/search_plan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chem/search/internal/query_index.h"
#include "chem/search/query_mol.h"
#include "chem/search/internal/search_step.h"
#include "system/tags.h"

namespace QZChem {

namespace {

template <class Elem>
struct Numbered {
  int number;
  Elem* elem;
};

// Elements by order number, query order among equals.
template <class Elem>
std::vector<Numbered<Elem>> ByNumber(const std::vector<Elem*>& elems) {
  std::vector<Numbered<Elem>> out;
  out.reserve(elems.size());
  for (Elem* e : elems) out.push_back({e->template GetData<int>(QZSystem::QZTagSearchOrder), e});
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

}  // namespace

QZSearchStep* QZBuildSearchPlan(const QZQMolBase& query, QZStepPool& pool) {
  const QZQueryIndex index(query);
  if (index.atoms.empty()) return nullptr;
  const auto atoms = ByNumber(index.atoms);
  const auto bonds = ByNumber(index.bonds);
  std::vector<std::uint8_t> placed(index.atomByIdx.size(), 0);

  QZSearchStep* first = nullptr;
  // Points at the pointer the next step must be stored in, so the first step needs no special
  // case.
  QZSearchStep** link = &first;
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < atoms.size() || b < bonds.size()) {
    QZSearchStep* step = pool.Take();
    *link = step;
    link = &step->next;
    const bool haveAtom = a < atoms.size();
    const bool haveBond = b < bonds.size();
    // With atoms numbered 0, 1, 2 and bonds 1, 2, 3 the merge gives a root, two extends, and then
    // bond 3 as a ring closure.
    if (haveAtom && (!haveBond || atoms[a].number < bonds[b].number)) {
      QZQAtomBase* s = atoms[a++].elem;
      step->kind = QZSearchStep::kRoot;
      step->first = s->GetIdx();
      step->atomExpr = s->GetExpr();
      placed[s->GetIdx()] = 1;
    } else if (haveAtom && atoms[a].number == bonds[b].number) {
      QZQAtomBase* s = atoms[a++].elem;
      QZQBondBase* t = bonds[b++].elem;
      const QZAtomBase* from = t->GetNbr(s);
      step->kind = QZSearchStep::kExtend;
      step->first = from != nullptr ? from->GetIdx() : QZBondBase::kInvalidIdx;
      step->second = s->GetIdx();
      step->bond = t->GetIdx();
      step->atomExpr = s->GetExpr();
      step->bondExpr = t->GetExpr();
      placed[s->GetIdx()] = 1;
    } else {
      QZQBondBase* t = bonds[b++].elem;
      step->first = t->GetBeginIdx();
      step->second = t->GetEndIdx();
      step->bond = t->GetIdx();
      step->bondExpr = t->GetExpr();
      // Judged by the steps emitted so far, so the merge order decides the kind.
      const bool beginPlaced = step->first < placed.size() && placed[step->first];
      const bool endPlaced = step->second < placed.size() && placed[step->second];
      step->kind = beginPlaced || endPlaced ? QZSearchStep::kRingClosure : QZSearchStep::kLooseBond;
    }
  }
  return first;
}

}  // namespace QZChem
