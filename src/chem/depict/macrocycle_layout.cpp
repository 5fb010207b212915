/*
 * Draws a ring system around one large ring by laying that ring on the outline of a patch of
 * hexagons. QZLayoutMacrocycleOutcome picks the ring, collects the small rings attached to it and
 * searches patches and rotations for the best score. The ring then goes on the outline, attached
 * rings are grown and flipped, remaining neighbours are set on corners, and a short repulsion
 * spreads the atoms. Ring position p sits on outline vertex p + rotation, modulo the length, so
 * ring, outline and corners must be equally long. QZHasMacrocycle is a separate test that works on
 * a copy.
 */
#include "chem/depict/macrocycle_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "chem/depict/ring_paths.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/rings.h"
#include "system/iterator.h"

namespace QZChem {

namespace {

constexpr unsigned kSmallestMacrocycle = 9;
constexpr unsigned kLargestMacrocycle = 64;
// Also the floor for real scores: penalties that add up to -1000 or less count like a shape that
// does not fit.
constexpr int kNoSolution = -1000;

// The period of the corner sequence under rotation: the smallest t with the sequence
// turned by t equal to itself, else its length.
std::size_t CornerPeriod(const std::vector<int>& corners) {
  // Turning by a whole period brings back the same corners, so QZScoreHexShapes tries only that
  // many rotations. The values 1, 1, 1, 1, 2 written twice have length 10 and period 5.
  const std::size_t n = corners.size();
  for (std::size_t t = 1; t < n; ++t) {
    std::size_t i = 0;
    while (i < n && corners[(i + t) % n] == corners[i]) ++i;
    if (i == n) return t;
  }
  return n;
}

// Repulsion between atoms that are not bonded and lie closer than 1: a few damped
// rounds; atoms of the attached rings stay where they are.
void Repel(std::vector<QZ2DPoint>& points, const std::vector<std::uint8_t>& fixed,
           const std::vector<std::uint8_t>& bonded) {
  const std::size_t count = points.size();
  if (count == 0) return;
  float step = 0.1f;
  std::vector<QZ2DPoint> push(count);
  for (int round = 0; round < 20; ++round) {
    // Pushes are summed from the positions at the start of the round and applied afterwards, so no
    // atom's move affects another's push in the same round.
    std::fill(push.begin(), push.end(), QZ2DPoint{});
    for (std::size_t a = 0; a < count; ++a)
      for (std::size_t b = a + 1; b < count; ++b) {
        // Pairs are visited with a < b only, so just the upper half of the table is read, and
        // RepelAndWrite fills only that half.
        if (bonded[a * count + b] != 0) continue;
        const float dx = points[b].x - points[a].x, dy = points[b].y - points[a].y;
        const float d2 = dx * dx + dy * dy;
        // Points that coincide have no direction to be pushed along, and the division by d below
        // would blow up.
        if (d2 < 1e-8f || d2 >= 1.0f) continue;
        const float d = std::sqrt(d2);
        // Makes the push 1 - d long. At d = 0.5, k is 1 and the push is 0.5; it is cut to 0.3
        // below and, with the first step of 0.1, moves the atom by 0.03 if no other atom pushes
        // it.
        const float k = (1.0f - d) / d;
        push[a].x -= k * dx, push[a].y -= k * dy;
        push[b].x += k * dx, push[b].y += k * dy;
      }
    bool moved = false;
    for (std::size_t a = 0; a < count; ++a) {
      // A fixed atom does not move, but it has already pushed its neighbours away.
      if (fixed[a] != 0) continue;
      float px = push[a].x, py = push[a].y;
      const float length = std::sqrt(px * px + py * py);
      if (length < 1e-4f) continue;
      if (length > 0.3f) px *= 0.3f / length, py *= 0.3f / length;
      points[a].x += step * px, points[a].y += step * py;
      moved = true;
    }
    if (!moved) return;
    step *= 0.95f;
  }
}

// The size of the smallest large ring that is a ring of its own: the smallest ring, from
// 9 atoms up to largest, of some bond that lies on no smaller ring. The outline of fused
// small rings (an indole's nine atoms, a naphthalene's ten) is no macrocycle: every bond
// of it lies on a small ring. 0 when there is none.
unsigned OwnLargeRingSize(const QZMolBase& mol, unsigned largest) {
  unsigned n = 0;
  for (const QZBondBase* bond : QZSystem::QZDrainIter(mol.GetBonds())) {
    const unsigned s = QZBondSmallestRingSize(*bond);
    if (s >= kSmallestMacrocycle && s <= largest && (n == 0 || s < n)) n = s;
  }
  return n;
}

// The atoms of the source molecule that the ring's atoms were copied from (by map index).
std::vector<QZAtomBase*> SourceAtoms(const QZMolBase& source, const std::vector<QZAtomBase*>& ring) {
  std::vector<QZAtomBase*> byIdx(source.GetMaxAtomIdx(), nullptr);
  for (QZAtomBase* atom : QZSystem::QZDrainIter(source.GetAtoms())) byIdx[atom->GetIdx()] = atom;
  std::vector<QZAtomBase*> out;
  for (const QZAtomBase* atom : ring) {
    const unsigned idx = atom->GetMapIdx();
    // One atom without a source gives up the whole translation. A mixed list would hold atoms of
    // two molecules, and the profile, which recognises ring neighbours by pointer, would count
    // some of them as substituents.
    if (idx >= byIdx.size() || byIdx[idx] == nullptr) return ring;
    out.push_back(byIdx[idx]);
  }
  return out;
}

}  // namespace

void QZMakeMacrocycleProfile(std::span<QZAtomBase* const> ring, QZMacrocycleProfile& profile) {
  profile.hetero.clear();
  profile.substituents.clear();
  const std::size_t k = ring.size();
  for (std::size_t p = 0; p < k; ++p) {
    const QZAtomBase* atom = ring[p];
    if (atom->GetAtomicNum() != 6) profile.hetero.push_back(static_cast<unsigned>(p));
    // Both neighbours are ring neighbours here, so nothing hangs off the atom.
    if (atom->GetDegree() == 2) continue;
    const QZAtomBase* before = ring[(p + k - 1) % k];
    const QZAtomBase* after = ring[(p + 1) % k];
    // Several branches on one atom are added into a single weight.
    int weight = 0;
    for (const QZAtomBase* nbr : QZSystem::QZDrainIter(atom->GetAtoms()))
      if (nbr != before && nbr != after) weight += QZBranchSize(nbr, atom);
    profile.substituents.push_back({static_cast<unsigned>(p), weight});
  }
}

int QZMacrocycleProfile::Score(const QZHexShape& shape, const std::vector<QZHexVertex>& outline,
                               const std::vector<int>& corners, unsigned rotation) const {
  const std::size_t n = outline.size();
  if (n == 0 || corners.size() != n) return kNoSolution;
  // With n = 12 and rotation 5, ring position 9 lies on vertex 2.
  const auto vertex = [&](unsigned p) { return (static_cast<std::size_t>(p) + rotation) % n; };
  // Penalties only lower the score, so 0 is a perfect fit and lets the searches stop early.
  int score = 0;
  for (unsigned p : hetero)
    if (corners[vertex(p)] == 1) score -= 1;
  std::vector<QZHexVertex> noted;
  for (const Substituent& s : substituents) {
    const std::size_t v = vertex(s.position);
    // On a vertex of value 2 a substituent points into the ring. It costs 10 per unit of weight,
    // 200 more when an earlier one points to the same spot and 400 more when that spot is on the
    // outline. Weight 3 on a spot already taken costs 230.
    if (corners[v] != 2) continue;
    score -= 10 * s.weight;
    const QZHexVertex inward = shape.OuterPoint(outline[v]);
    if (std::find(noted.begin(), noted.end(), inward) != noted.end()) score -= 200;
    if (std::find(outline.begin(), outline.end(), inward) != outline.end()) score -= 400;
    noted.push_back(inward);
  }
  return score;
}

void QZCollectAttachedRings(const QZMolBase& mol, std::span<QZAtomBase* const> ring, unsigned n,
                            std::vector<std::vector<QZAtomBase*>>& rings, std::vector<QZRingAttachment>& records) {
  rings.clear();
  records.clear();
  std::map<unsigned, std::uint32_t> position;
  for (std::size_t p = 0; p < ring.size(); ++p) position.emplace(ring[p]->GetIdx(), static_cast<std::uint32_t>(p));
  const auto inMacrocycle = [&](const QZAtomBase* atom) { return position.contains(atom->GetIdx()); };
  std::vector<std::set<unsigned>> atomSets;
  std::vector<QZAtomBase*> path;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) {
    const unsigned s = QZAtomSmallestRingSize(*atom);
    // Staying below n keeps the large ring from being collected as attached to itself.
    if (s < 3 || s >= n) continue;
    if (!QZFindRingPath(atom, s, path) || path.size() != s) continue;
    if (std::none_of(path.begin(), path.end(), inMacrocycle)) continue;
    std::set<unsigned> atomSet;
    for (const QZAtomBase* a : path) atomSet.insert(a->GetIdx());
    // The same ring can be found from several of its atoms and in another order, so rings are
    // compared as sets of atom indices.
    if (std::find(atomSets.begin(), atomSets.end(), atomSet) != atomSets.end()) continue;
    atomSets.push_back(std::move(atomSet));
    rings.push_back(path);
  }
  // rings and atomSets grew together, so j names the same ring in both, and it is also the ring
  // number stored in the records.
  for (std::size_t j = 0; j < rings.size(); ++j)
    for (const QZAtomBase* atom : rings[j]) {
      const auto found = position.find(atom->GetIdx());
      if (found == position.end()) continue;
      // Tells whether the small ring departs from the large one at this atom. Where the path runs
      // through three neighbouring atoms of a benzene ring, the outer two have a ring neighbour
      // off the path and the middle one has none.
      bool leaves = false;
      for (const QZAtomBase* nbr : QZSystem::QZDrainIter(atom->GetAtoms()))
        if (!inMacrocycle(nbr) && atomSets[j].contains(nbr->GetIdx())) leaves = true;
      records.push_back({found->second, static_cast<std::uint32_t>(j), leaves});
    }
}

