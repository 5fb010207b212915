/*
 * Writes a molecule that carries unit-cell data as a CIF crystal block, and turns such a molecule
 * back into atom-site records. The QZCifFileEntry built from the molecule supplies cell, symmetry
 * and the conversion between Cartesian and fractional coordinates, and both tasks stop early if it
 * is not valid. The writer collects the block in one string and hands it to the stream at the end.
 * Coordinates are written with just enough decimals to read back to the molecule's own values.
 */
#include "chem/cif/crystal_write.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "chem/cif/cif_values.h"
#include "chem/cif/crystal_data.h"
#include "chem/cif/crystal_geometry.h"
#include "chem/cif/crystal_sites.h"
#include "chem/cif/internal/cif_numbers.h"
#include "chem/cif/crystal_records.h"
#include "chem/io/format.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/atom.h"
#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "platform/stream.h"
#include "system/error_handler.h"
#include "system/iterator.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// The tag brings its own trailing blanks; nothing is put between it and the value.
void AppendLine(std::string& text, const char* paddedTag, const std::string& value) {
  text += paddedTag;
  text += value;
  text += '\n';
}

// A space-group name bare when it is "?" or holds a single quote, else in single quotes.
std::string QuotedName(const std::string& name) {
  // A bare ? is CIF's mark for an unknown value; in quotes it would be a name consisting of a
  // question mark.
  if (name == "?" || name.find('\'') != std::string::npos) return name;
  return "'" + name + "'";
}

// The molecule's atoms in order, their coordinates and their fractional coordinates (x,
// y, z per atom); false when QZCifFileEntry::CartesianToFractional fails.
bool AtomsAndFractionalCoordinates(const QZCifFileEntry& entry, const QZMolBase& mol, std::vector<QZAtomBase*>& atoms,
                                   std::vector<double>& cartesian, std::vector<double>& fractional) {
  atoms = QZSystem::QZDrainIter(mol.GetAtoms());
  // Atom i owns the entries 3i to 3i + 2, and the fractional values are indexed the same way by
  // the callers.
  cartesian.assign(3 * atoms.size(), 0.0);
  for (std::size_t i = 0; i < atoms.size(); ++i) mol.GetCoords(atoms[i], &cartesian[3 * i]);
  return entry.CartesianToFractional(fractional, cartesian);
}

// The texts of an atom's fractional coordinates: the fewest decimals, the same for the
// three, at which they read back through the cell matrix to the atom's coordinates as the
// molecule holds them (single precision when a float holds each exactly); failing that,
// each value's shortest text.
std::array<std::string, 3> FractionalTexts(const double* fractional, const double* cartesian,
                                           const std::vector<double>& cellMatrix) {
  // True only if all three values survive a round trip through float: 0.5 does, the double 0.1
  // does not. One value that needs double precision makes the comparison exact for all three.
  bool single = true;
  for (int axis = 0; axis < 3; ++axis)
    single = single && static_cast<double>(static_cast<float>(cartesian[axis])) == cartesian[axis];
  const auto same = [single](double a, double b) {
    return single ? static_cast<float>(a) == static_cast<float>(b) : a == b;
  };
  std::array<std::string, 3> texts;
  // Starts from the fewest decimals and stops at the first that works. For 0.25 along a 10
  // angstrom edge of a rectangular cell, zero or one decimal can't give 2.5 back, while "0.25"
  // does.
  for (int decimals = 0; decimals <= 17; ++decimals) {
    double read[3];
    for (int axis = 0; axis < 3; ++axis) {
      texts[axis] = Cif::FixedText(fractional[axis], decimals);
      // NaN equals nothing, so a text that can't be read fails this number of decimals and the
      // loop goes on to the next.
      if (!ParseCifNumber(texts[axis], read[axis])) read[axis] = std::nan("");
    }
    // The three are converted and compared together, because in an oblique cell one Cartesian
    // coordinate depends on more than one fractional value.
    const std::vector<double> back = FractionalToCartesian(cellMatrix, read[0], read[1], read[2]);
    if (same(back[0], cartesian[0]) && same(back[1], cartesian[1]) && same(back[2], cartesian[2])) return texts;
  }
  for (int axis = 0; axis < 3; ++axis) texts[axis] = Cif::ShortestNumberText(fractional[axis]);
  return texts;
}

}  // namespace

// The name follows "data_" directly, where a blank would end it, so "my mol" becomes "my_mol".
std::string QZCrystalBlockName(const std::string& title) {
  if (title.empty()) return "molecule";
  std::string name = title;
  // Works byte by byte. The cast is needed because std::isgraph is undefined for the negative
  // values a plain char can have.
  for (char& c : name)
    if (std::isgraph(static_cast<unsigned char>(c)) == 0) c = '_';
  return name;
}

QZCifFileEntry::QZCifFileEntry(const QZMolBase& mol) {
  std::string title, cellSetting, spaceGroupNameHM, spaceGroupNameHall;
  int spaceGroupNumber = 0;
  std::vector<double> cell;
  VecOfSymmopStrings operations;
  ExtraCifFields extraFields;
  const bool loaded = QZGetUnitCellInfoFromMol(mol, title, cellSetting, spaceGroupNameHM, spaceGroupNameHall,
                                               spaceGroupNumber, cell, operations, extraFields);
  // Without cell data the members keep their defaults; users of the entry ask for its validity
  // before relying on it.
  if (!loaded) return;
  // There are 230 space groups; a number outside 1 to 230 becomes 0, for which the writer leaves
  // out the number line.
  const std::uint32_t number =
      spaceGroupNumber >= 1 && spaceGroupNumber <= 230 ? static_cast<std::uint32_t>(spaceGroupNumber) : 0;
  *this = QZCifFileEntry(std::move(title), cellSetting, std::move(spaceGroupNameHM), std::move(spaceGroupNameHall),
                         number, cell, operations, std::move(extraFields));
}

