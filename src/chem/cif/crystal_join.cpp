/*
 * Gathers the connected pieces of a molecule into clusters, moving them by whole lattice steps
 * until they touch, then rebuilds the molecule from the clusters. Components are copied out as
 * fragments; the first one grows by taking in fragments that touch it, and the leftovers start the
 * next cluster. Each trial asks the lattice search for shifts that bring two boxes within reach,
 * then looks for atoms in contact. The molecule is cleared only after every cluster is grown, so a
 * failed search leaves it as it was.
 */
#include "chem/cif/crystal_join.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "chem/cif/internal/crystal_bond.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "chem/perceive/components.h"
#include "system/error_handler.h"
#include "system/iterator.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

using Vec3 = std::array<double, 3>;

// Equal to the bond margin in crystal_geometry.cpp, but here a pair at exactly the limit counts
// too.
constexpr double kContactMargin = 0.45;
constexpr double kAxisTolerance = 5e-8;
// Compared with the summed lengths of the loop ranges on all three axes, not with the number of
// translations kept.
constexpr double kMaxTranslationsTried = 100000.0;

// One fragment or cluster: atoms by position (element, formal charge, name,
// coordinates) and bonds between positions.
struct Fragment {
  // The first four vectors run in parallel, one entry per atom, and bonds holds positions in them.
  // The rebuild writes back only what is stored here, so a further atom property has to be added
  // here, in AddAtom, in Fragments and in the rebuild.
  std::vector<unsigned> atomicNums;
  std::vector<int> charges;
  std::vector<std::string> names;
  std::vector<Vec3> xyz;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bonds;

  std::size_t Size() const { return atomicNums.size(); }
  // Copies no bonds, because the atom's position changes; the caller renumbers them.
  void AddAtom(const Fragment& source, std::size_t i, const Vec3& shift) {
    atomicNums.push_back(source.atomicNums[i]);
    charges.push_back(source.charges[i]);
    names.push_back(source.names[i]);
    xyz.push_back({source.xyz[i][0] + shift[0], source.xyz[i][1] + shift[1], source.xyz[i][2] + shift[2]});
  }
};

double MaxCovalentRadius(const Fragment& f) {
  double largest = 0.0;
  for (const unsigned z : f.atomicNums) largest = std::max(largest, QZGetCovalentRadius(z));
  return largest;
}

// The limits start reversed so that the first atom sets both; an empty fragment leaves lo above
// hi.
void BoundingBox(const Fragment& f, std::vector<double>& lo, std::vector<double>& hi) {
  lo.assign(3, std::numeric_limits<double>::max());
  hi.assign(3, -std::numeric_limits<double>::max());
  for (const Vec3& p : f.xyz)
    for (std::size_t a = 0; a < 3; ++a) {
      if (p[a] < lo[a]) lo[a] = p[a];
      if (p[a] > hi[a]) hi[a] = p[a];
    }
}

// The translation holds the steps along the first, second and third axis, the order in which the
// search stores k, j and i.
Vec3 Shift(const std::vector<double>& m, const QZLatticeTranslation& t) {
  const double k = t[0], j = t[1], i = t[2];
  return {m[0] * k + m[1] * j + m[2] * i, m[3] * k + m[4] * j + m[5] * i, m[6] * k + m[7] * j + m[8] * i};
}

