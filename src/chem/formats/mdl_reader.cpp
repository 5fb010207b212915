#include "chem/formats/mdl_reader.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "chem/formats/internal/mdl_read_record.h"
#include "chem/formats/mdl_layout.h"
#include "chem/io/format.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/comment_data.h"
#include "chem/model/coord_dimension.h"
#include "chem/model/elements.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/model/sd_data.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/kekule.h"
#include "chem/perceive/mdl_stereo.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_3d.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

namespace QZMDLRead {

bool LineSource::Read(std::string& line) {
  if (!in_.getline(line)) return false;
  Took(line);
  return true;
}

bool LineSource::ReadFixed(std::string& line) {
  constexpr std::size_t kBuffer = 81;  // 80 columns and the terminator
  char buffer[kBuffer];
  if (!in_.getline(buffer, kBuffer)) return false;
  line.assign(buffer);
  Took(line);
  return true;
}

void LineSource::Took(const std::string& line) {
  ++count_;
  sawText_ = sawText_ || !IsBlank(line);
  recordEndRead_ = recordEndRead_ || StartsWith(line, "$$$$");
}

void LineSource::Refuse(const char* reason, std::uint64_t line, const std::string* text) {
  if (reason_ != nullptr || !sawText_) return;
  reason_ = reason;
  reasonLine_ = line;
  if (text != nullptr) reasonText_ = *text;
}

void LineSource::RefuseAtLine(const char* reason, const std::string* text) { Refuse(reason, count_, text); }

void LineSource::RefuseBeforeNextLine(const char* reason) { Refuse(reason, count_ + 1, nullptr); }

void LineSource::RefuseAtEnd(const char* reason) { Refuse(reason, 0, nullptr); }

std::string LineSource::Where(std::uint64_t lineInRecord) const {
  if (firstLine_ != 0) return "at line " + std::to_string(firstLine_ + lineInRecord - 1);
  return "at line " + std::to_string(lineInRecord) + " of the record";
}

void LineSource::WarnRefused(const QZMolBase& mol) const {
  if (reason_ == nullptr) return;
  const std::string where = reasonLine_ == 0 ? "at the end of the input" : Where(reasonLine_);
  if (reasonText_)
    QZSystem::QZGlobalErrorHandler.Warning("Refused MDL record \"%s\" %s: %s: \"%s\"", Title(mol), where.c_str(),
                                           reason_, reasonText_->c_str());
  else
    QZSystem::QZGlobalErrorHandler.Warning("Refused MDL record \"%s\" %s: %s", Title(mol), where.c_str(), reason_);
}

QZAtomBase* Record::Atom(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > atoms.size()) return nullptr;
  return atoms[static_cast<std::size_t>(number) - 1].entry.atom;
}

void Record::MarkCisTransFromCoords(unsigned bondIdx, bool on) {
  if (bondIdx >= cisTransFromCoords.size()) {
    if (!on) return;
    cisTransFromCoords.resize(bondIdx + 1, 0);
  }
  cisTransFromCoords[bondIdx] = on ? 1 : 0;
}

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

void ExpandTabs(std::string& line) {
  if (line.find('\t') != std::string::npos) line = QZSystem::QZExpandTabsToColumns(line);
}

const char* Title(const QZMolBase& mol) { return mol.GetTitle(); }

