#pragma once
// Element symbols as line notations (SMILES, SMARTS) write them: an upper-case letter
// and an optional lower-case letter ("C", "Cl", "Sc"). The SMILES and SMARTS parsers
// share this lookup and add their own rules on top (lower-case aromatic forms,
// hydrogen counts, which elements they accept).

namespace QZChem {

// The atomic number of the symbol made of the upper-case letter and the lower-case
// letter (pass 0 as the second letter for a one-letter symbol); 0 when no element
// of 1 to 118 has that symbol, or the letters are not in that case.
unsigned QZElementFromSymbolLetters(char upper, char lower);

// Reads the element symbol that starts the text, preferring the two-letter symbol
// over its one-letter prefix ("Cl" is chlorine, not carbon). Answers the atomic number
// and stores the symbol's length (1 or 2) in *length; answers 0 and stores 0 when no
// symbol starts there. The text must be zero-terminated; nothing past a terminator is read.
unsigned QZReadElementSymbol(const char* text, unsigned* length);

}  // namespace QZChem
