#include "chem/formats/pdb_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "chem/io/mol_ostream.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/cif_block.h"
#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/model/tag_data.h"
#include "platform/stream.h"
#include "system/error_handler.h"
#include "system/string_printf.h"

namespace QZChem {

namespace {

namespace Flavor = QZOFlavor::PDB;
using QZSystem::QZGlobalErrorHandler;

// printf onto the end of a line.
__attribute__((format(printf, 2, 3))) void Append(std::string& line, const char* format, ...) {
  char buffer[128];
  std::va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    line.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  const std::size_t start = line.size();
  line.resize(start + static_cast<std::size_t>(n) + 1);
  va_start(args, format);
  std::vsnprintf(line.data() + start, static_cast<std::size_t>(n) + 1, format, args);
  va_end(args);
  line.resize(start + static_cast<std::size_t>(n));
}

void WriteLine(QZPlatform::qzostream& out, std::string& line) {
  // A title or header value that holds a line break would start a record of its own.
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  line += '\n';
  out.write(line.data(), line.size());
  line.clear();
}

// The element columns and the name of an atom that has none of its own.
struct ElementText {
  char field[3] = {' ', 'X', '\0'};
  char name[5] = {' ', 'U', 'N', 'K', '\0'};
};

ElementText ElementTextOf(const QZAtomBase& atom) {
  ElementText text;
  const unsigned z = atom.GetAtomicNum();
  const char* symbol = z != 0 ? QZGetAtomicSymbol(z) : "";
  if (symbol[0] == '\0') return text;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (symbol[1] == '\0') {
    text.field[0] = ' ';
    text.field[1] = symbol[0];
    std::snprintf(text.name, sizeof text.name, " %c  ", symbol[0]);
  } else {
    text.field[0] = symbol[0];
    text.field[1] = upper(symbol[1]);
    std::snprintf(text.name, sizeof text.name, "%c%c  ", symbol[0], upper(symbol[1]));
  }
  return text;
}

// The name in columns 13-16 as the convention places it: a name of fewer than four
// characters starts in column 14 when the element symbol has one letter (" CA " is a
// carbon) and in column 13 when it has two ("CA  " is calcium); a name of four
// characters, and one that starts with a blank (read from a PDB file with its place),
// stays as it is. The reader takes the element from those columns.
std::string AlignedName(std::string_view name, const QZAtomBase& atom) {
  if (name.size() > 4) name = name.substr(0, 4);
  const unsigned z = atom.GetAtomicNum();
  const char* symbol = z != 0 ? QZGetAtomicSymbol(z) : "";
  if (name.size() == 4 || name.front() == ' ' || symbol[0] == '\0' || symbol[1] != '\0') return std::string(name);
  return ' ' + std::string(name);
}

// Fixed columns without printf, which dominates writing otherwise; each gives the text
// its printf conversion gives.

// "%<width>d": right-justified, wider when the number needs it.
void AppendInt(std::string& line, long long value, std::size_t width) {
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  const auto n = static_cast<std::size_t>(end - buffer);
  if (n < width) line.append(width - n, ' ');
  line.append(buffer, n);
}

// "%-<width>s": left-justified up to the first NUL, never cut.
void AppendLeft(std::string& line, const char* text, std::size_t width) {
  const std::string_view view(text);
  line.append(view);
  if (view.size() < width) line.append(width - view.size(), ' ');
}

// "%<width>.<precision>f".
void AppendFixed(std::string& line, double value, std::size_t width, int precision) {
  char buffer[400];  // the widest double in fixed notation with a few decimals
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (error != std::errc()) {
    Append(line, "%*.*f", static_cast<int>(width), precision, value);
    return;
  }
  const auto n = static_cast<std::size_t>(end - buffer);
  if (n < width) line.append(width - n, ' ');
  line.append(buffer, n);
}

// A coordinate in eight columns: values that need more are clamped to the widest text.
void AppendCoordinate(std::string& line, double value) {
  const std::size_t start = line.size();
  AppendFixed(line, value, 8, 3);
  if (line.size() - start > 8) {
    line.resize(start);
    line += value > 0 ? "9999.999" : "-999.999";
  }
}

// A one-character field: a NUL (an alternate location, insertion code or chain set so by
// other code) is written as a blank, not as a NUL byte in the text.
char FieldChar(char c) { return c == '\0' ? ' ' : c; }

// Columns 7-27 of an ATOM, HETATM or ANISOU line.
void AppendAtomFields(std::string& line, int serial, const char* name, const QZResidue& r, char chain, int number) {
  AppendInt(line, serial, 5);
  line += ' ';
  AppendLeft(line, name, 4);
  line += FieldChar(r.GetAltLoc());
  AppendLeft(line, r.GetName().c_str(), 3);
  line += ' ';
  line += chain;
  AppendInt(line, number, 4);
  line += FieldChar(r.GetInsertCode());
}

// Element columns 77-78 and charge columns 79-80, after column 67 (ATOM) or 70 (ANISOU).
void AppendElementAndCharge(std::string& line, const QZAtomBase& atom, const ElementText& element,
                            unsigned flavor, const char* padding) {
  if ((flavor & (Flavor::ElementColumns | Flavor::FormalChargeColumns)) == 0) return;
  Append(line, "%s%2s", padding, element.field);
  if ((flavor & Flavor::FormalChargeColumns) == 0) return;
  const int charge = atom.GetFormalCharge();
  if (charge >= 1 && charge <= 9) Append(line, "%c+", '0' + charge);
  if (charge <= -1 && charge >= -9) Append(line, "%c-", '0' - charge);
}

// What the atom records keep for the CONECT and MASTER records.
class AtomWriter {
 public:
  AtomWriter(QZPlatform::qzostream& out, const QZMolBase& mol, unsigned flavor, std::vector<int>& serials)
      : out_(out), mol_(mol), flavor_(flavor), serials_(serials) {}