void FinishConnectionTable(Record& record, bool v3000) {
  QZMolBase& mol = record.mol;
  for (AtomRow& row : record.atoms) {
    if (row.rgroup <= 0) continue;
    row.entry.atom->SetMapIdx(static_cast<unsigned>(row.rgroup));
    row.entry.atom->SetAtomicNum(0);
  }
  if (record.aromatic) QZKekulize(mol);

  std::vector<QZMDLAtomEntry> entries;
  entries.reserve(record.atoms.size());
  for (const AtomRow& row : record.atoms)
    if (!row.fixedH) entries.push_back(row.entry);
  QZMDLSetImplicitHydrogens(entries);

  if (mol.GetDimension() != 3) {
    QZSetDimensionFromCoords(mol);
    if (mol.GetDimension() == 1) mol.SetDimension(mol.NumAtoms() == 1 ? 2 : 0);
  }
  const unsigned dimension = mol.GetDimension();
  QZAssignRingFlags(mol);

  // Atom stereo: drawn wedges win over parities on a drawing. A 3D molecule, V2000 or
  // V3000, takes its stereo from the coordinates when it is asked for (stereo_3d.h): the
  // parities stand only until then.
  if (record.wedges && dimension != 3)
    QZMDLAtomStereoFromWedges(mol, (record.flavor & QZIFlavor::MDL::RepairWedges) != 0);
  else if (record.parities)
    QZMDLAtomStereoFromParity(mol);
  else if (dimension != 3)
    mol.SetPerceived(PerceivedFlag::AtomStereo, true);
  if (dimension == 3) mol.SetPerceived(PerceivedFlag::AtomStereo, false);

  QZAssignAromaticFlags(mol, AromaticityModel::MDL, AromaticityOption::Overwrite, AromaticityOption::MDLRingLimit,
                        AromaticityOption::Once);

  if (dimension < 2) {
    mol.SetPerceived(PerceivedFlag::BondStereo, true);
    QZPerceiveChirality(mol);
  } else if (mol.NumAtoms() > 0) {
    QZ3DToBondStereo(mol, &record.cisTransFromCoords);
  }
  // Until the coordinates decide, a 3D molecule's parities stand only on atoms that can
  // carry stereo, so that no stereo group takes in another.
  if (dimension == 3 && record.parities) {
    const std::vector<bool> centres = QZAtomStereoCentres(mol);
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZAtomBase* atom = atoms->Target();
      if (atom->GetIdx() >= centres.size() || !centres[atom->GetIdx()])
        atom->SetStereo({}, StereoKind::Atom, StereoValue::None);
    }
  }
  if (!v3000 && (record.flavor & QZIFlavor::MDL::V2000StereoGroup) != 0) QZMDLCreateStereoGroup(mol, false);
}

}  // namespace QZMDLRead

