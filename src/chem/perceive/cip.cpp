#include "chem/perceive/cip.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/stereo_kinds.h"
#include "system/error_handler.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// More nodes than this in one tree end the ranking.
constexpr std::size_t kNodeLimit = 131072;
// Nodes a single sphere may add on top of the limit; beyond it the tree is not grown.
constexpr std::size_t kNodeCapacity = 2 * kNodeLimit;

constexpr int kNone = -1;

// One node of the hierarchical digraph: a real atom, a duplicate of one (ring closures,
// multiple bonds) or an implicit hydrogen (no atom).
struct Node {
  const QZAtomBase* atom;
  unsigned atomicNum;
  unsigned mass;
  int parent;
  int branch;  // the root's child this node descends from (kNone for the root)
  std::vector<int> kids;
  bool resolved = false;
};

enum class Mode { AtomicNumber, Mass };

unsigned MassOf(const QZAtomBase& atom) {
  const unsigned isotope = atom.GetIsotope();
  return isotope != 0 ? isotope : QZGetMostAbundantMass(atom.GetAtomicNum());
}

class CIPTree {
 public:
  explicit CIPTree(const QZAtomBase& centre) : centre_(centre) {
    nodes_.push_back({&centre, centre.GetAtomicNum(), MassOf(centre), kNone, kNone, {}});
  }

  // Builds the tree sphere by sphere until the root's children are ranked.
  bool Rank() {
    std::vector<int> sphere{0};
    std::vector<int> next;
    std::size_t counted = 1;
    for (;;) {
      if (counted > kNodeLimit) {
        QZGlobalErrorHandler.Warning("Internal CIP error: node limit reached for atom IDX: %d, NODES: %d",
                                     static_cast<int>(centre_.GetIdx()), static_cast<int>(counted));
        return false;
      }
      const std::size_t before = nodes_.size();
      next.clear();
      for (const int x : sphere)
        if (!InResolvedBranch(x) && !Expand(x, next)) return false;
      const std::size_t added = nodes_.size() - before;
      if (added == 0) {
        Sort(Mode::Mass);
        bool ties = false;
        return CheckRoot(Mode::Mass, ties) && !ties;
      }
      Sort(Mode::AtomicNumber);
      bool ties = false;
      if (!CheckRoot(Mode::AtomicNumber, ties)) return false;
      if (!ties) return true;
      counted += added;
      sphere.swap(next);
    }
  }

  // The root's children in rank order, as (atom or null for an implicit hydrogen).
  std::vector<const QZAtomBase*> RankedNeighbours() const {
    std::vector<const QZAtomBase*> out;
    for (const int kid : nodes_[0].kids) out.push_back(nodes_[static_cast<std::size_t>(kid)].atom);
    return out;
  }

 private:
  bool InResolvedBranch(int x) const {
    const int branch = nodes_[static_cast<std::size_t>(x)].branch;
    return branch != kNone && nodes_[static_cast<std::size_t>(branch)].resolved;
  }

  bool IsAncestorAtom(int x, const QZAtomBase* atom) const {
    for (int a = x; a != kNone; a = nodes_[static_cast<std::size_t>(a)].parent)
      if (nodes_[static_cast<std::size_t>(a)].atom == atom) return true;
    return false;
  }

  bool AddKid(int parent, const QZAtomBase* atom, unsigned atomicNum, unsigned mass) {
    if (nodes_.size() >= kNodeCapacity) {
      QZGlobalErrorHandler.Warning("Internal CIP error: node cannot be allocated for atom IDX: %d, NODES: %d",
                                   static_cast<int>(centre_.GetIdx()), static_cast<int>(nodes_.size()));
      return false;
    }
    const int index = static_cast<int>(nodes_.size());
    const int branch = parent == 0 ? index : nodes_[static_cast<std::size_t>(parent)].branch;
    nodes_.push_back({atom, atomicNum, mass, parent, branch, {}});
    nodes_[static_cast<std::size_t>(parent)].kids.push_back(index);
    return true;
  }

  // Adds the children of one node of the current sphere; the real atoms among them that
  // can grow further join `next`.
  bool Expand(int x, std::vector<int>& next) {
    const QZAtomBase* atom = nodes_[static_cast<std::size_t>(x)].atom;
    if (atom == nullptr) return true;
    const int parent = nodes_[static_cast<std::size_t>(x)].parent;
    const QZAtomBase* parentAtom = parent != kNone ? nodes_[static_cast<std::size_t>(parent)].atom : nullptr;
    for (unsigned h = atom->GetImplicitHCount(); h != 0; --h)
      if (!AddKid(x, nullptr, 1, 1)) return false;
    for (const QZNbrLink link : QZAtomNbrs(*atom)) {
      const QZAtomBase* y = link.nbr;
      if (y == nullptr) continue;
      const unsigned z = y->GetAtomicNum();
      const unsigned mass = MassOf(*y);
      if (x == 0) {
        if (!AddKid(x, y, z, mass)) return false;
        next.push_back(static_cast<int>(nodes_.size()) - 1);
        continue;
      }
      const unsigned order = std::max(1u, link.bond->GetOrder());
      if (y == parentAtom) {
        if (parent != 0)
          for (unsigned k = 1; k < order; ++k)
            if (!AddKid(x, y, z, mass)) return false;
        continue;
      }
      const bool closesRing = IsAncestorAtom(x, y);
      if (!AddKid(x, y, z, mass)) return false;
      if (!closesRing) next.push_back(static_cast<int>(nodes_.size()) - 1);
      for (unsigned k = 1; k < order; ++k)
        if (!AddKid(x, y, z, mass)) return false;
    }
    return true;
  }

