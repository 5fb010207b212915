/*
 * Scores how crowded a placed component is and lowers that score by trial. Each try edits one or
 * two bond or slot records, places the component again from the root and scores the result; a
 * change that doesn't beat the best score so far is undone. Passes of flips, slot moves and bond
 * stretches share the best score, its saved positions and the counters that end the repair. The
 * bond records, slots and marks must be filled in beforehand, because the passes pick their
 * candidates from them. What counts at the end is the positions in the atom records, not the
 * edited flips or lengths.
 */
#include "chem/depict/layout_overlap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chem/depict/layout_place.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"

namespace QZChem {

namespace {

// The distance itself is about 0.989, so two atoms a full bond length of 1.0 apart score nothing.
constexpr double kClear = 0.979;  // pairs at least this far apart (squared) add nothing
constexpr unsigned kCoincidentPenalty = 1000;  // a pair of atoms on top of each other

bool Bonded(const QZ2DLayout& layout, unsigned a, unsigned b) {
  for (const QZ2DLink& link : layout.Links(a))
    if (link.nbrIdx == b) return true;
  return false;
}

// The limits are squared distances, and each step closer costs ten times more, so one bad clash
// outweighs several mild ones. Two carbons 0.8 apart have d2 = 0.64, which is below 0.75 but not
// below 0.5, and score 10.
unsigned PairPenalty(const QZ2DLayout& layout, unsigned a, unsigned b, double d2) {
  if (d2 >= kClear) return 0;
  const unsigned hydrogens = (layout.AtomicNum(a) == 1 ? 1u : 0u) + (layout.AtomicNum(b) == 1 ? 1u : 0u);
  // Bonds to hydrogen are drawn 0.75 long, which is 0.5625 squared; without this test such a bond
  // could be scored as an overlap.
  if (hydrogens != 0 && d2 >= 0.5476 && Bonded(layout, a, b)) return 0;
  // Hydrogens may stand closer. With one hydrogen the limits drop by 0.22, to 0.759, 0.53 and
  // 0.28, and the last one turns negative, so such a pair scores 100 at most.
  const double e = 0.22 * hydrogens;
  if (d2 >= kClear - e) return 0;
  if (d2 >= 0.75 - e) return 1;
  if (d2 >= 0.5 - e) return 10;
  if (d2 >= 0.01 - e) return 100;
  return kCoincidentPenalty;
}

// Positions of every atom, saved and restored as the best placement.
class SavedPositions {
 public:
  explicit SavedPositions(const QZ2DLayout& layout) : xy_(2 * layout.Atoms().size()) {}
  // Save and Restore must walk the atoms in the same order, since only bare x and y values are
  // kept, without atom indices.
  void Save(const QZ2DLayout& layout) {
    std::size_t i = 0;
    for (unsigned idx : layout.AtomIndices()) {
      const QZ2DAtomRecord& r = layout.Atom(idx);
      xy_[i++] = r.x;
      xy_[i++] = r.y;
    }
  }
  void Restore(QZ2DLayout& layout) const {
    std::size_t i = 0;
    for (unsigned idx : layout.AtomIndices()) {
      QZ2DAtomRecord& r = layout.Atom(idx);
      r.x = xy_[i++];
      r.y = xy_[i++];
    }
  }

 private:
  std::vector<float> xy_;
};

class Repair {
 public:
  Repair(QZ2DLayout& layout, unsigned root, float dx, float dy)
      : layout_(layout), root_(root), dx_(dx), dy_(dy), saved_(layout) {}

  QZ2DRepairCount Run();

 private:
  // Places and scores; true when the score beats the best (the placement is then saved,
  // or the repair is done at a score of 0). Past the cap every try fails.
  bool Try();
  // Work is added after a placement has been scored, so the total may pass its cap by the cost of
  // one placement.
  bool Stopped() const { return done_ || tries_ >= kMax2DRepairTries || work_ >= kMax2DRepairWork; }

  // Flips, exocyclic moves, square permutations and slot swaps until none improves.
  void Passes();
  void FlipPass(bool& improved);
  void ExoPass(bool& improved);
  void SquarePass(bool& improved);
  void SwapPass(bool& improved);
  void PairFlips();
  // Tries the bonds at the stretched length; true when one was left stretched.
  bool Stretch(const std::vector<unsigned>& bonds);

