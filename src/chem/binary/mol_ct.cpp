/*
 * Turns a molecule into a connection table and back: a text of SMILES-like atom tokens, then one
 * fixed-size entry per bond with two atom positions and a flag byte. The writer numbers atoms in
 * iteration order and writes positions instead of indices; the reader creates atoms in text order,
 * so positions serve as its indices. Reading must go atoms, bonds, then hydrogens and stereo,
 * because the last two depend on bonds. Both sides share QZCTImplicitHTarget and the
 * lowest-neighbour stereo convention, so a change to either on one side alone breaks the round
 * trip.
 */
#include "chem/binary/mol_ct.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/payload_stream.h"
#include "chem/binary/record_framing.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/stereo_kinds.h"
#include "chem/model/valence.h"
#include "chem/smiles/smiles_tokens.h"
#include "platform/thread_local.h"

namespace QZChem {

namespace {

// The high four bits of a bond's flag byte; the low four hold the order as a single bit. An
// aromatic ring bond of order 2 is 0x02 | 0x40 | 0x80 = 0xC2.
constexpr std::uint8_t kCis = 0x10;
constexpr std::uint8_t kTrans = 0x20;
constexpr std::uint8_t kAromatic = 0x40;
constexpr std::uint8_t kInRing = 0x80;

// The flag bit of a bond order; orders other than 1 to 4 have none and read back as 0.
std::uint8_t OrderBit(unsigned order) { return order >= 1 && order <= 4 ? std::uint8_t(1u << (order - 1)) : 0; }

// Exactly one order bit must be set: 0x04 gives 3, while 0x00 and a mixture such as 0x03 both give
// 0.
unsigned OrderFromFlags(std::uint8_t flags) {
  switch (flags & 0x0F) {
    case 0x01: return 1;
    case 0x02: return 2;
    case 0x04: return 3;
    case 0x08: return 4;
    default: return 0;
  }
}

// Bond orders as the table carries them, summed over the atom's bonds.
unsigned TableOrderSum(const QZAtomBase& atom) {
  // Goes through the flag encoding on purpose: an order of 5 counts as 0 here, just as the reader
  // will sum it. Summing the raw orders would make WritesBare predict a different hydrogen count
  // from the one read back.
  unsigned sum = 0;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) sum += OrderFromFlags(OrderBit(bonds->Target()->GetOrder()));
  return sum;
}

// One entry per bond, in the atom's own bond order. That order may differ after a round trip, so
// the stereo code sorts the list before using it.
std::vector<QZAtomBase*> Neighbours(const QZAtomBase& atom) {
  std::vector<QZAtomBase*> nbrs;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) nbrs.push_back(bonds->Target()->GetNbr(&atom));
  return nbrs;
}

// The bare lower-case symbols the reader knows.
bool HasBareAromaticSymbol(unsigned z) { return z == 5 || z == 6 || z == 7 || z == 8 || z == 15 || z == 16; }
// Bare symbols that read back as aromatic (a bare "b" is plain boron).
bool BareReadsAromatic(unsigned z) { return z != 5 && HasBareAromaticSymbol(z); }

// The atom's hydrogens, implicit and explicit. In a molecule without hydrogen atoms
// (noHydrogenAtoms) no atom has explicit ones.
unsigned TotalHydrogens(const QZAtomBase& atom, bool noHydrogenAtoms) {
  return noHydrogenAtoms ? atom.GetImplicitHCount() : atom.GetTotalHCount();
}

// True when the atom may be written as a bare symbol: the SMILES bare-symbol rule allows
// it and the reader's hydrogen rule gives back exactly its implicit hydrogens (hydrogen
// atoms excepted: they are always bare and read back with none).
bool WritesBare(const QZAtomBase& atom, unsigned z, bool aromatic, bool noHydrogenAtoms) {
  if (aromatic && !HasBareAromaticSymbol(z)) return false;
  // Numbers 0 and 1 need neither the bonds nor the valence.
  if (z == 0) return TotalHydrogens(atom, noHydrogenAtoms) == 0;
  if (z == 1) return true;
  // From here the reader's arithmetic is replayed. With an order sum of 1 and a target of 4 the
  // reader would add 3 hydrogens, so the atom may be bare only if it has exactly 3 implicit ones;
  // any other count needs a bracket to survive.
  const unsigned sum = TableOrderSum(atom);
  const unsigned k = atom.GetImplicitHCount();
  if (!QZSmilesBareAtomAllowed(z, sum + k, TotalHydrogens(atom, noHydrogenAtoms), aromatic)) return false;
  // The aromatic flag is passed as the reader will see it, not as the atom has it. For an aromatic
  // nitrogen with one implicit hydrogen the target is 0, which is not 1, so it is written as
  // "[nH]".
  const unsigned target = QZCTImplicitHTarget(z, aromatic && BareReadsAromatic(z), sum);
  return (target > sum ? target - sum : 0) == k;
}