  int CompareNodes(int a, int b, Mode mode) const {
    const Node& p = nodes_[static_cast<std::size_t>(a)];
    const Node& q = nodes_[static_cast<std::size_t>(b)];
    if (p.atomicNum != q.atomicNum) return p.atomicNum > q.atomicNum ? 1 : -1;
    if (mode == Mode::Mass && p.mass != q.mass) return p.mass > q.mass ? 1 : -1;
    return 0;
  }

  // Two subtrees whose tops tie: their children lists, level by level.
  int CompareSubtrees(int a, int b, Mode mode) {
    pairs_.clear();
    pairs_.emplace_back(a, b);
    for (std::size_t head = 0; head < pairs_.size(); ++head) {
      const auto [x, y] = pairs_[head];
      const std::vector<int>& xs = nodes_[static_cast<std::size_t>(x)].kids;
      const std::vector<int>& ys = nodes_[static_cast<std::size_t>(y)].kids;
      const std::size_t common = std::min(xs.size(), ys.size());
      for (std::size_t i = 0; i < common; ++i)
        if (const int c = CompareNodes(xs[i], ys[i], mode); c != 0) return c;
      if (xs.size() != ys.size()) return xs.size() > ys.size() ? 1 : -1;
      for (std::size_t i = 0; i < common; ++i) pairs_.emplace_back(xs[i], ys[i]);
    }
    return 0;
  }

  int Compare(int a, int b, Mode mode) {
    if (const int c = CompareNodes(a, b, mode); c != 0) return c;
    return CompareSubtrees(a, b, mode);
  }

  // Every children list in descending priority, children before their parents (a node's
  // children come after it in the arena), resolved branches left as they are.
  void Sort(Mode mode) {
    for (std::size_t i = nodes_.size(); i-- > 0;) {
      if (nodes_[i].kids.size() < 2 || InResolvedBranch(static_cast<int>(i))) continue;
      std::vector<int> kids = std::move(nodes_[i].kids);
      std::stable_sort(kids.begin(), kids.end(), [&](int a, int b) { return Compare(a, b, mode) > 0; });
      nodes_[i].kids = std::move(kids);
    }
  }

  // Resolves the root's children that rank apart from both neighbours in the order;
  // `ties` tells whether any pair still ties.
  bool CheckRoot(Mode mode, bool& ties) {
    const std::vector<int> kids = nodes_[0].kids;
    if (kids.empty()) {
      QZGlobalErrorHandler.Warning("Internal CIP error: Root tree has no kids.");
      return false;
    }
    std::vector<int> relation(kids.size(), 1);  // kid i against kid i + 1
    for (std::size_t i = 0; i + 1 < kids.size(); ++i) {
      relation[i] = nodes_[static_cast<std::size_t>(kids[i])].resolved ? 1 : Compare(kids[i], kids[i + 1], mode);
      if (relation[i] < 0) QZGlobalErrorHandler.Warning("Internal CIP error: Sorted tree is out of order.");
      if (relation[i] == 0) ties = true;
    }
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const bool aboveNext = i + 1 == kids.size() || relation[i] > 0;
      const bool belowPrevious = i == 0 || relation[i - 1] > 0;
      if (kids.size() > 1 && aboveNext && belowPrevious) nodes_[static_cast<std::size_t>(kids[i])].resolved = true;
    }
    return true;
  }

  const QZAtomBase& centre_;
  std::vector<Node> nodes_;
  std::vector<std::pair<int, int>> pairs_;  // scratch of CompareSubtrees
};

bool IsEligible(const QZAtomBase& atom) {
  const unsigned degree = atom.GetExplicitDegree();
  const unsigned atomicNum = atom.GetAtomicNum();
  const unsigned count = atomicNum == 7 || atomicNum == 15 ? degree + atom.GetImplicitHCount() : degree;
  return count == 3 || count == 4;
}

}  // namespace

bool QZCIPOrderNeighbours(const QZAtomBase& atom, std::vector<QZAtomBase*>& order, bool& parity) {
  if (!IsEligible(atom)) return false;
  std::optional<CIPTree> root;
  try {
    root.emplace(atom);
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Internal CIP error: Root tree cannot be allocated.");
    return false;
  }
  CIPTree& tree = *root;
  if (!tree.Rank()) return false;
  const std::vector<const QZAtomBase*> ranked = tree.RankedNeighbours();
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (ranked[i] != nullptr)
      order.push_back(const_cast<QZAtomBase*>(ranked[i]));
    else if (i == 0 || i == 2)
      parity = !parity;
  }
  return true;
}

bool QZSetCIPStereo(QZAtomBase& atom, unsigned label) {
  unsigned value = 0;
  if (label == 1)
    value = StereoValue::Anticlockwise;
  else if (label == 2)
    value = StereoValue::Clockwise;
  else
    return false;
  std::vector<QZAtomBase*> order;
  bool parity = false;
  if (!QZCIPOrderNeighbours(atom, order, parity)) return false;
  if (parity) value = value == StereoValue::Clockwise ? StereoValue::Anticlockwise : StereoValue::Clockwise;
  return atom.SetStereo(order, StereoKind::Atom, value);
}

}  // namespace QZChem
