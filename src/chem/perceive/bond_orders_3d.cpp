/*
 * Derives bond orders, formal charges, implicit hydrogen counts and aromatic flags from the 3D
 * coordinates of a molecule whose bonds are already known. Each atom first gets a geometry class
 * from its bond angles and an open flag, meaning that it may still take a multiple bond. Element
 * rules then fix well-known groups at once, and later steps raise the bonds between atoms that are
 * both open, closing them as they go. The ring handler counts pi electrons by ring-atom class and
 * adjusts hydrogens, charges and exocyclic bonds to reach 4n + 2. The steps share the class and
 * open arrays, indexed by atom index, so their order decides the result.
 */
#include "chem/perceive/bond_orders_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_helpers.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/geometry.h"
#include "chem/model/geometry3d.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/internal/atom_bonds.h"
#include "chem/perceive/internal/thread_scratch.h"
#include "chem/perceive/kekule.h"
#include "chem/perceive/rings.h"
#include "system/stack_array.h"

namespace QZChem {

using Perceive::BondsOf;

namespace {

// Geometry classes.
enum : std::uint8_t { kFewBonds = 0, kLinear = 1, kTrigonal = 2, kTetrahedral = 3 };

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr unsigned kProline = 15;

unsigned Z(const QZAtomBase* atom) { return atom->GetAtomicNum(); }
bool IsTerminal(const QZAtomBase* atom) { return atom->GetExplicitDegree() == 1; }
bool IsChalcogen(unsigned z) {
  return z == QZElement::O || z == QZElement::S || z == QZElement::Se || z == QZElement::Te;
}

using Ring = QZRingAtomKind;

// The electrons an atom of the class gives the ring.
int Electrons(Ring kind) {
  // The default of one electron also covers classes that are still undecided, such as OpenNitrogen
  // and CarbonSingleToChalcogen. The ring handler counts them as one and corrects the sum when it
  // relabels the atom. Furan, for example, gives 4 x 1 for its carbons plus 2 for the oxygen,
  // which is 6.
  switch (kind) {
    case Ring::Chalcogen:
    case Ring::PyrroleNitrogen:
    case Ring::NitrogenSingleToOxygen: return 2;
    case Ring::CarbonDoubleToChalcogen:
    case Ring::None: return 0;
    default: return 1;
  }
}

// The first bond of the atom whose in-ring flag is off, or null.
QZBondBase* FirstExocyclicBond(const QZAtomBase& atom) {
  for (QZBondBase* bond : BondsOf(atom))
    if (!bond->IsInRing()) return bond;
  return nullptr;
}

}  // namespace

// Decides from charge, implicit hydrogens and current bond orders only; coordinates and the open
// flags play no part. The answer therefore changes as orders and hydrogens are assigned, and a
// caller that edits the atom must update its own copy of the class.
QZRingAtomKind QZClassifyRingAtom(const QZAtomBase& atom) {
  const unsigned z = atom.GetAtomicNum();
  const int charge = atom.GetFormalCharge();
  const unsigned implicitH = atom.GetImplicitHCount();
  if (implicitH > 1 || charge < -1 || charge > 1) return Ring::None;
  // Implicit hydrogens count as single bonds, so a pyrrole N-H with two ring bonds and a nitrogen
  // with three explicit single bonds both arrive at singles == 3.
  unsigned singles = implicitH;
  unsigned doubles = 0;
  const QZAtomBase* exoDouble = nullptr;  // across an exocyclic double bond
  const QZAtomBase* lastExoSingle = nullptr;  // across the last exocyclic single bond
  for (const QZBondBase* bond : BondsOf(atom)) {
    const unsigned order = bond->GetOrder();
    // A triple bond, or any order above 2, rules the atom out as a ring member with a pi
    // contribution.
    if (order > 2) return Ring::None;
    if (order == 2) {
      ++doubles;
      if (!bond->IsInRing()) exoDouble = bond->GetNbr(&atom);
    } else {
      ++singles;
      if (!bond->IsInRing()) lastExoSingle = bond->GetNbr(&atom);
    }
  }
  // More than three attachments leave no p orbital for the ring, so the atom has no class.
  if (singles + doubles > 3) return Ring::None;
  const auto oneBondOf = [](const QZAtomBase* x, bool (*element)(unsigned)) {
    return x != nullptr && element(Z(x)) && IsTerminal(x);
  };
  const auto oxygenSulfurSelenium = [](unsigned e) {
    return e == QZElement::O || e == QZElement::S || e == QZElement::Se;
  };
  switch (z) {
    case QZElement::O:
    case QZElement::S:
    case QZElement::Se:
    case QZElement::Te:
      return charge == 0 && singles == 2 && doubles == 0 ? Ring::Chalcogen : Ring::None;
    case QZElement::C:
      if (charge != 0) return Ring::None;
      if (doubles == 1 && singles == 1) return Ring::Carbon;
      // While orders are still unassigned, a ring carbon with two explicit bonds and no stored
      // hydrogen shows up as two singles. It is accepted as an ordinary one-electron carbon.
      if (doubles == 0 && singles == 2) return Ring::Carbon;
      // Only an exocyclic double bond to O, S or Se takes the carbon's electron away from the
      // ring. A double bond inside the ring, or one to another element such as carbon, leaves it
      // contributing one.
      if (doubles == 1 && singles == 2)
        return exoDouble != nullptr && oxygenSulfurSelenium(Z(exoDouble)) ? Ring::CarbonDoubleToChalcogen
                                                                          : Ring::Carbon;
      // Three single bonds mean that no double bond has been placed yet. The substituent decides
      // what the ring handler may do later: a terminal O, S or Se can become an exocyclic double
      // bond, and a carbon substituent marks a possible carbocation centre.
      if (doubles == 0 && singles == 3) {
        if (oneBondOf(lastExoSingle, oxygenSulfurSelenium)) return Ring::CarbonSingleToChalcogen;
        if (lastExoSingle != nullptr && Z(lastExoSingle) == QZElement::C) return Ring::CarbonSingleToCarbon;
        return Ring::Carbon;
      }
      return Ring::None;
    case QZElement::N:
      if (charge == -1) return Ring::None;
      // A positive nitrogen has given up its lone pair, so it counts one electron whatever its
      // number of bonds. This is also the class the ring handler gives a nitrogen that it charges
      // itself.
      if (charge == 1) return Ring::PyridineNitrogen;
      if (singles == 1) return Ring::PyridineNitrogen;
      if (doubles == 1 && singles == 2)
        return exoDouble != nullptr && Z(exoDouble) == QZElement::O ? Ring::NitrogenDoubleToOxygen
                                                                    : Ring::PyridineNitrogen;
      // Two single bonds and no hydrogen leave two readings: pyridine type with one electron, or
      // pyrrole type with a hydrogen and two electrons. The ring handler chooses from the electron
      // sum.
      if (doubles == 0 && singles == 2) return Ring::OpenNitrogen;
      if (doubles == 0 && singles == 3)
        return oneBondOf(lastExoSingle, [](unsigned e) { return e == QZElement::O; }) ? Ring::NitrogenSingleToOxygen
                                                                                       : Ring::PyrroleNitrogen;
      return Ring::None;
    default:
      return Ring::None;
  }
}

int QZRingAtomClass(const QZAtomBase& atom) { return static_cast<int>(QZClassifyRingAtom(atom)); }

// The cutoffs are squared lengths, which saves a square root: 1.9044 is 1.38 squared, 1.6384 is
// 1.28 squared, 2.89 is 1.7 squared and 1.7424 is 1.32 squared. Callers must pass the squared
// distance; a plain C-C length of 1.5 would pass as if it were a double bond.
bool QZBondLengthAllowsDouble(const QZAtomBase& a, const QZAtomBase& b, double dist2) {
  const unsigned za = a.GetAtomicNum();
  const unsigned zb = b.GetAtomicNum();
  const auto pair = [&](unsigned x, unsigned y) { return (za == x && zb == y) || (za == y && zb == x); };
  if (pair(QZElement::C, QZElement::C)) return dist2 < 1.9044;
  if (pair(QZElement::C, QZElement::O)) return dist2 < 1.6384;
  if (pair(QZElement::C, QZElement::S)) return dist2 < 2.89;
  if (pair(QZElement::N, QZElement::N)) return dist2 < 1.7424;
  if (pair(QZElement::O, QZElement::O)) return dist2 < 1.69;
  if (pair(QZElement::P, QZElement::S)) return dist2 < 4.0;
  if (pair(QZElement::N, QZElement::O)) {
    // N-O needs more than a short distance (1.7161 is 1.31 squared). The nitrogen may have one
    // bond, or two when its neighbour other than oxygen is a carbon that carries only carbon and
    // hydrogen besides this nitrogen. That admits a plain oxime or nitroso pattern and refuses
    // carbons with further heteroatoms.
    if (!(dist2 < 1.7161)) return false;
    const QZAtomBase& nitrogen = za == QZElement::N ? a : b;
    const std::vector<QZBondBase*> bonds = BondsOf(nitrogen);
    if (bonds.size() == 1) return true;
    if (bonds.size() != 2) return false;
    for (const QZBondBase* bond : bonds) {
      const QZAtomBase* x = bond->GetNbr(&nitrogen);
      if (Z(x) == QZElement::O) continue;
      if (Z(x) != QZElement::C) return false;
      for (const QZBondBase* other : BondsOf(*x)) {
        const QZAtomBase* y = other->GetNbr(x);
        if (y != &nitrogen && Z(y) != QZElement::C && Z(y) != QZElement::H) return false;
      }
    }
    return true;
  }
  return false;
}

namespace {

using BondList = std::span<QZBondBase* const>;

// What the bond orders from geometry keep on a thread from one molecule to the next. A
// molecule of more than kKeptAtoms atoms gives the memory back afterwards.
struct GeometryScratch {
  static constexpr std::size_t kKeptAtoms = std::size_t{1} << 16;

