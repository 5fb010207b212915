#include "chem/search/internal/search_order.h"

#include <algorithm>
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

// KeyLess without its last rule's twist: two charged atoms of different charge are
// equal here, while KeyLess calls each better than the other. This one is a strict
// weak order, so it can sort; KeyLess agrees with it wherever no two such atoms meet.
bool ClassLess(const OrderKey& a, const OrderKey& b) noexcept {
  if (a.key != b.key) return a.key < b.key;
  if (a.aromatic != b.aromatic) return a.aromatic == 1;
  return (a.charge != 0) && (b.charge == 0);
}

bool SameClass(const OrderKey& a, const OrderKey& b) noexcept { return !ClassLess(a, b) && !ClassLess(b, a); }

bool IsDefiniteElement(const QZExprBase* expr, bool hydrogen) {
  int element = 0;
  if (!QZExprImpliedElement(expr, element).IsTrue()) return false;
  return hydrogen ? element == 1 : element != 1;
}

QZBondBase* FirstBond(const QZAtomBase& atom) {
  std::unique_ptr<QZBondIter> it(atom.GetBonds());
  return it->IsValid() ? it->Target() : nullptr;
}

// Every step touches each atom and bond a bounded number of times (sorting aside), so
// ordering grows about linearly with the query.
class Orderer {
 public:
  Orderer(QZQMolBase& query, bool whole)
      : index_(query),
        whole_(whole),
        keys_(index_.atomByIdx.size()),
        atomSeen_(index_.atomByIdx.size(), 0),
        bondSeen_(index_.bondByIdx.size(), 0),
        bondNumbered_(index_.bondByIdx.size(), 0),
        bondRank_(index_.bondByIdx.size(), 0),
        deferredState_(index_.atomByIdx.size(), kNotDeferred) {
    for (QZQAtomBase* atom : index_.atoms) keys_[atom->GetIdx()] = KeyOf(*atom);
    for (std::size_t i = 0; i < index_.bonds.size(); ++i)
      bondRank_[index_.bonds[i]->GetIdx()] = static_cast<std::uint32_t>(i);
    roots_ = index_.atoms;
    if (whole_) SortRoots();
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
  enum : std::uint8_t { kNotDeferred, kDeferred, kDeferredNumbered };

  unsigned Idx(const QZAtomBase* atom) const { return atom->GetIdx(); }
  const OrderKey& Key(const QZAtomBase* atom) const { return keys_[Idx(atom)]; }

  void Number(QZAtomBase* atom) { atom->SetData<int>(QZSystem::QZTagSearchOrder, counter_); }
  void Number(QZBondBase* bond) {
    bond->SetData<int>(QZSystem::QZTagSearchOrder, counter_);
    bondNumbered_[bond->GetIdx()] = 1;
  }

  void See(QZQAtomBase* atom) {
    atomSeen_[Idx(atom)] = 1;
    fresh_.push_back(atom);
  }

  // Root candidates by class, query order among equals, with the end of each class's
  // run and whether every atom of the run carries the same charge.
  void SortRoots() {
    std::stable_sort(roots_.begin(), roots_.end(),
                     [&](const QZQAtomBase* a, const QZQAtomBase* b) { return ClassLess(Key(a), Key(b)); });
    runEnd_.resize(roots_.size());
    runUniform_.resize(roots_.size());
    for (std::size_t begin = 0; begin < roots_.size();) {
      std::size_t end = begin + 1;
      bool uniform = true;
      for (; end < roots_.size() && SameClass(Key(roots_[begin]), Key(roots_[end])); ++end)
        uniform = uniform && Key(roots_[end]).charge == Key(roots_[begin]).charge;
      for (std::size_t i = begin; i < end; ++i) {
        runEnd_[i] = end;
        runUniform_[i] = uniform ? 1 : 0;
      }
      begin = end;
    }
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
      deferredState_[Idx(atom)] = kDeferred;
      See(atom);
      bondSeen_[bond->GetIdx()] = 1;
    }
  }

  // Without whole, the first unseen atom in query order. With whole, the atom that a
  // scan of the unseen atoms in query order ends on when it moves only to an atom that
  // KeyLess calls better: the best class's first unseen atom, unless the class holds
  // different charges, where KeyLess moves the scan on at every change of charge.
  QZQAtomBase* ChooseRoot() {
    while (nextRoot_ < roots_.size() && atomSeen_[Idx(roots_[nextRoot_])]) ++nextRoot_;
    if (nextRoot_ == roots_.size()) return nullptr;
    QZQAtomBase* root = roots_[nextRoot_];
    if (!whole_ || runUniform_[nextRoot_]) return root;
    for (std::size_t i = nextRoot_ + 1; i < runEnd_[nextRoot_]; ++i) {
      QZQAtomBase* atom = roots_[i];
      if (!atomSeen_[Idx(atom)] && KeyLess(Key(atom), Key(root))) root = atom;
    }
    return root;
  }