namespace {

using namespace QZMDLRead;
using QZSystem::QZGlobalErrorHandler;

constexpr std::size_t kLineLimit = 80;

// Reasons of refused records.
constexpr const char* kEndsInHeader = "the input ends inside the header";
constexpr const char* kQueryHeader = "the header lines of a query file are out of order";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes the '$' lines that follow: true when one of them is a line the reader knows
// ("$RXN" ends the run at once; an R-group definition is skipped to its "$END RGP").
bool SkipDollarLines(LineSource& lines) {
  static constexpr std::string_view kKnown[] = {"$$$$", "$DATM", "$RFMT", "$MFMT", "$DTYPE", "$DATUM", "$RDFILE"};
  bool recognised = false;
  bool warned = false;
  std::string line;
  while (lines.Peek() == '$') {
    lines.Read(line);
    if (StartsWith(line, "$END CTAB")) continue;
    if (StartsWith(line, "$RGP")) {
      if (!warned) QZGlobalErrorHandler.Warning("Unsupported Rgroup definitions ignored");
      warned = true;
      for (;;) {
        if (!lines.Read(line)) return false;
        if (StartsWith(line, "$$$$")) return true;
        if (StartsWith(line, "$END RGP")) break;
      }
      recognised = true;
      continue;
    }
    if (StartsWith(line, "$RXN")) return true;
    for (std::string_view known : kKnown)
      if (StartsWith(line, known)) recognised = true;
  }
  return recognised;
}

// RD files: data-field lines ("$DTYPE", "$DATUM" and the lines that continue a datum)
// and whole reaction records stand between the molecules. Passes them over, leaving in
// `line` the first line of something else; false at the end of the input.
bool SkipRDFieldsAndReactions(LineSource& lines, std::string& line) {
  for (;;) {
    if (StartsWith(line, "$DTYPE") || StartsWith(line, "$DATUM")) {
      do {
        if (!lines.Read(line)) return false;
      } while (line.empty() || line[0] != '$');
      continue;
    }
    if (StartsWith(line, "$RFMT")) {
      QZGlobalErrorHandler.Warning("Reaction record of an RD file skipped");
      do {
        if (!lines.Read(line)) return false;
      } while (!StartsWith(line, "$MFMT") && !StartsWith(line, "$RFMT"));
      continue;
    }
    return true;
  }
}

// A count field of a counts line standing in place of a missing title: blanks only
// before the digits, at most one '-', nothing else.
bool IsCountField(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool minus = false;
  for (; i < field.size(); ++i) {
    if (field[i] == '-' && !minus) {
      minus = true;
      continue;
    }
    if (!IsDigit(field[i])) return false;
  }
  return true;
}

bool HasDimensionCode(std::string_view line) {
  return line.size() >= 22 && (line[20] == '2' || line[20] == '3') && (line[21] == 'D' || line[21] == 'd');
}

// The header: '$' lines of RD and query files, title, program line and comment. True
// when the three lines were read; `counts` receives line 3 when it turned out to be the
// counts line of a record without title line. `queryFile` reports a "$MDL" record.
bool ReadHeader(LineSource& lines, QZMolBase& mol, std::string& counts, bool& queryFile) {
  counts.clear();
  queryFile = false;
  std::string line;
  if (!lines.Read(line)) return false;
  std::string line2;
  // The reasons of a header that cannot be read.
  const auto endsInside = [&lines] {
    lines.RefuseAtEnd(kEndsInHeader);
    return false;
  };
  const auto outOfOrder = [&lines](const char* reason, const std::string& text) {
    lines.RefuseAtLine(reason, &text);
    return false;
  };
  for (;;) {
    if (!line.empty() && line[0] == '$') {
      if (StartsWith(line, "$RDFILE ")) {
        if (!SkipDollarLines(lines)) return outOfOrder("no RD file header line follows \"$RDFILE\"", line);
        if (!lines.Read(line)) return endsInside();
      }
      // Data fields at the end of an RD file end it; they are no record.
      if (!SkipRDFieldsAndReactions(lines, line)) {
        lines.PassedRecordOver();
        return false;
      }
      if (StartsWith(line, "$MFMT")) {
        if (!lines.Read(line)) return endsInside();
      } else if (StartsWith(line, "$MDL")) {
        queryFile = true;
        if (!lines.Read(line)) return endsInside();
        if (!StartsWith(line, "$MOL")) return outOfOrder(kQueryHeader, line);
        if (!lines.Read(line)) return endsInside();
        if (!StartsWith(line, "$HDR")) return outOfOrder(kQueryHeader, line);
        if (!lines.Read(line)) return endsInside();
      }
    }
    const std::string title = QZSystem::QZTrimSpaces(line);
    if (!title.empty()) {
      if (title.size() > kLineLimit) QZGlobalErrorHandler.Warning("title line exceeds 80 characters: %s", title.c_str());
      mol.SetTitle(title);
    }
    if (!lines.Read(line2)) return endsInside();
    if (!StartsWith(line2, "$$$$")) break;
    // A record of a title line only: passed over, it is no broken record.
    mol.SetTitle("");
    lines.PassedRecordOver();
    if (!lines.Read(line)) return false;
  }

  std::string program;
  for (char c : line2) {
    if (c == '\t')
      program += "........";
    else
      program += c;
  }
  if (program.size() >= 22) {
    if (program[20] == '3') mol.SetDimension(3);
    if (program[20] == '2') mol.SetDimension(2);
  }

  std::string comment;
  if (!lines.Read(comment)) return endsInside();
  if (mol.GetDimension() == 0 &&
      (comment.find(" V2000") != std::string::npos || comment.find(" V3000") != std::string::npos) &&
      HasDimensionCode(line)) {
    // Line 1 was the program line: the title line is missing.
    mol.SetDimension(line[20] == '3' ? 3 : 2);
    const std::string_view view(comment);
    if (view.size() >= 6 && IsCountField(view.substr(0, 3)) && IsCountField(view.substr(3, 3))) {
      counts = comment.substr(0, kLineLimit);
      comment = line2;
    }
  }
  if (!comment.empty()) {
    if (comment.size() > kLineLimit)
      QZGlobalErrorHandler.Warning("comment line exceeds 80 characters: %s", Title(mol));
    QZSetCommentData(mol, comment);
  }
  if (queryFile) {
    if (!lines.Read(line)) return endsInside();
    if (!StartsWith(line, "$END HDR")) return outOfOrder(kQueryHeader, line);
    if (!lines.Read(line)) return endsInside();
    if (!StartsWith(line, "$CTAB")) return outOfOrder(kQueryHeader, line);
  }
  return true;
}

// The atom symbol of columns 32-34, left-justified into three characters.
void ReadSymbol(std::string_view line, char (&symbol)[4]) {
  std::memset(symbol, ' ', 3);
  symbol[3] = '\0';
  if (line.size() <= 31) return;
  std::string_view field = line.substr(31, 3);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  std::memcpy(symbol, field.data(), field.size());
}

// "R" or "r" followed by a positive decimal number: that number, else 0.
int RGroupLabel(std::string_view symbol) {
  if (symbol.size() < 2 || (symbol[0] != 'R' && symbol[0] != 'r')) return 0;
  long value = 0;
  for (char c : symbol.substr(1)) {
    if (!IsDigit(c)) return 0;
    if (value < 100000000) value = value * 10 + (c - '0');
  }
  return static_cast<int>(value);
}

void ApplySymbol(QZAtomBase& atom, const char (&symbol)[4]) {
  if (symbol[2] == ' ') {
    if (symbol[0] == 'D' && symbol[1] == ' ') {
      atom.SetAtomicNum(1);
      atom.SetIsotope(2);
      return;
    }
    if (symbol[0] == 'T' && symbol[1] == ' ') {
      atom.SetAtomicNum(1);
      atom.SetIsotope(3);
      return;
    }
    const unsigned element = QZGetAtomicNumFromSymbol(symbol);
    if (element != 0) {
      atom.SetAtomicNum(element);
      return;
    }
  }
  std::string_view text(symbol, 3);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const int label = RGroupLabel(text);
  if (label > 0) atom.SetMapIdx(static_cast<unsigned>(label));
  if (!text.empty() && text != "*" && text != "R#") atom.SetName(std::string(text));
}

// A coordinate field: laid out as xxxxx.xxxx, else the number it holds however it is
// laid out; a field that holds none (blanks only are 0 without a word) reads as 0 with
// a warning.
float Coordinate(std::string_view field, const LineSource& lines, const Record& record) {
  if (const std::optional<float> value = QZMDLLaidOutDecimal(field)) return *value;
  if (const std::optional<float> value = QZMDLFreeDecimal(field)) return *value;
  if (!IsBlank(field))
    QZGlobalErrorHandler.Warning("Coordinate \"%s\" of atom %zu of MDL record \"%s\" %s is no number; read as 0",
                                 std::string(field).c_str(), record.atoms.size(), Title(record.mol),
                                 lines.Where(lines.Count()).c_str());
  return 0.0f;
}

bool ReadAtomLine(std::string& line, Record& record, LineSource& lines) {
  ExpandTabs(line);
  QZAtomBase* atom = record.mol.NewAtom(0u);
  if (atom == nullptr) return false;
  record.atoms.push_back(AtomRow{QZMDLAtomEntry{atom, 0, 0, 0}});
  AtomRow& row = record.atoms.back();

  char symbol[4];
  ReadSymbol(line, symbol);
  ApplySymbol(*atom, symbol);
  if (line.size() < 30) {
    lines.RefuseAtLine("an atom line is shorter than 30 characters", &line);
    return false;
  }
  const std::string_view view(line);
  const float xyz[3] = {Coordinate(view.substr(0, 10), lines, record), Coordinate(view.substr(10, 10), lines, record),
                        Coordinate(view.substr(20, 10), lines, record)};
  record.mol.SetCoords(atom, xyz);

  if (const auto mass = QZMDLReadColumnInt(line, 35, 2); mass && *mass != 0 && atom->GetAtomicNum() != 0) {
    const long isotope = static_cast<long>(QZGetMostAbundantMass(atom->GetAtomicNum())) + *mass;
    if (isotope > 0) atom->SetIsotope(static_cast<unsigned>(isotope));
  }
  if (const auto code = QZMDLReadColumnInt(line, 37, 3)) {
    if (const auto charge = QZMDLChargeFromCode(*code)) {
      if (charge->doubletRadical)
        row.entry.radical = 2;
      else
        atom->SetFormalCharge(charge->charge);
    }
  }
  if (const auto parity = QZMDLReadColumnInt(line, 40, 3); parity && *parity != 0) {
    atom->SetData<unsigned>(QZGetMDLAtomParityTag(), static_cast<unsigned>(*parity));
    if (*parity == 1 || *parity == 2) record.parities = true;
  }
  if (const auto hcount = QZMDLReadColumnInt(line, 43, 3); hcount && *hcount >= 1 && *hcount <= 5) {
    atom->SetImplicitHCount(static_cast<unsigned>(*hcount - 1));
    row.fixedH = true;
  }
  if (const auto valence = QZMDLReadColumnInt(line, 49, 3); valence && *valence >= 1 && *valence <= 15) {
    row.entry.valence = static_cast<std::uint8_t>(*valence);
    row.fixedH = false;
  }
  if (const auto map = QZMDLReadColumnInt(line, 61, 3); map && *map > 0) atom->SetMapIdx(static_cast<unsigned>(*map));
  return true;
}

bool ReadBondLine(std::string& line, Record& record, LineSource& lines) {
  ExpandTabs(line);
  const int count = static_cast<int>(record.atoms.size());
  const int first = line.size() >= 3 ? QZMDLColumnInt(std::string_view(line).substr(0, 3)) : 0;
  const int second = line.size() >= 6 ? QZMDLColumnInt(std::string_view(line).substr(3, 3)) : 0;
  QZAtomBase* a = record.Atom(first);
  QZAtomBase* b = record.Atom(second);
  if (first > count || second > count || a == nullptr || b == nullptr || a == b || a->GetBond(b) != nullptr) {
    QZGlobalErrorHandler.Warning("Illegal bond specification for \"%s\": \"%s\"", Title(record.mol), line.c_str());
    lines.RefuseAtLine("illegal bond specification");
    return false;
  }
  if (line.size() < 9) {
    lines.RefuseAtLine("a bond line is shorter than 9 characters", &line);
    return false;
  }
  const int type = QZMDLColumnInt(std::string_view(line).substr(6, 3));
  unsigned order = 1;
  int intType = 1;
  if (type == 2 || type == 3) {
    order = static_cast<unsigned>(type);
    intType = type;
  } else if (type == 4) {
    intType = QZAromaticBondIntType;
    record.aromatic = true;
  }
  QZBondBase* bond = record.mol.NewBond(a, b, order);
  if (bond == nullptr) return false;
  bond->SetIntType(intType);

  const int stereo = line.size() >= 12 ? QZMDLColumnInt(std::string_view(line).substr(9, 3)) : 0;
  if (type == 1) {
    if (const auto mark = QZMDLMarkFromBondStereoCode(1, stereo); mark && *mark != QZMDLBondMark::None) {
      QZSetMDLBondStereoMark(*bond, *mark);
      if (*mark == QZMDLBondMark::Wedge || *mark == QZMDLBondMark::Hash) record.wedges = true;
    }
  } else if (type == 2) {
    if (stereo == 0) {
      record.MarkCisTransFromCoords(bond->GetIdx(), true);
    } else if (const auto mark = QZMDLMarkFromBondStereoCode(2, stereo)) {
      if (stereo != 3)
        QZGlobalErrorHandler.Warning("Invalid double either stereomark corrected on bond number %u of %s",
                                     bond->GetIdx() + 1, Title(record.mol));
      QZSetMDLBondStereoMark(*bond, *mark);
    } else {
      QZGlobalErrorHandler.Warning("Invalid double bond stereomark ignored on bond number %u of %s",
                                   bond->GetIdx() + 1, Title(record.mol));
      record.MarkCisTransFromCoords(bond->GetIdx(), true);
    }
  } else if (stereo != 0) {
    QZGlobalErrorHandler.Warning("Invalid bond stereomark ignored on bond number %u of %s", bond->GetIdx() + 1,
                                 Title(record.mol));
  }
  return true;
}

// The pairs of a CHG, RAD, ISO or RGP line: count, then (atom number, value) pairs.
template <class Apply>
void ForEachPair(std::string_view line, Apply apply) {
  const std::vector<int> values = QZMDLTokenInts(line.size() > 6 ? line.substr(6) : std::string_view());
  if (values.empty() || values[0] < 1) return;
  const std::size_t pairs = static_cast<std::size_t>(values[0]);
  for (std::size_t i = 0; i < pairs && 2 + 2 * i < values.size(); ++i) apply(values[1 + 2 * i], values[2 + 2 * i]);
}

// The property block up to "M  END". Without "M  END" (the end of the input, or the
// data items or the "$$$$" of an SD record come first) the record is refused, so that
// it does not run into the next one. An alias line without its text ends the block.
bool ReadProperties(LineSource& lines, Record& record) {
  bool chargesReset = false;
  bool isotopesReset = false;
  bool sgroupWarned = false;
  const auto noEnd = [&lines](bool atEnd) {
    if (atEnd)
      lines.RefuseAtEnd(kNoEndLine);
    else
      lines.RefuseBeforeNextLine(kNoEndLine);
    return false;
  };
  std::string line;
  for (;;) {
    const int next = lines.Peek();
    if (next < 0 || next == '$' || next == '>') return noEnd(next < 0);
    lines.Read(line);
    if (StartsWith(line, "M  END")) return true;
    if (StartsWith(line, "A  ")) {
      const int number = QZMDLColumnInt(std::string_view(line).substr(3, 3));
      if (!lines.Read(line)) return noEnd(true);
      if (line.empty()) return true;
      if (QZAtomBase* atom = record.Atom(number)) QZSetAtomCommentData(atom, line);
      continue;
    }
    if (StartsWith(line, "G  ")) {
      if (!lines.Read(line)) return noEnd(true);
      continue;
    }
    if (!StartsWith(line, "M  ")) continue;
    const std::string_view keyword = std::string_view(line).substr(3, 3);
    if (keyword == "CHG" || keyword == "RAD") {
      if (!chargesReset) {
        for (AtomRow& row : record.atoms) {
          row.entry.atom->SetFormalCharge(0);
          row.entry.radical = 0;
        }
        chargesReset = true;
      }
      const bool charges = keyword == "CHG";
      ForEachPair(line, [&](int number, int value) {
        const std::size_t index = static_cast<std::size_t>(number) - 1;
        if (record.Atom(number) == nullptr) return;
        if (charges && value != 0) record.atoms[index].entry.atom->SetFormalCharge(value);
        if (!charges && value >= 1 && value <= 3) record.atoms[index].entry.radical = static_cast<std::uint8_t>(value);
      });
    } else if (keyword == "ISO") {
      if (!isotopesReset) {
        for (AtomRow& row : record.atoms) row.entry.atom->SetIsotope(0);
        isotopesReset = true;
      }
      ForEachPair(line, [&](int number, int value) {
        if (QZAtomBase* atom = record.Atom(number); atom != nullptr && value > 0)
          atom->SetIsotope(static_cast<unsigned>(value));
      });
    } else if (keyword == "RGP") {
      ForEachPair(line, [&](int number, int value) {
        if (record.Atom(number) == nullptr || value < 0) return;
        AtomRow& row = record.atoms[static_cast<std::size_t>(number) - 1];
        if (row.rgroup != 0)
          QZGlobalErrorHandler.Warning("Ignored unsupported multiple Rgroup labels at line: %s", line.c_str());
        else
          row.rgroup = value;
      });
    } else if (keyword == "STY") {
      if (!sgroupWarned) QZGlobalErrorHandler.Warning("Unsupported Sgroup information ignored");
      sgroupWarned = true;
    }
  }
}

// Why a block of fixed-column lines cannot be read to its end.
struct BlockEnds {
  const char* input;   // the input ends first
  const char* record;  // a "$$$$" line comes first
};
constexpr BlockEnds kAtomBlockEnds{"the input ends inside the atom block", "the record ends inside the atom block"};
constexpr BlockEnds kBondBlockEnds{"the input ends inside the bond block", "the record ends inside the bond block"};

// The next line of the atom or bond block, else the record is refused.
bool ReadBlockLine(LineSource& lines, std::string& line, const BlockEnds& ends) {
  if (!lines.ReadFixed(line)) {
    lines.RefuseAtEnd(ends.input);
    return false;
  }
  if (!lines.RecordEndRead()) return true;
  lines.RefuseAtLine(ends.record);
  return false;
}

// Whether the atom and bond count fields (columns 1-6) hold nothing but blanks, digits
// and signs.
bool HasCounts(std::string_view counts) {
  return counts.substr(0, 6).find_first_not_of(" 0123456789+-") == std::string_view::npos;
}

bool ReadV2000(LineSource& lines, std::string& counts, Record& record) {
  ExpandTabs(counts);
  if (counts.size() < 6) {
    lines.RefuseAtLine("the counts line is shorter than 6 characters", &counts);
    SkipDollarLines(lines);
    return false;
  }
  if (!HasCounts(counts)) {
    lines.RefuseAtLine("the counts line holds no atom and bond counts", &counts);
    return false;
  }
  const std::string_view view(counts);
  const int atoms = std::max(0, QZMDLColumnInt(view.substr(0, 3)));
  const int bonds = std::max(0, QZMDLColumnInt(view.substr(3, 3)));
  const int lists = view.size() >= 9 ? std::max(0, QZMDLColumnInt(view.substr(6, 3))) : 0;
  const bool chiral = view.size() >= 15 && QZMDLColumnInt(view.substr(12, 3)) == 1;
  QZMDLSetChiralFlag(record.mol, chiral);

  // The counts have three digits: the atom table and the per-bond array are taken whole.
  std::string line;
  try {
    record.atoms.reserve(static_cast<std::size_t>(atoms));
    for (int i = 0; i < atoms; ++i)
      if (!ReadBlockLine(lines, line, kAtomBlockEnds) || !ReadAtomLine(line, record, lines)) return false;
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Unable to allocate enough memory for reading all the atoms from V2000 record: %s",
                                 Title(record.mol));
    return false;
  }
  try {
    record.cisTransFromCoords.reserve(std::size_t{record.mol.GetMaxBondIdx()} + static_cast<std::size_t>(bonds));
    for (int i = 0; i < bonds; ++i)
      if (!ReadBlockLine(lines, line, kBondBlockEnds) || !ReadBondLine(line, record, lines)) return false;
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Unable to allocate enough memory for reading all the bonds from V2000 record: %s",
                                 Title(record.mol));
    return false;
  }
  // Atom-list lines start with their atom number; a property line or "$$$$" ends the
  // block whatever the count says, so that a bad count cannot eat the records after it.
  for (int i = 0; i < lists; ++i) {
    const int next = lines.Peek();
    if (next == 'M' || next == '$') {
      QZGlobalErrorHandler.Warning("Atom list count %d of %s exceeds its %d atom list lines", lists,
                                   Title(record.mol), i);
      break;
    }
    if (!lines.Read(line)) {
      lines.RefuseAtEnd("the input ends inside the atom list block");
      return false;
    }
  }
  if (!ReadProperties(lines, record)) return false;
  FinishConnectionTable(record, false);
  return true;
}

