#pragma once
// The periodic table the molecule model and the formats share: names for the atomic
// numbers, element symbols and the reverse lookups from symbol text, average atomic
// weights, the mass number of the most abundant isotope, covalent radii, and the
// halogens and metals, for atomic numbers 0 to 118 (row 0 is "no element": wildcard
// atoms and atoms without an element).

namespace QZChem {

inline constexpr unsigned QZMaxAtomicNum = 118;

// Atomic numbers by symbol, for code that names an element: QZElement::C is 6. The
// names run in the order of the table, H = 1 to Og = QZMaxAtomicNum.
namespace QZElement {
enum : unsigned {
  H = 1, He, Li, Be, B, C, N, O, F, Ne, Na, Mg, Al, Si, P, S, Cl, Ar, K, Ca, Sc, Ti, V, Cr, Mn, Fe,
  Co, Ni, Cu, Zn, Ga, Ge, As, Se, Br, Kr, Rb, Sr, Y, Zr, Nb, Mo, Tc, Ru, Rh, Pd, Ag, Cd, In, Sn, Sb,
  Te, I, Xe, Cs, Ba, La, Ce, Pr, Nd, Pm, Sm, Eu, Gd, Tb, Dy, Ho, Er, Tm, Yb, Lu, Hf, Ta, W, Re, Os,
  Ir, Pt, Au, Hg, Tl, Pb, Bi, Po, At, Rn, Fr, Ra, Ac, Th, Pa, U, Np, Pu, Am, Cm, Bk, Cf, Es, Fm, Md,
  No, Lr, Rf, Db, Sg, Bh, Hs, Mt, Ds, Rg, Cn, Nh, Fl, Mc, Lv, Ts, Og,
};
}  // namespace QZElement
static_assert(QZElement::Og == QZMaxAtomicNum);

// The symbol ("C", "Cl"); the empty text for 0 and for numbers beyond the table. The
// text is owned by the table.
const char* QZGetAtomicSymbol(unsigned atomicNum);
// The standard atomic weight in daltons (for elements without a stable isotope, the
// mass number of a long-lived one); 0.0 beyond the table.
double QZGetAverageWeight(unsigned atomicNum);
// The mass number of the most abundant (or a long-lived) isotope; 0 beyond the table.
unsigned QZGetMostAbundantMass(unsigned atomicNum);
// The covalent radius in angstroms used for bond perception; 0.0 beyond the table.
double QZGetCovalentRadius(unsigned atomicNum);

// The atomic number of the symbol at the start of the text, after leading blanks; the
// symbol ends at the end of the text or at a blank. Letter case is ignored. D and T read
// as hydrogen; three-letter systematic symbols (Uuo, Ube) give 100 to 129. Anything else,
// a null text included, gives 0.
unsigned QZGetAtomicNumFromSymbol(const char* text);

// Symbols as line notations (SMILES, SMARTS) write them: an upper-case letter and an
// optional lower-case letter, letter case exact. The notations add their own rules on top
// (lower-case aromatic forms, hydrogen counts, which elements they accept).

// The atomic number of the symbol made of the upper-case letter and the lower-case letter
// (pass 0 as the second letter for a one-letter symbol); 0 when no element of 1 to 118
// has that symbol, or the letters are not in that case.
unsigned QZElementFromSymbolLetters(char upper, char lower);

// Reads the element symbol that starts the text, preferring the two-letter symbol over
// its one-letter prefix ("Cl" is chlorine, not carbon). Answers the atomic number and
// stores the symbol's length (1 or 2) in *length (when not null); answers 0 and stores 0
// when no symbol starts there. The text must be zero-terminated; nothing past a
// terminator is read.
unsigned QZReadElementSymbol(const char* text, unsigned* length);

// A symbol of the organic subset, which SMILES and SMARTS write without brackets: B C N O
// P S F Cl Br I, and the aromatic b c n o p s. Br and Cl win over B and C.
struct QZOrganicSymbol {
  unsigned atomicNum = 0;
  bool aromatic = false;
  unsigned length = 0;  // 0: no organic-subset symbol starts with these letters
};
// The organic-subset symbol that starts with the two characters (the second may be the
// text's terminator). Inline for the readers' inner loops; elements.cpp checks it against
// the symbol table.
constexpr QZOrganicSymbol QZOrganicSubsetSymbol(char first, char second) noexcept {
  switch (first) {
    case 'B': return second == 'r' ? QZOrganicSymbol{35, false, 2} : QZOrganicSymbol{5, false, 1};
    case 'C': return second == 'l' ? QZOrganicSymbol{17, false, 2} : QZOrganicSymbol{6, false, 1};
    case 'N': return {7, false, 1};
    case 'O': return {8, false, 1};
    case 'P': return {15, false, 1};
    case 'S': return {16, false, 1};
    case 'F': return {9, false, 1};
    case 'I': return {53, false, 1};
    case 'b': return {5, true, 1};
    case 'c': return {6, true, 1};
    case 'n': return {7, true, 1};
    case 'o': return {8, true, 1};
    case 'p': return {15, true, 1};
    case 's': return {16, true, 1};
    default: return {};
  }
}

// The halogens: F, Cl, Br, I and At.
constexpr bool QZIsHalogenElement(unsigned atomicNum) noexcept {
  return atomicNum == 9 || atomicNum == 17 || atomicNum == 35 || atomicNum == 53 || atomicNum == 85;
}

// The metals: every atomic number but 0-2, 5-10, 14-18, 33-36, 52-54, 85 and 86, so
// germanium, antimony, polonium and everything above radon count as metals.
constexpr bool QZIsMetalElement(unsigned atomicNum) noexcept {
  const unsigned n = atomicNum;
  return !(n <= 2 || (n >= 5 && n <= 10) || (n >= 14 && n <= 18) || (n >= 33 && n <= 36) || (n >= 52 && n <= 54) ||
           n == 85 || n == 86);
}

}  // namespace QZChem
