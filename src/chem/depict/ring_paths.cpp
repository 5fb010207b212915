/*
 * Searches a molecule for large rings, measures what hangs off them, and grows ring polygons in a
 * shared map of coordinates. The atom list filled by QZFindRingPath has the form
 * QZPlaceRingFromBond takes, but two neighbouring atoms of it must already be in the map before
 * the rest can be placed. Placement walks the ring with WalkRing, first as a trial for each
 * turning side when the side is open, then once to store. The trials and QZCount2DClashes share
 * one distance limit, so both judge crowding alike.
 */
#include "chem/depict/ring_paths.h"

#include <cmath>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"
#include "system/iterator.h"

namespace QZChem {

namespace {

// The square of 0.6, compared with squared distances to spare the root; points exactly 0.6 apart
// do not clash.
constexpr float kClashSquared = 0.36f;

float Squared(float dx, float dy) { return dx * dx + dy * dy; }

bool InRing(std::span<QZAtomBase* const> ring, unsigned idx) {
  for (const QZAtomBase* atom : ring)
    if (atom->GetIdx() == idx) return true;
  return false;
}

// A walk around the ring from the placed bond (i, i+1), turning by theta at each step:
// each unplaced atom goes one side length further along the turned direction; a placed
// atom is stepped onto and the direction re-aimed at it. With `store` the new points go
// into the map, else only the clashes with atoms outside the ring are counted.
int WalkRing(std::span<QZAtomBase* const> ring, std::size_t i, float d, float ux, float uy, float cosT, float sinT,
             QZ2DCoordMap& map, bool store) {
  const std::size_t k = ring.size();
  const QZ2DPoint b = map.at(ring[(i + 1) % k]->GetIdx());
  float x = b.x, y = b.y;
  int clashes = 0;
  // The bond's own two atoms are skipped, so a ring of 6 takes 4 steps. Writing j + 2 < k avoids
  // an unsigned k - 2.
  for (std::size_t j = 0; j + 2 < k; ++j) {
    // The new x waits in tx because the next line still needs the old ux.
    const float tx = ux * cosT - uy * sinT;
    uy = ux * sinT + uy * cosT;
    ux = tx;
    const unsigned idx = ring[(i + 2 + j) % k]->GetIdx();
    const auto placed = map.find(idx);
    if (placed == map.end()) {
      const float nx = x + d * ux, ny = y + d * uy;
      if (store) {
        map[idx] = {nx, ny};
      } else {
        for (const auto& [other, p] : map)
          if (!InRing(ring, other) && Squared(p.x - nx, p.y - ny) < kClashSquared) ++clashes;
      }
      x = nx, y = ny;
      continue;
    }
    const float sx = placed->second.x - x, sy = placed->second.y - y;
    const float step = std::sqrt(sx * sx + sy * sy);
    // On coincident points the old direction stays, which avoids dividing by zero.
    if (step >= 1e-6f) ux = sx / step, uy = sy / step;
    x = placed->second.x, y = placed->second.y;
  }
  return clashes;
}

}  // namespace

unsigned QZSmallestMacrocycleSize(const QZMolBase& mol, unsigned largest) {
  const std::vector<QZAtomBase*> atoms = QZSystem::QZDrainIter(mol.GetAtoms());
  // Sizes rise, so the first hit is the smallest; the atom count also ends the loop when largest
  // is the maximum unsigned value.
  for (unsigned size = 9; size <= atoms.size() && size <= largest; ++size)
    for (const QZAtomBase* atom : atoms)
      if (QZAtomIsInRingOfSize(*atom, size)) return size;
  return 0;
}

unsigned QZCountBondsInRingOfSize(const QZAtomBase& atom, unsigned n) {
  unsigned count = 0;
  for (const QZBondBase* bond : QZSystem::QZDrainIter(atom.GetBonds()))
    if (QZBondIsInRingOfSize(*bond, n)) ++count;
  return count;
}

bool QZFindRingPath(const QZAtomBase* start, unsigned n, std::vector<QZAtomBase*>& path) {
  bool exhausted = false;
  if (QZAtomFindRingOfSize(start, n, path, kMaxRingPathSteps, exhausted)) return true;
  if (exhausted)
    QZSystem::QZGlobalErrorHandler.Debug("ring path of %u atoms through atom %u: search stopped after %llu steps", n,
                                         start->GetIdx(), static_cast<unsigned long long>(kMaxRingPathSteps));
  return false;
}

int QZBranchSize(const QZAtomBase* neighbour, const QZAtomBase* ringAtom) {
  if (neighbour == nullptr || ringAtom == nullptr) return 0;
  const QZMolBase* mol = neighbour->GetParent();
  if (mol == nullptr) return 0;
  std::vector<unsigned char> seen(mol->GetMaxAtomIdx(), 0);
  // Marking the ring atom as seen keeps the walk from crossing it. A neighbour in the same ring
  // still leads round the other way: in a bare ring of 6 the result is 5.
  if (ringAtom->GetIdx() < seen.size()) seen[ringAtom->GetIdx()] = 1;
  if (neighbour->GetIdx() >= seen.size() || seen[neighbour->GetIdx()] != 0) return 0;
  seen[neighbour->GetIdx()] = 1;
  std::vector<const QZAtomBase*> stack{neighbour};
  int count = 1;
  while (!stack.empty()) {
    const QZAtomBase* atom = stack.back();
    stack.pop_back();
    for (std::unique_ptr<QZAtomIter> it(atom->GetAtoms()); it->IsValid(); it->Next()) {
      const unsigned idx = it->Target()->GetIdx();
      if (idx >= seen.size() || seen[idx] != 0) continue;
      // Marked when pushed, not when popped, so an atom reached by two routes is counted once.
      seen[idx] = 1;
      ++count;
      stack.push_back(it->Target());
    }
  }
  return count;
}

bool QZPlaceRingFromBond(std::span<QZAtomBase* const> ring, float cx, float cy, QZ2DCoordMap& map, int mode) {
  const std::size_t k = ring.size();
  if (k < 3) return false;
  // The search wraps, so the last and first ring atoms also count as a bond.
  std::size_t i = 0;
  while (i < k && !(map.contains(ring[i]->GetIdx()) && map.contains(ring[(i + 1) % k]->GetIdx()))) ++i;
  if (i == k) return false;
  const QZ2DPoint a = map.at(ring[i]->GetIdx());
  const QZ2DPoint b = map.at(ring[(i + 1) % k]->GetIdx());
  const float d = std::sqrt(Squared(b.x - a.x, b.y - a.y));
  if (d < 1e-6f) return false;
  const float ux = (b.x - a.x) / d, uy = (b.y - a.y) / d;
  // The full turn shared over k corners, 60 degrees for a ring of 6.
  const float theta = 6.2831855f / static_cast<float>(k);
  const float cosT = std::cos(theta), sinT = std::sin(theta);
  // Modes other than 0 and 1 end up clockwise.
  bool counterclockwise = mode == 1;
  if (mode == 0) {
    const int left = WalkRing(ring, i, d, ux, uy, cosT, sinT, map, false);
    const int right = WalkRing(ring, i, d, ux, uy, cosT, -sinT, map, false);
    if (left != right) {
      counterclockwise = left < right;
    } else {
      const float lx = b.x + d * (ux * cosT - uy * sinT), ly = b.y + d * (ux * sinT + uy * cosT);
      const float rx = b.x + d * (ux * cosT + uy * sinT), ry = b.y + d * (-ux * sinT + uy * cosT);
      // With a = (0, 0), b = (1, 0), k = 4 and centre (0.5, -2), the left point (1, 1) has squared
      // distance 9.25 and the right point (1, -1) has 1.25, so the ring turns counterclockwise.
      // Equal distances give clockwise.
      counterclockwise = Squared(lx - cx, ly - cy) > Squared(rx - cx, ry - cy);
    }
  }
  WalkRing(ring, i, d, ux, uy, cosT, counterclockwise ? sinT : -sinT, map, true);
  return true;
}

int QZCount2DClashes(const QZ2DCoordMap& map, const QZMolBase& mol) {
  std::vector<const QZAtomBase*> byIdx(mol.GetMaxAtomIdx(), nullptr);
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) byIdx[atom->GetIdx()] = atom;
  // Gives null for an index without an atom, which the count below treats as not bonded.
  const auto atom = [&](unsigned idx) { return idx < byIdx.size() ? byIdx[idx] : nullptr; };
  int clashes = 0;
  for (auto p = map.begin(); p != map.end(); ++p)
    for (auto q = std::next(p); q != map.end(); ++q) {
      // The cheap distance test comes first, so bonds are looked up just for close pairs.
      if (Squared(p->second.x - q->second.x, p->second.y - q->second.y) >= kClashSquared) continue;
      const QZAtomBase* a = atom(p->first);
      const QZAtomBase* b = atom(q->first);
      if (a == nullptr || b == nullptr || !a->IsConnected(b)) ++clashes;
    }
  return clashes;
}

}  // namespace QZChem
