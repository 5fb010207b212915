#pragma once
// The plain records of one small-molecule crystal block: its crystal data (cell, space
// group, symmetry operations, a few descriptive items) and its atom sites, handed from
// the block reader to the molecule builder and the writer. Plain values: copyable,
// movable, every string and vector owned by the record that holds it.
//
// A cell is six doubles: a, b, c in angstrom, then alpha, beta, gamma in radians. A cell
// matrix is nine doubles, a row-major 3 x 3 matrix whose columns are the cell axes (a
// along +x, b in the xy plane): Cartesian position = matrix times fractional position.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QZChem {

class QZMolBase;
namespace Cif {
class CrystalDocument;
}

// Cell angles are degrees in CIF text and radians everywhere else.
inline constexpr double kCifRadiansPerDegree = 0.017453292519943295;
inline constexpr double kCifDegreesPerRadian = 57.29577951308232;

// One atom site.
struct CifFileAtomSite {
  CifFileAtomSite() = default;
  // Occupancy -1 (not given).
  CifFileAtomSite(std::string label, std::uint32_t atomicNum, double x, double y, double z);

  // "C1 element: C; frac coords: (0.1, 0.25, 0.5) occupancy: 1"; the occupancy part only
  // when one was given (above -0.5).
  std::string GetDescription() const;

  std::string label;
  std::uint32_t atomicNum = 0;      // 0: unknown element
  int formalCharge = 0;             // from a type symbol such as "O2-"
  double occupancy = -1.0;          // -1: not given
  std::vector<double> fracCoords;   // x, y, z as read, not wrapped
};

using VecOfCifFileAtomSites = std::vector<CifFileAtomSite>;
// Symmetry operations in their coordinate-triplet text ("-x,1/2+y,1/2-z"), file order.
using VecOfSymmopStrings = std::vector<std::string>;
// (tag, raw value text) pairs.
using ExtraCifFields = std::vector<std::pair<std::string, std::string>>;

// True for six positive, finite values whose angles are at most pi and whose squared
// volume factor is not negative. An angle above pi warns "unit cell angles must be in
// radians!".
bool IsValidUnitCell(const std::vector<double>& cell);

// "Triclinic" ... "Cubic" or "Rhombohedral" when the text, in any letter case, is one of
// the system names; else the system of the space-group number ("?" outside 1-230).
std::string GetCrystalSystem(const std::string& cellSetting, std::uint32_t spaceGroupNumber);
std::string GetCrystalSystemFromSpaceGroupNumber(std::uint32_t spaceGroupNumber);

// The crystal data of one block. Valid exactly when the cell passes IsValidUnitCell and
// there is a symmetry operation; an invalid record has an empty cell and no operations.
class QZCifFileEntry {
 public:
  QZCifFileEntry() = default;
  // Keeps title, names, number (0 outside 1-230) and extra fields; cell and operations
  // only when they make a valid record. Reports nothing.
  QZCifFileEntry(std::string title, const std::string& cellSetting, std::string spaceGroupNameHM,
                 std::string spaceGroupNameHall, std::uint32_t spaceGroupNumber, const std::vector<double>& cell,
                 const VecOfSymmopStrings& symmetryOperations, ExtraCifFields extraFields);

  // The crystal data stored on the molecule (crystal_data.h): title, names, number (0
  // outside 1-230), extra fields, and cell and operations when the cell passes
  // IsValidUnitCell and there is an operation. Stays the default record when the
  // molecule has none.
  explicit QZCifFileEntry(const QZMolBase& mol);

  // The cell matrix; false, with the output empty, for an invalid record, a cell whose
  // squared volume factor is not positive or |sin gamma| below 0.01.
  bool GetFractionalToCartesianMatrix(std::vector<double>& matrix) const;

  // Fractional coordinates of a flat list of Cartesian x, y, z triples, through the
  // inverse of the cell matrix. False, with the output empty, for an invalid record, no
  // triple or a length that is not a multiple of 3, and a flat cell (squared volume
  // factor not positive or |sin gamma| below 0.01).
  bool CartesianToFractional(std::vector<double>& fractional, const std::vector<double>& cartesian) const;
  // One site per atom of the molecule, in atom order: label the atom's name, its atomic
  // number, no occupancy, its fractional position. False, with the output empty, when
  // CartesianToFractional fails (a molecule without atoms too).
  bool GetCifFileAtomSitesFromMol(VecOfCifFileAtomSites& sites, const QZMolBase& mol) const;

