/*
 * Turns SMILES text into atoms and bonds on a molecule in one left-to-right pass, then completes
 * the molecule from lists gathered on the way. Parse drives it: Scan dispatches on the bytes, and
 * the atom, bond and ring steps work together through current_, the atom the next bond starts
 * from, and a pending bond type and direction that wait for their second atom. Open branches, ring
 * numbers and stereo marks are held in side tables until their partner or the end of the text
 * arrives. Finish then runs after success and failure alike, in an order where later steps read
 * what earlier ones set. A failure travels back as a false return, with its message usually left
 * in reason_ for ReportError.
 */
#include "chem/smiles/smiles_parser.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "chem/model/mol_elements.h"
#include "chem/model/perceived.h"
#include "chem/model/valence.h"
#include "chem/perceive/kekule.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

// Longer inputs are not echoed in the error report.
constexpr std::size_t kEchoLimit = 2048;
// The model keeps hydrogen counts in a byte and formal charges in 16 bits: larger
// written values are refused rather than stored cut.
constexpr std::uint32_t kMaxHydrogenCount = 255;
constexpr std::uint32_t kMaxCharge = 32767;
// Applies only to a bracket atom with a chirality mark, where each counted hydrogen becomes an
// atom of its own; without a mark the limit is kMaxHydrogenCount.
constexpr std::uint32_t kMaxStereoHydrogens = 8;

// Plain range tests: they do not depend on the locale, and they accept bytes above 127 without the
// cast that the std::is... functions need.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Lower-case bracket symbols that stand for aromatic atoms; every other lower-case
// symbol is the plain element.
bool IsAromaticLowerCase(char upper, char lower) {
  // A lower of '\0' means a one-letter symbol. "[se]" arrives as 'S', 'e' and is aromatic; "[cl]"
  // arrives as 'C', 'l' and is plain chlorine.
  switch (upper) {
    case 'A': return lower == 'l' || lower == 's';
    case 'B': return lower == '\0' || lower == 'i';
    case 'C': return lower == '\0';
    case 'G': return lower == 'a' || lower == 'e';
    case 'I': return lower == 'n';
    case 'N': case 'O': return lower == '\0';
    case 'P': return lower == '\0' || lower == 'b' || lower == 'o';
    case 'S': return lower == '\0' || lower == 'b' || lower == 'e' || lower == 'i' || lower == 'n';
    case 'T': return lower == 'e' || lower == 'l';
    default: return false;
  }
}

// The parser's bond types are the integer bond types: 1 to 4 the order, then aromatic.
constexpr unsigned kAromatic = QZAromaticBondIntType;

// Twice the bond's contribution to an atom's valence, an aromatic bond counting 1.5.
unsigned DoubledValence(unsigned type) { return type == kAromatic ? 3 : 2 * type; }

}  // namespace

// Matches the parser's vector members one for one. A vector added here must be added to SwapLists
// and Reset too, or its storage is not handed on or its old entries reach the next parse.
struct QZSmilesParser::Lists {
  std::vector<QZAtomBase*> branches;
  std::vector<AmpClosure> pendingAmp;
  std::vector<std::pair<QZAtomBase*, unsigned>> stereoHydrogens;
  std::vector<std::pair<QZAtomBase*, unsigned>> chiralMarks;
  std::vector<std::pair<QZBondBase*, int>> directions;
  std::vector<NewAtom> newAtoms;
};

// One set for each thread, so no lock is needed. A second parser alive on the same thread finds
// the empty vectors the first one left in exchange and simply grows its own.
QZSmilesParser::Lists& QZSmilesParser::ThreadLists() {
  thread_local Lists lists;
  return lists;
}

// The exchange works both ways: the constructor takes the thread's grown vectors with it, and the
// destructor gives them back.
void QZSmilesParser::SwapLists(Lists& lists) {
  branches_.swap(lists.branches);
  pendingAmp_.swap(lists.pendingAmp);
  stereoHydrogens_.swap(lists.stereoHydrogens);
  chiralMarks_.swap(lists.chiralMarks);
  directions_.swap(lists.directions);
  newAtoms_.swap(lists.newAtoms);
}

// The options are kept by pointer, so they must outlive the parser.
QZSmilesParser::QZSmilesParser(const QZSmilesParseOptions& options) : options_(&options) {
  SwapLists(ThreadLists());
}

QZSmilesParser::~QZSmilesParser() {
  // Lists grown by a very large molecule are not kept.
  constexpr std::size_t kKeep = 4096;
  // Returning early leaves the large vectors to be freed with the parser. The thread's set keeps
  // the vectors it received in the constructor, so the next parser starts from those.
  if (newAtoms_.capacity() > kKeep || directions_.capacity() > kKeep || branches_.capacity() > kKeep) return;
  // Clearing has to come before the hand-over: the constructor takes the lists as they are, and a
  // parser's first Parse does not call Reset, so leftover marks would be applied to another
  // molecule's atoms.
  Reset();
  SwapLists(ThreadLists());
}