  // Writes every atom; returns the number of TER lines.
  unsigned Write();

 private:
  // Residue numbers stay in their four columns: others are written modulo 10000.
  int FitResidueNumber(int number) {
    if (number >= -999 && number <= 9999) return number;
    if (!warnedNumber_) {
      QZGlobalErrorHandler.Warning("Residue number %d does not fit the PDB columns and is written modulo 10000",
                                   number);
      warnedNumber_ = true;
    }
    return ((number % 10000) + 10000) % 10000;
  }
  char ChainChar(const QZResidue& r) const { return r.GetChainID().empty() ? ' ' : FieldChar(r.GetChainID()[0]); }
  void WriteTer(const QZResidue& r) {
    Append(line_, "TER   %5d      %-3s %c%4d%c", lastSerial_ + 1, r.GetName().c_str(), ChainChar(r),
           FitResidueNumber(r.GetResidueNumber()), FieldChar(r.GetInsertCode()));
    WriteLine(out_, line_);
    ++terCount_;
    // The TER line takes a number, as in files numbered throughout.
    nextSerial_ = std::max(nextSerial_, lastSerial_ + 2);
  }
  void WriteEndModel() {
    line_ = "ENDMDL";
    WriteLine(out_, line_);
  }
  void WriteResidueAtom(const QZAtomBase& atom, const QZResidue& r, const ElementText& element);
  void WritePlainAtom(const QZAtomBase& atom, const ElementText& element);