void AppendNumber(std::string& out, long long value) {
  // The longest 64-bit value, with its sign, takes 20 characters, so the conversion cannot run out
  // of room and its error code is not looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// ---------------------------------------------------------------- parsing

// One token text being read.
class Cursor {
 public:
  Cursor(const char* at, const char* end) : at_(at), end_(end) {}
  bool AtEnd() const { return at_ == end_; }
  // Gives '\0' past the end, so callers can look ahead without a length check. A '\0' may also be
  // in the text itself; only AtEnd tells the two apart.
  char Peek(std::size_t ahead = 0) const {
    return static_cast<std::size_t>(end_ - at_) > ahead ? at_[ahead] : '\0';
  }
  // Does not check the end: call it only for characters that Peek or AtEnd has shown to be there.
  void Skip(std::size_t n = 1) { at_ += n; }
  const char* Position() const { return at_; }
  // Decimal digits up to max; false without digits or for a larger number.
  bool Number(std::uint64_t max, std::uint64_t& value) {
    const char* start = at_;
    value = 0;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
      // The value is compared with max after each digit, so with the limits used here, at most 32
      // bits wide, the multiplication cannot overflow 64 bits. On failure the cursor stays within
      // the number.
      value = value * 10 + static_cast<unsigned>(*at_ - '0');
      if (value > max) return false;
      ++at_;
    }
    return at_ != start;
  }

 private:
  const char* at_;
  const char* end_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The element of a bracket token.
struct BracketElement {
  unsigned atomicNum = 0;
  unsigned mapIdx = 0;   // an R-group's number
  unsigned isotope = 0;  // deuterium's 2
  bool aromatic = false;
};

// Tries the forms from the most specific to the least: "*", "#" with an atomic number, an R-group,
// deuterium, a two-letter symbol, a one-letter symbol. On success the cursor stands at the first
// mark after the element.
bool ParseBracketElement(Cursor& c, BracketElement& e) {
  const char first = c.Peek();
  std::uint64_t number = 0;
  if (first == '*') {
    c.Skip();
    return true;
  }
  if (first == '#') {
    c.Skip();
    if (!c.Number(QZMaxAtomicNum, number)) return false;
    e.atomicNum = static_cast<unsigned>(number);
    return true;
  }
  // "[R1]" becomes atom number 0 with map index 1. The digit must be 1 to 9, so "Ru" and "Rb" go
  // on to the symbol lookup.
  if ((first == 'R' || first == 'r') && c.Peek(1) >= '1' && c.Peek(1) <= '9') {
    c.Skip();
    if (!c.Number(std::numeric_limits<std::uint32_t>::max(), number)) return false;
    e.mapIdx = static_cast<unsigned>(number);
    return true;
  }
  // "D" is deuterium unless it starts dysprosium, dubnium or darmstadtium.
  if ((first == 'D' || first == 'd') && c.Peek(1) != 'y' && c.Peek(1) != 'b' && c.Peek(1) != 's') {
    c.Skip();
    e.atomicNum = 1;
    e.isotope = 2;
    return true;
  }
  const char upper = ToUpper(first);
  const char second = c.Peek(1);
  // Two letters are tried before one, so "[cl]" is chlorine and not an aromatic carbon. If the
  // pair is no element, only the first letter is taken and the second then fails the token as an
  // unknown mark.
  if (IsLower(second))
    if (const unsigned z = QZElementFromSymbolLetters(upper, second); z != 0) {
      c.Skip(2);
      e.atomicNum = z;
      e.aromatic = IsLower(first) && (z == 33 || z == 34 || z == 52);  // as, se, te
      return true;
    }
  const unsigned z = QZElementFromSymbolLetters(upper, 0);
  if (z == 0) return false;
  c.Skip();
  e.atomicNum = z;
  // A lower-case letter does not suffice: "[n]" is aromatic, but "[b]" is plain boron, the same as
  // outside brackets.
  e.aromatic = IsLower(first) && BareReadsAromatic(z);
  return true;
}

// Reads a bracket token after its "[" and creates its atom.
bool QZCTParseBracketAtom(QZMolBase& mol, Cursor& c, std::vector<std::uint8_t>& bracket,
                          std::vector<std::uint8_t>& chirality) {
  std::uint64_t isotope = 0;
  if (IsDigit(c.Peek()) && !c.Number(std::numeric_limits<std::uint32_t>::max(), isotope)) return false;
  BracketElement e;
  if (!ParseBracketElement(c, e)) return false;
  QZAtomBase* atom = mol.NewAtom(e.atomicNum);
  if (atom == nullptr) return false;
  // Both lists gain their entry as soon as the atom exists, before anything else can fail. They
  // must stay parallel to the molecule's atoms, because the caller uses them even after a failed
  // parse.
  bracket.push_back(1);
  chirality.push_back(0);
  // The isotope of "D" wins over a number written in front: "[3D]" gets isotope 2.
  if (e.isotope != 0) isotope = e.isotope;

  bool seenStereo = false, seenH = false, seenCharge = false, seenMap = false;
  std::uint64_t hCount = 0, map = e.mapIdx;
  long long charge = 0;
  // The marks may come in any order but once each, apart from the map index, which must be
  // followed by "]". Values are collected first and set on the atom after the closing bracket, so
  // a token that fails leaves an atom with its element only.
  for (;;) {
    const char ch = c.Peek();
    // Peek gave '\0' here if the text has run out, so an unclosed token such as "[C" fails instead
    // of looping on.
    if (c.AtEnd()) return false;
    if (ch == ']') {
      c.Skip();
      break;
    }
    if (ch == '@' && !seenStereo) {
      seenStereo = true;
      c.Skip();
      chirality.back() = StereoValue::Anticlockwise;
      if (c.Peek() == '@') {
        c.Skip();
        chirality.back() = StereoValue::Clockwise;
      }
    } else if (ch == 'H' && !seenH) {
      seenH = true;
      c.Skip();
      hCount = 1;
      if (IsDigit(c.Peek()) && !c.Number(std::numeric_limits<std::uint8_t>::max(), hCount)) return false;
    } else if ((ch == '+' || ch == '-') && !seenCharge) {
      seenCharge = true;
      c.Skip();
      const long long sign = ch == '+' ? 1 : -1;
      std::uint64_t magnitude = 1;
      // Keeps the charge within -32768 to 32767. Both "+2" and "++" give 2: the first by number,
      // the second by counting signs from a magnitude of 1.
      const std::uint64_t limit = sign > 0 ? 32767 : 32768;
      if (IsDigit(c.Peek())) {
        if (!c.Number(limit, magnitude)) return false;
      } else {
        while (c.Peek() == ch) {
          if (++magnitude > limit) return false;
          c.Skip();
        }
      }
      charge = sign * static_cast<long long>(magnitude);
    } else if (ch == ':' && !seenMap) {
      seenMap = true;
      c.Skip();
      // Overwrites a map index taken from an R-group, so "[R1:5]" ends with 5.
      if (!c.Number(std::numeric_limits<std::uint32_t>::max(), map) || c.Peek() != ']') return false;
    } else {
      return false;
    }
  }
  if (charge != 0) atom->SetFormalCharge(static_cast<int>(charge));
  if (e.aromatic) atom->SetAromatic(true);
  if (isotope != 0) atom->SetIsotope(static_cast<unsigned>(isotope));
  if (map != 0) atom->SetMapIdx(static_cast<unsigned>(map));
  if (hCount != 0) atom->SetImplicitHCount(static_cast<unsigned>(hCount));
  return true;
}

// The atom of a bare symbol at the cursor, moved past it; false (cursor moved by one)
// for a character that is no symbol.
bool ParseBareSymbol(Cursor& c, unsigned& z, unsigned& isotope, bool& aromatic) {
  const char ch = c.Peek();
  const char next = c.Peek(1);
  c.Skip();
  isotope = 0;
  aromatic = false;
  switch (ch) {
    case '*': z = 0; return true;
    case 'B':
    case 'b':
      z = 5;
      // The second letter counts in either case, so "Br", "BR" and "br" are all bromine. A "c" has
      // no such rule: "cl" is an aromatic carbon followed by a character that is no symbol.
      if (next == 'r' || next == 'R') {
        c.Skip();
        z = 35;
      }
      return true;
    case 'C':
      z = 6;
      if (next == 'l' || next == 'L') {
        c.Skip();
        z = 17;
      }
      return true;
    case 'N': z = 7; return true;
    case 'O': z = 8; return true;
    case 'P': z = 15; return true;
    case 'S': z = 16; return true;
    case 'F': z = 9; return true;
    case 'I': z = 53; return true;
    case 'H': z = 1; return true;
    case 'D': z = 1; isotope = 2; return true;
    case 'T': z = 1; isotope = 3; return true;
    case 'c': z = 6; aromatic = true; return true;
    case 'n': z = 7; aromatic = true; return true;
    case 'o': z = 8; aromatic = true; return true;
    case 'p': z = 15; aromatic = true; return true;
    case 's': z = 16; aromatic = true; return true;
    default: return false;
  }
}

void QZCTAssignImplicitHydrogens(const std::vector<QZAtomBase*>& atoms, const std::vector<unsigned>& orderSums,
                                 const std::vector<std::uint8_t>& bracket) {
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    // A bracket token states its hydrogens in full, none included, so nothing is added: "[C]"
    // keeps 0.
    if (bracket[i] != 0) continue;
    QZAtomBase& atom = *atoms[i];
    const unsigned target = QZCTImplicitHTarget(atom.GetAtomicNum(), atom.IsAromatic(), orderSums[i]);
    // Unsigned values: the comparison keeps the difference from wrapping when the bonds already
    // meet or exceed the target. A target of 4 with a sum of 2 gives 2 hydrogens.
    if (orderSums[i] < target) atom.SetImplicitHCount(target - orderSums[i]);
  }
}