  // Stores the record as crystal data on the molecule (see crystal_data.h); false for an
  // invalid record.
  bool SetOnMol(QZMolBase& mol) const;

  bool IsValid() const { return valid_; }
  const std::string& GetTitle() const { return title_; }
  const std::string& GetCrystalSystem() const { return crystalSystem_; }
  const std::string& GetSpaceGroupNameHM() const { return spaceGroupNameHM_; }
  const std::string& GetSpaceGroupNameHall() const { return spaceGroupNameHall_; }
  std::uint32_t GetSpaceGroupNumber() const { return spaceGroupNumber_; }
  const std::vector<double>& GetCell() const { return cell_; }
  const VecOfSymmopStrings& GetSymmetryOperations() const { return symmetryOperations_; }
  const ExtraCifFields& GetExtraFields() const { return extraFields_; }

 private:
  bool valid_ = false;
  std::string title_;
  std::string crystalSystem_ = "?";
  std::string spaceGroupNameHM_ = "?";
  std::string spaceGroupNameHall_ = "?";
  std::uint32_t spaceGroupNumber_ = 0;
  std::vector<double> cell_;
  VecOfSymmopStrings symmetryOperations_;
  ExtraCifFields extraFields_;
};

// The atom sites of one block.
struct CifAtomSiteSets {
  // Adds one atom per site (named by its label, at its Cartesian position) and, when
  // asked, a single bond for each bonded pair (GetBondMatrixForCifFileAtomSites with the
  // hydrogen rule and direct distances). The molecule gets dimension 3 and the title.
  static void AddAtomsAndBondsToMol(QZMolBase& mol, bool makeBonds, const std::string& title,
                                    const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix);

  // Reads the atom sites of the document's first block (GetCifFileAtomSitesFromCifDocument),
  // filters them as the flavor asks (FilterSites) and checks the kept ones for periodic
  // images and hydrogens (CheckCifFileAtomSitesForPeriodicImages, CheckHydrogenSites).
  // False, with the warning of the failing step, when one fails. Leaves success alone.
  bool Read(const Cif::CrystalDocument& document, std::uint32_t flavor,
            const std::vector<double>& cellMatrix);
  // Kept sites := the read sites, then by the flavor's bits: 0x100 sets the occupancy of
  // every site whose label holds '?' to 0; 0x10 moves the sites of occupancy at most 0.55
  // to the dropped ones; 0x20 moves the sites that coincide with an earlier kept one
  // (RemoveDuplicateCifFileAtomSites) to the dropped ones. False when the duplicate
  // search fails.
  bool FilterSites(std::uint32_t flavor, const std::vector<double>& cellMatrix);
  // True when every kept hydrogen site has exactly one neighbour by minimum-image
  // distances with the hydrogen rule; else the warning "hydrogen atom site not uniquely
  // bonded!" with the site and its neighbours, and false. Changes nothing.
  bool CheckHydrogenSites(const std::vector<double>& cellMatrix) const;

  bool success = false;
  VecOfCifFileAtomSites readSites;     // every site, file order
  VecOfCifFileAtomSites keptSites;     // the sites that become atoms
  VecOfCifFileAtomSites droppedSites;  // the sites filtered out, in the order removed
};

// Everything read from one block.
struct CifCrystalBlock {
  CifCrystalBlock() = default;
  // Reads a parsed block: symmetry, cell and extra fields of the document into the
  // record, then the atom sites with the flavor. Valid when every step succeeds; the
  // record is kept once it is valid, the sites only when they were read.
  CifCrystalBlock(const Cif::CrystalDocument& document, const std::string& title,
                  std::uint32_t flavor);

  // Builds the molecule: atoms and bonds of the kept sites, fragments joined across
  // lattice translations, the crystal data stored. False when the block is not valid,
  // its cell gives no matrix, its sites were not read, or a step fails; what was added
  // before the failing step stays.
  bool MakeMol(QZMolBase& mol) const;

  bool valid = false;
  QZCifFileEntry entry;
  CifAtomSiteSets sites;
};

}  // namespace QZChem
