#pragma once
// Cis/trans direction marks of the SMILES writer. Once the traversal has numbered atoms
// and bonds, each writable stereo double bond gets direction codes on the single bonds
// around it (the bond records' direction: 1 written "\", 2 written "/", as seen from the
// bond's begin atom), so that the marks describe its configuration and neighbouring
// double bonds that share a single bond agree.
//
// A stereo double bond gets marks when both ends have a single bond besides it, neither
// end has more than three neighbours, and it is not in a ring of seven atoms or fewer. Bonds whose marks are fixed from both sides before they are
// reached are reported ("bond stereochemistry may be assigned incorrectly ...").

#include <cstdint>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZCanonRanking;

// One direction pass over a numbered molecule: the atoms and bonds its walks have
// visited, and per bond with a direction the free choice that direction follows from.
// Marks that follow from one choice can be flipped together without changing what they
// say, so a double bond reached with marks at both ends that follow from two different
// choices and disagree is mended by flipping one of the two.
class QZBondDirectionPass {
 public:
  explicit QZBondDirectionPass(QZCanonRanking& state);
  bool Visited(const QZAtomBase& atom) const;

 private:
  friend bool QZAssignBondDirectionsFrom(QZBondDirectionPass& pass, const QZAtomBase& atom);

  bool Walk(const QZAtomBase& atom);
  bool Direct(const QZBondBase& doubleBond);
  // Every marked bond at the double bond's ends (but itself) follows from the choice.
  void Record(const QZBondBase& doubleBond, std::uint32_t choice);
  // The marks of choice `from` follow from `to` from now on, flipped when asked.
  void Merge(std::uint32_t from, std::uint32_t to, bool flip);

  QZCanonRanking& state_;
  std::vector<std::uint8_t> atomVisited_;
  std::vector<std::uint8_t> bondVisited_;
  std::vector<std::uint32_t> choice_;  // per bond index; 0 none
  std::uint32_t nextChoice_ = 1;
};

// Whether the writer describes the bond's stored cis/trans configuration with marks: a
// stereo double bond that gets marks (see above). The ranking, the order search and the
// direction pass all go by this, so stereo no mark shows does not order the text.
bool QZSmilesWritesBondStereo(const QZBondBase& bond);
// The same within one writing: not for a bond the ranking state leaves out
// (QZCanonRanking::unwrittenBondStereo).
bool QZSmilesWritesBondStereo(const QZCanonRanking& state, const QZBondBase& bond);

// Walks depth-first from the atom over bonds not yet walked (by bond visit number, bonds
// never crossed by the traversal first) and gives the stereo double bonds met their
// directions. False when the walk stopped below this atom without choosing a direction
// (the bond that led there then loses its direction).
bool QZAssignBondDirectionsFrom(QZBondDirectionPass& pass, const QZAtomBase& atom);

// The atom's bond other than the double bond that already has a direction and leads to
// the neighbour of greatest class position (the first of equals); null when none has.
const QZBondBase* QZFindDirectionalBond(const QZCanonRanking& state, const QZAtomBase& atom,
                                        const QZBondBase& doubleBond);
// With no direction at either end: the single bonds of end x (bonds to hydrogens written
// implicitly left out) get 1 (the one the traversal crossed first) and 2, seen from x.
// Answers the bond that got 1, or null when x has no such bond.
const QZBondBase* QZStartBondDirections(QZCanonRanking& state, const QZBondBase& doubleBond, const QZAtomBase& x);
// The other bonds of x but the double bond get the direction opposite to the reference
// bond's, seen from x.
void QZCompleteBondDirections(QZCanonRanking& state, const QZBondBase& reference, const QZBondBase& doubleBond,
                              const QZAtomBase& x);
// The bonds of the other end y but the double bond get their directions from the
// reference bond at the first end and the stored cis/trans value.
void QZPropagateBondDirections(QZCanonRanking& state, const QZBondBase& reference, const QZBondBase& doubleBond,
                               const QZAtomBase& y);

}  // namespace QZChem