void QZCTApplyAtomStereo(const std::vector<QZAtomBase*>& atoms, const std::vector<std::uint8_t>& chirality) {
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (chirality[i] == 0) continue;
    std::vector<QZAtomBase*> nbrs = Neighbours(*atoms[i]);
    if (nbrs.size() < 3) continue;
    // "@" and "@@" mean something only relative to a neighbour order. Here it is ascending index,
    // which for a molecule just read is the text order that the writer sorted by.
    std::sort(nbrs.begin(), nbrs.end(), [](const QZAtomBase* a, const QZAtomBase* b) { return a->GetIdx() < b->GetIdx(); });
    atoms[i]->SetStereo(nbrs, StereoKind::Atom, chirality[i]);
  }
}

// The neighbour of from other than across with the lowest key, or null.
template <class Key>
QZAtomBase* LowestOtherNeighbour(const QZAtomBase& from, const QZAtomBase* across, Key key) {
  // Null when across is the only neighbour. Of equal keys the first one met is kept, so a
  // repeatable answer needs distinct keys.
  QZAtomBase* best = nullptr;
  std::unique_ptr<QZBondIter> bonds(from.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZAtomBase* nbr = bonds->Target()->GetNbr(&from);
    if (nbr != across && (best == nullptr || key(nbr) < key(best))) best = nbr;
  }
  return best;
}

