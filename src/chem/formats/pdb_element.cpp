#include "chem/formats/pdb_element.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "chem/model/atom.h"
#include "chem/formats/internal/pdb_columns.h"
#include "chem/model/elements.h"

namespace QZChem {

namespace {

using QZPDBColumns::Column;

// Three characters as one number, for comparing residue names in one step.
constexpr std::uint32_t NameKey(std::string_view name) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
         static_cast<unsigned char>(name[2]);
}

// A set of three-character residue names, as keys sorted at compile time for binary
// search. A name of another length is in no set.
template <std::size_t N>
struct NameSet {
  std::array<std::uint32_t, N> names;
  bool Contains(std::string_view name) const {
    return name.size() == 3 && std::binary_search(names.begin(), names.end(), NameKey(name));
  }
};

template <class... T>
consteval auto MakeNameSet(T... names) {
  NameSet<sizeof...(T)> set{{NameKey(names)...}};
  for (const std::string_view name : {std::string_view(names)...})
    if (name.size() != 3) throw "residue names have three characters";
  std::sort(set.names.begin(), set.names.end());
  return set;
}

constexpr auto kAminoAcids = MakeNameSet(
    "ACE", "ALA", "ARG", "ASN", "ASP", "ASX", "CSH", "CSS", "CYH", "CYS", "CYX", "DIL", "DLE", "DTH",
    "DVA", "GLN", "GLU", "GLX", "GLY", "HID", "HIE", "HIP", "HIS", "HYP", "ILE", "LEU", "LYS", "MET",
    "NHE", "NME", "PCA", "PHE", "PRO", "PTR", "SER", "THR", "TRP", "TRY", "TYR", "UNK", "VAL");

constexpr auto kNucleotides = MakeNameSet(
    "  A", "  C", "  G", "  T", "  U", " +U", " DA", " DC", " DG", " DT", " DU", " YG", "1MA", "1MG",
    "2MG", "5MC", "5MU", "7MG", "H2U", "M2G", "OMC", "OMG", "PSU");

constexpr auto kHydrogenPrefix = MakeNameSet(
    "ACO", "BAP", "BMY", "CBP", "CBR", "CEH", "HDM", "HEH", "MN6", "NBP", "NGR", "SAD", "SAE", "VAN",
    "VAX");

constexpr auto kSecondLetter = MakeNameSet(
    " BC", "101", "12A", "13P", "1AR", "2AS", "2GL", "2MC", "3AA", "3AT", "3DR", "3HC", "3PO", "4CA",
    "4CO", "6FA", "6HA", "6HC", "6HG", "6HT", "A26", "A3D", "AA6", "ABD", "AC1", "ACR", "ADJ", "ADR",
    "AFC", "AFP", "AHG", "AHM", "AIR", "ALC", "ALO", "AMP", "AMU", "AMX", "ANP", "AP0", "AP5", "APC",
    "APG", "APH", "APU", "AXP", "B1P", "B2V", "B3X", "B4P", "B9A", "BBA", "BCA", "BDA", "BLB", "BLM",
    "BNA", "BNR", "BU1", "C90", "CAA", "CAO", "CBS", "CCG", "CCI", "CCQ", "CGP", "CGS", "CH4", "CHD",
    "CHF", "CIC", "CMC", "CMX", "CNA", "CND", "CO6", "CO8", "COA", "COF", "COK", "COS", "COZ", "CPA",
    "CPC", "CRO", "CS8", "CSP", "D1P", "DBI", "DBP", "DCA", "DCZ", "DGD", "DGN", "DIV", "DMP", "EPE",
    "EQP", "FA9", "FAA", "FAB", "FAD", "FAE", "FAG", "FAM", "FAS", "FBP", "FCG", "FCX", "FDA", "FMN",
    "FRE", "FSM", "G0B", "G25", "G5P", "G6D", "GAC", "GAP", "GCP", "GDP", "GNP", "GP3", "GPC", "GPG",
    "GTP", "GTT", "HAV", "HAX", "HDC", "IB2", "IGL", "IIL", "LOV", "MDE", "MRR", "MRS", "MVA", "NA7",
    "NAC", "NAD", "NAH", "NAI", "NAJ", "NAL", "NAP", "NAX", "NBD", "NCG", "NDA", "NDE", "NDO", "NDP",
    "NHD", "NIX", "NMX", "NMY", "NZQ", "ODP", "P12", "P14", "PAD", "PAR", "PDI", "PMZ", "PTR", "RBF",
    "RFC", "RIM", "S2A", "SEP", "SFC", "SND", "SPF", "T5A", "TAD", "TAP", "THO", "TPO", "TRE", "TUX",
    "UP5", "UR2", "XR2", "YE1", "ZAF", "ZID");

constexpr auto kNameException = MakeNameSet(
    "0Z6", "176", "177", "178", "23S", "32S", "32T", "783", "785", "ACO", "AGF", "AIZ", "BAP", "BPS",
    "BPY", "CGU", "CNF", "COT", "D05", "EOV", "FVF", "GLI", "GM2", "HC4", "HEH", "IHN", "LCX", "MAL",
    "MFC", "MON", "NCS", "OBP", "P5P", "PII", "ROM", "SAD", "SAE", "TGF", "ZED");

constexpr auto kNameGuess = MakeNameSet(
    "  A", "  C", "  G", "  U", " CA", " CL", " DA", " DC", " DG", " FE", " O ", " ZN", "123", "3AA",
    "5MU", "669", "A3D", "ALA", "APR", "ARG", "ARM", "ASN", "ASP", "ASX", "C8E", "CBP", "CMA", "CMO",
    "COA", "CRI", "CS8", "CSD", "CYS", "FAD", "FTT", "GLN", "GLU", "GLY", "HEM", "HIS", "HOH", "ILE",
    "IUM", "LEU", "LYS", "MET", "MMT", "MSE", "MVA", "NAD", "NAG", "NAH", "NAP", "NDP", "NHM", "NLN",
    "NMX", "PHE", "PRO", "PTR", "SER", "SNG", "SO4", "SSG", "TER", "THR", "TNK", "TRP", "TYR", "UD2",
    "UMP", "UMQ", "UNK", "UNX", "UQ6", "VAL");

static_assert(kAminoAcids.names.size() == 41 && kNucleotides.names.size() == 23 &&
              kHydrogenPrefix.names.size() == 15 && kSecondLetter.names.size() == 188 &&
              kNameException.names.size() == 39 && kNameGuess.names.size() == 76);

// One exception: the residue and the atom name (columns 13-16, '?' matches any
// character, letters compared case-sensitively) that give the atomic number.
struct NameException {
  std::string_view residue;
  std::string_view pattern;
  unsigned atomicNum;
};

// For atom names with a blank column 13.
constexpr NameException kBlankFirstExceptions[] = {
    {"FES", " FE ", 26}, {"DDH", " FE ", 26}, {"HEM", " FE ", 26},
    {" CL", " CL ", 17}, {"CDY", " CL ", 17}, {"EFZ", " CL ", 17},
    {"679", " CL?", 17}, {"6CP", " CL?", 17}, {"SN2", " CL?", 17},
    {" MG", " MG ", 12},
    {" NI", " NI ", 28},
    {"3AA", " NP ", 15},
    {"FS4", " FE?", 26},
    {"NAD", " NC?", 6},  {"NAD", " NO?", 8},  {"NAD", " NP?", 15},
    {"SNG", " SE ", 34},
    {"T1A", " AS ", 33},
    {"UNL", " 01 ", 8},
    {"ZD6", " BR ", 35},
};

// For the name-exception residues.
constexpr NameException kNameFirstExceptions[] = {
    {"176", "CL??", 17}, {"177", "CL??", 17}, {"ROM", "CL??", 17},
    {"23S", "C???", 6},  {"23S", "N???", 7},  {"23S", "O???", 8},
    {"23S", "SE??", 34}, {"32S", "SE??", 34},
    {"ACO", "CO??", 27},
    {"ACO", "PC??", 6},  {"ACO", "PN??", 7},  {"ACO", "PO??", 8},  {"ACO", "PS??", 16},
    {"AIZ", "CL??", 17}, {"AIZ", "8CL2", 17},
    {"CNF", "FE??", 26}, {"CNF", "O???", 8},
    {"D05", "CL??", 17}, {"D05", "?CL?", 17},
    {"MON", "CL??", 17}, {"MON", "3CL3", 17},
    {"SAD", "NSE1", 34}, {"SAD", "SEN1", 34}, {"SAD", "SE1N", 34},
    {"SAE", "NSE1", 34}, {"SAE", "SEN1", 34}, {"SAE", "SE1N", 34},
    {"SAD", "NC??", 6},  {"SAD", "NO??", 8},  {"SAD", "NP??", 15},
    {"SAE", "NC??", 6},  {"SAE", "NO??", 8},  {"SAE", "NP??", 15},
};


// The atom name (columns 13-16) padded to four characters.
std::array<char, 4> AtomName(std::string_view line) {
  return {Column(line, 13), Column(line, 14), Column(line, 15), Column(line, 16)};
}

// The residue name (columns 18-20) padded to three characters.
std::array<char, 3> ResidueName(std::string_view line) { return {Column(line, 18), Column(line, 19), Column(line, 20)}; }

// Four characters in one word, the first in the low byte.
constexpr std::uint32_t Pack(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

// An exception in words: a name matches when its bytes under the mask (none for '?')
// equal the pattern's, and the residue word is compared whole.
struct PackedException {
  std::uint32_t pattern;
  std::uint32_t mask;
  std::uint32_t residue;
  unsigned atomicNum;
};

template <std::size_t N>
constexpr std::array<PackedException, N> PackExceptions(const NameException (&table)[N]) {
  std::array<PackedException, N> out{};
  for (std::size_t k = 0; k < N; ++k) {
    const NameException& e = table[k];
    // A malformed entry stops the compilation.
    if (e.residue.size() != 3 || e.pattern.size() != 4)
      throw "an exception needs a 3-character residue and a 4-character name";
    char pattern[4];
    char mask[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const bool any = e.pattern[i] == '?';
      pattern[i] = any ? '\0' : e.pattern[i];
      mask[i] = any ? '\0' : '\xff';
    }
    out[k] = {Pack(pattern[0], pattern[1], pattern[2], pattern[3]), Pack(mask[0], mask[1], mask[2], mask[3]),
              Pack(e.residue[0], e.residue[1], e.residue[2], '\0'), e.atomicNum};
  }
  return out;
}

constexpr auto kBlankFirstPacked = PackExceptions(kBlankFirstExceptions);
constexpr auto kNameFirstPacked = PackExceptions(kNameFirstExceptions);

// The first entry whose pattern and residue both match.
unsigned FindException(std::span<const PackedException> table, const std::array<char, 3>& residue,
                       const std::array<char, 4>& name) {
  const std::uint32_t nameWord = Pack(name[0], name[1], name[2], name[3]);
  const std::uint32_t residueWord = Pack(residue[0], residue[1], residue[2], '\0');
  for (const PackedException& e : table)
    if ((nameWord & e.mask) == e.pattern && residueWord == e.residue) return e.atomicNum;
  return 0;
}

unsigned Lookup(char first, char second = '\0') {
  const char text[3] = {first, second, '\0'};
  return QZGetAtomicNumFromSymbol(text);
}

bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An atomic number and the character it was decided by.
struct Decision {
  unsigned atomicNum = 0;
  char from = ' ';
};

// The element columns 77-78; nothing when they are missing, blank or unreadable.
std::optional<Decision> FromElementColumns(std::string_view line) {
  if (line.size() < 78) return std::nullopt;
  const char c77 = Column(line, 77);
  const char c78 = Column(line, 78);
  const char c79 = Column(line, 79);
  if (IsBlank(c77)) {
    if (c78 == 'X') return Decision{0, 'X'};
    // " CL", " CA", " FE" and " SE" over columns 77-79 are symbols shifted by a column.
    if (c78 == 'C' && (c79 == 'L' || c79 == 'A')) return std::nullopt;
    if ((c78 == 'F' || c78 == 'S') && c79 == 'E') return std::nullopt;
    if (const unsigned z = Lookup(c78); z != 0) return Decision{z, c78};
    return std::nullopt;
  }
  if (IsBlank(c78)) return std::nullopt;
  if (const unsigned z = Lookup(c77, c78); z != 0) return Decision{z, c78};
  return std::nullopt;
}

// "LP", "LP1", " LP2": a lone pair, as force fields and MOL2 files name them; no
// phosphorus.
bool IsLonePairName(char first, char second) { return first == 'L' && second == 'P'; }

Decision FromNames(std::string_view line, std::string_view residue, const std::optional<Decision>& columns) {
  const auto name = AtomName(line);
  const char c13 = name[0], c14 = name[1], c15 = name[2], c16 = name[3];
  if (IsLonePairName(c13, c14)) return {0, c13};
  if (IsBlank(c13)) {
    const std::string_view tail(name.data() + 1, 3);
    if (tail == "UNK" || tail == "UNX") return {0, ' '};
    if (IsLonePairName(c14, c15)) return {0, c14};
    if (IsBlank(c14) && IsBlank(c15)) return {Lookup(c16), c16};
    if (c15 >= 'a' && c15 <= 'z') return {Lookup(c14, c15), ' '};
    if (const unsigned z = QZPDBBlankFirstElementException(line); z != 0) return {z, ' '};
    if (const unsigned z = Lookup(c14); z != 0) return {z, c14};
    switch (c15) {
      case 'C': return {6, c15};
      case 'H': return {1, c15};
      case 'N': return {7, c15};
      case 'O': return {8, c15};
      case 'P': return {15, c15};
      case 'S': return {16, c15};
      default: return {0, c15};
    }
  }
  if (c13 == 'U' && c14 == 'N' && c15 == 'K' && IsBlank(c16)) return {0, 'U'};
  if (c13 == 'H') {
    if (columns && columns->atomicNum == 1) return {1, 'H'};
    if (QZIsPDBAminoAcidResidueName(residue) || QZIsPDBNucleotideResidueName(residue) ||
        kHydrogenPrefix.Contains(residue) || QZIsPDBSecondLetterResidue(residue))
      return {1, 'H'};
    const unsigned z = Lookup('H', c14);
    return {z != 0 ? z : 1, 'H'};
  }
  if (c13 == 'D') {
    if (QZIsPDBAminoAcidResidueName(residue) || QZIsPDBNucleotideResidueName(residue)) return {1, 'D'};
    if (residue == "DGD" && c14 == 'C') return {6, 'D'};
    if (residue == "DGD" && c14 == 'O') return {8, 'D'};
    const unsigned z = Lookup('D', c14);
    return {z != 0 ? z : 1, 'D'};
  }
  if (QZIsPDBSecondLetterResidue(residue)) {
    if (const unsigned z = Lookup(c14); z != 0) return {z, c14};
    return {Lookup(c13), c13};
  }
  if (kNameException.Contains(residue)) {
    if (const unsigned z = QZPDBNameFirstElementException(line); z != 0) return {z, c13};
    if (const unsigned z = Lookup(c13); z != 0) return {z, c13};
    return {Lookup(c14), c14};
  }
  if (IsDigit(c13)) return {Lookup(c14), c14};
  if (IsDigit(c14)) return {Lookup(c13), c13};
  if (const unsigned z = Lookup(c13, c14); z != 0) {
    // "ND" names in amino acids are nitrogens, not neodymium.
    if (z == 60 && QZIsPDBAminoAcidResidueName(residue)) return {7, c13};
    return {z, c13};
  }
  return {Lookup(c14), c14};
}

}  // namespace

bool QZIsPDBAminoAcidResidueName(std::string_view name) { return kAminoAcids.Contains(name); }
bool QZIsPDBNucleotideResidueName(std::string_view name) { return kNucleotides.Contains(name); }
bool QZIsPDBSecondLetterResidue(std::string_view name) { return kSecondLetter.Contains(name); }
bool QZIsPDBNameGuessResidue(std::string_view name) { return kNameGuess.Contains(name); }

unsigned QZPDBBlankFirstElementException(std::string_view line) {
  return FindException(kBlankFirstPacked, ResidueName(line), AtomName(line));
}

unsigned QZPDBNameFirstElementException(std::string_view line) {
  return FindException(kNameFirstPacked, ResidueName(line), AtomName(line));
}

QZPDBElementGuess QZGuessPDBElement(std::string_view line) {
  const auto residueName = ResidueName(line);
  const std::string_view residue(residueName.data(), residueName.size());
  const std::optional<Decision> columns = FromElementColumns(line);
  const Decision guess = FromNames(line, residue, columns);
  const Decision chosen = columns && !QZIsPDBNameGuessResidue(residue) ? *columns : guess;
  QZPDBElementGuess result;
  result.atomicNum = chosen.atomicNum;
  if (chosen.atomicNum == 1) {
    if (chosen.from == 'D' || chosen.from == 'd') result.isotope = 2;
    if (chosen.from == 'T' || chosen.from == 't') result.isotope = 3;
  }
  return result;
}

void QZGuessPDBElement(std::string_view line, QZAtomBase& atom) {
  const QZPDBElementGuess guess = QZGuessPDBElement(line);
  atom.SetAtomicNum(guess.atomicNum);
  if (guess.isotope != 0) atom.SetIsotope(guess.isotope);
}

}  // namespace QZChem
