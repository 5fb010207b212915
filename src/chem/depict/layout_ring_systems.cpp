#include "chem/depict/layout_ring_systems.h"

#include <cmath>
#include <memory>
#include <vector>

#include "chem/depict/layout_place.h"
#include "chem/depict/layout_rings.h"
#include "chem/depict/macrocycle_layout.h"
#include "chem/depict/ring_dictionary.h"
#include "chem/depict/ring_system_sketch.h"
#include "chem/depict/ring_templates.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/rings.h"
#include "system/iterator.h"

namespace QZChem {

namespace {

// Two skeletons whose crowded fusion atoms draw better with their exocyclic neighbours
// pointing away from a chosen partner.
constexpr QZ2DExoPair kSteroidPairs[] = {{13, 11}, {11, 13}, {16, 10}, {15, 9}, {12, 14}, {14, 12}};
constexpr QZ2DExoPair kCagePairs[] = {{15, 6}, {16, 17}};
constexpr const char* kSteroidKey = "C1CCC2C(C1)CCC3C2CCC4C3CCC4";
constexpr const char* kCageKey = "C1CC2CC3CCCC45C3CCCC4CC(C52)C1";

// What decides which ring system with ready-made geometry gives the root.
struct SystemRank {
  bool hetero = false;
  bool nitrogen = false;
  int rings = 0;
  unsigned atoms = 0;
};

bool Beats(const SystemRank& a, const SystemRank& best) {
  if (a.hetero != best.hetero) return a.hetero;
  if (a.nitrogen != best.nitrogen) return a.nitrogen;
  if (a.rings != best.rings) return a.rings > best.rings;
  return a.atoms > best.atoms;
}

// The direction in which a ring atom of a sketched ring system wants its substituents,
// by the copy atom's index; none where x and y are 0.
struct SubstituentDirection {
  double x = 0.0;
  double y = 0.0;
};

// Copies the ring system's coordinates into the records: slots as clockwise angles from
// each atom's first neighbour, bond lengths, preferred angles of flagged atoms (and of
// atoms with a substituent direction). With takeRoot, the first atom with a neighbour
// becomes the root, facing its first neighbour.
void TransferGeometry(QZ2DLayout& layout, const QZMolBase& copy, bool takeRoot, unsigned& root, float& dx,
                      float& dy, const std::vector<SubstituentDirection>& directions = {}) {
  for (QZAtomBase* d : QZSystem::QZDrainIter(copy.GetAtoms())) {
    const unsigned o = d->GetMapIdx();
    QZ2DAtomRecord& r = layout.Atom(o);
    r.placed = 1;
    float pd[3];
    copy.GetCoords(d, pd);
    bool first = true;
    double u1x = 0.0, u1y = 0.0;
    // The clockwise angle from the first neighbour's direction to the unit vector u.
    auto clockwise = [&](double ux, double uy) {
      const double dot = ux * u1x + uy * u1y;
      double w = dot <= -1.0 ? 3.141592653589793 : std::acos(std::min(1.0, dot));
      if (u1x * uy - u1y * ux > 0.0) w = kTwoPi - w;
      if (w >= kTwoPi) w -= kTwoPi;
      return w;
    };
    for (std::unique_ptr<QZAtomIter> it(d->GetAtoms()); it->IsValid(); it->Next()) {
      const int k = QZ2DNeighbourSlot(layout, o, it->Target()->GetMapIdx());
      if (k < 0) continue;
      float pm[3];
      copy.GetCoords(it->Target(), pm);
      const double vx = static_cast<double>(pm[0]) - pd[0];
      const double vy = static_cast<double>(pm[1]) - pd[1];
      const double length = std::hypot(vx, vy);
      const double ux = length > 0.0 ? vx / length : 1.0;
      const double uy = length > 0.0 ? vy / length : 0.0;
      layout.Bond(layout.Links(o)[static_cast<std::size_t>(k)].bondIdx).length = static_cast<float>(length);
      if (first) {
        first = false;
        u1x = ux;
        u1y = uy;
        r.slots[k] = 0.0f;
        if (takeRoot) {
          takeRoot = false;
          root = o;
          dx = static_cast<float>(ux);
          dy = static_cast<float>(uy);
        }
        continue;
      }
      const double w = clockwise(ux, uy);
      r.slots[k] = static_cast<float>(w);
      if (d->GetIntType() != 0) r.preferred = static_cast<float>(w > 3.141592653589793 ? w / 2 + 3.141592653589793 : w / 2);
    }
    if (d->GetIdx() < directions.size() && !first) {
      const SubstituentDirection& u = directions[d->GetIdx()];
      const double length = std::hypot(u.x, u.y);
      if (length > 1e-9) r.preferred = static_cast<float>(clockwise(u.x / length, u.y / length));
    }
  }
}

// A ring system copied out, as a sketch: its atoms in the copy's order with their
// positions, its bonds, and a stub for each substituent the atom has in the molecule
// (at most two per atom).
struct SystemSketch {
  std::vector<QZAtomBase*> atoms;
  QZ2DSketch sketch;
};

SystemSketch MakeSketch(const QZ2DLayout& layout, const QZMolBase& copy, const std::vector<float>& xy) {
  SystemSketch out;
  out.atoms = QZSystem::QZDrainIter(copy.GetAtoms());
  QZ2DSketch& sketch = out.sketch;
  const unsigned atoms = static_cast<unsigned>(out.atoms.size());
  sketch.atoms = atoms;
  std::vector<unsigned> node(copy.GetMaxAtomIdx(), 0);
  for (unsigned k = 0; k < atoms; ++k) {
    node[out.atoms[k]->GetIdx()] = k;
    sketch.xy.push_back(xy[2 * k]);
    sketch.xy.push_back(xy[2 * k + 1]);
  }
  for (const QZBondBase* bond : QZSystem::QZDrainIter(copy.GetBonds())) {
    const QZAtomBase* b = bond->GetBeginAtom();
    const QZAtomBase* e = bond->GetEndAtom();
    sketch.bonds.push_back({node[b->GetIdx()], node[e->GetIdx()]});
    // A stored cis/trans ring double bond: its sides over every pair of other ring
    // neighbours of its ends, as the molecule stores them (so that two such neighbours
    // of one end come out on either side of the bond).
    const QZAtomBase* sb = layout.AtomPtr(b->GetMapIdx());
    const QZAtomBase* se = layout.AtomPtr(e->GetMapIdx());
    const QZBondBase* stored = sb->GetBond(se);
    if (stored == nullptr || stored->GetOrder() != 2 || !stored->HasStereoSpecified(StereoKind::Bond)) continue;
    for (const QZAtomBase* n1 : QZSystem::QZDrainIter(b->GetAtoms())) {
      if (n1 == e) continue;
      for (const QZAtomBase* n2 : QZSystem::QZDrainIter(e->GetAtoms())) {
        if (n2 == b) continue;
        const unsigned value =
            stored->GetStereo({layout.AtomPtr(n1->GetMapIdx()), layout.AtomPtr(n2->GetMapIdx())}, StereoKind::Bond);
        if (value != StereoValue::Cis && value != StereoValue::Trans) continue;
        sketch.cisTrans.push_back({node[n1->GetIdx()], node[b->GetIdx()], node[e->GetIdx()], node[n2->GetIdx()],
                                   value == StereoValue::Cis});
      }
    }
  }
  for (unsigned k = 0; k < atoms; ++k) {
    const QZAtomBase& atom = *out.atoms[k];
    const int extra =
        static_cast<int>(layout.Atom(atom.GetMapIdx()).count) - static_cast<int>(atom.GetExplicitDegree());
    for (int s = 0; s < std::min(extra, 2); ++s) {
      sketch.bonds.push_back({k, sketch.Nodes()});
      sketch.xy.push_back(0.0);
      sketch.xy.push_back(0.0);
    }
  }
  QZPlace2DSketchStubs(sketch);
  return out;
}

// Puts a sketch's drawing on the copy: coordinates, and for each atom with substituents
// the direction its stubs took. The template's inside-the-angle bits no longer apply.
void TakeSketch(QZMolBase& copy, const SystemSketch& s, std::vector<SubstituentDirection>& directions) {
  directions.assign(copy.GetMaxAtomIdx(), {});
  const unsigned atoms = s.sketch.atoms;
  for (unsigned k = 0; k < atoms; ++k) {
    const float xyz[3] = {static_cast<float>(s.sketch.xy[2 * k]), static_cast<float>(s.sketch.xy[2 * k + 1]),
                          0.0f};
    copy.SetCoords(s.atoms[k], xyz);
    s.atoms[k]->SetIntType(0);
  }
  for (const auto& [a, stub] : s.sketch.bonds) {
    if (stub < atoms) continue;
    SubstituentDirection& u = directions[s.atoms[a]->GetIdx()];
    u.x += s.sketch.xy[2 * stub] - s.sketch.xy[2 * a];
    u.y += s.sketch.xy[2 * stub + 1] - s.sketch.xy[2 * a + 1];
  }
}

// Sketches are made for systems of more than one ring that are small enough.
bool SketchSize(const QZMolBase& copy) {
  return copy.NumBonds() > copy.NumAtoms() && copy.NumAtoms() <= kMax2DSketchNodes;
}

// A system without a template: its polygon drawing is replaced by a sketch when the
// polygons do not close (a bond not of unit length, or a ring the ring rules leave out:
// the placement walk would draw it differently from each atom it enters by) or put two
// atoms, or an atom and a substituent's first atom, on top of each other. False when the
// polygons stay.
bool SketchInsteadOfPolygons(const QZ2DLayout& layout, QZMolBase& copy,
                             std::vector<SubstituentDirection>& directions) {
  if (!SketchSize(copy)) return false;
  QZAssignRingFlags(copy);
  QZ2DLayout polygons(copy);
  QZInit2DBondRecords(polygons);
  QZPlace2DRings(polygons);
  // Slots the ring rules left open are filled by the general rules, which draw the
  // system differently once it carries its substituents: such polygons never stay.
  bool covered = true;
  for (const QZAtomBase* atom : polygons.Atoms()) {
    const QZ2DAtomRecord& r = polygons.Atom(atom->GetIdx());
    for (unsigned k = 0; k < r.count; ++k)
      if (r.slots[k] < 0.0f) covered = false;
  }
  QZAssignNeighbourAngles(polygons);
  QZPlace2DAtoms(polygons, polygons.Atoms().front()->GetIdx(), 1.0f, 0.0f);
  std::vector<float> xy;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(copy.GetAtoms())) {
    xy.push_back(polygons.Atom(atom->GetIdx()).x);
    xy.push_back(polygons.Atom(atom->GetIdx()).y);
  }
  SystemSketch s = MakeSketch(layout, copy, xy);
  const QZ2DSketchFaults faults = QZMeasure2DSketch(s.sketch);
  const bool closed = covered && faults.spread < 0.01;
  if (closed && faults.coincident == 0) return false;
  // A sketch that draws a cis/trans ring double bond the other way is not taken: the
  // stereo checks of the writers repair polygons, not a sketch.
  if (!QZImprove2DSketch(s.sketch, closed) || QZMeasure2DSketch(s.sketch).wrongSides != 0) return false;
  TakeSketch(copy, s, directions);
  return true;
}

// A bridged system drawn from its template: a sketch replaces the template where the
// template, with its substituents' first atoms, puts atoms on each other or has a bond
// over twice or under half the median, and the sketch does better. Crossings alone are
// left as drawn: a sketch seldom removes them all and costs more than the rest of the layout.
bool SketchInsteadOfTemplate(const QZ2DLayout& layout, QZMolBase& copy,
                             std::vector<SubstituentDirection>& directions) {
  if (!SketchSize(copy)) return false;
  std::vector<float> xy;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(copy.GetAtoms())) {
    float p[3];
    copy.GetCoords(atom, p);
    xy.push_back(p[0]);
    xy.push_back(p[1]);
  }
  SystemSketch s = MakeSketch(layout, copy, xy);
  const QZ2DSketchFaults faults = QZMeasure2DSketch(s.sketch);
  // Close pairs alone are left to the overlap repair, which moves substituents.
  if (faults.coincident + faults.badBonds == 0) return false;
  if (!QZImprove2DSketch(s.sketch, true)) return false;
  TakeSketch(copy, s, directions);
  return true;
}

