/*
 * Works out residue names, residue numbers, chains and atom names for a molecule, mainly from its
 * bonds. One work record per atom index carries the state: atoms first get the backbone roles
 * their element and degree allow, roles that the neighbours cannot support are struck out until
 * nothing changes, and walks along the survivors place the atoms. Protein comes first, then
 * nucleic acid using the same role field, and hetero groups and lone atoms pick up what has no
 * number yet. The records are written to the atoms only after that, and the atoms are then
 * reordered, so the order of steps in Run matters.
 */
#include "chem/residue/perceive_residues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/model/residue_order.h"
#include "chem/perceive/canon_rank.h"
#include "chem/residue/internal/residue_work.h"
#include "chem/residue/pdb_hydrogen_names.h"
#include "chem/residue/residue_templates.h"
#include "system/stack_array.h"

namespace QZChem {

namespace ResidueWork {

// Packs the neighbour lists into flat arrays so that perception can work on indices. An index
// without an atom still gets its start entry, and with it an empty range; the extra entry at the
// end closes the last range. Three atoms with 2, 0 and 1 neighbours give first = 0, 2, 2, 3.
Graph BuildGraph(const QZMolBase& mol) {
  Graph graph;
  const unsigned bound = mol.GetMaxAtomIdx();
  graph.atoms.assign(bound, nullptr);
  {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (atoms->Target()->GetIdx() < bound) graph.atoms[atoms->Target()->GetIdx()] = atoms->Target();
  }
  graph.first.assign(bound + 1, 0);
  for (unsigned i = 0; i < bound; ++i) {
    graph.first[i] = static_cast<std::uint32_t>(graph.nbr.size());
    const QZAtomBase* atom = graph.atoms[i];
    if (atom == nullptr) continue;
    std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase* bond = bonds->Target();
      const QZAtomBase* nbr = bond->GetNbr(atom);
      // A neighbour that is not this molecule's atom at that index is left out, so code that
      // follows nbr can use the atom pointer without a null test.
      if (nbr == nullptr || nbr->GetIdx() >= bound || graph.atoms[nbr->GetIdx()] != nbr) continue;
      graph.nbr.push_back(nbr->GetIdx());
      // Capped to fit a byte instead of wrapping round: 256 would otherwise become 0 and read as a
      // bond of order zero.
      graph.order.push_back(static_cast<std::uint8_t>(std::min(bond->GetOrder(), 255u)));
    }
  }
  graph.first[bound] = static_cast<std::uint32_t>(graph.nbr.size());
  // Bonds of order 0 stay in the neighbour lists but do not count here, so an atom can list more
  // heavy neighbours than its heavyDegree says.
  graph.heavyDegree.assign(bound, 0);
  for (unsigned i = 0; i < bound; ++i) {
    unsigned degree = 0;
    for (std::uint32_t k = graph.first[i]; k < graph.first[i + 1]; ++k)
      if (graph.order[k] != 0 && graph.atoms[graph.nbr[k]]->GetAtomicNum() != 1) ++degree;
    graph.heavyDegree[i] = static_cast<std::uint8_t>(std::min(degree, 255u));
  }
  return graph;
}

}  // namespace ResidueWork

