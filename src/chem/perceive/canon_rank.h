#pragma once
// Canonical atom ranking: every atom gets a rank decided by its own properties and the
// shape of the molecule graph, never by the order in which the atoms were made.
//
// The method is partition refinement. All ranked atoms start in one class; a class is
// sorted by a comparator and split wherever the comparator tells two atoms apart; a
// split makes the classes of the moved atoms' neighbours candidates for another split;
// this repeats until nothing changes. The comparators get finer in turn (atom invariants,
// sorted neighbour classes with bond codes, ring-neighbourhood profiles). Tie-breaking
// then splits one atom off the first tied class and refines again, until every class
// holds one atom.
//
// Ranking reads only stored properties (ring flags, aromaticity, stereo, implicit
// hydrogen counts, charges): the caller perceives what it needs first.
//
// A total order:     QZCanonRanking state(mol);  QZCanonLoadImplicitHCounts(state);
//                    state.AddAtomsInState();  QZCanonRankAtoms(state);
//                    state.ReleaseRingProfiles();  QZCanonBreakTies(state, QZCanonCompareNeighbours);
// Symmetry classes:  the same without the last two steps; atoms in one class are the
//                    ones the ranking cannot tell apart.

#include <cstdint>
#include <memory>
#include <vector>

#include "system/stack_array.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

// The flavor bits the ranking and the hydrogen step read (the SMILES writer's bits of
// the same values carry these meanings too). Only the low 13 bits carry meaning.
namespace CanonFlavor {
enum : std::uint32_t {
  DummyMapIndices = 0x4,  // atoms of atomic number 0 are told apart by map index
  StereoPresence = 0x8,   // atoms with tetrahedral stereo rank before atoms without
  MappedHydrogens = 0x20, // a hydrogen with a map index is never folded
  DummyNames = 0x100,     // atoms are told apart by name, the greater name first
  Meaningful = 0x1FFF,
};
}  // namespace CanonFlavor

// What a writer has decided about an atom (the atom record's writer state).
namespace CanonAtomState {
enum : std::uint8_t {
  Unvisited = 0,        // to be ranked and written
  Reached = 1,          // numbered by a writer's traversal
  FoldedHydrogen = 2,   // written as part of its neighbour's hydrogen count
  Written = 3,
  AttachmentPoint = 4,  // written as a label on its neighbour; still ranked
};
}  // namespace CanonAtomState

// Bond kinds before a writer's traversal (the bond record's kind). Only ordinary and
// attachment bonds count for ranking. A traversal stores there the index of the atom it
// crossed the bond from.
namespace CanonBondKind {
enum : std::int32_t {
  Ordinary = -1,
  FoldedHydrogen = -2,
  AttachmentPoint = -3,
};
}  // namespace CanonBondKind

inline constexpr std::uint32_t QZCanonNoDirection = 0xFFFFFFFFu;

// One per atom index. Plain data: the state zero-fills them.
struct QZCanonAtomRecord {
  // The ring profile when it has more than 2 entries (owned by the ranking state),
  // else null; its length, 0 while not computed.
  std::uint32_t* ringProfile;
  std::uint32_t ringProfileLength;
  // At the head of a class (its first atom in the order) the class size; 0 at the other
  // members.
  std::uint32_t classSize;
  // A writer's mark: 2 or 3 the tetrahedral mark to write, 8 stereo that depends on ties.
  std::int32_t writerMark;
  // The order position of the class head: the atom's rank, lower first.
  std::int32_t classPosition;
  std::int32_t visitNumber;  // a writer's traversal number, from 1
  std::uint8_t implicitHCount;
  std::uint8_t writerState;  // CanonAtomState
  bool refine;               // at a head: the class is to be sorted again
  // With StereoPresence: the atom ranks as one with tetrahedral stereo. The state sets it
  // for every atom with stereo stored; a writer clears it where it writes no mark.
  bool stereo;
  // Bonds whose record counts for ranking (wider than a byte: an atom may have many).
  std::uint32_t rankedBondCount;
};

// One per bond index. The state fills every byte with 0xFF: ordinary, never visited, no
// direction.
struct QZCanonBondRecord {
  std::int32_t visitNumber;  // a writer's traversal number, from 1; -1 never crossed
  std::int32_t kind;         // CanonBondKind, or the index of the atom it was crossed from
  std::uint32_t direction;   // cis/trans direction 1 or 2 from the begin atom; QZCanonNoDirection
};