bool QZCifFileEntry::GetCifFileAtomSitesFromMol(VecOfCifFileAtomSites& sites, const QZMolBase& mol) const {
  sites.clear();
  if (!valid_) return false;
  std::vector<QZAtomBase*> atoms;
  std::vector<double> cartesian, fractional;
  if (!AtomsAndFractionalCoordinates(*this, mol, atoms, cartesian, fractional)) return false;
  sites.reserve(atoms.size());
  // Passes on name, element and fractional position; the atoms' formal charges are not carried
  // over.
  for (std::size_t i = 0; i < atoms.size(); ++i)
    sites.emplace_back(atoms[i]->GetName(), atoms[i]->GetAtomicNum(), fractional[3 * i], fractional[3 * i + 1],
                       fractional[3 * i + 2]);
  return true;
}

bool QZWriteCifCrystalMolecule(qzmolostream& out, QZMolBase& mol, std::uint32_t /*flavor*/) {
  const QZCifFileEntry entry(mol);
  // Serves both the invalid entry and the failed stream, and answers false so that callers can
  // return it directly.
  auto refuse = [&] {
    QZGlobalErrorHandler.Warning("Unable to write %s to a %s", mol.GetTitle(), QZGetFormatString(out.GetFormat()));
    return false;
  };
  // Tested before any text is made, so a molecule without a usable cell writes nothing to the
  // stream.
  if (!entry.IsValid()) return refuse();
  std::string text;
  // Only an estimate to spare reallocations; the string grows if it is too small.
  text.reserve(1024 + 64 * static_cast<std::size_t>(mol.NumAtoms()));
  text += "data_" + QZCrystalBlockName(mol.GetTitle()) + "\n\n";
  AppendLine(text, "_symmetry_cell_setting            ", entry.GetCrystalSystem());
  AppendLine(text, "_symmetry_space_group_name_H-M    ", QuotedName(entry.GetSpaceGroupNameHM()));
  AppendLine(text, "_space_group_name_Hall   ", QuotedName(entry.GetSpaceGroupNameHall()));
  if (entry.GetSpaceGroupNumber() != 0)
    AppendLine(text, "_symmetry_Int_Tables_number       ", std::to_string(entry.GetSpaceGroupNumber()));
  const VecOfSymmopStrings& operations = entry.GetSymmetryOperations();
  if (!operations.empty()) {
    text += "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n";
    for (std::size_t i = 0; i < operations.size(); ++i) {
      // Lines up one-digit and two-digit numbers: with ten or more operations 1 to 9 get a leading
      // blank, with fewer none do.
      if (operations.size() >= 10 && i + 1 < 10) text += ' ';
      text += std::to_string(i + 1) + " '" + operations[i] + "'\n";
    }
  }
  text += '\n';
  const std::vector<double>& cell = entry.GetCell();
  if (cell.size() == 6) {
    static constexpr const char* kTags[6] = {"_cell_length_a                    ", "_cell_length_b                    ",
                                             "_cell_length_c                    ", "_cell_angle_alpha                 ",
                                             "_cell_angle_beta                  ", "_cell_angle_gamma                 "};
    // The tags and the cell share one order, three lengths and then three angles, and i < 3 picks
    // the number format by it.
    for (std::size_t i = 0; i < 6; ++i) {
      text += kTags[i];
      text += i < 3 ? Cif::ShortestNumberText(cell[i]) : Cif::CellAngleText(cell[i]);
      text += '\n';
    }
  }
  text += '\n';
  std::vector<QZAtomBase*> atoms;
  std::vector<double> cartesian, fractional, matrix;
  // If either step fails, the atom loop is left out, header included; the cell and symmetry lines
  // are still written.
  if (AtomsAndFractionalCoordinates(entry, mol, atoms, cartesian, fractional) &&
      entry.GetFractionalToCartesianMatrix(matrix)) {
    text += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
            "_atom_site_fract_z\n";
    std::string label;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const char* symbol = QZGetAtomicSymbol(atoms[i]->GetAtomicNum());
      // An atomic number without a symbol is written as CIF's unknown value, so the column is
      // never empty.
      if (*symbol == '\0') symbol = "?";
      const char* name = atoms[i]->GetName();
      // An atom without a name is labelled by symbol and position counted from 1: a nameless
      // carbon that is third in the molecule becomes "C3".
      label = name != nullptr && *name != '\0' ? std::string(name) : symbol + std::to_string(i + 1);
      // Changes the label in place, so it has to come before the append. A blank in a bare label
      // would split it in two and shift the columns of the row.
      QZQuoteCIFValue(label, 0);
      text += label;
      text += ' ';
      text += symbol;
      // Gives x, y and z in the order of the column tags above.
      for (const std::string& number : FractionalTexts(&fractional[3 * i], &cartesian[3 * i], matrix)) {
        text += ' ';
        text += number;
      }
      text += '\n';
    }
  }
  QZPlatform::qzostream& os = out.GetStream();
  os.write(text);
  // Asked after the write, since a failure of the stream shows only then; part of the text may
  // already be out.
  if (!out.IsValid()) return refuse();
  return true;
}

}  // namespace QZChem