namespace {

using ResidueWork::Graph;
using ResidueWork::kBlankChain;
using ResidueWork::Record;

// ---------------------------------------------------------------------------------------
// Role tables: the requirements each role puts on the atom's heavy neighbours, in order.

struct Requirement {
  std::uint32_t roles;    // met by a neighbour that still has one of these roles
  std::uint8_t element;   // or, when roles is 0, by a neighbour of this element (or of 0)
};

struct RoleRule {
  std::uint32_t role;
  unsigned count;
  Requirement req[4];
};

constexpr Requirement R(std::uint32_t roles) { return {roles, 0}; }
constexpr Requirement E(std::uint8_t element) { return {0, element}; }

namespace Protein {
// One bit per role, since an atom can hold several until propagation narrows them down. A carbon
// with three heavy neighbours, for instance, starts as Alpha, Carbonyl and Carboxyl together.
enum : std::uint32_t {
  AmideN = 0x1, TerminalN = 0x2, ProlineN = 0x4, TerminalProlineN = 0x8, Alpha = 0x10, GlycineAlpha = 0x20,
  MethylC = 0x40, AmideNH2 = 0x80, Carbonyl = 0x100, Aldehyde = 0x200, Carboxyl = 0x400, CarbonylO = 0x1000,
  CarboxylO = 0x2000,
};
constexpr RoleRule kRules[] = {
    {AmideN, 2, {R(Alpha | GlycineAlpha | MethylC), R(Carbonyl)}},
    {TerminalN, 1, {R(Alpha | GlycineAlpha)}},
    {ProlineN, 3, {R(Alpha), R(Carbonyl), E(6)}},
    {TerminalProlineN, 2, {R(Alpha), E(6)}},
    {Alpha, 3, {R(AmideN | TerminalN | ProlineN | TerminalProlineN), R(Carbonyl | Aldehyde | Carboxyl), E(6)}},
    {GlycineAlpha, 2, {R(AmideN | TerminalN), R(Carbonyl | Aldehyde | Carboxyl)}},
    {MethylC, 1, {R(AmideN)}},
    {AmideNH2, 1, {R(Carbonyl)}},
    {Carbonyl, 3, {R(Alpha | GlycineAlpha), R(CarbonylO), R(AmideN | ProlineN | AmideNH2)}},
    {Aldehyde, 2, {R(Alpha | GlycineAlpha), R(CarbonylO)}},
    {Carboxyl, 3, {R(Alpha | GlycineAlpha), R(CarbonylO), R(CarboxylO)}},
    {CarbonylO, 1, {R(Carbonyl | Aldehyde | Carboxyl)}},
    {CarboxylO, 1, {R(Carboxyl)}},
};
}  // namespace Protein

namespace Nucleic {
enum : std::uint32_t {
  LinkP = 0x1, P3 = 0x2, PhosphateO = 0x4, O5 = 0x8, O5H = 0x10, C5 = 0x20, C4 = 0x40, O4 = 0x80, C3 = 0x100,
  O3 = 0x200, O3H = 0x400, C2Ribose = 0x800, C2Deoxy = 0x1000, O2H = 0x2000, C1N = 0x4000, P5 = 0x8000,
  O2Methyl = 0x10000, C2Methyl = 0x20000, C1C = 0x40000,
};
constexpr RoleRule kRules[] = {
    {LinkP, 4, {R(PhosphateO), R(PhosphateO), R(O5), R(O3)}},
    {P3, 3, {R(PhosphateO), R(PhosphateO), R(O5)}},
    {PhosphateO, 1, {R(LinkP | P3 | P5)}},
    {O5, 2, {R(C5), R(LinkP | P3 | P5)}},
    {O5H, 1, {R(C5)}},
    {C5, 2, {R(O5 | O5H), R(C4)}},
    {C4, 3, {R(C5), R(O4), R(C3)}},
    {O4, 2, {R(C4), R(C1N | C1C)}},
    {C3, 3, {R(C4), R(O3 | O3H), R(C2Ribose | C2Deoxy)}},
    {O3, 2, {R(C3), R(LinkP)}},
    {O3H, 1, {R(C3)}},
    {C2Ribose, 3, {R(C3), R(C1N | C1C), R(O2H | O2Methyl)}},
    {C2Deoxy, 2, {R(C3), R(C1N)}},
    {O2H, 1, {R(C2Ribose)}},
    {C1N, 3, {R(O4), R(C2Ribose | C2Deoxy), E(7)}},
    {P5, 4, {R(PhosphateO), R(PhosphateO), R(PhosphateO), R(O5)}},
    {O2Methyl, 2, {R(C2Ribose), R(C2Methyl)}},
    {C2Methyl, 1, {R(O2Methyl)}},
    {C1C, 3, {R(O4), R(C2Ribose | C2Deoxy), E(6)}},
};
}  // namespace Nucleic

// The masks are unions of the Protein bits, chosen by heavy degree. A nitrogen with one heavy
// neighbour gets 0x82, TerminalN and AmideNH2; with two 0x9, AmideN and TerminalProlineN; with
// three 0x4, ProlineN. A carbon with two gets 0x220, GlycineAlpha and Aldehyde. An element or
// degree that is not listed gets no role and stays out of the walks.
std::uint32_t ProteinSeed(unsigned element, unsigned degree, bool nitrogenNbr) {
  switch (element) {
    case 7: return degree == 1 ? 0x82 : degree == 2 ? 0x9 : degree == 3 ? 0x4 : 0;
    case 6:
      if (degree == 1) return nitrogenNbr ? 0x40 : 0;
      return degree == 2 ? 0x220 : degree == 3 ? 0x510 : 0;
    case 8: return degree == 1 ? 0x3000 : 0;
    default: return 0;
  }
}

// Unions of the Nucleic bits: 0x44940, for a carbon with three heavy neighbours, is C4, C3,
// C2Ribose, C1N and C1C; 0x2414, for an oxygen with one, is PhosphateO, O5H, O3H and O2H. The same
// bits mean other roles in the protein pass, so one field cannot hold both kinds at once.
std::uint32_t NucleicSeed(unsigned element, unsigned degree) {
  switch (element) {
    case 6: return degree == 1 ? 0x20000 : degree == 2 ? 0x1020 : degree == 3 ? 0x44940 : 0;
    case 8: return degree == 1 ? 0x2414 : degree == 2 ? 0x10288 : 0;
    case 15: return degree == 3 ? 0x2 : degree == 4 ? 0x8001 : 0;
    default: return 0;
  }
}

// A four-character atom name with its PDB atom-name index, looked up once.
struct WalkName {
  explicit WalkName(const char* name) : text(name), index(QZGetPDBAtomIndex(std::string_view(name, 4))) {}
  const char* text;
  unsigned index;
};

// Backbone and cap atom names; the walks tell them apart by address.
const WalkName kN(" N  ");
const WalkName kCA(" CA ");
const WalkName kC(" C  ");
const WalkName kO(" O  ");
const WalkName kOXT(" OXT");
const WalkName kCH3(" CH3");
const WalkName kP(" P  ");
const WalkName kOP[3] = {WalkName(" O1P"), WalkName(" O2P"), WalkName(" O3P")};
const WalkName kO5(" O5'");
const WalkName kC5(" C5'");
const WalkName kC4(" C4'");
const WalkName kO4(" O4'");
const WalkName kC3(" C3'");
const WalkName kO3(" O3'");
const WalkName kC2(" C2'");
const WalkName kC1(" C1'");
const WalkName kO2(" O2'");
const WalkName kC2A(" C2A");

struct WalkEntry {
  unsigned atom;
  const WalkName* name;
  int number;
};

// ---------------------------------------------------------------------------------------

class Perception {
 public:
  Perception(QZMolBase& mol, unsigned keep) : mol_(mol), keep_(keep), graph_(ResidueWork::BuildGraph(mol)) {}

  void Run();

 private:
  unsigned Size() const { return graph_.Size(); }
  bool Exists(unsigned i) const { return graph_.atoms[i] != nullptr; }
  bool Placed(unsigned i) const { return work_[i].nameIndex != 0; }
  // Chain in the upper half, residue number in the lower: chain 2 with number 5 gives 0x200000005.
  // The cast to 32 bits keeps the sign bits of the cap marker -1 from spilling over the chain.
  std::uint64_t Key(unsigned i) const {
    return (static_cast<std::uint64_t>(work_[i].chain) << 32) | static_cast<std::uint32_t>(work_[i].number);
  }

  void Place(unsigned atom, const WalkName& name, int number, std::uint32_t chain) {
    std::memcpy(work_[atom].name, name.text, 4);
    work_[atom].nameIndex = static_cast<std::uint16_t>(name.index);
    work_[atom].number = number;
    work_[atom].chain = chain;
  }
  void SetName(unsigned atom, const char* name) {
    std::memcpy(work_[atom].name, name, 4);
    work_[atom].nameIndex = static_cast<std::uint16_t>(QZGetPDBAtomIndex(std::string_view(name, 4)));
  }
  static void SetResidue(Record& r, const char* residue) { std::memcpy(r.residue, residue, 3); }