// The ranking state: the molecule, one record per atom and bond index, and the order of
// the ranked atoms. Owns everything it holds; lives for one ranking (or one writing).
//
// Partition invariant, after every operation: the order is cut into consecutive
// classes; the head of each class holds the class size, the other members 0; every
// member's class position is the head's position; atoms not in the order have class
// position 0.
class QZCanonRanking {
 public:
  // Records for the molecule's atom and bond indices (GetMaxAtomIdx, GetMaxBondIdx),
  // atom records zeroed, bond records filled with 0xFF bytes; an empty order with room
  // for every atom. The flavor goes into the comparisons (CanonFlavor).
  explicit QZCanonRanking(const QZMolBase& mol, std::uint32_t flavor = 0);
  QZCanonRanking(const QZCanonRanking&) = delete;
  QZCanonRanking& operator=(const QZCanonRanking&) = delete;
  ~QZCanonRanking();

  const QZMolBase& Mol() const { return *mol_; }
  std::uint32_t NumAtomRecords() const { return numAtomRecords_; }
  std::uint32_t NumBondRecords() const { return numBondRecords_; }
  QZCanonAtomRecord& AtomRecord(const QZAtomBase& atom);
  const QZCanonAtomRecord& AtomRecord(const QZAtomBase& atom) const;
  QZCanonBondRecord& BondRecord(const QZBondBase& bond);
  const QZCanonBondRecord& BondRecord(const QZBondBase& bond) const;
  QZCanonAtomRecord* AtomRecords() { return atoms_.data(); }
  const QZCanonAtomRecord* AtomRecords() const { return atoms_.data(); }
  QZCanonBondRecord* BondRecords() { return bonds_.data(); }
  const QZCanonBondRecord* BondRecords() const { return bonds_.data(); }

  // The ranked atoms in their current order.
  QZAtomBase** Order() { return order_.data(); }
  QZAtomBase* const* Order() const { return order_.data(); }
  std::uint32_t NumOrdered() const { return numOrdered_; }
  // Appends an atom of the molecule to the order; false (nothing added) for an atom
  // whose index has no record or when every atom is already in the order.
  bool AddToOrder(QZAtomBase* atom);
  // Appends every atom whose writer state is in the mask (bit 1 << state), in the
  // molecule's atom order.
  void AddAtomsInState(unsigned stateMask = 1u << CanonAtomState::Unvisited);

  std::uint32_t flavor;
  // The stereo scratch of a writer's stereo stage: one byte per atom index while it
  // runs, empty otherwise.
  std::vector<std::uint8_t> stereoScratch;
  // A writer's: per bond index, 1 where the bond's stored cis/trans stereo is not written
  // (canonical text, where the molecule's symmetry makes it say nothing); may be shorter
  // than the bond records, empty when no bond is left out.
  std::vector<std::uint8_t> unwrittenBondStereo;
  // A writer traversal's next atom and bond visit numbers.
  std::int32_t nextAtomVisit = 1;
  std::int32_t nextBondVisit = 1;

  // Keeps a computed ring profile for the atom (a copy of length entries).
  void StoreRingProfile(const QZAtomBase& atom, const std::uint32_t* profile, std::uint32_t length);
  // Frees every stored ring profile and sets every profile length to 0, so a later ring
  // comparison computes them again.
  void ReleaseRingProfiles();

  // The molecule's bonds as the comparators read them, built on first use (the molecule
  // must not change while the state lives). One entry per live bond end.
  struct Neighbour {
    std::uint32_t atom;  // the neighbour's index
    std::uint32_t bond;  // the bond's index
    std::uint32_t code;  // QZCanonBondCode of the bond
    bool ringAtom;       // the neighbour is a ring atom
  };
  struct NeighbourSpan {
    const Neighbour* first;
    const Neighbour* last;
    const Neighbour* begin() const { return first; }
    const Neighbour* end() const { return last; }
  };
  NeighbourSpan Neighbours(std::uint32_t atomIdx);
  // Whether the bond's record kind counts for ranking (ordinary or attachment point).
  bool IsRanked(const Neighbour& n) const;
  // The molecule is a reaction (as it was when the state was made).
  bool IsRxn() const { return isRxn_; }

  // Working memory of the refinement steps (defined beside them), kept for the state's
  // life so that the steps of one ranking reuse it.
  struct RefineScratch;
  RefineScratch& Scratch();

 private:
  void BuildNeighbours();

  const QZMolBase* mol_;
  std::uint32_t numAtomRecords_;
  std::uint32_t numBondRecords_;
  std::uint32_t numOrdered_ = 0;
  bool isRxn_;
  QZSystem::QZStackArray<QZCanonAtomRecord> atoms_;
  QZSystem::QZStackArray<QZCanonBondRecord> bonds_;
  QZSystem::QZStackArray<QZAtomBase*> order_;
  // Blocks of stored ring profiles; the last one is filled up to profileBlockUsed_.
  static constexpr std::uint32_t kProfileBlockEntries = 4096;
  std::vector<std::unique_ptr<std::uint32_t[]>> profiles_;
  std::uint32_t profileBlockSize_ = 0;
  std::uint32_t profileBlockUsed_ = 0;
  bool neighboursBuilt_ = false;
  std::vector<std::uint32_t> neighbourStart_;  // per atom index, and one past the last
  std::vector<Neighbour> neighbours_;
  std::unique_ptr<RefineScratch> scratch_;
};