bool QZAttachedRingsFit(std::span<const QZRingAttachment> records, const QZHexShape& shape,
                        const std::vector<QZHexVertex>& outline, const std::vector<int>& corners, unsigned rotation) {
  const std::size_t n = outline.size();
  if (records.empty()) return true;
  if (n == 0 || corners.size() != n) return false;
  std::map<std::uint32_t, std::vector<QZHexCell>> cells;
  // An attached ring needs one free cell that touches all the vertices it shares. The cells kept
  // for it are therefore cut down record by record, and the rotation fails as soon as none is
  // left.
  for (const QZRingAttachment& record : records) {
    const std::size_t v = (static_cast<std::size_t>(record.position) + rotation) % n;
    // Where the small ring departs from the path, the atom must sit on a convex corner, value 1.
    if (record.leaves && corners[v] != 1) return false;
    std::vector<QZHexCell> free = shape.VertexFreeCells(outline[v]);
    const auto known = cells.find(record.ring);
    if (known != cells.end()) {
      std::erase_if(free, [&](const QZHexCell& c) {
        return std::find(known->second.begin(), known->second.end(), c) == known->second.end();
      });
    }
    if (free.empty()) return false;
    cells[record.ring] = std::move(free);
  }
  return true;
}

// index, score and rotation are written only when a shape beats the best so far, so they mean
// nothing after false. Comparisons are strict: ties keep the earlier shape and the smaller
// rotation. counter runs on over several calls and counts shapes without an outline too.
bool QZScoreHexShapes(const std::vector<QZHexShape>& candidates, std::span<const QZRingAttachment> records,
                      const QZMacrocycleProfile& profile, std::size_t& index, int& score, unsigned& rotation,
                      unsigned& counter) {
  bool success = false;
  int best = kNoSolution;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const QZHexShape& shape = candidates[i];
    const std::vector<QZHexVertex> outline = shape.Outline();
    if (!outline.empty()) {
      const std::vector<int> corners = shape.CornerProfile(outline);
      const std::size_t period = CornerPeriod(corners);
      // Lies below kNoSolution, so the first rotation is recorded even if it does not fit; the
      // test after the loop then rejects the shape.
      int shapeBest = std::numeric_limits<int>::min();
      unsigned shapeRotation = 0;
      for (std::size_t t = 0; t < period; ++t) {
        const unsigned turn = static_cast<unsigned>(t);
        const int s = QZAttachedRingsFit(records, shape, outline, corners, turn)
                          ? profile.Score(shape, outline, corners, turn)
                          : kNoSolution;
        if (s <= shapeBest) continue;
        shapeBest = s;
        shapeRotation = turn;
        if (s == 0) break;
      }
      if (shapeBest > kNoSolution) {
        success = true;
        if (shapeBest > best) {
          best = shapeBest;
          index = i;
          rotation = shapeRotation;
          score = best;
          if (best == 0) {
            ++counter;
            return true;
          }
        }
      }
    }
    // At the limit the best shape found so far is still reported.
    if (++counter >= kMaxMacrocycleShapes) return success;
  }
  return success;
}