  void Seed(bool nucleic);
  void Propagate(const RoleRule* rules, std::size_t count);
  bool Examine(unsigned atom, const RoleRule* rules, std::size_t count);
  void ProteinChains();
  void WalkProtein(unsigned start, std::uint32_t chain);
  unsigned AldehydeOf(unsigned alpha, const std::vector<unsigned>& candidates) const;
  void NTerminalCap(unsigned nitrogen);
  void CTerminalCaps();
  void SideChains();
  void FloodFill(unsigned from, const char* residue, int number, std::uint32_t chain);
  void FloodFromNeighbours(std::uint32_t roles, const char* residue);
  void NucleicChains();
  void WalkNucleic(unsigned start, const WalkName& name, std::uint32_t chain);
  void Bases();
  void HeteroGroups();
  void WriteResidues();
  void NameRemaining();
  void NumberSerials();

  QZMolBase& mol_;
  unsigned keep_;
  Graph graph_;
  std::vector<Record> work_;
  std::uint32_t chains_ = 0;  // chains started so far
};

void Perception::Seed(bool nucleic) {
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i)) continue;
    Record& r = work_[i];
    if (nucleic) {
      // Roles are overwritten, not added to: the nucleic pass wipes the protein roles, so whatever
      // reads those has to run before it.
      r.roles = NucleicSeed(r.atomicNum, graph_.heavyDegree[i]);
      continue;
    }
    bool nitrogenNbr = false;
    for (std::uint32_t k = graph_.Begin(i); k < graph_.End(i); ++k)
      nitrogenNbr = nitrogenNbr || work_[graph_.nbr[k]].atomicNum == 7;
    r.roles = ProteinSeed(r.atomicNum, graph_.heavyDegree[i], nitrogenNbr);
  }
}

// Removes the roles whose requirements the atom's heavy neighbours cannot meet; true when
// something was removed.
bool Perception::Examine(unsigned atom, const RoleRule* rules, std::size_t count) {
  Record& r = work_[atom];
  if (r.roles == 0) return false;
  unsigned nbrs[4];
  unsigned n = 0;
  for (std::uint32_t k = graph_.Begin(atom); k < graph_.End(atom); ++k) {
    const unsigned nbr = graph_.nbr[k];
    if (work_[nbr].atomicNum == 1) continue;
    if (n == 4) return false;  // more than four heavy neighbours: left as it is
    nbrs[n++] = nbr;
  }
  if (n == 0) return false;
  const std::uint32_t before = r.roles;
  for (std::size_t ri = 0; ri < count; ++ri) {
    const RoleRule& rule = rules[ri];
    if ((r.roles & rule.role) == 0) continue;
    const unsigned tested = std::min(n, rule.count);
    // Sets of neighbours (bit masks) that can meet the first j requirements one to one.
    std::uint16_t reachable = 1;  // bit m set: mask m reachable
    // Follows all assignments at once, because giving each requirement its first fitting neighbour
    // could fail wrongly. Say neighbour 0 meets both requirements and neighbour 1 meets only the
    // first. reachable starts as 1 (the empty set), becomes 6 after the first requirement (set {0}
    // or set {1}) and 8 after the second, since only {1} can be extended, by neighbour 0. It is
    // not zero, so the role stays. Four neighbours have 16 sets, which just fit the 16 bits.
    for (unsigned j = 0; j < tested && reachable != 0; ++j) {
      std::uint16_t next = 0;
      for (unsigned m = 0; m < 16; ++m) {
        if ((reachable & (1u << m)) == 0) continue;
        for (unsigned b = 0; b < n; ++b) {
          if (m & (1u << b)) continue;
          const Record& nr = work_[nbrs[b]];
          const Requirement& q = rule.req[j];
          const bool met = q.roles != 0 ? (nr.roles & q.roles) != 0 : (nr.atomicNum == q.element || nr.atomicNum == 0);
          if (met) next |= static_cast<std::uint16_t>(1u << (m | (1u << b)));
        }
      }
      reachable = next;
    }
    if (reachable == 0) r.roles &= ~rule.role;
  }
  return r.roles != before;
}

// Roles are only ever removed, so the fixed point does not depend on the order in which
// atoms are examined: a work list in place of recursion.
void Perception::Propagate(const RoleRule* rules, std::size_t count) {
  std::deque<unsigned> queue;
  // The flag keeps an atom from standing in the queue twice and is cleared on removal, so that a
  // later loss next door can bring the atom back. Neighbours are queued again only when a role was
  // struck out, and there are finitely many role bits, so the loop ends.
  std::vector<std::uint8_t> queued(Size(), 0);
  for (unsigned i = 0; i < Size(); ++i) {
    if (Exists(i) && work_[i].roles != 0) {
      queue.push_back(i);
      queued[i] = 1;
    }
  }
  while (!queue.empty()) {
    const unsigned atom = queue.front();
    queue.pop_front();
    queued[atom] = 0;
    if (!Examine(atom, rules, count)) continue;
    for (std::uint32_t k = graph_.Begin(atom); k < graph_.End(atom); ++k) {
      const unsigned nbr = graph_.nbr[k];
      if (work_[nbr].atomicNum == 1 || work_[nbr].roles == 0 || queued[nbr]) continue;
      queue.push_back(nbr);
      queued[nbr] = 1;
    }
  }
}

// Of the neighbours with the aldehyde role, the first and the last found are compared:
// fewer explicit hydrogens, then the shorter bond to its other neighbour, then the higher
// order of that bond, then the lower index.
unsigned Perception::AldehydeOf(unsigned alpha, const std::vector<unsigned>& candidates) const {
  unsigned best = candidates.front();
  if (candidates.size() == 1) return best;
  const unsigned other = candidates.back();
  struct Key {
    unsigned hydrogens;
    double distance;
    unsigned order;
  };
  auto keyOf = [&](unsigned c) {
    // Judged by the first heavy neighbour other than the alpha carbon. Without one, distance and
    // order stay 0, so at equal hydrogen counts such a candidate beats one whose bond has a
    // length.
    Key key{graph_.atoms[c]->GetExplicitHCount(), 0.0, 0};
    for (std::uint32_t k = graph_.Begin(c); k < graph_.End(c); ++k) {
      const unsigned nbr = graph_.nbr[k];
      if (nbr == alpha || work_[nbr].atomicNum == 1) continue;
      double a[3] = {0, 0, 0};
      double b[3] = {0, 0, 0};
      mol_.GetCoords(graph_.atoms[c], a);
      mol_.GetCoords(graph_.atoms[nbr], b);
      key.distance = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
      key.order = graph_.order[k];
      break;
    }
    return key;
  };
  const Key kb = keyOf(best);
  const Key ko = keyOf(other);
  if (kb.hydrogens != ko.hydrogens) return kb.hydrogens < ko.hydrogens ? best : other;
  if (kb.distance != ko.distance) return kb.distance < ko.distance ? best : other;
  if (kb.order != ko.order) return kb.order > ko.order ? best : other;
  return best < other ? best : other;
}

