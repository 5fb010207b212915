/*
 * Inspects and rewrites the stereo nodes of query expressions, first for atoms and then for double
 * bonds. The atom helpers descend through And nodes only, while the hydrogen fix also walks Or and
 * Not nodes to reach the And trees below them. Double bonds take two passes over one shared vector
 * of marks: the first combines the marks around each double bond and stores the outcome in that
 * bond's own entry, the second turns those entries into expressions. The marks must therefore be
 * complete, and indexed by bond, before the call.
 */
#include "chem/search/smarts_stereo.h"

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"

namespace QZChem {

namespace {

// Values of a double bond's work entry.
constexpr int kCis = 3;
constexpr int kTrans = 4;
// Equals neither kCis nor kTrans, so once stored it also differs from the value of every later
// pair and stays.
constexpr int kContradiction = 999;

int Flipped(int value) { return value == 2 ? 3 : 2; }

// Flips the stereo nodes of an owned And tree; answers the tree's (possibly new) root.
QZExprBase* FlipOwned(QZExprBase* expr) {
  // The old node is deleted here, so a caller must give up its own pointer first and store the
  // returned one instead. A null passes through unchanged, since both casts fail on it.
  if (auto* stereo = dynamic_cast<QZStereoExpr*>(expr)) {
    const int value = Flipped(stereo->GetStereo());
    delete expr;
    return new QZStereoExpr(value);
  }
  if (auto* conj = dynamic_cast<QZAndExpr*>(expr)) {
    conj->SetLeft(FlipOwned(conj->ReleaseLeft()));
    conj->SetRight(FlipOwned(conj->ReleaseRight()));
  }
  return expr;
}

// The neighbour of the atom that its end of a double bond is described against: the
// first one other than the partner, unless that is a hydrogen and a heavier neighbour
// follows.
const QZAtomBase* ReferenceNeighbour(const QZAtomBase& atom, const QZAtomBase* partner) {
  const QZAtomBase* reference = nullptr;
  std::unique_ptr<QZAtomIter> it(atom.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    const QZAtomBase* nbr = it->Target();
    if (nbr == partner) continue;
    // A hydrogen is only provisional: the search goes on and returns the first heavier neighbour,
    // or falls back to the hydrogen when there is none. The result is null if the partner is the
    // only neighbour.
    if (reference == nullptr) {
      reference = nbr;
      if (reference->GetAtomicNum() != 1) break;
    } else if (nbr->GetAtomicNum() != 1) {
      return nbr;
    }
  }
  return reference;
}

int SwapDirection(int mark) { return mark == 1 ? 2 : 1; }

int MarkOf(const std::vector<int>& marks, const QZBondBase* bond) {
  const unsigned idx = bond->GetIdx();
  return idx < marks.size() ? marks[idx] : 0;
}

// The bonds of the atom other than the one given that carry a mark.
std::vector<const QZBondBase*> MarkedBonds(const QZAtomBase& atom, const QZBondBase* except,
                                           const std::vector<int>& marks) {
  std::vector<const QZBondBase*> bonds;
  std::unique_ptr<QZBondIter> it(atom.GetBonds());
  // The excluded bond matters because the double bond's own entry becomes nonzero after its first
  // pair, and it would otherwise be taken for a marked neighbour.
  for (; it->IsValid(); it->Next())
    if (it->Target() != except && MarkOf(marks, it->Target()) != 0) bonds.push_back(it->Target());
  return bonds;
}

}  // namespace

bool QZExprHasStereo(const QZExprBase* expr) {
  if (expr == nullptr) return false;
  if (dynamic_cast<const QZStereoExpr*>(expr) != nullptr) return true;
  if (const auto* conj = dynamic_cast<const QZAndExpr*>(expr))
    return QZExprHasStereo(conj->GetLeft()) || QZExprHasStereo(conj->GetRight());
  return false;
}

bool QZExprHasUnitHCount(const QZExprBase* expr) {
  if (expr == nullptr) return false;
  if (const auto* count = dynamic_cast<const QZHCountExpr*>(expr)) {
    // Both bounds must agree, so a range such as 1 to 3 does not count as one hydrogen.
    return (count->GetMin() == -1 && count->GetMax() == -1) || (count->GetMin() == 1 && count->GetMax() == 1);
  }
  if (const auto* conj = dynamic_cast<const QZAndExpr*>(expr))
    return QZExprHasUnitHCount(conj->GetLeft()) || QZExprHasUnitHCount(conj->GetRight());
  return false;
}

void QZFlipStereoExpr(std::unique_ptr<QZExprBase>& expr) { expr.reset(FlipOwned(expr.release())); }

int QZGetStereoExprValue(const QZExprBase* expr) {
  if (expr == nullptr) return 0;
  if (const auto* stereo = dynamic_cast<const QZStereoExpr*>(expr)) return stereo->GetStereo();
  if (const auto* conj = dynamic_cast<const QZAndExpr*>(expr)) {
    if (const int value = QZGetStereoExprValue(conj->GetRight()); value != 0) return value;
    return QZGetStereoExprValue(conj->GetLeft());
  }
  return 0;
}

// Walks left operands and Not operands in the loop and recurses into the other branches. Only
// children of And nodes are replaced, so the caller's root reference stays valid.
void QZSmartsParser::FixStereoWithHydrogen(QZExprBase& root) {
  QZExprBase* expr = &root;
  while (expr != nullptr) {
    if (auto* disj = dynamic_cast<QZOrExpr*>(expr)) {
      if (disj->GetRight() != nullptr) FixStereoWithHydrogen(*disj->GetRight());
      expr = disj->GetLeft();
    } else if (auto* neg = dynamic_cast<QZNotExpr*>(expr)) {
      expr = neg->GetOperand();
    } else if (auto* conj = dynamic_cast<QZAndExpr*>(expr)) {
      QZExprBase* left = conj->GetLeft();
      QZExprBase* right = conj->GetRight();
      // The parser's trees grow to the left: the right side is asked first, so a long
      // chain is walked once rather than once per level.
      if (QZExprHasUnitHCount(right) && QZExprHasStereo(left)) {
        // For And(And(C, 3), H) the right side is the hydrogen and the left holds the stereo node,
        // so 3 becomes 2. Returning at once keeps a lower level from flipping it back.
        conj->SetLeft(FlipOwned(conj->ReleaseLeft()));
        return;
      }
      if (QZExprHasStereo(right) && QZExprHasUnitHCount(left)) {
        conj->SetRight(FlipOwned(conj->ReleaseRight()));
        return;
      }
      if (left != nullptr) FixStereoWithHydrogen(*left);
      expr = right;
    } else {
      return;
    }
  }
}

void QZSmartsParser::ApplyDoubleBondStereo(QZQMolBase& query, std::vector<int>& marks) {
  std::vector<bool> unsure(marks.size(), false);

  std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZQBondBase* dbl = bonds->Target();
    int order = 0;
    // Only a bond whose expression certainly implies order 2 qualifies; one that merely may be
    // double is skipped.
    if (!QZExprImpliedBondOrder(dbl->GetExpr(), order).IsTrue() || order != 2) continue;
    const QZAtomBase* begin = dbl->GetBeginAtom();
    const QZAtomBase* end = dbl->GetEndAtom();
    const unsigned dblIdx = dbl->GetIdx();
    if (begin == nullptr || end == nullptr || dblIdx >= marks.size()) continue;

    for (const QZBondBase* sb : MarkedBonds(*begin, dbl, marks)) {
      for (const QZBondBase* se : MarkedBonds(*end, dbl, marks)) {
        const QZAtomBase* refBegin = ReferenceNeighbour(*begin, end);
        const QZAtomBase* refEnd = ReferenceNeighbour(*end, begin);
        if (refBegin == nullptr || refEnd == nullptr) continue;

        int r = MarkOf(marks, sb);
        int u = MarkOf(marks, se);
        for (int* mark : {&r, &u}) {
          // 5 and 6 are reduced to 1 and 2 so that the comparison below works on plain directions.
          // One such mark makes the whole double bond unsure, even if other pairs have plain
          // marks.
          if (*mark == 5 || *mark == 6) {
            *mark -= 4;
            unsure[dblIdx] = true;
          }
        }
        // A mark is read towards the double bond at the begin side and away from it at
        // the end side; one written the other way round points the other way.
        if (sb->GetEndAtom() != begin) r = SwapDirection(r);
        if (se->GetBeginAtom() != end) u = SwapDirection(u);

        const bool beginIsRef = refBegin == sb->GetNbr(begin);
        const bool endIsRef = refEnd == se->GetNbr(end);
        int value;
        // A mark on a neighbour other than the reference describes the opposite side, which
        // inverts the result. If this holds at both ends, the two inversions cancel.
        if (beginIsRef == endIsRef) {
          value = r == u ? kTrans : kCis;
        } else {
          value = r == u ? kCis : kTrans;
        }
        int& result = marks[dblIdx];
        // Several marked bonds at one end give several pairs, and they must agree: 4 followed by 3
        // yields kContradiction.
        result = result != 0 && result != value ? kContradiction : value;
      }
    }
  }

  std::unique_ptr<QZQBondIter> again(query.GetQBonds());
  for (; again->IsValid(); again->Next()) {
    QZQBondBase* bond = again->Target();
    const unsigned idx = bond->GetIdx();
    if (idx >= marks.size()) continue;
    int value = marks[idx];
    // Marks on single bonds are 1, 2, 5 or 6, so they match neither branch and their bonds keep
    // their expressions.
    if (value == kCis || value == kTrans) {
      // Gives 7 for an unsure cis and 8 for an unsure trans.
      if (unsure[idx]) value += 4;
      const QZExprBase* expr = bond->GetExpr();
      // The existing bond test is copied and joined with the stereo test by And, so both must
      // hold; a bond without an expression gets a constant in its place.
      const QZAndExpr stereo(expr != nullptr ? expr->CreateCopy() : new QZConstExpr, new QZStereoExpr(value));
      bond->SetExpr(stereo);
    } else if (value == kContradiction) {
      bond->SetExpr(QZNotExpr(new QZConstExpr));
    }
  }
}

}  // namespace QZChem
