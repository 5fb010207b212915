#pragma once
// Chirality perception: which atoms can be tetrahedral stereocentres and which double
// bonds can carry cis/trans stereo. The answer is each atom's and bond's chiral mark
// (SetChiral); the configurations themselves come from readers and from coordinates
// (stereo_3d.h). The decision rests on symmetry classes: atoms the canonical ranking
// cannot tell apart share a class, and a centre with two neighbours of one class is no
// stereocentre.

#include "chem/model/atom.h"

namespace QZChem {

class QZMolBase;

// Sets the chiral mark of every atom and bond and the molecule's perceived flag 16
// (chirality); does nothing while that flag is set. Perceives aromaticity first (the
// default model) when it is not perceived, and ring membership when it is not.
//
// An atom is marked when it is sp3 by its graph, not hydrogen, not aromatic, has at least
// three connections (implicit hydrogens counted), at most one hydrogen (two or more only
// when an explicit isotopic hydrogen tells them apart), every neighbour in a class of its
// own, and, below fluorine, no double bond (sulfoxide sulfur and phosphorus oxide may
// carry one). A nitrogen of three connections with one hydrogen keeps its mark.
// A double bond is marked when it is not aromatic, each end has two or three
// connections, at most one hydrogen and no other multiple bond, an end with two other
// neighbours has them in different classes, and its smallest ring, if any, has more
// than seven atoms.
// With carbonOnly only carbon atoms can be marked. Answers true.
bool QZPerceiveChirality(QZMolBase& mol, bool carbonOnly = false);

// Stores every atom's symmetry class: its 1-based position at the head of its class in
// the canonical ranking without tie-breaking (isotopes told apart unless topological:
// then the graph only). Plain explicit hydrogens are folded into their neighbour and get
// class 0, unless loadImplicitOnly, which ranks every atom with its implicit hydrogens.
// False for a molecule without atoms, else true.
bool QZPerceiveSymmetryClasses(QZMolBase& mol, bool loadImplicitOnly = false, bool topological = false);

// The ring atoms whose configuration comes from their ring rather than from four
// different neighbours, such as the substituted carbons of a 1,4-disubstituted
// cyclohexane: unmarked carbon or phosphorus of four connections or sulfur of three, at
// most one hydrogen, two ring neighbours of one class and one or two other neighbours of
// different classes, with another such atom in the same ring system. Perceives
// chirality first. A new iterator in molecule order, owned by the caller (empty when
// there are none).
QZAtomIter* QZGetRingStereoAtoms(QZMolBase& mol);

}  // namespace QZChem
