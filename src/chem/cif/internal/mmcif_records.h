#pragma once
// A macromolecular structure as the mmCIF reader takes it from a data block: models of
// atoms with their residue data, and the connections of `_struct_conn`. Filled by the
// gemmi unit that reads the block (mmcif_block_read.cpp, compiled as C++17: this header
// keeps to it); the molecules are built from these records (mmcif_read.cpp).

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chem/cif/internal/chem_comp_records.h"

namespace QZChem {

struct QZMMCIFAtomRecord {
  // The residue.
  std::string residueName;
  int seqNum = 0;  // author numbering
  bool hasSeqNum = false;
  char insertCode = ' ';
  bool hetero = false;
  int labelSeq = -1;  // -1 when absent
  std::string subChain;
  std::string chain;
  std::string entity;
  // The atom.
  std::string name;
  char altLoc = '\0';  // '\0' when it has none
  unsigned atomicNum = 0;  // deuterium as 1
  int charge = 0;
  bool chargeStated = false;  // the file gives the charge (`pdbx_formal_charge` not ? or .)
  int serial = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  float occupancy = 1.0f;
  float bFactor = 0.0f;
  float aniso[6] = {0, 0, 0, 0, 0, 0};  // u11, u22, u33, u12, u13, u23
};

struct QZMMCIFModelRecord {
  int number = 0;
  std::vector<QZMMCIFAtomRecord> atoms;  // chain by chain, residue by residue
};

// One partner of a connection as found in the first model.
struct QZMMCIFPartnerRecord {
  bool residueFound = false;
  bool atomFound = false;
  std::string chain;
  std::string residueName;
  std::string atomName;
  int seqNum = 0;
  bool hasSeqNum = false;
  char insertCode = ' ';
  int labelSeq = -1;
  char altLoc = ' ';  // the found atom's, blank when it has none or was not found
};

enum class QZMMCIFConnectionType { Covalent, Disulfide, HydrogenBond, MetalCoordination, Unknown };

struct QZMMCIFConnectionRecord {
  std::string name;
  QZMMCIFConnectionType type = QZMMCIFConnectionType::Unknown;
  QZMMCIFPartnerRecord partner1;
  QZMMCIFPartnerRecord partner2;
  unsigned order = 0;  // `pdbx_value_order` as 1, 2 or 3; 0 when not stated
};

struct QZMMCIFStructureRecord {
  std::string name;
  std::vector<QZMMCIFConnectionRecord> connections;
};

// A grammar error of the CIF text.
class QZCIFGrammarError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int kNoMMCIFNumber = -999;

// Parses the first data block of the text into the structure (its name and connections)
// and its component tables (`_chem_comp_atom` with `_chem_comp_bond`: atom rows of one
// name in a row make one component, the bond table rows of that name give its bonds, a
// hydrogen named H... also a deuterium twin D...), then passes the models in order to
// eachModel, one record reused for all. Throws QZCIFGrammarError for text that is not
// CIF and std::exception for a block without a model or other faults, before any model
// is passed.
void QZParseMMCIFBlock(const std::string& text, QZMMCIFStructureRecord& structure, std::vector<QZChemComp>& comps,
                       const std::function<void(const QZMMCIFModelRecord&)>& eachModel);

}  // namespace QZChem