// Clears what one parse leaves behind; clear() keeps the vectors' capacity. The text pointers,
// mol_ and graph_ are not touched because Parse assigns them on each call.
void QZSmilesParser::Reset() {
  pendingDirection_ = 0;
  pendingType_ = 0;
  firstNewAtom_ = 0;
  groupCountAtStart_ = 0;
  current_ = nullptr;
  branches_.clear();
  pendingAmp_.clear();
  rings_.fill(nullptr);
  openRings_ = 0;
  stereoHydrogens_.clear();
  chiralMarks_.clear();
  directions_.clear();
  ampBonds_.clear();
  reaction_ = false;
  role_ = 0;
  ambiguousBlock_ = false;
  aromaticBonds_ = 0;
  hadBonds_ = false;
  newAtoms_.clear();
  reason_ = nullptr;
  block_ = nullptr;
  deletedGroup_ = false;
}

bool QZSmilesParser::Parse(QZMolBase& mol, const char* text) {
  if (used_) Reset();
  used_ = true;
  mol_ = &mol;
  graph_ = QZGraphStoreOf(mol) != nullptr;
  start_ = pos_ = text;
  // The molecule may already hold atoms. Records of new atoms are found as newAtoms_[index -
  // firstNewAtom_], which holds only while each NewAtom call in the parser is paired, in the same
  // order, with one push to newAtoms_.
  firstNewAtom_ = mol.GetMaxAtomIdx();
  groupCountAtStart_ = mol.NumGroups();
  hadBonds_ = mol.NumBonds() != 0;

  const bool scanned = Scan();

  // Runs even after a failed scan, since a ring bond still waiting for its second digit has no end
  // atom and the steps in Finish work on whole bonds. It sets a reason only if there is none, so
  // an earlier error is the one reported.
  CloseOpenRings();
  // current_ is also null after a final '.' or '>', so strict mode refuses "C." and "C>>C>" here,
  // not just texts without atoms.
  if (options_->strict && current_ == nullptr && reason_ == nullptr) {
    if (start_[0] == '\0')
      reason_ = "Empty string is not allowed in strict mode";
    else if (start_[0] == ' ')
      reason_ = "Leading space is not allowed in strict mode";
    else
      reason_ = "Strict mode without previous atom.";
  }
  if (reason_ == nullptr && BondPending()) reason_ = "Bond without end atom.";
  if (reason_ == nullptr && !branches_.empty()) reason_ = "Unclosed branch.";
  // role_ is 2 after the first '>' and 3 after the second, so "C>O" ends with 2 and is refused,
  // while "C>>O" passes.
  if (reaction_ && reason_ == nullptr && role_ != 3) reason_ = "Incorrect reaction role.";

  // The title is taken once the scan has reached its end, even if one of the checks above then
  // failed. When the text ended at its terminator the rest is empty and the old title stays.
  if (scanned) SetTitle(pos_);
  if (scanned && reason_ == nullptr) {
    Finish(true);
    return true;
  }
  // The caller keeps the partly built molecule, so it still gets its ring flags, hydrogens and
  // stereo. Passing false holds back the cis/trans warning, leaving the syntax error as the
  // report.
  Finish(false);
  ReportError();
  return false;
}

// ---------------------------------------------------------------------------------
// The scanner. Each byte is consumed before it is handled, so that after a failure
// the position stands just past the offending byte (the error report's caret).