QZMacrocycleShapeChoice QZChooseMacrocycleShape(unsigned n, std::span<const QZRingAttachment> records,
                                                const QZMacrocycleProfile& profile) {
  const auto keepFitting = [n](std::vector<QZHexShape> shapes) {
    // Duplicates would use up the limited count of shapes, and an outline of another length cannot
    // take exactly one ring atom per vertex.
    shapes = QZUniqueHexShapes(shapes);
    std::erase_if(shapes, [n](const QZHexShape& s) { return s.Outline().size() != n; });
    return shapes;
  };
  std::vector<QZHexShape> candidates{QZHexShape::MakeSpiral(n)};
  for (QZHexShape& s : QZMakeHexShapeCandidates(n)) candidates.push_back(std::move(s));
  candidates = keepFitting(std::move(candidates));

  QZMacrocycleShapeChoice choice;
  unsigned counter = 0;
  // Scores one generation of shapes, then derives the next from it, until a perfect score, the
  // shape limit or an empty generation. A later shape replaces the choice only with a higher
  // score.
  while (!candidates.empty()) {
    std::size_t index = 0;
    int score = kNoSolution;
    unsigned rotation = 0;
    if (QZScoreHexShapes(candidates, records, profile, index, score, rotation, counter) && score > choice.score) {
      choice.shape = candidates[index];
      choice.rotation = rotation;
      choice.score = score;
      if (score == 0) break;
    }
    if (counter >= kMaxMacrocycleShapes) break;
    candidates = keepFitting(QZNextHexShapeGeneration(candidates));
  }
  choice.found = choice.score > kNoSolution;
  return choice;
}