  std::vector<std::uint8_t> classes;
  std::vector<std::uint8_t> open;
  std::vector<QZBondBase*> atomBonds;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lists;
  std::vector<QZAtomBase*> atoms;
  std::vector<QZBondBase*> molBonds;
  std::vector<std::uint8_t> marks;  // by atom index, zero between the steps that use them
  std::vector<std::int32_t> atomStates;
  std::vector<QZBondBase*> free;
  std::vector<std::int32_t> levels;
  std::vector<std::uint8_t> orders;

  // Capacity is tested rather than size, because assign and clear keep a vector's buffer.
  // Replacing the whole object releases the memory of every vector at once.
  void Trim() {
    if (classes.capacity() > kKeptAtoms) *this = GeometryScratch();
  }
};

// One call of QZAssignBondOrdersFromGeometry: the geometry class and open flag of every
// atom, by atom index, and a snapshot of every atom's bonds (orders change, bonds do not).
class GeometryOrders {
 public:
  // Arrays are sized by the highest atom index, not by the atom count, because they are addressed
  // through GetIdx and indices may have gaps. Every buffer is reset here since it can still hold
  // the previous molecule's data.
  explicit GeometryOrders(QZMolBase& mol) : mol_(mol) {
    const unsigned bound = mol.GetMaxAtomIdx();
    class_.assign(bound, kFewBonds);
    open_.assign(bound, 0);
    lists_.assign(bound, {0, 0});
    scratch_->marks.assign(bound, 0);
    atoms_.clear();
    atomBonds_.clear();
    molBonds_.clear();
    atoms_.reserve(mol.NumAtoms());
    // Each bond is listed once under each of its two atoms, hence twice the bond count.
    atomBonds_.reserve(std::size_t{2} * mol.NumBonds());
    molBonds_.reserve(mol.NumBonds());
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) atoms_.push_back(atoms->Target());
    for (QZAtomBase* atom : atoms_) {
      // The list is stored as a position and a count, not as a pointer, so it stays valid even if
      // atomBonds_ reallocates. If the first atom has 3 bonds and the second has 2, their entries
      // are {0, 3} and {3, 2}.
      const auto first = static_cast<std::uint32_t>(atomBonds_.size());
      for (const QZNbrLink& link : QZAtomNbrs(*atom)) atomBonds_.push_back(link.bond);
      lists_[atom->GetIdx()] = {first, static_cast<std::uint32_t>(atomBonds_.size()) - first};
    }
    std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) molBonds_.push_back(bonds->Target());
  }

  // The order matters. Flat rings must be raised to trigonal before the open flags are set, the
  // backbone correction has to override both earlier steps, and the ring handler must run before
  // the Kekulé search, which distributes the double bonds among the atoms it left open.
  void Run() {
    // Later steps read the aromatic flags as a sign that the ring handler has accepted a ring, so
    // flags left from an earlier perception would make them skip atoms.
    QZClearAromaticFlags(mol_);
    for (QZAtomBase* atom : atoms_) class_[atom->GetIdx()] = GeometryClass(*atom);
    PlanarRings(5);
    PlanarRings(6);
    ProteinBackbone();
    for (QZAtomBase* atom : atoms_) ElementRule(*atom);
    PromoteAndDemote();
    AromaticRings();
    ExocyclicDoubleBonds();
    RingDoubleBonds();
    TerminalPartners();
    RemainingMultipleBonds();
  }

