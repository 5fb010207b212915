/*
 * Holds per-element data in one table indexed by atomic number and turns symbols into atomic
 * numbers. A second table, indexed by letters, is derived from the first at compile time, so the
 * two cannot drift apart, and a static_assert checks the organic subset against it.
 * QZGetAtomicNumFromSymbol is the forgiving lookup: it ignores letter case and accepts D, T and
 * systematic symbols. QZReadElementSymbol instead reads a symbol off the front of a text and is
 * strict about case. For one and two letters both go through QZElementFromSymbolLetters, and 0
 * means no element.
 */
#include "chem/model/elements.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace QZChem {

namespace {

// Some radii, the masses from 112 on and the weight of 117 are 0 in the table, so the accessors
// answer the same for them as for an atomic number out of range.
struct ElementRow {
  const char* symbol;
  double averageWeight;
  unsigned mostAbundantMass;
  double covalentRadius;
};

// Indexed by atomic number.
constexpr ElementRow kElements[QZMaxAtomicNum + 1] = {
    {"", 0.0, 0u, 0.0},  // 0
    {"H", 1.00794, 1u, 0.23},  // 1
    {"He", 4.002602, 4u, 0.0},  // 2
    {"Li", 6.941, 7u, 0.68},  // 3
    {"Be", 9.012182, 9u, 0.35},  // 4
    {"B", 10.811, 11u, 0.83},  // 5
    {"C", 12.0107, 12u, 0.68},  // 6
    {"N", 14.0067, 14u, 0.68},  // 7
    {"O", 15.9994, 16u, 0.68},  // 8
    {"F", 18.9984032, 19u, 0.64},  // 9
    {"Ne", 20.1797, 20u, 0.0},  // 10
    {"Na", 22.98976928, 23u, 0.97},  // 11
    {"Mg", 24.305, 24u, 1.1},  // 12
    {"Al", 26.9815386, 27u, 1.35},  // 13
    {"Si", 28.0855, 28u, 1.2},  // 14
    {"P", 30.973762, 31u, 1.05},  // 15
    {"S", 32.065, 32u, 1.02},  // 16
    {"Cl", 35.453, 35u, 0.99},  // 17
    {"Ar", 39.948, 40u, 0.0},  // 18
    {"K", 39.0983, 39u, 1.33},  // 19
    {"Ca", 40.078, 40u, 0.99},  // 20
    {"Sc", 44.955912, 45u, 1.44},  // 21
    {"Ti", 47.867, 48u, 1.47},  // 22
    {"V", 50.9415, 51u, 1.33},  // 23
    {"Cr", 51.9961, 52u, 1.35},  // 24
    {"Mn", 54.938045, 55u, 1.35},  // 25
    {"Fe", 55.845, 56u, 1.34},  // 26
    {"Co", 58.933195, 59u, 1.33},  // 27
    {"Ni", 58.6934, 58u, 1.5},  // 28
    {"Cu", 63.546, 63u, 1.52},  // 29
    {"Zn", 65.38, 64u, 1.45},  // 30
    {"Ga", 69.723, 69u, 1.22},  // 31
    {"Ge", 72.64, 74u, 1.17},  // 32
    {"As", 74.9216, 75u, 1.21},  // 33
    {"Se", 78.96, 80u, 1.22},  // 34
    {"Br", 79.904, 79u, 1.21},  // 35
    {"Kr", 83.798, 84u, 0.0},  // 36
    {"Rb", 85.4678, 85u, 1.47},  // 37
    {"Sr", 87.62, 88u, 1.12},  // 38
    {"Y", 88.90585, 89u, 1.78},  // 39
    {"Zr", 91.224, 90u, 1.56},  // 40
    {"Nb", 92.90638, 93u, 1.48},  // 41
    {"Mo", 95.96, 98u, 1.47},  // 42
    {"Tc", 98.0, 97u, 1.35},  // 43
    {"Ru", 101.07, 102u, 1.4},  // 44
    {"Rh", 102.9055, 103u, 1.45},  // 45
    {"Pd", 106.42, 106u, 1.5},  // 46
    {"Ag", 107.8682, 107u, 1.59},  // 47
    {"Cd", 112.411, 114u, 1.69},  // 48
    {"In", 114.818, 115u, 1.63},  // 49
    {"Sn", 118.71, 120u, 1.46},  // 50
    {"Sb", 121.76, 121u, 1.46},  // 51
    {"Te", 127.6, 130u, 1.47},  // 52
    {"I", 126.90447, 127u, 1.4},  // 53
    {"Xe", 131.293, 132u, 0.0},  // 54
    {"Cs", 132.9054519, 133u, 1.67},  // 55
    {"Ba", 137.327, 138u, 1.34},  // 56
    {"La", 138.90547, 139u, 1.87},  // 57
    {"Ce", 140.116, 140u, 1.83},  // 58
    {"Pr", 140.90765, 141u, 1.82},  // 59
    {"Nd", 144.242, 142u, 1.81},  // 60
    {"Pm", 145.0, 145u, 1.8},  // 61
    {"Sm", 150.36, 152u, 1.8},  // 62
    {"Eu", 151.964, 153u, 1.99},  // 63
    {"Gd", 157.25, 158u, 1.79},  // 64
    {"Tb", 158.92535, 159u, 1.76},  // 65
    {"Dy", 162.5, 164u, 1.75},  // 66
    {"Ho", 164.93032, 165u, 1.74},  // 67
    {"Er", 167.259, 166u, 1.73},  // 68
    {"Tm", 168.93421, 169u, 1.72},  // 69
    {"Yb", 173.054, 174u, 1.94},  // 70
    {"Lu", 174.9668, 175u, 1.72},  // 71
    {"Hf", 178.49, 180u, 1.57},  // 72
    {"Ta", 180.94788, 181u, 1.43},  // 73
    {"W", 183.84, 184u, 1.37},  // 74
    {"Re", 186.207, 187u, 1.35},  // 75
    {"Os", 190.23, 192u, 1.37},  // 76
    {"Ir", 192.217, 193u, 1.32},  // 77
    {"Pt", 195.084, 195u, 1.5},  // 78
    {"Au", 196.966569, 197u, 1.5},  // 79
    {"Hg", 200.59, 202u, 1.7},  // 80
    {"Tl", 204.3833, 205u, 1.55},  // 81
    {"Pb", 207.2, 208u, 1.54},  // 82
    {"Bi", 208.9804, 209u, 1.54},  // 83
    {"Po", 209.0, 209u, 1.68},  // 84
    {"At", 210.0, 210u, 0.0},  // 85
    {"Rn", 222.0, 222u, 0.0},  // 86
    {"Fr", 223.0, 223u, 0.0},  // 87
    {"Ra", 226.0, 226u, 1.9},  // 88
    {"Ac", 227.0, 227u, 1.88},  // 89
    {"Th", 232.03806, 232u, 1.79},  // 90
    {"Pa", 231.03588, 231u, 1.61},  // 91
    {"U", 238.02891, 238u, 1.58},  // 92
    {"Np", 237.0, 237u, 1.55},  // 93
    {"Pu", 244.0, 244u, 1.53},  // 94
    {"Am", 243.0, 243u, 1.51},  // 95
    {"Cm", 247.0, 247u, 0.0},  // 96
    {"Bk", 247.0, 247u, 0.0},  // 97
    {"Cf", 251.0, 251u, 0.0},  // 98
    {"Es", 252.0, 252u, 0.0},  // 99
    {"Fm", 257.0, 257u, 0.0},  // 100
    {"Md", 258.0, 258u, 0.0},  // 101
    {"No", 259.0, 259u, 0.0},  // 102
    {"Lr", 262.0, 262u, 0.0},  // 103
    {"Rf", 267.0, 261u, 0.0},  // 104
    {"Db", 268.0, 262u, 0.0},  // 105
    {"Sg", 271.0, 263u, 0.0},  // 106
    {"Bh", 272.0, 262u, 0.0},  // 107
    {"Hs", 270.0, 265u, 0.0},  // 108
    {"Mt", 276.0, 266u, 0.0},  // 109
    {"Ds", 281.0, 269u, 0.0},  // 110
    {"Rg", 280.0, 272u, 0.0},  // 111
    {"Cn", 285.0, 0u, 0.0},  // 112
    {"Nh", 284.0, 0u, 0.0},  // 113
    {"Fl", 289.0, 0u, 0.0},  // 114
    {"Mc", 288.0, 0u, 0.0},  // 115
    {"Lv", 293.0, 0u, 0.0},  // 116
    {"Ts", 0.0, 0u, 0.0},  // 117
    {"Og", 294.0, 0u, 0.0},  // 118
};

constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Atomic numbers by symbol: row = the upper-case first letter, column 0 for a one-letter
// symbol and 1 + (second letter - 'a') for a two-letter one.
using SymbolIndex = std::array<std::array<std::uint8_t, 27>, 26>;

// Cells left at 0 mean that no element has those letters. Atomic number 0 is skipped because its
// symbol is empty and would give no valid row. "Cl" goes to row 2, column 1 + 11 = 12, with the
// value 17; the largest value is 118, so a byte is enough.
constexpr SymbolIndex kSymbolIndex = [] {
  SymbolIndex index{};
  for (unsigned z = 1; z <= QZMaxAtomicNum; ++z) {
    const char* symbol = kElements[z].symbol;
    const std::size_t row = static_cast<std::size_t>(symbol[0] - 'A');
    if (symbol[1] == '\0')
      index[row][0] = static_cast<std::uint8_t>(z);
    else
      index[row][1 + static_cast<std::size_t>(symbol[1] - 'a')] = static_cast<std::uint8_t>(z);
  }
  return index;
}();

// Has no range checks: upper must be A to Z, and lower a to z or the null character.
// QZElementFromSymbolLetters is the checked form.
constexpr unsigned SymbolIndexOf(char upper, char lower) {
  return kSymbolIndex[static_cast<std::size_t>(upper - 'A')][lower == '\0' ? 0 : 1 + static_cast<std::size_t>(lower - 'a')];
}

// The organic subset of elements.h names the elements of the symbol table.
constexpr bool OrganicSubsetMatchesTheTable() {
  for (const char* symbol : {"B", "C", "N", "O", "P", "S", "F", "I", "Br", "Cl"}) {
    const QZOrganicSymbol organic = QZOrganicSubsetSymbol(symbol[0], symbol[1]);
    if (organic.atomicNum != SymbolIndexOf(symbol[0], symbol[1]) || organic.aromatic) return false;
    const QZOrganicSymbol aromatic = QZOrganicSubsetSymbol(Lower(symbol[0]), '\0');
    // The lower-case form is compared only for one-letter symbols, and a length of 0 is passed
    // over as having no aromatic form.
    if (symbol[1] == '\0' && aromatic.length != 0 &&
        (aromatic.atomicNum != organic.atomicNum || !aromatic.aromatic))
      return false;
  }
  return true;
}
static_assert(OrganicSubsetMatchesTheTable());

// D and T have to be caught first, since the table has no such symbols and would give 0. The
// isotope is lost: only atomic number 1 comes back.
unsigned OneLetter(char c) {
  switch (Upper(c)) {
    case 'D': return 1;  // deuterium
    case 'T': return 1;  // tritium
    default: return QZElementFromSymbolLetters(Upper(c), '\0');
  }
}

// Case is normalised here because the index lookup is strict: "CL", "cl" and "cL" all become "Cl"
// and give 17.
unsigned TwoLetters(char first, char second) { return QZElementFromSymbolLetters(Upper(first), Lower(second)); }

// The digit a letter stands for in a systematic element symbol (nil, un, bi, tri, quad,
// pent, hex, sept, oct, enn), or -1.
int SystematicDigit(char c) {
  // Failure is -1 rather than 0 because 0 is a valid digit, the one for n.
  switch (Lower(c)) {
    case 'n': return 0;
    case 'u': return 1;
    case 'b': return 2;
    case 't': return 3;
    case 'q': return 4;
    case 'p': return 5;
    case 'h': return 6;
    case 's': return 7;
    case 'o': return 8;
    case 'e': return 9;
    default: return -1;
  }
}

// Systematic symbols run from Unn (100) to Ube (129): the tens letter is n, u or b.
unsigned ThreeLetters(const char* s) {
  if (Upper(s[0]) != 'U') return 0;
  const int tens = SystematicDigit(s[1]);
  const int units = SystematicDigit(s[2]);
  if (tens < 0 || tens > 2 || units < 0) return 0;
  // "Uub" gives 100 + 10 + 2 = 112. The result can exceed QZMaxAtomicNum: "Ube" gives 129, for
  // which the accessors below return an empty symbol and zeros, so check it before using it as a
  // table index.
  return 100u + 10u * static_cast<unsigned>(tens) + static_cast<unsigned>(units);
}

}  // namespace

