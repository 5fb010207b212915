#pragma once
// QZSearchStep and QZStepPool: the compiled form of a query for the matcher.
//
// A plan is a singly linked list of steps. Each step places one query atom (as the root
// of a new component, or by extending an already placed atom over one bond) or maps one
// bond between atoms already placed (a ring closure). Steps refer to query atoms and
// bonds by index and borrow their expressions from the query, which must not change
// while the plan exists.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace QZChem {

class QZExprBase;

struct QZSearchStep {
  enum Kind : std::int32_t {
    kRoot = 1,         // place first: a new component root
    kLooseBond = 2,    // a bond with no placed end (never matches)
    kRingClosure = 3,  // map bond between the placed atoms first and second
    kExtend = 4,       // from placed atom first over bond, place atom second
  };

  std::int32_t kind = 0;
  // kRoot: the atom to place; kExtend: the placed atom to extend from; bond steps: the
  // bond's begin atom.
  std::uint32_t first = 0;
  // kExtend: the atom to place; bond steps: the bond's end atom; kRoot: 0.
  std::uint32_t second = 0;
  // The query bond of bond steps and kExtend; kRoot: 0.
  std::uint32_t bond = 0;
  // Expression of the atom to place (kRoot, kExtend), of the bond (all but kRoot).
  const QZExprBase* atomExpr = nullptr;
  const QZExprBase* bondExpr = nullptr;
  QZSearchStep* next = nullptr;
};

// What the matcher checks of a step's candidates before their expressions: the element
// the atom expression implies (0 for none; candidates of other elements are passed over),
// and whether that check already decides the atom expression (a bare test of the element,
// or any atom) and the bond expression accepts every bond (any bond), so that neither
// needs asking. Under a search-target scope also the flags (QZTargetFlag) and the least
// explicit degree that every atom and bond the expressions accept has: a candidate whose
// flags under the mask differ from the wanted ones, or of a smaller degree, is passed over
// without asking the expressions; and when the flags (with the element) decide an
// expression outright, it is not asked at all.
struct QZStepFilter {
  std::uint32_t element = 0;
  bool atomDecided = false;
  bool anyBond = false;
  std::uint8_t atomMask = 0;
  std::uint8_t atomWant = 0;
  std::uint8_t minDegree = 0;
  std::uint8_t bondMask = 0;
  std::uint8_t bondWant = 0;
  bool atomByFlags = false;  // under a scope: the atom expression decided by the flags
  bool bondByFlags = false;  // and the bond expression
};

// Hands out plan steps from blocks of 16. The first block lives inside the pool, so the
// two plans of a query of up to about 8 atoms (most patterns) need no allocation, and
// a matcher stays small; further blocks are kept until Reset.
class QZStepPool {
 public:
  static constexpr std::size_t kBlockSteps = 16;

  QZStepPool() noexcept { Rethread(); }
  // Steps point into the pool: it neither copies nor moves.
  QZStepPool(const QZStepPool&) = delete;
  QZStepPool& operator=(const QZStepPool&) = delete;

  // A step with every field cleared.
  QZSearchStep* Take();
  // Returns every step at once: frees the extra blocks and re-threads the inner one.
  void Reset() noexcept;

  std::size_t NumExtraBlocks() const noexcept { return extra_.size(); }

 private:
  void Rethread() noexcept;
  void Thread(QZSearchStep* block) noexcept;

  std::array<QZSearchStep, kBlockSteps> inner_;
  std::vector<std::unique_ptr<QZSearchStep[]>> extra_;
  QZSearchStep* free_ = nullptr;
};

// The number of steps of the plan starting at first.
std::size_t QZPlanLength(const QZSearchStep* first) noexcept;

}  // namespace QZChem
