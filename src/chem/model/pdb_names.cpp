/*
 * Translates PDB residue and atom names to small indices and back. Each name table is indexed by
 * number, and at compile time a second table of packed keys is built from it and sorted for binary
 * search, the residue one with its aliases mixed in. A lookup by name cuts the text at its first
 * NUL, packs it with Key and searches with Find; an atom name without an exact match then goes
 * through the spelling rules of VariantAtom. The overloads for residues and atoms fetch a name and
 * end in the string_view ones. Nothing here changes at run time, so the calls need no order.
 */
#include "chem/model/pdb_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "chem/model/residue.h"
#include "chem/model/atom.h"

namespace QZChem {

namespace {

constexpr unsigned kMaxResidueIndex = 158;
constexpr unsigned kMaxNamedResidueIndex = 128;
constexpr unsigned kMaxAtomIndex = 158;

// Residue names by index (null where the index has no name).
constexpr std::array<const char*, kMaxResidueIndex + 1> kResidueNames = {
    nullptr,
    // 1-20: the standard amino acids
    "ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
    "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL",
    // 21-23: unknown and ambiguous; 24-33: protonation and bridge variants
    "UNK", "ASX", "GLX", "ASH", "CYX", "CYH", "CYM", "GLH", "HID", "HIE", "HIP", "LYN", "TYM",
    nullptr,
    // 35-46: nucleotides
    "  A", "  C", "  G", "  I", "  T", "  U", " DA", " DC", " DG", " DI", " DT", " DU",
    nullptr, nullptr, nullptr,
    // 50-60: modified nucleotides
    "1MA", "2MG", "5MC", "5MU", "7MG", "H2U", "M2G", "OMC", "OMG", "PSU", "YG ",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 70-90: modified amino acids and caps
    "ABA", "ACE", "CGU", "CME", "CSD", "FOR", "HSE", "HYP", "HYL", "LYZ", "MEN",
    "MLE", "MLY", "MSE", "ORN", "PCA", "PTR", "SAR", "SEP", "TAU", "TPO",
    nullptr, nullptr, nullptr, nullptr,
    // 95-97: generic ligands
    "LIG", "MOL", "UNL",
    nullptr, nullptr,
    // 100-124: ions, solvents and common hetero groups
    " BR", " CL", "ADP", "AF3", "ALF", "ATP", "BME", "DMS", "EDO", "EOH", "FAD", "GOL", "HEM",
    "HOH", "IOD", "MOH", "NAD", "NAG", "PEO", "PER", "PO2", "PO4", "SO2", "SO4", " SX",
    // 125-128: C-terminal caps and further groups
    "NME", "NHE", "CIP", "CIM",
    // 129-158: metal ions
    " RU", " SB", "  V", " MN", "MN3", " FE", "FE2", " CO", "CO3", " NI", "3NI", "CU1", " CU",
    " Y1", "YT3", "4MO", "6MO", " EU", "EU3", " AU", "AU3", "PT4", " PT", "IR3", " IR", " OS",
    "OS4", " YB", "YB2", "4TI",
};

// One row of a lookup table. Several rows may share an index, but the keys must differ: std::sort
// is not stable and Find reads just the first match, so a repeated spelling would have no defined
// winner.
struct NameIndex {
  std::uint32_t key;
  unsigned index;
};

// An alias is only ever read, not written back: "WAT" gives 113, and the name of 113 is "HOH", so
// a round trip normalises the spelling.
struct Alias {
  const char* name;
  unsigned index;
};

// Further spellings the residue lookup accepts.
constexpr Alias kResidueAliases[] = {
    {"CSS", 5},   {"TRY", 18},  {"CSX", 25},  {"CSH", 26},  {"ADE", 35},  {"CYT", 36},  {"GUA", 37},
    {"THY", 39},  {"URA", 40},  {" YG", 60},  {"SUL", 123}, {"D2O", 113}, {"DIS", 113}, {"DOD", 113},
    {"H2O", 113}, {"OD2", 113}, {"OH2", 113}, {"SOL", 113}, {"TIP", 113}, {"WAT", 113},
};

// A name's position is its index, and VariantAtom returns many positions as literal numbers. A
// name inserted in the middle would shift every later index and silently redirect those rules.
constexpr std::array<const char*, kMaxAtomIndex + 1> kAtomNames = {
    nullptr,
    " N  ", " CA ", " C  ", " O  ", " CB ", " CG ", " OG ", " SG ", " CG1", " OG1",  // 1-10
    " CG2", " CD ", " OD ", " SD ", " CD1", " ND1", " OD1", " CD2", " ND2", " OD2",  // 11-20
    "SE  ", " CE ", " NE ", " OE ", " CE1", " NE1", " OE1", " CE2", " NE2", " OE2",  // 21-30
    " CE3", " OE3", " OE4", " CZ ", " NZ ", " CZ2", " CZ3", " OH ", " CH1", " NH1",  // 31-40
    " CH2", " NH2", " CH3", " OXT", " H  ", " H1 ", " H2 ", " H3 ", nullptr, " P  ",  // 41-50
    " O1P", " O2P", " O5'", " C5'", " C4'", " O4'", " C3'", " O3'", " C2'", " O2'",  // 51-60
    " C2A", " C1'", " N9 ", " C8 ", " N7 ", " C5 ", " C6 ", " O6 ", " N6 ", " N1 ",  // 61-70
    " C2 ", " O2 ", " N2 ", " CM5", " N3 ", " C3 ", " C4 ", " O4 ", " N4 ", " CM7",  // 71-80
    " C5M", " O3P", " CM1", " CM2", " C10", " C11", " C12", " C13", " C14", " C15",  // 81-90
    " C16", " O17", " O18", " C19", " N20", " C21", " O22", " O23", " C24", nullptr,  // 91-100
    nullptr, nullptr, " HA ", " HA2", " HA3", " HB ", " HB1", " HB2", " HB3", " HG ",  // 101-110
    " HG1", " HG2", " HG3", "HG11", "HG12", "HG13", "HG21", "HG22", "HG23", " HD ",  // 111-120
    " HD1", " HD2", " HD3", "HD11", "HD12", "HD13", "HD21", "HD22", "HD23", " HE ",  // 121-130
    " HE1", " HE2", " HE3", "HE11", "HE12", "HE21", "HE22", " HZ ", " HZ1", " HZ2",  // 131-140
    " HZ3", " HH ", " HH2", "HH11", "HH12", "HH21", "HH22", "HH31", "HH32", "HH33",  // 141-150
    " HN1", " HN2", " H' ", " H1P", " H2P", " H3P", "NA  ", "CL  ",                  // 151-158
};

// Packs the characters with the first one highest, so "ALA" becomes 0x414C41. Four characters fill
// the 32 bits, and a longer text would push its first ones out. The unsigned char cast keeps bytes
// above 127 from sign-extending over the earlier characters.
constexpr std::uint32_t Key(const char* text, unsigned length) {
  std::uint32_t key = 0;
  for (unsigned i = 0; i < length; ++i) key = key << 8 | static_cast<unsigned char>(text[i]);
  return key;
}

template <std::size_t N>
constexpr std::array<NameIndex, N> Sorted(std::array<NameIndex, N> entries) {
  std::sort(entries.begin(), entries.end(), [](const NameIndex& a, const NameIndex& b) { return a.key < b.key; });
  return entries;
}

constexpr std::size_t CountNamed(const auto& names) {
  std::size_t n = 0;
  for (const char* name : names) n += name != nullptr;
  return n;
}

// The exact row count, since unnamed indices get no row. A spare row would stay zero-filled and
// sort to the front as a key no name has.
constexpr std::size_t kResidueLookupSize = CountNamed(kResidueNames) + std::size(kResidueAliases);

constexpr std::array<NameIndex, kResidueLookupSize> kResidueLookup = [] {
  std::array<NameIndex, kResidueLookupSize> entries{};
  std::size_t at = 0;
  for (unsigned i = 0; i <= kMaxResidueIndex; ++i)
    if (kResidueNames[i] != nullptr) entries[at++] = {Key(kResidueNames[i], 3), i};
  for (const Alias& alias : kResidueAliases) entries[at++] = {Key(alias.name, 3), alias.index};
  return Sorted(entries);
}();

constexpr std::array<NameIndex, CountNamed(kAtomNames)> kAtomLookup = [] {
  std::array<NameIndex, CountNamed(kAtomNames)> entries{};
  std::size_t at = 0;
  for (unsigned i = 0; i <= kMaxAtomIndex; ++i)
    if (kAtomNames[i] != nullptr) entries[at++] = {Key(kAtomNames[i], 4), i};
  return Sorted(entries);
}();

template <std::size_t N>
unsigned Find(const std::array<NameIndex, N>& table, std::uint32_t key) {
  const auto at = std::lower_bound(table.begin(), table.end(), key,
                                   [](const NameIndex& e, std::uint32_t k) { return e.key < k; });
  // lower_bound stops at the first key not below the wanted one, which may be a different key or
  // the end, hence both tests. 0 is free to mean "not found" because index 0 has no name in either
  // table.
  return at != table.end() && at->key == key ? at->index : 0;
}

// The text up to its first NUL.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

unsigned ExactAtom(char a, char b, char c, char d) {
  const char text[4] = {a, b, c, d};
  return Find(kAtomLookup, Key(text, 4));
}

bool InRange(unsigned index, unsigned first, unsigned last) { return index >= first && index <= last; }

// The alternative spellings of atom names. `c` holds the first four characters; a
// position beyond the name's length holds NUL, which no rule character equals.
unsigned VariantAtom(const char c[4], std::size_t length) {
  const bool digit0 = c[0] >= '0' && c[0] <= '9';
  const bool digit3 = c[3] >= '0' && c[3] <= '9';

  // Sugar primes written as '*'.
  if (c[0] == ' ' && c[3] == '*') {
    // " C1*" is looked up as " C1'" and gives 62. Index 61 is left out of the accepted set because
    // it is " C2A", which has no prime.
    const unsigned index = ExactAtom(c[0], c[1], c[2], '\'');
    if (InRange(index, 53, 60) || index == 62) return index;
  }
  if (c[0] == ' ' && c[1] == 'H') {
    if (c[2] == ' ') return 45;
    if (c[2] == 'N' && c[3] == ' ') return 45;
    // The length test matters here: in a three-character name c[3] is NUL, which would pass all
    // three inequalities. " HZ4" ends up as " HZ1".
    if (c[2] == 'Z' && length >= 4 && c[3] != ' ' && c[3] != '2' && c[3] != '3') return 139;
  }
  if ((c[0] == '1' || c[0] == '2' || c[0] == '3') && c[1] == 'H') {
    const unsigned n = static_cast<unsigned>(c[0] - '0');  // 1, 2 or 3
    // The digit in front becomes an offset from a base index: "2HB " gives 106 + 2 = 108, " HB2".
    // For A the count starts one higher, so "1HA " gives 104, " HA2", and "3HA " has no
    // counterpart.
    switch (c[2]) {
      case ' ': return 45 + n;
      case 'A': if (n <= 2) return 103 + n; break;
      case 'B': return 106 + n;
      case 'Z': return 138 + n;
      case 'N': if (n <= 2) return 150 + n; break;
      // For G, D and E a fourth character other than a blank is a branch number, so "1HG1" must
      // fall through to the branch rule below instead of being taken for " HG1".
      case 'G': if (c[3] == ' ') return 110 + n; break;
      case 'D': if (c[3] == ' ') return 120 + n; break;
      case 'E': if (c[3] == ' ') return 130 + n; break;
      case 'H': if (n == 2 && c[3] == ' ') return 143; break;
      default: break;
    }
  }
  // Branch digit in front: nHXm names the table's HXmn.
  if (digit0 && c[1] == 'H' && c[2] >= 'A' && c[2] <= 'Z' && digit3) {
    // The leading digit moves to the end: "2HD1" is looked up as "HD12" and gives 125.
    const unsigned index = ExactAtom('H', c[2], c[3], c[0]);
    if (InRange(index, 114, 119) || InRange(index, 124, 129) || InRange(index, 134, 137) || InRange(index, 144, 150))
      return index;
  }
  // Deuterium in place of the first hydrogen of HH11-HH33.
  if (c[0] == 'D' && c[1] == 'H') {
    // The D is replaced by H and the rest kept, so "DH21" is looked up as "HH21" and gives 146.
    const unsigned index = ExactAtom('H', 'H', c[2], c[3]);
    if (InRange(index, 144, 150)) return index;
  }
  // Digits 1 and 2 need their own test because the rule below shuts them out as first characters.
  if ((c[0] == '1' || c[0] == '2') && c[1] == 'H' && c[2] == '\'') return 153;
  if (length >= 1 && c[0] != '1' && c[0] != '2' && c[0] != 'B' && c[0] != 'D' && c[0] != 'H' && c[0] != 'R' &&
      c[0] != 'T') {
    if (c[1] == 'H' && c[2] == 'N' && c[3] == '1') return 151;
    if (c[1] == 'H' && c[2] == 'N' && c[3] == '2') return 152;
    if (c[1] == 'H' && c[2] == '\'') return 153;
  }
  // Only the first two characters are compared, so a bare "NA" or "CL1 " matches too, while " NA "
  // with its leading blank does not.
  if (c[0] == 'N' && c[1] == 'A') return 157;
  if (c[0] == 'C' && c[1] == 'L') return 158;
  return 0;
}

}  // namespace

unsigned QZGetResidueIndex(const char* name) {
  return name != nullptr ? QZGetResidueIndex(std::string_view(name)) : 0;
}

unsigned QZGetResidueIndex(std::string_view name) {
  name = UpToNul(name);
  // "ALA" and "ALA " pass, "ALAX" and "AL" do not. The size test also guarantees the three
  // characters that Key reads.
  if (name.size() < 3 || (name.size() >= 4 && name[3] != ' ')) return 0;
  return Find(kResidueLookup, Key(name.data(), 3));
}

unsigned QZGetResidueIndex(const QZResidue& residue) { return QZGetResidueIndex(std::string_view(residue.GetName())); }

unsigned QZGetResidueIndex(const QZAtomBase& atom) { return QZGetResidueIndex(QZAtomGetResidue(atom)); }

const char* QZGetResidueName(unsigned index) {
  // The first test also keeps the index inside the table. Index 118 is "PEO", which the lookup by
  // name still finds.
  if (index > kMaxNamedResidueIndex || index == 118) return nullptr;
  return kResidueNames[index];
}

char QZGetAminoAcidOneLetterCode(unsigned index) {
  // One character per index from 0 to 33. The literal's own terminator is not a code, so it is
  // taken off the size in the bounds test. Variants share the letter of their parent: CYX, CYH and
  // CYM at 25 to 27 all give C.
  static constexpr char kCodes[] = "\0ARNDCQEGHILKMFPSTWYVXBZDCCCEHHHKY";
  return index < sizeof kCodes - 1 ? kCodes[index] : '\0';
}

// UNK (21), LYN (32) and TYM (33) are not counted, although the one-letter codes cover them with
// X, K and Y.
bool QZIsAminoAcid(unsigned index) { return InRange(index, 1, 20) || InRange(index, 22, 31); }

bool QZIsAminoAcid(const QZResidue& residue) { return QZIsAminoAcid(QZGetResidueIndex(residue)); }

unsigned QZGetPDBAtomIndex(const char* name) { return name != nullptr ? QZGetPDBAtomIndex(std::string_view(name)) : 0; }

unsigned QZGetPDBAtomIndex(std::string_view name) {
  name = UpToNul(name);
  const std::size_t length = std::min<std::size_t>(name.size(), 4);
  // The NUL filling lets VariantAtom read all four positions whatever the length.
  char c[4] = {'\0', '\0', '\0', '\0'};
  std::copy_n(name.data(), length, c);
  // Each table name has four characters, so a shorter text can match by the variant rules alone:
  // "1HB" is found as 107, but " CA" without its trailing blank gives 0.
  if (length == 4)
    if (const unsigned index = ExactAtom(c[0], c[1], c[2], c[3]); index != 0) return index;
  return VariantAtom(c, length);
}

unsigned QZGetPDBAtomIndex(const QZAtomBase& atom) { return QZGetPDBAtomIndex(atom.GetName()); }

const char* QZGetPDBAtomName(unsigned index) { return index <= kMaxAtomIndex ? kAtomNames[index] : nullptr; }

}  // namespace QZChem