 private:
  BondList Bonds(const QZAtomBase* atom) const {
    const auto [first, count] = lists_[atom->GetIdx()];
    return {atomBonds_.data() + first, count};
  }
  std::uint8_t& Class(const QZAtomBase* atom) { return class_[atom->GetIdx()]; }
  std::uint8_t& Open(const QZAtomBase* atom) { return open_[atom->GetIdx()]; }
  double Dist2(const QZAtomBase* a, const QZAtomBase* b) const { return QZGetDistance2(mol_, a, b); }
  double Length2(const QZBondBase* bond) const { return Dist2(bond->GetBeginAtom(), bond->GetEndAtom()); }
  // The candidate that is strictly closer to the centre than the current one (the first
  // wins a tie).
  bool Shorter(const QZAtomBase* centre, const QZBondBase* candidate, const QZBondBase* current) const {
    return current == nullptr || Dist2(centre, candidate->GetNbr(centre)) < Dist2(centre, current->GetNbr(centre));
  }

  static bool HasMultipleBond(BondList bonds) {
    for (const QZBondBase* bond : bonds)
      if (bond->GetOrder() > 1) return true;
    return false;
  }

  // Step 2: the mean angle between the atom's bonds.
  std::uint8_t GeometryClass(const QZAtomBase& atom) const {
    const BondList bonds = Bonds(&atom);
    if (atom.GetExplicitDegree() < 2) return kFewBonds;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    mol_.GetCoords(&atom, centre);
    QZSystem::QZStackArray<float> ends(3 * bonds.size());
    std::fill_n(ends.data(), 3 * bonds.size(), 0.0f);
    for (std::size_t i = 0; i < bonds.size(); ++i) mol_.GetCoords(bonds[i]->GetNbr(&atom), &ends[3 * i]);
    double sum = 0.0;
    unsigned pairs = 0;
    for (std::size_t i = 0; i < bonds.size(); ++i)
      for (std::size_t j = i + 1; j < bonds.size(); ++j, ++pairs)
        sum += QZBondAngleF(&ends[3 * i], centre, &ends[3 * j]) * kDegreesPerRadian;
    const double mean = sum / pairs;
    // Linear needs exactly two bonds. An angle of 180 degrees is linear, 120 is trigonal, and 108,
    // the inner angle of a regular pentagon, falls to tetrahedral, which PlanarRings corrects for
    // flat five-membered rings.
    if (bonds.size() == 2 && mean > 155.0) return kLinear;
    return mean > 115.0 ? kTrigonal : kTetrahedral;
  }

  // Adds the absolute torsion around each ring bond, in radians; the indices wrap, so a ring of
  // five gives five terms. A perfectly flat ring sums to 0, and puckering in either direction
  // raises the sum because signs cannot cancel.
  double RingTorsionSum(const std::vector<QZAtomBase*>& ring) const {
    const std::size_t n = ring.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
      sum += QZAbsDihedral(mol_, ring[i], ring[(i + 1) % n], ring[(i + 2) % n], ring[(i + 3) % n]);
    return sum;
  }

