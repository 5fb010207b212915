#pragma once
// The SMILES writer's tokens: atoms (a bare organic-subset symbol or a bracket atom) and
// the bond symbol written before an atom or a ring-closure digit. Both append to the
// text; what they write depends on the flavor bits (smiles_flavor.h).

#include <cstdint>
#include <string>

namespace QZChem {

class QZAtomBase;
class QZBondBase;

// The atom's token with the given hydrogen count and tetrahedral mark (2 "@@", 3 "@",
// anything else none; an atom with two or more hydrogens gets no mark). An atom of
// atomic number 0 is "[R<map>]" with RGroups and a map index, "[<name>]" with
// DummyAtomNames and a name, else "*"; an element without a symbol is "[#<number>]".
// Brackets are left off only for an organic-subset atom at one of its normal valences
// with the hydrogens that make it up (and no hydrogens under BracketHydrogens).
void QZWriteSmilesAtom(std::string& out, const QZAtomBase& atom, unsigned hydrogens, std::int32_t mark,
                       std::uint32_t flavor);

// Whether an atom may be written as its bare symbol at valence v with h hydrogens: the
// hydrogens a reader gives a bare symbol back are then exactly h. Atomic number 0 ("*")
// takes none; B, C, N, O, P, S and the halogens F, Cl, Br, I their rules by valence;
// every other element (hydrogen included) needs brackets. Aromatic N and P with
// hydrogens need them at valence 3 too. The binary connection table writes bare
// symbols by the same rule.
bool QZSmilesBareAtomAllowed(unsigned atomicNum, unsigned v, unsigned h, bool aromatic);

// The bond's symbol, at most one character: a direction (1 "\", 2 "/", as seen from the
// atom that writes it) wins over everything; an aromatic bond is ":" only with
// ExplicitBonds (Kekule writes it by its order); "=", "#", "$" for orders 2 to 4; a
// single bond is "-" with ExplicitBonds, or between two aromatic atoms when the bond is
// in a ring or neither atom is.
void QZWriteSmilesBond(std::string& out, const QZBondBase& bond, int direction, std::uint32_t flavor);

}  // namespace QZChem