bool QZSmilesParser::Scan() {
  const bool strict = options_->strict;
  if (!strict)
    while (*pos_ == ' ') ++pos_;
  for (;;) {
    const char c = *pos_;
    // Tested before the position moves, so pos_ stops on the terminator and later reads of the
    // rest stay inside the text.
    if (c == '\0') return true;
    ++pos_;
    switch (c) {
      case ' ':
      case '\t':
        return EndOfSmiles();

      case 'B': case 'C': case 'N': case 'O': case 'P': case 'S': case 'F': case 'I':
      case 'b': case 'c': case 'n': case 'o': case 'p': case 's':
        if (!OrganicAtom(c)) return false;
        break;
      case '*': CreateAtom(0, false, 0, false); break;
      case 'H':
      case 'h':
        if (strict) return Refuse("A bare hydrogen symbol is not allowed in strict mode.");
        CreateAtom(1, false, 0, false);
        break;
      case 'D':
      case 'd':
        if (strict) return Refuse("A bare deuterium symbol is not allowed in strict mode.");
        CreateAtom(1, false, 2, false);
        break;
      case 'T':
      case 't':
        if (strict) return Refuse("A bare tritium symbol is not allowed in strict mode.");
        CreateAtom(1, false, 3, false);
        break;

      case '[':
        if (!BracketAtom()) return false;
        break;

      case '-': if (!BondSymbol(1)) return false; break;
      case '=': if (!BondSymbol(2)) return false; break;
      case '#': if (!BondSymbol(3)) return false; break;
      case '$': if (!BondSymbol(4)) return false; break;
      case ':': if (!BondSymbol(kAromatic)) return false; break;
      case '/':
        if (!Direction(-1)) return false;
        break;
      case '\\':
        if (!Direction(+1)) return false;
        // In lenient mode a doubled backslash counts as one direction mark.
        if (!strict && *pos_ == '\\') ++pos_;
        break;

      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        if (!RingClosure(static_cast<unsigned>(c - '0'))) return false;
        break;
      case '%': {
        if (pos_[0] == '(') return Refuse("Ring-bond numbers are 0 to 99; the form %(n) is not supported.");
        // The tests stop at the first byte that is not a digit, so a text ending in '%' is not
        // read past its terminator. "%05" and "5" give the same number and can close each other.
        if (!IsDigit(pos_[0]) || !IsDigit(pos_[1])) return Refuse("'%' must be followed by two digits.");
        const unsigned number = static_cast<unsigned>((pos_[0] - '0') * 10 + (pos_[1] - '0'));
        pos_ += 2;
        if (!RingClosure(number)) return false;
        break;
      }
      case '&':
        if (strict) return Refuse("'&' ring bonds are not allowed in strict mode.");
        if (current_ == nullptr) return Refuse("'&' ring bond without an atom before it.");
        if (!AmpersandClosure()) return Refuse("Bad '&' ring bond.");
        break;

      case '(':
        if (BondPending()) return Refuse("A bond symbol before '('.");
        if (strict && current_ == nullptr) return Refuse("'(' without an atom before it.");
        // In lenient mode this can push null, when '(' comes before any atom; CreateAtom fills the
        // entry in later.
        branches_.push_back(current_);
        break;
      case ')':
        if (BondPending()) return Refuse("A bond symbol before ')'.");
        if (branches_.empty()) return Refuse("')' without an open branch.");
        if (strict && current_ == nullptr) return Refuse("')' without an atom before it.");
        // The next atom bonds to the one before the matching '(': in "C(N)O" both N and O are
        // bonded to the C.
        current_ = branches_.back();
        branches_.pop_back();
        break;
      case '.':
        if (BondPending()) return Refuse("A bond symbol before '.'.");
        if (strict && current_ == nullptr) return Refuse("'.' without an atom before it.");
        // Only the chain is cut. Open ring numbers survive the dot, so "C1.C1" still bonds its two
        // carbons through ring number 1.
        current_ = nullptr;
        break;
      case '>':
        if (BondPending()) return Refuse("A bond symbol before '>'.");
        // Unlike a dot, '>' requires the ring digits to be closed, so that a digit cannot bond
        // atoms of different reaction roles.
        if (openRings_ != 0) return Refuse("A ring bond is open at '>'.");
        current_ = nullptr;
        if (role_ == 0) {
          // In "A>B>C" the atoms of B get role 2 and those of C role 3 as they are created. Those
          // of A are created with role 0 and receive role 1 in MarkReaction, because only the '>'
          // reveals that the text is a reaction.
          role_ = 2;
          reaction_ = true;
        } else if (role_ == 2) {
          role_ = 3;
        } else {
          return Refuse("A reaction has at most two '>'.");
        }
        break;
      case '{':
        // A one-letter annotation in braces, read and ignored.
        if (strict || pos_[0] == '\0' || std::strchr("ACENQRSTXZct", pos_[0]) == nullptr || pos_[1] != '}')
          return Refuse("Unknown annotation in braces.");
        pos_ += 2;
        break;

      default:
        return Refuse("Character not allowed here.");
    }
  }
}

// An organic-subset atom whose first letter was consumed. Lenient forms: "BR" and "CL"
// in capitals, the aromatic boron "b", and "br" or "bR" for bromine.
bool QZSmilesParser::OrganicAtom(char first) {
  const bool strict = options_->strict;
  if (first == 'b' && strict) return Refuse("Aromatic boron 'b' is not allowed in strict mode.");
  char second = *pos_;
  if (!strict && ((first == 'B' && second == 'R') || (first == 'C' && second == 'L')))
    second = static_cast<char>(second - 'A' + 'a');
  if (first == 'b' && (second == 'r' || second == 'R')) {
    first = 'B';
    second = 'r';
  }
  const QZOrganicSymbol symbol = QZOrganicSubsetSymbol(first, second);
  // The first letter is already consumed, so only the rest of the symbol is skipped: one byte for
  // "Cl", none for the C of "CN".
  pos_ += symbol.length - 1;
  CreateAtom(symbol.atomicNum, symbol.aromatic, 0, false);
  return true;
}

// Adds an atom, bonds it to current_ using up the pending type and direction, and makes it the new
// current_. Written atoms pass through here; dummy ends and stereo hydrogens do not, as they must
// not move current_.
void QZSmilesParser::CreateAtom(unsigned atomicNum, bool aromatic, unsigned isotope, bool bracket) {
  QZAtomBase* atom = mol_->NewAtom(atomicNum);
  if (aromatic) atom->SetAromatic(true);
  if (role_ != 0) atom->SetRxnRole(role_);
  if (isotope != 0) atom->SetIsotope(isotope);
  // Must be entered before the bond below is typed: AddBondTypeTo skips an index beyond newAtoms_,
  // and the atom's share of that bond would be missing from its valence. The last value switches
  // on the implicit-hydrogen rule for atoms outside brackets.
  newAtoms_.push_back(NewAtom{atom, 0, 0, atomicNum, aromatic, !bracket});

  if (current_ != nullptr) {
    QZBondBase* bond = mol_->NewBond(current_, atom, 0);
    unsigned type = pendingType_;
    // Without a symbol, "cc" gives an aromatic bond and "cC" a single one. A written '-' between
    // two aromatic atoms stays 1. A direction alone leaves the type at 0, so "F/C" becomes single
    // here.
    if (type == 0) type = aromatic && current_->IsAromatic() ? kAromatic : 1;
    AddBondType(bond, type);
    pendingType_ = 0;
    if (pendingDirection_ != 0) {
      directions_.emplace_back(bond, pendingDirection_);
      pendingDirection_ = 0;
    }
  } else {
    // "(C)C" reads as "CC": an atom opening a branch that had no atom before it stands
    // in for the missing one.
    for (auto it = branches_.rbegin(); it != branches_.rend() && *it == nullptr; ++it) *it = atom;
  }
  current_ = atom;
}

