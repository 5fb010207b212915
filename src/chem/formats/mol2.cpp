#include "chem/formats/mol2.h"

#include <memory>
#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "chem/formats/internal/mol_lists.h"
#include "chem/formats/internal/print.h"
#include "chem/formats/range_error.h"
#include "chem/formats/tripos.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/model/comment_data.h"
#include "chem/model/elements.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/kekule.h"
#include "system/error_handler.h"

namespace QZChem {

using Formats::AtomsOf;
using Formats::BondsOf;
using Formats::ForEachBond;
using Formats::Print;
using QZPlatform::qzistream;
using QZPlatform::qzostream;
using QZSystem::QZGlobalErrorHandler;

namespace {

// Lines are read into a buffer of this size: at most 512 characters are kept.
constexpr std::size_t kLineSize = 513;
constexpr std::size_t kHeaderBytes = 11;  // "@<TRIPOS>MO"
constexpr int kMaxByte = 127;

using Line = char[kLineSize];

// Text fields of atom and bond lines keep at most 79 characters.
constexpr std::size_t kFieldSize = 80;

// Blank-separated fields of a line, read in order as scanf reads them; a field that
// does not convert stops the line, leaving the later fields as they were. A text field
// longer than 79 characters is cut and its rest skipped.
class FieldScanner {
 public:
  explicit FieldScanner(const char* text) : p_(text), end_(text + std::strlen(text)) {}

  bool Int(int* out) {
    SkipBlanks();
    long value = 0;
    const auto [end, error] = std::from_chars(p_, end_, value);
    if (error == std::errc()) {
      p_ = end;
    } else {  // a sign '+' or a value out of range: as strtol reads it
      char* slowEnd = nullptr;
      value = std::strtol(p_, &slowEnd, 10);
      if (slowEnd == p_) return false;
      p_ = slowEnd;
    }
    if (out != nullptr) *out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
    return true;
  }

  bool Float(float& out) {
    SkipBlanks();
    // Plain decimal numbers take the fast path; anything else strtof reads (a sign '+',
    // hexadecimal, out of range) is left to strtof, with the same result.
    float value = 0.0f;
    const auto [end, error] = std::from_chars(p_, end_, value);
    if (error == std::errc() && *end != 'x' && *end != 'X') {
      p_ = end;
      out = value;
      return true;
    }
    char* slowEnd = nullptr;
    value = std::strtof(p_, &slowEnd);
    if (slowEnd == p_) return false;
    p_ = slowEnd;
    out = value;
    return true;
  }

  // A word into out, kFieldSize bytes (null: skipped).
  bool Word(char* out) {
    SkipBlanks();
    if (*p_ == '\0') return false;
    std::size_t n = 0;
    for (; *p_ != '\0' && !IsBlank(*p_); ++p_)
      if (out != nullptr && n + 1 < kFieldSize) out[n++] = *p_;
    if (out != nullptr) out[n] = '\0';
    return true;
  }

 private:
  // White space as scanf skips it (the C locale's isspace).
  static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  void SkipBlanks() {
    while (IsBlank(*p_)) ++p_;
  }

