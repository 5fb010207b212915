#pragma once
// The SMILES writer's ranking stage. A canonical SMILES with stereo must be the same text
// whichever of several equivalent atoms the writer starts from or branches to first;
// when tied atoms carry tetrahedral stereo or end stereo double bonds, how the tie is
// broken can flip the marks written. This stage refines the canonical ranking further by
// the stereo parities themselves and answers whether some stereo still depends on how
// ties are broken; it also compares two candidate output orders for the writer's search
// of a stereo-stable order (smiles_writer_state.h, ChooseStereoTraversal).

#include <cstdint>
#include <span>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZCanonRanking;
class QZMolBase;
struct QZSmilesWriter;

// Ranks the writer's order (filled with the atoms to write) for canonical SMILES under
// the flavor: atom invariants (isotopes with Isotopes), neighbour signatures and ring
// profiles, then, when the flavor asks for stereo the molecule has, cis/trans and
// tetrahedral parities. True when nothing stereo depends on the remaining ties; false
// when some stereo double bond or stereo atom does (such atoms get writer mark 8).
bool QZCanonRankForSmiles(QZSmilesWriter& writer, std::uint32_t flavor);

// Comparators of the canonical-ranking shape. The neighbour signature first; then atoms
// with tetrahedral stereo before atoms without, and between two, the one whose stereo
// for its rank-sorted neighbours is 2 first (a tie when either has two neighbours of one
// class). The bond variant does the same with the first stereo double bond of each atom
// and its cis/trans value for the highest-ranked substituent at each end (3 first).
int QZCanonCompareAtomStereo(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);
int QZCanonCompareBondStereo(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);

// Appends the atom's neighbours (hydrogens included) to out in iteration order, marking
// the class position of each non-hydrogen neighbour in scratch (one byte per atom index,
// clear on entry). False as soon as two non-hydrogen neighbours share a class; the marks
// made are cleared again in either case.
bool QZCanonCollectStereoNeighbours(const QZCanonRanking& state, const QZAtomBase& atom,
                                    std::vector<QZAtomBase*>& out, std::uint8_t* scratch);
// Sort order of stereo neighbours: non-hydrogens before hydrogens, hydrogens written as
// atoms before folded ones, then the greater class position first. True when first goes
// before second.
bool QZCanonCompareNeighbourRank(const QZCanonRanking& state, const QZAtomBase* first, const QZAtomBase* second);
// The highest-ranked non-hydrogen substituent at each end of the double bond (begin end
// first) into out; false when an end has none or two of the highest class.
bool QZCanonPickBondStereoNeighbours(const QZBondBase& bond, const QZCanonRanking& state,
                                     std::vector<QZAtomBase*>& out);
// Whether some stereo double bond depends on tie-breaking: an end with two substituents
// of one class, or two stereo double bonds between the same two classes.
bool QZCanonHasAmbiguousBondStereo(const QZSmilesWriter& writer);
// Gives writer mark 8 to every stereo atom with two neighbours of one class or two
// folded (unranked) hydrogens; answers how many.
unsigned QZCanonMarkAmbiguousStereoAtoms(QZSmilesWriter& writer);

// Canonical text shows stereo only where it tells molecules apart. After
// QZCanonRankForSmiles: a stereo atom with two neighbours of one class, or a stereo double
// bond with two substituents of one class at an end, says nothing when swapping those two
// moves no other written stereo (the molecule's symmetry then turns its configuration
// into the other one): C[C@H](CC)CC is CC(CC)CC, a spiro centre between two symmetric
// rings has no configuration. Stereo that the swap does touch stays (ring stereo such as
// cis-1,4-dimethylcyclohexane or decalin, cages). Whether the swap touches an atom is
// told by refining the classes with one of the two set apart. Such atoms lose the
// ranking's stereo flag and writer mark, such bonds go into unwrittenBondStereo, and
// hasAtomStereo and hasBondStereo are brought up to date. True when anything was left
// out: the caller ranks again, since the ranking read the stereo.
bool QZCanonLeaveOutSymmetricStereo(QZSmilesWriter& writer);

// Whether the component (numbered as QZDetermineComponents numbers it, parts indexed by
// atom index) holds an atom with tetrahedral stereo or a bond with cis/trans stereo.
bool QZComponentHasStereo(const QZMolBase& mol, unsigned component, const unsigned* parts);

// The comparison of two candidate output orders (arrays of atoms ending at their size or
// at a null entry) of one writer, with scratch kept between calls. Preferred is, in turn:
// the order whose first differing atom ranks lower; at an atom with writer mark 8, the
// order giving it tetrahedral value 2 for its neighbours in order; at a stereo double
// bond, the order giving it value 3 for the first-placed substituents; then the order
// whose atoms have fewer, then earlier, neighbours placed before them.
class QZSmilesOrderComparison {
 public:
  explicit QZSmilesOrderComparison(const QZSmilesWriter& writer);
  // True when q is preferred to p; false for two orders of the same atoms in the same
  // positions.
  bool operator()(std::span<QZAtomBase* const> p, std::span<QZAtomBase* const> q);

 private:
  // Where each atom stands in one order: per atom index its first position, per position
  // the next position of the same atom (an order may hold an atom twice).
  struct Positions {
    std::span<QZAtomBase* const> order;
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> next;
    void Build(std::span<QZAtomBase* const> atoms);
    void Clear();
    // The positions of the neighbours of atom, ascending, below limit.
    void Adjacent(const QZSmilesWriter& writer, const QZAtomBase& atom, std::int32_t limit,
                  std::vector<std::int32_t>& out) const;
    // The smallest position of a neighbour of atom other than other; -1 when none.
    std::int32_t FirstAdjacent(const QZSmilesWriter& writer, const QZAtomBase& atom, const QZAtomBase* other) const;
  };

  int CompareAtomStereo(std::size_t length);
  int CompareBondStereo(std::size_t length);
  int CompareAdjacency(std::size_t length);
  unsigned AtomStereoAt(const Positions& side, std::int32_t position);
  unsigned BondStereo(const Positions& side, const QZBondBase& bond) const;

  const QZSmilesWriter& writer_;
  Positions p_, q_;
  std::vector<const QZBondBase*> stereoBonds_;  // double bonds with cis/trans stereo
  std::vector<std::int32_t> listP_, listQ_;
  std::vector<QZAtomBase*> atoms_;
};

// A single comparison with scratch of its own.
bool QZCompareSmilesOrders(const QZSmilesWriter& writer, std::span<QZAtomBase* const> p,
                           std::span<QZAtomBase* const> q);

}  // namespace QZChem
