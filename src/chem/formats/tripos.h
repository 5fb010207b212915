#pragma once
// Tripos atom and bond types, atom names and residue order, as the MOL2 format carries
// them. Types and names live on the molecule itself: an atom's type text and name, a
// bond's type text.
//
// Atom types are indices into QZTriposAtomTypeNames (0 to 43); index 0 ("Du") is the
// answer for every atom the rules cannot type. Degree and valence count implicit
// hydrogens; bond orders are the integer orders.

#include <array>
#include <string_view>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

inline constexpr unsigned QZTriposAtomTypeCount = 44;
extern const std::array<const char*, QZTriposAtomTypeCount> QZTriposAtomTypeNames;

// The index of the atom's Tripos type.
unsigned QZGetTriposAtomTypeIndex(const QZAtomBase& atom);
// Sets every atom's type text to the name of its index; true when no atom got "Du".
bool QZTriposAssignAtomTypes(QZMolBase& mol);
// Sets every bond's type text: "ar", "am", the order as one digit, or "du" for order 0.
void QZTriposAssignBondTypes(QZMolBase& mol);
// Names every atom by its element and a per-element counter (C1, C2, N1 ...); atoms
// without an element become Lp1, Lp2 ... (lone pairs) or Du1, Du2 ...
void QZTriposNameAtoms(QZMolBase& mol);
// The table index of a type name, letters compared without regard to case; 0 for "Du"
// and every text that is not a whole table name.
unsigned QZParseTriposAtomType(std::string_view text);
// A carbon with a positive charge, or a neutral one with a double bond to N+ and a
// single bond to a neutral N (guanidinium, amidinium).
bool QZTriposIsCationicCarbon(const QZAtomBase& atom);
// The implicit hydrogen count a MOL2 reader derives from the atom's type text and
// explicit valence.
unsigned QZTriposImplicitHCount(const QZAtomBase& atom);

// The residue order of MOL2 output: atoms with residue data first, then by model, chain
// (a chain of one blank last), residue number and insertion code.
bool QZTriposResidueLess(const QZAtomBase& a, const QZAtomBase& b);
// Stable-sorts the atoms under QZTriposResidueLess.
void QZTriposOrderAtomsByResidue(QZMolBase& mol);

// The element a MOL2 atom name stands for (Ca12 calcium, CA carbon, HE2 hydrogen, He1
// helium); 0 when the name gives none.
unsigned QZTriposElementFromAtomName(std::string_view name);

}  // namespace QZChem
