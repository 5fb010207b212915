#pragma once
// What the V2000 and V3000 halves of the MDL reader share: the lines of the record, the
// table of atoms read so far with what they wait for until the bonds are in, and the
// finishing steps that turn the connection table into a perceived molecule.

#include <cstdint>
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
// the rest of a longer line skipped).
class LineSource {
 public:
  explicit LineSource(QZPlatform::qzistream& in) : in_(in) {}
  // False at the end of the input.
  bool Read(std::string& line) { return in_.getline(line); }
  bool ReadFixed(std::string& line);
  // The first byte of the next line, -1 at the end of the input.
  int Peek() { return in_.peek(); }

 private:
  QZPlatform::qzistream& in_;
};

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