// Joins the fragment to the central cluster through its first translate that touches
// it: contact pairs (central atom, translated atom) within the radii plus the margin,
// the translated atom inside the central box grown by the cutoff. False when the
// translation search fails.
bool TryJoin(bool& joined, Fragment& combined, const Fragment& central, const Fragment& fragment,
             const std::vector<double>& m) {
  // A true result with joined still false means that no translate touches; false is kept for a
  // failed search.
  joined = false;
  // No contact can be longer than this, so translations that leave the boxes farther apart need no
  // look. Largest radii of 0.8 and 0.7 give 1.95.
  const double cutoff = MaxCovalentRadius(fragment) + MaxCovalentRadius(central) + kContactMargin;
  std::vector<double> centralMin, centralMax, fragmentMin, fragmentMax;
  BoundingBox(central, centralMin, centralMax);
  BoundingBox(fragment, fragmentMin, fragmentMax);
  std::vector<QZLatticeTranslation> translations;
  if (!GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox(translations, fragmentMin, fragmentMax, centralMin,
                                                                  centralMax, cutoff, m)) {
    QZGlobalErrorHandler.Warning("QZGetAllLatticeTranslatesOfABoxWithinCutoffAboutCentralBox failed!");
    return false;
  }
  std::vector<double> centralRadius(central.Size());
  for (std::size_t h = 0; h < central.Size(); ++h) centralRadius[h] = QZGetCovalentRadius(central.atomicNums[h]);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> contacts;
  // Translations come with i rising slowest and k fastest. The first one with a contact is taken,
  // even if a later one would bring the fragment nearer.
  for (const QZLatticeTranslation& t : translations) {
    const Vec3 shift = Shift(m, t);
    for (std::size_t u = 0; u < fragment.Size(); ++u) {
      const Vec3 p{fragment.xyz[u][0] + shift[0], fragment.xyz[u][1] + shift[1], fragment.xyz[u][2] + shift[2]};
      bool inside = true;
      // An atom outside the grown box is more than the cutoff away from each central atom, so the
      // loop over them can be skipped.
      for (std::size_t a = 0; a < 3; ++a)
        inside = inside && centralMin[a] - cutoff <= p[a] && p[a] <= centralMax[a] + cutoff;
      if (!inside) continue;
      const double ru = QZGetCovalentRadius(fragment.atomicNums[u]);
      for (std::size_t h = 0; h < central.Size(); ++h) {
        const double limit = (centralRadius[h] + ru + kContactMargin) * (centralRadius[h] + ru + kContactMargin);
        const Vec3& q = central.xyz[h];
        const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        if (dx * dx + dy * dy + dz * dz <= limit)
          contacts.emplace_back(static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(u));
      }
    }
    if (contacts.empty()) continue;
    // Central atoms keep their positions and the fragment's atoms follow: with 5 central atoms,
    // fragment atom 2 becomes 7. Each contact turns into a bond, so one join can add several.
    const auto nc = static_cast<std::uint32_t>(central.Size());
    combined = central;
    for (std::size_t u = 0; u < fragment.Size(); ++u) combined.AddAtom(fragment, u, shift);
    for (const auto& [c, u] : contacts) combined.bonds.emplace_back(c, nc + u);
    for (const auto& [b, e] : fragment.bonds) combined.bonds.emplace_back(nc + b, nc + e);
    joined = true;
    return true;
  }
  return true;
}

// Grows one cluster from the central fragment over the others, pass after pass, each
// pass starting again from the first fragment not yet joined. The leftovers are the
// fragments never joined, in list order.
bool GrowCluster(Fragment& cluster, std::vector<Fragment>& leftovers, Fragment central, std::vector<Fragment> work,
                 const std::vector<double>& m) {
  leftovers.clear();
  for (;;) {
    std::vector<Fragment> notJoined;
    bool joinedAny = false;
    // One join ends the pass, as the larger cluster may now touch fragments passed over before. If
    // only B of A, B and C touches, the next pass tries A and C again. A joining pass shortens the
    // list by one, so the outer loop ends.
    for (std::size_t i = 0; i < work.size() && !joinedAny; ++i) {
      bool joined = false;
      Fragment combined;
      if (!TryJoin(joined, combined, central, work[i], m)) {
        QZGlobalErrorHandler.Warning("GetCombinedMolFromCentralMolAndMolToBeTranslated failed!");
        QZGlobalErrorHandler.Warning("GetCombinedMolFromCentralMolAndOneFragmentFromVecOfFragmentMols failed!");
        return false;
      }
      if (joined) {
        joinedAny = true;
        central = std::move(combined);
        for (std::size_t rest = i + 1; rest < work.size(); ++rest) notJoined.push_back(std::move(work[rest]));
      } else {
        notJoined.push_back(std::move(work[i]));
      }
    }
    work = std::move(notJoined);
    if (!joinedAny) break;
  }
  cluster = std::move(central);
  leftovers = std::move(work);
  return true;
}