// One data item after its header line; false when its end was not seen.
bool ReadDataItem(LineSource& lines, const std::string& header, QZMolBase& mol, bool sdMode) {
  std::string value;
  if (!lines.Read(value)) return false;
  bool blankSeen = false;
  std::string line;
  while (!value.empty()) {
    const int next = lines.Peek();
    if (next < 0) return false;
    if (blankSeen && (next == '>' || next == '$')) break;
    lines.Read(line);
    if (IsBlank(line)) {
      if (!sdMode) break;
      blankSeen = true;
      continue;
    }
    value += '\n';
    value += line;
  }
  const std::size_t open = header.find('<');
  const std::size_t close = header.rfind('>');
  if (open == std::string::npos || close == std::string::npos || close <= open) return true;
  QZAddSDData(mol, header.substr(open + 1, close - open - 1), value);
  return true;
}

// The "$END CTAB" tail of a query file.
void SkipQueryTail(LineSource& lines) {
  std::string line;
  while (lines.Peek() == '$') {
    lines.Read(line);
    if (StartsWith(line, "$$$$")) return;
    if (!StartsWith(line, "$RGP")) continue;
    QZGlobalErrorHandler.Warning("Unsupported Rgroup definitions ignored");
    for (;;) {
      if (!lines.Read(line) || StartsWith(line, "$$$$")) return;
      if (StartsWith(line, "$END MOL")) {
        lines.Read(line);
        break;
      }
    }
  }
}

