#include "chem/cif/crystal_write.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "chem/cif/cif_values.h"
#include "chem/cif/crystal_data.h"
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

// A double as the default stream format writes it (printf's "%g": six significant
// digits, trailing zeros dropped, exponent form below 1e-4 and from 1e6). Between 1e-5
// and 1e15 the value scaled by an exact power of ten to six digits before the point is
// one correctly rounded product or quotient, within 1e-9 of the exact one: rounded to
// an integer it gives the digits, unless it lies near a half, where the exact rounding
// of the library writes it (about one value in a million).
void AppendNumber(std::string& text, double value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                       1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e15) {
    int exponent = 0;  // the decimal exponent of the first digit
    while (exponent < 14 && magnitude >= kPowers[exponent + 1]) ++exponent;
    while (exponent <= 0 && exponent > -5 && magnitude < 1.0 / kPowers[-exponent]) --exponent;
    const auto scaled = [&](int e) { return e <= 5 ? magnitude * kPowers[5 - e] : magnitude / kPowers[e - 5]; };
    // Every scaled value compared with a half (the bounds of six digits are halves too)
    // must lie clear of it.
    const auto nearHalf = [](double r) { return std::fabs(r - std::floor(r) - 0.5) <= 1e-7; };
    double r = scaled(exponent);
    bool clear = !nearHalf(r);
    if (clear && r >= 999999.5) clear = !nearHalf(r = scaled(++exponent));
    if (clear && r < 99999.5) clear = !nearHalf(r = scaled(--exponent));
    if (clear && r >= 99999.5 && r < 999999.5) {
      auto number = static_cast<std::uint32_t>(r + 0.5);
      if (number == 1000000) {
        number = 100000;
        ++exponent;
      }
      char digits[6];
      for (int d = 5; d >= 0; --d, number /= 10) digits[d] = static_cast<char>('0' + number % 10);
      std::size_t kept = 6;
      while (kept > 1 && digits[kept - 1] == '0') --kept;
      if (value < 0) text += '-';
      if (exponent < -4 || exponent >= 6) {
        text += digits[0];
        if (kept > 1) {
          text += '.';
          text.append(digits + 1, kept - 1);
        }
        text += exponent < 0 ? "e-" : "e+";
        const int power = exponent < 0 ? -exponent : exponent;
        if (power < 10) text += '0';
        text += std::to_string(power);
      } else if (exponent >= 0) {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        text.append(digits, std::min(whole, kept));
        if (kept < whole) text.append(whole - kept, '0');
        if (kept > whole) {
          text += '.';
          text.append(digits + whole, kept - whole);
        }
      } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text.append(digits, kept);
      }
      return;
    }
  }
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  if (error == std::errc()) text.append(buffer, end);
}

void AppendLine(std::string& text, const char* paddedTag, const std::string& value) {
  text += paddedTag;
  text += value;
  text += '\n';
}

// A space-group name bare when it is "?" or holds a single quote, else in single quotes.
std::string QuotedName(const std::string& name) {
  if (name == "?" || name.find('\'') != std::string::npos) return name;
  return "'" + name + "'";
}

// The block name of a title: blanks and control characters become '_'; "molecule" for
// an empty title.
std::string BlockName(const std::string& title) {
  if (title.empty()) return "molecule";
  std::string name = title;
  for (char& c : name)
    if (std::isgraph(static_cast<unsigned char>(c)) == 0) c = '_';
  return name;
}

// The molecule's atoms in order and their fractional coordinates (x, y, z per atom);
// false when QZCifFileEntry::CartesianToFractional fails.
bool AtomsAndFractionalCoordinates(const QZCifFileEntry& entry, const QZMolBase& mol, std::vector<QZAtomBase*>& atoms,
                                   std::vector<double>& fractional) {
  atoms = QZSystem::QZDrainIter(mol.GetAtoms());
  std::vector<double> cartesian(3 * atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) mol.GetCoords(atoms[i], &cartesian[3 * i]);
  return entry.CartesianToFractional(fractional, cartesian);
}

}  // namespace