// The molecule's connected components as fragments, in component order, atoms and
// bonds in the molecule's order.
std::vector<Fragment> Fragments(const QZMolBase& mol) {
  const std::vector<QZAtomBase*> atoms = QZSystem::QZDrainIter(mol.GetAtoms());
  std::size_t slots = 0;
  // The arrays are looked up by atom index, so they are sized from the highest index, which also
  // holds when indices have gaps.
  for (const QZAtomBase* atom : atoms) slots = std::max<std::size_t>(slots, atom->GetIdx() + std::size_t{1});
  std::vector<int> parts(slots, 0);
  const unsigned count = QZDetermineComponents(mol, parts.data());
  std::vector<Fragment> fragments(count);
  std::vector<std::uint32_t> position(slots, 0);
  for (const QZAtomBase* atom : atoms) {
    const unsigned idx = atom->GetIdx();
    // Component numbers count from 1; an atom left at 0 belongs to no fragment.
    if (parts[idx] < 1 || static_cast<unsigned>(parts[idx]) > count) continue;
    Fragment& f = fragments[static_cast<std::size_t>(parts[idx]) - 1];
    position[idx] = static_cast<std::uint32_t>(f.Size());
    f.atomicNums.push_back(atom->GetAtomicNum());
    f.charges.push_back(atom->GetFormalCharge());
    const char* name = atom->GetName();
    f.names.emplace_back(name != nullptr ? name : "");
    Vec3 p{};
    mol.GetCoords(atom, p.data());
    f.xyz.push_back(p);
  }
  for (const QZBondBase* bond : QZSystem::QZDrainIter(mol.GetBonds())) {
    const unsigned b = bond->GetBeginIdx(), e = bond->GetEndIdx();
    // Positions are counted within each fragment, so a bond makes sense only when both ends share
    // a component.
    if (b >= slots || e >= slots || parts[b] != parts[e] || parts[b] < 1) continue;
    fragments[static_cast<std::size_t>(parts[b]) - 1].bonds.emplace_back(position[b], position[e]);
  }
  return fragments;
}


}  // namespace

bool GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox(std::vector<QZLatticeTranslation>& translations,
                                                                const std::vector<double>& fragmentMin,
                                                                const std::vector<double>& fragmentMax,
                                                                const std::vector<double>& centralMin,
                                                                const std::vector<double>& centralMax, double cutoff,
                                                                const std::vector<double>& m) {
  translations.clear();
  if (fragmentMin.size() != 3 || fragmentMax.size() != 3 || centralMin.size() != 3 || centralMax.size() != 3) {
    QZGlobalErrorHandler.Warning("GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox: box limits wrong size!");
    return false;
  }
  if (m.size() != 9) {
    QZGlobalErrorHandler.Warning("GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox: unitCellMatrix wrong size!");
    return false;
  }
  // Together the axis checks ask for an upper triangular matrix with a positive diagonal. Then z
  // depends on i alone, y on i and j, and x on all three, which lets the loops below settle one
  // axis at a time, starting from z.
  if (m[0] <= kAxisTolerance || std::fabs(m[3]) > kAxisTolerance || std::fabs(m[6]) > kAxisTolerance) {
    QZGlobalErrorHandler.Warning("GetLoopLimitsForLatticeTranslations...: unit cell axis-A must be along positive x-axis");
    return false;
  }
  if (!(m[4] > kAxisTolerance) || std::fabs(m[7]) > kAxisTolerance) {
    QZGlobalErrorHandler.Warning(
        "GetLoopLimitsForLatticeTranslations...: unit cell axis-B must be in xy plane with positive y-coeff");
    return false;
  }
  if (!(m[8] > kAxisTolerance)) {
    QZGlobalErrorHandler.Warning(
        "GetLoopLimitsForLatticeTranslations...: z-component of unit cell axis-C must be positive");
    return false;
  }
  Vec3 lo{}, hi{};
  for (std::size_t a = 0; a < 3; ++a) {
    lo[a] = centralMin[a] - cutoff;
    hi[a] = centralMax[a] + cutoff;
  }
  // The loop limits stay doubles until they are known to be few and to fit an int.
  double tried = 0.0;
  bool tooMany = false;
  // Turns a real interval into whole steps: -1.3 to 1.3 gives -1, 0 and 1. False stands for an
  // empty interval as well as for too many steps, and tooMany tells them apart. A NaN limit counts
  // as empty.
  auto limits = [&](double from, double to, int& first, int& last) {
    const double low = std::ceil(from), high = std::floor(to);
    if (!(low <= high)) return false;
    tried += high - low + 1.0;
    if (!(tried <= kMaxTranslationsTried) || low < std::numeric_limits<int>::min() ||
        high > std::numeric_limits<int>::max()) {
      tooMany = true;
      return false;
    }
    first = static_cast<int>(low);
    last = static_cast<int>(high);
    return true;
  };
  const double invA = 1.0 / m[0], invB = 1.0 / m[4], invC = 1.0 / m[8];
  int iFirst = 0, iLast = 0;
  // Solves for the steps that make the moved fragment overlap the grown central box. With lo = -2,
  // hi = 12, a fragment from 20 to 24 and m[8] = 10, the limits are -2.6 and -0.8, so i is -2 or
  // -1 and the fragment lands at 0 to 4 or 10 to 14.
  if (limits((lo[2] - fragmentMax[2]) * invC, (hi[2] - fragmentMin[2]) * invC, iFirst, iLast)) {
    for (int i = iFirst; i <= iLast && !tooMany; ++i) {
      const double zShift = i * m[8];
      // The limits came from a rounded reciprocal, so the overlap is tested again with the actual
      // shift.
      if (!(lo[2] <= zShift + fragmentMax[2] && zShift + fragmentMin[2] <= hi[2])) continue;
      // The steps along the third axis already move the fragment by s in y, so s enters the limits
      // for j; t does the same in x for k.
      const double s = i * m[5];
      int jFirst = 0, jLast = 0;
      if (!limits((lo[1] - (s + fragmentMax[1])) * invB, (hi[1] - (s + fragmentMin[1])) * invB, jFirst, jLast))
        continue;
      for (int j = jFirst; j <= jLast && !tooMany; ++j) {
        const double yShift = j * m[4] + s;
        if (!(lo[1] <= yShift + fragmentMax[1] && yShift + fragmentMin[1] <= hi[1])) continue;
        const double t = j * m[1] + i * m[2];
        int kFirst = 0, kLast = 0;
        if (!limits((lo[0] - (t + fragmentMax[0])) * invA, (hi[0] - (t + fragmentMin[0])) * invA, kFirst, kLast))
          continue;
        for (int k = kFirst; k <= kLast; ++k) {
          const double xShift = k * m[0] + t;
          if (lo[0] <= xShift + fragmentMax[0] && xShift + fragmentMin[0] <= hi[0]) translations.push_back({k, j, i});
        }
      }
    }
  }
  // A partial list is dropped, so the caller gets either the full set or a failure.
  if (tooMany) {
    translations.clear();
    QZGlobalErrorHandler.Warning("GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox: too many lattice translations");
    return false;
  }
  return true;
}