namespace {

// An atom to start the large ring's path on: one on a plain stretch of the ring (with two
// bonds on rings of n atoms) where there is one, preferring atoms on no smaller ring, so
// that the path cannot run around fused small rings instead. Null when no atom lies on a
// ring of n atoms.
const QZAtomBase* RingStart(const std::vector<QZAtomBase*>& atoms, unsigned n) {
  // The first pass admits only atoms whose smallest ring has n atoms, the second any atom on a
  // ring of that size. Without an atom that has exactly two such bonds, a pass falls back on the
  // first atom it admitted.
  for (const bool own : {true, false}) {
    const QZAtomBase* anyOnRing = nullptr;
    for (const QZAtomBase* atom : atoms) {
      if (own && QZAtomSmallestRingSize(*atom) != n) continue;
      if (!QZAtomIsInRingOfSize(*atom, n)) continue;
      if (anyOnRing == nullptr) anyOnRing = atom;
      if (QZCountBondsInRingOfSize(*atom, n) == 2) return atom;
    }
    if (anyOnRing != nullptr) return anyOnRing;
  }
  return nullptr;
}

// Whether a large ring (9 to largest atoms) hangs off an atom where large rings of n
// atoms meet: such ring systems are not drawn.
bool LargeRingOffJunction(const std::vector<QZAtomBase*>& ring, unsigned n,
                          const std::vector<std::uint8_t>& inMacrocycle, unsigned largest) {
  for (const QZAtomBase* atom : ring) {
    // More than two bonds on rings of n atoms make this atom a junction; other atoms need no look
    // at their neighbours.
    if (QZCountBondsInRingOfSize(*atom, n) <= 2) continue;
    for (const QZAtomBase* nbr : QZSystem::QZDrainIter(atom->GetAtoms())) {
      if (inMacrocycle[nbr->GetIdx()] != 0) continue;
      // Each size is asked for in turn, because the neighbour's smallest ring may be a small one
      // while it lies on a large one as well.
      for (unsigned l = kSmallestMacrocycle; l <= largest; ++l)
        if (QZAtomIsInRingOfSize(*nbr, l)) return true;
    }
  }
  return false;
}

// The chosen patch of hexagons with its outline (one vertex per ring atom) and the
// outline's corners.
struct MacrocycleShape {
  QZMacrocycleShapeChoice choice;
  // Parallel to corners: corners[v] describes outline[v].
  std::vector<QZHexVertex> outline;
  std::vector<int> corners;
};

// The shape search for the ring path against the small rings attached to it (collected
// into `attached`) and what its atoms, or their source atoms, ask. False when no shape
// fits.
bool ChooseShape(const QZMolBase& mol, const QZMolBase* source, const std::vector<QZAtomBase*>& ring,
                 std::vector<std::vector<QZAtomBase*>>& attached, MacrocycleShape& shape) {
  const unsigned n = static_cast<unsigned>(ring.size());
  std::vector<QZRingAttachment> records;
  QZCollectAttachedRings(mol, ring, n, attached, records);
  QZMacrocycleProfile profile;
  // With a source, degrees and branches are read there, so substituents that mol lacks still
  // count. The attached rings above come from mol itself.
  QZMakeMacrocycleProfile(source != nullptr ? SourceAtoms(*source, ring) : ring, profile);
  shape.choice = QZChooseMacrocycleShape(n, records, profile);
  if (!shape.choice.found) return false;
  shape.outline = shape.choice.shape.Outline();
  if (shape.outline.size() != n) return false;
  shape.corners = shape.choice.shape.CornerProfile(shape.outline);
  return true;
}

// Positions by atom index as they are found, and the centre of the macrocycle's outline
// that attached rings are drawn away from.
struct Placement {
  QZ2DCoordMap map;
  float cx = 0.0f;
  float cy = 0.0f;
};

// The macrocycle on the outline, ring position i on vertex i + rotation.
Placement PlaceOnOutline(const std::vector<QZAtomBase*>& ring, const MacrocycleShape& shape) {
  const std::size_t n = ring.size();
  Placement placed;
  for (std::size_t i = 0; i < n; ++i) {
    const QZHexPoint p = QZHexVertexPosition(shape.outline[(i + shape.choice.rotation) % n]);
    placed.map[ring[i]->GetIdx()] = {p.x, p.y};
    placed.cx += p.x, placed.cy += p.y;
  }
  placed.cx /= static_cast<float>(n), placed.cy /= static_cast<float>(n);
  return placed;
}

// Attached rings grown from their placed bonds, until a pass places nothing.
void GrowAttachedRings(const std::vector<QZAtomBase*>& atoms, Placement& placed) {
  std::vector<QZAtomBase*> path;
  // A ring can be placed only once one of its bonds is. In a naphthalene attached by one of its
  // rings, the far ring has to wait for the near one, which may come later in atom order and so
  // take another pass.
  for (bool progress = true; progress;) {
    progress = false;
    for (const QZAtomBase* atom : atoms) {
      if (placed.map.contains(atom->GetIdx())) continue;
      const unsigned s = QZAtomSmallestRingSize(*atom);
      if (s < 3 || s > kLargestMacrocycle) continue;
      if (QZFindRingPath(atom, s, path) && path.size() == s &&
          QZPlaceRingFromBond(path, placed.cx, placed.cy, placed.map, 0))
        progress = true;
    }
  }
}

// Attached rings redrawn on the other side when that lowers the clashes.
void FlipAttachedRings(const QZMolBase& mol, const std::vector<std::vector<QZAtomBase*>>& attached,
                       const std::vector<std::uint8_t>& inMacrocycle, Placement& placed) {
  QZ2DCoordMap& map = placed.map;
  int clashes = QZCount2DClashes(map, mol);
  if (clashes <= 0) return;
  for (const std::vector<QZAtomBase*>& small : attached) {
    std::vector<unsigned> outer;
    for (const QZAtomBase* atom : small)
      if (inMacrocycle[atom->GetIdx()] == 0) outer.push_back(atom->GetIdx());
    // A ring wholly on the large ring has no atom that could be redrawn.
    if (outer.empty()) continue;
    QZ2DCoordMap saved;
    // Only the atoms off the large ring are lifted out; those on it keep their places and anchor
    // the redrawn ring.
    for (unsigned idx : outer) {
      const auto found = map.find(idx);
      if (found == map.end()) continue;
      saved.insert(*found);
      map.erase(found);
    }
    for (int mode : {1, 2}) {
      QZ2DCoordMap trial = map;
      QZPlaceRingFromBond(small, placed.cx, placed.cy, trial, mode);
      const int c = QZCount2DClashes(trial, mol);
      // An equal count is not enough, so a ring moves only for a real gain.
      if (c < clashes) {
        map = std::move(trial);
        clashes = c;
      }
    }
    // The first outer atom is missing when neither side was better, and the saved positions then
    // put the ring back as it was.
    if (!map.contains(outer.front())) map.insert(saved.begin(), saved.end());
  }
}

// One neighbour off each convex corner of an atom with more than two neighbours.
void PlaceCornerNeighbours(const std::vector<QZAtomBase*>& ring, const MacrocycleShape& shape, QZ2DCoordMap& map) {
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t v = (i + shape.choice.rotation) % n;
    if (shape.corners[v] != 1 || ring[i]->GetDegree() <= 2) continue;
    for (const QZAtomBase* nbr : QZSystem::QZDrainIter(ring[i]->GetAtoms())) {
      // Atoms of attached rings are in the map by now and are passed over, so the corner goes to a
      // neighbour still without a position.
      if (map.contains(nbr->GetIdx())) continue;
      const QZHexPoint p = QZHexVertexPosition(shape.choice.shape.OuterPoint(shape.outline[v]));
      map[nbr->GetIdx()] = {p.x, p.y};
      // A corner offers one outer point. A second unplaced neighbour gets nothing from this
      // corner, and if it stays that way the outcome is Unplaced.
      break;
    }
  }
}