  QZPlatform::qzostream& out_;
  const QZMolBase& mol_;
  unsigned flavor_;
  std::vector<int>& serials_;
  std::string line_;
  unsigned terCount_ = 0;
  int lastSerial_ = 0;
  // Atoms without a serial number of their own (no residue data, or a residue record
  // whose number is 0, as MOL2 substructures give) are numbered after the highest one,
  // so that CONECT records can name every atom.
  int nextSerial_ = 1;
  bool warnedNumber_ = false;
};

void AtomWriter::WriteResidueAtom(const QZAtomBase& atom, const QZResidue& r, const ElementText& element) {
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  mol_.GetCoords(&atom, xyz);
  const char* ownName = atom.GetName();
  const std::string name = ownName != nullptr && ownName[0] != '\0' ? AlignedName(ownName, atom) : element.name;
  const int serial = r.GetSerialNumber() != 0 ? r.GetSerialNumber() : nextSerial_++;
  const int number = FitResidueNumber(r.GetResidueNumber());
  const char chain = ChainChar(r);
  line_ += r.IsHetero() ? "HETATM" : "ATOM  ";
  AppendAtomFields(line_, serial, name.c_str(), r, chain, number);
  line_ += "   ";
  for (float v : xyz) AppendCoordinate(line_, v);
  AppendFixed(line_, (flavor_ & Flavor::RadiusColumn) ? atom.GetRadius() : static_cast<double>(r.GetOccupancy()), 6, 2);
  if (flavor_ & Flavor::ChargeColumn) {
    AppendFixed(line_, atom.GetPartialCharge(), 7, 3);
  } else {
    AppendFixed(line_, static_cast<double>(r.GetBFactor()), 6, 2);
    line_ += ' ';
  }
  AppendElementAndCharge(line_, atom, element, flavor_, "         ");
  WriteLine(out_, line_);

  QZAnisouRecord u;
  if (QZGetANISOU(u, atom)) {
    line_ += "ANISOU";
    AppendAtomFields(line_, serial, name.c_str(), r, chain, number);
    line_ += ' ';
    for (int value : {u.u11, u.u22, u.u33, u.u12, u.u13, u.u23}) AppendInt(line_, value, 7);
    if (flavor_ & (Flavor::ElementColumns | Flavor::FormalChargeColumns))
      AppendElementAndCharge(line_, atom, element, flavor_, "      ");
    else
      line_ += "        ";
    WriteLine(out_, line_);
  }
  serials_[atom.GetIdx()] = serial;
  lastSerial_ = serial;
}

void AtomWriter::WritePlainAtom(const QZAtomBase& atom, const ElementText& element) {
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  mol_.GetCoords(&atom, xyz);
  const int serial = nextSerial_++;
  line_ += "ATOM  ";
  AppendInt(line_, serial, 5);
  line_ += ' ';
  AppendLeft(line_, element.name, 4);
  line_ += " UNL     1    ";
  for (float v : xyz) AppendFixed(line_, v, 8, 3);
  if (flavor_ & Flavor::RadiusColumn)
    AppendFixed(line_, atom.GetRadius(), 6, 2);
  else
    line_ += "  0.00";
  if (flavor_ & Flavor::ChargeColumn)
    AppendFixed(line_, atom.GetPartialCharge(), 7, 3);
  else
    line_ += "  0.00 ";
  AppendElementAndCharge(line_, atom, element, flavor_, "         ");
  WriteLine(out_, line_);
  serials_[atom.GetIdx()] = serial;
}

unsigned AtomWriter::Write() {
  {
    std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (QZHasResidue(*atoms->Target()))
        nextSerial_ = std::max(nextSerial_, QZAtomGetResidue(*atoms->Target()).GetSerialNumber() + 1);
  }
  // Residue records stay in place on their atoms while the atoms are written.
  const QZResidue* previous = &QZGetDefaultResidue();
  bool previousHadResidue = false;
  bool first = true;
  std::unique_ptr<QZAtomIter> atoms(mol_.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    const ElementText element = ElementTextOf(atom);
    const bool hasResidue = QZHasResidue(atom);
    if (hasResidue) {
      const QZResidue& r = QZAtomGetResidue(atom);
      if (previousHadResidue && !first && r.GetFragmentNumber() != previous->GetFragmentNumber()) WriteTer(*previous);
      if (r.GetModelNumber() != previous->GetModelNumber()) {
        if (!first && previous->GetModelNumber() != 0) WriteEndModel();
        if (r.GetModelNumber() != 0) {
          Append(line_, "MODEL     %4d", r.GetModelNumber());
          WriteLine(out_, line_);
        }
      }
      previous = &r;
      WriteResidueAtom(atom, r, element);
    } else {
      if (previousHadResidue) {
        WriteTer(*previous);
        if (previous->GetModelNumber() != 0) WriteEndModel();
      }
      WritePlainAtom(atom, element);
    }
    previousHadResidue = hasResidue;
    first = false;
  }
  if (previousHadResidue) {
    WriteTer(*previous);
    if (previous->GetModelNumber() != 0) WriteEndModel();
  }
  return terCount_;
}

// One neighbour of a CONECT line and how often it is listed.
struct ConectEntry {
  unsigned serial;
  unsigned count;
};

unsigned WriteConectRecords(QZPlatform::qzostream& out, const QZMolBase& mol, const std::vector<int>& serials,
                            unsigned flavor) {
  unsigned counted = 0;
  std::vector<ConectEntry> entries;
  std::string line;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    const auto s = static_cast<unsigned>(serials[atom.GetIdx()]);
    const bool hetero = QZHasResidue(atom) && QZAtomGetResidue(atom).IsHetero();
    entries.clear();
    std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase& bond = *bonds->Target();
      const QZAtomBase& nbr = *bond.GetNbr(&atom);
      const auto t = static_cast<unsigned>(serials[nbr.GetIdx()]);
      if (t == s || (t < s && (flavor & Flavor::ConectBothEnds) == 0)) continue;
      const unsigned order = bond.GetOrder();
      if ((flavor & Flavor::ConectOrders) && order >= 2 && order <= 4) {
        entries.push_back({t, order});
        continue;
      }
      const bool listed = (flavor & Flavor::ConectAll) ||
                          ((flavor & Flavor::ConectHetero) &&
                           (hetero || (QZHasResidue(nbr) && QZAtomGetResidue(nbr).IsHetero())));
      if (listed) entries.push_back({t, 1});
    }
    if (entries.empty()) continue;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ConectEntry& a, const ConectEntry& b) { return a.serial < b.serial; });
    line += "CONECT";
    AppendInt(line, static_cast<int>(s), 5);
    unsigned onLine = 0;
    for (const ConectEntry& e : entries) {
      // An entry is never split over two lines.
      if (onLine + e.count > 4) {
        WriteLine(out, line);
        line += "CONECT";
        AppendInt(line, static_cast<int>(s), 5);
        onLine = 0;
      }
      for (unsigned k = 0; k < e.count; ++k) AppendInt(line, static_cast<int>(e.serial), 5);
      onLine += e.count;
    }
    WriteLine(out, line);
    ++counted;
  }
  return counted;
}