QZCifFileEntry::QZCifFileEntry(const QZMolBase& mol) {
  std::string title, cellSetting, spaceGroupNameHM, spaceGroupNameHall;
  int spaceGroupNumber = 0;
  std::vector<double> cell;
  VecOfSymmopStrings operations;
  ExtraCifFields extraFields;
  const bool loaded = QZGetUnitCellInfoFromMol(mol, title, cellSetting, spaceGroupNameHM, spaceGroupNameHall,
                                               spaceGroupNumber, cell, operations, extraFields);
  if (!loaded) return;
  const std::uint32_t number =
      spaceGroupNumber >= 1 && spaceGroupNumber <= 230 ? static_cast<std::uint32_t>(spaceGroupNumber) : 0;
  *this = QZCifFileEntry(std::move(title), cellSetting, std::move(spaceGroupNameHM), std::move(spaceGroupNameHall),
                         number, cell, operations, std::move(extraFields));
}

bool QZCifFileEntry::GetCifFileAtomSitesFromMol(VecOfCifFileAtomSites& sites, const QZMolBase& mol) const {
  sites.clear();
  if (!valid_) return false;
  std::vector<QZAtomBase*> atoms;
  std::vector<double> fractional;
  if (!AtomsAndFractionalCoordinates(*this, mol, atoms, fractional)) return false;
  sites.reserve(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i)
    sites.emplace_back(atoms[i]->GetName(), atoms[i]->GetAtomicNum(), fractional[3 * i], fractional[3 * i + 1],
                       fractional[3 * i + 2]);
  return true;
}

bool QZWriteCifCrystalMolecule(qzmolostream& out, QZMolBase& mol, std::uint32_t /*flavor*/) {
  const QZCifFileEntry entry(mol);
  auto refuse = [&] {
    QZGlobalErrorHandler.Warning("Unable to write %s to a %s", mol.GetTitle(), QZGetFormatString(out.GetFormat()));
    return false;
  };
  if (!entry.IsValid()) return refuse();
  std::string text;
  text.reserve(1024 + 64 * static_cast<std::size_t>(mol.NumAtoms()));
  text += "data_" + BlockName(mol.GetTitle()) + "\n\n";
  AppendLine(text, "_symmetry_cell_setting            ", entry.GetCrystalSystem());
  AppendLine(text, "_symmetry_space_group_name_H-M    ", QuotedName(entry.GetSpaceGroupNameHM()));
  AppendLine(text, "_space_group_name_Hall   ", QuotedName(entry.GetSpaceGroupNameHall()));
  if (entry.GetSpaceGroupNumber() != 0)
    AppendLine(text, "_symmetry_Int_Tables_number       ", std::to_string(entry.GetSpaceGroupNumber()));
  const VecOfSymmopStrings& operations = entry.GetSymmetryOperations();
  if (!operations.empty()) {
    text += "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n";
    for (std::size_t i = 0; i < operations.size(); ++i) {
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
    for (std::size_t i = 0; i < 6; ++i) {
      text += kTags[i];
      AppendNumber(text, i < 3 ? cell[i] : cell[i] * kCifDegreesPerRadian);
      text += '\n';
    }
  }
  text += '\n';
  std::vector<QZAtomBase*> atoms;
  std::vector<double> fractional;
  if (AtomsAndFractionalCoordinates(entry, mol, atoms, fractional)) {
    text += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
            "_atom_site_fract_z\n";
    std::string label;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const char* symbol = QZGetAtomicSymbol(atoms[i]->GetAtomicNum());
      if (*symbol == '\0') symbol = "?";
      const char* name = atoms[i]->GetName();
      label = name != nullptr && *name != '\0' ? std::string(name) : symbol + std::to_string(i + 1);
      QZQuoteCIFValue(label, 0);
      text += label;
      text += ' ';
      text += symbol;
      for (std::size_t axis = 0; axis < 3; ++axis) {
        text += ' ';
        AppendNumber(text, fractional[3 * i + axis]);
      }
      text += '\n';
    }
  }
  QZPlatform::qzostream& os = out.GetStream();
  os.write(text);
  if (!out.IsValid()) return refuse();
  return true;
}

}  // namespace QZChem