// Repulsion among the placed atoms in index order (atoms of attached rings stay where
// they are), then their positions written; answers how many atoms were placed.
std::size_t RepelAndWrite(QZMolBase& mol, const std::vector<QZAtomBase*>& atoms,
                          const std::vector<std::uint8_t>& inMacrocycle, const QZ2DCoordMap& map) {
  std::vector<unsigned> placed;
  std::vector<QZ2DPoint> points;
  // placed and points run in parallel, and a and b below index both of them as well as fixed and
  // bonded.
  for (const auto& [idx, p] : map) placed.push_back(idx), points.push_back(p);
  std::vector<const QZAtomBase*> byIdx(mol.GetMaxAtomIdx(), nullptr);
  for (const QZAtomBase* atom : atoms) byIdx[atom->GetIdx()] = atom;
  const std::size_t m = placed.size();
  std::vector<std::uint8_t> fixed(m, 0);
  std::vector<std::uint8_t> bonded(m * m, 0);
  for (std::size_t a = 0; a < m; ++a) {
    const QZAtomBase* atom = byIdx[placed[a]];
    // Pushing the atoms of an attached ring one by one would distort its polygon, so ring atoms
    // off the large ring are held.
    fixed[a] = inMacrocycle[placed[a]] == 0 && QZAtomSmallestRingSize(*atom) > 2 ? 1 : 0;
    for (std::size_t b = a + 1; b < m; ++b)
      if (atom->IsConnected(byIdx[placed[b]])) bonded[a * m + b] = 1;
  }
  Repel(points, fixed, bonded);

  for (std::size_t a = 0; a < m; ++a) {
    const float xyz[3] = {points[a].x, points[a].y, 0.0f};
    mol.SetCoords(byIdx[placed[a]], xyz);
  }
  return m;
}

}  // namespace