  // Every torsion across the ring bonds, between heavy neighbours, is near 0 or 180 degrees.
  bool SubstituentsInPlane(const std::vector<QZAtomBase*>& ring) const {
    constexpr double kLow = 30.0 / kDegreesPerRadian;
    constexpr double kHigh = 150.0 / kDegreesPerRadian;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      QZAtomBase* b = ring[i];
      QZAtomBase* c = ring[(i + 1) % n];
      if (!b->IsConnected(c)) continue;
      for (const QZBondBase* ab : Bonds(b)) {
        QZAtomBase* a = ab->GetNbr(b);
        if (a == c || Z(a) == QZElement::H) continue;
        for (const QZBondBase* cd : Bonds(c)) {
          QZAtomBase* d = cd->GetNbr(c);
          if (d == b || Z(d) == QZElement::H) continue;
          const double torsion = QZAbsDihedral(mol_, a, b, c, d);
          // Written as a negated condition so that a torsion that is not a number also rejects the
          // ring.
          if (!(torsion < kLow || torsion > kHigh)) return false;
        }
      }
    }
    return true;
  }

  // Step 3: atoms of flat rings of the size become trigonal.
  void PlanarRings(unsigned size) {
    std::vector<std::uint8_t>& done = scratch_->marks;
    std::vector<QZAtomBase*> ring;
    for (QZAtomBase* atom : atoms_) {
      if (done[atom->GetIdx()] || Class(atom) != kTetrahedral || !atom->IsInRing() || atom->GetExplicitDegree() != 2)
        continue;
      if (!QZAtomFindRingOfSize(atom, size, ring)) continue;
      bool planar;
      // A ring of five is judged more strictly than a ring of six: it needs a heteroatom, must not
      // lie wholly in proline residues, and its substituents must be in plane. The limits are sums
      // in radians: 0.6545 is 37.5 degrees, or 7.5 per torsion, while 1.2566 is 72 degrees, or 12
      // per torsion.
      if (size == 5) {
        bool hetero = false;
        bool allProline = true;
        for (const QZAtomBase* r : ring) {
          hetero |= Z(r) != QZElement::C;
          allProline &= QZGetResidueIndex(*r) == kProline;
        }
        planar = RingTorsionSum(ring) < 0.6544984687 && hetero && !allProline && SubstituentsInPlane(ring);
      } else {
        planar = RingTorsionSum(ring) < 1.25663706;
      }
      for (QZAtomBase* r : ring) {
        done[r->GetIdx()] = 1;
        if (planar) Class(r) = kTrigonal;
      }
    }
    // The marks buffer has to go back to zero, because the next ring size and the path search in
    // AromaticRings use the same storage.
    std::fill(done.begin(), done.end(), 0);
  }

  // Step 4: backbone N and CA of amino acids are tetrahedral.
  void ProteinBackbone() {
    for (QZAtomBase* atom : atoms_) {
      if (Class(atom) != kTrigonal || !QZHasResidue(*atom)) continue;
      if (QZGetAminoAcidOneLetterCode(QZGetResidueIndex(*atom)) == '\0') continue;
      const unsigned name = QZGetPDBAtomIndex(*atom);
      if (name == 1 || name == 2) Class(atom) = kTetrahedral;
    }
  }

  // Step 5. The open flag of every atom; some bonds are fixed at once.
  void ElementRule(QZAtomBase& atom) {
    const unsigned degree = atom.GetExplicitDegree();
    const bool notTetrahedral = Class(&atom) != kTetrahedral;
    bool open = false;
    switch (Z(&atom)) {
      case QZElement::B:
      case QZElement::Se:
        open = notTetrahedral;
        break;
      case QZElement::C:
        if (degree == 1) {
          open = true;
        } else if (degree == 2 && CarbonWithTwoNeighbours(atom)) {
          open = false;
        } else if (degree == 2 || degree == 3) {
          // The group rule stands before the geometry test on purpose: swapping the operands would
          // skip it, and the orders it sets, for tetrahedral carbons.
          open = !CarbonWithHeteroatoms(atom) && notTetrahedral;
        }
        break;
      case QZElement::N:
        if (degree == 1) {
          open = true;
        } else if (degree == 2 && (NitrogenRule(atom) || QZAtomHasDoubleBond(atom))) {
          open = false;
        } else if (degree == 2 || degree == 3) {
          // Nitro runs only when no bond has been raised yet, and it runs before the geometry
          // test, so a nitro group is recognised even when its angles come out tetrahedral.
          open = !HasMultipleBond(Bonds(&atom)) && !Nitro(atom) && notTetrahedral;
        }
        break;
      case QZElement::O:
        open = degree == 1;
        break;
      case QZElement::P:
        // The left operand places the double bond before GetValence is read, so the valence of 3
        // already includes it.
        if (NearestTerminalChalcogen(atom) && atom.GetValence() == 3) atom.SetImplicitHCount(2);
        break;
      case QZElement::As:
        NearestTerminalChalcogen(atom);
        break;
      case QZElement::S:
        if (degree == 1)
          open = !NearestTerminalChalcogen(atom);
        else if (degree == 2)
          Sulfone(atom);
        else if (degree == 3)
          NearestTerminalChalcogen(atom);
        else if (degree == 4)
          Sulfonyl(atom);
        break;
      case QZElement::Cl:
      case QZElement::Br:
      case QZElement::I: {
        // The first terminal oxygen stays single and the others become double. Four terminal
        // oxygens on chlorine give three Cl=O and one Cl-O.
        bool first = true;
        for (QZBondBase* bond : Bonds(&atom)) {
          const QZAtomBase* x = bond->GetNbr(&atom);
          if (Z(x) != QZElement::O || !IsTerminal(x)) continue;
          if (!first) bond->SetOrder(2);
          first = false;
        }
        break;
      }
      default:
        break;
    }
    Open(&atom) = open ? 1 : 0;
  }

  // The nearest terminal O, S, Se or Te gets a double bond.
  bool NearestTerminalChalcogen(const QZAtomBase& atom) {
    QZBondBase* best = nullptr;
    for (QZBondBase* bond : Bonds(&atom)) {
      const QZAtomBase* x = bond->GetNbr(&atom);
      if (IsChalcogen(Z(x)) && IsTerminal(x) && Shorter(&atom, bond, best)) best = bond;
    }
    if (best == nullptr) return false;
    best->SetOrder(2);
    return true;
  }

  // Two terminal oxygens of a chain sulfur: S(=O)=O.
  void Sulfone(const QZAtomBase& atom) {
    const BondList bonds = Bonds(&atom);
    if (atom.IsInRing()) return;
    for (const QZBondBase* bond : bonds) {
      const QZAtomBase* x = bond->GetNbr(&atom);
      if (Z(x) != QZElement::O || !IsTerminal(x)) return;
    }
    for (QZBondBase* bond : bonds) bond->SetOrder(2);
  }

  // Sulfonyl and sulfonimidoyl groups of a four-bonded sulfur.
  void Sulfonyl(const QZAtomBase& atom) {
    for (unsigned element : {unsigned{QZElement::O}, unsigned{QZElement::N}}) {
      std::vector<QZBondBase*> terminal;
      for (QZBondBase* bond : Bonds(&atom)) {
        const QZAtomBase* x = bond->GetNbr(&atom);
        if (Z(x) == element && IsTerminal(x)) terminal.push_back(bond);
      }
      if (element == QZElement::O && terminal.empty()) continue;
      if (element == QZElement::N && terminal.size() < 2) return;
      for (std::size_t i = 0; i < terminal.size() && i < 2; ++i) terminal[i]->SetOrder(2);
      return;
    }
  }

  // Two terminal oxygens on a nitrogen: the nitro group, both N=O.
  bool Nitro(const QZAtomBase& atom) {
    QZBondBase* first = nullptr;
    for (QZBondBase* bond : Bonds(&atom)) {
      const QZAtomBase* x = bond->GetNbr(&atom);
      if (Z(x) != QZElement::O || !IsTerminal(x)) continue;
      // The first oxygen is only remembered. Nothing is changed until a second one is found, so a
      // nitrogen with a single terminal oxygen is left untouched.
      if (first == nullptr) {
        first = bond;
        continue;
      }
      first->SetOrder(2);
      bond->SetOrder(2);
      return true;
    }
    return false;
  }

  // A linear carbon between two terminal atoms: nitriles, isocyanates, cumulenes.
  bool CarbonWithTwoNeighbours(const QZAtomBase& atom) {
    const BondList bonds = Bonds(&atom);
    if (HasMultipleBond(bonds)) return true;
    if (Class(&atom) != kLinear || atom.IsInRing()) return false;
    QZBondBase* bx = bonds[0];
    QZBondBase* by = bonds[1];
    const QZAtomBase* x = bx->GetNbr(&atom);
    const QZAtomBase* y = by->GetNbr(&atom);
    if (!IsTerminal(x) || !IsTerminal(y)) return false;
    const unsigned ex = Z(x);
    const unsigned ey = Z(y);
    const auto oxygenOrSulfur = [](unsigned e) { return e == QZElement::O || e == QZElement::S; };
    if (ex == QZElement::N && (ey == QZElement::C || oxygenOrSulfur(ey))) {
      bx->SetOrder(3);
    } else if ((ex == QZElement::C || oxygenOrSulfur(ex)) && ey == QZElement::N) {
      by->SetOrder(3);
    } else if (ex == QZElement::O && ey == QZElement::O) {
      bx->SetOrder(2);
      by->SetOrder(2);
    } else if (ex == QZElement::N && ey == QZElement::N) {
      (Length2(bx) <= Length2(by) ? bx : by)->SetOrder(3);
    } else if (ex == QZElement::C && ey == QZElement::C) {
      // The limit is 1.25 squared. A short first or second bond makes the alkyne, as with lengths
      // 1.20 and 1.46; two bonds of 1.31 are both above it and give the cumulene C=C=C.
      if (Length2(bx) < 1.5625) {
        bx->SetOrder(3);
      } else if (Length2(by) < 1.5625) {
        by->SetOrder(3);
      } else {
        bx->SetOrder(2);
        by->SetOrder(2);
      }
    } else {
      return false;
    }
    return true;
  }

  // Carbonyls of acids, esters and amides, thiocarbonyls, amidines and oximes.
  bool CarbonWithHeteroatoms(const QZAtomBase& atom) {
    const BondList bonds = Bonds(&atom);
    if (HasMultipleBond(bonds)) return true;
    const bool inRing = atom.IsInRing();
    // Carbonyl with a heteroatom partner.
    {
      // In a ring carbon that is not trigonal, oxygen and nitrogen neighbours do not count as
      // partners. Otherwise a saturated ring carbon with a hydroxyl next to a ring oxygen, as in a
      // sugar, would be turned into a carbonyl.
      const bool countPartners = !(inRing && Class(&atom) != kTrigonal);
      QZBondBase* carbonyl = nullptr;
      bool partner = false;
      for (QZBondBase* bond : bonds) {
        const QZAtomBase* x = bond->GetNbr(&atom);
        const unsigned e = Z(x);
        // The first terminal oxygen is the provisional carbonyl. In an acid the second one
        // supplies the partner and takes over if it is strictly closer: lengths 1.32 then 1.21
        // move the double bond to the second, 1.21 then 1.32 leave it on the first.
        if (e == QZElement::O && IsTerminal(x) && carbonyl == nullptr) {
          carbonyl = bond;
        } else if (e == QZElement::O || e == QZElement::N) {
          if (!countPartners) continue;
          partner = true;
          if (e == QZElement::O && IsTerminal(x) && Shorter(&atom, bond, carbonyl)) carbonyl = bond;
        } else if (e == QZElement::S) {
          partner = true;
        }
      }
      if (carbonyl != nullptr && partner) {
        carbonyl->SetOrder(2);
        return true;
      }
    }
    // Thiocarbonyl with a partner.
    {
      QZBondBase* thione = nullptr;
      bool partner = false;
      for (QZBondBase* bond : bonds) {
        const QZAtomBase* x = bond->GetNbr(&atom);
        const unsigned e = Z(x);
        if (e == QZElement::S && IsTerminal(x)) {
          // A lone terminal sulfur is only a candidate and needs a partner. With two, the second
          // serves as partner and the closer of them gets the double bond.
          if (thione == nullptr) {
            thione = bond;
            continue;
          }
          partner = true;
          if (Shorter(&atom, bond, thione)) thione = bond;
        } else if (e == QZElement::N || e == QZElement::S) {
          partner = true;
        }
      }
      if (thione != nullptr && partner) {
        thione->SetOrder(2);
        return true;
      }
    }
    if (inRing) return false;
    // Amidine: the double bond goes to the nearest terminal nitrogen, else the nearest.
    {
      // In a guanidinium group bonded through one nitrogen, the two end nitrogens compete by
      // distance and the chain nitrogen loses even when it is the closest. It would be chosen only
      // if no nitrogen were terminal.
      unsigned nitrogens = 0;
      QZBondBase* nearestTerminal = nullptr;
      QZBondBase* nearest = nullptr;
      for (QZBondBase* bond : bonds) {
        const QZAtomBase* x = bond->GetNbr(&atom);
        if (Z(x) != QZElement::N) continue;
        ++nitrogens;
        if (IsTerminal(x) && Shorter(&atom, bond, nearestTerminal)) nearestTerminal = bond;
        if (Shorter(&atom, bond, nearest)) nearest = bond;
      }
      if (nitrogens >= 2) {
        (nearestTerminal != nullptr ? nearestTerminal : nearest)->SetOrder(2);
        return true;
      }
    }
    // Oxime: C=N-O.
    {
      // Every neighbour must be carbon or hydrogen apart from exactly one nitrogen. That nitrogen
      // must be outside rings with two bonds, and its other neighbour must be an oxygen with at
      // most two bonds.
      QZBondBase* toNitrogen = nullptr;
      for (QZBondBase* bond : bonds) {
        const unsigned e = Z(bond->GetNbr(&atom));
        if (e == QZElement::C || e == QZElement::H) continue;
        if (e != QZElement::N || toNitrogen != nullptr) return false;
        toNitrogen = bond;
      }
      if (toNitrogen == nullptr) return false;
      const QZAtomBase* nitrogen = toNitrogen->GetNbr(&atom);
      if (nitrogen->IsInRing() || nitrogen->GetExplicitDegree() != 2) return false;
      for (const QZBondBase* bond : Bonds(nitrogen)) {
        const QZAtomBase* x = bond->GetNbr(nitrogen);
        if (x != &atom && !(Z(x) == QZElement::O && x->GetExplicitDegree() <= 2)) return false;
      }
      toNitrogen->SetOrder(2);
      return true;
    }
  }

  // Azides and azo groups of a nitrogen with two bonds.
  bool NitrogenRule(QZAtomBase& atom) {
    const BondList bonds = Bonds(&atom);
    QZBondBase* bx = bonds[0];
    QZBondBase* by = bonds[1];
    QZAtomBase* x = bx->GetNbr(&atom);
    QZAtomBase* y = by->GetNbr(&atom);
    // The middle nitrogen of an azide gets +1 and a terminal one -1, with both bonds double, so
    // the charges cancel. If both neighbours are terminal, the first in bond order takes the
    // negative charge.
    if (Z(x) == QZElement::N && Z(y) == QZElement::N) {
      QZAtomBase* end = IsTerminal(x) ? x : (IsTerminal(y) ? y : nullptr);
      if (end == nullptr) return false;
      atom.SetFormalCharge(1);
      end->SetFormalCharge(-1);
      bx->SetOrder(2);
      by->SetOrder(2);
      return true;
    }
    if (HasMultipleBond(bonds)) return false;
    // An azo bond must be outside rings and shorter than about 1.30, since the squared length is
    // compared with 1.7. The partner is closed when ElementRule reaches it, because it then has a
    // double bond.
    for (QZBondBase* bond : {bx, by}) {
      const QZAtomBase* other = bond->GetNbr(&atom);
      if (Z(other) == QZElement::N && !bond->IsInRing() && other->GetExplicitDegree() == 2 &&
          !QZAtomHasDoubleBond(*other) && Length2(bond) < 1.7) {
        bond->SetOrder(2);
        return true;
      }
    }
    return false;
  }

  // Step 6: open linear atoms without a linear or terminal open partner become trigonal;
  // open trigonal atoms without a trigonal or terminal open partner are closed.
  void PromoteAndDemote() {
    for (QZAtomBase* atom : atoms_) {
      if (!Open(atom)) continue;
      if (Class(atom) == kLinear) {
        if (AnyNeighbour(atom, [&](QZAtomBase* x) { return Open(x) && Class(x) <= kLinear; })) continue;
        Class(atom) = kTrigonal;
      }
      if (Class(atom) != kTrigonal) continue;
      // A nitrogen may also stay open beside a closed trigonal atom, for instance a carbonyl
      // carbon settled in step 5. Other elements need an open neighbour.
      const bool nitrogen = Z(atom) == QZElement::N;
      if (AnyNeighbour(atom, [&](QZAtomBase* x) {
            return (Open(x) && (Class(x) == kFewBonds || Class(x) == kTrigonal)) ||
                   (nitrogen && !Open(x) && Class(x) == kTrigonal);
          }))
        continue;
      // The tetrahedral class is set along with the closed flag, so the path search in step 7
      // cannot pass through the atom either.
      Open(atom) = 0;
      Class(atom) = kTetrahedral;
    }
  }

  template <class Test>
  bool AnyNeighbour(const QZAtomBase* atom, Test test) const {
    for (const QZBondBase* bond : Bonds(atom))
      if (test(bond->GetNbr(atom))) return true;
    return false;
  }

  // An atom with more than three bonds has no ring-atom class: a ring through it is left
  // alone by the ring handler, so the path search need not enter it (which also keeps the
  // search small around atoms that are bonded to crowds).
  static bool MayBeRingMember(const QZAtomBase* atom) { return atom->GetExplicitDegree() <= 3; }

  // Step 7: rings of five or six trigonal atoms, found by a path search from every open
  // trigonal ring atom, go to the ring handler.
  void AromaticRings() {
    std::vector<std::uint8_t>& onPath = scratch_->marks;  // each mark is taken back
    std::vector<QZAtomBase*> path;
    std::vector<QZBondBase*> pathBonds;
    for (QZAtomBase* atom : atoms_) {
      if (!Open(atom) || Class(atom) != kTrigonal || !atom->IsInRing() || atom->IsAromatic() ||
          !MayBeRingMember(atom))
        continue;
      path.assign(1, atom);
      pathBonds.clear();
      onPath[atom->GetIdx()] = 1;
      Extend(path, pathBonds, onPath);
      onPath[atom->GetIdx()] = 0;
    }
  }

  // Depth-first search that keeps the path at six atoms or fewer. pathBonds[i] joins path[i] and
  // the next path atom, and the closing bond is added last, so at the handler both lists have the
  // same length. Each mark, atom and bond is removed again on the way back.
  void Extend(std::vector<QZAtomBase*>& path, std::vector<QZBondBase*>& pathBonds, std::vector<std::uint8_t>& onPath) {
    QZAtomBase* last = path.back();
    for (QZBondBase* bond : Bonds(last)) {
      if (!bond->IsInRing()) continue;
      QZAtomBase* next = bond->GetNbr(last);
      // This test must come before the onPath test, because the start atom is marked too and a
      // ring would otherwise never close. Stepping straight back to the start also lands here, but
      // the path is then only two atoms long and is ignored.
      if (next == path.front()) {
        if (path.size() >= 5 && path.size() <= 6) {
          pathBonds.push_back(bond);
          QZAssignRingBondOrders(mol_, path, pathBonds, open_.data());
          pathBonds.pop_back();
        }
        continue;
      }
      if (path.size() >= 6 || onPath[next->GetIdx()] || Class(next) != kTrigonal || !MayBeRingMember(next)) continue;
      onPath[next->GetIdx()] = 1;
      path.push_back(next);
      pathBonds.push_back(bond);
      Extend(path, pathBonds, onPath);
      pathBonds.pop_back();
      path.pop_back();
      onPath[next->GetIdx()] = 0;
    }
  }

  bool RingTrigonal(const QZAtomBase* atom) {
    return Class(atom) == kTrigonal && atom->IsInRing() && !atom->IsAromatic();
  }

  void MakeDouble(QZBondBase* bond) {
    bond->SetOrder(2);
    Open(bond->GetBeginAtom()) = 0;
    Open(bond->GetEndAtom()) = 0;
  }

  // Step 8: exocyclic double bonds between a trigonal ring atom and a chain atom.
  void ExocyclicDoubleBonds() {
    // Aromatic ring atoms are left out by RingTrigonal, so a phenol keeps its C-O single although
    // both atoms may still be open.
    for (QZBondBase* bond : molBonds_) {
      QZAtomBase* a = bond->GetBeginAtom();
      QZAtomBase* b = bond->GetEndAtom();
      if (!Open(a) || !Open(b)) continue;
      const auto chainPartner = [&](QZAtomBase* x) {
        return (Class(x) == kFewBonds || Class(x) == kTrigonal) && !x->IsInRing();
      };
      if (!((RingTrigonal(a) && chainPartner(b)) || (RingTrigonal(b) && chainPartner(a)))) continue;
      if (QZBondLengthAllowsDouble(*a, *b, Length2(bond))) MakeDouble(bond);
    }
  }

  // Step 9: the ring bonds between atoms that may still take a double bond, by the
  // Kekulé search.
  void RingDoubleBonds() {
    const unsigned atomBound = mol_.GetMaxAtomIdx();
    const unsigned bondBound = mol_.GetMaxBondIdx();
    std::vector<std::int32_t>& atomStates = scratch_->atomStates;
    // State 1 means that the atom is unavailable and 0 that it may take a double bond. Filling
    // with 1 first also covers index gaps that belong to no atom.
    atomStates.assign(atomBound, 1);
    for (QZAtomBase* atom : atoms_) {
      const std::uint8_t c = Class(atom);
      // A three-bonded ring nitrogen outside accepted aromatic rings is blocked, since a ring
      // double bond would give it a fourth bond. In an aromatic ring it may remain available, as
      // the positive nitrogen of a pyridinium does.
      const bool blocked = !Open(atom) || c == kLinear || c == kTetrahedral ||
                           (Z(atom) == QZElement::N && atom->IsInRing() && !atom->IsAromatic() &&
                            atom->GetExplicitDegree() == 3);
      atomStates[atom->GetIdx()] = blocked ? 1 : 0;
    }
    std::vector<QZBondBase*>& free = scratch_->free;
    std::vector<std::int32_t>& levels = scratch_->levels;
    std::vector<std::uint8_t>& orders = scratch_->orders;
    free.assign(bondBound, nullptr);
    // Level 1 and a null entry in free keep a bond out of the search, while level 0 with its
    // pointer puts it in. Fixed bonds pass their present order along in orders.
    levels.assign(bondBound, 1);
    orders.assign(bondBound, 1);
    bool any = false;
    for (QZBondBase* bond : molBonds_) {
      const unsigned i = bond->GetIdx();
      if (bond->IsInRing() && !atomStates[bond->GetBeginAtom()->GetIdx()] && !atomStates[bond->GetEndAtom()->GetIdx()]) {
        free[i] = bond;
        levels[i] = 0;
        any = true;
      } else {
        orders[i] = static_cast<std::uint8_t>(bond->GetOrder());
      }
    }
    if (!any) return;
    QZKekuleSearchBySystem(free.data(), atomStates.data(), atomBound, levels.data(), bondBound, orders.data());
    // Both ends are closed even where the bond comes back single, so the last two steps cannot add
    // another multiple bond to an atom that was part of the search.
    for (QZBondBase* bond : free) {
      if (bond == nullptr) continue;
      bond->SetOrder(orders[bond->GetIdx()]);
      Open(bond->GetBeginAtom()) = 0;
      Open(bond->GetEndAtom()) = 0;
    }
  }

  // Step 10: a terminal O, S or N partner of an open trigonal atom, in that order.
  void TerminalPartners() {
    for (QZAtomBase* atom : atoms_) {
      if (!Open(atom) || Class(atom) != kTrigonal) continue;
      for (unsigned element : {unsigned{QZElement::O}, unsigned{QZElement::S}, unsigned{QZElement::N}}) {
        QZBondBase* found = nullptr;
        for (QZBondBase* bond : Bonds(atom)) {
          QZAtomBase* x = bond->GetNbr(atom);
          if (Z(x) == element && Open(x) && Class(x) == kFewBonds &&
              QZBondLengthAllowsDouble(*atom, *x, Length2(bond))) {
            found = bond;
            break;
          }
        }
        if (found != nullptr) {
          MakeDouble(found);
          break;
        }
      }
    }
  }

  // Step 11: open pairs by length, double then triple.
  void RemainingMultipleBonds() {
    for (QZBondBase* bond : molBonds_) {
      QZAtomBase* a = bond->GetBeginAtom();
      QZAtomBase* b = bond->GetEndAtom();
      if (!Open(a) || !Open(b)) continue;
      // The classes are copied and the code does not return after MakeDouble, so a pair of
      // one-bonded atoms can be doubled and then raised to triple in the same visit. Two such
      // carbons at 1.20 have a squared length of 1.44, which is below both 1.9044 and 1.5625.
      const std::uint8_t ca = Class(a);
      const std::uint8_t cb = Class(b);
      const double length2 = Length2(bond);
      if ((ca == kFewBonds || ca == kTrigonal) && (cb == kFewBonds || cb == kTrigonal) &&
          QZBondLengthAllowsDouble(*a, *b, length2))
        MakeDouble(bond);
      if (ca > kLinear || cb > kLinear) continue;
      const unsigned za = Z(a);
      const unsigned zb = Z(b);
      bool triple = false;
      if (za == QZElement::C && zb == QZElement::C)
        triple = length2 < (ca == kLinear && cb == kLinear ? 2.1025 : 1.5625);
      else if ((za == QZElement::C && zb == QZElement::N) || (za == QZElement::N && zb == QZElement::C))
        triple = length2 < 1.4884;
      if (triple) {
        bond->SetOrder(3);
        Open(a) = 0;
        Open(b) = 0;
      }
    }
  }

  QZMolBase& mol_;
  // Must stay declared before the references below: members are initialised in declaration order,
  // and each reference binds to a vector inside this scratch object.
  Perceive::ThreadScratch<GeometryScratch> scratch_;
  std::vector<std::uint8_t>& class_ = scratch_->classes;
  std::vector<std::uint8_t>& open_ = scratch_->open;
  std::vector<QZBondBase*>& atomBonds_ = scratch_->atomBonds;  // every atom's bonds, one atom after the other
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& lists_ = scratch_->lists;  // by atom index: first bond, count
  std::vector<QZAtomBase*>& atoms_ = scratch_->atoms;
  std::vector<QZBondBase*>& molBonds_ = scratch_->molBonds;
};

}  // namespace

