#pragma once
// Bond orders from 3D geometry.
//
// QZAssignBondOrdersFromGeometry turns a 3D molecule whose bonds have order 1 (as
// QZDetermineConnectivity leaves them) into one with double and triple bonds, aromatic
// five- and six-membered rings and a few charges and implicit hydrogens, from the
// elements, the connectivity, bond angles, ring planarity, bond lengths and, for
// proteins, residue and atom names. It reads the stored in-ring flags: perceive rings
// first (QZAssignRingFlags). In order:
//   - every atom gets a geometry class from the mean angle between its bonds (linear,
//     trigonal, tetrahedral; fewer than two bonds apart); atoms of flat five- and
//     six-membered rings and not of proline rings become trigonal, backbone N and CA of
//     amino acids tetrahedral;
//   - rules by element settle nitriles, cumulenes, carbonyls of acids, esters and
//     amides, thiocarbonyls, amidines, oximes, azo and azide groups, nitro, sulfonyl,
//     sulfonamide, phosphoryl and halogen oxide groups; the other atoms stay open for a
//     multiple bond when their geometry allows one;
//   - rings of trigonal atoms whose electron count is (or can be made) 4n + 2 become
//     aromatic, a missing N-H or a charge being added where the count asks for it;
//   - the remaining double bonds: exocyclic ones to ring atoms, ring bonds by the
//     Kekulé search, terminal partners of trigonal atoms and open pairs by length.
// Bonds no rule reaches keep order 1.

#include <cstdint>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

void QZAssignBondOrdersFromGeometry(QZMolBase& mol);

// The class of an atom of a ring under test, which fixes the electrons it gives the
// ring (in brackets). Implicit hydrogens count as single bonds, order 0 as 1; more than
// one implicit hydrogen, more than three bonds, another order, element or charge give
// None.
enum class QZRingAtomKind : int {
  None = -1,                    // the ring cannot be handled
  Chalcogen = 0,                // O, S, Se, Te with two single bonds (2)
  Carbon = 1,                   // C, otherwise (1)
  CarbonSingleToChalcogen = 2,  // C with three single bonds, the last exocyclic one to
                                // an O, S or Se of one bond (1)
  CarbonDoubleToChalcogen = 3,  // C with an exocyclic double bond to O, S or Se (0)
  PyridineNitrogen = 4,         // N+, or N with one single bond, or N with two single
                                // and one double bond (1)
  OpenNitrogen = 5,             // N with two single bonds (1); may take an N-H
  PyrroleNitrogen = 6,          // N with three single bonds (2)
  NitrogenSingleToOxygen = 7,   // N with three single bonds, the last exocyclic one to
                                // an O of one bond (2)
  CarbonSingleToCarbon = 8,     // C with three single bonds, the last exocyclic one to
                                // a C (1)
  NitrogenDoubleToOxygen = 10,  // N with an exocyclic double bond to O (1)
};

QZRingAtomKind QZClassifyRingAtom(const QZAtomBase& atom);
// The atom's class as its number (-1 for None).
int QZRingAtomClass(const QZAtomBase& atom);

// Whether a bond of squared length dist2 between a and b may be double: C-C below
// 1.38 A, C-O 1.28, C-S 1.70, N-N 1.32, N-O 1.31 (for a nitrogen of one bond, or of two
// bonds each to an O or to a C whose other neighbours are C or H), O-O 1.30, P-S 2.00.
// Never for C-N or any other pair.
bool QZBondLengthAllowsDouble(const QZAtomBase& a, const QZAtomBase& b, double dist2);

// The ring handler of QZAssignBondOrdersFromGeometry for one ring of 5 or 6 atoms, bond
// i joining ring[i] and ring[i + 1] (modulo n); open holds a byte per atom index, 1
// while the atom may still take a multiple bond. Classifies the atoms, adds the
// hydrogen, charge or exocyclic double bond that brings the electron count to 4n + 2
// and then flags the ring aromatic; a para-quinone gets its two exocyclic double bonds.
void QZAssignRingBondOrders(QZMolBase& mol, const std::vector<QZAtomBase*>& ring,
                            const std::vector<QZBondBase*>& bonds, std::uint8_t* open);

}  // namespace QZChem