QZMacrocycleOutcome QZLayoutMacrocycleOutcome(QZMolBase& mol, const QZMolBase* source) {
  using enum QZMacrocycleOutcome;
  const std::vector<QZAtomBase*> atoms = QZSystem::QZDrainIter(mol.GetAtoms());
  const unsigned count = static_cast<unsigned>(atoms.size());
  if (count < kSmallestMacrocycle) return TooFewAtoms;
  QZAssignRingFlags(mol);
  // The smallest large ring; a molecule whose large rings all exceed 64 atoms is refused
  // without looking further.
  const unsigned n = OwnLargeRingSize(mol, kLargestMacrocycle);
  if (n < kSmallestMacrocycle) return NoLargeRing;

  std::vector<QZAtomBase*> ring;
  // The path must have exactly n atoms, since each is matched to one vertex of an outline of that
  // length.
  if (!QZFindRingPath(RingStart(atoms, n), n, ring) || ring.size() != n) return NoRingPath;
  std::vector<std::uint8_t> inMacrocycle(mol.GetMaxAtomIdx(), 0);
  for (const QZAtomBase* atom : ring) inMacrocycle[atom->GetIdx()] = 1;
  // No ring has more atoms than the molecule, so larger sizes are not tried.
  if (LargeRingOffJunction(ring, n, inMacrocycle, std::min(kLargestMacrocycle, count))) return LargeRingJunction;

  std::vector<std::vector<QZAtomBase*>> attached;
  MacrocycleShape shape;
  if (!ChooseShape(mol, source, ring, attached, shape)) return NoShape;
  // The order matters: attached rings grow from the positions of the large ring, flipping compares
  // drawings that already contain them, and corner neighbours take only what is still unplaced.
  Placement placed = PlaceOnOutline(ring, shape);
  GrowAttachedRings(atoms, placed);
  FlipAttachedRings(mol, attached, inMacrocycle, placed);
  PlaceCornerNeighbours(ring, shape, placed.map);
  // Positions are written before the count is compared, so Unplaced leaves a molecule with some
  // atoms moved, while the earlier outcomes change no coordinates.
  return RepelAndWrite(mol, atoms, inMacrocycle, placed.map) == count ? Done : Unplaced;
}