bool CombineFragmentsAcrossLatticeTranslations(QZMolBase& mol, const std::vector<double>& cellMatrix) {
  std::vector<Fragment> fragments = Fragments(mol);
  // No fragment at all is a failure, while a single one has nothing to join and leaves the
  // molecule untouched.
  if (fragments.empty()) return false;
  if (fragments.size() == 1) return true;
  std::vector<Fragment> clusters;
  Fragment central = std::move(fragments.front());
  std::vector<Fragment> rest(std::make_move_iterator(fragments.begin() + 1), std::make_move_iterator(fragments.end()));
  for (;;) {
    Fragment cluster;
    std::vector<Fragment> leftovers;
    if (!GrowCluster(cluster, leftovers, std::move(central), std::move(rest), cellMatrix)) return false;
    clusters.push_back(std::move(cluster));
    if (leftovers.empty()) break;
    central = std::move(leftovers.front());
    rest.assign(std::make_move_iterator(leftovers.begin() + 1), std::make_move_iterator(leftovers.end()));
    // A lone leftover has nothing to be tried against and becomes a cluster of its own.
    if (rest.empty()) {
      clusters.push_back(std::move(central));
      break;
    }
  }
  // The title is copied into its own string before Clear, since it is set again afterwards.
  const std::string title = mol.GetTitle() != nullptr ? mol.GetTitle() : "";
  mol.Clear();
  mol.SetDimension(3);
  mol.SetTitle(title);
  std::vector<QZAtomBase*> atoms;
  for (const Fragment& cluster : clusters) {
    // Bonds count positions within their own cluster, so the list of new atoms starts afresh for
    // each one.
    atoms.clear();
    for (std::size_t i = 0; i < cluster.Size(); ++i) {
      QZAtomBase* atom = mol.NewAtom(0u);
      atom->SetAtomicNum(cluster.atomicNums[i]);
      if (cluster.charges[i] != 0) atom->SetFormalCharge(cluster.charges[i]);
      atom->SetName(cluster.names[i]);
      mol.SetCoords(atom, cluster.xyz[i].data());
      atoms.push_back(atom);
    }
    for (const auto& [b, e] : cluster.bonds) Cif::NewCrystalBond(mol, atoms[b], atoms[e]);
  }
  return true;
}

}  // namespace QZChem