void QZSmilesParser::AddBondType(QZBondBase* bond, unsigned type) {
  // graph_ was set from this same molecule in Parse, and the static_cast depends on that: a bond
  // of another molecule must not be passed in.
  if (graph_)
    AddBondTypeTo(static_cast<QZGraphBond&>(*bond), type);
  else
    AddBondTypeTo(*bond, type);
}

// Call it once for a bond, when its final type and both ends are known; a second call would count
// the bond twice in the hydrogen rule. For "C=O" each atom gains 4 in valence2 and 1 in bonds.
template <class Bond>
void QZSmilesParser::AddBondTypeTo(Bond& bond, unsigned type) {
  bond.SetIntType(static_cast<int>(type));
  if (type == kAromatic) ++aromaticBonds_;
  const unsigned valence = DoubledValence(type);
  // A missing end has an invalid index, beyond every slot.
  for (const unsigned idx : {QZBeginIdx(bond), QZEndIdx(bond)}) {
    // Atoms from before this parse have no record, and the subtraction below would wrap round for
    // them.
    if (idx < firstNewAtom_) continue;
    const unsigned slot = idx - firstNewAtom_;
    if (slot >= newAtoms_.size()) continue;
    newAtoms_[slot].valence2 += valence;
    ++newAtoms_[slot].bonds;
  }
}

bool QZSmilesParser::BondSymbol(unsigned type) {
  if (current_ == nullptr) return Refuse("Bond symbol without an atom before it.");
  if (options_->strict && pendingType_ != 0) return Refuse("Two bond symbols in a row.");
  // In lenient mode a second symbol replaces the first, so "C-=C" is read as a double bond.
  pendingType_ = type;
  return true;
}

bool QZSmilesParser::Direction(int direction) {
  if (current_ == nullptr) return Refuse("Bond symbol without an atom before it.");
  if (options_->strict && pendingType_ != 0) return Refuse("Two bond symbols in a row.");
  // The sign is -1 for "/" and +1 for "\", as read from the atom before the mark to the one after
  // it. pendingType_ is left alone, so the bond's type is settled when its second atom arrives.
  pendingDirection_ = direction;
  return true;
}

// The first use of a number opens a bond with no end atom, the second closes it and frees the
// number for reuse. Callers pass 0 to 99, which is the size of rings_.
bool QZSmilesParser::RingClosure(unsigned number) {
  if (current_ == nullptr) return Refuse("Ring-bond number without an atom before it.");
  QZBondBase*& slot = rings_[number];
  if (slot == nullptr) {
    QZBondBase* bond = mol_->NewBond(current_, nullptr, 0);
    // The type is stored directly, not through AddBondType, because it may still be 0 and be
    // supplied by the closing digit. Valence is counted once at the close, so "C=1CCCCC1" and
    // "C1CCCCC=1" both make one double bond.
    bond->SetIntType(static_cast<int>(pendingType_));
    if (pendingDirection_ != 0) directions_.emplace_back(bond, pendingDirection_);
    slot = bond;
    ++openRings_;
  } else {
    QZBondBase* bond = slot;
    QZAtomBase* begin = bond->GetBeginAtom();
    // Both refusals come before the end atom is set. "C11" would bond an atom to itself, and
    // "C1C1" would bond two neighbours a second time.
    if (begin == current_) return Refuse("Ring closure to its own atom.");
    if (begin->IsConnected(current_)) return Refuse("Ring closure duplicates a bond.");
    unsigned type = static_cast<unsigned>(bond->GetIntType());
    if (type == 0)
      type = pendingType_ != 0 ? pendingType_ : (begin->IsAromatic() && current_->IsAromatic() ? kAromatic : 1);
    else if (pendingType_ != 0 && pendingType_ != type)
      return Refuse("Ring closure bond types differ.");
    bond->SetEndAtom(current_);
    AddBondType(bond, type);
    // A direction written at the closing digit reads from the other end.
    if (pendingDirection_ != 0) directions_.emplace_back(bond, -pendingDirection_);
    slot = nullptr;
    --openRings_;
  }
  // The symbol belongs to the ring bond at an opening digit as well: in "C=1C" the second carbon
  // is joined by a plain single bond.
  pendingType_ = 0;
  pendingDirection_ = 0;
  return true;
}

