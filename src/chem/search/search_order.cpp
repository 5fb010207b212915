#include "chem/search/internal/search_order.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "chem/search/expr_analysis.h"
#include "chem/search/expr_walk.h"
#include "chem/search/internal/query_index.h"
#include "chem/search/query_mol.h"
#include "system/tags.h"

namespace QZChem {

namespace {

// What the comparator looks at, computed once per atom.
struct OrderKey {
  unsigned key = 0;
  int aromatic = 0;
  int charge = 0;
};

OrderKey KeyOf(const QZQAtomBase& atom) {
  OrderKey k;
  const QZExprBase* expr = atom.GetExpr();
  if (QZExprHasAtomStereo(expr)) {
    k.key = 500;
  } else {
    int element = 0;
    QZExprImpliedElement(expr, element);
    k.key = QZElementSearchKey(element);
  }
  // The values written count, whatever the answer: both start from 0.
  bool aromatic = false;
  QZExprImpliedAromaticity(expr, aromatic);
  k.aromatic = aromatic ? 1 : 0;
  int charge = 0;
  QZExprImpliedCharge(expr, charge);
  k.charge = charge;
  return k;
}

bool KeyLess(const OrderKey& a, const OrderKey& b) noexcept {
  if (a.key != b.key) return a.key < b.key;
  if (a.aromatic != b.aromatic) return a.aromatic == 1;
  if (a.charge != b.charge) return a.charge != 0;
  return false;
}

bool IsDefiniteElement(const QZExprBase* expr, bool hydrogen) {
  int element = 0;
  if (!QZExprImpliedElement(expr, element).IsTrue()) return false;
  return hydrogen ? element == 1 : element != 1;
}

QZBondBase* FirstBond(const QZAtomBase& atom) {
  std::unique_ptr<QZBondIter> it(atom.GetBonds());
  return it->IsValid() ? it->Target() : nullptr;
}

class Orderer {
 public:
  Orderer(QZQMolBase& query, bool whole)
      : index_(query),
        whole_(whole),
        keys_(index_.atomByIdx.size()),
        atomSeen_(index_.atomByIdx.size(), 0),
        bondSeen_(index_.bondByIdx.size(), 0),
        bondNumbered_(index_.bondByIdx.size(), 0) {
    for (QZQAtomBase* atom : index_.atoms) keys_[atom->GetIdx()] = KeyOf(*atom);
  }

  void Run() {
    if (whole_) DeferHydrogens();
    while (NextRoot()) {
      while (!frontier_.empty()) ExpandLevel();
    }
    NumberStereoHydrogens();
    NumberDeferredHydrogens();
  }

 private:
  struct LevelPair {
    QZQAtomBase* atom;
    QZBondBase* bond;
  };

  unsigned Idx(const QZAtomBase* atom) const { return atom->GetIdx(); }

  void Number(QZAtomBase* atom) { atom->SetData<int>(QZSystem::QZTagSearchOrder, counter_); }
  void Number(QZBondBase* bond) {
    bond->SetData<int>(QZSystem::QZTagSearchOrder, counter_);
    bondNumbered_[bond->GetIdx()] = 1;
  }

  // A definite hydrogen hanging on a definite heavy atom is searched last.
  void DeferHydrogens() {
    for (QZQAtomBase* atom : index_.atoms) {
      if (!IsDefiniteElement(atom->GetExpr(), true) || atom->GetDegree() != 1) continue;
      QZBondBase* bond = FirstBond(*atom);
      if (bond == nullptr) continue;  // a lone [H] with an implicit count has no bond to defer
      const QZAtomBase* nbr = bond->GetNbr(atom);
      const QZQAtomBase* qnbr = nbr != nullptr && Idx(nbr) < index_.atomByIdx.size() ? index_.atomByIdx[Idx(nbr)] : nullptr;
      if (qnbr == nullptr || !IsDefiniteElement(qnbr->GetExpr(), false)) continue;
      deferred_.push_back(atom);
      atomSeen_[Idx(atom)] = 1;
      bondSeen_[bond->GetIdx()] = 1;
    }
  }

  bool NextRoot() {
    QZQAtomBase* root = nullptr;
    for (QZQAtomBase* atom : index_.atoms) {
      if (atomSeen_[Idx(atom)]) continue;
      if (!whole_) {
        root = atom;
        break;
      }
      if (root == nullptr || KeyLess(keys_[Idx(atom)], keys_[Idx(root)])) root = atom;
    }
    if (root == nullptr) return false;
    Number(root);
    ++counter_;
    atomSeen_[Idx(root)] = 1;
    frontier_.assign(1, root);
    return true;
  }

