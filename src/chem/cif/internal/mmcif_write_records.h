#pragma once
// A molecule as the mmCIF writer hands it to the gemmi writing unit (gemmi_write.cpp,
// compiled as C++17: this header keeps to it): residues of atoms, the component
// descriptions and tables, the connections between residues, the stored header and the
// writer's switches. Everything that needs the molecule is worked out before
// (mmcif_write.cpp); the gemmi unit builds the structure and the data block from these.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "chem/cif/internal/chem_comp_records.h"
#include "chem/cif/internal/mmcif_records.h"

namespace QZChem {

// One `_chem_comp` row.
struct QZMMCIFChemCompInfo {
  std::string id;  // the trimmed residue name
  std::string type;
  std::string monNstdFlag;
  std::string name;
  std::string formula;
  double weight = 0.0;
};

// The writer's switches, in the order of QZCIFOptions' slots.
enum QZMMCIFSwitch : std::size_t {
  kPerceiveEntity,
  kPerceiveChemComp,
  kPerceiveCell,
  kPerceiveSymmetry,
  kPerceiveStruct,
  kPerceiveExperiment,
  kPerceiveOther,
  kNumMMCIFSwitches
};

struct QZMMCIFWriteRecord {
  std::string name;   // the structure's and the block's name
  std::string title;  // the molecule's title, for messages
  std::vector<std::string> pdbHeaderLines;  // the molecule's PDB data pairs, tag and value
  // The atoms residue by residue; the residue fields of each atom are its residue's, the
  // atom fields (serial, alternate location, occupancy, B factor) its own.
  std::vector<QZMMCIFAtomRecord> atoms;
  std::vector<bool> hasAniso;
  std::vector<std::size_t> residueStarts;  // the first atom of each residue
  std::vector<QZMMCIFChemCompInfo> compInfos;  // one per trimmed residue name
  std::vector<QZChemComp> compTables;  // the component tables, one per residue name
  // Inter-residue bonds (partners, type; no name): named and added when not yet there.
  std::vector<QZMMCIFConnectionRecord> connections;
  bool hasStoredHeader = false;
  const std::string* storedHeader = nullptr;  // the molecule's own text, while it is written
  bool chemCompDocument = false;  // fewer than two residues
  bool switches[kNumMMCIFSwitches] = {false, false, false, false, false, false, false};
  // The molecule's crystal data (crystal_data.h), when it carries usable data: written
  // as `_cell` and `_symmetry` wherever the writer writes those categories.
  bool hasCrystal = false;
  std::vector<double> cell;  // a, b, c, then alpha, beta, gamma in radians
  std::string spaceGroupNameHM, spaceGroupNameHall;  // as stored, quotes kept; "?" or "" unknown
  unsigned spaceGroupNumber = 0;  // 1 to 230, 0 unknown
};

// The stored header does not parse, or its data cannot be read into the structure.
class QZStoredHeaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The mmCIF text of the record: one data block. Throws QZStoredHeaderError for a stored
// header that cannot be read, std::exception for other faults.
std::string QZMakeMMCIFText(const QZMMCIFWriteRecord& record);

// The PDB header records gemmi's PDB writer makes of the structure of the header's first
// block, one text per line without its line feed. False for text that does not parse,
// holds no block, or for any other fault.
bool QZMMCIFHeaderToPDBLines(const std::string& header, std::vector<std::string>& lines);

}  // namespace QZChem