bool QZLayoutMacrocycle(QZMolBase& mol, const QZMolBase* source) {
  // False therefore does not mean that the coordinates are untouched: Unplaced has already written
  // some.
  return QZLayoutMacrocycleOutcome(mol, source) == QZMacrocycleOutcome::Done;
}

const char* QZMacrocycleOutcomeName(QZMacrocycleOutcome outcome) {
  switch (outcome) {
    case QZMacrocycleOutcome::Done: return "done";
    case QZMacrocycleOutcome::TooFewAtoms: return "too few atoms";
    case QZMacrocycleOutcome::NoLargeRing: return "no ring of 9 to 64 atoms";
    case QZMacrocycleOutcome::NoRingPath: return "no ring path";
    case QZMacrocycleOutcome::LargeRingJunction: return "large ring off a junction of large rings";
    case QZMacrocycleOutcome::NoShape: return "no shape fits";
    case QZMacrocycleOutcome::Unplaced: return "atoms left without a position";
  }
  // Reached only by a value outside the enumeration. With no default label, compilers can warn
  // when a new outcome has no name here.
  return "unknown";
}

bool QZHasMacrocycle(const QZMolBase& mol, unsigned n) {
  if (mol.NumAtoms() < n) return false;
  // The perception below sets flags, so it runs on a copy and mol keeps its own.
  QZGraphMol copy(mol);
  QZAssignAromaticFlags(*copy, AromaticityModel::Korvane);
  QZAssignRingFlags(*copy);
  const unsigned bound = copy->GetMaxAtomIdx();
  std::vector<int> systems(bound, 0);
  const unsigned count = QZDetermineRingSystems(*copy, systems.data());
  QZPartPredT<QZAtomBase> inSystem(systems.data(), bound);
  for (unsigned i = 1; i <= count; ++i) {
    // A system with fewer than n atoms cannot hold a ring of n.
    if (static_cast<unsigned>(std::count(systems.begin(), systems.end(), static_cast<int>(i))) < n) continue;
    QZGraphMol system(1);
    inSystem.SetPart(static_cast<int>(i));
    QZCopyMoleculeSubset(*system, *copy, inSystem, false, false);
    // The extracted system is a new molecule, and the bond ring sizes asked for below refer to its
    // own rings.
    QZAssignRingFlags(*system);
    // One aromatic bond whose smallest ring has at least n atoms settles it; otherwise four single
    // bonds of that kind are needed within one system. The count rises only after the order and
    // ring size tests have passed, and it starts again for each system, so three in one and one in
    // another give false.
    unsigned singles = 0;
    for (const QZBondBase* bond : QZSystem::QZDrainIter(system->GetBonds())) {
      if (bond->IsAromatic()) {
        if (QZBondSmallestRingSize(*bond) >= n) return true;
      } else if (bond->GetOrder() == 1 && QZBondSmallestRingSize(*bond) >= n && ++singles >= 4) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace QZChem