// Fusion atoms of the template: atoms of three ring bonds whose source has a fourth
// neighbour point it away from the fusion partner.
void SetFusionDirections(QZ2DLayout& layout, QZMolBase& copy) {
  QZAssignRingFlags(copy);
  std::unique_ptr<QZ2DLayout> view;
  for (std::unique_ptr<QZBondIter> it(copy.GetBonds()); it->IsValid(); it->Next()) {
    const QZBondBase& bond = *it->Target();
    const QZAtomBase& b = *bond.GetBeginAtom();
    const QZAtomBase& e = *bond.GetEndAtom();
    if (b.GetExplicitDegree() != 3 || e.GetExplicitDegree() != 3) continue;
    const unsigned ob = b.GetMapIdx();
    const unsigned oe = e.GetMapIdx();
    if (layout.Atom(ob).count <= 3 && layout.Atom(oe).count <= 3) continue;
    if (!view) view = std::make_unique<QZ2DLayout>(copy);
    if (!QZIs2DFusionBond(*view, bond)) continue;
    QZSet2DExoDirection(layout, ob, oe);
    QZSet2DExoDirection(layout, oe, ob);
  }
}

}  // namespace

std::span<const QZ2DExoPair> QZ2DSkeletonExoPairs(const std::string& key) {
  if (key == kSteroidKey) return kSteroidPairs;
  if (key == kCageKey) return kCagePairs;
  return {};
}

