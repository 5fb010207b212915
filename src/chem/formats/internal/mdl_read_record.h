#pragma once
// What the V2000 and V3000 halves of the MDL reader share: the lines of the record, the
// table of atoms read so far with what they wait for until the bonds are in, and the
// finishing steps that turn the connection table into a perceived molecule.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chem/model/mdl_valence.h"
#include "platform/stream.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;

namespace QZMDLRead {

// The input of one record: whole lines, or fixed-column lines (at most 80 characters,
// the rest of a longer line skipped), counted; and, for a broken record, why and where
// it was refused.
class LineSource {
 public:
  // firstLine: the number of the record's first line in the input, 0 when not known.
  explicit LineSource(QZPlatform::qzistream& in, std::uint64_t firstLine = 0) : in_(in), firstLine_(firstLine) {}
  // False at the end of the input.
  bool Read(std::string& line);
  bool ReadFixed(std::string& line);
  // The first byte of the next line, -1 at the end of the input.
  int Peek() { return in_.peek(); }

  // The lines read so far, and whether one of them held more than blanks.
  std::uint64_t Count() const { return count_; }
  bool SawText() const { return sawText_; }
  // Whether a "$$$$" line was read since the last ForgetRecordEnd(): the end of an SD
  // record, which a broken record must not look for again.
  bool RecordEndRead() const { return recordEndRead_; }
  void ForgetRecordEnd() { recordEndRead_ = false; }
  // The lines read so far are passed over as no record (a record of a title line only,
  // the data fields of an RD file): what follows is looked at as a record of its own.
  void PassedRecordOver() {
    sawText_ = false;
    recordEndRead_ = false;
  }

  // Refuses the record (the first reason stays): at the line read last, shown with its
  // text when given; before the next line, which is not read; at the end of the input.
  // Only a record that held more than blank lines is refused: blank lines (at the end
  // of a file, say) are no record.
  void RefuseAtLine(const char* reason, const std::string* text = nullptr);
  void RefuseBeforeNextLine(const char* reason);
  void RefuseAtEnd(const char* reason);
  bool Refused() const { return reason_ != nullptr; }
  // The warning that names the refused record, the reason and the line.
  void WarnRefused(const QZMolBase& mol) const;
  // "at line N" for the record's line (from 1): its number in the input when the first
  // line's is known, else "of the record".
  std::string Where(std::uint64_t lineInRecord) const;

 private:
  void Took(const std::string& line);
  void Refuse(const char* reason, std::uint64_t line, const std::string* text);

  QZPlatform::qzistream& in_;
  std::uint64_t firstLine_;
  std::uint64_t count_ = 0;
  bool sawText_ = false;
  bool recordEndRead_ = false;
  const char* reason_ = nullptr;
  std::uint64_t reasonLine_ = 0;  // in the record, from 1; 0 at the end of the input
  std::optional<std::string> reasonText_;
};

// The reason of a record whose connection table does not end with "M  END".
inline constexpr const char* kNoEndLine = "the connection table ends without \"M  END\"";

// One atom line: the valence-model entry (its R-group byte unused) and what the byte
// cannot hold or the model must not touch.
struct AtomRow {
  QZMDLAtomEntry entry;
  int rgroup = 0;        // the pending R-group label, whole
  bool fixedH = false;   // the hydrogen count field gave the implicit hydrogens
};

// The per-record state of a connection table.
struct Record {
  Record(QZMolBase& m, std::uint32_t f) : mol(m), flavor(f) {}

  QZMolBase& mol;
  std::uint32_t flavor;
  std::vector<AtomRow> atoms;
  std::vector<std::uint8_t> cisTransFromCoords;  // by bond index: 1 takes cis/trans from the coordinates
  bool wedges = false;
  bool parities = false;
  bool aromatic = false;

  QZAtomBase* Atom(int number) const;  // by 1-based number; null outside the table
  void MarkCisTransFromCoords(unsigned bondIdx, bool on);
};

bool StartsWith(std::string_view line, std::string_view prefix);
// Only blanks and tabs, or nothing.
bool IsBlank(std::string_view line);
// Expands tabs to 8-column stops and cuts at 80 columns (a line without tabs is left).
void ExpandTabs(std::string& line);
// The molecule's title for messages.
const char* Title(const QZMolBase& mol);

// Steps after the bonds: R-group labels, Kekulé orders for aromatic bond types, implicit
// hydrogens, dimension, ring flags, atom stereo, MDL aromaticity and bond stereo. A 3D
// molecule's atom stereo flag is left clear in both bodies: its coordinates decide.
void FinishConnectionTable(Record& record, bool v3000);

// The V3000 body, from its "M  V30 BEGIN CTAB" line to "M  END".
bool ReadV3000(LineSource& lines, Record& record);

}  // namespace QZMDLRead

}  // namespace QZChem