// What follows "M  END": data items, "$$$$", the tail of a query file. In an SD file
// the record goes on to its "$$$$": other text on the way is dropped with a warning.
void ReadRecordEnd(LineSource& lines, QZMolBase& mol, bool sdMode) {
  if (!sdMode) {
    const int next = lines.Peek();
    if (next != '$' && next != '>') return;
  }
  std::string line;
  unsigned stray = 0;
  std::string firstStray;
  for (;;) {
    const int next = lines.Peek();
    if (next < 0) break;
    if (next == '$' || next == '>') {
      lines.Read(line);
      if (next == '>') {
        if (!ReadDataItem(lines, line, mol, sdMode)) break;
        continue;
      }
      if (StartsWith(line, "$END CTAB")) SkipQueryTail(lines);
      break;
    }
    if (next == '\n' || next == '\r' || next == ' ' || next == '\t') {
      // A blank line is passed over; outside SD files a line that only starts with blanks
      // ends the record.
      lines.Read(line);
      if (IsBlank(line)) continue;
      if (!sdMode) break;
    } else {
      if (!sdMode) break;
      lines.Read(line);
    }
    if (stray++ == 0) firstStray = line;
  }
  if (stray != 0)
    QZGlobalErrorHandler.Warning("Ignored %u line(s) of stray text in SD record %s: %s", stray, Title(mol),
                                 firstStray.c_str());
}