void Perception::WalkProtein(unsigned start, std::uint32_t chain) {
  // Follows one strand from N to CA to C and on to the next N, with an explicit stack in place of
  // recursion. The start is residue 1, and the number rises by one at each step from C to N. The
  // name an atom is popped with decides where the walk goes next, so an oxygen ends its branch.
  std::vector<WalkEntry> stack{{start, &kN, 1}};
  std::vector<unsigned> aldehydes;
  while (!stack.empty()) {
    const WalkEntry e = stack.back();
    stack.pop_back();
    // Tested on removal because an atom can be pushed more than once; it also ends the walk round
    // a cyclic chain when it comes back to its start.
    if (Placed(e.atom)) continue;
    Place(e.atom, *e.name, e.number, chain);
    const std::uint32_t begin = graph_.Begin(e.atom);
    const std::uint32_t end = graph_.End(e.atom);
    if (e.name == &kN) {
      for (std::uint32_t k = begin; k < end; ++k) {
        if (work_[graph_.nbr[k]].roles & (Protein::Alpha | Protein::GlycineAlpha)) {
          stack.push_back({graph_.nbr[k], &kCA, e.number});
          break;
        }
      }
    } else if (e.name == &kCA) {
      int found = -1;
      // The preference is by role, not by neighbour order: a carbonyl that leads on to a nitrogen
      // wins over a carboxyl end, and an aldehyde is considered only when there is neither.
      for (const std::uint32_t role : {std::uint32_t{Protein::Carbonyl}, std::uint32_t{Protein::Carboxyl}}) {
        for (std::uint32_t k = begin; k < end && found < 0; ++k)
          if (work_[graph_.nbr[k]].roles & role) found = static_cast<int>(graph_.nbr[k]);
        if (found >= 0) break;
      }
      if (found < 0) {
        aldehydes.clear();
        for (std::uint32_t k = begin; k < end; ++k)
          if (work_[graph_.nbr[k]].roles & Protein::Aldehyde) aldehydes.push_back(graph_.nbr[k]);
        if (!aldehydes.empty()) found = static_cast<int>(AldehydeOf(e.atom, aldehydes));
      }
      if (found >= 0) stack.push_back({static_cast<unsigned>(found), &kC, e.number});
    } else if (e.name == &kC) {
      bool first = true;
      for (std::uint32_t k = begin; k < end; ++k) {
        const unsigned nbr = graph_.nbr[k];
        const std::uint32_t roles = work_[nbr].roles;
        if (roles & (Protein::CarbonylO | Protein::CarboxylO)) {
          stack.push_back({nbr, first ? &kO : &kOXT, e.number});
          first = false;
        }
        // AmideNH2 is not among these roles: such a nitrogen starts no further amino acid and is
        // left to CTerminalCaps.
        if (roles & (Protein::AmideN | Protein::TerminalN | Protein::ProlineN | Protein::TerminalProlineN))
          stack.push_back({nbr, &kN, e.number + 1});
      }
    }
  }
}

// An acetyl or formyl group on an N-terminal nitrogen.
void Perception::NTerminalCap(unsigned nitrogen) {
  constexpr unsigned kNone = ~0u;
  unsigned cap = kNone;
  unsigned oxygen = kNone;
  unsigned methyl = kNone;
  // Looks for the first carbon on the nitrogen, alpha carbons aside, that carries an oxygen.
  // oxygen and methyl are reset for each candidate, so that they describe the cap found and not an
  // earlier carbon.
  for (std::uint32_t k = graph_.Begin(nitrogen); k < graph_.End(nitrogen) && cap == kNone; ++k) {
    const unsigned c = graph_.nbr[k];
    if (work_[c].atomicNum != 6 || (work_[c].roles & (Protein::Alpha | Protein::GlycineAlpha))) continue;
    oxygen = kNone;
    methyl = kNone;
    for (std::uint32_t j = graph_.Begin(c); j < graph_.End(c); ++j) {
      const unsigned nbr = graph_.nbr[j];
      const unsigned element = work_[nbr].atomicNum;
      if (nbr == nitrogen || element == 1) continue;
      if (element == 6) {
        methyl = nbr;  // the last carbon found
      } else if (element == 8 && oxygen == kNone) {
        oxygen = nbr;
      } else {
        return;  // another element, another nitrogen or a second oxygen: no cap
      }
    }
    if (oxygen != kNone) cap = c;
  }
  if (cap == kNone || graph_.heavyDegree[oxygen] != 1) return;
  if (methyl != kNone && graph_.heavyDegree[methyl] != 1) return;
  const char* residue = methyl != kNone ? "ACE" : "FOR";
  const std::uint32_t chain = work_[nitrogen].chain;
  // Numbered once the hetero groups are: the number before their nitrogen's.
  Place(cap, kC, -1, chain);
  // The marker -1 counts as numbered, so passes that look for number 0 leave the cap alone until
  // HeteroGroups replaces it.
  Place(oxygen, kO, -1, chain);
  SetResidue(work_[cap], residue);
  SetResidue(work_[oxygen], residue);
  if (methyl != kNone) {
    Place(methyl, kCH3, -1, chain);
    SetResidue(work_[methyl], residue);
  }
}

void Perception::ProteinChains() {
  // Clear chain starts go first, so that numbering begins at the real end. Sweep 0 takes terminal
  // nitrogens; sweep 1 takes two-neighbour nitrogens that cannot be amides, as in an N-terminal
  // proline or under an acetyl cap; sweep 2 takes amide nitrogens that no walk has reached, as in
  // a cyclic peptide. Starting from amide nitrogens at once could cut a chain in the middle and
  // number its second part from 1.
  for (unsigned sweep = 0; sweep < 3; ++sweep) {
    for (unsigned i = 0; i < Size(); ++i) {
      if (!Exists(i) || work_[i].atomicNum != 7 || Placed(i)) continue;
      const std::uint32_t roles = work_[i].roles;
      const bool starts = sweep == 0   ? (roles & Protein::TerminalN) != 0
                          : sweep == 1 ? (roles & Protein::TerminalProlineN) && !(roles & Protein::AmideN)
                                       : (roles & Protein::AmideN) != 0;
      if (!starts) continue;
      WalkProtein(i, ++chains_);
      if (sweep == 1) NTerminalCap(i);
    }
  }
}