// Expects ring atoms in cyclic order, bonds[i] belonging to ring[i] in the same walk, and an open
// array indexed by atom index. It works on its own list of classes, updated together with each
// edit to an atom, and ends by marking the ring aromatic or returning without doing so.
void QZAssignRingBondOrders(QZMolBase& mol, const std::vector<QZAtomBase*>& ring, const std::vector<QZBondBase*>& bonds,
                            std::uint8_t* open) {
  const std::size_t n = ring.size();
  if ((n != 5 && n != 6) || bonds.size() != n) return;
  // Positions wrap around the ring; callers write i + n - 1 for the previous atom because i - 1
  // would underflow at 0.
  const auto isOpen = [&](std::size_t i) { return open[ring[i % n]->GetIdx()] != 0; };
  const auto close = [&](std::size_t i) { open[ring[i % n]->GetIdx()] = 0; };
  const auto exocyclicDouble = [&](std::size_t i) {
    if (QZBondBase* exo = FirstExocyclicBond(*ring[i])) exo->SetOrder(2);
  };
  std::vector<Ring> cls(n);
  // All classes are taken before anything is edited, so a ring with an unsuitable member leaves
  // the molecule unchanged.
  for (std::size_t i = 0; i < n; ++i)
    if ((cls[i] = QZClassifyRingAtom(*ring[i])) == Ring::None) return;

  for (std::size_t i = 0; i < n; ++i) {
    // With both ring neighbours closed, the atom has no partner for a ring double bond. Its
    // undecided form is therefore settled now: C-O becomes C=O, and a bare nitrogen gets its
    // hydrogen. Closing it is visible to the following positions of the same loop.
    if (isOpen(i + n - 1) || isOpen(i + 1)) continue;
    if (cls[i] == Ring::CarbonSingleToChalcogen) {
      close(i);
      exocyclicDouble(i);
      cls[i] = Ring::CarbonDoubleToChalcogen;
    } else if (cls[i] == Ring::OpenNitrogen) {
      close(i);
      ring[i]->SetImplicitHCount(1);
      cls[i] = Ring::PyrroleNitrogen;
    } else if (cls[i] == Ring::NitrogenSingleToOxygen) {
      close(i);
      cls[i] = Ring::PyrroleNitrogen;
    }
  }
  int electrons = 0;
  for (const Ring c : cls) electrons += Electrons(c);
  const auto at = [&](std::size_t i) { return cls[i % n]; };
  const auto firstOf = [&](Ring c) -> std::size_t {
    for (std::size_t i = 0; i < n; ++i)
      if (cls[i] == c) return i;
    return n;
  };
  // Whether the classes from position i on, around the ring, are the pattern's.
  const auto runs = [&](std::size_t i, std::initializer_list<Ring> pattern) {
    for (const Ring c : pattern)
      if (at(i++) != c) return false;
    return true;
  };
  bool aromatic = false;
  if (n == 5 && electrons == 4) {
    // Two pyrrole-type nitrogens around a carbonyl carbon: both take their N-H.
    for (std::size_t i = 0; i < n && !aromatic; ++i) {
      // The pattern contributes 1 + 0 + 1 + 1 + 1 = 4. Giving both nitrogens a hydrogen adds one
      // electron each and reaches 6. The general adjustments below could not do this, since they
      // do nothing when the sum is a multiple of 4.
      if (!runs(i, {Ring::OpenNitrogen, Ring::CarbonDoubleToChalcogen, Ring::OpenNitrogen, Ring::Carbon, Ring::Carbon}))
        continue;
      if (!isOpen(i) || !isOpen(i + 2)) continue;
      for (std::size_t k : {i, i + 2}) {
        close(k);
        ring[k % n]->SetImplicitHCount(1);
        cls[k % n] = Ring::PyrroleNitrogen;
      }
      aromatic = true;
    }
  }
  if (!aromatic && n == 6 && electrons == 6) {
    // A para-quinone: both exocyclic bonds double, the ring not aromatic.
    for (std::size_t i = 0; i < 3; ++i) {
      if (!runs(i, {Ring::CarbonSingleToChalcogen, Ring::Carbon, Ring::Carbon, Ring::CarbonSingleToChalcogen, Ring::Carbon,
                    Ring::Carbon}))
        continue;
      QZBondBase* first = FirstExocyclicBond(*ring[i]);
      QZBondBase* second = FirstExocyclicBond(*ring[i + 3]);
      const auto short2 = [&](const QZBondBase* b) {
        // The limit of 1.65 corresponds to a length of about 1.28. Both bonds must be this short;
        // a hydroquinone with longer C-O bonds goes on and is marked aromatic with its six
        // electrons.
        return b != nullptr && QZGetDistance2(mol, b->GetBeginAtom(), b->GetEndAtom()) < 1.65;
      };
      if (!short2(first) || !short2(second)) continue;
      close(i);
      close(i + 3);
      first->SetOrder(2);
      second->SetOrder(2);
      // Returning here is what keeps the ring from being accepted, as six electrons would satisfy
      // 4n + 2. The other four carbons stay open, so the Kekulé search can place the two C=C
      // bonds.
      return;
    }
  }
  if (!aromatic) {
    // A remainder of 3 is one electron too many and 1 is one too few; 2 is the goal. The
    // corrections are tried in order of preference, and each one made brings the sum to remainder
    // 2, which disables those after it. In pyridine N-oxide, 5 carbons + 2 = 7, and N=O lowers it
    // to 6.
    if (electrons % 4 == 3) {
      if (const std::size_t i = firstOf(Ring::NitrogenSingleToOxygen); i < n) {
        exocyclicDouble(i);
        cls[i] = Ring::NitrogenDoubleToOxygen;
        --electrons;
      }
    }
    if (electrons % 4 == 1) {
      // Imidazole without hydrogens counts 3 + 1 + 1 = 5, so one nitrogen must take the hydrogen.
      // A nitrogen next to a C=O type carbon is preferred, otherwise the first in ring order; the
      // choice between equivalent nitrogens thus depends on where the walk began.
      std::size_t pick = n;
      for (std::size_t i = 0; i < n && pick == n; ++i)
        if (cls[i] == Ring::OpenNitrogen &&
            (at(i + n - 1) == Ring::CarbonDoubleToChalcogen || at(i + 1) == Ring::CarbonDoubleToChalcogen))
          pick = i;
      if (pick == n) pick = firstOf(Ring::OpenNitrogen);
      if (pick < n) {
        close(pick);
        ring[pick]->SetImplicitHCount(1);
        cls[pick] = Ring::PyrroleNitrogen;
        ++electrons;
      }
    }
    if (electrons % 4 == 3) {
      // In an N-substituted 2-pyridone the nitrogen gives 2, the C-O carbon 1 and the other four
      // carbons 4, making 7. Turning C-O into C=O removes one electron and leaves 6.
      if (const std::size_t i = firstOf(Ring::CarbonSingleToChalcogen); i < n) {
        close(i);
        exocyclicDouble(i);
        cls[i] = Ring::CarbonDoubleToChalcogen;
        --electrons;
      }
    }
    if (electrons % 4 == 3) {
      // An N-methylpyridinium ring has 2 + 5 = 7 and no exocyclic oxygen to use, so the nitrogen
      // takes a positive charge and gives 1. A nitrogen already marked aromatic is passed over,
      // because charging it would upset the count of the ring that was accepted earlier.
      for (std::size_t i = 0; i < n; ++i) {
        if (cls[i] != Ring::PyrroleNitrogen || ring[i]->IsAromatic()) continue;
        ring[i]->SetFormalCharge(1);
        cls[i] = Ring::PyridineNitrogen;
        --electrons;
        break;
      }
    }
    if (electrons % 4 == 3) {
      if (const std::size_t i = firstOf(Ring::CarbonSingleToCarbon); i < n) {
        // A carbocation gives the ring no electrons, as a carbonyl carbon does.
        ring[i]->SetFormalCharge(1);
        cls[i] = Ring::CarbonDoubleToChalcogen;
        --electrons;
      }
    }
    // This return is reached only if none of the numbered corrections applied. Atoms settled
    // earlier because both neighbours were closed keep their new hydrogens or double bonds.
    if (electrons % 4 != 2) return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // These classes have no place for a double bond inside the ring, so they are closed. Ordinary
    // carbons and pyridine-type nitrogens stay open on purpose, since RingDoubleBonds needs them
    // to lay out the alternating bonds.
    if (cls[i] == Ring::Chalcogen || cls[i] == Ring::CarbonDoubleToChalcogen || cls[i] == Ring::PyrroleNitrogen)
      close(i);
    ring[i]->SetAromatic(true);
    bonds[i]->SetAromatic(true);
  }
}

// Bonds and coordinates must be present beforehand; the steps change orders, charges, hydrogen
// counts and flags but neither add nor remove bonds, which the snapshot taken by the constructor
// relies on.
void QZAssignBondOrdersFromGeometry(QZMolBase& mol) { GeometryOrders(mol).Run(); }

}  // namespace QZChem