// The table has QZMaxAtomicNum + 1 rows, so the largest number is itself a valid index. The result
// points to a string literal and must not be freed.
const char* QZGetAtomicSymbol(unsigned atomicNum) {
  return atomicNum <= QZMaxAtomicNum ? kElements[atomicNum].symbol : "";
}

double QZGetAverageWeight(unsigned atomicNum) {
  return atomicNum <= QZMaxAtomicNum ? kElements[atomicNum].averageWeight : 0.0;
}

unsigned QZGetMostAbundantMass(unsigned atomicNum) {
  return atomicNum <= QZMaxAtomicNum ? kElements[atomicNum].mostAbundantMass : 0;
}

double QZGetCovalentRadius(unsigned atomicNum) {
  return atomicNum <= QZMaxAtomicNum ? kElements[atomicNum].covalentRadius : 0.0;
}

unsigned QZGetAtomicNumFromSymbol(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ') ++text;
  // Counting stops at 4, which is enough to reject longer words without scanning them. A space
  // ends the symbol and what follows is ignored, so " Cl 2" is read as Cl.
  std::size_t length = 0;
  while (length < 4 && text[length] != '\0' && text[length] != ' ') ++length;
  switch (length) {
    case 1: return OneLetter(text[0]);
    case 2: return TwoLetters(text[0], text[1]);
    case 3: return ThreeLetters(text);
    default: return 0;  // empty, or four letters and more
  }
}