void Perception::CTerminalCaps() {
  // A cap is a nitrogen whose heavy neighbours are one carbonyl and at most one other carbon: with
  // none it is NHE, with a methyl NME, and a carbon with more attached means an ordinary residue,
  // which is left alone. The number comes from the carbonyl plus one, which is also what the walk
  // gives a nitrogen it reaches from there.
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i) || work_[i].atomicNum != 7 || !(work_[i].roles & (Protein::AmideN | Protein::AmideNH2))) continue;
    int carbonyl = -1;
    int methyl = -1;
    bool fails = false;
    for (std::uint32_t k = graph_.Begin(i); k < graph_.End(i) && !fails; ++k) {
      const unsigned nbr = graph_.nbr[k];
      const Record& r = work_[nbr];
      if (r.atomicNum == 1) continue;
      if (r.atomicNum != 6) {
        fails = true;
      } else if (r.roles == Protein::Carbonyl && carbonyl < 0) {
        carbonyl = static_cast<int>(nbr);
      } else if (methyl < 0) {
        methyl = static_cast<int>(nbr);
      } else {
        fails = true;
      }
    }
    if (fails || carbonyl < 0) continue;
    const char* residue = nullptr;
    if (methyl < 0) {
      residue = "NHE";
    } else if (graph_.heavyDegree[methyl] == 1) {
      residue = "NME";
    } else {
      continue;
    }
    const Record& c = work_[carbonyl];
    const int number = c.number + 1;
    const std::uint32_t chain = c.chain;
    Place(i, kN, number, chain);
    SetResidue(work_[i], residue);
    if (methyl >= 0) {
      Place(static_cast<unsigned>(methyl), kCH3, number, chain);
      SetResidue(work_[methyl], residue);
    }
  }
}

void Perception::SideChains() {
  // Two passes are needed: a match starts from the alpha carbon, and the name it yields is then
  // spread to the atoms with the same chain and number, backbone included.
  std::unordered_map<std::uint64_t, const char*> names;
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i) || work_[i].atomicNum != 6 || !(work_[i].roles & (Protein::Alpha | Protein::GlycineAlpha)))
      continue;
    if (const char* residue = ResidueWork::MatchSideChain(graph_, work_.data(), i)) names[Key(i)] = residue;
  }
  if (names.empty()) return;
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i) || work_[i].chain == 0) continue;
    const auto it = names.find(Key(i));
    if (it != names.end()) SetResidue(work_[i], it->second);
  }
}

// The atom and everything connected to it that has no chain yet take the residue.
void Perception::FloodFill(unsigned from, const char* residue, int number, std::uint32_t chain) {
  if (work_[from].chain != 0) return;
  std::vector<unsigned> stack{from};
  auto take = [&](unsigned atom) {
    Record& r = work_[atom];
    SetResidue(r, residue);
    r.number = number;
    r.chain = chain;
  };
  // Atoms are claimed when pushed, not when popped, so none is stacked twice. The fill stops at
  // atoms that already have a chain. It sets no name index, so Placed stays false for what it
  // claims. Hydrogens are taken along as well and get their heavy atom's residue later.
  take(from);
  while (!stack.empty()) {
    const unsigned atom = stack.back();
    stack.pop_back();
    for (std::uint32_t k = graph_.Begin(atom); k < graph_.End(atom); ++k) {
      const unsigned nbr = graph_.nbr[k];
      if (work_[nbr].chain != 0) continue;
      take(nbr);
      stack.push_back(nbr);
    }
  }
}

// Flood fills the neighbours of every atom that has a chain (and one of the roles, when
// roles is not 0).
void Perception::FloodFromNeighbours(std::uint32_t roles, const char* residue) {
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i) || work_[i].chain == 0 || work_[i].chain == kBlankChain) continue;
    if (roles != 0 && (work_[i].roles & roles) == 0) continue;
    for (std::uint32_t k = graph_.Begin(i); k < graph_.End(i); ++k)
      FloodFill(graph_.nbr[k], residue, work_[i].number, work_[i].chain);
  }
}

void Perception::WalkNucleic(unsigned start, const WalkName& name, std::uint32_t chain) {
  using namespace Nucleic;
  // Runs from the 5' end to the 3' end: P, O5', C5', C4', C3', O3', then over a linking phosphorus
  // into the next nucleotide, where the number goes up by one. O4' and the atoms reached through
  // C2' are side branches that end by themselves.
  std::vector<WalkEntry> stack{{start, &name, 1}};
  while (!stack.empty()) {
    const WalkEntry e = stack.back();
    stack.pop_back();
    if (Placed(e.atom)) continue;
    Place(e.atom, *e.name, e.number, chain);
    unsigned phosphateOxygens = 0;
    for (std::uint32_t k = graph_.Begin(e.atom); k < graph_.End(e.atom); ++k) {
      const unsigned nbr = graph_.nbr[k];
      const std::uint32_t roles = work_[nbr].roles;
      auto push = [&](std::uint32_t mask, const WalkName* next, int number) {
        if (roles & mask) stack.push_back({nbr, next, number});
      };
      if (e.name == &kP) {
        if (roles & PhosphateO) stack.push_back({nbr, &kOP[std::min(phosphateOxygens++, 2u)], e.number});
        push(O5, &kO5, e.number);
      } else if (e.name == &kO5) {
        push(C5, &kC5, e.number);
      } else if (e.name == &kC5) {
        push(C4, &kC4, e.number);
      } else if (e.name == &kC4) {
        push(O4, &kO4, e.number);
        push(C3, &kC3, e.number);
      } else if (e.name == &kC3) {
        push(O3 | O3H, &kO3, e.number);
        push(C2Ribose | C2Deoxy, &kC2, e.number);
      } else if (e.name == &kO3) {
        push(LinkP, &kP, e.number + 1);
      } else if (e.name == &kC2) {
        push(C1N | C1C, &kC1, e.number);
        push(O2H | O2Methyl, &kO2, e.number);
      } else if (e.name == &kO2) {
        push(C2Methyl, &kC2A, e.number);
      }
    }
  }
}