void QZCTApplyBondStereo(const std::vector<QZBondBase*>& bonds, const std::vector<std::uint8_t>& values) {
  const auto byIdx = [](const QZAtomBase* a) { return a->GetIdx(); };
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    if (values[i] == 0) continue;
    QZBondBase& bond = *bonds[i];
    QZAtomBase* begin = bond.GetBeginAtom();
    QZAtomBase* end = bond.GetEndAtom();
    // Cis or trans is stated between the lowest neighbour at each end, the same pair the writer
    // picks by position. A bond with no further neighbour at one end has no such pair and gets no
    // stereo.
    QZAtomBase* a = LowestOtherNeighbour(*begin, end, byIdx);
    QZAtomBase* b = LowestOtherNeighbour(*end, begin, byIdx);
    if (a != nullptr && b != nullptr) bond.SetStereo({a, b}, StereoKind::Bond, values[i]);
  }
}

// Reads one position of the given width, little-endian, byte-swapped when told.
bool ReadPosition(QZBPayloadStream& p, unsigned width, bool swap, std::uint32_t& value) {
  // Fails before consuming anything when too few bytes are left. The bytes 34 12 (hex) at width 2
  // give 0x1234, or 0x3412 with swap set.
  if (p.Remaining() < width) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(p.Data());
  value = 0;
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = 8 * (swap ? width - 1 - i : i);
    value |= static_cast<std::uint32_t>(bytes[i]) << shift;
  }
  p.Consume(width);
  return true;
}