// Both letters are checked before they become indexes, since other characters could reach outside
// the table. The case must be exact: C with l gives 17, while C with L gives 0, as does an unused
// pair such as C with x.
unsigned QZElementFromSymbolLetters(char upper, char lower) {
  if (!IsUpper(upper)) return 0;
  const std::size_t row = static_cast<std::size_t>(upper - 'A');
  if (lower == '\0') return kSymbolIndex[row][0];
  if (!IsLower(lower)) return 0;
  return kSymbolIndex[row][1 + static_cast<std::size_t>(lower - 'a')];
}

// Prefers a two-letter symbol at the start of the text: "Cl2" gives 17 with length 2. "CO" gives 6
// with length 1 because O is not lower case, and "Hx" falls back to H. D and T are not known here
// and give 0 with length 0.
unsigned QZReadElementSymbol(const char* text, unsigned* length) {
  unsigned dummy = 0;
  unsigned& len = length != nullptr ? *length : dummy;
  len = 0;
  if (text == nullptr || !IsUpper(text[0])) return 0;
  // The null test matters for a text such as "C": the lookup then answers for the single letter,
  // and without the test the length would become 2.
  if (const unsigned z = QZElementFromSymbolLetters(text[0], text[1]); z != 0 && text[1] != '\0') {
    len = 2;
    return z;
  }
  const unsigned z = QZElementFromSymbolLetters(text[0], '\0');
  if (z != 0) len = 1;
  return z;
}

}  // namespace QZChem