void Perception::NucleicChains() {
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i) || Placed(i)) continue;
    const std::uint32_t roles = work_[i].roles;
    // A strand starts at a free 5' oxygen or at a phosphorus without a bond to an O3'. A linking
    // phosphorus is no start, since it is reached from the nucleotide before it.
    if (roles & Nucleic::O5H) {
      WalkNucleic(i, kO5, ++chains_);
    } else if (roles & (Nucleic::P3 | Nucleic::P5)) {
      WalkNucleic(i, kP, ++chains_);
    }
  }
}

void Perception::Bases() {
  using namespace Nucleic;
  constexpr std::uint32_t kC1Roles = C1N | C1C;
  // The roles of each nucleotide's atoms together, by residue number and chain.
  std::unordered_map<std::uint64_t, std::uint32_t> sugar;
  // Collected per nucleotide because the evidence for ribose or deoxyribose sits on other atoms
  // than the C1' from which the base is matched.
  for (unsigned i = 0; i < Size(); ++i)
    if (Exists(i) && work_[i].chain != 0) sugar[Key(i)] |= work_[i].roles;
  std::unordered_map<std::uint64_t, const char*> names;
  for (unsigned i = 0; i < Size(); ++i) {
    // Only C1' atoms of a walked strand: an unplaced one has no nucleotide to name.
    if (!Exists(i) || !(work_[i].roles & kC1Roles) || !Placed(i)) continue;
    const char* residue = ResidueWork::MatchBase(graph_, work_.data(), i);
    if (residue == nullptr) continue;
    const std::uint32_t roles = sugar[Key(i)];
    const bool ribose = (roles & (C2Ribose | O2H | O2Methyl | C2Methyl)) != 0;
    const bool methylated = (roles & (O2Methyl | C2Methyl)) != 0;
    const std::string_view name(residue, 3);
    // The template names the base, and the sugar settles the residue. For base C, deoxyribose
    // gives " DC", plain ribose leaves "  C" and a methylated O2' gives "OMC". T works the other
    // way round: its plain name stands for the deoxy form, and ribose turns it into 5MU.
    // Methylated A and U keep the plain ribose name.
    if (name == "  T") {
      if (ribose) residue = "5MU";
    } else if (name == "  C" || name == "  G" || name == "  A" || name == "  U") {
      if (methylated && name == "  C") {
        residue = "OMC";
      } else if (methylated && name == "  G") {
        residue = "OMG";
      } else if (!ribose) {
        residue = name == "  A" ? " DA" : name == "  C" ? " DC" : name == "  G" ? " DG" : " DU";
      }
    }
    names[Key(i)] = residue;
  }
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i) || work_[i].chain == 0) continue;
    const auto it = names.find(Key(i));
    if (it != names.end()) SetResidue(work_[i], it->second);
  }
  // What hangs on a C1' and still has no chain is taken as an unrecognised base, UNK; the second
  // call gives the remaining attachments UNL. Swapped, the UNL fill would claim the bases too.
  FloodFromNeighbours(kC1Roles, "UNK");
  FloodFromNeighbours(0, "UNL");
}

