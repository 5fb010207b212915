#pragma once
// The element of an atom read from a PDB ATOM or HETATM line, from its element columns
// (77-78), its atom name (columns 13-16) and its residue name (columns 18-20). The name is
// always guessed from; the element columns win unless the residue is one whose atom names
// are trusted more. Residue-name sets and two tables of residue-specific atom names settle
// the names that mislead (calcium against C-alpha, mercury against hydrogen, chlorine
// against carbon, deuterium against dysprosium). Lone pairs ("LP1", " LP2") are element
// 0, not phosphorus.

#include <string_view>

namespace QZChem {

class QZAtomBase;

struct QZPDBElementGuess {
  unsigned atomicNum = 0;
  unsigned isotope = 0;  // 2 for deuterium, 3 for tritium, else 0
};

// The element of the line (its tabs already expanded); never fails.
QZPDBElementGuess QZGuessPDBElement(std::string_view line);
// Sets the guessed atomic number (also 0) and, for deuterium and tritium, the isotope.
void QZGuessPDBElement(std::string_view line, QZAtomBase& atom);

// Residue-name sets, each of three-character names (blanks included).
bool QZIsPDBAminoAcidResidueName(std::string_view name);
bool QZIsPDBNucleotideResidueName(std::string_view name);
// Residues whose atom names carry the element letter in column 14 after a prefix.
bool QZIsPDBSecondLetterResidue(std::string_view name);
// Residues in which the guess from the atom name wins over the element columns.
bool QZIsPDBNameGuessResidue(std::string_view name);

// The residue-specific atomic number for a name with a blank column 13, or 0.
unsigned QZPDBBlankFirstElementException(std::string_view line);
// The residue-specific atomic number for the name-exception residues, or 0.
unsigned QZPDBNameFirstElementException(std::string_view line);

}  // namespace QZChem
