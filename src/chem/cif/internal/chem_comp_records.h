#pragma once
// Chemical components as the CIF readers take them from `_chem_comp_atom` and
// `_chem_comp_bond` tables: atoms with names, elements, charges and positions, and the
// bonds between them by atom name. Filled from gemmi's document (chem_comp_read.cpp,
// compiled as C++17: this header keeps to it); everything else works on these records.

#include <string>
#include <string_view>
#include <vector>

namespace QZChem {

enum class QZChemCompBondType { Unspecified, Single, Double, Triple, Aromatic, Delocalized, Metal };

struct QZChemCompAtom {
  std::string id;
  std::string altId;
  unsigned atomicNum = 0;  // deuterium as 1
  double charge = 0.0;
  std::string energyType;
  double x = 0.0, y = 0.0, z = 0.0;
};

struct QZChemCompBond {
  std::string id1;
  std::string id2;
  QZChemCompBondType type = QZChemCompBondType::Unspecified;
  bool aromatic = false;
  double length = 0.0;  // the distance of the atoms, as the mmCIF writer writes it
};

struct QZChemComp {
  std::string name;
  std::vector<QZChemCompAtom> atoms;
  std::vector<QZChemCompBond> bonds;
  bool hasCoordinates = false;
};

// The bond type of a `value_order` text: when it has at least three characters, its
// first four letters, case aside: "sing", "doub", "trip", "arom", "delo", "meta", and
// "cova" (unspecified); "1.5" delocalised; "?", "." and the empty text unspecified.
// False, with the type unspecified, for any other text (PDBx also has quad, poly, pi).
bool QZParseChemCompBondType(std::string_view text, QZChemCompBondType& type);
// The bond order of a type: 1, 2 or 3 for single, double and triple; 0 for the others.
unsigned QZChemCompBondOrder(QZChemCompBondType type);
// The type of a bond order: single, double or triple for 1, 2 or 3; unspecified otherwise.
QZChemCompBondType QZChemCompBondTypeOfOrder(unsigned order);
// The text the mmCIF reader compares: ".", "sing", "doub", "trip", "arom", "delo", "metal".
const char* QZChemCompBondTypeText(QZChemCompBondType type);

// The component of a chemical-component file: one data block with
// `_chem_comp_atom.atom_id`, neither `_atom_site.id` nor `_cell.length_a`. False for
// text of another form. The name is the block name without a leading "comp_"; atoms from
// `_chem_comp_atom` (element by `type_symbol`, charge from `charge`, else
// `partial_charge`), positions from `model_Cartn_x/y/z`, else
// `pdbx_model_Cartn_x/y/z_ideal`, bonds from `_chem_comp_bond` (an unknown bond type
// reads as unspecified, with one Warning). Throws std::exception for text that is not CIF.
bool QZParseChemCompFile(const std::string& text, QZChemComp& comp);

}  // namespace QZChem