void Perception::HeteroGroups() {
  int counter = 1;
  std::vector<std::uint8_t> seen(Size(), 0);
  std::vector<unsigned> fragment;
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i) || work_[i].number != 0 || work_[i].atomicNum == 1 || graph_.heavyDegree[i] == 0 || seen[i]) continue;
    // The fragment's heavy atoms without a residue.
    fragment.assign(1, i);
    seen[i] = 1;
    // The list is its own queue: it grows while the index moves through it. Atoms that already
    // have a number bound the search.
    for (std::size_t at = 0; at < fragment.size(); ++at) {
      const unsigned atom = fragment[at];
      for (std::uint32_t k = graph_.Begin(atom); k < graph_.End(atom); ++k) {
        const unsigned nbr = graph_.nbr[k];
        if (seen[nbr] || work_[nbr].atomicNum == 1 || work_[nbr].number != 0) continue;
        seen[nbr] = 1;
        fragment.push_back(nbr);
      }
    }
    if (fragment.size() < 60) {
      atoms.clear();
      for (const unsigned atom : fragment) atoms.push_back(graph_.atoms[atom]);
      QZGraphMolecule skeleton;
      QZBuildSkeleton(atoms, skeleton);
      if (const QZHeteroGroup* group = QZFindHeteroGroup(QZSkeletonSmiles(skeleton))) {
        // Copies are made in fragment order: remember each copy's source before reordering.
        std::unordered_map<const QZAtomBase*, unsigned> source;
        {
          std::unique_ptr<QZAtomIter> copies(skeleton.GetAtoms());
          for (std::size_t k = 0; copies->IsValid(); copies->Next(), ++k) source[copies->Target()] = fragment[k];
        }
        QZCanonicalizeAtomOrder(skeleton);
        // The names string holds four characters per atom in the skeleton's canonical order. The
        // k-th copy after reordering therefore takes the k-th name, and source leads back from the
        // copy to the atom it stands for.
        const std::size_t available = std::strlen(group->names) / 4;
        std::unique_ptr<QZAtomIter> copies(skeleton.GetAtoms());
        for (std::size_t k = 0; copies->IsValid() && k < available; copies->Next(), ++k) {
          const unsigned atom = source[copies->Target()];
          SetName(atom, group->names + 4 * k);
          SetResidue(work_[atom], group->residue);
          work_[atom].number = counter;
          work_[atom].chain = kBlankChain;
        }
      }
    }
    if (work_[i].number == 0) FloodFill(i, "UNL", counter, kBlankChain);
    ++counter;
  }

  // Handles atoms still at number 0, such as ions and lone atoms with their hydrogens. Oxygen is
  // held back for the water pass below, and a hydrogen on a heavy atom is skipped because it takes
  // that atom's residue later.
  for (unsigned i = 0; i < Size(); ++i) {
    Record& r = work_[i];
    if (!Exists(i) || r.number != 0 || r.atomicNum == 8) continue;
    const char* residue = nullptr;
    char symbolName[4] = {' ', ' ', ' ', '\0'};
    switch (r.atomicNum) {
      case 1:
        if (graph_.heavyDegree[i] != 0) continue;
        residue = "  H";
        break;
      case 6: residue = "CH4"; break;
      case 7: residue = "NH4"; break;
      case 15: residue = "PH4"; break;
      case 33: residue = "ARS"; break;
      case 39: residue = " Y1"; break;
      case 53: residue = "IOD"; break;
      case 92: residue = " U1"; break;
      default: {
        const char* symbol = QZGetAtomicSymbol(r.atomicNum);
        if (symbol == nullptr || symbol[0] == '\0') continue;  // left for water
        const std::size_t length = std::min<std::size_t>(std::strlen(symbol), 3);
        for (std::size_t k = 0; k < length; ++k) {
          const char c = symbol[k];
          // The symbol is set flush right in capitals: Zn gives " ZN", K gives "  K".
          symbolName[3 - length + k] = static_cast<char>(k > 0 && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        residue = symbolName;
      }
    }
    SetResidue(r, residue);
    r.number = counter++;
  }
  for (unsigned i = 0; i < Size(); ++i) {
    Record& r = work_[i];
    if (!Exists(i) || r.number != 0 || r.atomicNum == 1) continue;
    SetResidue(r, "HOH");
    r.number = counter++;
  }

  // The N-terminal caps take the number before their nitrogen's.
  for (unsigned i = 0; i < Size(); ++i) {
    // This has to come last: a nitrogen numbered 1 gives its cap the number 0, which the passes
    // above would take for an atom without a residue. The cap's carbon is found by its -1 and the
    // " C  " name index; its oxygen and methyl follow by their own -1.
    if (!Exists(i) || work_[i].number != -1 || work_[i].nameIndex != kC.index) continue;
    for (std::uint32_t k = graph_.Begin(i); k < graph_.End(i); ++k) {
      const unsigned n = graph_.nbr[k];
      if (work_[n].atomicNum != 7) continue;
      const int number = work_[n].number;
      if (number != 0) {
        work_[i].number = number - 1;
        for (std::uint32_t j = graph_.Begin(i); j < graph_.End(i); ++j)
          if (work_[graph_.nbr[j]].number == -1) work_[graph_.nbr[j]].number = number - 1;
      }
      break;
    }
  }
}

bool IsPolymerResidue(unsigned index) {
  return (index >= 1 && index <= 20) || (index >= 35 && index <= 37) || index == 39 || index == 40;
}

void Perception::WriteResidues() {
  using namespace QZPerceiveResiduesKeep;
  unsigned running = 0;
  // Neighbouring atoms mostly share their residue name: look each name up once in a row.
  std::string lastName;
  unsigned lastIndex = 0;
  auto indexOf = [&](const std::string& name) {
    if (name != lastName) {
      lastName = name;
      lastIndex = QZGetResidueIndex(name);
    }
    return lastIndex;
  };
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i)) continue;
    QZAtomBase& atom = *graph_.atoms[i];
    const Record& r = work_[i];
    QZResidue residue;
    // The 26 letters are reused in turn: chain 1 is A, 26 is Z and 27 is A again. Atoms without a
    // chain and hetero groups get a blank.
    const char chain = r.chain == 0 || r.chain == kBlankChain ? ' ' : static_cast<char>('A' + (r.chain - 1) % 26);
    residue.SetChainID(std::string(1, chain));
    residue.SetResidueNumber(r.number);
    residue.SetSeqIndex(r.number);
    residue.SetName(std::string(r.residue, 3));
    const bool keep = keep_ != 0 && QZHasResidue(atom);
    // The old residue is still on the atom here, so the kept fields must be read before
    // QZAtomSetResidue replaces it. The sequence index is not among them and carries the new
    // number.
    const QZResidue& old = QZAtomGetResidue(atom);
    if (keep) {
      if (keep_ & Chain) residue.SetChainID(std::string(1, old.GetChainID().empty() ? ' ' : old.GetChainID()[0]));
      if (keep_ & ResidueNumber) residue.SetResidueNumber(old.GetResidueNumber());
      if (keep_ & Name) residue.SetName(old.GetName());
      if (keep_ & SerialNumber) residue.SetSerialNumber(old.GetSerialNumber());
      if (keep_ & AltLoc) residue.SetAltLoc(old.GetAltLoc());
      if (keep_ & InsertCode) residue.SetInsertCode(old.GetInsertCode());
      if (keep_ & FragmentNumber) residue.SetFragmentNumber(old.GetFragmentNumber());
      if (keep_ & BFactor) residue.SetBFactor(old.GetBFactor());
      if (keep_ & Occupancy) residue.SetOccupancy(old.GetOccupancy());
    }
    if (keep && (keep_ & Hetero)) {
      residue.SetHetero(old.IsHetero());
    } else {
      // Looks at the final name, so a kept residue name also decides this flag. An atom without a
      // name index is hetero whatever its residue.
      residue.SetHetero(!(r.nameIndex != 0 && IsPolymerResidue(indexOf(residue.GetName()))));
    }
    QZAtomSetResidue(atom, residue);

    const char* name = atom.GetName();
    if ((keep_ & AtomName) && name != nullptr && name[0] != '\0') continue;
    const std::string_view workName(r.residue, 3);
    // In unknown residues the name is built from the element and a number that runs through the
    // whole molecule, even where a walk had set a backbone name: a carbon that comes first is " C1
    // ". Elsewhere an atom without a perceived name has its old one cleared, so that the later
    // naming steps see it as empty and fill it.
    if (workName == "UNL" || workName == "UNK") {
      char buffer[5];
      QZMakePDBAtomName(atom, buffer, ++running);
      atom.SetName(buffer);
    } else {
      atom.SetName(r.name[0] == '\0' ? std::string() : std::string(r.name, 4));
    }
  }
}

