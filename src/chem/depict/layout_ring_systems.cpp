#include "chem/depict/layout_ring_systems.h"

#include <cmath>
#include <memory>
#include <vector>

#include "chem/depict/layout_rings.h"
#include "chem/depict/macrocycle_layout.h"
#include "chem/depict/ring_dictionary.h"
#include "chem/depict/ring_templates.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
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

// Copies the ring system's coordinates into the records: slots as clockwise angles from
// each atom's first neighbour, bond lengths, preferred angles of flagged atoms. With
// takeRoot, the first atom with a neighbour becomes the root, facing its first neighbour.
void TransferGeometry(QZ2DLayout& layout, const QZMolBase& copy, bool takeRoot, unsigned& root, float& dx,
                      float& dy) {
  for (QZAtomBase* d : QZSystem::QZDrainIter(copy.GetAtoms())) {
    const unsigned o = d->GetMapIdx();
    QZ2DAtomRecord& r = layout.Atom(o);
    r.placed = 1;
    float pd[3];
    copy.GetCoords(d, pd);
    bool first = true;
    double u1x = 0.0, u1y = 0.0;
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
      const double dot = ux * u1x + uy * u1y;
      double w = dot <= -1.0 ? 3.141592653589793 : std::acos(std::min(1.0, dot));
      if (u1x * uy - u1y * ux > 0.0) w = kTwoPi - w;
      if (w >= kTwoPi) w -= kTwoPi;
      r.slots[k] = static_cast<float>(w);
      if (d->GetIntType() != 0) r.preferred = static_cast<float>(w > 3.141592653589793 ? w / 2 + 3.141592653589793 : w / 2);
    }
  }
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
    if (!fromMacrocycle && !fromDictionary && index < 0) continue;
    // The new best supplies the root as its geometry is copied in.
    const bool takeRoot = !haveBest || Beats(rank, best);
    if (takeRoot) {
      haveBest = true;
      best = rank;
    }
    if (index >= 0) QZApplyRingTemplate(*copy, index, sources.data());
    TransferGeometry(layout, *copy, takeRoot, root, dx, dy);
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
