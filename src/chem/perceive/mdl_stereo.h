#pragma once
// MDL stereo: the chiral flag with stereo groups, atom parities, tetrahedral stereo from
// parities and from wedge and hash marks drawn on a 2D layout, the choice of marks that
// depict a molecule's stereo, and MDL stereo groups.
//
// Atom stereo is the model's (atom.h): Right over an order of neighbours means that,
// with the last one pointing away from the viewer (for three neighbours, the implicit
// hydrogen or lone pair there), the others run clockwise. MDL parity 1 is Right and 2
// is Left over the neighbours ordered by number, hydrogens last. Marks are those of
// model/mdl_bond_stereo_marks.h; a Hash or Wedge counts for its bond's begin atom only.
//
// Messages name an atom by its index plus 1 and the molecule by its title.

#include <vector>

#include "chem/model/atom.h"

namespace QZChem {

class QZMolBase;

// The chiral flag, 0 or 1: the "MDLParity" flag when the molecule carries it or has no
// MDL stereo group; otherwise 0 for exactly one racemic group beside no absolute and no
// relative group, and 1 in every other case.
unsigned QZMDLGetChiralFlag(const QZMolBase& mol);

// The atoms of the MDL stereo groups (each once, in group order; an atom met in a second
// group gives the warning "Overlapping stereo collection basis found: %s"), and, in atom
// order, the atoms with tetrahedral stereo in no group: by parity those whose
// "MDLAtomParity" is 1 or 2, else those with stereo over their bond order. True when
// either list is not empty.
bool QZMDLCollectStereoGroupAtoms(const QZMolBase& mol, bool byParity, std::vector<QZAtomBase*>& grouped,
                                  std::vector<QZAtomBase*>& ungrouped);
// Puts the ungrouped stereo atoms into one new group, absolute when the chiral flag is 1,
// else racemic; "Cannot create stereo group!" when the molecule refuses. True when a
// group was made.
bool QZMDLCreateStereoGroup(QZMolBase& mol, bool byParity);

// Whether a writer must compute parities: no chiral flag; else no atom with a non-zero
// parity and either a Hash or Wedge mark somewhere or 3D coordinates.
bool QZMDLNeedsAtomParity(const QZMolBase& mol);
// Perceives chirality and stores every atom's parity: 1 or 2 from its stereo, else 3 for
// a stereocentre and 0 for others. Flags the molecule chiral when some parity is non-zero
// and it has no flag yet; flags it not chiral when every parity is 0. True.
bool QZMDLAssignAtomParity(QZMolBase& mol);

// Tetrahedral stereo from parities 1 and 2 on atoms of three or four neighbours; marks
// atom stereo perceived and answers that result.
bool QZMDLAtomStereoFromParity(QZMolBase& mol);
// Tetrahedral stereo of every begin atom of a Hash or Wedge mark from the marks around it
// and the 2D layout. Without repair, atoms that have stereo already keep it; with repair,
// rings are perceived first and centres whose marks look misplaced get their marks
// chosen anew. Marks atom stereo perceived; true.
bool QZMDLAtomStereoFromWedges(QZMolBase& mol, bool repair);

// Replaces every Hash and Wedge mark by marks that depict the molecule's tetrahedral
// stereo on its 2D layout (Wavy and DoubleEither marks stay). True when a mark was set.
bool QZMDLPerceiveBondStereo(QZMolBase& mol);
// Marks for one centre of three or four neighbours with tetrahedral stereo. With
// replace, the centre's own marks are removed first and put back when no mark can be
// placed. The caller's name (default "QZMDLPerceiveBondStereoOfStereocenter") goes into
// the warning "%s bond between atoms is not found". True when marks were set (or, with
// replace, removed from a centre whose stereo is unset).
bool QZMDLPerceiveBondStereoOfStereocenter(QZAtomBase& centre, bool replace, const char* caller = nullptr);

// The centre's three or four neighbours in clockwise order as drawn in the xy plane, the
// first of its bond order first; other atoms get their neighbours in bond order.
std::vector<QZAtomBase*> QZMDLSortNeighboursClockwise(const QZAtomBase& centre);
// How well the bond from the centre to the neighbour shows the centre's stereo as a
// mark: 0 for a bond that cannot carry it, higher for a better one.
unsigned QZMDLWedgeScore(const QZAtomBase& centre, const QZAtomBase& neighbour);

}  // namespace QZChem