// After a record that could not be read the input moves on to the record's end, so that
// the next read starts at a record's first line, not inside this one: past "$$$$" in SD
// files; in molfiles past a "$$$$" or past "M  END" and what ends a record after it.
void SkipToRecordEnd(LineSource& lines, QZMolBase& mol, bool sdMode) {
  if (lines.RecordEndRead()) return;  // the broken record ended on its "$$$$"
  std::string line;
  while (lines.Read(line)) {
    if (StartsWith(line, "$$$$")) return;
    if (!sdMode && StartsWith(line, "M  END")) {
      ReadRecordEnd(lines, mol, false);
      return;
    }
  }
}

}  // namespace

namespace {

bool ReadRecord(LineSource& lines, QZMolBase& mol, unsigned format, std::uint32_t flavor) {
  std::string counts;
  bool queryFile = false;
  if (!ReadHeader(lines, mol, counts, queryFile)) return false;
  lines.ForgetRecordEnd();  // a "$$$$" of the header ends no part of this record
  const bool sdMode = format == QZFormat::SDF;
  bool ok = !counts.empty() || lines.ReadFixed(counts);
  if (!ok) {
    lines.RefuseAtEnd("the input ends before the counts line");
  } else {
    Record record(mol, flavor);
    const bool v3000 = counts.size() >= 39 && counts.compare(34, 5, "V3000") == 0;
    ok = v3000 ? ReadV3000(lines, record) : ReadV2000(lines, counts, record);
  }
  if (ok)
    ReadRecordEnd(lines, mol, sdMode);
  else
    SkipToRecordEnd(lines, mol, sdMode);
  return ok;
}

}  // namespace

bool QZReadMDL(QZPlatform::qzistream& in, QZMolBase& mol, unsigned format, std::uint32_t flavor,
               QZMDLRecordLines* recordLines) {
  LineSource lines(in, recordLines != nullptr ? recordLines->first : 0);
  const bool ok = ReadRecord(lines, mol, format, flavor);
  if (!ok && !lines.Refused() && lines.SawText()) lines.RefuseAtLine("the connection table could not be read");
  lines.WarnRefused(mol);
  if (recordLines != nullptr) {
    recordLines->read = lines.Count();
    recordLines->refused = !ok && lines.Refused();
  }
  return ok;
}

}  // namespace QZChem
