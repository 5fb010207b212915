/*
 * Rules out, by counting atoms and elements, patterns that cannot cover a component, so that the
 * costly substructure match runs on few of them. Each query is reduced to bounds on heavy atoms,
 * required elements and accepted elements; a component's profile is then checked against these. A
 * screen may pass a pattern that fails to match, but must not reject one that would cover the
 * component.
 */
#include "desalt/pattern_screen.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "chem/search/expr_analysis.h"
#include "chem/search/query_mol.h"
#include "system/bit_vector.h"

namespace QZDESALT {

namespace {

using QZChem::QZExprBase;
using QZSystem::QZBitVector;

// Atomic numbers that the sets below can name: beyond them the analysis answers
// "not within", which screens nothing.
constexpr unsigned kSetSize = 256;

QZBitVector ElementRange(unsigned first, unsigned last) {
  QZBitVector set(kSetSize);
  for (unsigned z = first; z <= last; ++z) set.SetBitOn(z);
  return set;
}

// Atomic numbers from kScreenElements upwards share the last slot, so tables indexed by it need
// kScreenElements + 1 entries.
unsigned Slot(unsigned atomicNum) { return std::min(atomicNum, kScreenElements); }

}  // namespace

void ComponentProfile::Reset() {
  std::fill(std::begin(counts), std::end(counts), 0u);
  atoms = 0;
  heavy = 0;
  present.reset();
  heavyElements.reset();
}

void ComponentProfile::Add(unsigned atomicNum) {
  const unsigned slot = Slot(atomicNum);
  ++atoms;
  ++counts[slot];
  present.set(slot);
  if (atomicNum > 1) {
    ++heavy;
    heavyElements.set(slot);
  }
}

// Bounds the heavy atoms a match can cover: a query of one carbon and one atom that may be carbon
// or hydrogen gets a minimum of 1 and a maximum of 2.
PatternScreen::PatternScreen(const QZChem::QZQMolBase& query) {
  static const QZBitVector heavy = ElementRange(2, kSetSize - 1);
  static const QZBitVector light = ElementRange(0, 1);
  std::vector<unsigned> fixed;
  std::unique_ptr<QZChem::QZQAtomIter> it(query.GetQAtoms());
  for (; it->IsValid(); it->Next()) {
    const QZExprBase* expr = it->Target()->GetExpr();
    ++atoms_;
    int element = 0;
    if (QZChem::QZExprImpliedElement(expr, element).IsTrue() && element > 0) fixed.push_back(Slot(element));
    const bool heavyOnly = QZChem::QZExprElementsWithin(expr, heavy, false).IsTrue();
    const bool lightOnly = QZChem::QZExprElementsWithin(expr, light, false).IsTrue();
    if (heavyOnly) ++minHeavy_;
    if (lightOnly) continue;  // never one of the covered heavy atoms
    ++maxHeavy_;
    QZBitVector named(kSetSize);
    QZChem::QZExprNamedElements(expr, named);
    // Named elements limit an atom only if it can match nothing else; a single atom without such a
    // limit lifts the element check for the whole pattern.
    if (named.CountBits() == 0 || !QZChem::QZExprElementsWithin(expr, named, false).IsTrue()) {
      acceptsAnyElement_ = true;
      continue;
    }
    for (std::uint32_t z = named.FirstBit(); z != QZBitVector::kNoBit; z = named.NextBit(z))
      if (z > 1) accepted_.set(Slot(z));
  }
  // The element shared by all atoms above the table stands for several: it fixes nothing.
  std::sort(fixed.begin(), fixed.end());
  // Counts runs of equal slots: 6, 6, 8 gives two of element 6 and one of element 8.
  for (std::size_t i = 0; i < fixed.size();) {
    std::size_t j = i;
    while (j < fixed.size() && fixed[j] == fixed[i]) ++j;
    if (fixed[i] < kScreenElements) required_.emplace_back(fixed[i], static_cast<unsigned>(j - i));
    i = j;
  }
}

bool PatternScreen::MayCover(const ComponentProfile& component) const {
  const unsigned c = component.heavy;
  if (c == 0 || atoms_ > component.atoms || c < minHeavy_ || c > maxHeavy_) return false;
  // Query atoms land on distinct atoms, so two fixed carbons need two carbons in the component.
  for (const auto& [element, count] : required_)
    if (component.counts[element] < count) return false;
  return acceptsAnyElement_ || (component.heavyElements & ~accepted_).none();
}

// Lists each pattern under every heavy count it can cover, so bounds 1 to 3 put it under 1, 2 and
// 3. Adding indices in ascending order keeps list order, which decides the pattern that names a
// removal.
ScreenSet::ScreenSet(std::vector<PatternScreen> screens) : screens_(std::move(screens)) {
  unsigned most = 0;
  for (const PatternScreen& screen : screens_) most = std::max(most, screen.MaxHeavy());
  byHeavy_.resize(std::size_t{most} + 1);
  // A component without heavy atoms is never covered: count 0 lists no pattern.
  for (std::uint32_t k = 0; k < screens_.size(); ++k)
    for (unsigned c = std::max(1u, screens_[k].MinHeavy()); c <= screens_[k].MaxHeavy(); ++c) byHeavy_[c].push_back(k);
}

// The span points into this set and must not outlive it.
std::span<const std::uint32_t> ScreenSet::Candidates(unsigned heavy) const {
  if (heavy >= byHeavy_.size()) return {};
  return byHeavy_[heavy];
}

}  // namespace QZDESALT