bool QZIs2DFusionBond(const QZ2DLayout& layout, const QZBondBase& bond) {
  QZ2DRingList rings;
  QZFind2DRingsThroughBond(layout, bond, rings);
  for (const QZAtomBase* end : {bond.GetBeginAtom(), bond.GetEndAtom()})
    for (const QZ2DLink& link : layout.Links(end->GetIdx()))
      if (link.bond->IsInRing()) QZFind2DRingsThroughBond(layout, *link.bond, rings);
  int containing = 0;
  for (const auto& ring : rings)
    if (ring->BondPosition(bond) >= 0) ++containing;
  if (containing != 2) return false;
  for (std::size_t later = 1; later < rings.size(); ++later)
    for (std::size_t earlier = 0; earlier < later; ++earlier)
      if (rings[later]->FindFusionBond(layout, *rings[earlier]) == &bond) return true;
  return false;
}

bool QZLayout2DRingSystems(QZ2DLayout& layout, unsigned& root, float& dx, float& dy,
                           std::span<const std::uint8_t> mask, bool macrocycles) {
  QZMolBase& mol = layout.Mol();
  const unsigned bound = mol.GetMaxAtomIdx();
  std::vector<int> systems(bound, 0);
  const unsigned count = QZDetermineRingSystems(mol, systems.data());
  if (count == 0) return true;
  std::vector<const QZAtomBase*> sources(bound, nullptr);
  for (const QZAtomBase* atom : layout.Atoms()) sources[atom->GetIdx()] = atom;
  // Ring systems with an atom outside the mask (all of them without a mask).
  std::vector<std::uint8_t> wanted(count + 1, mask.empty() ? 1 : 0);
  if (!mask.empty())
    for (const unsigned idx : layout.AtomIndices())
      if (systems[idx] > 0 && (idx >= mask.size() || mask[idx] == 0)) wanted[static_cast<unsigned>(systems[idx])] = 1;

  bool haveBest = false;
  bool failed = false;
  SystemRank best;
  QZPartPredT<QZAtomBase> inSystem(systems.data(), bound);
  std::vector<unsigned> origin(bound, 0);
  std::string key;
  for (unsigned i = 1; i <= count; ++i) {
    if (!wanted[i]) continue;
    QZGraphMol copy(1);
    inSystem.SetPart(static_cast<int>(i));
    QZCopyMoleculeSubset(*copy, mol, inSystem, false, false, nullptr, nullptr, origin.data());
    SystemRank rank;
    for (QZAtomBase* atom : QZSystem::QZDrainIter(copy->GetAtoms())) {
      atom->SetMapIdx(origin[atom->GetIdx()]);
      atom->SetIntType(0);
      if (atom->GetAtomicNum() != 6) rank.hetero = true;
      if (atom->GetAtomicNum() == 7) rank.nitrogen = true;
    }
    rank.atoms = copy->NumAtoms();
    rank.rings = static_cast<int>(copy->NumBonds()) - static_cast<int>(rank.atoms) + 1;
    // A macrocycle on request (a failure fails the component once every system is done),
    // then the ring dictionary (only while loaded), then the built-in templates.
    bool fromMacrocycle = false;
    if (macrocycles && QZHasMacrocycle(*copy, 9)) {
      fromMacrocycle = QZLayoutMacrocycle(*copy, &mol);
      failed = failed || !fromMacrocycle;
    }
    const QZ2DRingDictionary& dictionary = QZGet2DRingDictionary();
    const bool fromDictionary = !fromMacrocycle && dictionary.IsLoaded() && dictionary.AssignCoords(*copy);
    key.clear();
    const int index = fromMacrocycle || fromDictionary ? -1 : QZFindRingTemplate(*copy, key);
    // Without a source the polygon rules draw the system, unless they draw it badly; a
    // template of a bridged system gives way to a sketch that draws it better.
    std::vector<SubstituentDirection> directions;
    bool sketched = false;
    if (index >= 0) {
      QZApplyRingTemplate(*copy, index, sources.data());
      sketched = SketchInsteadOfTemplate(layout, *copy, directions);
    } else if (!fromMacrocycle && !fromDictionary) {
      sketched = SketchInsteadOfPolygons(layout, *copy, directions);
      if (!sketched) continue;
    }
    // The new best supplies the root as its geometry is copied in.
    const bool takeRoot = !haveBest || Beats(rank, best);
    if (takeRoot) {
      haveBest = true;
      best = rank;
    }
    TransferGeometry(layout, *copy, takeRoot, root, dx, dy, directions);
    // A sketch already says where the substituents go.
    if (sketched) continue;
    SetFusionDirections(layout, *copy);
    const std::span<const QZ2DExoPair> pairs = index >= 0 ? QZ2DSkeletonExoPairs(key) : std::span<const QZ2DExoPair>();
    if (!pairs.empty()) {
      const std::vector<QZAtomBase*> ordered = QZSystem::QZDrainIter(copy->GetAtoms());
      for (const QZ2DExoPair& p : pairs)
        if (p.a < ordered.size() && p.b < ordered.size())
          QZSet2DExoDirection(layout, ordered[p.a]->GetMapIdx(), ordered[p.b]->GetMapIdx());
    }
  }
  return !failed;
}

}  // namespace QZChem