void AppendPosition(QZBScratchStream& out, std::uint32_t value, unsigned width) {
  // Low byte first, and higher bytes are dropped: an absent position of all ones becomes 0xFF at
  // width 1 and 0xFFFF at width 2.
  for (unsigned i = 0; i < width; ++i) out.AppendByte(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The limits are 255 and 65535, not one more, which keeps the all-ones value free: with 255 atoms
// the highest position is 254, so 0xFF can only mean that there is no atom.
unsigned PositionWidth(std::uint64_t numAtoms) { return numAtoms <= 255 ? 1 : numAtoms <= 65535 ? 2 : 4; }

}  // namespace

// ---------------------------------------------------------------- tokens

unsigned QZCTImplicitHTarget(unsigned atomicNum, bool aromatic, unsigned sum) {
  // Aromatic nitrogen and phosphorus get none back, aromatic sulfur its lowest valence.
  if (aromatic && (atomicNum == 7 || atomicNum == 15)) return 0;
  // The sum lets an element with several valences move up to a higher one. Aromatic sulfur asks
  // with 0 instead, so its ring bonds do not raise its target.
  return QZDefaultValence(atomicNum, 0, aromatic && atomicNum == 16 ? 0 : sum);
}

namespace {

// QZCTAppendAtomToken, told when the atom's molecule has no hydrogen atoms.
void AppendAtomToken(std::string& out, const QZAtomBase& atom, unsigned tetra, unsigned options,
                     bool noHydrogenAtoms) {
  const unsigned z = atom.GetAtomicNum();
  const unsigned map = atom.GetMapIdx();
  // An R-group token carries nothing but its number; charge, isotope, hydrogens and stereo are
  // left out of it.
  if ((options & QZCTOption::RGroups) != 0 && z == 0 && map != 0) {
    out += "[R";
    AppendNumber(out, map);
    out += ']';
    return;
  }
  const char* symbol = z >= 1 && z <= QZMaxAtomicNum ? QZGetAtomicSymbol(z) : "";
  if (*symbol == '\0') symbol = "*";
  const bool aromatic = *symbol != '*' && atom.IsAromatic() && (options & QZCTOption::NoAromatic) == 0;
  const unsigned isotope = (options & QZCTOption::Isotopes) != 0 ? atom.GetIsotope() : 0;
  const int charge = atom.GetFormalCharge();
  const unsigned shownMap = (options & QZCTOption::MapIndices) != 0 ? map : 0;

  // Anything a bare symbol cannot express forces a bracket. The cheap tests come first, as
  // WritesBare walks the atom's bonds, and no bare symbol the reader knows goes beyond 53, iodine.
  if (isotope == 0 && charge == 0 && tetra == 0 && shownMap == 0 && z <= 53 &&
      WritesBare(atom, z, aromatic, noHydrogenAtoms)) {
    if (aromatic)
      out += static_cast<char>(symbol[0] - 'A' + 'a');
    else
      out += symbol;
    return;
  }
  // The order is isotope, symbol, stereo, hydrogens, charge, map index, as in "[13CH4]" or
  // "[NH4+]". The reader needs the isotope before the symbol and the map index last.
  out += '[';
  if (isotope != 0) AppendNumber(out, isotope);
  out += aromatic ? static_cast<char>(symbol[0] - 'A' + 'a') : symbol[0];
  if (symbol[1] != '\0') out += symbol[1];
  if (tetra == StereoValue::Anticlockwise) out += '@';
  if (tetra == StereoValue::Clockwise) out += "@@";
  if (const unsigned k = atom.GetImplicitHCount(); k != 0) {
    out += 'H';
    if (k > 1) AppendNumber(out, k);
  }
  if (charge != 0) {
    out += charge > 0 ? '+' : '-';
    if (charge > 1 || charge < -1) AppendNumber(out, charge > 0 ? charge : -static_cast<long long>(charge));
  }
  if (shownMap != 0) {
    out += ':';
    AppendNumber(out, shownMap);
  }
  out += ']';
}

}  // namespace

void QZCTAppendAtomToken(std::string& out, const QZAtomBase& atom, unsigned tetra, unsigned options) {
  // Nothing is known here about the rest of the molecule, so the explicit hydrogens have to be
  // counted for the atom.
  AppendAtomToken(out, atom, tetra, options, false);
}

bool QZCTParseAtomString(QZMolBase& mol, std::string_view text, std::vector<std::uint8_t>& bracket,
                         std::vector<std::uint8_t>& chirality) {
  Cursor c(text.data(), text.data() + text.size());
  while (!c.AtEnd()) {
    const char ch = c.Peek();
    // The atom text ends at the first NUL, tab or space, and what follows it is ignored without an
    // error.
    if (ch == '\0' || ch == '\t' || ch == ' ') return true;
    if (ch == '[') {
      c.Skip();
      if (!QZCTParseBracketAtom(mol, c, bracket, chirality)) return false;
      continue;
    }
    unsigned z = 0, isotope = 0;
    bool aromatic = false;
    // Characters that are no symbol, such as bond signs, ring digits and parentheses, are passed
    // over: "C(=O)N" gives the atoms C, O and N and no bonds.
    if (!ParseBareSymbol(c, z, isotope, aromatic)) continue;
    QZAtomBase* atom = mol.NewAtom(z);
    if (atom == nullptr) return false;
    bracket.push_back(0);
    chirality.push_back(0);
    if (aromatic) atom->SetAromatic(true);
    if (isotope != 0) atom->SetIsotope(isotope);
  }
  return true;
}

// ---------------------------------------------------------------- the record

namespace {

// What a thread's connection-table writing keeps between calls: the positions by atom
// index, the atoms in order and the atom text. A buffer grown past kKeptBytes by a large
// molecule gives its memory back afterwards.
struct CTBuffers {
  static constexpr std::size_t kKeptBytes = std::size_t{1} << 20;
  std::vector<std::uint32_t> position;
  std::vector<const QZAtomBase*> atoms;
  std::string text;

  void Trim() {
    // Swapping with an empty vector releases the memory, which clear() would not do. The limit of
    // 1 MiB is reached at 262144 positions of four bytes.
    if (position.capacity() * sizeof(std::uint32_t) > kKeptBytes) std::vector<std::uint32_t>().swap(position);
    if (atoms.capacity() * sizeof(const QZAtomBase*) > kKeptBytes) std::vector<const QZAtomBase*>().swap(atoms);
    if (text.capacity() > kKeptBytes) std::string().swap(text);
  }
};

// A thread's buffers for the scope's life.
class CTBuffersLease {
 public:
  CTBuffersLease() : buffers_(QZPlatform::QZThreadValue<CTBuffers>::Get()) {}
  CTBuffersLease(const CTBuffersLease&) = delete;
  CTBuffersLease& operator=(const CTBuffersLease&) = delete;
  // Runs on every way out of the writer. Two leases alive on one thread would share, and
  // overwrite, the same buffers.
  ~CTBuffersLease() { buffers_.Trim(); }
  CTBuffers& operator*() const noexcept { return buffers_; }
  CTBuffers* operator->() const noexcept { return &buffers_; }

 private:
  CTBuffers& buffers_;
};

}  // namespace

bool QZMolCTWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  if (!mol.HasAtoms()) return true;
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  // Nothing the writer calls writes another connection table on this thread.
  const CTBuffersLease buffers;
  std::vector<std::uint32_t>& position = buffers->position;
  std::vector<const QZAtomBase*>& atoms = buffers->atoms;
  // Resets what the last molecule left behind. Indices may have gaps, positions have none: atoms
  // with indices 0, 2 and 5 get positions 0, 1 and 2, and the unused indices keep kNone.
  position.assign(mol.GetMaxAtomIdx(), kNone);
  atoms.clear();
  bool noHydrogenAtoms = true;
  {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next()) {
      const QZAtomBase* atom = it->Target();
      if (atom->GetIdx() >= position.size()) position.resize(atom->GetIdx() + 1, kNone);
      position[atom->GetIdx()] = static_cast<std::uint32_t>(atoms.size());
      atoms.push_back(atom);
      noHydrogenAtoms = noHydrogenAtoms && atom->GetAtomicNum() != 1;
    }
  }
  const auto positionOf = [&](const QZAtomBase* atom) {
    const unsigned idx = atom->GetIdx();
    return idx < position.size() ? position[idx] : kNone;
  };

  std::string& text = buffers->text;
  text.clear();
  // A second pass is needed because a token depends on the positions of later atoms and on whether
  // the molecule has any hydrogen atom at all.
  for (const QZAtomBase* atom : atoms) {
    unsigned tetra = 0;
    if (atom->HasStereoSpecified(StereoKind::Atom)) {
      std::vector<QZAtomBase*> nbrs = Neighbours(*atom);
      if (nbrs.size() >= 3) {
        // Sorted by position and not by index, since the reader's indices will be these positions;
        // sorting by index could swap "@" and "@@" wherever the two orders differ.
        std::sort(nbrs.begin(), nbrs.end(),
                  [&](const QZAtomBase* a, const QZAtomBase* b) { return positionOf(a) < positionOf(b); });
        tetra = atom->GetStereo(nbrs, StereoKind::Atom);
        if (tetra != StereoValue::Clockwise && tetra != StereoValue::Anticlockwise) tetra = 0;
      }
    }
    AppendAtomToken(text, *atom, tetra, QZCTOption::Table, noHydrogenAtoms);
  }

  const std::uint64_t n = atoms.size();
  const unsigned width = PositionWidth(n);
  static const std::uint8_t code = QZBTagCodeFromName(GetTag());
  QZBRecordWriter record(out, GetTag(), code);
  QZBScratchStream& payload = record.Payload();
  QZBWriteDataLength(payload, static_cast<std::uint64_t>(text.size()));
  payload.Append(text.data(), text.size());
  QZBWriteDataLength(payload, static_cast<std::uint32_t>(mol.NumBonds()));
  // The width of a position decides where the byte order flag goes: before the bonds for 4 bytes,
  // after the last bond for 2, nowhere for 1. The reader works this out from the atom count alone,
  // so the limits must match on both sides.
  if (n > 65535) payload.AppendByte(QZBNativeByteOrderFlag());
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase& bond = *bonds->Target();
    const QZAtomBase* begin = bond.GetBeginAtom();
    const QZAtomBase* end = bond.GetEndAtom();
    std::uint8_t flags = OrderBit(bond.GetOrder());
    if (bond.IsAromatic()) flags |= kAromatic;
    if (bond.IsInRing()) flags |= kInRing;
    // Expressed between the neighbours with the lowest positions, to match QZCTApplyBondStereo.
    // Where either end has no other neighbour, both stereo bits stay clear.
    if (begin != nullptr && end != nullptr && bond.HasStereoSpecified(StereoKind::Bond)) {
      QZAtomBase* a = LowestOtherNeighbour(*begin, end, positionOf);
      QZAtomBase* b = LowestOtherNeighbour(*end, begin, positionOf);
      if (a != nullptr && b != nullptr) {
        const unsigned value = bond.GetStereo({a, b}, StereoKind::Bond);
        if (value == StereoValue::Cis) flags |= kCis;
        if (value == StereoValue::Trans) flags |= kTrans;
      }
    }
    AppendPosition(payload, begin != nullptr ? positionOf(begin) : kNone, width);
    AppendPosition(payload, end != nullptr ? positionOf(end) : kNone, width);
    payload.AppendByte(flags);
  }
  if (n >= 256 && n <= 65535) payload.AppendByte(QZBNativeByteOrderFlag());
  return record.Finish();
}