void WriteMasterRecord(QZPlatform::qzostream& out, const QZMolBase& mol, unsigned conectCount, unsigned terCount) {
  unsigned remark = 0, het = 0, helix = 0, sheet = 0, turn = 0, site = 0, transform = 0, seqres = 0;
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetPDBDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) {
    const std::string& tag = pairs->Target()->tag;
    if (tag == "REMARK") ++remark;
    else if (tag == "HET   ") ++het;
    else if (tag == "HELIX ") ++helix;
    else if (tag == "SHEET ") ++sheet;
    else if (tag == "TURN  ") ++turn;
    else if (tag == "SITE  ") ++site;
    else if (tag == "SEQRES") ++seqres;
    else if (tag.starts_with("ORIG") || tag.starts_with("SCALE") || tag.starts_with("MTRIX")) ++transform;
  }
  char buffer[81];
  std::snprintf(buffer, sizeof buffer, "MASTER%9u%5u%5u%5u%5u%5u%5u%5u%5u%5u%5u%5u", remark, 0u, het, helix, sheet,
                turn, site, transform, mol.NumAtoms(), terCount, conectCount, seqres);
  std::string line = buffer;
  WriteLine(out, line);
}

void WriteTitleLine(QZPlatform::qzostream& out, const QZMolBase& mol) {
  const char* title = mol.GetTitle();
  if (title == nullptr || title[0] == '\0') return;
  std::string line = "COMPND    ";
  line += title;
  WriteLine(out, line);
}