// Here the bond symbol follows the '&', as in "&=1", and is kept apart from pendingType_. A number
// first seen is stored with its atom; seen again, it bonds the two atoms, so "C&1CC&1" joins the
// first and third carbon. Each false return becomes one common message in Scan.
bool QZSmilesParser::AmpersandClosure() {
  unsigned type = 0;
  int direction = 0;
  switch (*pos_) {
    case '-': type = 1; ++pos_; break;
    case '=': type = 2; ++pos_; break;
    case '#': type = 3; ++pos_; break;
    case '$': type = 4; ++pos_; break;
    case ':': type = kAromatic; ++pos_; break;
    case '/': type = 1; direction = -1; ++pos_; break;
    case '\\':
      type = 1;
      direction = +1;
      ++pos_;
      if (*pos_ == '\\') ++pos_;
      break;
    default: break;
  }
  unsigned number = 0;
  if (IsDigit(pos_[0])) {
    number = static_cast<unsigned>(pos_[0] - '0');
    ++pos_;
  } else if (pos_[0] == '%' && IsDigit(pos_[1]) && IsDigit(pos_[2])) {
    number = static_cast<unsigned>((pos_[1] - '0') * 10 + (pos_[2] - '0'));
    pos_ += 3;
  } else {
    return false;
  }

  auto open = pendingAmp_.begin();
  while (open != pendingAmp_.end() && open->number != number) ++open;
  if (open == pendingAmp_.end()) {
    pendingAmp_.push_back(AmpClosure{current_, number, type, direction});
    return true;
  }
  // The type may be written at either end; written at both, it must agree.
  if (open->type != 0 && type != 0 && open->type != type) return false;
  // One written end is enough: "&=1" paired with "&1" gives 2, in either order.
  unsigned bondType = open->type != 0 ? open->type : type;
  QZAtomBase* partner = open->atom;
  // Checked before NewBond, so a refused pair leaves no extra bond in the molecule.
  if (partner == current_ || partner->IsConnected(current_)) return false;
  if (bondType == 0) bondType = partner->IsAromatic() && current_->IsAromatic() ? kAromatic : 1;
  QZBondBase* bond = mol_->NewBond(partner, current_, 0);
  AddBondType(bond, bondType);
  // The marker stands in for a direction in directions_, even when none was written. The
  // directions of the two ends are kept in ampBonds_ under the bond's index.
  directions_.emplace_back(bond, kAmpBondDirection);
  const AmpBond record{bond, partner, open->direction != 0 ? open->direction : kNoDirection, current_,
                       direction != 0 ? direction : kNoDirection};
  if (!ampBonds_.emplace(bond->GetIdx(), record).second) return false;
  // Erased last, because the record above still reads open->direction. The number can then be used
  // for a new pair.
  pendingAmp_.erase(open);
  return true;
}

// ---------------------------------------------------------------------------------
// Bracket atoms: [isotope element attributes], the attributes (hydrogen count, charge,
// chirality, class) in any order, each at most once.

// Reads a run of digits; false (the whole run consumed) when it does not fit 32 bits.
bool QZSmilesParser::ReadNumber(std::uint32_t& value) {
  // Clamping to 32 bits after each digit keeps the next multiplication by 10 well inside 64 bits,
  // however long the run is. "4294967296" gives false with the value 4294967295. No digits at all
  // gives 0 and true, so callers test for a digit first.
  std::uint64_t number = 0;
  bool overflow = false;
  while (IsDigit(*pos_)) {
    number = number * 10 + static_cast<unsigned>(*pos_ - '0');
    if (number > 0xffffffffu) {
      overflow = true;
      number = 0xffffffffu;
    }
    ++pos_;
  }
  value = static_cast<std::uint32_t>(number);
  return !overflow;
}

// Tries the forms in order, and the order decides the meaning. isotope, mapIdx and name are
// written only by the forms that supply them and otherwise keep the caller's values; named, "*"
// and R atoms keep atomic number 0.
bool QZSmilesParser::BracketElement(unsigned& atomicNum, bool& aromatic, unsigned& isotope, unsigned& mapIdx,
                                    const char*& name, unsigned& nameLength) {
  const bool strict = options_->strict;
  const char c = pos_[0];
  atomicNum = 0;
  aromatic = false;

  // An upper-case letter and two or more lower-case letters: a named dummy atom
  // ("[Uuo]"), which keeps the text as its name.
  if (IsUpper(c) && IsLower(pos_[1]) && IsLower(pos_[2])) {
    // Tried before the elements, or the start of "[Uuo]" could be taken for a shorter symbol with
    // stray letters after it. The name points into the input text and is copied by BracketAtom.
    unsigned length = 3;
    while (IsLower(pos_[length])) ++length;
    name = pos_;
    nameLength = length;
    pos_ += length;
    return true;
  }
  if (c == '#') {
    ++pos_;
    std::uint32_t number = 0;
    if (!IsDigit(*pos_) || !ReadNumber(number) || number >= 256) return false;
    atomicNum = number;
    return true;
  }
  if (c == '*') {
    ++pos_;
    return true;
  }
  if ((c == 'R' || c == 'r') && !strict && pos_[1] >= '1' && pos_[1] <= '9') {
    // The digit 1 to 9 is what separates "[R12]", a dummy atom with map index 12, from symbols
    // such as "[Ru]", which go on to the element lookup.
    ++pos_;
    std::uint32_t number = 0;
    if (!ReadNumber(number)) return false;
    mapIdx = number;
    return true;
  }
  if (IsUpper(c)) {
    unsigned length = 0;
    atomicNum = QZReadElementSymbol(pos_, &length);
    if (atomicNum != 0) {
      pos_ += length;
      return true;
    }
  } else if (IsLower(c)) {
    const char upper = static_cast<char>(c - 'a' + 'A');
    const char second = IsLower(pos_[1]) ? pos_[1] : '\0';
    char used = second;
    // Two letters are tried before one, so "[se]" is selenium rather than sulfur. In "[nH]" the H
    // is upper case, second is '\0', and the symbol is n alone.
    atomicNum = second != '\0' ? QZElementFromSymbolLetters(upper, second) : 0;
    if (atomicNum == 0) {
      used = '\0';
      atomicNum = QZElementFromSymbolLetters(upper, '\0');
    }
    if (atomicNum != 0) {
      aromatic = IsAromaticLowerCase(upper, used);
      pos_ += used != '\0' ? 2 : 1;
      return true;
    }
  }
  // Deuterium and tritium (the symbols Db, Ds, Dy, Ta, ... were tried above).
  if (!strict && (c == 'D' || c == 'd' || c == 'T' || c == 't')) {
    ++pos_;
    atomicNum = 1;
    // This replaces an isotope number written before the symbol.
    isotope = c == 'D' || c == 'd' ? 2 : 3;
    return true;
  }
  return false;
}

