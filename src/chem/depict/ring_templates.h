#pragma once
// Built-in ring templates: ready-made 2D layouts of ring systems that regular polygons
// draw badly (bridged, caged and crowded systems) or that the drawing relies on.
//
// A template is found by the canonical SMILES of the ring system after normalisation:
// only the ring system's atoms, single bonds (a cis/trans ring double bond of a ring
// larger than 7 may stay for a stereo key), and the element classes C (carbon),
// N (N, P, As), O (O, S, Se, Te) and Fe (everything else). The look-up makes the key
// less specific step by step (nitrogen to carbon, then all atoms to carbon) until it
// hits. The template's coordinates are given in the canonical atom order of the
// normalised ring system, in units of a standard bond.
//
// Functions here change the molecule they are given: call them on a copy of the ring
// system, never on the molecule being drawn.

#include <string>
#include <string_view>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The template of the ring system, or -1. Normalises the molecule step by step and
// leaves in smiles the key of the last look-up (the hit, or the most general key tried).
int QZFindRingTemplate(QZMolBase& mol, std::string& smiles);

// The index of the key in the table, or -1 (binary search in byte order).
int QZLookupRingTemplate(std::string_view smiles);

// Reorders the molecule's atoms canonically and gives them the template's coordinates.
// sources maps a copy atom's map index to the atom it was copied from (null entries are
// allowed); with substituents on a template that says where they go, the automorphism
// that puts them there is chosen and each atom's integer type is set to the template's
// inside-the-smaller-angle bit.
void QZApplyRingTemplate(QZMolBase& mol, int index, const QZAtomBase* const* sources);

// Normalisation steps over a whole molecule.
// Bonds lose their aromatic flag and become single, except a cis/trans bond whose
// smallest ring has more than 7 atoms; true when such a bond was kept.
bool QZNormalizeRingSystemBonds(QZMolBase& mol);
// Atoms lose aromaticity, charge and isotope and take their element class with the
// implicit hydrogens of that class; true when some atom is not carbon.
bool QZNormalizeRingSystemAtoms(QZMolBase& mol);
// Nitrogen becomes carbon; true when some atom is neither carbon nor nitrogen.
bool QZNitrogenToCarbon(QZMolBase& mol);
// Every atom becomes carbon; false.
bool QZAllAtomsToCarbon(QZMolBase& mol);
// Double bonds become single, each end gaining one implicit hydrogen.
void QZSaturateDoubleBonds(QZMolBase& mol);
// The atom's number of double bonds.
unsigned QZCountDoubleBonds(const QZAtomBase& atom);

}  // namespace QZChem