// The mmCIF header support of chem/cif, when it has offered itself.
QZPDBHeaderFromCIF gPDBHeaderFromCIF = nullptr;
QZCIFHeaderRefresher gCIFHeaderRefresher = nullptr;

void WriteHeaderRecords(QZPlatform::qzostream& out, QZMolBase& mol) {
  // A stored mmCIF header gives the header records when there are no PDB pairs.
  if (!QZHasPDBData(mol) && QZHasCIFBlock(mol) && (gPDBHeaderFromCIF == nullptr || !gPDBHeaderFromCIF(mol)))
    QZGlobalErrorHandler.Warning("Failed to extract PDB HEADER from MMCIF data");
  bool written = false;
  std::string line;
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetPDBDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) {
    const QZSDDataPair& pair = *pairs->Target();
    if (pair.tag == "MASTER") continue;
    if (!written && pair.tag != "HEADER" && pair.tag != "COMPND") WriteTitleLine(out, mol);
    written = true;
    line = pair.tag;
    line += pair.value;
    WriteLine(out, line);
  }
  if (!written) WriteTitleLine(out, mol);
}

// The stored text of residue names or chains mapped to the text written.
using NameMap = std::map<std::string, std::string>;

// The next numbered residue name (" 01" to " 99") or chain ("A" to "Z", "a" to "z", "0"
// to "9") from the position on that is not a key of the map; empty when none is left.
std::string NextFreeName(const std::vector<std::string>& names, std::size_t& position, const NameMap& map) {
  for (; position < names.size(); ++position)
    if (!map.contains(names[position])) return names[position++];
  return {};
}

// First pass of the renaming: a name that fits maps to itself (when renaming); one that
// does not is a warning and false without renaming, else it marks renaming as needed.
bool NoteName(const std::string& name, std::size_t limit, bool rename, NameMap& map, bool& renamingNeeded,
              const char* warning) {
  if (name.size() <= limit) {
    if (rename) map.try_emplace(name, name);
  } else if (!rename) {
    QZGlobalErrorHandler.Warning(warning, name.c_str());
    return false;
  } else {
    renamingNeeded = true;
  }
  return true;
}

std::vector<std::string> NumberedResidueNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 99; ++i) names.push_back(QZSystem::QZStringPrintf(" %02d", i));
  return names;
}

std::vector<std::string> ChainNames() {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
  for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
  return names;
}

}  // namespace