QZBReturn QZMolCTReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                               const QZBinaryIOHandler& handler) const {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    // Atoms must be numbered from 0, since positions are compared with indices and the token lists
    // are matched to the atoms one to one. A molecule that already has atoms is refused unchanged.
    if (mol.GetMaxAtomIdx() != 0) return QZBIncorrectHandlerType;
    std::uint64_t textLength = 0;
    if (!p.ParseLength(textLength) || textLength == 0) return QZBIncorrectSize;
    // A text length beyond the payload is cut to what is there, so the atoms of a truncated record
    // are still created before the read fails.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(textLength, p.Remaining()));
    const std::string_view text(p.Data(), take);
    p.Consume(take);

    std::vector<std::uint8_t> bracket, chirality;
    const bool parsed = QZCTParseAtomString(mol, text, bracket, chirality);
    std::vector<QZAtomBase*> atoms;
    atoms.reserve(bracket.size());
    {
      std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
      for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
    }
    std::vector<unsigned> orderSums(atoms.size(), 0);
    std::vector<QZBondBase*> bonds;
    std::vector<std::uint8_t> bondStereo;
    bool anyBondStereo = false;

    // Completes what has been read, also after most failures, so that a partly read molecule still
    // gets hydrogens and stereo from the bonds it has. It must run once, after the last bond,
    // because the order sums and neighbours are final only then.
    const auto finish = [&](QZBReturn result) {
      QZCTAssignImplicitHydrogens(atoms, orderSums, bracket);
      QZCTApplyAtomStereo(atoms, chirality);
      if (anyBondStereo) QZCTApplyBondStereo(bonds, bondStereo);
      return result;
    };
    if (!parsed) return finish(QZBCheckFailed);

    const std::uint64_t n = atoms.size();
    std::uint64_t numBonds = 0;
    if (!p.ParseLength(numBonds)) return finish(QZBIncorrectSize);
    const unsigned width = PositionWidth(n);
    bool swap = false;
    if (n > 65535) {
      std::uint8_t flag = 0;
      if (!p.TakeByte(flag)) return finish(QZBIncorrectSize);
      swap = QZBNeedsByteSwapFlag(flag);
    } else if (n >= 256) {
      // A bond takes 2 + 2 + 1 = 5 bytes at this width, so the flag is found ahead of the bonds it
      // applies to: with 310 bonds it is at offset 1550. Without that byte the positions are read
      // unswapped.
      const std::uint64_t offset = numBonds * 5;
      if (offset < p.Remaining()) {
        const auto flag = static_cast<std::uint8_t>(p.Data()[offset]);
        if ((flag & 0x80) != 0) return QZBIncorrectSize;
        swap = QZBNeedsByteSwapFlag(flag);
      }
    }

    const std::uint64_t counter = mol.GetMaxAtomIdx();
    for (std::uint64_t i = 0; i < numBonds; ++i) {
      std::uint32_t begin = 0, end = 0;
      std::uint8_t flags = 0;
      if (!ReadPosition(p, width, swap, begin) || !ReadPosition(p, width, swap, end) || !p.TakeByte(flags))
        return finish(QZBIncorrectSize);
      const unsigned order = OrderFromFlags(flags);
      // Must come before the positions are used to index orderSums and atoms. It also rejects the
      // all-ones position written for a bond without an atom.
      if (begin >= counter || end >= counter || begin >= n || end >= n) return finish(QZBIncorrectSize);
      orderSums[begin] += order;
      orderSums[end] += order;
      if (begin == end) return finish(QZBCheckFailed);
      QZBondBase* bond = mol.NewBond(atoms[begin], atoms[end], order);
      if (bond == nullptr) return finish(QZBCheckFailed);
      if (bond->GetIdx() >= numBonds) return finish(QZBIncorrectSize);
      bonds.push_back(bond);
      // Trans wins if both bits are set. The value is stored for bonds without stereo too, which
      // keeps bondStereo parallel to bonds.
      const std::uint8_t stereo = (flags & kTrans) != 0 ? StereoValue::Trans
                                  : (flags & kCis) != 0 ? StereoValue::Cis
                                                        : StereoValue::None;
      bondStereo.push_back(stereo);
      anyBondStereo |= stereo != StereoValue::None;
      if ((flags & kAromatic) != 0) bond->SetAromatic(true);
      // The atom text has no ring mark, so the ring flags of the atoms are rebuilt from their
      // bonds.
      if ((flags & kInRing) != 0) {
        bond->SetInRing(true);
        atoms[begin]->SetInRing(true);
        atoms[end]->SetInRing(true);
      }
    }
    return finish(QZBSuccess);
  });
}

}  // namespace QZChem
