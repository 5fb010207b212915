#pragma once
// The standard PDB residue names and four-character atom names, numbered by small
// indices that the residue perception, atom ordering and the writers work with. Index 0
// means "not a standard name". The tables are compiled in and constant.
//
// Residue names are three characters with PDB's leading blanks ("  A", " DA"); atom
// names are the four characters of PDB columns 13-16, a one-letter element right-
// justified in the first two (" CA " is an alpha carbon, "CA  " calcium).

#include <string_view>

namespace QZChem {

class QZAtomBase;
class QZResidue;

// The residue index of a name; 0 when it is not a standard name. Only the first three
// characters count, and a fourth must be a blank (or absent). Case-sensitive.
unsigned QZGetResidueIndex(const char* name);
unsigned QZGetResidueIndex(std::string_view name);
unsigned QZGetResidueIndex(const QZResidue& residue);
// The index of the name of the atom's residue (the default residue for an atom without).
unsigned QZGetResidueIndex(const QZAtomBase& atom);

// The three-character name of a residue index; null for 0, the unnamed indices, 118 and
// every index above 128 (those names are recognised but never produced).
const char* QZGetResidueName(unsigned index);

// The one-letter amino-acid code of a residue index; '\0' when it has none.
char QZGetAminoAcidOneLetterCode(unsigned index);

// Residue indices 1-20 and 22-31: the standard amino acids, ASX, GLX and the
// protonation variants ASH to HIP.
bool QZIsAminoAcid(unsigned index);
bool QZIsAminoAcid(const QZResidue& residue);

// The atom index of a four-character atom name, also accepting the common variant
// spellings (sugar "*" primes, digit-first hydrogen names, deuterium names); 0 when the
// name is not recognised. Only the first four characters count; case-sensitive.
unsigned QZGetPDBAtomIndex(const char* name);
unsigned QZGetPDBAtomIndex(std::string_view name);
// The index of the atom's name.
unsigned QZGetPDBAtomIndex(const QZAtomBase& atom);

// The four-character name of an atom index; null for 0, the unnamed indices and every
// index above 158.
const char* QZGetPDBAtomName(unsigned index);

}  // namespace QZChem