bool QZSmilesParser::BracketAtom() {
  const bool strict = options_->strict;
  std::uint32_t isotope = 0;
  if (IsDigit(*pos_) && !ReadNumber(isotope)) return Refuse("Isotope too large.");

  unsigned atomicNum = 0;
  bool aromatic = false;
  unsigned mapIdx = 0;
  const char* name = nullptr;
  unsigned nameLength = 0;
  if (!BracketElement(atomicNum, aromatic, isotope, mapIdx, name, nameLength))
    return Refuse("Unknown element in bracket atom.");
  // The atom is created, and bonded to the one before it, ahead of its attributes, so it stays in
  // the molecule if one of them is refused. Bracket atoms get no implicit hydrogens from the
  // valence rule: "[C]" has none.
  CreateAtom(atomicNum, aromatic, isotope, true);
  QZAtomBase* atom = current_;
  if (name != nullptr) atom->SetName(std::string(name, nameLength));
  if (mapIdx != 0) atom->SetMapIdx(mapIdx);

  bool haveH = false;
  bool haveCharge = false;
  bool haveClass = false;
  bool chiral = false;
  std::uint32_t hydrogens = 0;
  int charge = 0;
  unsigned mark = 0;
  for (;;) {
    const char c = *pos_;
    if (c == '\0') return Refuse("Bracket atom without ']'.");
    ++pos_;
    if (c == ']') break;
    switch (c) {
      case 'H':
        if (haveH) return Refuse("Hydrogen count given twice in a bracket atom.");
        haveH = true;
        hydrogens = 1;
        if (IsDigit(*pos_)) {
          if (strict && *pos_ == '0') return Refuse("A leading zero is not allowed in strict mode.");
          if (!ReadNumber(hydrogens) || hydrogens > kMaxHydrogenCount) return Refuse("Hydrogen count too large.");
        }
        break;
      case '+':
      case '-': {
        if (haveCharge) return Refuse("Charge given twice in a bracket atom.");
        haveCharge = true;
        // "+2" and "++" both give 2. The loop stops one past the limit, which is enough for the
        // test below to refuse it. A mixed "+-" returns to the switch and is refused as a second
        // charge.
        std::uint32_t size = 1;
        if (IsDigit(*pos_)) {
          if (strict && *pos_ == '0') return Refuse("A leading zero is not allowed in strict mode.");
          if (!ReadNumber(size)) return Refuse("Charge too large.");
        } else {
          while (*pos_ == c && size <= kMaxCharge) {
            ++size;
            ++pos_;
          }
        }
        if (size > kMaxCharge) return Refuse("Charge too large.");
        charge = c == '+' ? static_cast<int>(size) : -static_cast<int>(size);
        break;
      }
      case ':': {
        std::uint32_t number = 0;
        // The class has to be the last attribute, as ']' must follow its digits. A class of 0 sets
        // no map index, and a class on an R atom replaces the index from its number.
        if (haveClass || !IsDigit(*pos_) || (strict && *pos_ == '0') || !ReadNumber(number) || *pos_ != ']')
          return Refuse("Bad atom class: ':' takes a number and ends the bracket atom.");
        haveClass = true;
        if (number != 0) atom->SetMapIdx(number);
        break;
      }
      case '@': {
        if (chiral) return Refuse("Chirality given twice in a bracket atom.");
        chiral = true;
        unsigned count = 1;
        // Three to 30 signs are accepted but leave mark at 0, so no stereo is recorded; the count
        // stops at 31, which is refused.
        while (*pos_ == '@' && count <= 30) {
          ++count;
          ++pos_;
        }
        if (count > 30) return Refuse("Bad chirality mark.");
        if (count == 2) {
          mark = 2;
          break;
        }
        if (count > 2) break;
        // A single "@": optionally a class (TH, SP, OH, TB, AL) with its number, or a
        // number alone. Only the tetrahedral forms are kept: "@", "@1", "@TH", "@TH1"
        // anticlockwise (3), "@2" and "@TH2" clockwise (2).
        static constexpr struct {
          char first, second;
          bool tetrahedral;
          std::uint32_t max;
        } kClasses[] = {{'T', 'H', true, 2}, {'S', 'P', false, 3}, {'O', 'H', false, 30},
                        {'T', 'B', false, 20}, {'A', 'L', false, 2}};
        bool tetrahedral = true;
        std::uint32_t max = 30;
        for (const auto& cls : kClasses) {
          // In "[C@H]" no pair matches, so the H is left for the hydrogen case. The second byte is
          // read only when the first has matched, which keeps the test inside the text.
          if (pos_[0] == cls.first && pos_[1] == cls.second) {
            pos_ += 2;
            tetrahedral = cls.tetrahedral;
            max = cls.max;
            break;
          }
        }
        // The default makes "@TH" the same as "@TH1", mark 3. "@SP2" is read but leaves mark at 0,
        // and "@TH3" is refused because it exceeds that class's maximum of 2.
        std::uint32_t number = 1;
        if (IsDigit(*pos_)) {
          if (strict && *pos_ == '0') return Refuse("A leading zero is not allowed in strict mode.");
          if (!ReadNumber(number) || number > max) return Refuse("Bad chirality mark.");
        }
        if (tetrahedral && number == 1) mark = 3;
        if (tetrahedral && number == 2) mark = 2;
        break;
      }
      default:
        return Refuse("Character not allowed in a bracket atom.");
    }
  }

  if (charge != 0) atom->SetFormalCharge(charge);
  // Decided only after ']', because the attributes come in any order: "[C@H]" and "[CH@]" must
  // both turn their hydrogen into an atom. The presence of '@' counts, not the mark, so "@SP1" has
  // the same effect.
  if (haveH) {
    if (!chiral) {
      atom->SetImplicitHCount(hydrogens);
    } else {
      if (hydrogens > kMaxStereoHydrogens) {
        QZGlobalErrorHandler.Warning("Maximum of 8 explicit stereo hydrogens exceeded in SMILES input");
        // reason_ stays null because the message has just been issued.
        return false;
      }
      // Hydrogens on a stereocentre become atoms, so that the centre's neighbour order
      // holds them in their written place (after the bond to the preceding atom).
      stereoHydrogens_.emplace_back(atom, hydrogens);
      for (std::uint32_t i = 0; i < hydrogens; ++i) {
        // Made without CreateAtom, which would move current_ to the hydrogen; the text after the
        // bracket has to continue from the centre. As in CreateAtom, the record is pushed before
        // the bond is typed.
        QZAtomBase* hydrogen = mol_->NewAtom(1);
        if (role_ != 0) hydrogen->SetRxnRole(role_);
        newAtoms_.push_back(NewAtom{hydrogen, 0, 0, 1, false, false, true});
        AddBondType(mol_->NewBond(atom, hydrogen, 1), 1);
      }
    }
  }
  // Only recorded here, since branches and ring numbers after the bracket still add neighbours;
  // AssignAtomStereo uses the marks once the text is read.
  if (mark != 0) chiralMarks_.emplace_back(atom, mark);
  return true;
}