  void ExpandLevel() {
    next_.clear();
    level_.clear();
    for (QZQAtomBase* from : frontier_) {
      for (std::unique_ptr<QZBondIter> it(from->GetBonds()); it->IsValid(); it->Next()) {
        QZBondBase* bond = it->Target();
        if (bondSeen_[bond->GetIdx()]) continue;
        const QZAtomBase* nbr = bond->GetNbr(from);
        if (nbr == nullptr || atomSeen_[Idx(nbr)]) continue;
        QZQAtomBase* x = index_.atomByIdx[Idx(nbr)];
        level_.push_back({x, bond});
        atomSeen_[Idx(x)] = 1;
        bondSeen_[bond->GetIdx()] = 1;
        next_.push_back(x);
      }
    }
    SortLevel();
    for (const LevelPair& pair : level_) {
      Number(pair.atom);
      Number(pair.bond);
      ++counter_;
    }
    for (QZQBondBase* bond : index_.bonds) {
      if (bondSeen_[bond->GetIdx()]) continue;
      const QZAtomBase* begin = bond->GetBeginAtom();
      const QZAtomBase* end = bond->GetEndAtom();
      if (begin == nullptr || end == nullptr || !atomSeen_[Idx(begin)] || !atomSeen_[Idx(end)]) continue;
      Number(bond);
      ++counter_;
      bondSeen_[bond->GetIdx()] = 1;
    }
    frontier_.swap(next_);
  }

  // Stable insertion sort, better atoms first. It is well defined for any answer of
  // the comparator, and level lists are short.
  void SortLevel() {
    for (std::size_t i = 1; i < level_.size(); ++i) {
      const LevelPair moving = level_[i];
      const OrderKey& key = keys_[Idx(moving.atom)];
      std::size_t j = i;
      while (j > 0 && KeyLess(key, keys_[Idx(level_[j - 1].atom)])) {
        level_[j] = level_[j - 1];
        --j;
      }
      level_[j] = moving;
    }
  }

  // Hydrogens on stereo atoms come right after the rest, atom by atom.
  void NumberStereoHydrogens() {
    if (deferred_.empty()) return;
    for (QZQAtomBase* s : index_.atoms) {
      if (!QZExprHasAtomStereo(s->GetExpr())) continue;
      for (std::unique_ptr<QZBondIter> it(s->GetBonds()); it->IsValid(); it->Next()) {
        QZBondBase* bond = it->Target();
        const QZAtomBase* h = bond->GetNbr(s);
        for (auto d = deferred_.begin(); d != deferred_.end(); ++d) {
          if (*d != h || !IsDefiniteElement((*d)->GetExpr(), true)) continue;
          Number(*d);
          Number(bond);
          ++counter_;
          deferred_.erase(d);
          break;
        }
      }
    }
  }

  void NumberDeferredHydrogens() {
    for (QZQAtomBase* h : deferred_) {
      Number(h);
      // Numbers from an earlier ordering do not count: only this run's.
      if (QZBondBase* bond = FirstBond(*h); bond != nullptr && !bondNumbered_[bond->GetIdx()]) Number(bond);
      ++counter_;
    }
    deferred_.clear();
  }

  QZQueryIndex index_;
  bool whole_;
  std::vector<OrderKey> keys_;
  std::vector<std::uint8_t> atomSeen_;
  std::vector<std::uint8_t> bondSeen_;
  std::vector<std::uint8_t> bondNumbered_;
  std::vector<QZQAtomBase*> frontier_;
  std::vector<QZQAtomBase*> next_;
  std::vector<LevelPair> level_;
  std::vector<QZQAtomBase*> deferred_;
  int counter_ = 0;
};

}  // namespace

unsigned QZElementSearchKey(int atomicNum) noexcept {
  switch (atomicNum) {
    case 6: return 47869;
    case 8: return 8855;
    case 7: return 5947;
    case 16: return 952;
    case 17: return 906;
    case 9: return 427;
    case 35: return 196;
    case 15: return 128;
    case 74: return 74;
    case 53: return 42;
    case 14: return 23;
    case 78: return 18;
    case 5: case 50: return 17;
    case 33: return 14;
    case 26: case 27: case 29: return 10;
    case 34: case 80: return 9;
    case 11: return 7;
    case 28: return 6;
    case 30: case 32: case 46: return 4;
    case 44: case 45: case 51: return 3;
    case 22: case 24: case 25: case 42: case 82: return 2;
    default: return atomicNum >= 2 && atomicNum <= 118 ? 1 : 65536;
  }
}

bool QZSearchOrderLess(const QZQAtomBase& a, const QZQAtomBase& b) { return KeyLess(KeyOf(a), KeyOf(b)); }

bool QZOrderAtomsForSearch(QZQMolBase& query, bool whole) {
  if (!query.HasAtoms()) return false;
  Orderer(query, whole).Run();
  return true;
}

}  // namespace QZChem