  bool NextRoot() {
    QZQAtomBase* root = ChooseRoot();
    if (root == nullptr) return false;
    Number(root);
    ++counter_;
    See(root);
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
        See(x);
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
    NumberRingClosures();
    frontier_.swap(next_);
  }

  // Every unseen bond whose ends are both seen now, in query bond order. Such a bond
  // has an end seen since the last call, so only the bonds of those atoms are looked at.
  void NumberRingClosures() {
    closures_.clear();
    for (const QZQAtomBase* atom : fresh_) {
      for (std::unique_ptr<QZBondIter> it(atom->GetBonds()); it->IsValid(); it->Next()) {
        QZBondBase* bond = it->Target();
        const unsigned b = bond->GetIdx();
        if (b >= index_.bondByIdx.size() || index_.bondByIdx[b] != bond || bondSeen_[b]) continue;
        const QZAtomBase* begin = bond->GetBeginAtom();
        const QZAtomBase* end = bond->GetEndAtom();
        if (begin == nullptr || end == nullptr || !atomSeen_[Idx(begin)] || !atomSeen_[Idx(end)]) continue;
        bondSeen_[b] = 1;
        closures_.push_back(bond);
      }
    }
    fresh_.clear();
    std::sort(closures_.begin(), closures_.end(),
              [&](const QZBondBase* a, const QZBondBase* b) { return bondRank_[a->GetIdx()] < bondRank_[b->GetIdx()]; });
    for (QZBondBase* bond : closures_) {
      Number(bond);
      ++counter_;
    }
  }

  // Stable, better atoms first, exactly as an insertion sort under KeyLess orders the
  // level. Where KeyLess is a strict weak order on the level (no two atoms of one class
  // with different charges), a stable sort by class gives the same; otherwise the
  // insertion sort itself runs, which is well defined for any answer of the comparator.
  void SortLevel() {
    if (level_.size() < 2) return;
    sorted_.assign(level_.begin(), level_.end());
    const auto classLess = [&](const LevelPair& a, const LevelPair& b) { return ClassLess(Key(a.atom), Key(b.atom)); };
    std::stable_sort(sorted_.begin(), sorted_.end(), classLess);
    for (std::size_t i = 1; i < sorted_.size(); ++i) {
      const OrderKey& a = Key(sorted_[i - 1].atom);
      const OrderKey& b = Key(sorted_[i].atom);
      if (SameClass(a, b) && a.charge != b.charge) return InsertionSortLevel();
    }
    level_.swap(sorted_);
  }

  void InsertionSortLevel() {
    for (std::size_t i = 1; i < level_.size(); ++i) {
      const LevelPair moving = level_[i];
      const OrderKey& key = Key(moving.atom);
      std::size_t j = i;
      while (j > 0 && KeyLess(key, Key(level_[j - 1].atom))) {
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
        QZAtomBase* h = bond->GetNbr(s);
        if (h == nullptr || Idx(h) >= deferredState_.size() || deferredState_[Idx(h)] != kDeferred) continue;
        Number(h);
        Number(bond);
        ++counter_;
        deferredState_[Idx(h)] = kDeferredNumbered;
      }
    }
  }

  void NumberDeferredHydrogens() {
    for (QZQAtomBase* h : deferred_) {
      if (deferredState_[Idx(h)] != kDeferred) continue;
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
  std::vector<std::uint32_t> bondRank_;  // position in query bond order, by bond index
  std::vector<std::uint8_t> deferredState_;
  std::vector<QZQAtomBase*> roots_;      // root candidates, see SortRoots
  std::vector<std::size_t> runEnd_;
  std::vector<std::uint8_t> runUniform_;
  std::size_t nextRoot_ = 0;             // every candidate before it is seen
  std::vector<QZQAtomBase*> fresh_;      // atoms seen since the last ring-closure pass
  std::vector<QZBondBase*> closures_;
  std::vector<QZQAtomBase*> frontier_;
  std::vector<QZQAtomBase*> next_;
  std::vector<LevelPair> level_;
  std::vector<LevelPair> sorted_;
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