// ---------------------------------------------------------------------------------
// After the text.

void QZSmilesParser::CloseOpenRings() {
  if (openRings_ == 0) return;
  for (unsigned number = 0; number < rings_.size(); ++number) {
    QZBondBase* bond = rings_[number];
    if (bond == nullptr) continue;
    // The open end gets a dummy atom that carries the ring number as its isotope.
    QZAtomBase* dummy = mol_->NewAtom(0);
    dummy->SetIsotope(number);
    newAtoms_.push_back(NewAtom{dummy, 0, 0, 0, false, false});
    bond->SetEndAtom(dummy);
    const int type = bond->GetIntType();
    // The valence of an open ring bond has not been counted yet, so it is counted now for both
    // ends. "C1CC" gains a dummy atom with isotope 1, singly bonded to the first carbon, and the
    // parse still fails.
    AddBondType(bond, type != 0 ? static_cast<unsigned>(type) : 1);
    rings_[number] = nullptr;
  }
  openRings_ = 0;
  if (reason_ == nullptr) reason_ = "Unclosed ring.";
}

// The text from `begin` without surrounding white space becomes the title; an empty
// rest leaves the title as it was.
void QZSmilesParser::SetTitle(const char* begin) {
  while (*begin != '\0' && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  const char* end = begin + std::strlen(begin);
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  if (end > begin) mol_->SetTitle(std::string(begin, end));
}

void QZSmilesParser::Finish(bool report) {
  // This adds atoms and bonds, so it has to come before the ring flags and the hydrogen count.
  // AromaticRingBonds in turn reads the ring flags.
  CloseAmpersandClosures();
  MarkReaction();
  QZAssignRingFlags(*mol_);
  AromaticRingBonds();
  ImplicitHydrogens();
  if (options_->extendedTitle && ambiguousBlock_) ReportAmbiguousBlock();
  AssignAtomStereo();
  if (options_->extendedTitle) {
    CheckStereoGroups();
    // A block whose groups were refused stays readable in the title.
    if (report && deletedGroup_ && block_ != nullptr) SetTitle(block_);
  }
  const bool consistent = AssignCisTrans();
  // Contradictory direction marks bring only a warning; Parse still returns true.
  if (report && !consistent) {
    QZGlobalErrorHandler.Warning("Problem parsing SMILES:");
    QZGlobalErrorHandler.Warning("Inconsistent cis/trans bond stereo.");
    if (std::strlen(start_) < kEchoLimit) QZGlobalErrorHandler.Warning("%s", start_);
  }
  mol_->SetPerceived(PerceivedFlag::AtomStereo | PerceivedFlag::BondStereo, true);
}

// An '&' without a partner is not an error, unlike an open ring digit. "C&1" gets a dummy atom
// with map index 1, joined by the written bond type or else a single bond.
void QZSmilesParser::CloseAmpersandClosures() {
  for (const AmpClosure& open : pendingAmp_) {
    QZAtomBase* dummy = mol_->NewAtom(0);
    dummy->SetMapIdx(open.number);
    newAtoms_.push_back(NewAtom{dummy, 0, 0, 0, false, false});
    AddBondType(mol_->NewBond(open.atom, dummy, 0), open.type != 0 ? open.type : 1);
  }
  pendingAmp_.clear();
}

void QZSmilesParser::MarkReaction() {
  if (!reaction_) return;
  mol_->SetRxn(true);
  // The atoms before the first ">" are the reactants.
  std::unique_ptr<QZAtomIter> atoms(mol_->GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    // Atoms are created in text order and those after '>' already carry role 2 or 3, so the first
    // role that is not 0 ends the reactants. For ">>C" that is the very first atom.
    if (atom->GetRxnRole() != 0) break;
    atom->SetRxnRole(1);
  }
}

void QZSmilesParser::AromaticRingBonds() {
  // Bonds the molecule held before may also have the aromatic type, so the walk is skipped only
  // when there were none and this parse made none.
  if (aromaticBonds_ == 0 && !hadBonds_) return;
  QZForEachBond(*mol_, [](auto* bond) {
    // In "c1ccccc1c1ccccc1" the bond between the two rings gets the aromatic type by default, but
    // it lies in no ring and so is not flagged aromatic.
    if (bond->GetIntType() == QZAromaticBondIntType && bond->IsInRing()) bond->SetAromatic(true);
    return true;
  });
}

// Implicit hydrogens of the atoms written outside brackets: enough to bring the atom
// to its lowest default valence at or above its bonds. Aromatic atoms keep room for
// their share of the ring's double bonds.
void QZSmilesParser::ImplicitHydrogens() {
  for (const NewAtom& info : newAtoms_) {
    if (!info.implicitHydrogens) continue;
    const unsigned s = info.valence2;
    if (s >= 12) continue;
    // Works on doubled values so that aromatic bonds stay whole numbers. In "CC=O" the middle
    // carbon has s = 2 + 4 = 6, u = 3 and target 4, which gives one hydrogen; the first carbon has
    // s = 2, u = 1 and gets three.
    unsigned u = s / 2;
    unsigned target = QZDefaultValence(info.atomicNum, 0, u);
    if (info.aromatic) {
      switch (info.atomicNum) {
        case 6:
          // An aromatic carbon counts its aromatic bonds as one and a half; with one
          // aromatic and two single bonds (s 7 in three bonds) it is full.
          switch (s) {
            // These cases adjust u while target stays as computed. A benzene carbon has two
            // aromatic bonds, s 6, and takes the default: u 3 against 4, one hydrogen. A carbon
            // shared by two rings has s 9, u 4 and gets none. With s 4, one double bond leaves two
            // hydrogens and two single bonds leave one.
            case 0: u = 1; break;
            case 2: case 3: u = 2; break;
            case 4: u = info.bonds == 1 ? 2 : 3; break;
            case 5: u = 3; break;
            case 7: u = info.bonds == 3 ? 4 : 3; break;
            default: break;
          }
          break;
        case 7: case 15: case 33: {
          // The lowest valence less the ring's double bond for at most one bond written
          // (s 0, 2 or 3), the lowest for s 4, and no hydrogens beyond.
          const unsigned lowest = QZDefaultValence(info.atomicNum, 0, 0);
          // For nitrogen the lowest valence is 3. A pyridine-type n has s 6, so target is 0 and it
          // gets none; a hydrogen on such an atom has to be written, as in "[nH]". With two single
          // bonds, s 4, the target is 3 and u is 2, which gives one.
          target = s == 0 || s == 2 || s == 3 ? lowest - 1 : s == 4 ? lowest : 0;
          break;
        }
        case 8: case 16: case 34: case 52:
          target = 0;
          break;
        default:
          break;
      }
    }
    // The test also protects the unsigned subtraction: with target 0 and u 3 it would wrap to a
    // huge count.
    if (u < target) info.atom->SetImplicitHCount(target - u);
  }
}

void QZSmilesParser::ReportError() const {
  if (options_->quiet) return;
  QZGlobalErrorHandler.Warning("Problem parsing SMILES:");
  if (reason_ != nullptr) QZGlobalErrorHandler.Warning("%s", reason_);
  // pos_ can equal start_ when nothing was consumed, and the length computed below would then wrap
  // round. For a failure at the third byte the difference is 3, giving two spaces before the
  // caret.
  if (std::strlen(start_) < kEchoLimit && pos_ > start_) {
    // The text is passed as an argument, not as the format, because a SMILES may contain '%'
    // itself, as in "C%12".
    QZGlobalErrorHandler.Warning("%s", start_);
    // The caret stands under the last byte read.
    const std::string spaces(static_cast<std::size_t>(pos_ - start_) - 1, ' ');
    QZGlobalErrorHandler.Warning("%s^\n", spaces.c_str());
  }
}

}  // namespace QZChem