bool QZMakePDBCompliantNames(QZMolBase& mol, unsigned flavor) {
  const bool rename = (flavor & Flavor::RenameLongNames) != 0;
  NameMap residueMap;
  NameMap chainMap;
  bool renamingNeeded = false;
  {
    const std::string* lastName = nullptr;
    const std::string* lastChain = nullptr;
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      const QZResidue& r = QZAtomGetResidue(*atoms->Target());
      // Neighbouring atoms mostly share their residue: skip names just seen.
      if (lastName == nullptr || *lastName != r.GetName()) {
        lastName = &r.GetName();
        if (!NoteName(r.GetName(), 3, rename, residueMap, renamingNeeded,
                      "Could not write PDB file for molecule with residue name %s"))
          return false;
      }
      if (lastChain == nullptr || *lastChain != r.GetChainID()) {
        lastChain = &r.GetChainID();
        if (!NoteName(r.GetChainID(), 1, rename, chainMap, renamingNeeded,
                      "Could not write PDB file for molecule with chain ID %s"))
          return false;
      }
    }
  }
  if (!renamingNeeded) return true;

  const std::vector<std::string> numbered = NumberedResidueNames();
  const std::vector<std::string> chains = ChainNames();
  std::vector<std::string> handedOut;
  std::size_t namePosition = 0;
  std::size_t chainPosition = 0;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase& atom = *atoms->Target();
    const QZResidue& current = QZAtomGetResidue(atom);
    const bool longName = current.GetName().size() > 3;
    const bool longChain = current.GetChainID().size() > 1;
    if (!longName && !longChain) continue;
    QZResidue r = current;
    if (longName) {
      auto it = residueMap.find(r.GetName());
      if (it == residueMap.end()) {
        std::string written = r.GetName().substr(0, 3);
        if (residueMap.contains(written) ||
            std::find(handedOut.begin(), handedOut.end(), written) != handedOut.end()) {
          written = NextFreeName(numbered, namePosition, residueMap);
          if (written.empty()) {
            QZGlobalErrorHandler.Warning("Could not write PDB file for molecule. Residue naming failure.");
            return false;
          }
        }
        handedOut.push_back(written);
        it = residueMap.emplace(r.GetName(), written).first;
      }
      r.SetName(it->second);
    }
    if (longChain) {
      auto it = chainMap.find(r.GetChainID());
      if (it == chainMap.end()) {
        const std::string written = NextFreeName(chains, chainPosition, chainMap);
        if (written.empty()) {
          QZGlobalErrorHandler.Warning("Could not write PDB file for molecule. Chain ID naming failure.");
          return false;
        }
        it = chainMap.emplace(r.GetChainID(), written).first;
      }
      r.SetChainID(it->second);
    }
    QZAtomSetResidue(atom, r);
  }
  if (gCIFHeaderRefresher != nullptr) gCIFHeaderRefresher(mol);
  for (const auto& [from, to] : residueMap)
    if (from.size() > 3)
      QZGlobalErrorHandler.Debug("Mapped residue name %s to %s to be PDB format compliant", from.c_str(), to.c_str());
  for (const auto& [from, to] : chainMap)
    if (from.size() > 1)
      QZGlobalErrorHandler.Debug("Mapped chain ID %s to %s to be PDB format compliant", from.c_str(), to.c_str());
  return true;
}

void QZSetPDBWriterCIFSupport(QZPDBHeaderFromCIF toPDBData, QZCIFHeaderRefresher refresh) {
  gPDBHeaderFromCIF = toPDBData;
  gCIFHeaderRefresher = refresh;
}

bool QZWritePDBMolecule(QZPlatform::qzostream& out, QZMolBase& mol, unsigned flavor) {
  if (!QZMakePDBCompliantNames(mol, flavor)) return false;
  WriteHeaderRecords(out, mol);
  std::vector<int> serials(mol.GetMaxAtomIdx() + 1, 0);
  unsigned terCount = AtomWriter(out, mol, flavor, serials).Write();
  unsigned conectCount = 0;
  if (flavor & (Flavor::ConectAll | Flavor::ConectOrders | Flavor::ConectHetero))
    conectCount = WriteConectRecords(out, mol, serials, flavor);
  std::string line;
  if (flavor & Flavor::EndWithTer) {
    line = "TER";
    WriteLine(out, line);
    WriteMasterRecord(out, mol, conectCount, terCount + 1);
  } else {
    WriteMasterRecord(out, mol, conectCount, terCount);
    line = "END";
    WriteLine(out, line);
  }
  out.flush();
  return true;
}

bool QZWritePDBMolecule(qzmolostream& out, QZMolBase& mol, unsigned flavor) {
  return QZWritePDBMolecule(out.GetStream(), mol, flavor);
}

}  // namespace QZChem