// The comparators' shape: negative puts a first (lower rank), positive b, 0 ties.
using QZCanonComparator = int (*)(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);

// The bond code of neighbour signatures and traversal choices: 3 for an aromatic bond,
// twice the order otherwise.
unsigned QZCanonBondCode(const QZBondBase& bond);
// The rank of a reaction role: none 0, reactant 1, agent 2, role 4 3, product and every
// other role 4.
unsigned QZReactionRoleRank(unsigned role);

// Every atom's implicit hydrogen count into its record (at most 255).
void QZCanonLoadImplicitHCounts(QZCanonRanking& state);
// The atom's bonds whose record kind counts for ranking (ordinary or attachment point).
unsigned QZCanonCountRankedBonds(QZCanonRanking& state, const QZAtomBase& atom);
// Every atom of the order into one class; every record's class data cleared.
void QZCanonResetPartition(QZCanonRanking& state);
// Sorts order[start, start + size) stably and cuts it into classes of equal atoms.
void QZCanonSortClass(QZCanonRanking& state, std::uint32_t start, std::uint32_t size, QZCanonComparator compare);
// Sorts the flagged classes until no class changes; with propagate a split flags the
// classes of the moved atoms' neighbours.
void QZCanonRefine(QZCanonRanking& state, bool propagate, QZCanonComparator compare);
// Splits the last atom off the first tied class and refines, until every class holds one
// atom; the class positions are then 0, 1, 2, ...
void QZCanonBreakTies(QZCanonRanking& state, QZCanonComparator compare);
// Every atom's ranked bond count (QZCanonCountRankedBonds) into its record.
void QZCanonStoreRankedBondCounts(QZCanonRanking& state);
// Sets the refine flag of every class of two or more atoms.
void QZCanonFlagTiedClasses(QZCanonRanking& state);
// Whether every class of the order holds one atom.
bool QZCanonAllSingletons(const QZCanonRanking& state);

// Ranking without tie-breaking: atom invariants, then neighbour signatures, then ring
// profiles. The isotope variant tells isotopes apart; the topological variant uses graph
// invariants and aromatic/non-aromatic bond codes only.
void QZCanonRankAtoms(QZCanonRanking& state);
void QZCanonRankAtomsWithIsotopes(QZCanonRanking& state);
void QZCanonRankAtomsTopological(QZCanonRanking& state);

// Comparators. Atom invariants in order: reaction role (reactions only), atomic number,
// map index (two atoms of atomic number 0 when the flavor is 0 or has DummyMapIndices),
// ranked bond count, ring atoms first, aromatic first, stereo first (StereoPresence),
// more implicit hydrogens first, lower charge first, greater name first (DummyNames).
int QZCanonCompareAtoms(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);
// The same, then the lower mass number first.
int QZCanonCompareAtomsWithIsotopes(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);
// Atomic number, heavy degree, ranked bonds, ring first, aromatic first.
int QZCanonCompareAtomTopology(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);
// The sorted (neighbour class position, bond code) pairs over the ranked bonds: the
// first differing pair decides, the lower position first, then the higher code first.
int QZCanonCompareNeighbours(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);
// The same with bond codes 3 (aromatic) and 2 only.
int QZCanonCompareNeighboursAromatic(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);
// The neighbour signature, then, for ring atoms, the ring profiles: the shorter first;
// then entries 2, 3, ... the smaller first; then the smaller ring first.
int QZCanonCompareNeighboursAndRings(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);
int QZCanonCompareNeighboursAromaticAndRings(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);

// The atom's ring profile from a breadth-first search that expands ring atoms only:
// entry k (k >= 1) the number of atoms k bonds away that the search reaches, entry 0 the
// smallest ring closed by the search (startValue when none). profile needs room for one
// entry per atom index; answers the number of entries.
std::uint32_t QZCanonRingProfile(QZCanonRanking& state, const QZAtomBase& atom, std::uint32_t* profile,
                                 std::uint32_t startValue);

// Puts the molecule's atoms into canonical order (QZMolBase::OrderAtoms): ranked with
// flavor 0 and the atoms' implicit hydrogen counts, ties broken. Molecules of 0 or 1 atom
// are left alone.
void QZCanonicalizeAtomOrder(QZMolBase& mol);

}  // namespace QZChem