  const char* p_;
  const char* end_;
};

enum class Peek { End, Byte };

// The next byte without consuming it.
Peek PeekByte(qzistream& is, unsigned char& byte) {
  if (is.read(&byte, 1) != 1) return Peek::End;
  is.seek(is.tell() - 1);  // the byte just read is in the window
  return Peek::Byte;
}

void WarnByte(unsigned char byte) {
  QZGlobalErrorHandler.Warning("Unable to read MOL2 file because of %s ",
                               QZFormatRangeError(byte, kMaxByte).c_str());
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The integer bond type of a type text: 0 for "du", -1 for "nc" (no bond).
int IntBondType(const char* type) {
  const char first = Lower(type[0]);
  const char second = first != '\0' ? Lower(type[1]) : '\0';
  switch (first) {
    case '2': return 2;
    case '3': return 3;
    case '4': return 4;
    case 'a': return second == 'r' ? QZAromaticBondIntType : 1;
    case 'd': return second == 'u' ? 0 : 1;
    case 'n': return second == 'c' ? -1 : 1;
    default: return 1;
  }
}

unsigned ElementOfAtomLine(const char* name, const char* type, bool substructures) {
  if (substructures || type[0] == '\0') return QZTriposElementFromAtomName(name);
  const char symbol[3] = {type[0], type[1] != '.' ? type[1] : '\0', '\0'};
  const unsigned atomicNum = QZGetAtomicNumFromSymbol(symbol);
  return atomicNum != 0 ? atomicNum : QZTriposElementFromAtomName(name);
}

// The Tripos type indexes of a record's atoms by atom index, as the reader parsed them.
using TypeIndexes = std::vector<unsigned>;

class RecordReader {
 public:
  RecordReader(qzistream& is, QZMolBase& mol, bool substructures) : is_(is), mol_(mol), substructures_(substructures) {}

  // The type index of every atom read, by atom index.
  const TypeIndexes& Types() const { return types_; }

  bool Read() {
    bool headerSeen = false;
    bool firstLine = true;
    for (;;) {
      unsigned char byte = 0;
      if (PeekByte(is_, byte) == Peek::End) return headerSeen;
      if (byte > kMaxByte) {
        is_.skip(1);
        WarnByte(byte);
        return false;
      }
      if (byte != '@') {
        is_.getline(line_, kLineSize);
        const bool continued = firstLine && std::strncmp(line_, "LECULE", 6) == 0;
        firstLine = false;
        if (!continued) continue;
        std::strcpy(line_, "@<TRIPOS>MOLECULE");
      } else {
        firstLine = false;
        for (std::size_t i = 0; i < kHeaderBytes; ++i) {
          if (is_.read(&byte, 1) != 1) return false;
          if (byte > kMaxByte) {
            WarnByte(byte);
            return false;
          }
          line_[i] = static_cast<char>(byte);
        }
        line_[kHeaderBytes] = '\0';
        if (headerSeen && std::memcmp(line_, "@<TRIPOS>MO", kHeaderBytes) == 0) return true;
        if (!is_.getline(line_ + kHeaderBytes, kLineSize - kHeaderBytes)) return false;
      }
      const char* section = std::strncmp(line_, "@<TRIPOS>", 9) == 0 ? line_ + 9 : line_ + 1;
      if (std::strncmp(section, "MOLECULE", 8) == 0) {
        headerSeen = true;
        if (!ReadMolecule()) return false;
      } else if (std::strncmp(section, "ATOM", 4) == 0) {
        if (!ReadAtoms()) return false;
      } else if (std::strncmp(section, "BOND", 4) == 0) {
        if (!ReadBonds()) return false;
      }
    }
  }

 private:
  bool ReadMolecule() {
    if (!is_.getline(line_, kLineSize)) return false;
    const std::string_view name = Trimmed(line_);
    if (!name.empty() && name != "*****") mol_.SetTitle(std::string(name));
    if (!is_.getline(line_, kLineSize)) return false;
    atomCount_ = 0;
    bondCount_ = 0;
    FieldScanner counts(line_);
    if (!counts.Int(&atomCount_)) {
      QZGlobalErrorHandler.Warning("Malformed atom and bond count block in MOL2 format = (%s)", line_);
      return false;
    }
    counts.Int(&bondCount_);
    if (!is_.getline(line_, kLineSize)) return false;  // molecule type
    for (int lineNo = 4; lineNo <= 6; ++lineNo) {
      unsigned char byte = 0;
      if (PeekByte(is_, byte) == Peek::End || byte == '@') break;
      is_.getline(line_, kLineSize);
      if (lineNo == 6) QZSetCommentData(mol_, line_);
    }
    return true;
  }

  bool ReadAtoms() {
    if (atomCount_ < 0) {
      QZGlobalErrorHandler.Warning("Invalid number of atoms in MOL2 format = (%s)", line_);
      return false;
    }
    atoms_.clear();
    // The count is not trusted for allocation: the table grows with the lines read.
    for (int i = 0; i < atomCount_; ++i) {
      if (!is_.getline(line_, kLineSize)) return false;
      ReadAtom();
    }
    return true;
  }

  void ReadAtom() {
    char name[kFieldSize] = "";
    char type[kFieldSize] = "";
    char substName[kFieldSize] = "";
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    float charge = 0.0f;
    int substId = 0;
    FieldScanner scan(line_);
    scan.Int(nullptr) && scan.Word(name) && scan.Float(xyz[0]) && scan.Float(xyz[1]) && scan.Float(xyz[2]) &&
        scan.Word(type) && (substructures_ ? scan.Int(&substId) : scan.Word(nullptr)) && scan.Word(substName) &&
        scan.Float(charge);
    QZAtomBase* atom = mol_.NewAtom(ElementOfAtomLine(name, type, substructures_));
    atoms_.push_back(atom);
    atom->SetName(name);
    const unsigned typeIndex = QZParseTriposAtomType(type);
    if (atom->GetIdx() >= types_.size()) types_.resize(atom->GetIdx() + 1, 0);
    types_[atom->GetIdx()] = typeIndex;
    if (substructures_) {
      atom->SetType(type);
    } else {
      atom->SetType(typeIndex != 0 ? type : "Du");
      if (atom->GetAtomicNum() == 1) {
        const char first = Lower(type[0]);
        if (first == 'd') atom->SetIsotope(2);
        if (first == 't') atom->SetIsotope(3);
      }
    }
    if (substructures_ && substName[0] != '\0' && std::strcmp(substName, "<0>") != 0) {
      QZResidue residue;
      residue.SetName(substName);
      residue.SetResidueNumber(substId);
      QZAtomSetResidue(*atom, residue);
    }
    atom->SetPartialCharge(charge);
    mol_.SetCoords(atom, xyz);
  }

  bool ReadBonds() {
    if (bondCount_ < 0) {
      QZGlobalErrorHandler.Warning("Invalid number of bonds in MOL2 format = (%s)", line_);
      return false;
    }
    if (atoms_.empty() || bondCount_ == 0) return true;  // the main loop skips the lines
    for (int i = 0; i < bondCount_; ++i) {
      if (!is_.getline(line_, kLineSize)) return false;
      int from = 0;
      int to = 0;
      char type[kFieldSize] = "";
      FieldScanner scan(line_);
      scan.Int(nullptr) && scan.Int(&from) && scan.Int(&to) && scan.Word(type);
      const auto count = static_cast<int>(atoms_.size());
      if (from < 1 || from > count || to < 1 || to > count || from == to) continue;
      QZAtomBase* begin = atoms_[static_cast<std::size_t>(from - 1)];
      QZAtomBase* end = atoms_[static_cast<std::size_t>(to - 1)];
      const int intType = IntBondType(type);
      if (intType <= 0 || begin->IsConnected(end)) continue;  // "du" and "nc" make no bond
      QZBondBase* bond = mol_.NewBond(begin, end, 0);
      bond->SetIntType(intType);
      bond->SetType(type);
    }
    return true;
  }

  qzistream& is_;
  QZMolBase& mol_;
  const bool substructures_;
  int atomCount_ = -1;
  int bondCount_ = -1;
  std::vector<QZAtomBase*> atoms_;
  TypeIndexes types_;
  Line line_ = "";
};

unsigned TypeIndexOf(const TypeIndexes& types, const QZAtomBase& atom) {
  if (atom.GetIdx() < types.size()) return types[atom.GetIdx()];
  const char* type = atom.GetType();
  return QZParseTriposAtomType(type != nullptr ? type : "");
}

// Aromatic bonds to terminal atoms: as many become double as the element takes.
void ResolveTerminalAromaticBonds(QZAtomBase& atom, const TypeIndexes& types) {
  unsigned doubles = 0;
  switch (atom.GetAtomicNum()) {
    case 6: doubles = TypeIndexOf(types, atom) == QZParseTriposAtomType("C.cat") ? 0 : 1; break;
    case 7:
    case 16: doubles = 2; break;
    case 15: doubles = 1; break;
    case 17: doubles = 3; break;
    default: return;
  }
  ForEachBond(atom, [&doubles](QZBondBase* bond) {
    if (bond->GetIntType() != QZAromaticBondIntType) return;
    bond->SetIntType(doubles > 0 ? 2 : 1);
    if (doubles > 0) --doubles;
  });
}

int SumIntTypes(const QZAtomBase& atom, unsigned& bonds, bool& allAromatic) {
  int sum = 0;
  bonds = 0;
  allAromatic = true;
  ForEachBond(atom, [&](const QZBondBase* bond) {
    sum += bond->GetIntType();
    ++bonds;
    if (bond->GetIntType() != QZAromaticBondIntType) allAromatic = false;
  });
  return sum;
}

bool HasAromaticTypedBond(const QZAtomBase& atom) {
  bool found = false;
  ForEachBond(atom, [&found](const QZBondBase* bond) { found = found || bond->GetIntType() == QZAromaticBondIntType; });
  return found;
}

// A nitrogen on aromatic-typed bonds whose charge the types leave open: it is charged
// (with the charge given) only where its aromatic system needs it.
struct OpenCharge {
  QZAtomBase* atom;
  int charge;
};

// A terminal oxygen on a single bond (an N-oxide's oxygen on a nitrogen).
bool HasTerminalSingleOxygen(const QZAtomBase& atom) {
  for (const QZBondBase* bond : BondsOf(atom)) {
    const QZAtomBase* nbr = bond->GetNbr(&atom);
    if (bond->GetIntType() == 1 && nbr->GetAtomicNum() == 8 && nbr->GetDegree() == 1) return true;
  }
  return false;
}

// Charges from the types. Returns the nitrogens whose charge is left to the Kekulé step
// (see KekulizeWithOpenCharges): "N.ar" of three bonds (+1) and, with explicit
// hydrogens, "N.pl3" of two aromatic-typed bonds (-1). With explicit hydrogens an "N.ar"
// of three bonds that carries a terminal oxygen is an N-oxide's N+ outright: a system of
// several of them (quinoxaline di-N-oxide) also has a Kekulé structure with them neutral.
std::vector<OpenCharge> AssignFormalChargesFromTypes(QZMolBase& mol, bool explicitHydrogens,
                                                     const TypeIndexes& types) {
  static const unsigned kCcat = QZParseTriposAtomType("C.cat"), kNar = QZParseTriposAtomType("N.ar"),
                        kNpl3 = QZParseTriposAtomType("N.pl3");
  std::vector<OpenCharge> open;
  for (QZAtomBase* atom : AtomsOf(mol)) {
    const unsigned index = TypeIndexOf(types, *atom);
    unsigned bonds = 0;
    bool allAromatic = true;
    const int sum = SumIntTypes(*atom, bonds, allAromatic);
    if (index == kCcat) {
      if (!(bonds == 3 && sum == 4)) atom->SetFormalCharge(1);
    } else if (index == kNar) {
      const unsigned degree = atom->GetDegree();
      if (degree == 3 && HasAromaticTypedBond(*atom) && !(explicitHydrogens && HasTerminalSingleOxygen(*atom)))
        open.push_back({atom, 1});
      else if (degree >= 3)
        atom->SetFormalCharge(1);
    } else if (index == kNpl3) {
      const unsigned degree = atom->GetDegree();
      if (degree == 2) {
        if (explicitHydrogens && allAromatic) open.push_back({atom, -1});
      } else if (degree == 3) {
        if (sum != 5 && atom->GetPartialCharge() >= 1.0) atom->SetFormalCharge(1);
      } else if (degree > 3) {
        if (atom->GetPartialCharge() >= 1.0) atom->SetFormalCharge(1);
      }
    }
  }
  return open;
}

// Trials per aromatic system: every choice of charged nitrogens up to this many of them.
constexpr std::size_t kMaxOpenCharges = 6;

// Labels of the aromatic systems (atoms joined by bonds of integer type 5), by atom index.
std::vector<unsigned> AromaticSystems(const QZMolBase& mol) {
  std::vector<unsigned> parent(mol.GetMaxAtomIdx());
  for (unsigned i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&parent](unsigned i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (const QZBondBase* bond : BondsOf(mol))
    if (bond->GetIntType() == QZAromaticBondIntType) parent[root(bond->GetBeginIdx())] = root(bond->GetEndIdx());
  for (unsigned i = 0; i < parent.size(); ++i) parent[i] = root(i);
  return parent;
}

// An N-oxide: a cationic nitrogen with a terminal oxygen on a single bond.
bool IsNOxide(const OpenCharge& open) { return open.charge > 0 && HasTerminalSingleOxygen(*open.atom); }

// The charges of one aromatic system's open nitrogens: the fewest that give the system a
// Kekulé structure, N-oxides first, then the first in atom order. False, with every one
// charged, when no choice gives one or the system has too many to try.
bool DecideOpenCharges(QZMolBase& mol, const std::vector<OpenCharge>& members) {
  auto apply = [&members](unsigned mask) {
    for (std::size_t k = 0; k < members.size(); ++k)
      members[k].atom->SetFormalCharge((mask >> k) & 1u ? members[k].charge : 0);
  };
  const unsigned all = (1u << std::min(members.size(), kMaxOpenCharges)) - 1;
  if (members.size() <= kMaxOpenCharges) {
    for (unsigned charged = 0; charged <= members.size(); ++charged) {
      int best = -1;
      unsigned bestMask = 0;
      for (unsigned mask = 0; mask <= all; ++mask) {
        if (static_cast<unsigned>(std::popcount(mask)) != charged) continue;
        apply(mask);
        if (!QZKekulize(mol)) continue;
        int score = 0;
        for (std::size_t k = 0; k < members.size(); ++k)
          if ((mask >> k) & 1u && IsNOxide(members[k])) ++score;
        if (score > best) {
          best = score;
          bestMask = mask;
        }
      }
      if (best >= 0) {
        apply(bestMask);
        return true;
      }
    }
  }
  for (const OpenCharge& open : members) open.atom->SetFormalCharge(open.charge);
  return false;
}

// Kekulé orders, with the open charges decided on the way. "N.ar" is written for
// pyridinium nitrogens (N+) and by other programs also for pyrrole-like ones (neutral);
// "N.pl3" on two aromatic bonds is a pyrrolide anion or, from other programs, a
// pyridine-like nitrogen. A nitrogen is charged only where its aromatic system has no
// Kekulé structure with it neutral; each system is decided on its own.
void KekulizeWithOpenCharges(QZMolBase& mol, const std::vector<OpenCharge>& open) {
  if (QZKekulize(mol) || open.empty()) return;
  const std::vector<unsigned> system = AromaticSystems(mol);
  std::vector<QZBondBase*> aromaticBonds;
  for (QZBondBase* bond : BondsOf(mol))
    if (bond->GetIntType() == QZAromaticBondIntType) aromaticBonds.push_back(bond);
  std::vector<bool> done(open.size(), false);
  for (std::size_t first = 0; first < open.size(); ++first) {
    if (done[first]) continue;
    const unsigned label = system[open[first].atom->GetIdx()];
    std::vector<OpenCharge> members;
    for (std::size_t k = first; k < open.size(); ++k) {
      if (system[open[k].atom->GetIdx()] != label) continue;
      members.push_back(open[k]);
      done[k] = true;
    }
    // The other systems are set aside so that only this one decides.
    for (QZBondBase* bond : aromaticBonds)
      if (system[bond->GetBeginIdx()] != label) bond->SetIntType(1);
    DecideOpenCharges(mol, members);
    for (QZBondBase* bond : aromaticBonds) bond->SetIntType(QZAromaticBondIntType);
  }
  QZKekulize(mol);
}

// The first aromatic-typed single bond of the carbon to a neighbour that passes.
template <class Accepts>
QZBondBase* FirstAromaticSingleTo(const QZAtomBase& carbon, Accepts accepts) {
  for (QZBondBase* bond : BondsOf(carbon))
    if (bond->GetOrder() == 1 && bond->GetIntType() == QZAromaticBondIntType && accepts(*bond->GetNbr(&carbon)))
      return bond;
  return nullptr;
}

void MoveCationicCharges(QZMolBase& mol) {
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  for (QZAtomBase* atom : atoms) {
    if (atom->GetAtomicNum() != 6 || atom->GetValence() != 3 || atom->GetFormalCharge() != 1 || atom->GetDegree() == 1)
      continue;
    QZBondBase* bond = FirstAromaticSingleTo(*atom, [](const QZAtomBase& nbr) {
      return nbr.GetAtomicNum() == 7 && nbr.GetValence() == 3 && nbr.GetFormalCharge() == 0 && nbr.GetTotalHCount() == 2;
    });
    if (bond == nullptr) continue;
    bond->SetOrder(2);
    atom->SetFormalCharge(0);
    bond->GetNbr(atom)->SetFormalCharge(1);
  }
  for (QZAtomBase* atom : atoms) {
    if (atom->GetAtomicNum() != 6 || atom->GetValence() != 3 || atom->GetFormalCharge() != 0 || atom->GetDegree() == 1)
      continue;
    QZBondBase* bond = FirstAromaticSingleTo(*atom, [](const QZAtomBase& nbr) {
      const unsigned z = nbr.GetAtomicNum();
      return (z == 8 || z == 16) && nbr.GetValence() == 2 && nbr.GetFormalCharge() == 0;
    });
    if (bond == nullptr) continue;
    bond->SetOrder(2);
    bond->GetNbr(atom)->SetFormalCharge(1);
  }
}

// The places around a carbon its type gives: 2 for "C.1", 3 for "C.2", 4 for "C.3" and
// "C.ar"; 0 for other types.
unsigned CarbonPlaces(unsigned index) {
  static const unsigned kC1 = QZParseTriposAtomType("C.1"), kC2 = QZParseTriposAtomType("C.2"),
                        kC3 = QZParseTriposAtomType("C.3"), kCar = QZParseTriposAtomType("C.ar");
  if (index == kC1) return 2;
  if (index == kC2) return 3;
  if (index == kC3 || index == kCar) return 4;
  return 0;
}

// Carbons one bond short (valence 3) in a record with all its hydrogens. Cationic
// carbons are typed "C.cat", so no other carbon is read as a cation. A carbon whose type
// leaves a place free beside its bonds (C.3 on three bonds, C.2 on two, C.1 on one, any
// C.ar) holds a lone pair there: an anion. One whose type has no place left (C.2 on
// three bonds, C.1 on two) is a radical: it is returned, to stay neutral.
std::vector<QZAtomBase*> AssignCarbonCharges(QZMolBase& mol, const TypeIndexes& types) {
  std::vector<QZAtomBase*> radicals;
  for (QZAtomBase* atom : AtomsOf(mol)) {
    if (atom->GetAtomicNum() != 6 || atom->GetFormalCharge() != 0 || atom->GetValence() != 3) continue;
    const unsigned places = CarbonPlaces(TypeIndexOf(types, *atom));
    if (places == 0) continue;
    if (atom->GetDegree() < places)
      atom->SetFormalCharge(-1);
    else
      radicals.push_back(atom);
  }
  return radicals;
}

// The charge column of an atom without bonds, where it holds a whole number other than
// 0: the charge of a lone ion, as the writer gives it (ChargeColumn).
void AssignLoneAtomCharges(QZMolBase& mol) {
  for (QZAtomBase* atom : AtomsOf(mol)) {
    if (atom->GetValence() != 0 || atom->GetFormalCharge() != 0) continue;
    const double q = atom->GetPartialCharge();
    if (!std::isfinite(q) || std::fabs(q) < 0.5 || std::fabs(q) > 16.0) continue;
    const double whole = std::round(q);
    if (std::fabs(q - whole) < 1e-3) atom->SetFormalCharge(static_cast<int>(whole));
  }
}

// What the types leave implicit: bond orders, charges and hydrogen counts.
void FinishRecord(QZMolBase& mol, bool explicitHydrogens, const TypeIndexes& types) {
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  if (!explicitHydrogens)
    for (const QZAtomBase* atom : atoms)
      if (atom->GetAtomicNum() == 1) explicitHydrogens = true;
  for (QZBondBase* bond : BondsOf(mol)) {
    if (bond->GetIntType() != QZAromaticBondIntType) continue;
    if (bond->GetBeginAtom()->GetDegree() == 1)
      ResolveTerminalAromaticBonds(*bond->GetEndAtom(), types);
    else if (bond->GetEndAtom()->GetDegree() == 1)
      ResolveTerminalAromaticBonds(*bond->GetBeginAtom(), types);
  }
  const std::vector<OpenCharge> open = AssignFormalChargesFromTypes(mol, explicitHydrogens, types);
  KekulizeWithOpenCharges(mol, open);
  std::vector<QZAtomBase*> radicals;
  if (explicitHydrogens) {
    MoveCationicCharges(mol);
    radicals = AssignCarbonCharges(mol, types);
  } else {
    for (QZAtomBase* atom : atoms) {
      const unsigned count = QZTriposImplicitHCount(*atom);
      if (count > 0) atom->SetImplicitHCount(count);
    }
  }
  AssignLoneAtomCharges(mol);
  QZAssignFormalChargesFromValence(mol);
  for (QZAtomBase* radical : radicals) radical->SetFormalCharge(0);
  mol.SetDimension(3);
}

// The charge column of an atom: its partial charge, or for an ion without bonds and
// hydrogens that has none its formal charge, which the types cannot carry.
double ChargeColumn(const QZAtomBase& atom) {
  const double q = atom.GetPartialCharge();
  if ((q == 0.0 || std::isnan(q)) && atom.GetFormalCharge() != 0 && atom.GetValence() == 0)
    return atom.GetFormalCharge();
  return q;
}

bool HasChargeColumn(const QZMolBase& mol) {
  if (QZHasPartialCharges(mol)) return true;
  for (const QZAtomBase* atom : AtomsOf(mol))
    if (ChargeColumn(*atom) != 0.0) return true;
  return false;
}

// Substructures of the atoms in molecule order.
struct Substructure {
  const QZAtomBase* first;  // its first atom
  bool hasResidue;
  unsigned unnamed;  // the count of residue-less substructures before this one
};

struct Substructures {
  std::vector<Substructure> runs;
  std::vector<unsigned> runOfAtom;  // by atom index: 1-based run number
};

Substructures FindSubstructures(const std::vector<QZAtomBase*>& atoms, unsigned maxAtomIdx) {
  Substructures out;
  out.runOfAtom.assign(maxAtomIdx, 0);
  const QZResidue* last = nullptr;
  unsigned unnamed = 0;
  for (const QZAtomBase* atom : atoms) {
    const QZResidue& residue = QZAtomGetResidue(*atom);
    if (last == nullptr || !QZSameResidue(*last, residue)) {
      const bool hasResidue = QZHasResidue(*atom);
      out.runs.push_back({atom, hasResidue, unnamed});
      if (!hasResidue) ++unnamed;
    }
    last = &residue;
    if (atom->GetIdx() < maxAtomIdx) out.runOfAtom[atom->GetIdx()] = static_cast<unsigned>(out.runs.size());
  }
  return out;
}

const char* ResidueNameOf(const QZResidue& residue) {
  const char* standard = QZGetStandardResidueName(residue);
  return standard != nullptr ? standard : residue.GetName().c_str();
}

char ChainChar(const QZResidue& residue) {
  const char c = residue.GetChainID().empty() ? '\0' : residue.GetChainID()[0];
  return c == ' ' || c == '\0' ? 'A' : c;
}

class RecordWriter {
 public:
  RecordWriter(qzostream& os, const QZMolBase& mol, const QZMOL2WriteOptions& options)
      : os_(os), mol_(mol), options_(options), atoms_(AtomsOf(mol)), bonds_(BondsOf(mol)) {}

  bool Write() {
    if (options_.forcefield && !CheckForcefield()) return false;
    subs_ = FindSubstructures(atoms_, mol_.GetMaxAtomIdx());
    unsigned substructures = static_cast<unsigned>(subs_.runs.size());
    if (substructures == 1 && !options_.alwaysSubstructures && !options_.forcefield) substructures = 0;
    const unsigned hydrogens = HydrogensToWrite();
    WriteHeader(substructures, hydrogens);
    serial_.assign(mol_.GetMaxAtomIdx(), 0);
    WriteAtoms(hydrogens != 0);
    WriteBonds(hydrogens != 0);
    if (substructures != 0) WriteSubstructures();
    return true;
  }

 private:
  bool CheckForcefield() const {
    bool complete = true;
    for (const QZAtomBase* atom : atoms_) {
      const char* type = atom->GetType();
      const char* name = atom->GetName();
      if (type == nullptr || *type == '\0') {
        QZGlobalErrorHandler.Warning("Unable to write Forcefield-flavor MOL2 file: missing type for atom %d",
                                     static_cast<int>(atom->GetIdx()));
        complete = false;
      }
      if (name == nullptr || *name == '\0') {
        QZGlobalErrorHandler.Warning("Unable to write Forcefield-flavor MOL2 file: missing name for atom %d",
                                     static_cast<int>(atom->GetIdx()));
        complete = false;
      }
    }
    return complete;
  }

  // Implicit hydrogens are written as atoms unless a reader derives the same counts
  // from the types.
  unsigned HydrogensToWrite() const {
    unsigned total = 0;
    bool derivable = true;
    for (const QZAtomBase* atom : atoms_) {
      total += atom->GetImplicitHCount();
      if (atom->GetAtomicNum() == 1 || atom->GetImplicitHCount() != QZTriposImplicitHCount(*atom)) derivable = false;
    }
    return options_.alwaysHydrogens || !derivable ? total : 0;
  }

  void WriteHeader(unsigned substructures, unsigned hydrogens) {
    os_ << "@<TRIPOS>MOLECULE\n";
    const char* title = mol_.GetTitle();
    os_ << (title != nullptr && *title != '\0' ? title : "*****") << '\n';
    Print(os_, "%5d %5d %5d     0     0\n", static_cast<int>(atoms_.size() + hydrogens),
          static_cast<int>(bonds_.size() + hydrogens), static_cast<int>(substructures));
    os_ << (substructures > 1 ? "PROTEIN\n" : "SMALL\n");
    os_ << (HasChargeColumn(mol_) ? "USER_CHARGES\n" : "NO_CHARGES\n");
    os_ << '\n';
    const char* comment = QZGetCommentData(mol_);
    if (*comment != '\0') os_ << comment << '\n';
  }

  void WriteSubstructurePart(const QZAtomBase& atom) {
    const unsigned run = subs_.runOfAtom[atom.GetIdx()];
    const Substructure& sub = subs_.runs[run - 1];
    if (!sub.hasResidue) {
      Print(os_, " %5d <%d>    ", static_cast<int>(run), static_cast<int>(sub.unnamed));
      return;
    }
    const QZResidue& residue = QZAtomGetResidue(atom);
    if (options_.forcefield)
      Print(os_, " %5d %s    ", static_cast<int>(run), ResidueNameOf(residue));
    else
      Print(os_, " %5d %s%-4d", static_cast<int>(run), ResidueNameOf(residue), residue.GetResidueNumber());
  }

  void WriteAtoms(bool withHydrogens) {
    os_ << "@<TRIPOS>ATOM\n";
    const char* chargeFormat = options_.fiveDecimalCharges ? " %10.5f\n" : " %10.4f\n";
    int serial = 0;
    float xyz[3];
    for (const QZAtomBase* atom : atoms_) {
      serial_[atom->GetIdx()] = ++serial;
      mol_.GetCoords(atom, xyz);
      const unsigned atomicNum = atom->GetAtomicNum();
      const char* type = atom->GetType();
      if (QZGetTriposAtomTypeIndex(*atom) == 0 && atomicNum >= 1 && atomicNum <= QZMaxAtomicNum)
        type = QZGetAtomicSymbol(atomicNum);
      Print(os_, "  %5d %-8s %9.4f %9.4f %9.4f %-5s", serial, atom->GetName(), xyz[0], xyz[1], xyz[2],
            type != nullptr ? type : "");
      WriteSubstructurePart(*atom);
      Print(os_, chargeFormat, ChargeColumn(*atom));
    }
    if (!withHydrogens) return;
    for (const QZAtomBase* atom : atoms_) {
      mol_.GetCoords(atom, xyz);
      for (unsigned h = atom->GetImplicitHCount(); h > 0; --h) {
        Print(os_, "  %5d H        %9.4f %9.4f %9.4f H    ", ++serial, xyz[0], xyz[1], xyz[2]);
        WriteSubstructurePart(*atom);
        os_ << "     0.0000\n";
      }
    }
  }

  void WriteBonds(bool withHydrogens) {
    os_ << "@<TRIPOS>BOND\n";
    int number = 0;
    for (const QZBondBase* bond : bonds_) {
      const int a = serial_[bond->GetBeginAtom()->GetIdx()];
      const int b = serial_[bond->GetEndAtom()->GetIdx()];
      const char* type = bond->GetType();
      Print(os_, "  %4d %4d %4d %s\n", ++number, a < b ? a : b, a < b ? b : a, type != nullptr ? type : "");
    }
    if (!withHydrogens) return;
    int hydrogen = static_cast<int>(atoms_.size());
    for (const QZAtomBase* atom : atoms_)
      for (unsigned h = atom->GetImplicitHCount(); h > 0; --h)
        Print(os_, "  %4d %4d %4d 1\n", ++number, serial_[atom->GetIdx()], ++hydrogen);
  }

  void WriteSubstructures() {
    os_ << "@<TRIPOS>SUBSTRUCTURE\n";
    int number = 0;
    for (const Substructure& sub : subs_.runs) {
      ++number;
      const int root = serial_[sub.first->GetIdx()];
      if (!sub.hasResidue) {
        Print(os_, " %5d <%d>     %5d GROUP 0 A     ****\n", number, static_cast<int>(sub.unnamed), root);
        continue;
      }
      const QZResidue& residue = QZAtomGetResidue(*sub.first);
      const char chain = ChainChar(residue);
      if (const char* standard = QZGetStandardResidueName(residue))
        Print(os_, " %5d %s%-4d %5d RESIDUE 1 %c     %s\n", number, standard, residue.GetResidueNumber(), root, chain,
              standard);
      else if (options_.forcefield)
        Print(os_, " %5d %s     %5d GROUP   0 %c     ****\n", number, residue.GetName().c_str(), root, chain);
      else
        Print(os_, " %5d %s%-4d %5d GROUP   0 %c     ****\n", number, residue.GetName().c_str(),
              residue.GetResidueNumber(), root, chain);
    }
  }

  qzostream& os_;
  const QZMolBase& mol_;
  const QZMOL2WriteOptions& options_;
  std::vector<QZAtomBase*> atoms_;
  std::vector<QZBondBase*> bonds_;
  Substructures subs_;
  std::vector<int> serial_;
};

std::unique_ptr<QZTokenizerBase> MOL2Tokenizer(std::uint32_t) { return std::make_unique<QZMOL2Tokenizer>(); }

// Codes 4 and 7 differ in their record only.
constexpr QZFormatDescriptor MOL2Format(unsigned code, QZFormatRecord record) {
  return {
      .code = code,
      .record = record,
      .read = &QZReadMOL2Record,
      .write = &QZWriteMOL2Record,
      .tokenizer = &MOL2Tokenizer,
      .multiRead = QZMultiRead::GatherWhenAsked,
      .multiWrite = QZMultiWrite::EachConformer,
  };
}

namespace MOL2In = QZIFlavor::MOL2;
namespace MOL2Out = QZOFlavor::MOL2;
constexpr std::uint32_t kTyped = QZGenericFlavor::PerceiveRings | MOL2Out::AtomTypes | MOL2Out::BondTypes |
                                 MOL2Out::AtomNames | MOL2Out::OrderByResidue;
constexpr std::uint32_t kMOL2HWriteBits = MOL2Out::AtomTypes | MOL2Out::BondTypes | MOL2Out::AtomNames |
                                          MOL2Out::OrderByResidue | MOL2Out::Hydrogens | MOL2Out::Substructures;

constexpr QZFormatDescriptor kMOL2 = MOL2Format(
    QZFormat::MOL2,
    {"Tripos MOL2", {"mol2", "syb"}, true, true, QZGenericFlavor::PerceiveRings, kTyped,
     QZFormatBitsRule::Subset(MOL2In::ExplicitHydrogens | MOL2In::Substructures),
     QZFormatBitsRule::Subset(kMOL2HWriteBits | MOL2Out::FiveDecimalCharges | MOL2Out::Forcefield), false});
constexpr QZFormatDescriptor kMOL2H = MOL2Format(
    QZFormat::MOL2H, {"MOL2 with H", {"mol2h"}, true, true, QZGenericFlavor::PerceiveRings | MOL2In::ExplicitHydrogens,
                      kTyped | MOL2Out::Hydrogens, QZFormatBitsRule::Subset(MOL2In::ExplicitHydrogens),
                      QZFormatBitsRule::Subset(kMOL2HWriteBits), false});

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kMOL2) && QZRegisterFormat(kMOL2H);

}  // namespace

unsigned QZCountResidueRuns(const QZMolBase& mol) {
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  return static_cast<unsigned>(FindSubstructures(atoms, mol.GetMaxAtomIdx()).runs.size());
}

const char* QZGetStandardResidueName(const QZResidue& residue) {
  static constexpr const char* kAminoAcids[] = {"ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
                                                "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL"};
  const unsigned index = QZGetResidueIndex(residue);
  if (index >= 1 && index <= 20) return kAminoAcids[index - 1];
  switch (index) {
    case 25:
    case 26: return "CYS";
    case 29:
    case 30:
    case 31: return "HIS";
    case 113: return "HOH";
    default: return nullptr;
  }
}

bool QZReadMOL2(qzmolistream& in, QZMolBase& mol, bool explicitHydrogens, bool substructures) {
  RecordReader reader(in.GetStream(), mol, substructures);
  if (!reader.Read()) {
    mol.Clear();
    return false;
  }
  FinishRecord(mol, explicitHydrogens, reader.Types());
  return true;
}

bool QZWriteMOL2(qzmolostream& out, const QZMolBase& mol, const QZMOL2WriteOptions& options) {
  return RecordWriter(out.GetStream(), mol, options).Write();
}

bool QZReadMOL2Record(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  const std::uint32_t mol2Word = in.GetFormatFlavor(QZFormat::MOL2);
  const bool explicitHydrogens =
      in.GetFormat() == QZFormat::MOL2H || (flavor & QZIFlavor::MOL2::ExplicitHydrogens) != 0;
  return QZReadMOL2(in, mol, explicitHydrogens, (mol2Word & QZIFlavor::MOL2::Substructures) != 0);
}

bool QZWriteMOL2Record(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Tripos, true, 0, false);
  if ((flavor & QZOFlavor::MOL2::OrderByResidue) != 0 && QZHasResidues(mol)) QZTriposOrderAtomsByResidue(mol);
  if ((flavor & QZOFlavor::MOL2::AtomTypes) != 0) QZTriposAssignAtomTypes(mol);
  if ((flavor & QZOFlavor::MOL2::BondTypes) != 0) QZTriposAssignBondTypes(mol);
  if ((flavor & QZOFlavor::MOL2::AtomNames) != 0) QZTriposNameAtoms(mol);
  const std::uint32_t mol2Word = out.GetFormatFlavor(QZFormat::MOL2);
  QZMOL2WriteOptions options;
  options.alwaysHydrogens = (flavor & QZOFlavor::MOL2::Hydrogens) != 0;
  options.alwaysSubstructures = (flavor & QZOFlavor::MOL2::Substructures) != 0;
  options.fiveDecimalCharges = (mol2Word & QZOFlavor::MOL2::FiveDecimalCharges) != 0;
  options.forcefield = (mol2Word & QZOFlavor::MOL2::Forcefield) != 0;
  return QZWriteMOL2(out, mol, options);
}

}  // namespace QZChem