  // Gives the first link after `after` whose bond lies outside the rings, or -1. Passing the
  // previous result back in steps through the chain links, and -1 starts from the first.
  int FirstChainLink(unsigned atom, int after) const {
    const auto links = layout_.Links(atom);
    for (int k = after + 1; k < static_cast<int>(links.size()); ++k)
      if (!links[k].bond->IsInRing()) return k;
    return -1;
  }

  QZ2DLayout& layout_;
  unsigned root_;
  float dx_, dy_;
  SavedPositions saved_;
  std::uint64_t best_ = 0;
  unsigned tries_ = 0;
  std::uint64_t work_ = 0;
  bool done_ = false;
  std::vector<unsigned> flippable_, stretchable_, mark1_, mark2_, mark3_;
};

// The caller edits the records first and must undo its edit on false. A failed try leaves the
// rejected positions in the atom records, which is why Run restores the saved ones at the end.
bool Repair::Try() {
  if (Stopped()) return false;
  QZPlace2DAtoms(layout_, root_, dx_, dy_);
  ++tries_;
  const std::uint64_t score = QZScore2DOverlap(layout_, &work_);
  // Equal scores are refused as well, so each accepted change lowers an integer and the passes
  // can't circle between equally good drawings.
  if (score >= best_) return false;
  best_ = score;
  saved_.Save(layout_);
  if (score == 0) done_ = true;
  return true;
}

// Toggling a flip mirrors what is placed beyond that bond. An accepted flip stays in the record,
// so later bonds are tried on top of it.
void Repair::FlipPass(bool& improved) {
  for (unsigned b : flippable_) {
    if (Stopped()) return;
    QZ2DBondRecord& r = layout_.Bond(b);
    r.flip ^= 1;
    if (Try())
      improved = true;
    else
      r.flip ^= 1;
  }
}

void Repair::ExoPass(bool& improved) {
  for (unsigned atom : mark1_) {
    if (Stopped()) return;
    const int k = FirstChainLink(atom, -1);
    if (k < 0) continue;
    float* slots = layout_.Atom(atom).slots;
    float others[3];
    unsigned n = 0;
    for (unsigned i = 0; i < 4 && n < 3; ++i)
      if (static_cast<int>(i) != k) others[n++] = slots[i];
    std::sort(others, others + 3);
    // The candidates halve the gaps between the other three slots, counting 0 and a full turn as
    // borders. Others at 0, 2.09 and 4.19 give 0, 1.05, 3.14 and 5.24.
    const float values[4] = {others[0] / 2, (others[0] + others[1]) / 2, (others[1] + others[2]) / 2,
                             (others[2] + kTwoPiF) / 2};
    for (float v : values) {
      // Read anew for each candidate: after a success it holds the improved angle, and a later
      // failure goes back to that one.
      const float before = slots[k];
      slots[k] = v;
      if (Try())
        improved = true;
      else
        slots[k] = before;
      if (Stopped()) return;
    }
  }
}

// The fourth slot stays put while the first three take their five other orders, so the four angles
// are reused and only their owners change.
void Repair::SquarePass(bool& improved) {
  for (unsigned atom : mark2_) {
    if (Stopped()) return;
    float* slots = layout_.Atom(atom).slots;
    // A copy is needed because the slots are overwritten by each arrangement, while `keep` may
    // still point at the starting order.
    const float s[3] = {slots[0], slots[1], slots[2]};
    const float arrangements[5][3] = {
        {s[0], s[2], s[1]}, {s[1], s[0], s[2]}, {s[1], s[2], s[0]}, {s[2], s[0], s[1]}, {s[2], s[1], s[0]}};
    const float* keep = s;
    for (const auto& arrangement : arrangements) {
      std::copy(arrangement, arrangement + 3, slots);
      if (Try()) {
        improved = true;
        keep = arrangement;
      }
      if (Stopped()) break;
    }
    // Runs after an early stop too, so the slots end in the order that gave the best score.
    std::copy(keep, keep + 3, slots);
  }
}

void Repair::SwapPass(bool& improved) {
  for (unsigned atom : mark3_) {
    if (Stopped()) return;
    const int first = FirstChainLink(atom, -1);
    if (first < 0) continue;
    int last = -1;
    // Steps on from the first chain link to the last one. With a single chain link `last` stays
    // -1, and there is nothing to swap.
    for (int k = first; (k = FirstChainLink(atom, k)) >= 0;) last = k;
    if (last < 0) continue;
    float* slots = layout_.Atom(atom).slots;
    std::swap(slots[first], slots[last]);
    if (Try())
      improved = true;
    else
      std::swap(slots[first], slots[last]);
  }
}

// Finds improvements that need two flips at once, where either alone doesn't help. Bond i stays
// flipped while later bonds are tried with it, and turns back only if no partner lowered the
// score. Twelve bonds make 66 pairs at most.
void Repair::PairFlips() {
  for (std::size_t i = 0; i < flippable_.size() && !Stopped(); ++i) {
    QZ2DBondRecord& bi = layout_.Bond(flippable_[i]);
    bi.flip ^= 1;
    bool any = false;
    for (std::size_t j = i + 1; j < flippable_.size() && !Stopped(); ++j) {
      QZ2DBondRecord& bj = layout_.Bond(flippable_[j]);
      bj.flip ^= 1;
      if (Try())
        any = true;
      else
        bj.flip ^= 1;
    }
    if (!any) bi.flip ^= 1;
  }
}

// Each of up to four rounds tries the remaining bonds one at a time and then keeps a single one.
// After that, one pass over the rest keeps each stretch that helps.
bool Repair::Stretch(const std::vector<unsigned>& bonds) {
  std::vector<unsigned> remaining = bonds;
  bool kept = false;
  for (unsigned round = 0; round < 4; ++round) {
    int last = -1;
    for (unsigned b : remaining) {
      if (Stopped()) return kept;
      QZ2DBondRecord& r = layout_.Bond(b);
      r.length = 1.75f;
      // A success must beat the earlier successes of the round, so the last one is the round's
      // best.
      if (Try()) last = static_cast<int>(b);
      if (done_) return true;  // the drawing with this bond stretched is the result
      r.length = 1.0f;
    }
    if (last < 0) return kept;
    layout_.Bond(static_cast<unsigned>(last)).length = 1.75f;
    layout_.Bond(static_cast<unsigned>(last)).stretchable = 0;
    kept = true;
    std::erase(remaining, static_cast<unsigned>(last));
    if (remaining.empty()) return kept;
  }
  for (unsigned b : remaining) {
    if (Stopped()) return kept;
    QZ2DBondRecord& r = layout_.Bond(b);
    r.length = 1.75f;
    if (Try())
      kept = true;
    else
      r.length = 1.0f;
  }
  return kept;
}

// An improvement by one kind of change starts again from the flips, since the moved atoms may make
// a flip useful that failed before. The loop ends when a full sequence improves nothing or a cap
// is reached.
void Repair::Passes() {
  for (;;) {
    bool improved = false;
    FlipPass(improved);
    if (Stopped()) break;
    if (improved) continue;
    ExoPass(improved);
    if (Stopped()) break;
    if (improved) continue;
    SquarePass(improved);
    if (Stopped()) break;
    if (improved) continue;
    if (mark3_.empty()) break;
    SwapPass(improved);
    if (Stopped() || !improved) break;
  }
}

QZ2DRepairCount Repair::Run() {
  // Placed directly and not through Try, because best_ is still 0 and Try would reject any score.
  QZPlace2DAtoms(layout_, root_, dx_, dy_);
  ++tries_;
  best_ = QZScore2DOverlap(layout_, &work_);
  if (best_ == 0) return {tries_, work_};

  for (const QZAtomBase* atom : layout_.Atoms()) {
    const unsigned idx = atom->GetIdx();
    switch (layout_.Atom(idx).mark) {
      case 1: mark1_.push_back(idx); break;
      case 2: mark2_.push_back(idx); break;
      case 3: mark3_.push_back(idx); break;
      default: break;
    }
  }
  for (const QZBondBase* bond : layout_.Bonds()) {
    const QZ2DBondRecord& r = layout_.Bond(bond->GetIdx());
    if (r.flippable) flippable_.push_back(bond->GetIdx());
    if (r.stretchable) stretchable_.push_back(bond->GetIdx());
  }
  // Stretchable bonds alone don't start a repair. The atom records already hold the first
  // placement, so nothing needs restoring here or at the return for score 0.
  if (flippable_.empty() && mark1_.empty() && mark2_.empty() && mark3_.empty()) return {tries_, work_};
  saved_.Save(layout_);

  Passes();
  if (!Stopped() && flippable_.size() >= 2 && flippable_.size() <= 12) PairFlips();
  // A stretched bond opens room that a flip may now use.
  if (!Stopped() && !stretchable_.empty() && Stretch(stretchable_) && !Stopped()) Passes();
  // Atoms still on top of each other: as a last resort every other chain bond between
  // atoms with neighbours of their own may stretch too, and the passes run again.
  if (!Stopped() && best_ >= kCoincidentPenalty) {
    std::vector<unsigned> more;
    for (const QZBondBase* bond : layout_.Bonds()) {
      const QZ2DBondRecord& r = layout_.Bond(bond->GetIdx());
      const unsigned b = bond->GetBeginAtom()->GetIdx();
      const unsigned e = bond->GetEndAtom()->GetIdx();
      // A bond kept by a stretching round has its flag cleared, so the length test is what leaves
      // it out. That test also excludes bonds drawn 0.75 or 1.2 long.
      if (bond->IsInRing() || r.stretchable || r.length != 1.0f || layout_.Atom(b).count < 2 ||
          layout_.Atom(e).count < 2)
        continue;
      more.push_back(bond->GetIdx());
    }
    if (!more.empty() && Stretch(more) && !Stopped()) Passes();
  }
  // After a score of 0 no further placement is made, and the records already hold the winning
  // positions.
  if (!done_) saved_.Restore(layout_);
  return {tries_, work_};
}

}  // namespace

// Both branches give the same score, but the work differs: 48 atoms cost 48 + 1128 pairs, while
// the grid counts only the pairs it compares.
std::uint64_t QZScore2DOverlap(const QZ2DLayout& layout, std::uint64_t* work) {
  const std::vector<unsigned>& atoms = layout.AtomIndices();
  std::uint64_t score = 0;
  std::uint64_t pairs = 0;
  auto pair = [&](unsigned a, unsigned b) {
    ++pairs;
    const QZ2DAtomRecord& ra = layout.Atom(a);
    const QZ2DAtomRecord& rb = layout.Atom(b);
    if (ra.label == rb.label) return;
    const double dx = static_cast<double>(ra.x) - rb.x;
    const double dy = static_cast<double>(ra.y) - rb.y;
    score += PairPenalty(layout, a, b, dx * dx + dy * dy);
  };
  if (atoms.size() <= 48) {
    for (std::size_t i = 0; i < atoms.size(); ++i)
      for (std::size_t j = i + 1; j < atoms.size(); ++j) pair(atoms[i], atoms[j]);
    if (work != nullptr) *work += atoms.size() + pairs;
    return score;
  }
  // Larger components: a hash grid of unit cells (a cell is wider than the clear distance),
  // so only atoms in neighbouring cells are compared; pairs farther apart add nothing,
  // and the sum is the all-pairs sum.
  const std::size_t n = atoms.size();
  // A power of two at least twice the atom count, so that masking with buckets - 1 picks a bucket;
  // 49 atoms get 128.
  std::size_t buckets = 1;
  while (buckets < 2 * n) buckets <<= 1;
  struct Cell {
    std::int64_t cx, cy;
  };
  std::vector<Cell> cells(n);
  // Atoms of one bucket form a linked list: head holds the last one inserted, next the one before
  // it, and -1 ends the list.
  std::vector<std::int32_t> head(buckets, -1), next(n, -1);
  auto bucketOf = [&](std::int64_t cx, std::int64_t cy) {
    const std::uint64_t h = static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^
                            static_cast<std::uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>((h ^ (h >> 29)) & (buckets - 1));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const QZ2DAtomRecord& r = layout.Atom(atoms[i]);
    // Rounding down keeps the cells one unit wide on both sides of zero: -0.3 falls in cell -1 and
    // 0.3 in cell 0.
    cells[i] = {static_cast<std::int64_t>(std::floor(r.x)), static_cast<std::int64_t>(std::floor(r.y))};
    const std::size_t b = bucketOf(cells[i].cx, cells[i].cy);
    next[i] = head[b];
    head[b] = static_cast<std::int32_t>(i);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned ai = atoms[i];
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const std::int64_t cx = cells[i].cx + dx, cy = cells[i].cy + dy;
        // Different cells can share a bucket, so the cell is compared too; otherwise a pair could
        // be counted twice. Requiring j > i counts a pair from one of its ends only.
        for (std::int32_t j = head[bucketOf(cx, cy)]; j >= 0; j = next[j])
          if (static_cast<std::size_t>(j) > i && cells[j].cx == cx && cells[j].cy == cy)
            pair(ai, atoms[j]);
      }
  }
  if (work != nullptr) *work += n + pairs;
  return score;
}

QZ2DRepairCount QZResolve2DOverlaps(QZ2DLayout& layout, unsigned rootIdx, float dx, float dy) {
  return Repair(layout, rootIdx, dx, dy).Run();
}

}  // namespace QZChem