// Two characters that number an atom inside its residue.
void CounterText(unsigned n, char out[2]) {
  if (n < 10) {
    out[0] = static_cast<char>('0' + n);
    out[1] = ' ';
  } else if (n < 100) {
    out[0] = static_cast<char>('0' + n / 10);
    out[1] = static_cast<char>('0' + n % 10);
  } else if (n < 334) {
    out[0] = static_cast<char>('1' + (n - 100) / 26);
    out[1] = static_cast<char>('A' + (n - 100) % 26);
  } else if (n < 1244) {
    const unsigned r = (n - 334) % 35;
    out[0] = static_cast<char>('A' + (n - 334) / 35);
    out[1] = static_cast<char>(r < 9 ? '1' + r : 'A' + (r - 9));
  } else {
    out[0] = out[1] = '?';
  }
}

void Perception::NameRemaining() {
  std::vector<QZAtomBase*> order;
  {
    std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) order.push_back(atoms->Target());
  }
  const QZResidue* current = nullptr;
  unsigned counter = 1;
  for (QZAtomBase* atom : order) {
    const QZResidue& residue = QZAtomGetResidue(*atom);
    // Numbering restarts when the residue changes between consecutive atoms, so a residue's atoms
    // must stand together; QZOrderAtomsByResidue runs beforehand for that. The pointer to the
    // previous residue is kept across rounds, and the loop changes names, not residues.
    if (current == nullptr || !QZSameResidue(*current, residue)) counter = 1;
    current = &residue;
    const char* name = atom->GetName();
    if (name != nullptr && name[0] != '\0') continue;
    char text[5] = {' ', 'X', ' ', ' ', '\0'};
    const char* symbol = QZGetAtomicSymbol(atom->GetAtomicNum());
    const bool hasSymbol = symbol != nullptr && symbol[0] != '\0';
    if (hasSymbol && symbol[1] != '\0') {
      text[0] = symbol[0];
      text[1] = static_cast<char>(symbol[1] >= 'a' && symbol[1] <= 'z' ? symbol[1] - 'a' + 'A' : symbol[1]);
    } else if (hasSymbol) {
      text[1] = symbol[0];
    }
    std::vector<QZAtomBase*> hydrogens;
    bool heavy = false;
    {
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        QZAtomBase* nbr = bonds->Target()->GetNbr(atom);
        if (nbr == nullptr) continue;
        if (nbr->GetAtomicNum() == 1) {
          hydrogens.push_back(nbr);
        } else if (bonds->Target()->GetOrder() != 0) {
          heavy = true;
        }
      }
    }
    // An atom with a heavy neighbour is numbered and its hydrogens follow it: a carbon at counter
    // 3 becomes " C3 " and a nameless hydrogen on it " H3 ", while a named one keeps its first
    // character. Without a heavy neighbour the symbol alone is used, as in " O  " for water, and
    // the counter stands still.
    if (heavy) {
      CounterText(counter, text + 2);
      atom->SetName(text);
      for (QZAtomBase* h : hydrogens) {
        const char* hName = h->GetName();
        char hText[5] = {hName != nullptr && hName[0] != '\0' ? hName[0] : ' ', 'H', text[2], text[3], '\0'};
        h->SetName(hText);
      }
      ++counter;
    } else {
      atom->SetName(hasSymbol ? text : " UNK");
    }
  }
}

void Perception::NumberSerials() {
  std::vector<QZAtomBase*> order;
  {
    std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) order.push_back(atoms->Target());
  }
  int largest = 0;
  if (keep_ & QZPerceiveResiduesKeep::SerialNumber)
    for (const QZAtomBase* atom : order) largest = std::max(largest, QZAtomGetResidue(*atom).GetSerialNumber());
  // Some serial numbers were kept: they stay, and atoms with 0 continue from the largest, so 5, 0,
  // 9 becomes 5, 10, 9. If all are 0, the molecule is numbered afresh below.
  if (largest > 0) {
    for (QZAtomBase* atom : order) {
      if (QZAtomGetResidue(*atom).GetSerialNumber() != 0) continue;
      QZResidue residue = QZAtomGetResidue(*atom);
      residue.SetSerialNumber(++largest);
      QZAtomSetResidue(*atom, residue);
    }
    return;
  }
  int serial = 0;
  int fragment = 0;
  bool first = true;
  for (QZAtomBase* atom : order) {
    QZResidue residue = QZAtomGetResidue(*atom);
    // Two atoms in one fragment followed by one in the next are numbered 1, 2 and 4.
    if (!first && residue.GetFragmentNumber() != fragment) ++serial;  // one number left free
    first = false;
    fragment = residue.GetFragmentNumber();
    residue.SetSerialNumber(++serial);
    QZAtomSetResidue(*atom, residue);
  }
}

void Perception::Run() {
  if (Size() == 0 || !mol_.HasAtoms()) return;
  work_.assign(Size(), Record{});
  for (unsigned i = 0; i < Size(); ++i) {
    if (!Exists(i)) continue;
    work_[i].atomicNum = static_cast<std::uint8_t>(std::min(graph_.atoms[i]->GetAtomicNum(), 255u));
    SetResidue(work_[i], "UNK");
  }

  Seed(false);
  Propagate(Protein::kRules, std::size(Protein::kRules));
  ProteinChains();
  CTerminalCaps();
  // Roles left on atoms that nothing placed are dropped; otherwise SideChains would start
  // templates from alpha carbons that have no residue number or chain.
  for (Record& r : work_)
    if (r.nameIndex == 0) r.roles = 0;
  SideChains();
  // The order decides the name: side chains that the templates did not claim become UNK, and then
  // whatever else is still attached to a chain becomes UNL.
  FloodFromNeighbours(Protein::ProlineN | Protein::TerminalProlineN | Protein::Alpha, "UNK");
  FloodFromNeighbours(0, "UNL");

  Seed(true);
  Propagate(Nucleic::kRules, std::size(Nucleic::kRules));
  NucleicChains();
  Bases();
  HeteroGroups();

  WriteResidues();
  // From here on the steps work on the molecule's atoms instead of the records, and each builds on
  // the one before: hydrogens copy the residue and name of their heavy atom, ordering needs the
  // residues, filling in names needs the order, and serial numbers come last to follow it.
  QZSetPDBHydrogenNamesForMolecule(mol_);
  QZOrderAtomsByResidue(mol_);
  NameRemaining();
  NumberSerials();
}

}  // namespace

void QZPerceiveResidues(QZMolBase& mol, unsigned keep) {
  Perception(mol, keep).Run();
}

}  // namespace QZChem
